// The help screen (item 1013) and slider (item 1016) settings by field name, as JSON body fields:
// { "help": { "scrollBar": 1, "kind": 2 } } (the 4-byte header; the text format follows as a
// "text" field) and { "slider": { "tag": 100, "orientation": 2, "minimum": -10, ... } } (the
// 24 bytes). Unknown field names throw std::runtime_error.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <vector>

namespace MgfTools {

std::vector<uint8_t> ParseHelpHeader(const boost::property_tree::ptree& node);
std::vector<uint8_t> ParseSliderSettings(const boost::property_tree::ptree& node);

} // namespace MgfTools
