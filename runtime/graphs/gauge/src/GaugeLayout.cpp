/*
 * Works out where a round gauge's dial, hub, needle, labels and value text go inside a rectangle.
 * SetAngles normalises the sweep and finds the outermost points it reaches, and ComputeMargins
 * turns these into the room needed on each side, in multiples of the dial radius. Layout then lets
 * FitDial choose radius and centre, and ComputeRadii divide the radius among the parts. Each step
 * reads members written by the one before, so the order is angles, margins, Layout. FitDial may
 * enlarge the margins, and a repeated Layout starts from the enlarged ones unless ComputeMargins
 * runs first.
 */
#include <gauge/GaugeLayout.h>

#include <controls/LimitBindings.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace Controls {

namespace {

// Both ends count. endDegrees can pass 360, so callers also test a direction one full turn further
// on.
bool Contains(const GaugeAngles& a, float degrees)
{
    return a.startDegrees <= degrees && degrees <= a.endDegrees;
}

// Compares bit patterns, so identical NaNs count as the same and 0 differs from -0.
bool SameBits(const SideMargins& a, const SideMargins& b)
{
    return std::bit_cast<uint32_t>(a.left) == std::bit_cast<uint32_t>(b.left) &&
           std::bit_cast<uint32_t>(a.right) == std::bit_cast<uint32_t>(b.right) &&
           std::bit_cast<uint32_t>(a.bottom) == std::bit_cast<uint32_t>(b.bottom) &&
           std::bit_cast<uint32_t>(a.top) == std::bit_cast<uint32_t>(b.top);
}

// The largest dial radius with which the margins fit; an axis without margin leaves the fit to
// the other; 0 when neither axis has one.
float Scale(const SideMargins& m, float width, float height)
{
    const float across = m.left + m.right;
    const float down = m.bottom + m.top;
    if (across <= 0 && down <= 0)
        return 0;
    if (across <= 0)
        return height / down;
    if (down <= 0)
        return width / across;
    // The tighter axis decides: margins 1 + 1 across and 0.1 + 1 down in 200 by 220 give min(100,
    // 200) = 100.
    return std::min(width / across, height / down);
}

} // namespace

SideMargins MaxMargins(const SideMargins& a, const SideMargins& b)
{
    return {std::max(a.left, b.left), std::max(a.right, b.right), std::max(a.bottom, b.bottom),
            std::max(a.top, b.top)};
}

// Refuses non-finite values, a start outside the 16-bit range and a negative sweep. A refusal
// keeps the former angles and extreme points, but the direction has already been taken over.
bool GaugeLayout::SetAngles(float start, float sweep, uint8_t direction)
{
    angles.direction = direction != 0;
    if (!std::isfinite(start) || !std::isfinite(sweep) || start < -32768 || start > 32767 ||
        sweep < 0)
        return false;
    sweep = std::min(sweep, 360.0f);
    angles.sweepDegrees = sweep;
    angles.sweepRadians = sweep * DegreesToRadians;
    // Brings the start into 0 to below 360; the added turn handles negative input, as -90 becomes
    // 270. With the sweep capped at 360, the end stays below 720.
    start = std::fmod(std::fmod(start, 360.0f) + 360.0f, 360.0f);
    angles.startDegrees = start;
    angles.startRadians = start * DegreesToRadians;
    angles.startSin = std::sin(angles.startRadians);
    angles.startCos = std::cos(angles.startRadians);
    angles.endDegrees = start + sweep;
    angles.endRadians = angles.startRadians + angles.sweepRadians;
    angles.endSin = std::sin(angles.endRadians);
    angles.endCos = std::cos(angles.endRadians);
    ComputeExtremePoints();
    return true;
}

// The extremes of an arc are its two ends, unless it passes straight up, left, down or right; then
// that axis point replaces the end. A start of 300 with a sweep of 200 ends at 500 and contains
// 450, so the topmost point is the one at 90 degrees.
void GaugeLayout::ComputeExtremePoints()
{
    const ExtremePoint start{angles.startDegrees, angles.startRadians, angles.startSin,
                             angles.startCos};
    const ExtremePoint end{angles.endDegrees, angles.endRadians, angles.endSin, angles.endCos};
    const bool endHigher = end.sin > start.sin;
    topmost = endHigher ? end : start;
    bottommost = endHigher ? start : end;
    const bool endRighter = end.cos > start.cos;
    rightmost = endRighter ? end : start;
    leftmost = endRighter ? start : end;
    if (Contains(angles, 90) || Contains(angles, 450))
        topmost = {90, 1.5707964f, 1, 0};
    if (Contains(angles, 180) || Contains(angles, 540))
        leftmost = {180, 3.1415927f, 0, -1};
    if (Contains(angles, 270) || Contains(angles, 630))
        bottommost = {270, 4.712389f, -1, 0};
    // 720 is out of reach, so only a start of exactly 0 or a sweep across 360 touches the
    // right-hand axis.
    if (angles.startDegrees == 0 || Contains(angles, 360))
        rightmost = {0, 0, 0, 1};
}

// A side the arc does not reach gets 0. Shapes 1 and 3 reach a tenth of the length behind the
// pivot, so each side also needs a tenth of the opposite reach: a sweep from 0 to 180 gives left
// 1, right 1, top 1 and bottom 0.1.
void GaugeLayout::ComputeMargins(uint8_t needleShape)
{
    SideMargins m{std::max(-leftmost.cos, 0.0f), std::max(rightmost.cos, 0.0f),
                  std::max(-bottommost.sin, 0.0f), std::max(topmost.sin, 0.0f)};
    const float f = (needleShape == 1 || needleShape == 3) ? 0.1f : 0.0f;
    m.left = std::max(m.left, f * std::fabs(rightmost.cos));
    m.right = std::max(m.right, f * std::fabs(leftmost.cos));
    m.bottom = std::max(m.bottom, f * std::fabs(topmost.sin));
    m.top = std::max(m.top, f * std::fabs(bottommost.sin));
    margins = m;
}

// Half the needle's width, in pixels, sticks out at right angles to its direction. Pointing
// straight up with width 10, it needs 5 left and right and nothing above or below.
SideMargins GaugeLayout::NeedleWidthMargins(const ExtremePoint& point) const
{
    const float across = 0.5f * input.needleWidth * std::fabs(point.sin);
    const float down = 0.5f * input.needleWidth * std::fabs(point.cos);
    return {across, across, down, down};
}

// Pixels needed around the centre for the text beside the hub: 0 above, 1 below, 2 left, 3 right.
// ValueTextOrigin must use the same placement, or the text leaves the room kept here.
SideMargins GaugeLayout::ValueTextMargins() const
{
    const float w = input.valueTextWidth;
    const float h = input.valueTextHeight;
    const float hub = input.hubRadius;
    switch (input.valueTextPosition) {
    case 0:
        return {w / 2, w / 2, 0, hub + h};
    case 1:
        return {w / 2, w / 2, hub + h, 0};
    case 2:
        return {hub + w, 0, h / 2, h / 2};
    case 3:
        return {0, hub + w, h / 2, h / 2};
    default:
        return {};
    }
}

Rnd::Point GaugeLayout::ValueTextOrigin() const
{
    const float w = input.valueTextWidth;
    const float h = input.valueTextHeight;
    const float hub = input.hubRadius;
    switch (input.valueTextPosition) {
    case 0:
        return {centre.x - w / 2, centre.y - hub - h};
    case 1:
        return {centre.x - w / 2, centre.y + hub};
    case 2:
        return {centre.x - hub - w, centre.y - h / 2};
    case 3:
        return {centre.x + hub, centre.y - h / 2};
    default:
        return {};
    }
}

bool GaugeLayout::FitDial(const CGUIRect& rect)
{
    const float width = rect.GetWidth();
    const float height = rect.GetHeight();
    const float hub = input.hubRadius;
    // From here p and q hold pixels, while margins holds multiples of the radius.
    SideMargins p{hub, hub, hub, hub};
    for (const ExtremePoint* point : {&rightmost, &topmost, &leftmost, &bottommost})
        p = MaxMargins(p, NeedleWidthMargins(*point));
    const auto fits = [&](const SideMargins& m) {
        return m.left + m.right <= width && m.bottom + m.top <= height;
    };
    if (!fits(p))
        return false;
    SideMargins q = MaxMargins(p, ValueTextMargins());
    if (!fits(q))
        q = p; // the value text gives up its room, not the dial
    const bool labelRoom = input.hasLabels && !input.labelsInside;
    const float labelWidth = labelRoom ? 2 * input.labelWidth : 0;
    const float labelHeight = labelRoom ? 2 * input.labelHeight : 0;
    // Outside labels take their size off both sides before the radius is chosen; the room turns
    // negative when they do not fit, and the test on k then refuses.
    const float roomX = width - labelWidth;
    const float roomY = height - labelHeight;
    float k = Scale(margins, roomX, roomY);
    // Written as a negation so that NaN is refused as well.
    if (!(k > 0) || !std::isfinite(k))
        return false;
    // Where the arc's own reach is smaller than the pixels needed, the side grows to those pixels
    // divided by k. With k = 100 and a hub of 15, a bottom margin of 0.1 gives only 10 and becomes
    // 0.15. The radius is then computed again, as larger margins may shrink it.
    SideMargins grown = margins;
    if (k * grown.left < q.left)
        grown.left = q.left / k;
    if (k * grown.right < q.right)
        grown.right = q.right / k;
    if (k * grown.bottom < q.bottom)
        grown.bottom = q.bottom / k;
    if (k * grown.top < q.top)
        grown.top = q.top / k;
    if (!SameBits(grown, margins)) {
        margins = grown;
        k = Scale(margins, roomX, roomY);
        if (!(k > 0) || !std::isfinite(k))
            return false;
    }
    // Half of what is left over on each axis, label room included, so the drawing sits in the
    // middle. Width 200 with labels 20 wide and margins 1 and 1 gives k = 80 and sx = 20, if the
    // width decides.
    const float sx = (width - k * margins.left - k * margins.right) / 2;
    const float sy = (height - k * margins.top - k * margins.bottom) / 2;
    centre = {rect.GetX1() + k * margins.left + sx, rect.GetY1() + k * margins.top + sy};
    radii.dial = k;
    return true;
}

// lo and hi are the innermost and outermost reach relative to the scale arc's outer edge, and hi
// is what must be taken off the dial radius. With dial 100, arc width 10, outside ticks of 8,
// inside ranges of 5 and neither labels nor needle offset, hi is 8 and lo is -15: the scale arc
// gets 92 and the range arc 82.
bool GaugeLayout::ComputeRadii()
{
    const float w = input.scaleArcWidth;
    const float t = input.largestTickLength;
    const float rw = input.rangeArcWidth;
    const float ld = input.labelDistance;
    float lo = -w;
    float hi = 0;
    float tickOffset = 0;
    if (input.ticksInside) {
        lo = std::min(lo, -w - t);
        tickOffset = -w;
    } else {
        hi = std::max(hi, t);
    }
    float rangeOffset = 0;
    if (input.rangesInside) {
        rangeOffset = -w;
        lo = std::min(lo, -w - rw);
    } else {
        rangeOffset = rw;
        hi = std::max(hi, rw);
    }
    hi = std::max({hi, input.needleLengthOffset, 0.0f});
    float labelOffset = 0;
    if (input.hasLabels) {
        // Labels attach to the reach of everything placed so far, so this must come after ticks,
        // ranges and needle. A negative distance moves them inwards.
        const float lo0 = lo;
        const float hi0 = hi;
        if (input.labelsInside) {
            labelOffset = lo0 + ld;
            hi = std::max(hi0, lo0 + ld);
            lo = lo0 + std::min(ld, 0.0f);
        } else {
            labelOffset = hi0 + ld;
            lo = std::min(lo0, hi0 + ld);
            hi = hi0 + std::max(ld, 0.0f);
        }
    }
    const float r0 = radii.dial - hi;
    radii.scaleArc = r0;
    radii.tickBase = r0 + tickOffset;
    const float h = input.labelHeight;
    // Half the diagonal of a square as high as the label, about 14.1 for height 20, keeps the text
    // clear of the edge it is placed against at any angle.
    const float halfDiagonal = 0.5f * std::sqrt(2 * h * h);
    radii.label = r0 + labelOffset + (input.labelsInside ? -halfDiagonal : halfDiagonal);
    radii.needle = r0 + input.needleLengthOffset;
    radii.rangeArc = r0 + rangeOffset;
    radii.hub = input.hubRadius;
    const std::array<float, 7> all{radii.scaleArc, radii.rangeArc, radii.tickBase, radii.label,
                                   radii.needle,   radii.dial,     radii.hub};
    const bool finite =
        std::all_of(all.begin(), all.end(), [](float r) { return std::isfinite(r); });
    // The innermost part may reach the centre but not cross it. The radii are stored even when the
    // result is false.
    return hi - lo <= radii.dial && finite && !Gauge::AnyNegative(all);
}

bool GaugeLayout::Layout(float frameWidth, float width, float height)
{
    const float inset = frameWidth + 5;
    // When the fit fails, radiiFailed keeps its earlier value.
    fitFailed = !FitDial(CGUIRect(inset, inset, width - inset, height - inset));
    if (fitFailed)
        return false;
    radiiFailed = !ComputeRadii();
    return !radiiFailed;
}

} // namespace Controls
