// The trend graph's item record (208 bytes) and its curve records as the graph control reads
// them: the variant, the flags, and the settings it forwards to its axes.
#pragma once

#include <trend/AxisSettings.h>

#include <graphs/ConstDynamic.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Graphs {

enum class GraphVariant : std::uint8_t
{
    Time,
    Text,
    XY,
};

struct GraphItemRecord
{
    static constexpr std::size_t Size = 208;
    static constexpr std::size_t LongCurveSize = 36;
    static constexpr std::size_t ShortCurveSize = 28;
    static constexpr std::uint32_t NoTag = 0xFFFFFFFF;

    // Shorter input is padded with zero bytes.
    explicit GraphItemRecord(const std::vector<std::uint8_t>& bytes);

    std::uint8_t U8(std::size_t offset) const { return m_Bytes[offset]; }
    std::uint16_t U16(std::size_t offset) const;
    std::uint32_t U32(std::size_t offset) const;
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    const std::uint8_t* Data(std::size_t offset) const { return m_Bytes.data() + offset; }

    // Byte 4 bit 0 picks the XY graph whatever byte 5 holds; else source kind 2 or more the
    // text-axis graph.
    GraphVariant Variant() const;
    std::uint16_t BlockId() const { return U16(0); }
    bool IsXY() const { return (U8(4) & 0x01) != 0; }
    bool MenuAllowed() const { return (U8(4) & 0x04) != 0; }
    bool InputEnabled() const { return (U8(4) & 0x08) != 0; }
    bool StatusIndicator() const { return (U8(4) & 0x10) != 0; }
    std::uint8_t SourceKind() const { return U8(5); }
    std::uint8_t MenuButtons() const { return U8(6); }
    std::uint8_t CurveKind() const { return U8(7); }
    bool HasLeftAxis() const { return (U8(8) & 0x01) != 0; }
    bool HasRightAxis() const { return (U8(8) & 0x02) != 0; }
    std::uint8_t CurveCount() const { return U8(10); }
    std::uint32_t TimeFormatText() const { return U32(12); }
    std::uint32_t PlotBackground() const { return U32(20); }
    std::uint32_t BorderColour() const { return U32(24); }
    std::uint32_t MenuBorderColour() const { return U32(28); }
    bool XAutoscaleListed() const { return (U8(60) & 0x80) != 0; }
    bool LeftAutoscaleListed() const { return (U8(62) & 0x80) != 0; }
    bool RightAutoscaleListed() const { return (U8(64) & 0x80) != 0; }
    std::uint16_t XDataKind() const { return U16(66); }
    std::uint32_t IndicatorColour() const { return U32(152); }
    std::int32_t XStart() const { return I32(164); }
    std::int32_t XStep() const { return I32(168); }
    std::uint32_t RulerSaveTimeTag() const { return U32(192); }
    std::uint32_t RulerEnableTag() const { return U32(196); }
    std::uint8_t RulerMode() const { return U8(200); }
    std::uint8_t RulerWidth() const { return U8(201); }
    std::uint32_t RulerColour() const { return U32(204); }

private:
    std::vector<std::uint8_t> m_Bytes;
};

// The label font and colour of a 24-byte text format record of the item.
using TextFormatResolver =
    std::function<void(const std::uint8_t* record, FontResource_t& font, std::uint32_t& colour)>;

// What reading the axis settings needs; a tag id the finder does not know is reported through
// `missingTag` and the limit becomes the constant 0.
struct AxisSettingsInputs
{
    TagFinder tags;
    TextFormatResolver formats;
    std::function<void(const std::string& text)> missingTag;
    bool printout = false;
    bool timeAxis = false; // the control's flags, passed to both value axes
    bool wholeUnits = false;
};

// The value axis of that side (left or right); normalised.
AxisSettings ReadValueAxisSettings(const GraphItemRecord& record, AxisSide side,
                                   const AxisSettingsInputs& inputs);
// The X axis of the variant; normalised (the time axis's span and steps in milliseconds).
AxisSettings ReadXAxisSettings(const GraphItemRecord& record, GraphVariant variant,
                               const AxisSettingsInputs& inputs);

// One curve record's ids and legend entry.
struct CurveRecordView
{
    std::uint32_t xSeries = 0xFFFFFFFF; // XY graphs only
    std::uint32_t series = 0xFFFFFFFF;
    std::uint32_t colour = 0xFF000000u;
    std::uint32_t nameText = 0xFFFFFFFF;
    bool rightAxis = false;
    bool hasParameter = false;
    bool parameterIsTag = false;
    std::uint32_t parameter = 0;

    // Short input is padded with zero bytes.
    static CurveRecordView Parse(const std::vector<std::uint8_t>& bytes, bool xy);
};

} // namespace Graphs
