/*
 * Converts screens between JSON, a ScreenDescription in memory and the bytes of a screen file, and
 * runs the two command line tools on top of that. Generating goes through ParseScreenJson to
 * WriteScreenFile; dumping goes through DecodeScreen to WriteScreenJson. The dump uses the
 * parser's own keys, with an extra type name for the reader and each body as one hex field. The
 * JSON helpers report bad input by throwing, which ParseScreenJson turns into an error text, while
 * DecodeScreen checks bounds and returns false. Both replace the caller's description only on
 * success.
 */
#include "ScreenJson.h"
#include "ValueDisplayRecords.h"

#include "ControlRecords.h"
#include "GraphRecords.h"

#include <screens/ScreenFileLayout.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>

namespace MgfTools {

namespace {

using boost::property_tree::ptree;
namespace Head = ScreenFile::ListHead;

// Base 0 accepts decimal, 0x hex and a leading 0 for octal, so "010" is 8. The whole text must be
// used up, which refuses "12px", and the key is passed in only to name the field in the error.
int64_t ParseNumber(const std::string& text, int64_t low, int64_t high, const std::string& key)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || end == nullptr || *end != '\0' || errno != 0 || value < low || value > high)
        throw std::runtime_error("bad number for \"" + key + "\": " + text);
    return value;
}

// The range applies to a value that is present; the fallback is returned unchecked.
int64_t Number(const ptree& node, const std::string& key, int64_t low, int64_t high,
               int64_t fallback)
{
    const auto child = node.get_optional<std::string>(key);
    return child ? ParseNumber(*child, low, high, key) : fallback;
}

uint8_t U8(const ptree& node, const std::string& key, uint8_t fallback = 0)
{
    return static_cast<uint8_t>(Number(node, key, 0, UINT8_MAX, fallback));
}

// The range spans the signed and the unsigned type, so a field can be written either way: -1 and
// 65535 give the same 16 bits. U32 does the same for 32 bits.
uint16_t U16(const ptree& node, const std::string& key, uint16_t fallback = 0)
{
    return static_cast<uint16_t>(Number(node, key, INT16_MIN, UINT16_MAX, fallback));
}

uint32_t U32(const ptree& node, const std::string& key, uint32_t fallback = 0)
{
    return static_cast<uint32_t>(Number(node, key, INT32_MIN, UINT32_MAX, fallback));
}

// An absent key and an empty array both give an empty list, so callers cannot tell them apart.
std::vector<int64_t> NumberList(const ptree& node, const std::string& key, int64_t low,
                                int64_t high)
{
    std::vector<int64_t> numbers;
    if (const auto child = node.get_child_optional(key))
        for (const auto& [name, entry] : *child)
            numbers.push_back(ParseNumber(entry.data(), low, high, key));
    return numbers;
}

// An absent or empty "rect" keeps the fallback, but a partial one is an error, so no edge is ever
// filled in by guesswork.
std::array<int16_t, 4> Rect(const ptree& node, std::array<int16_t, 4> fallback)
{
    const auto numbers = NumberList(node, "rect", INT16_MIN, INT16_MAX);
    if (numbers.empty())
        return fallback;
    if (numbers.size() != 4)
        throw std::runtime_error("\"rect\" needs four numbers");
    return {static_cast<int16_t>(numbers[0]), static_cast<int16_t>(numbers[1]),
            static_cast<int16_t>(numbers[2]), static_cast<int16_t>(numbers[3])};
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        throw std::runtime_error("odd number of hex digits: " + hex);
    std::vector<uint8_t> bytes;
    // Each pair of digits gets its own 0x prefix and goes through ParseNumber, so "7f" becomes 127
    // and a character that is no hex digit is refused.
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(ParseNumber("0x" + hex.substr(i, 2), 0, 255, "hex")));
    return bytes;
}

// Writes the high half of each byte first, so FromHex reads the text back to the same bytes: 10
// becomes "0a".
std::string ToHex(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

// Each read passes the struct's own default as the fallback, so a node needs only the fields that
// differ. ParseImage works the same way.
TextFormatFields ParseTextFormat(const ptree& node)
{
    TextFormatFields format;
    format.formatWord = U32(node, "formatWord", format.formatWord);
    format.fontId = U8(node, "fontId", format.fontId);
    format.formatByte = U8(node, "formatByte", format.formatByte);
    format.fontSize = U16(node, "fontSize", format.fontSize);
    format.textColour = U32(node, "textColour", format.textColour);
    format.colour2 = U32(node, "colour2", format.colour2);
    format.colour3 = U32(node, "colour3", format.colour3);
    format.alignment = U8(node, "alignment", format.alignment);
    format.styleFlags = U16(node, "styleFlags", format.styleFlags);
    return format;
}

ImageFields ParseImage(const ptree& node)
{
    ImageFields image;
    image.image = U16(node, "image", image.image);
    image.secondImage = U16(node, "secondImage", image.secondImage);
    image.byte1 = U8(node, "byte1", image.byte1);
    image.byte2 = U8(node, "byte2", image.byte2);
    image.border1 = U32(node, "border1", image.border1);
    image.border2 = U32(node, "border2", image.border2);
    image.word1 = U16(node, "word1", image.word1);
    image.word2 = U16(node, "word2", image.word2);
    image.flags = U8(node, "flags", image.flags);
    image.word3 = U16(node, "word3", image.word3);
    image.tagWord = U32(node, "tagWord", image.tagWord);
    return image;
}

// Absent colours and flags become 0 here, whatever defaults ColourFields has.
ColourFields ParseColour(const ptree& node)
{
    ColourFields colour;
    colour.colour1 = U32(node, "colour1");
    colour.colour2 = U32(node, "colour2");
    colour.flags = U8(node, "flags");
    return colour;
}

// The body is a list of one-key objects, and their order is the byte order: [{"u16": 1}, {"zeros":
// 2}] gives four bytes. Plain kinds append one value, while kinds such as "graph" or "slider"
// append a whole encoded block. Nothing here checks that the fields suit the item's type.
std::vector<uint8_t> ParseBody(const ptree& list)
{
    BodyBuilder body;
    for (const auto& [unused, field] : list) {
        // With two keys in one object it would be unclear which comes first in the body.
        if (field.size() != 1)
            throw std::runtime_error("a body field has exactly one key");
        const auto& [kind, value] = *field.begin();
        // Holds the scalar text of plain kinds; kinds with named fields use the subtree in value
        // instead.
        const std::string& text = value.data();
        // The signed and unsigned names share one branch per width because both end up as the same
        // bytes.
        if (kind == "u8")
            body.U8(static_cast<uint8_t>(ParseNumber(text, INT8_MIN, UINT8_MAX, kind)));
        else if (kind == "u16" || kind == "i16")
            body.U16(static_cast<uint16_t>(ParseNumber(text, INT16_MIN, UINT16_MAX, kind)));
        else if (kind == "u32" || kind == "i32")
            body.U32(static_cast<uint32_t>(ParseNumber(text, INT32_MIN, UINT32_MAX, kind)));
        else if (kind == "f64")
            body.F64(std::stod(text));
        else if (kind == "zeros")
            body.Zeros(static_cast<size_t>(ParseNumber(text, 0, 1 << 20, kind)));
        else if (kind == "hex")
            body.Bytes(FromHex(text));
        else if (kind == "text")
            body.Text(ParseTextFormat(value));
        else if (kind == "image")
            body.Image(ParseImage(value));
        else if (kind == "colour")
            body.Colour(ParseColour(value));
        else if (kind == "bargraph")
            body.Bytes(ParseBargraphBody(value));
        else if (kind == "gauge")
            body.Bytes(ParseGaugeBody(value));
        else if (kind == "graph")
            body.Bytes(EncodeGraph(ParseGraph(value)));
        else if (kind == "help")
            body.Bytes(ParseHelpHeader(value));
        else if (kind == "slider")
            body.Bytes(ParseSliderSettings(value));
        else
            throw std::runtime_error("unknown body field \"" + kind + "\"");
    }
    return body.Take();
}

// Reads two lists into parallel arrays of the control block. Entry i of "conditions" and entry i
// of "second" are separate rules but share flags[i], where 0x40 inverts the first and 0x80 the
// second.
Controls::ControlBlock ParseBinding(const ptree& node)
{
    Controls::ControlBlock block;
    const auto tag = [&](const char* key) {
        // An absent tag must become NoTag rather than 0, since 0 would be taken as a tag id.
        return static_cast<int32_t>(U32(node, key, ScreenFile::NoTag));
    };
    block.xTag = tag("xTag");
    block.yTag = tag("yTag");
    block.widthTag = tag("widthTag");
    block.heightTag = tag("heightTag");
    size_t i = 0;
    if (const auto list = node.get_child_optional("conditions"))
        for (const auto& [unused, entry] : *list) {
            // Checked before the entry is stored, because the arrays have just MaxEntries slots.
            if (i == Controls::ControlBlock::MaxEntries)
                throw std::runtime_error("at most four conditions");
            block.ruleTags[i] = static_cast<int32_t>(U32(entry, "tag", ScreenFile::NoTag));
            block.ruleParameters[i] = U32(entry, "parameter");
            block.ruleKinds[i] = U8(entry, "kind");
            if (U8(entry, "invert") != 0)
                block.flags[i] |= 0x40;
            ++i;
        }
    // The count normally follows from the list, but "count1" can override it. The dump relies on
    // this: it writes all slots, used or not, together with the real count.
    block.ruleCount = U8(node, "count1", static_cast<uint8_t>(i));
    // The second list starts again at slot 0, to share the flag bytes with the conditions.
    i = 0;
    if (const auto list = node.get_child_optional("second"))
        for (const auto& [unused, entry] : *list) {
            if (i == Controls::ControlBlock::MaxEntries)
                throw std::runtime_error("at most four second-list entries");
            block.visibilityTags[i] = static_cast<int32_t>(U32(entry, "tag", ScreenFile::NoTag));
            // Set with an OR so that the bit stored for the condition in the same slot survives.
            if (U8(entry, "invert") != 0)
                block.flags[i] |= 0x80;
            ++i;
        }
    block.visibilityCount = U8(node, "count2", static_cast<uint8_t>(i));
    return block;
}

ItemRecord ParseItem(const ptree& node)
{
    ItemRecord item;
    // An item without "rect" gets an empty rectangle at the origin.
    const auto rect = Rect(node, {0, 0, 0, 0});
    item.head = MakeHead(U16(node, "type"), rect[0], rect[1], rect[2], rect[3]);
    item.head.itemNumber = U32(node, "number");
    item.head.appearanceKind = U8(node, "style");
    item.head.inputByte = U8(node, "flags");
    item.head.knobByte = U8(node, "appearance");
    item.head.itemFlags = U8(node, "itemFlag");
    if (const auto binding = node.get_child_optional("binding"))
        item.head.control = ParseBinding(*binding);
    if (const auto body = node.get_child_optional("body"))
        item.body = ParseBody(*body);
    // The length is set only when the key is present, so an item without it keeps lengthWords
    // empty and a deliberate odd length can still be described.
    if (node.get_optional<std::string>("length"))
        item.lengthWords = U32(node, "length");
    return item;
}

template <typename T> void PutNumber(ptree& node, const std::string& key, T value)
{
    // The cast matters for uint8_t, which the property tree would otherwise write as a character
    // instead of a number.
    node.put(key, static_cast<int64_t>(value));
}

template <typename T> ptree NumberArray(const T& values)
{
    ptree list;
    for (const auto value : values) {
        ptree entry;
        entry.put_value(static_cast<int64_t>(value));
        // A property tree has no array type: children with empty names are what the JSON writer
        // prints as an array.
        list.push_back({"", entry});
    }
    return list;
}

// The counterpart of ParseBinding. Position and size tags equal to NoTag are left out, as the
// parser fills them in again.
ptree BindingTree(const Controls::ControlBlock& block)
{
    ptree node;
    const auto tag = [&](const char* key, int32_t value) {
        if (static_cast<uint32_t>(value) != ScreenFile::NoTag)
            PutNumber(node, key, static_cast<uint32_t>(value));
    };
    tag("xTag", block.xTag);
    tag("yTag", block.yTag);
    tag("widthTag", block.widthTag);
    tag("heightTag", block.heightTag);
    ptree conditions;
    ptree second;
    // All slots are written whatever the counts say, so the dump also shows values in slots that
    // are not in use.
    for (size_t i = 0; i < Controls::ControlBlock::MaxEntries; ++i) {
        ptree entry;
        PutNumber(entry, "tag", static_cast<uint32_t>(block.ruleTags[i]));
        PutNumber(entry, "parameter", block.ruleParameters[i]);
        PutNumber(entry, "kind", block.ruleKinds[i]);
        // Bit 6 is the 0x40 that ParseBinding sets and bit 7 the 0x80: flags of 0xC0 give "invert"
        // 1 in both lists.
        PutNumber(entry, "invert", (block.flags[i] >> 6) & 1);
        conditions.push_back({"", entry});
        ptree other;
        PutNumber(other, "tag", static_cast<uint32_t>(block.visibilityTags[i]));
        PutNumber(other, "invert", (block.flags[i] >> 7) & 1);
        second.push_back({"", other});
    }
    node.add_child("conditions", conditions);
    node.add_child("second", second);
    PutNumber(node, "count1", block.ruleCount);
    PutNumber(node, "count2", block.visibilityCount);
    return node;
}

// Reads the low byte first and does not check the offset. Callers must have established that the
// bytes exist, with Inside or the head size check; the same goes for Get32.
uint16_t Get16(const std::vector<uint8_t>& bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Each byte is widened to uint32_t before the shift, since a plain int would have its sign bit
    // hit by the shift of 24.
    return uint32_t{bytes[offset]} | (uint32_t{bytes[offset + 1]} << 8) |
           (uint32_t{bytes[offset + 2]} << 16) | (uint32_t{bytes[offset + 3]} << 24);
}

// True when [offset, offset + size) lies in the file.
bool Inside(const std::vector<uint8_t>& bytes, uint64_t offset, uint64_t size)
{
    // The first test keeps the subtraction from wrapping, and subtracting avoids a sum that could
    // overflow. In a file of 100 bytes, offset 96 with size 4 fits, size 5 does not, and offset
    // 101 fails at once.
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

} // namespace

bool ParseScreenJson(std::istream& in, ScreenDescription& screen, std::string& error)
{
    try {
        ptree root;
        boost::property_tree::read_json(in, root);
        // Everything is collected in a local description, so an error halfway leaves the caller's
        // screen as it was.
        ScreenDescription parsed;
        if (const auto file = root.get_optional<std::string>("file")) {
            if (!ParseFileType(*file, parsed.fileType))
                throw std::runtime_error("unknown \"file\": " + *file +
                                         " (screen, popup or keyboard)");
            // Must come before the head is read: this kind then serves as the fallback there, and
            // an explicit "kind" still wins.
            if (parsed.fileType == FileType::Popup)
                parsed.head.kind = ScreenFile::ListKind::Popup;
        }
        if (const auto head = root.get_child_optional("head")) {
            ListHeadFields& fields = parsed.head;
            fields.firstTimeout = U16(*head, "firstTimeout");
            fields.secondTimeout = U16(*head, "secondTimeout");
            fields.listWord = U32(*head, "listWord");
            fields.listFlag = U8(*head, "listFlag");
            fields.rect = Rect(*head, fields.rect);
            fields.timeoutScreen = U16(*head, "timeoutScreen", fields.timeoutScreen);
            fields.kind = U8(*head, "kind", fields.kind);
            const auto words = NumberList(*head, "propertyWords", 0, UINT16_MAX);
            if (words.size() > 4)
                throw std::runtime_error("at most four property words");
            // Fewer than four words leave the remaining slots at their defaults.
            for (size_t i = 0; i < words.size(); ++i)
                fields.propertyWords[i] = static_cast<uint16_t>(words[i]);
            fields.name = head->get<std::string>("name", "");
        }
        if (const auto texts = root.get_child_optional("texts"))
            for (const auto& [unused, node] : *texts) {
                DisplayTextEntry entry;
                entry.textId = U32(node, "id");
                if (const auto refs = node.get_child_optional("refs"))
                    for (const auto& [unused2, ref] : *refs)
                        entry.references.push_back({U32(ref, "tag", ScreenFile::NoTag),
                                                    U16(ref, "parameter"), U8(ref, "mode")});
                // The file holds the number of references in one byte.
                if (entry.references.size() > UINT8_MAX)
                    throw std::runtime_error("at most 255 references per text");
                parsed.texts.push_back(std::move(entry));
            }
        if (const auto items = root.get_child_optional("items"))
            for (const auto& [unused, node] : *items)
                parsed.items.push_back(ParseItem(node));
        // Stored only when given, which lets a description state a count that differs from its
        // number of items.
        if (root.get_optional<std::string>("recordCount"))
            parsed.recordCount = U16(root, "recordCount");
        // The runtime would refuse the file when it reads it; say so now.
        const std::string problem = ListKindProblem(parsed.fileType, parsed.head.kind);
        if (!problem.empty())
            throw std::runtime_error(problem + " for a " + FileTypeName(parsed.fileType) + " file");
        // The one place where the caller's screen changes, after all checks have passed.
        screen = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        // Catches errors of the JSON reader as well as those thrown by the helpers, so callers see
        // a single kind of failure.
        error = e.what();
        return false;
    }
}

// Reads the fixed head, then follows its offsets to the name, the text table and the records. Each
// variable part is checked with Inside before it is read, and the first one that does not fit ends
// the decoding with its index in the error.
bool DecodeScreen(const std::vector<uint8_t>& bytes, ScreenDescription& screen, std::string& error)
{
    // This one check covers all reads at fixed head offsets below.
    if (bytes.size() < Head::Size) {
        error = "file shorter than the list head";
        return false;
    }
    ScreenDescription decoded;
    ListHeadFields& head = decoded.head;
    head.firstTimeout = Get16(bytes, Head::FirstTimeout);
    head.secondTimeout = Get16(bytes, Head::SecondTimeout);
    head.listWord = Get32(bytes, Head::ListWord);
    head.listFlag = bytes[Head::ListFlag];
    for (size_t i = 0; i < 4; ++i) {
        // The cast restores the sign: 0xFFF6 in the file is -10.
        head.rect[i] = static_cast<int16_t>(Get16(bytes, Head::Rect + 2 * i));
        head.propertyWords[i] = Get16(bytes, Head::PropertyWords + 2 * i);
    }
    head.timeoutScreen = Get16(bytes, Head::TimeoutScreen);
    head.kind = bytes[Head::Kind];

    const uint32_t nameOffset = Get32(bytes, Head::NameOffset);
    const uint16_t nameLength = Get16(bytes, Head::NameLength);
    if (!Inside(bytes, nameOffset, nameLength)) {
        error = "list name outside the file";
        return false;
    }
    head.name.assign(bytes.begin() + nameOffset, bytes.begin() + nameOffset + nameLength);

    // Kept in 64 bits, so that adding sizes to a 32-bit file offset cannot wrap around and pass
    // the bounds checks.
    uint64_t offset = Get32(bytes, Head::TextTableOffset);
    const uint16_t textCount = Get16(bytes, Head::TextCount);
    for (uint16_t i = 0; i < textCount; ++i) {
        if (!Inside(bytes, offset, ScreenFile::DisplayText::EntrySize)) {
            error = "displayable text " + std::to_string(i) + " outside the file";
            return false;
        }
        DisplayTextEntry entry;
        entry.textId = Get32(bytes, offset);
        const uint8_t count = bytes[offset + ScreenFile::DisplayText::ReferenceCount];
        // Entries differ in length, so the next one is found only by stepping over the fixed part
        // and then over each reference.
        offset += ScreenFile::DisplayText::EntrySize;
        if (!Inside(bytes, offset, uint64_t{count} * ScreenFile::DisplayText::ReferenceSize)) {
            error =
                "value references of displayable text " + std::to_string(i) + " outside the file";
            return false;
        }
        for (uint8_t r = 0; r < count; ++r) {
            entry.references.push_back({Get32(bytes, offset), Get16(bytes, offset + 4),
                                        bytes[offset + ScreenFile::DisplayText::Mode]});
            offset += ScreenFile::DisplayText::ReferenceSize;
        }
        decoded.texts.push_back(std::move(entry));
    }

    const uint16_t recordCount = Get16(bytes, Head::RecordCount);
    // The records have their own start offset in the head, so the position reached after the texts
    // is dropped.
    offset = Get32(bytes, Head::FirstRecordOffset);
    for (uint16_t i = 0; i < recordCount; ++i) {
        // The full head must lie in the file even when the record claims a shorter length, because
        // the head is parsed before that length is used to cut the body.
        if (!Inside(bytes, offset, ScreenFile::Record::HeadSize)) {
            error = "record " + std::to_string(i) + " outside the file";
            return false;
        }
        const uint32_t words = Get32(bytes, offset);
        // The length counts 16-bit words from the start of the record, head included: 50 words put
        // the next record 100 bytes further on.
        const uint64_t size = uint64_t{words} * 2;
        if (words < ScreenFile::Record::MinimumLengthWords || !Inside(bytes, offset, size)) {
            error =
                "record " + std::to_string(i) + " has a bad length word " + std::to_string(words);
            return false;
        }
        ItemRecord item;
        item.head = Controls::ItemHead::Parse(std::span<const uint8_t, Controls::ItemHead::Size>(
            bytes.data() + offset, Controls::ItemHead::Size));
        // What follows the head is the body. A record shorter than a head has none, so its length
        // word is kept instead and shows up in the dump as "length".
        if (size >= ScreenFile::Record::HeadSize)
            item.body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset) +
                                 ScreenFile::Record::HeadSize,
                             bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
        else
            item.lengthWords = words;
        decoded.items.push_back(std::move(item));
        offset += size;
    }
    screen = std::move(decoded);
    return true;
}

// Compares against FileTypeName, so each name is spelled in one place. The match is
// case-sensitive, and type is left alone when nothing matches.
bool ParseFileType(const std::string& name, FileType& type)
{
    for (const FileType known : {FileType::Screen, FileType::Popup, FileType::Keyboard})
        if (name == FileTypeName(known)) {
            type = known;
            return true;
        }
    return false;
}

// FileType::Unspecified has no name and gives an empty string.
std::string FileTypeName(FileType type)
{
    switch (type) {
    case FileType::Screen:
        return "screen";
    case FileType::Popup:
        return "popup";
    case FileType::Keyboard:
        return "keyboard";
    default:
        return "";
    }
}

// An empty result means the kind fits. Screen and popup files need one exact kind, while a
// keyboard file may have any kind from FirstKeyboard upwards. An unspecified type has no rule and
// never gives a problem.
std::string ListKindProblem(FileType type, uint8_t kind)
{
    namespace Kind = ScreenFile::ListKind;
    switch (type) {
    case FileType::Screen:
        return kind == Kind::Screen ? "" : ScreenFile::WrongListKind(kind, Kind::Screen);
    case FileType::Popup:
        return kind == Kind::Popup ? "" : ScreenFile::WrongListKind(kind, Kind::Popup);
    case FileType::Keyboard:
        return kind >= Kind::FirstKeyboard
                   ? ""
                   : ScreenFile::WrongListKind(kind, Kind::FirstKeyboard, true);
    default:
        return "";
    }
}

void WriteScreenJson(const ScreenDescription& screen, std::ostream& out)
{
    ptree root;
    // Without a known type the key is left out, since the parser would refuse an empty name.
    if (screen.fileType != FileType::Unspecified)
        root.put("file", FileTypeName(screen.fileType));
    ptree head;
    PutNumber(head, "kind", screen.head.kind);
    head.add_child("rect", NumberArray(screen.head.rect));
    PutNumber(head, "firstTimeout", screen.head.firstTimeout);
    PutNumber(head, "secondTimeout", screen.head.secondTimeout);
    PutNumber(head, "listWord", screen.head.listWord);
    PutNumber(head, "listFlag", screen.head.listFlag);
    PutNumber(head, "timeoutScreen", screen.head.timeoutScreen);
    head.add_child("propertyWords", NumberArray(screen.head.propertyWords));
    head.put("name", screen.head.name);
    root.add_child("head", head);

    ptree texts;
    for (const DisplayTextEntry& entry : screen.texts) {
        ptree node;
        PutNumber(node, "id", entry.textId);
        ptree refs;
        for (const TextReference& reference : entry.references) {
            ptree ref;
            PutNumber(ref, "tag", reference.tag);
            PutNumber(ref, "parameter", reference.parameter);
            PutNumber(ref, "mode", reference.mode);
            refs.push_back({"", ref});
        }
        node.add_child("refs", refs);
        texts.push_back({"", node});
    }
    root.add_child("texts", texts);

    ptree items;
    for (const ItemRecord& item : screen.items) {
        ptree node;
        PutNumber(node, "type", item.head.itemType);
        // Only for people reading the dump; the parser goes by "type" and ignores this key.
        node.put("item", ItemTypeName(item.head.itemType));
        PutNumber(node, "number", item.head.itemNumber);
        node.add_child("rect",
                       NumberArray(std::array<int16_t, 4>{item.head.left, item.head.top,
                                                          item.head.right, item.head.bottom}));
        PutNumber(node, "style", item.head.appearanceKind);
        PutNumber(node, "flags", item.head.inputByte);
        PutNumber(node, "appearance", item.head.knobByte);
        PutNumber(node, "itemFlag", item.head.itemFlags);
        node.add_child("binding", BindingTree(item.head.control));
        ptree body;
        // The body is dumped as raw hex, not as the named fields that ParseBody also accepts. An
        // empty body leaves a node without children, which ParseBody reads back as no bytes.
        if (!item.body.empty()) {
            ptree field;
            field.put("hex", ToHex(item.body));
            body.push_back({"", field});
        }
        node.add_child("body", body);
        // Present only for records whose length does not follow from their body.
        if (item.lengthWords)
            PutNumber(node, "length", *item.lengthWords);
        items.push_back({"", node});
    }
    root.add_child("items", items);
    // The property tree writer puts all values in quotes, numbers too. The parser copes because it
    // reads each value as text first.
    boost::property_tree::write_json(out, root);
}

// The names are for display only, so a type without a case here is still dumped, with its number
// and the name "unknown".
std::string ItemTypeName(uint16_t type)
{
    namespace T = ScreenFile::Type;
    switch (type) {
    case T::Line:
        return "line";
    case T::Rectangle:
        return "rectangle";
    case T::RoundRectangle:
        return "rounded rectangle";
    case T::Ellipse:
        return "ellipse";
    case T::Polygon:
        return "polygon";
    case T::Text:
        return "text";
    case T::Image:
        return "image";
    case T::ScreenButton:
        return "screen button";
    case T::BitButton:
        return "bit button";
    case T::SwitchButton:
        return "switch button";
    case T::StateIndicator:
        return "state indicator";
    case T::StateButton:
        return "state button";
    case T::StateButtonKeyboard:
        return "state button with keyboard";
    case T::Bargraph:
        return "bargraph";
    case T::TrendGraph:
        return "trend graph";
    case T::RecipeTable:
        return "recipe table";
    case T::AlarmList:
        return "alarm list";
    case T::ValueButton:
        return "value button";
    case T::DateTime:
        return "date/time display";
    case T::CommandButton:
        return "command button";
    case T::HelpScreen:
        return "help screen";
    case T::Table:
        return "table";
    case T::Webcam:
        return "webcam view";
    case T::Slider:
        return "slider";
    case T::Gauge:
        return "gauge";
    case T::PopupButton:
        return "pop-up button";
    case T::SubScreen:
        return "sub-screen container";
    case T::Video:
        return "video";
    case T::ListBox:
        return "list box";
    case T::HtmlViewer:
        return "HTML viewer";
    case T::Group:
        return "group";
    case T::TransitionButton:
        return "transition button";
    case T::CommandItem:
        return "command item";
    default:
        return "unknown";
    }
}

// Returns 2 for wrong usage, 1 when a file cannot be read, parsed or written, and 0 on success.
// The output is not touched until the whole description has been parsed and its list kind
// accepted.
int RunMgfGen(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 2) {
        err << "usage: mgfgen DESCRIPTION.json OUT.mgf\n";
        return 2;
    }
    std::ifstream in(arguments[0]);
    if (!in) {
        err << "mgfgen: cannot open " << arguments[0] << "\n";
        return 1;
    }
    ScreenDescription screen;
    std::string error;
    if (!ParseScreenJson(in, screen, error)) {
        err << "mgfgen: " << arguments[0] << ": " << error << "\n";
        return 1;
    }
    if (!WriteScreenFile(screen, arguments[1], error)) {
        err << "mgfgen: " << error << "\n";
        return 1;
    }
    out << "mgfgen: wrote " << screen.items.size() << " records to " << arguments[1] << "\n";
    return 0;
}

int RunMgfDump(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    FileType type = FileType::Unspecified;
    const bool typed = arguments.size() == 3 && arguments[0] == "--as";
    // ParseFileType also fills in type here. It runs only in the three-argument form, so without
    // --as the type stays Unspecified.
    if ((arguments.size() != 1 && !typed) || (typed && !ParseFileType(arguments[1], type))) {
        err << "usage: mgfdump [--as screen|popup|keyboard] FILE.mgf\n";
        return 2;
    }
    // The path is the last argument in both accepted forms.
    const std::string& path = arguments.back();
    // Binary mode keeps the bytes as they are; text mode may translate line ends on some platforms
    // and shift every offset.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "mgfdump: cannot open " << path << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // The stream buffer reports a read that fails (a folder, say) by throwing.
        err << "mgfdump: cannot read " << path << "\n";
        return 1;
    }
    ScreenDescription screen;
    std::string error;
    if (!DecodeScreen(bytes, screen, error)) {
        err << "mgfdump: " << path << ": " << error << "\n";
        return 1;
    }
    // The file is shown whole all the same: the dump is how one finds what is wrong with it.
    screen.fileType = type;
    const std::string problem = ListKindProblem(type, screen.head.kind);
    // The warning goes to err and the exit code stays 0, so the JSON on out remains usable when it
    // is redirected.
    if (!problem.empty())
        err << "mgfdump: warning: " << path << ": " << problem << " for a " << FileTypeName(type)
            << " file: the runtime does not read it as one\n";
    WriteScreenJson(screen, out);
    return 0;
}

} // namespace MgfTools
