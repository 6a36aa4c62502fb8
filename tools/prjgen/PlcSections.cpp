/*
 * Carries tag rows, address records and area names between a description's property tree, the
 * PlcSections structure and the bytes of the project file. ParsePlcSections and AppendPlcSections
 * lead from the description into the file, while ReadPlcSections and PlcSectionsTree lead back.
 * Appending puts each section at the current end of the file buffer and enters its count and
 * offset in the header, so the offsets hold only as long as nothing is inserted before them.
 * Reading leaves the decoding to the Plc readers and copies their results into the entry types
 * used here.
 */
#include "PlcSections.h"

#include "ProjectDescription.h"

#include <plc/AddressRecords.h>
#include <plc/TagRowReader.h>
#include <project/ProjectHeader.h>

#include <boost/property_tree/ptree.hpp>

#include <stdexcept>

namespace PrjTools {
namespace {

using boost::property_tree::ptree;

int64_t Number(const ptree& node, const std::string& key, int64_t low, int64_t high,
               int64_t fallback)
{
    return DescriptionNumber(node, key, low, high, fallback);
}

// The numbers of a list under key, each from low to high.
std::vector<int64_t> Numbers(const ptree& node, const std::string& key, int64_t low, int64_t high)
{
    // A missing list and an empty one both give no values, which leaves the caller's defaults in
    // place.
    std::vector<int64_t> values;
    if (const auto list = node.get_child_optional(key)) {
        for (const auto& item : *list) {
            // Named after the list, so that a refusal names it.
            ptree single;
            single.put(key, item.second.data());
            // The key has just been put into single, so the fallback of 0 does not come into play.
            values.push_back(Number(single, key, low, high, 0));
        }
    }
    return values;
}

// Fills from the front and leaves the remaining elements as they were. With "addresses": [3],
// communication 0 gets record 3 and the other seven keep 0xFFFFFFFF. The values must already be in
// the range of T, since the cast does not check; Numbers sees to that with its limits.
template <class T, std::size_t N>
void FillFrom(std::array<T, N>& target, const std::vector<int64_t>& values, const char* what)
{
    if (values.size() > N) {
        throw std::runtime_error(std::string("plc: more than ") + std::to_string(N) + " " + what);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        target[i] = static_cast<T>(values[i]);
    }
}

// Children with empty keys are what the JSON writer turns into an array. All N values are written,
// defaults included, so positions keep their meaning.
template <class T, std::size_t N> ptree List(const std::array<T, N>& values)
{
    ptree list;
    for (const T value : values) {
        ptree item;
        item.put_value(std::to_string(value));
        list.push_back({"", item});
    }
    return list;
}

// Names that are not given stay 0, which differs from 0xFFFFFFFF, the mark of a sub-structure.
ElementDescriptionEntry ParseElement(const ptree& node)
{
    ElementDescriptionEntry element;
    FillFrom(element.names, Numbers(node, "names", 0, UINT32_MAX), "names");
    element.level = static_cast<uint8_t>(Number(node, "level", 0, 255, 0));
    element.flags = static_cast<uint8_t>(Number(node, "flags", 0, 255, 0));
    element.arrayIndex =
        static_cast<int32_t>(Number(node, "arrayIndex", INT32_MIN, INT32_MAX, 0x7FFFFFFF));
    return element;
}

TagRowEntry ParseRow(const ptree& node)
{
    TagRowEntry row;
    row.nameId = static_cast<uint32_t>(Number(node, "nameId", 0, UINT32_MAX, 0xFFFFFFFF));
    row.cycle = static_cast<uint16_t>(Number(node, "cycle", 0, 0xFFFF, 0));
    row.flags = static_cast<uint8_t>(Number(node, "flags", 0, 255, 0));
    FillFrom(row.addresses, Numbers(node, "addresses", 0, UINT32_MAX), "addresses");
    // The presence of the key makes a structure row, even when the list is empty.
    if (const auto elements = node.get_child_optional("elements")) {
        row.structure = true;
        for (const auto& item : *elements) {
            row.elements.push_back(ParseElement(item.second));
        }
        // The row record holds the count in 16 bits, so a longer list would wrap in the cast
        // below.
        if (row.elements.size() > 0xFFFF) {
            throw std::runtime_error("plc: more than 65535 elements");
        }
        row.count = static_cast<uint16_t>(row.elements.size());
    } else {
        // A "count" is read for plain rows only; in a structure row the number of elements
        // decides.
        row.count = static_cast<uint16_t>(Number(node, "count", 0, 0xFFFF, 1));
    }
    return row;
}

AddressEntry ParseAddress(const ptree& node)
{
    AddressEntry address;
    address.active = static_cast<uint32_t>(Number(node, "active", 0, UINT32_MAX, 1));
    // "names" selects the symbolic form, and the early return means that "words", "bit", "area"
    // and "textId" beside it are not looked at.
    if (node.get_child_optional("names")) {
        address.symbolic = true;
        FillFrom(address.names, Numbers(node, "names", 0, UINT32_MAX), "names");
        address.arrayIndex =
            static_cast<int32_t>(Number(node, "arrayIndex", INT32_MIN, INT32_MAX, 0x7FFFFFFF));
        return address;
    }
    // The numeric form takes up to four 16-bit words; those left out stay 0.
    FillFrom(address.words, Numbers(node, "words", 0, 0xFFFF), "words");
    address.bit = static_cast<uint8_t>(Number(node, "bit", 0, 255, 0));
    address.area = static_cast<uint8_t>(Number(node, "area", 0, 255, 0));
    address.textId = static_cast<uint32_t>(Number(node, "textId", 0, UINT32_MAX, 0));
    return address;
}

} // namespace

// Starts from a fresh structure, so nothing of an earlier parse remains. An exception can leave
// plc partly filled, with present already set.
void ParsePlcSections(const ptree& node, PlcSections& plc)
{
    plc = PlcSections{};
    plc.present = true;
    plc.controlWordsRow =
        static_cast<uint32_t>(Number(node, "controlWordsRow", 0, UINT32_MAX, 0xFFFFFFFF));
    plc.statusWordsRow =
        static_cast<uint32_t>(Number(node, "statusWordsRow", 0, UINT32_MAX, 0xFFFFFFFF));
    plc.dateTimeRow = static_cast<uint32_t>(Number(node, "dateTimeRow", 0, UINT32_MAX, 0xFFFFFFFF));
    if (const auto rows = node.get_child_optional("tagRows")) {
        for (const auto& item : *rows) {
            plc.rows.push_back(ParseRow(item.second));
        }
    }
    if (const auto addresses = node.get_child_optional("addresses")) {
        for (const auto& item : *addresses) {
            plc.addresses.push_back(ParseAddress(item.second));
        }
    }
    if (const auto names = node.get_child_optional("areaNames")) {
        for (const auto& item : *names) {
            plc.areaNames.push_back(item.second.data());
        }
        // The header keeps this count in the single byte at 500, which AppendPlcSections fills
        // with a cast.
        if (plc.areaNames.size() > 255) {
            throw std::runtime_error("plc: more than 255 area names");
        }
    }
}

// Writes the lists even when they are empty. Whether there is a "plc" node at all is for the
// caller to decide from plc.present.
ptree PlcSectionsTree(const PlcSections& plc)
{
    ptree root;
    root.put("controlWordsRow", plc.controlWordsRow);
    root.put("statusWordsRow", plc.statusWordsRow);
    root.put("dateTimeRow", plc.dateTimeRow);
    ptree rows;
    for (const TagRowEntry& row : plc.rows) {
        ptree item;
        item.put("nameId", row.nameId);
        item.put("cycle", row.cycle);
        item.put("flags", static_cast<unsigned>(row.flags));
        item.add_child("addresses", List(row.addresses));
        // Mirrors ParseRow: "elements" marks a structure row and replaces "count", which follows
        // from the number of elements.
        if (row.structure) {
            ptree elements;
            for (const ElementDescriptionEntry& element : row.elements) {
                ptree e;
                e.add_child("names", List(element.names));
                e.put("level", static_cast<unsigned>(element.level));
                e.put("flags", static_cast<unsigned>(element.flags));
                e.put("arrayIndex", element.arrayIndex);
                elements.push_back({"", e});
            }
            item.add_child("elements", elements);
        } else {
            item.put("count", row.count);
        }
        rows.push_back({"", item});
    }
    root.add_child("tagRows", rows);
    ptree addresses;
    for (const AddressEntry& address : plc.addresses) {
        ptree item;
        // Writing "names" for the symbolic form alone matters, because ParseAddress tells the
        // forms apart by that key.
        if (address.symbolic) {
            item.add_child("names", List(address.names));
            item.put("arrayIndex", address.arrayIndex);
        } else {
            item.add_child("words", List(address.words));
            item.put("bit", static_cast<unsigned>(address.bit));
            item.put("area", static_cast<unsigned>(address.area));
            item.put("textId", address.textId);
        }
        item.put("active", address.active);
        addresses.push_back({"", item});
    }
    root.add_child("addresses", addresses);
    ptree names;
    for (const std::string& name : plc.areaNames) {
        ptree item;
        item.put_value(name);
        names.push_back({"", item});
    }
    root.add_child("areaNames", names);
    return root;
}

void AppendPlcSections(const PlcSections& plc, std::vector<uint8_t>& file,
                       Project::ProjectHeader& header)
{
    header.SetU32(320, plc.controlWordsRow);
    header.SetU32(324, plc.statusWordsRow);
    header.SetU32(328, plc.dateTimeRow);
    // Count and offset are taken before the first row is appended, so the offset is the start of
    // the section.
    header.SetU32(272, static_cast<uint32_t>(plc.rows.size()));
    header.SetU32(276, static_cast<uint32_t>(file.size()));
    for (const TagRowEntry& row : plc.rows) {
        const std::size_t start = file.size();
        // A plain row takes 48 bytes: 11 bytes of fields, zeros up to 16, then eight 4-byte
        // address indices. A structure row adds 40 bytes for each element, so two elements make 48
        // + 2 * 40 = 128 bytes in all. The count beside this word must equal the number of
        // elements that follow.
        Put16(file, row.structure ? 128 : 48);
        Put16(file, row.count);
        Put32(file, row.nameId);
        Put16(file, row.cycle);
        file.push_back(row.flags);
        file.resize(start + 16, 0);
        for (const uint32_t index : row.addresses) {
            Put32(file, index);
        }
        // One element is 32 bytes of names, the level at 32, the flags at 33, two zero bytes and
        // the array index at 36.
        for (const ElementDescriptionEntry& element : row.elements) {
            for (const uint32_t name : element.names) {
                Put32(file, name);
            }
            file.push_back(element.level);
            file.push_back(element.flags);
            Put16(file, 0);
            Put32(file, static_cast<uint32_t>(element.arrayIndex));
        }
    }

    // The record layout of the runtime's address reader: both forms in 24 bytes.
    header.SetU32(280, static_cast<uint32_t>(plc.addresses.size()));
    // The rows must be complete by now, as their bytes move this offset.
    header.SetU32(284, static_cast<uint32_t>(file.size()));
    for (const AddressEntry& address : plc.addresses) {
        const std::size_t start = file.size();
        if (address.symbolic) {
            for (const uint32_t name : address.names) {
                Put32(file, name);
            }
            // The cast keeps the bit pattern of a negative index: -1 is stored as 0xFFFFFFFF. The
            // index stands at byte 16 and active at byte 20.
            Put32(file, static_cast<uint32_t>(address.arrayIndex));
            Put32(file, address.active);
        } else {
            for (const uint16_t word : address.words) {
                Put16(file, word);
            }
            file.push_back(address.bit);
            file.push_back(address.area);
            Put16(file, 0);
            Put32(file, address.textId);
            Put32(file, address.active);
        }
        // The numeric form has filled 20 bytes and gets four zero bytes here; the symbolic form
        // already has 24. Equal sizes let a record be found by its index.
        file.resize(start + 24, 0);
    }

    // The offset table, then the names with their zero bytes.
    header.SetU8(500, static_cast<uint8_t>(plc.areaNames.size()));
    header.SetU32(496, static_cast<uint32_t>(file.size()));
    // The first name begins behind the whole table. With 1000 bytes in the file and the names "DB"
    // and "M", the table holds 1000 + 8 = 1008 and 1008 + 3 = 1011. Both loops must run in the
    // same order for the offsets to match.
    uint32_t nameOffset = static_cast<uint32_t>(file.size() + 4 * plc.areaNames.size());
    for (const std::string& name : plc.areaNames) {
        Put32(file, nameOffset);
        nameOffset += static_cast<uint32_t>(name.size() + 1);
    }
    for (const std::string& name : plc.areaNames) {
        file.insert(file.end(), name.begin(), name.end());
        file.push_back(0);
    }
}

// Rows and addresses that were read are copied even if the result is false, so a caller can still
// show what was found.
bool ReadPlcSections(Project::SectionStream& stream, const Project::ProjectHeader& header,
                     PlcSections& plc)
{
    plc = PlcSections{};
    plc.controlWordsRow = header.U32(320);
    plc.statusWordsRow = header.U32(324);
    plc.dateTimeRow = header.U32(328);
    // Zero in all six header fields counts as no PLC sections. A special row of 0xFFFFFFFF, the
    // default of a description, is not zero and so makes them present.
    plc.present = header.U32(272) != 0 || header.U32(280) != 0 || header.U8(500) != 0 ||
                  plc.controlWordsRow != 0 || plc.statusWordsRow != 0 || plc.dateTimeRow != 0;
    if (!plc.present) {
        return true;
    }
    std::vector<Plc::TagRow> rows;
    std::vector<Plc::AddressRecord> records;
    // Both calls are made before the results are combined, so a failure in the rows does not keep
    // the addresses from being read.
    const bool rowsRead = Plc::ReadProjectTagRows(stream, header, rows);
    const bool addressesRead = Plc::ReadProjectAddresses(stream, header, records);
    plc.areaNames = Plc::ReadProjectAreaNames(stream, header);
    for (const Plc::TagRow& row : rows) {
        TagRowEntry entry;
        entry.count = row.ElementCount();
        entry.nameId = row.NameId();
        entry.cycle = row.Cycle();
        entry.flags = row.Flags();
        for (std::uint8_t i = 0; i < entry.addresses.size(); ++i) {
            entry.addresses[i] = row.AddressIndex(i);
        }
        entry.structure = row.IsStructure();
        // Elements are copied only where the reader has attached them to the row.
        if (row.elements) {
            for (const Plc::ElementDescription& element : *row.elements) {
                ElementDescriptionEntry e;
                for (std::uint8_t i = 0; i < e.names.size(); ++i) {
                    e.names[i] = element.NameId(i);
                }
                e.level = element.Level();
                // The flags follow the 32 bytes of names and the level byte, as AppendPlcSections
                // lays them out.
                e.flags = element.bytes[33];
                e.arrayIndex = element.ArrayIndex();
                entry.elements.push_back(e);
            }
        }
        plc.rows.push_back(entry);
    }
    for (const Plc::AddressRecord& record : records) {
        AddressEntry address;
        const Plc::SymbolicAddress& symbolic = record.symbolic;
        // The numeric form leaves bytes 10, 11 and 20 to 23 zero.
        address.symbolic = symbolic.active != 0 || (symbolic.structureId >> 16) != 0;
        // A structure id of 70000 gives 70000 >> 16 = 1 and so the symbolic form, even with active
        // 0. With an id below 65536, active has to be other than 0 for that.
        if (address.symbolic) {
            address.names = {symbolic.deviceId, symbolic.programId, symbolic.structureId,
                             symbolic.tagId};
            address.arrayIndex = symbolic.arrayIndex;
            address.active = symbolic.active;
        } else {
            address.words = record.numeric.words;
            address.bit = record.numeric.bit;
            address.area = record.numeric.area;
            address.textId = record.numeric.textId;
            address.active = record.numeric.active;
        }
        plc.addresses.push_back(address);
    }
    return rowsRead && addressesRead;
}

} // namespace PrjTools
