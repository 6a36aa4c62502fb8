// The geometry of a gauge: the angle block from the record, the extreme points of the scale
// arc, the margins around the centre, the fit of the dial into the control and the radii of all
// parts. Angles are radians counter-clockwise from three o'clock; screen y grows downwards, so a
// point at radius r and angle a lies at (cx + r cos a, cy - r sin a).
#pragma once

#include <render/Geometry.h>

#include <kit/GUIRect.h>

#include <cstdint>

namespace Controls {

inline constexpr float DegreesToRadians = 0.01745329238474369f;
inline constexpr float FullCircleRadians = 6.2831855f;

struct ExtremePoint
{
    float degrees = 0;
    float radians = 0;
    float sin = 0;
    float cos = 0;
};

struct GaugeAngles
{
    float startDegrees = 0, startRadians = 0, startSin = 0, startCos = 0;
    float endDegrees = 0, endRadians = 0, endSin = 0, endCos = 0;
    float sweepDegrees = 0, sweepRadians = 0;
    bool direction = false;
};

// Left, right, bottom, top.
struct SideMargins
{
    float left = 0, right = 0, bottom = 0, top = 0;
    bool operator==(const SideMargins&) const = default;
};
SideMargins MaxMargins(const SideMargins& a, const SideMargins& b);

enum class ValueTextPosition : uint8_t
{
    AboveHub = 0,
    BelowHub = 1,
    LeftOfHub = 2,
    RightOfHub = 3,
};

// What the layout needs of the gauge's record and measured texts.
struct GaugeLayoutInput
{
    float hubRadius = 0;
    float needleWidth = 0;
    float needleLengthOffset = 0;
    float scaleArcWidth = 0;
    float largestTickLength = 0;
    float rangeArcWidth = 0;
    float labelDistance = 0;
    float labelWidth = 0, labelHeight = 0;
    float valueTextWidth = 0, valueTextHeight = 0;
    uint8_t valueTextPosition = 0xFF; // none
    bool ticksInside = true;
    bool rangesInside = true;
    bool labelsInside = true;
    bool hasLabels = false;
};

struct GaugeRadii
{
    float scaleArc = 0, rangeArc = 0, tickBase = 0, label = 0, needle = 0, dial = 0, hub = 0;
};

class GaugeLayout
{
public:
    // Fails (the block keeps what it held) for a start outside -32768..32767, a negative sweep
    // or angles that are not finite; the direction is stored either way.
    bool SetAngles(float startDegrees, float sweepDegrees, uint8_t direction);
    void ComputeExtremePoints();
    // In units of the dial radius; needle shapes 1 and 3 have a tail behind the centre.
    void ComputeMargins(uint8_t needleShape);
    SideMargins NeedleWidthMargins(const ExtremePoint& point) const;
    SideMargins ValueTextMargins() const;
    Rnd::Point ValueTextOrigin() const;
    bool FitDial(const CGUIRect& rect);
    bool ComputeRadii();
    // The dial inside the frame plus 5 pixels of a control of that size; sets the two flags.
    bool Layout(float frameWidth, float width, float height);

    GaugeLayoutInput input;
    GaugeAngles angles;
    ExtremePoint topmost, bottommost, leftmost, rightmost;
    SideMargins margins;
    GaugeRadii radii;
    Rnd::Point centre;
    bool fitFailed = false;
    bool radiiFailed = false;

    // The hidden rule of every part but the scale arc.
    bool PartsHidden() const { return fitFailed || radiiFailed; }
    // The minimum's angle: the start with the direction flag, else the end.
    float BaseAngle() const { return angles.direction ? angles.startRadians : angles.endRadians; }
    float DirectionSign() const { return angles.direction ? 1.0f : -1.0f; }
};

} // namespace Controls
