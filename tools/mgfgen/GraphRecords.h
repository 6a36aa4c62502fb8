// Trend graph records for screen files: the 208-byte graph item record and its 36-byte (time
// and text-axis graphs) or 28-byte (XY graphs) curve records from readable fields.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <vector>

namespace MgfTools {

struct GraphCurveFields
{
    uint32_t series = 0;  // channel (tag) id or array id
    uint32_t xSeries = 0; // XY graphs
    uint32_t colour = 0xFF000000u;
    uint32_t name = 0xFFFFFFFF; // project text id
    bool rightAxis = false;
    uint8_t lineWidth = 1;
    uint16_t samples = 0xFFFF; // XY graphs: points drawn
};

struct GraphFields
{
    uint16_t block = 0;
    uint8_t options = 0x08; // bit 0 XY, 2 menu, 3 input, 4 status indicator
    uint8_t source = 0;     // 0 live, 1 viewer buffer, 2 or more a data array (XY: 3)
    uint8_t menuButtons = 0;
    uint8_t curveKind = 0;
    uint8_t axes = 0x01; // bit 0 left, bit 1 right
    uint32_t spanSeconds = 60;
    uint32_t timeFormatText = 0xFFFFFFFF;
    uint32_t background = 0xFFFFFFFF;
    uint32_t border = 0xFF000000u;
    uint32_t menuBorder = 0xFF000000u;
    uint32_t indicatorColour = 0xFF000000u;
    float leftMinimum = 0, leftMaximum = 100;
    float rightMinimum = 0, rightMaximum = 100;
    uint16_t leftOptions = 0x0023; // axis line, ticks, labels
    uint16_t rightOptions = 0x0023;
    uint16_t xOptions = 0x0023;
    uint16_t xMode = 0;
    int32_t xStart = 0;
    int32_t xStep = 1;
    uint8_t rulerMode = 1; // none
    uint8_t rulerWidth = 1;
    uint32_t rulerColour = 0xFFFF0000u;
    uint32_t rulerEnableTag = 0xFFFFFFFF;
    uint32_t rulerSaveTimeTag = 0xFFFFFFFF;
    std::vector<GraphCurveFields> curves;
};

// The graph item's body: the record followed by its curve records.
std::vector<uint8_t> EncodeGraph(const GraphFields& graph);
// The same fields from a JSON node ("block", "options", "source", "curveKind", "axes",
// "spanSeconds", "leftOptions" (0x0100: plain numbers, else percent of the tag's range), ...,
// "curves": [{"series", "xSeries", "colour", "name", "right"}]).
GraphFields ParseGraph(const boost::property_tree::ptree& node);

} // namespace MgfTools
