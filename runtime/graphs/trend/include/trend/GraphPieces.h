// The two interfaces through which a trend graph control draws its pieces (axes, curves,
// ruler) and hands them input, and the control operations the pieces call back.
#pragma once

#include <kit/GUIRect.h>

#include <cstdint>
#include <memory>

namespace Tag {
class Value;
}

namespace Graphs {

class GraphDrawable
{
public:
    virtual ~GraphDrawable() = default;

    virtual void Update(const CGUIRect& /*outer*/, const CGUIRect& /*inner*/,
                        const CGUIRect& /*plot*/, const CGUIRect& /*relativePlot*/)
    {}
    // The piece raises the two extents to what it needs (curves: the value range).
    virtual void MeasureLabels(double& /*low*/, double& /*high*/) {}
    virtual void Prepare(const CGUIRect& /*plot*/, bool /*layoutDirty*/, double& /*low*/,
                         double& /*high*/)
    {}
    // False on failure: the control stops drawing for this turn.
    virtual bool Draw(std::uint32_t /*visibleCount*/, std::uint32_t /*visibleIndex*/,
                      const CGUIRect& /*outer*/, const CGUIRect& /*inner*/,
                      const CGUIRect& /*plot*/, const CGUIRect& /*relativePlot*/)
    {
        return false;
    }
    virtual bool IsCurve() const { return false; }
    virtual void Hide() {}
};

// Every operation answers true when it consumed the event; the control stops at the first
// handler that does. Fractions are of the plot area (or of the visible range).
class GraphInputHandler
{
public:
    virtual ~GraphInputHandler() = default;

    virtual bool OnRelease(float /*x*/, float /*y*/) { return false; }
    virtual bool OnDoubleClick(float /*fx*/, float /*fy*/) { return false; }
    virtual bool OnPress(float /*x*/, float /*y*/) { return false; }
    virtual bool OnCancel(float /*x*/, float /*y*/) { return false; }
    virtual bool OnScroll(double /*dx*/, double /*dy*/) { return false; }
    virtual bool OnZoom(double /*factor*/, double /*fx*/, double /*fy*/) { return false; }
    virtual bool OnResetZoom(double /*fx*/, double /*fy*/) { return false; }
    virtual bool OnDrag(double /*dx*/, double /*dy*/, float /*x*/, float /*y*/, bool /*gesture*/)
    {
        return false;
    }
    virtual bool OnFlick(float /*a*/, float /*b*/, int /*direction*/, float /*speed*/, float /*e*/)
    {
        return false;
    }
    virtual bool OnPinch(double /*fx*/, double /*fy*/, double /*scale*/, double /*dx*/,
                         double /*dy*/)
    {
        return false;
    }
    virtual bool OnGestureEnd() { return false; }
};

// What the pieces ask of their trend graph control. GUI thread only; the control outlives its
// pieces.
class GraphControlAbs
{
public:
    virtual ~GraphControlAbs() = default;

    virtual void UpdateLayout() = 0;
    // Writes the visible range and the ruler position into the time values and invalidates.
    virtual void UpdateValueTexts() = 0;
    // Milliseconds since 1601; kept when the control shows time texts or the ruler text.
    virtual void SetRulerTimeValue(double time) = 0;
    // A bool value (unsigned 8-bit).
    virtual std::shared_ptr<Tag::Value> GetAutoscrollValue() = 0;
    virtual std::shared_ptr<Tag::Value> GetStartTimeHolder() = 0;
    virtual std::shared_ptr<Tag::Value> GetEndTimeHolder() = 0;
    virtual std::shared_ptr<Tag::Value> GetRulerTimeHolder() = 0;
    // The graph item's curve kind (3: bars) and touch mode.
    virtual std::uint8_t GetCurveKind() const = 0;
    virtual std::uint8_t GetTouchMode() const = 0;
};

} // namespace Graphs
