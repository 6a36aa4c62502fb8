#include "ControlRecords.h"

#include "ScreenWriter.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace MgfTools {

namespace {

void CheckNames(const boost::property_tree::ptree& node, std::initializer_list<const char*> names,
                const char* record)
{
    for (const auto& [name, unused] : node)
        if (std::none_of(names.begin(), names.end(),
                         [&](const char* known) { return name == known; }))
            throw std::runtime_error(std::string("unknown ") + record + " field \"" + name + "\"");
}

int64_t Number(const boost::property_tree::ptree& node, const char* name, int64_t fallback)
{
    const auto text = node.get_optional<std::string>(name);
    if (!text)
        return fallback;
    return text->rfind("0x", 0) == 0 ? static_cast<int64_t>(std::stoull(*text, nullptr, 16))
                                     : std::stoll(*text);
}

} // namespace

std::vector<uint8_t> ParseHelpHeader(const boost::property_tree::ptree& node)
{
    CheckNames(node, {"scrollBar", "kind"}, "help");
    return BodyBuilder()
        .U8(static_cast<uint8_t>(Number(node, "scrollBar", 0) != 0 ? 1 : 0))
        .Zeros(1)
        .U16(static_cast<uint16_t>(Number(node, "kind", 0)))
        .Take();
}

std::vector<uint8_t> ParseSliderSettings(const boost::property_tree::ptree& node)
{
    CheckNames(node,
               {"tag", "orientation", "flags", "knobLength", "frameColour", "knobLook", "minimum",
                "maximum"},
               "slider");
    const auto u8 = [&](const char* name, int64_t fallback) {
        return static_cast<uint8_t>(Number(node, name, fallback));
    };
    return BodyBuilder()
        .U32(static_cast<uint32_t>(Number(node, "tag", 0xFFFFFFFF)))
        .U8(u8("orientation", 2))
        .U8(u8("flags", 0))
        .U16(static_cast<uint16_t>(Number(node, "knobLength", 20)))
        .U32(static_cast<uint32_t>(Number(node, "frameColour", 0)))
        .Zeros(1)
        .U8(u8("knobLook", 0))
        .Zeros(2)
        .I32(static_cast<int32_t>(Number(node, "minimum", 0)))
        .I32(static_cast<int32_t>(Number(node, "maximum", 100)))
        .Take();
}

} // namespace MgfTools
