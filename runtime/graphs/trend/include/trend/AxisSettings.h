// The settings of one trend-graph axis and the working state that the axis shares with its
// scale.
#pragma once

#include <graphs/ConstDynamic.h>

#include <kit/FntWrap.h>

#include <cstdint>
#include <limits>

namespace Graphs {

enum class AxisSide : std::uint8_t
{
    X,     // the horizontal axis below the plot
    Left,  // value axis left of the plot
    Right, // value axis right of the plot
};

// A constant limit as its holder keeps it.
ConstDynamicNumber ConstantLimit(float value);

struct AxisSettings
{
    AxisSide side = AxisSide::X;
    bool timeAxis = false;
    bool wholeUnits = false; // order fix-up to a constant lower + 1, and whole-unit zoom
    std::uint32_t lineColour = 0xFF000000u;
    std::uint32_t gridColour = 0xFFC0C0C0u;
    float gridWidth = 1.0f;
    bool ticks = false;
    bool axisLine = false;
    bool labels = false;
    bool labelsInside = false;
    bool grid = false;
    bool percent = false;
    bool autoscale = false; // auto-scaling allowed and on
    bool mirrored = false;
    bool fixedStepOn = false;
    double fixedStep = 0;
    bool minorStepOn = false;
    double minorStep = 0;
    ConstDynamicNumber lower = ConstantLimit(0);
    ConstDynamicNumber upper = ConstantLimit(100);
    double span = 0;        // milliseconds on a time axis
    double rightMargin = 0; // fraction of the span
    FontResource_t labelFont = 0;
    std::uint32_t labelColour = 0xFF000000u;

    bool IsValueAxis() const { return side != AxisSide::X; }
    // After the fields are set: a time axis turns its span and steps from seconds into
    // milliseconds; the others put inverted limits in order and take their span from them.
    void Normalise();
};

inline constexpr double kNothingObserved = std::numeric_limits<float>::max();

// Range, tick and label geometry of one axis.
struct AxisRange
{
    double minimum = 0, maximum = 0;
    float labelHeight = 0, labelWidth = 8, halfMeasureWidth = 0;
    float gap = 0, tickStart = 0, tickLength = 0;
    double displayedMinimum = 0, displayedMaximum = 0;
    double observedMinimum = kNothingObserved, observedMaximum = -kNothingObserved;
    double fittedMinimum = kNothingObserved, fittedMaximum = -kNothingObserved;
    double tickStep = 0, firstTickOffset = 0;
    float majorPixelStep = 0, majorPixelOffset = 0, minorPixelStep = 0, minorPixelOffset = 0;
    double pixelOrigin = 0;
    double pixelsPerUnit = 0;
    bool rangeChanged = false;
    // False while the span, the step or the plot length cannot map values: nothing is drawn
    // on the axis that turn.
    bool valid = false;
};

} // namespace Graphs
