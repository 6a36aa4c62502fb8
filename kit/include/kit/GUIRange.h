// The integer range of the kit's sliders and scroll bars: value, limits, step and direction,
// with observers told about every change of the value.
#pragma once

#include <kitcontrols/export.h>

#include <cstdint>
#include <vector>

class CGUIRange;

// Told after the value of a range changed (also when a limit change moved it).
class HALYARD_KIT_CONTROLS_EXPORT CGUIRangeObserver
{
public:
    virtual ~CGUIRangeObserver() = default;
    virtual void OnValueChanged(const CGUIRange& range, int32_t value) = 0;
};

// The value always lies in [min, max] on the grid of the step size counted from the minimum
// (the maximum itself is always reachable). A minimum above the maximum is swapped.
class HALYARD_KIT_CONTROLS_EXPORT CGUIRange
{
public:
    CGUIRange() = default;
    CGUIRange(int32_t min, int32_t max, int32_t value = 0, int32_t step = 1);

    int32_t GetValue() const { return m_Value; }
    int32_t GetMinValue() const { return m_Min; }
    int32_t GetMaxValue() const { return m_Max; }
    int32_t GetStepSize() const { return m_Step; }
    // max - min, in 64 bits: the full 32-bit range does not overflow.
    int64_t GetSpan() const { return int64_t(m_Max) - m_Min; }

    // Clamped and snapped to the step grid; observers hear of a change. True when it changed.
    bool SetValue(int32_t value);
    // The value nearest to value64, for callers that compute outside the 32-bit range.
    bool SetValueClamped(int64_t value);
    void SetMinValue(int32_t min) { SetRange(min, m_Max); }
    void SetMaxValue(int32_t max) { SetRange(m_Min, max); }
    void SetRange(int32_t min, int32_t max);
    // Steps below 1 become 1.
    void SetStepSize(int32_t step);

    // Inverted: the minimum lies at the far end of the track (the bottom of a vertical, the
    // right of a horizontal slider).
    bool IsInverted() const { return m_Inverted; }
    void SetInverted(bool inverted) { m_Inverted = inverted; }

    // The value this range would take for value (clamped and snapped); changes nothing.
    int32_t Snap(int64_t value) const;

    // The value one step up or down (clamped).
    bool StepUp() { return SetValueClamped(int64_t(m_Value) + m_Step); }
    bool StepDown() { return SetValueClamped(int64_t(m_Value) - m_Step); }

    // Observers are not owned; one added twice is told once.
    void AddObserver(CGUIRangeObserver* observer);
    void RemoveObserver(CGUIRangeObserver* observer);

private:
    void Notify();

    int32_t m_Min = 0;
    int32_t m_Max = 0;
    int32_t m_Value = 0;
    int32_t m_Step = 1;
    bool m_Inverted = false;
    std::vector<CGUIRangeObserver*> m_Observers;
};
