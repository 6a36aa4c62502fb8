// The bargraph (item 1006) and gauge (item 1017) records by field name: each named field is
// written at its offset into a zero-filled record, so a test or a JSON description says only
// what it needs. Text formats and the gauge's picture are the shared sub-records.
#pragma once

#include "ScreenWriter.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace MgfTools {

// Field name to number; floats ("start", "sweep", "labelStep", "tick1Step", ...) keep their
// fraction, the others are integers. Unknown names throw std::runtime_error.
using RecordFields = std::map<std::string, double>;

std::vector<uint8_t> BargraphBody(const RecordFields& fields);

struct GaugeLooksFields
{
    TextFormatFields labelFormat;
    TextFormatFields valueTextFormat;
    // Present: a type-2 gauge (200 bytes) with this picture; absent: type 1 (184 bytes).
    std::optional<ImageFields> picture;
};
std::vector<uint8_t> GaugeBody(const RecordFields& fields, const GaugeLooksFields& looks = {});

// The JSON body fields { "bargraph": { "tag": 100, ... } } and { "gauge": { ..., "labelFormat":
// {...}, "valueTextFormat": {...}, "picture": {...} } }.
std::vector<uint8_t> ParseBargraphBody(const boost::property_tree::ptree& node);
std::vector<uint8_t> ParseGaugeBody(const boost::property_tree::ptree& node);

} // namespace MgfTools
