/*
 * Reads a project description from JSON into a Description and writes one back as JSON.
 * ParseDescription handles the names, header, texts, tables and tags itself and hands other
 * sections to their own parsers; WriteDescription builds its tree section by section in the same
 * manner. Numbers pass through ParseInteger, which checks form and range, and constants of tags
 * pass through ParseConstant and FormatConstant, which depend on the tag's type code. Helpers
 * report a bad value by throwing, and ParseDescription turns that into false and a message.
 * DescriptionNumber, Put16 and Put32 also serve the section files.
 */
#include "ProjectDescription.h"

#include <project/HeaderLayout.h>
#include <project/ProjectNames.h>

#include <util/Text.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>

namespace PrjTools {

using boost::property_tree::ptree;

namespace {

// Derives from std::runtime_error, so the handler in ParseDescription catches it together with the
// errors thrown by the section parsers.
struct ParseError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Accepts a plain decimal number that fills the whole text. "12x", " 12", "+12" and "0x0C" are
// refused because from_chars fails or stops before the end, and a number beyond 64 bits is refused
// through its error code. The 64-bit value holds the full signed and unsigned 32-bit ranges, so
// one function serves both.
int64_t ParseInteger(const std::string& text, int64_t low, int64_t high, const std::string& what)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < low ||
        value > high) {
        throw ParseError(what + ": \"" + text + "\" is not a number from " + std::to_string(low) +
                         " to " + std::to_string(high));
    }
    return value;
}

int64_t Number(const ptree& node, const std::string& key, int64_t low, int64_t high,
               int64_t fallback)
{
    return DescriptionNumber(node, key, low, high, fallback);
}

uint32_t U32(const ptree& node, const std::string& key, uint32_t fallback = 0)
{
    return static_cast<uint32_t>(Number(node, key, 0, UINT32_MAX, fallback));
}

// Among the integer codes, 3, 5 and 7 are the signed ones; ByteWidth gives 3 one byte, 5 two bytes
// and 7 four.
bool IsSigned(uint8_t code)
{
    return code == 3 || code == 5 || code == 7;
}

// Codes outside 2 to 5 count as four bytes wide, the float code 10 among them.
int ByteWidth(uint8_t code)
{
    switch (code) {
    case 2:
    case 3:
        return 1;
    case 4:
    case 5:
        return 2;
    default:
        return 4;
    }
}

// A numeric constant of the tag's type in its low-order bytes.
uint32_t ParseConstant(const std::string& text, uint8_t code, const std::string& what)
{
    if (code == 10) {
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        // The end pointer must reach the end of the text, so "1.5x" is refused although strtof
        // reads 1.5 from it.
        if (text.empty() || end != text.c_str() + text.size()) {
            throw ParseError(what + ": \"" + text + "\" is not a float");
        }
        uint32_t bits = 0;
        // Copies the bits of the float without converting the value: 1.0 becomes 0x3F800000.
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    const int width = ByteWidth(code);
    // The limits follow from width and sign: code 5 has two bytes and a sign, so high is 32767 and
    // low is -32768; code 4 runs from 0 to 65535.
    const int64_t high =
        width == 4 ? (IsSigned(code) ? INT32_MAX : UINT32_MAX)
                   : (IsSigned(code) ? (1ll << (8 * width - 1)) - 1 : (1ll << (8 * width)) - 1);
    const int64_t low = IsSigned(code) ? -high - 1 : 0;
    const int64_t value = ParseInteger(text, low, high, what);
    // Cuts the two's complement form to the width of the type. For "-5" with code 5 the result is
    // 0xFFFB, with the upper two bytes zero and not filled with the sign.
    const uint64_t mask = width == 4 ? 0xFFFFFFFFull : (1ull << (8 * width)) - 1;
    return static_cast<uint32_t>(static_cast<uint64_t>(value) & mask);
}

// Turns the raw word back into text that ParseConstant reads for the same code. Bits above the
// width of the type are ignored.
std::string FormatConstant(uint32_t raw, uint8_t code)
{
    if (code == 10) {
        float value = 0;
        std::memcpy(&value, &raw, sizeof value);
        char text[32];
        // Nine significant digits are enough to get the same finite float back when the text is
        // read again.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        return text;
    }
    const int width = ByteWidth(code);
    const uint64_t mask = width == 4 ? 0xFFFFFFFFull : (1ull << (8 * width)) - 1;
    const uint64_t bits = raw & mask;
    // The top bit of the type marks a negative value. For 0xFFFB and code 5, bits is 65531 and the
    // mask 65535, so the result is 65531 - 65535 - 1 = -5.
    if (IsSigned(code) && (bits >> (8 * width - 1)) != 0) {
        return std::to_string(static_cast<int64_t>(bits) - static_cast<int64_t>(mask) - 1);
    }
    return std::to_string(bits);
}

// Reads a limit that is either a tag id or a constant, as the bit in flags says. The same text can
// thus be valid in one case only: "-5" is a constant of a signed type but not a tag id. A missing
// key gives 0 in both cases.
uint32_t Source(const ptree& node, const std::string& key, uint8_t flags, uint8_t tagBit,
                uint8_t code)
{
    const auto text = node.get_optional<std::string>(key);
    if (!text) {
        return 0;
    }
    return (flags & tagBit) != 0 ? static_cast<uint32_t>(ParseInteger(*text, 0, UINT32_MAX, key))
                                 : ParseConstant(*text, code, key);
}

// Needs the same flags and tag bit as Source; otherwise a tag id would be printed as a constant,
// or a float's bits as a plain number.
std::string FormatSource(uint32_t raw, uint8_t flags, uint8_t tagBit, uint8_t code)
{
    return (flags & tagBit) != 0 ? std::to_string(raw) : FormatConstant(raw, code);
}

// Stores the word low byte first whatever the machine's byte order; offset + 3 must still lie in
// the record. RecordWord reads it back in the same order.
void SetRecordWord(Tag::TagDefinition& tag, std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        tag.record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t RecordWord(const Tag::TagDefinition& tag, std::size_t offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(tag.record[offset + i]) << (8 * i);
    }
    return value;
}

// The id comes from the caller and is the tag's position in the list, so moving a tag in the
// description changes its id. Which further keys are read depends on the kind of the type.
Tag::TagDefinition ParseTag(const ptree& node, uint32_t id)
{
    Tag::TagDefinition tag;
    tag.id = id;
    const std::string where = "tag " + std::to_string(id);
    if (const auto name = node.get_optional<std::string>("type")) {
        // A type name has to be known, whereas a numeric "code" may be unknown. This lets a tag
        // with a code that has no type still be described. If both keys are given, the name
        // decides.
        tag.type = Tag::FindTagType(*name);
        if (tag.type == nullptr) {
            throw ParseError(where + ": unknown type \"" + *name + "\"");
        }
        tag.typeCode = tag.type->code;
    } else if (node.get_optional<std::string>("code")) {
        tag.typeCode = static_cast<uint8_t>(Number(node, "code", 0, 255, 0));
        tag.type = Tag::FindTagType(tag.typeCode);
    } else {
        throw ParseError(where + ": no type");
    }
    tag.flags = static_cast<uint8_t>(Number(node, "flags", 0, 255, 0));
    tag.helpId = static_cast<uint16_t>(Number(node, "help", 0, 0xFFFF, 0xFFFF));
    tag.nameIndex = U32(node, "nameIndex", 0xFFFFFFFF);
    SetRecordWord(tag, 0, U32(node, "word0"));
    SetRecordWord(tag, 8, U32(node, "word8"));
    SetRecordWord(tag, 12, U32(node, "word12"));
    // Without a type there is no kind to choose a payload by, so only the common fields and the
    // three record words are kept.
    if (tag.type == nullptr) {
        return tag;
    }
    switch (tag.type->kind) {
    case Tag::TagKind::Bool:
        tag.initialBool = Number(node, "initial", 0, 1, 0) != 0;
        break;
    case Tag::TagKind::Alarm:
        tag.alarm.alarmRef = U32(node, "alarmRef");
        tag.alarm.alarmParam = U32(node, "alarmParam");
        tag.alarm.alarmNumber = U32(node, "alarmNumber");
        tag.alarm.startupReadRef = U32(node, "startupRead", 0xFFFFFFFF);
        tag.alarm.alarmFlags = static_cast<uint8_t>(Number(node, "alarmFlags", 0, 15, 0));
        tag.alarm.alarmCode = static_cast<uint8_t>(Number(node, "alarmCode", 0, 255, 0));
        break;
    case Tag::TagKind::Numeric: {
        Tag::NumericPayload& numeric = tag.numeric;
        // The flags must be read before the limits, because Source uses them to tell tag ids from
        // constants.
        numeric.limitFlags = static_cast<uint8_t>(Number(node, "limitFlags", 0, 31, 0));
        const uint8_t flags = numeric.limitFlags;
        // The initial value is a constant in any case; no bit of limitFlags is consulted for it.
        numeric.initial =
            node.get_optional<std::string>("initial")
                ? ParseConstant(node.get<std::string>("initial"), tag.typeCode, "initial")
                : 0;
        numeric.maximum = Source(node, "maximum", flags, Tag::LimitMaximumIsTag, tag.typeCode);
        numeric.highLimit = Source(node, "highLimit", flags, Tag::LimitHighIsTag, tag.typeCode);
        numeric.lowLimit = Source(node, "lowLimit", flags, Tag::LimitLowIsTag, tag.typeCode);
        numeric.minimum = Source(node, "minimum", flags, Tag::LimitMinimumIsTag, tag.typeCode);
        break;
    }
    case Tag::TagKind::String:
        tag.string.terminationCode = static_cast<uint8_t>(Number(node, "termination", 0, 3, 0));
        tag.string.encoding = static_cast<uint8_t>(Number(node, "encoding", 0, 15, 0));
        tag.string.bufferSize = static_cast<uint16_t>(Number(node, "bufferSize", 0, 0xFFFF, 0));
        tag.string.textId = U32(node, "textId");
        break;
    case Tag::TagKind::SystemBool:
    case Tag::TagKind::SystemUInt32:
    case Tag::TagKind::SystemText:
        tag.systemValueId = U32(node, "systemId");
        break;
    case Tag::TagKind::Duration:
    case Tag::TagKind::Internal:
        break;
    }
    return tag;
}

void Put(ptree& node, const std::string& key, uint64_t value)
{
    node.put(key, std::to_string(value));
}

// Writes the keys that ParseTag reads, again chosen by kind. The id is left out, as the position
// in the list gives it.
ptree TagTree(const Tag::TagDefinition& tag)
{
    ptree node;
    // A tag without a type is written with its numeric code, the form ParseTag accepts for codes
    // it does not know.
    if (tag.type != nullptr) {
        node.put("type", std::string(tag.type->name));
    } else {
        Put(node, "code", tag.typeCode);
    }
    Put(node, "flags", tag.flags);
    Put(node, "help", tag.helpId);
    Put(node, "nameIndex", tag.nameIndex);
    Put(node, "word0", RecordWord(tag, 0));
    Put(node, "word8", RecordWord(tag, 8));
    Put(node, "word12", RecordWord(tag, 12));
    if (tag.type == nullptr) {
        return node;
    }
    switch (tag.type->kind) {
    case Tag::TagKind::Bool:
        Put(node, "initial", tag.initialBool ? 1 : 0);
        break;
    case Tag::TagKind::Alarm:
        Put(node, "alarmRef", tag.alarm.alarmRef);
        Put(node, "alarmParam", tag.alarm.alarmParam);
        Put(node, "alarmNumber", tag.alarm.alarmNumber);
        Put(node, "startupRead", tag.alarm.startupReadRef);
        Put(node, "alarmFlags", tag.alarm.alarmFlags);
        Put(node, "alarmCode", tag.alarm.alarmCode);
        break;
    case Tag::TagKind::Numeric: {
        const Tag::NumericPayload& numeric = tag.numeric;
        const uint8_t flags = numeric.limitFlags;
        Put(node, "limitFlags", flags);
        // Written as text of the tag's own type, so a signed initial value of 0xFFFB with code 5
        // appears as -5 and not as 65531.
        node.put("initial", FormatConstant(numeric.initial, tag.typeCode));
        node.put("maximum",
                 FormatSource(numeric.maximum, flags, Tag::LimitMaximumIsTag, tag.typeCode));
        node.put("highLimit",
                 FormatSource(numeric.highLimit, flags, Tag::LimitHighIsTag, tag.typeCode));
        node.put("lowLimit",
                 FormatSource(numeric.lowLimit, flags, Tag::LimitLowIsTag, tag.typeCode));
        node.put("minimum",
                 FormatSource(numeric.minimum, flags, Tag::LimitMinimumIsTag, tag.typeCode));
        break;
    }
    case Tag::TagKind::String:
        Put(node, "termination", tag.string.terminationCode);
        Put(node, "encoding", tag.string.encoding);
        Put(node, "bufferSize", tag.string.bufferSize);
        Put(node, "textId", tag.string.textId);
        break;
    case Tag::TagKind::SystemBool:
    case Tag::TagKind::SystemUInt32:
    case Tag::TagKind::SystemText:
        Put(node, "systemId", tag.systemValueId);
        break;
    case Tag::TagKind::Duration:
    case Tag::TagKind::Internal:
        break;
    }
    return node;
}

// JSON holds Unicode text only, so a text that is not valid UTF-8 is written as its bytes in
// hexadecimal under the key with "Bytes" appended ("textBytes": "48C4FF").
const char* const BytesSuffix = "Bytes";

// Chooses the key by the content: valid UTF-8 goes under the key itself, other bytes under the key
// with the suffix, and not under both, since GetText refuses that.
void PutText(ptree& node, const std::string& key, const std::string& text)
{
    if (Tiller::Utility::Text::IsValidUtf8(text)) {
        node.put(key, text);
        return;
    }
    static const char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : text) {
        // The cast matters where char is signed: a byte such as 0xC4 would otherwise be negative
        // and give a negative index into Digits.
        const auto byte = static_cast<unsigned char>(c);
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0xF];
    }
    node.put(key + BytesSuffix, hex);
}

// Undoes PutText. Neither key present gives an empty string, not an error.
std::string GetText(const ptree& node, const std::string& key)
{
    const auto hex = node.get_optional<std::string>(key + BytesSuffix);
    if (!hex) {
        return node.get<std::string>(key, "");
    }
    if (node.get_child_optional(key)) {
        throw ParseError(key + ": give either \"" + key + "\" or \"" + key + BytesSuffix + "\"");
    }
    // An even length also ensures that the two-digit steps below stay inside the string.
    if (hex->size() % 2 != 0) {
        throw ParseError(key + BytesSuffix + ": an odd number of hexadecimal digits");
    }
    std::string text;
    for (std::size_t i = 0; i < hex->size(); i += 2) {
        unsigned byte = 0;
        const auto result = std::from_chars(hex->data() + i, hex->data() + i + 2, byte, 16);
        // The end check catches a bad second digit: for "4G", from_chars reads 4 without an error
        // but stops before the G. Small letters are accepted as well as capitals.
        if (result.ec != std::errc() || result.ptr != hex->data() + i + 2) {
            throw ParseError(key + BytesSuffix + ": \"" + *hex + "\" is not hexadecimal");
        }
        text += static_cast<char>(byte);
    }
    return text;
}

// A missing key keeps the value name already has, and that value is checked too. The check matters
// because the names become part of a file name.
void ParseName(const ptree& root, const std::string& key, std::string& name)
{
    name = root.get<std::string>(key, name);
    if (!Project::IsSafeName(name)) {
        throw ParseError(key + ": \"" + name + "\" is not a safe file name part");
    }
}

} // namespace

// Appends low byte first. Put32 builds on it and puts the lower half first, so 0x12345678 becomes
// 78 56 34 12.
void Put16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    Put16(bytes, static_cast<uint16_t>(value));
    Put16(bytes, static_cast<uint16_t>(value >> 16));
}

// A missing key returns the fallback without a range check, so callers must pass one that fits
// their type. A list or an object under the key has no text of its own and is refused as not a
// number.
int64_t DescriptionNumber(const ptree& node, const std::string& key, int64_t low, int64_t high,
                          int64_t fallback)
{
    const auto child = node.get_optional<std::string>(key);
    return child ? ParseInteger(*child, low, high, key) : fallback;
}

// Names the accepted text sections. The order is also the one in which WriteDescription puts them
// out.
const std::vector<std::string>& TextSectionNames()
{
    static const std::vector<std::string> names = {"project", "tagNames", "images", "videos"};
    return names;
}

// On false, error holds the reason and description may be partly filled, so it should not be used.
bool ParseDescription(std::istream& in, Description& description, std::string& error)
{
    try {
        ptree root;
        boost::property_tree::read_json(in, root);
        // Reset only once the JSON has been read: a syntax error leaves the caller's description
        // untouched, while a later error does not.
        description = Description{};
        ParseName(root, "visualization", description.visualization);
        ParseName(root, "group", description.group);
        // These defaults are set before the header is read, so a value given there replaces them.
        description.header["CompilerVersion"] = 373;
        // The font size of the system-message banner (its height is four times that); the
        // system-message view starts with 12, and 0 would give a banner no one sees.
        description.header["SystemMessageWord"] = 12;
        if (const auto header = root.get_child_optional("header")) {
            for (const auto& [name, value] : *header) {
                const Project::HeaderField* field = Project::FindHeaderField(name);
                // Unknown names are refused so that a misspelt setting does not pass unnoticed.
                // ImageCount is refused although it is a header field, and WriteDescription leaves
                // it out for the same reason.
                if (field == nullptr || name == "ImageCount") {
                    throw ParseError("header: unknown setting \"" + name + "\"");
                }
                // The largest value follows from the field: a single bit allows 1, a two-byte
                // field (1 << 16) - 1 = 65535, and a four-byte field UINT32_MAX.
                const int64_t high =
                    field->bit >= 0
                        ? 1
                        : (field->width == 4 ? UINT32_MAX : (1ll << (8 * field->width)) - 1);
                description.header[name] =
                    static_cast<uint32_t>(ParseInteger(value.data(), 0, high, name));
            }
        }
        description.projectName = GetText(root, "projectName");
        if (const auto texts = root.get_child_optional("texts")) {
            for (const auto& [section, list] : *texts) {
                const auto& names = TextSectionNames();
                if (std::find(names.begin(), names.end(), section) == names.end()) {
                    throw ParseError("texts: unknown section \"" + section + "\"");
                }
                // A section that appears twice adds to the same list. Repeated ids are not refused
                // here.
                auto& entries = description.texts[section];
                for (const auto& item : list) {
                    entries.push_back({U32(item.second, "id"), GetText(item.second, "text")});
                    // The limit of 65534 counts bytes, not characters, and applies after
                    // hexadecimal text has been decoded.
                    if (entries.back().text.size() > 0xFFFE) {
                        throw ParseError("texts: text " + std::to_string(entries.back().id) +
                                         " is too long");
                    }
                }
            }
        }
        if (const auto table = root.get_child_optional("tagNameTable")) {
            for (const auto& item : *table) {
                TagNameRecord record;
                // Element and textId are signed, and a textId that is not given is -1; parent is
                // unsigned and defaults to 0xFFFFFFFF.
                record.element =
                    static_cast<int32_t>(Number(item.second, "element", INT32_MIN, INT32_MAX, 0));
                record.textId =
                    static_cast<int32_t>(Number(item.second, "textId", INT32_MIN, INT32_MAX, -1));
                record.parent = U32(item.second, "parent", 0xFFFFFFFF);
                description.tagNameTable.push_back(record);
            }
        }
        if (const auto table = root.get_child_optional("screenFiles")) {
            for (const auto& item : *table) {
                ScreenFileRecord record;
                record.id = U32(item.second, "id");
                record.name = GetText(item.second, "name");
                record.links = static_cast<uint16_t>(Number(item.second, "links", 0, 0xFFFF, 0));
                record.linkOffset = U32(item.second, "linkOffset");
                description.screenFiles.push_back(record);
            }
        }
        if (const auto tags = root.get_child_optional("tags")) {
            for (const auto& item : *tags) {
                // The size of the list before the push is the id of the new tag, so ids run from 0
                // without gaps.
                description.tags.push_back(
                    ParseTag(item.second, static_cast<uint32_t>(description.tags.size())));
            }
        }
        // The remaining sections are optional. A missing key leaves the member as the fresh
        // Description has it, and an exception from one of these parsers ends in the handlers
        // below.
        if (const auto users = root.get_child_optional("users")) {
            ParseUserSections(*users, description.users);
        }
        if (const auto recipes = root.get_child_optional("recipes")) {
            ParseRecipeSection(*recipes, description.recipes);
        }
        if (const auto parameters = root.get_child_optional("parameters")) {
            ParseParameterSection(*parameters, description.parameters);
        }
        if (const auto blocks = root.get_child_optional("graphBlocks")) {
            ParseGraphBlocks(*blocks, description.graphBlocks);
        }
        if (const auto plc = root.get_child_optional("plc")) {
            ParsePlcSections(*plc, description.plc);
        }
        if (const auto scripts = root.get_child_optional("scripts")) {
            ParseScriptSections(*scripts, description.scripts);
        }
        if (const auto help = root.get_child_optional("helpTable")) {
            description.helpTable = ParseHelpTable(*help);
        }
        if (const auto web = root.get_child_optional("webVisualisations")) {
            description.webVisualisations = ParseWebVisualisations(*web);
        }
        if (const auto sequences = root.get_child_optional("imageSequences")) {
            description.imageSequences = ParseImageSequences(*sequences);
        }
        if (const auto messages = root.get_child_optional("systemMessages")) {
            ParseSystemMessageSection(*messages, description.systemMessages);
        }
        return true;
    } catch (const boost::property_tree::ptree_error& e) {
        error = e.what();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    return false;
}

// Most sections are written only when they hold something, which keeps the output short and lets
// the parser fall back on its defaults for them.
void WriteDescription(const Description& description, std::ostream& out)
{
    ptree root;
    root.put("visualization", description.visualization);
    root.put("group", description.group);
    ptree header;
    // Goes through the field table and not through the map, so the settings come out in the order
    // of the table and names that are not in it are skipped. Zero values are left out.
    for (const Project::HeaderField& field : Project::HeaderFields()) {
        const auto found = description.header.find(std::string(field.name));
        if (found != description.header.end() && found->second != 0 && field.name != "ImageCount") {
            Put(header, std::string(field.name), found->second);
        }
    }
    root.add_child("header", header);
    if (!description.projectName.empty()) {
        PutText(root, "projectName", description.projectName);
    }
    ptree texts;
    for (const std::string& section : TextSectionNames()) {
        const auto found = description.texts.find(section);
        // An empty section is skipped, and "texts" itself is left out if no section remains.
        if (found == description.texts.end() || found->second.empty()) {
            continue;
        }
        std::vector<TextEntry> sorted;
        std::set<uint32_t> seen;
        for (const TextEntry& entry : found->second) {
            // The first entry of an id wins and later ones are dropped: the ids 7, 3, 7 come out
            // as 3 and 7, with the text of the first 7. This has to happen before sorting, while
            // the entries still have their order in the file.
            if (seen.insert(entry.id).second) {
                sorted.push_back(entry);
            }
        }
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TextEntry& a, const TextEntry& b) { return a.id < b.id; });
        ptree list;
        for (const TextEntry& entry : sorted) {
            ptree item;
            Put(item, "id", entry.id);
            PutText(item, "text", entry.text);
            list.push_back({"", item});
        }
        texts.add_child(section, list);
    }
    if (!texts.empty()) {
        root.add_child("texts", texts);
    }
    if (!description.tagNameTable.empty()) {
        ptree list;
        for (const TagNameRecord& record : description.tagNameTable) {
            ptree item;
            // Written with std::to_string, not Put, because Put takes an unsigned number and would
            // turn a textId of -1 into 18446744073709551615.
            item.put("element", std::to_string(record.element));
            item.put("textId", std::to_string(record.textId));
            Put(item, "parent", record.parent);
            list.push_back({"", item});
        }
        root.add_child("tagNameTable", list);
    }
    if (!description.screenFiles.empty()) {
        ptree list;
        for (const ScreenFileRecord& record : description.screenFiles) {
            ptree item;
            Put(item, "id", record.id);
            PutText(item, "name", record.name);
            Put(item, "links", record.links);
            Put(item, "linkOffset", record.linkOffset);
            list.push_back({"", item});
        }
        root.add_child("screenFiles", list);
    }
    if (!description.tags.empty()) {
        ptree list;
        for (const Tag::TagDefinition& tag : description.tags) {
            // The order must stay as it is, since ParseDescription numbers the tags by position.
            list.push_back({"", TagTree(tag)});
        }
        root.add_child("tags", list);
    }
    // Users and PLC sections carry a present flag, because sections without any entries can still
    // hold settings, such as the special rows of the PLC part.
    if (description.users.present) {
        root.add_child("users", UserSectionsTree(description.users));
    }
    if (!description.recipes.empty()) {
        root.add_child("recipes", RecipeSectionTree(description.recipes));
    }
    if (!description.parameters.empty()) {
        root.add_child("parameters", ParameterSectionTree(description.parameters));
    }
    if (!description.graphBlocks.empty()) {
        root.add_child("graphBlocks", GraphBlocksTree(description.graphBlocks));
    }
    if (description.plc.present) {
        root.add_child("plc", PlcSectionsTree(description.plc));
    }
    // Compared with a default section, so one that differs in nothing is not written.
    if (description.systemMessages != SystemMessageSection{}) {
        root.add_child("systemMessages", SystemMessageSectionTree(description.systemMessages));
    }
    boost::property_tree::write_json(out, root, true);
}

} // namespace PrjTools
