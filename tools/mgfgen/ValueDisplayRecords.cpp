/*
 * Turns named numbers into the fixed-layout byte records of bargraphs and gauges. A table per
 * record maps a field name to its offset and storage kind, and Fill walks the given fields, looks
 * each one up and stores it little-endian in a zeroed buffer. The JSON entry points first collect
 * the plain numbers of a node and then go through the same body functions as direct callers. For
 * gauges the text formats and the picture are laid over the filled record last.
 */
#include "ValueDisplayRecords.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

namespace MgfTools {

namespace {

// How a field's number is stored. U8 and I8 write the same single byte; I8 only marks fields that
// are meant to take negative values.
enum class Kind
{
    U8,
    I8,
    U16,
    U32,
    F32,
};

// Where a field starts in the record and how wide it is. The offset plus the width must stay
// inside the size passed to Fill, as nothing checks it at run time.
struct Field
{
    size_t offset;
    Kind kind;
};

using FieldTable = std::map<std::string, Field>;

// The three limits have two names per offset, one for an integer and one for the bits of a float.
// If both are given, the float wins: Fill goes through the map in name order, and "minimum" sorts
// before "minimumFloat".
const FieldTable& BargraphTable()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const FieldTable table{
        {"tag", {0, Kind::U32}},           {"direction", {4, Kind::U8}},
        {"scale", {5, Kind::U8}},          {"divisions", {6, Kind::U8}},
        {"scaleColour", {8, Kind::U32}},   {"background", {12, Kind::U32}},
        {"above", {16, Kind::U32}},        {"within", {20, Kind::U32}},
        {"below", {24, Kind::U32}},        {"keyboard", {28, Kind::U16}},
        {"blink", {30, Kind::U8}},         {"rangeFlags", {31, Kind::U8}},
        {"minimum", {32, Kind::U32}},      {"zero", {36, Kind::U32}},
        {"maximum", {40, Kind::U32}},      {"formatEntry", {44, Kind::U16}},
        {"minimumFloat", {32, Kind::F32}}, {"zeroFloat", {36, Kind::F32}},
        {"maximumFloat", {40, Kind::F32}},
    };
    return table;
}

// As with the bargraph, the limits at 8 and 12 can be given as integers or as floats.
const FieldTable& GaugeTable()
{
    static const FieldTable table = [] {
        FieldTable t{
            {"tag", {0, Kind::U32}},
            {"limitFlags", {4, Kind::U8}},
            {"formatEntry", {6, Kind::U16}},
            {"minimum", {8, Kind::U32}},
            {"maximum", {12, Kind::U32}},
            {"minimumFloat", {8, Kind::F32}},
            {"maximumFloat", {12, Kind::F32}},
            {"start", {16, Kind::F32}},
            {"sweep", {20, Kind::F32}},
            {"direction", {24, Kind::U8}},
            {"scaleArc", {28, Kind::U8}},
            {"scaleArcWidth", {29, Kind::U8}},
            {"scaleArcColour", {32, Kind::U32}},
            {"rangeWidth", {36, Kind::U8}},
            {"rangesOutside", {37, Kind::U8}},
            {"lowRange", {40, Kind::U8}},
            {"normalRange", {41, Kind::U8}},
            {"highRange", {42, Kind::U8}},
            {"lowColour", {44, Kind::U32}},
            {"normalColour", {48, Kind::U32}},
            {"highColour", {52, Kind::U32}},
            {"labelStep", {56, Kind::F32}},
            {"labels", {84, Kind::U8}},
            {"labelsOutside", {85, Kind::U8}},
            {"labelDistance", {86, Kind::I8}},
            {"ticksOutside", {124, Kind::U8}},
            {"valueText", {128, Kind::U8}},
            {"valueTextPosition", {129, Kind::U8}},
            {"valueTextLabel", {130, Kind::U8}},
            {"hubDiameter", {156, Kind::U16}},
            {"hubColour", {160, Kind::U32}},
            {"needleShape", {164, Kind::U8}},
            {"needleWidth", {165, Kind::U8}},
            {"needleOffset", {166, Kind::I8}},
            {"needleColour", {168, Kind::U32}},
            {"frameColour", {172, Kind::U32}},
        };
        // The three tick sets share one 12-byte layout and start at 88, 100 and 112. For set 1 the
        // name is "tick2" and its "tick2Step" lands at 108; the last set ends at 124, where
        // "ticksOutside" begins.
        for (size_t set = 0; set < 3; ++set) {
            const std::string name = "tick" + std::to_string(set + 1);
            const size_t at = 88 + 12 * set;
            t[name] = {at, Kind::U8};
            t[name + "Length"] = {at + 1, Kind::U8};
            t[name + "Width"] = {at + 2, Kind::U8};
            t[name + "Colour"] = {at + 4, Kind::U32};
            t[name + "Step"] = {at + 8, Kind::F32};
        }
        return t;
    }();
    return table;
}

// Stores the low size bytes of the value, lowest first: 0x01F4 with size 2 becomes F4 01. The
// caller must make sure that at + size lies within the buffer.
void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Bytes that no given field covers stay zero, so padding and omitted fields need no handling. The
// record name is used just for the error messages.
std::vector<uint8_t> Fill(const FieldTable& table, const RecordFields& fields, size_t size,
                          const char* record)
{
    std::vector<uint8_t> bytes(size);
    for (const auto& [name, number] : fields) {
        const auto found = table.find(name);
        if (found == table.end())
            throw std::runtime_error(std::string("unknown ") + record + " field \"" + name + "\"");
        const Field& f = found->second;
        // Floats go in as their 32-bit pattern and skip the integer range check below.
        if (f.kind == Kind::F32) {
            Put(bytes, f.offset, std::bit_cast<uint32_t>(static_cast<float>(number)), 4);
            continue;
        }
        // One range covers signed and unsigned fields, so both -10 and the colour 0xFFFFFFFF pass.
        // NaN and infinity are refused here because converting them to an integer is undefined.
        if (!std::isfinite(number) || number < INT32_MIN || number > UINT32_MAX)
            throw std::runtime_error(std::string(record) + " field \"" + name + "\" out of range");
        // The step through int64_t matters for negative numbers, whose direct conversion from
        // double to an unsigned type is undefined. -10 becomes 0xFFFFFFF6, and an I8 field then
        // stores F6. A fraction is cut off.
        const auto integer = static_cast<uint32_t>(static_cast<int64_t>(number));
        switch (f.kind) {
        case Kind::U8:
        case Kind::I8:
            Put(bytes, f.offset, integer, 1);
            break;
        case Kind::U16:
            Put(bytes, f.offset, integer, 2);
            break;
        default:
            Put(bytes, f.offset, integer, 4);
            break;
        }
    }
    return bytes;
}

// Overwrites whatever Fill left in that range. The block must fit behind the offset, since memcpy
// checks nothing.
void PutBlock(std::vector<uint8_t>& bytes, size_t at, const std::vector<uint8_t>& block)
{
    std::memcpy(bytes.data() + at, block.data(), block.size());
}

// The leaf fields by name; a sub-record other than the allowed ones is refused, and so (by
// Fill) is an unknown field name.
RecordFields Numbers(const boost::property_tree::ptree& node,
                     std::initializer_list<const char*> subRecords, const char* record)
{
    RecordFields fields;
    for (const auto& [name, value] : node) {
        // A node with children is a sub-record. Allowed ones are skipped, because the caller reads
        // them itself.
        if (!value.empty()) {
            if (std::find_if(subRecords.begin(), subRecords.end(), [&](const char* allowed) {
                    return name == allowed;
                }) == subRecords.end())
                throw std::runtime_error(std::string("unknown ") + record + " sub-record \"" +
                                         name + "\"");
            continue;
        }
        const std::string& text = value.data();
        // JSON has no hexadecimal numbers, so colours can be given as strings such as
        // "0xFF00FF00". A double holds any 32-bit integer exactly, so nothing is lost on the way
        // to Fill.
        fields[name] = text.rfind("0x", 0) == 0 ? static_cast<double>(std::stoul(text, nullptr, 16))
                                                : std::stod(text);
    }
    return fields;
}

// A missing entry keeps the default of TextFormatFields. formatWord, fontId and formatByte are not
// taken from the node and keep theirs as well.
TextFormatFields TextOf(const boost::property_tree::ptree& node)
{
    TextFormatFields format;
    format.fontSize = node.get<uint16_t>("fontSize", format.fontSize);
    format.textColour = node.get<uint32_t>("textColour", format.textColour);
    format.colour2 = node.get<uint32_t>("colour2", format.colour2);
    format.colour3 = node.get<uint32_t>("colour3", format.colour3);
    format.alignment = node.get<uint8_t>("alignment", format.alignment);
    format.styleFlags = node.get<uint16_t>("styleFlags", format.styleFlags);
    return format;
}

} // namespace

std::vector<uint8_t> BargraphBody(const RecordFields& fields)
{
    return Fill(BargraphTable(), fields, 48, "bargraph");
}

// The label format goes to 60 and the value text format to 132, the gaps the field table leaves
// before "labels" at 84 and "hubDiameter" at 156.
std::vector<uint8_t> GaugeBody(const RecordFields& fields, const GaugeLooksFields& looks)
{
    std::vector<uint8_t> bytes = Fill(GaugeTable(), fields, looks.picture ? 200 : 184, "gauge");
    PutBlock(bytes, 60, BodyBuilder().Text(looks.labelFormat).Take());
    PutBlock(bytes, 132, BodyBuilder().Text(looks.valueTextFormat).Take());
    // The picture starts at 172, the offset of "frameColour", so a frame colour given together
    // with a picture is overwritten. This has to stay after Fill.
    if (looks.picture)
        PutBlock(bytes, 172, BodyBuilder().Image(*looks.picture).Take());
    return bytes;
}

// The empty list means that a nested object with content is refused.
std::vector<uint8_t> ParseBargraphBody(const boost::property_tree::ptree& node)
{
    return BargraphBody(Numbers(node, {}, "bargraph"));
}

std::vector<uint8_t> ParseGaugeBody(const boost::property_tree::ptree& node)
{
    GaugeLooksFields looks;
    if (const auto label = node.get_child_optional("labelFormat"))
        looks.labelFormat = TextOf(*label);
    if (const auto value = node.get_child_optional("valueTextFormat"))
        looks.valueTextFormat = TextOf(*value);
    // The mere presence of "picture" selects the longer record. Its image number is read, and the
    // other image fields keep their defaults.
    if (const auto picture = node.get_child_optional("picture")) {
        ImageFields image;
        image.image = picture->get<uint16_t>("image", image.image);
        looks.picture = image;
    }
    return GaugeBody(Numbers(node, {"labelFormat", "valueTextFormat", "picture"}, "gauge"), looks);
}

} // namespace MgfTools
