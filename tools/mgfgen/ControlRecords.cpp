/*
 * Turns the JSON nodes of a help header and of a slider's settings into their fixed-size bytes.
 * Each parser first refuses keys it does not know, then reads every field with a default and a
 * range. The values go through one BodyBuilder chain, so the order of the calls is the byte
 * layout.
 */
#include "ControlRecords.h"

#include "ScreenWriter.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace MgfTools {

namespace {

// An absent field silently takes its fallback in Number, so without this check a misspelt key
// would pass as the default value.
void CheckNames(const boost::property_tree::ptree& node, std::initializer_list<const char*> names,
                const char* record)
{
    for (const auto& [name, unused] : node)
        if (std::none_of(names.begin(), names.end(),
                         [&](const char* known) { return name == known; }))
            throw std::runtime_error(std::string("unknown ") + record + " field \"" + name + "\"");
}

// The field's number within [low, high]; a field that is no number there is refused by name.
int64_t Number(const boost::property_tree::ptree& node, const char* name, int64_t fallback,
               int64_t low, int64_t high)
{
    const auto text = node.get_optional<std::string>(name);
    if (!text)
        return fallback;
    int64_t value = 0;
    size_t used = 0;
    try {
        // The hex branch parses only the digits after the prefix, so used must grow by 2 to be
        // comparable with the whole text: "0x1F" consumes 2 digits, and 2 + 2 matches its size of
        // 4.
        value = text->rfind("0x", 0) == 0
                    ? static_cast<int64_t>(std::stoull(text->substr(2), &used, 16))
                    : std::stoll(*text, &used);
        if (text->rfind("0x", 0) == 0)
            used += 2;
    } catch (const std::exception&) {
        // A failed conversion ends in the same named error as trailing text or a value out of
        // range.
        used = 0;
    }
    if (used == 0 || used != text->size() || value < low || value > high)
        throw std::runtime_error(std::string("field \"") + name + "\" is not a number from " +
                                 std::to_string(low) + " to " + std::to_string(high));
    return value;
}

} // namespace

std::vector<uint8_t> ParseHelpHeader(const boost::property_tree::ptree& node)
{
    CheckNames(node, {"scrollBar", "kind"}, "help");
    // 1 + 1 + 2 bytes make the 4-byte header.
    return BodyBuilder()
        .U8(static_cast<uint8_t>(Number(node, "scrollBar", 0, 0, 1)))
        .Zeros(1)
        .U16(static_cast<uint16_t>(Number(node, "kind", 0, 0, UINT16_MAX)))
        .Take();
}

std::vector<uint8_t> ParseSliderSettings(const boost::property_tree::ptree& node)
{
    CheckNames(node,
               {"tag", "orientation", "flags", "knobLength", "frameColour", "knobLook", "minimum",
                "maximum"},
               "slider");
    const auto u8 = [&](const char* name, int64_t fallback, int64_t high) {
        return static_cast<uint8_t>(Number(node, name, fallback, 0, high));
    };
    const auto u32 = [&](const char* name, int64_t fallback) {
        return static_cast<uint32_t>(Number(node, name, fallback, 0, UINT32_MAX));
    };
    // Minimum and maximum are signed, unsigned or float bits by the tag's type, or tag ids.
    const auto limit = [&](const char* name, int64_t fallback) {
        // A negative limit keeps its two's complement bits: -10 is stored as 0xFFFFFFF6.
        return static_cast<uint32_t>(Number(node, name, fallback, INT32_MIN, UINT32_MAX));
    };
    // The sizes add up to 24 bytes, with the limits in the last eight.
    return BodyBuilder()
        .U32(u32("tag", 0xFFFFFFFF))
        .U8(u8("orientation", 2, 3))
        .U8(u8("flags", 0, UINT8_MAX))
        .U16(static_cast<uint16_t>(Number(node, "knobLength", 20, 0, UINT16_MAX)))
        .U32(u32("frameColour", 0))
        .Zeros(1)
        .U8(u8("knobLook", 0, UINT8_MAX))
        .Zeros(2)
        .U32(limit("minimum", 0))
        .U32(limit("maximum", 100))
        .Take();
}

} // namespace MgfTools
