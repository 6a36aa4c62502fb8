/*
 * Builds the body of a trend graph item: one fixed record followed by one smaller record per
 * curve. ParseGraph fills a GraphFields from JSON, keeping the struct's default for each absent
 * key, and EncodeGraph writes those fields at fixed byte offsets into a zeroed buffer. The two
 * share nothing but that struct, so a new field needs a line in both.
 */
#include "GraphRecords.h"

#include "ScreenWriter.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

namespace MgfTools {

namespace {

constexpr std::size_t RecordSize = 208;
constexpr std::size_t LongCurve = 36;
constexpr std::size_t ShortCurve = 28;

// Stores the low byte first: 0x0123 becomes 23 01. The offset is not checked here, so the caller
// must have sized the vector to hold both bytes.
void Put16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads the key as text and converts it, so quoted and bare JSON numbers work alike. An absent key
// gives the fallback, while a present one must be a number to its last character.
template <typename T> T Get(const boost::property_tree::ptree& node, const char* key, T fallback)
{
    const auto child = node.get_optional<std::string>(key);
    if (!child)
        return fallback;
    try {
        std::size_t used = 0;
        if constexpr (std::is_floating_point_v<T>) {
            const double value = std::stod(*child, &used);
            if (used == child->size())
                return static_cast<T>(value);
        } else {
            // Base 0 lets the text choose its base: "0x10" is 16 and "010" is 8. The result is
            // then cast to T, so -1 for a uint32_t field becomes 0xFFFFFFFF.
            const long long value = std::stoll(*child, &used, 0);
            if (used == child->size())
                return static_cast<T>(value);
        }
    } catch (const std::exception&) {
    }
    // Reached both when the conversion threw and when it stopped before the end of the text, as
    // with "12px".
    throw std::runtime_error(std::string("graph field \"") + key + "\" is not a number");
}

} // namespace

std::vector<uint8_t> EncodeGraph(const GraphFields& graph)
{
    // The count is stored in the single byte at offset 10, where 256 would wrap to 0.
    if (graph.curves.size() > 255)
        throw std::runtime_error("a graph has at most 255 curves");
    // Bytes that no line below sets stay zero in the file.
    std::vector<uint8_t> bytes(RecordSize, 0);
    Put16(bytes, 0, graph.block);
    bytes[4] = graph.options;
    bytes[5] = graph.source;
    bytes[6] = graph.menuButtons;
    bytes[7] = graph.curveKind;
    bytes[8] = graph.axes;
    bytes[10] = static_cast<uint8_t>(graph.curves.size());
    Put32(bytes, 12, graph.timeFormatText);
    Put32(bytes, 16, graph.spanSeconds);
    Put32(bytes, 20, graph.background);
    Put32(bytes, 24, graph.border);
    Put32(bytes, 28, graph.menuBorder);
    // Both value axes take float constants as limits.
    bytes[33] = 0x02 | 0x08;
    bytes[34] = 0x02 | 0x08;
    // The float's bit pattern is stored, not its rounded value: 100.0f becomes 0x42C80000.
    Put32(bytes, 44, std::bit_cast<uint32_t>(graph.leftMinimum));
    Put32(bytes, 48, std::bit_cast<uint32_t>(graph.leftMaximum));
    Put32(bytes, 52, std::bit_cast<uint32_t>(graph.rightMinimum));
    Put32(bytes, 56, std::bit_cast<uint32_t>(graph.rightMaximum));
    // The axes' labels (time, left, right) in the creator's default text format: zeros would
    // give them no size and a transparent colour.
    const std::vector<uint8_t> labels = BodyBuilder().Text(TextFormatFields{}).Take();
    // The three slots lie 24 bytes apart. A longer encoded text format would run into the next
    // slot, and the last one into the colour at offset 152.
    for (const std::size_t at : {80u, 104u, 128u})
        std::copy(labels.begin(), labels.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    Put16(bytes, 60, graph.xOptions);
    Put16(bytes, 62, graph.leftOptions);
    Put16(bytes, 64, graph.rightOptions);
    Put16(bytes, 66, graph.xMode);
    Put32(bytes, 152, graph.indicatorColour);
    Put32(bytes, 156, 0xFF000000u);
    Put32(bytes, 160, 0xFF000000u);
    // The cast keeps the bits of a negative number, so a step of -1 is stored as four FF bytes.
    Put32(bytes, 164, static_cast<uint32_t>(graph.xStart));
    Put32(bytes, 168, static_cast<uint32_t>(graph.xStep));
    Put32(bytes, 184, 0xFFC0C0C0u);
    Put32(bytes, 188, 0xFFC0C0C0u);
    Put32(bytes, 192, graph.rulerSaveTimeTag);
    Put32(bytes, 196, graph.rulerEnableTag);
    bytes[200] = graph.rulerMode;
    bytes[201] = graph.rulerWidth;
    Put32(bytes, 204, graph.rulerColour);
    // Bit 0 of the options decides the record shape for all curves of the graph. Two curves give
    // 208 + 2 * 28 = 264 bytes with the bit set and 208 + 2 * 36 = 280 without it.
    const bool xy = (graph.options & 0x01) != 0;
    for (const GraphCurveFields& curve : graph.curves) {
        std::vector<uint8_t> record(xy ? ShortCurve : LongCurve, 0);
        // A visible line of the given width, fully opaque, no markers.
        record[8] = 0x01;
        record[10] = curve.lineWidth;
        if (xy) {
            Put32(record, 0, curve.xSeries);
            Put32(record, 4, curve.series);
            // The number of points exists only in the short record; in the other shape
            // curve.samples and curve.xSeries are not written.
            Put16(record, 14, curve.samples);
            Put32(record, 16, curve.colour);
            Put32(record, 20, curve.name);
        } else {
            Put32(record, 0, curve.series);
            Put32(record, 4, 0xFFFFFFFF); // no ruler-value tag
            // Added to the visible bit set above, so a curve on the right axis has 0x09 here.
            record[8] = static_cast<uint8_t>(record[8] | (curve.rightAxis ? 0x08 : 0));
            record[13] = 255;
            // The long record has three colour slots, and all of them get the curve's one colour.
            Put32(record, 16, curve.colour);
            Put32(record, 20, curve.colour);
            Put32(record, 24, curve.colour);
            Put32(record, 28, curve.name);
        }
        // Curve records are appended in list order directly after the fixed part, with no padding
        // between them.
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// Passes each field's current value as the fallback, so the defaults live only in GraphFields.
// Keys that are not asked for here are ignored, and a value that is not a number throws from Get.
GraphFields ParseGraph(const boost::property_tree::ptree& node)
{
    GraphFields g;
    g.block = Get<uint16_t>(node, "block", g.block);
    g.options = Get<uint8_t>(node, "options", g.options);
    g.source = Get<uint8_t>(node, "source", g.source);
    g.menuButtons = Get<uint8_t>(node, "menuButtons", g.menuButtons);
    g.curveKind = Get<uint8_t>(node, "curveKind", g.curveKind);
    g.axes = Get<uint8_t>(node, "axes", g.axes);
    g.spanSeconds = Get<uint32_t>(node, "spanSeconds", g.spanSeconds);
    g.timeFormatText = Get<uint32_t>(node, "timeFormatText", g.timeFormatText);
    g.background = Get<uint32_t>(node, "background", g.background);
    g.border = Get<uint32_t>(node, "border", g.border);
    g.menuBorder = Get<uint32_t>(node, "menuBorder", g.menuBorder);
    g.indicatorColour = Get<uint32_t>(node, "indicatorColour", g.indicatorColour);
    g.leftMinimum = Get<float>(node, "leftMinimum", g.leftMinimum);
    g.leftMaximum = Get<float>(node, "leftMaximum", g.leftMaximum);
    g.rightMinimum = Get<float>(node, "rightMinimum", g.rightMinimum);
    g.rightMaximum = Get<float>(node, "rightMaximum", g.rightMaximum);
    g.leftOptions = Get<uint16_t>(node, "leftOptions", g.leftOptions);
    g.rightOptions = Get<uint16_t>(node, "rightOptions", g.rightOptions);
    g.xOptions = Get<uint16_t>(node, "xOptions", g.xOptions);
    g.xMode = Get<uint16_t>(node, "xMode", g.xMode);
    g.xStart = Get<int32_t>(node, "xStart", g.xStart);
    g.xStep = Get<int32_t>(node, "xStep", g.xStep);
    g.rulerMode = Get<uint8_t>(node, "rulerMode", g.rulerMode);
    g.rulerWidth = Get<uint8_t>(node, "rulerWidth", g.rulerWidth);
    g.rulerColour = Get<uint32_t>(node, "rulerColour", g.rulerColour);
    g.rulerEnableTag = Get<uint32_t>(node, "rulerEnableTag", g.rulerEnableTag);
    g.rulerSaveTimeTag = Get<uint32_t>(node, "rulerSaveTimeTag", g.rulerSaveTimeTag);
    if (const auto curves = node.get_child_optional("curves")) {
        for (const auto& [unused, entry] : *curves) {
            GraphCurveFields c;
            c.series = Get<uint32_t>(entry, "series", c.series);
            c.xSeries = Get<uint32_t>(entry, "xSeries", c.xSeries);
            c.colour = Get<uint32_t>(entry, "colour", c.colour);
            c.name = Get<uint32_t>(entry, "name", c.name);
            // Read as a number, so 1 selects the right axis; a JSON true arrives as the text
            // "true" and is refused.
            c.rightAxis = Get<int>(entry, "right", 0) != 0;
            c.lineWidth = Get<uint8_t>(entry, "lineWidth", c.lineWidth);
            c.samples = Get<uint16_t>(entry, "samples", c.samples);
            g.curves.push_back(c);
        }
    }
    return g;
}

} // namespace MgfTools
