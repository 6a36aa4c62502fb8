// The value side of a gauge: where a value lies on the arc, where the needle points, the angles
// of the three range arcs and the places of ticks and labels. A is the gauge's arithmetic type
// (double for the 32-bit integer gauges, float for the others).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Controls {

template <class A> struct GaugeTicks
{
    A firstValue{};
    float firstAngle = 0;
    float angleStep = 0;
    uint16_t count = 0;
};

template <class A> struct GaugeRangeAngles
{
    float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
};

template <class A> struct GaugeScale
{
    A minimum{};
    A maximum{};
    float baseAngle = 0; // the minimum's angle
    float direction = 1; // +1 counter-clockwise, -1 clockwise
    float sweep = 0;     // radians

    // False only when the minimum is greater than the maximum.
    bool IsScaleValid() const { return !(minimum > maximum); }

    A Factor() const
    {
        const A span = maximum - minimum;
        return span == A(0) ? A(0) : static_cast<A>(sweep) / span;
    }

    float NeedleAngle(A value) const
    {
        if (std::isnan(value))
            value = minimum;
        const A v = std::min(std::max(value, minimum), maximum);
        return baseAngle + static_cast<float>(Factor() * static_cast<A>(direction) * (v - minimum));
    }

    bool AreRangesValid(A low, A high) const
    {
        return std::min(high, maximum) >= std::max(low, minimum);
    }

    GaugeRangeAngles<A> RangeAngles(A low, A high) const
    {
        const A cl = std::max(low, minimum);
        const A ch = std::min(high, maximum);
        const A f = Factor() * static_cast<A>(direction);
        GaugeRangeAngles<A> r;
        r.a0 = baseAngle;
        r.a1 = r.a0 + static_cast<float>(f * (cl - minimum));
        r.a2 = r.a1 + static_cast<float>(f * (ch - cl));
        r.a3 = r.a2 + static_cast<float>(f * (maximum - ch));
        return r;
    }

    // The first multiple of the step at or above the minimum, then one per step; a full circle
    // puts no tick on the maximum, which lies on the minimum. No ticks for an empty or reversed
    // range or a step that is not a positive number; never more than maxCount.
    GaugeTicks<A> ComputeTicks(A step, uint32_t maxCount) const
    {
        GaugeTicks<A> t;
        const A range = maximum - minimum;
        if (!(range > A(0)) || !std::isfinite(range) || !(step > A(0)) || !std::isfinite(step))
            return t;
        const A d = static_cast<A>(direction);
        const A s = static_cast<A>(sweep);
        t.angleStep = static_cast<float>(d * step * s / range);
        const A r = std::fmod(minimum, step);
        A skip = 0;
        A offset = 0;
        if (r > A(0)) {
            skip = step - r;
            offset = d * skip * s / range;
        } else if (r < A(0)) {
            skip = -r;
            offset = d * (-r) * s / range;
        }
        const A steps = (range - skip) / step;
        uint32_t count = steps <= A(0)       ? 0
                         : steps >= A(65535) ? 65535u
                                             : static_cast<uint32_t>(steps);
        // Saturating: a wrap to 0 would hide the whole scale of a huge range.
        if ((sweep < 6.2831855f || skip != A(0)) && count < 65535u)
            ++count;
        t.count = static_cast<uint16_t>(std::min(count, maxCount));
        t.firstAngle = baseAngle + static_cast<float>(offset);
        t.firstValue = minimum + skip;
        return t;
    }
};

} // namespace Controls
