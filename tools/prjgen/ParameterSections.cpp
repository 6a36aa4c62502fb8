/*
 * Converts parameter entries between a description's property tree, ParameterDescription values
 * and the 60-byte records of the project file. On the way into a file, ParseParameterSection
 * checks and fills the values and BuildParameterSection lays them out. On the way back,
 * ReadParameterSection decodes the records and ParameterSectionTree turns them into a tree. The
 * byte offsets are spelled out in both BuildParameterSection and ReadParameterSection, so a change
 * of layout has to be made in both.
 */
#include "ParameterSections.h"

#include "ProjectDescription.h"

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>

#include <boost/property_tree/ptree.hpp>

#include <stdexcept>
#include <string>

namespace PrjTools {
namespace {

using boost::property_tree::ptree;

// Layout: keyboard at 0, display at 2, valueTag at 4, lock tags from 8, hide tags from 24, state
// bytes from 40, the two counts at 44 and 45, then format, id, description, group and image from
// 46 to 59.
constexpr std::size_t RecordSize = 60;
// Bound to the offsets 8, 24 and 40: four tags of 4 bytes fill 8 to 23 and 24 to 39, and four
// state bytes fill 40 to 43.
constexpr std::size_t MaxConditions = 4;

// The range is checked before the cast, so a number too large for the field throws and is not cut
// short. U16 and U8 work the same way.
uint32_t U32(const ptree& node, const std::string& key, uint32_t fallback)
{
    return static_cast<uint32_t>(DescriptionNumber(node, key, 0, UINT32_MAX, fallback));
}

uint16_t U16(const ptree& node, const std::string& key, uint16_t fallback)
{
    return static_cast<uint16_t>(DescriptionNumber(node, key, 0, 0xFFFF, fallback));
}

uint8_t U8(const ptree& node, const std::string& key, uint8_t fallback)
{
    return static_cast<uint8_t>(DescriptionNumber(node, key, 0, 255, fallback));
}

// Writes in place, low byte first; the caller must have made room for the bytes.
void Put16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* bytes, uint32_t value)
{
    Put16(bytes, static_cast<uint16_t>(value));
    Put16(bytes + 2, static_cast<uint16_t>(value >> 16));
}

// A missing list leaves out empty. The size is tested before each push, so four entries pass and a
// fifth throws.
void ParseConditions(const ptree& node, const char* key,
                     std::vector<ParameterConditionDescription>& out)
{
    const auto list = node.get_child_optional(key);
    if (!list)
        return;
    for (const auto& item : *list) {
        if (out.size() == MaxConditions)
            throw std::runtime_error(std::string(key) + ": at most four conditions");
        out.push_back({U32(item.second, "tag", 0xFFFFFFFF),
                       DescriptionNumber(item.second, "state", 0, 1, 0) != 0});
    }
}

ptree ConditionsTree(const std::vector<ParameterConditionDescription>& conditions)
{
    ptree list;
    for (const ParameterConditionDescription& c : conditions) {
        ptree p;
        p.put("tag", std::to_string(c.tag));
        p.put("state", c.state ? "1" : "0");
        list.push_back({"", p});
    }
    return list;
}

} // namespace

void ParseParameterSection(const ptree& node, std::vector<ParameterDescription>& parameters)
{
    parameters.clear();
    for (const auto& item : node) {
        const ptree& p = item.second;
        ParameterDescription d;
        d.keyboard = U16(p, "keyboard", 0xFFFF);
        d.display = U8(p, "display", 0);
        d.valueTag = U32(p, "valueTag", 0xFFFFFFFF);
        ParseConditions(p, "lock", d.lock);
        ParseConditions(p, "hide", d.hide);
        // The counts default to the list sizes, so both lists must be parsed first. A description
        // may state another count, such as four conditions with a lockCount of 6.
        d.lockCount = U8(p, "lockCount", static_cast<uint8_t>(d.lock.size()));
        d.hideCount = U8(p, "hideCount", static_cast<uint8_t>(d.hide.size()));
        d.format = U16(p, "format", 0);
        d.id = U32(p, "id", 0);
        d.description = U32(p, "description", 0xFFFF);
        d.group = U16(p, "group", 0);
        d.image = U16(p, "image", 0);
        parameters.push_back(std::move(d));
    }
}

ptree ParameterSectionTree(const std::vector<ParameterDescription>& parameters)
{
    ptree list;
    for (const ParameterDescription& d : parameters) {
        ptree p;
        p.put("keyboard", std::to_string(d.keyboard));
        p.put("display", std::to_string(d.display));
        p.put("valueTag", std::to_string(d.valueTag));
        p.add_child("lock", ConditionsTree(d.lock));
        p.add_child("hide", ConditionsTree(d.hide));
        // A count is written just where it differs from the list, because parsing derives it from
        // the list otherwise.
        if (d.lockCount != d.lock.size())
            p.put("lockCount", std::to_string(d.lockCount));
        if (d.hideCount != d.hide.size())
            p.put("hideCount", std::to_string(d.hideCount));
        p.put("format", std::to_string(d.format));
        p.put("id", std::to_string(d.id));
        p.put("description", std::to_string(d.description));
        p.put("group", std::to_string(d.group));
        p.put("image", std::to_string(d.image));
        list.push_back({"", p});
    }
    return list;
}

std::vector<uint8_t> BuildParameterSection(const std::vector<ParameterDescription>& parameters)
{
    // Zero filling covers byte 3, which no field writes.
    std::vector<uint8_t> bytes(RecordSize * parameters.size(), 0);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const ParameterDescription& d = parameters[i];
        uint8_t* r = bytes.data() + RecordSize * i;
        Put16(r, d.keyboard);
        r[2] = d.display;
        Put32(r + 4, d.valueTag);
        // Slots without a condition get the tag 0xFFFFFFFF and clear bits. Lock and hide share the
        // state byte of a slot: if both first conditions have state true, byte 40 is 0x40 | 0x80 =
        // 0xC0.
        for (std::size_t c = 0; c < MaxConditions; ++c) {
            Put32(r + 8 + 4 * c, c < d.lock.size() ? d.lock[c].tag : 0xFFFFFFFF);
            Put32(r + 24 + 4 * c, c < d.hide.size() ? d.hide[c].tag : 0xFFFFFFFF);
            r[40 + c] = static_cast<uint8_t>((c < d.lock.size() && d.lock[c].state ? 0x40 : 0) |
                                             (c < d.hide.size() && d.hide[c].state ? 0x80 : 0));
        }
        r[44] = d.lockCount;
        r[45] = d.hideCount;
        Put16(r + 46, d.format);
        Put32(r + 48, d.id);
        Put32(r + 52, d.description);
        Put16(r + 56, d.group);
        Put16(r + 58, d.image);
    }
    return bytes;
}

bool ReadParameterSection(Project::SectionStream& stream, const Project::ProjectHeader& header,
                          std::vector<ParameterDescription>& parameters)
{
    parameters.clear();
    const Project::SectionRef section = header.Section(Project::SectionId::ParameterLists);
    // No records is a success with an empty list, not a failure.
    if (section.count == 0)
        return true;
    std::vector<uint8_t> bytes;
    if (!stream.ReadRecords(section.offset, section.count, RecordSize, bytes))
        return false;
    for (uint32_t i = 0; i < section.count; ++i) {
        const uint8_t* r = bytes.data() + RecordSize * i;
        ParameterDescription d;
        d.keyboard = Project::Le16(r);
        d.display = r[2];
        d.valueTag = Project::Le32(r + 4);
        d.lockCount = r[44];
        d.hideCount = r[45];
        // The slots bound the loop, not the count bytes: a lockCount of 6 yields four conditions
        // and is itself kept as 6.
        for (std::size_t c = 0; c < MaxConditions; ++c) {
            if (c < d.lockCount)
                d.lock.push_back({Project::Le32(r + 8 + 4 * c), (r[40 + c] & 0x40) != 0});
            if (c < d.hideCount)
                d.hide.push_back({Project::Le32(r + 24 + 4 * c), (r[40 + c] & 0x80) != 0});
        }
        d.format = Project::Le16(r + 46);
        d.id = Project::Le32(r + 48);
        d.description = Project::Le32(r + 52);
        d.group = Project::Le16(r + 56);
        d.image = Project::Le16(r + 58);
        parameters.push_back(std::move(d));
    }
    return true;
}

} // namespace PrjTools
