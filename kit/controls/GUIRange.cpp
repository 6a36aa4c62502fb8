/*
 * Holds an integer on a grid of steps counted from the minimum and tells observers when it moves.
 * Setters pass the value through Snap, so it stays within the limits, and Notify runs only if the
 * snapped result differs. Observers are held as plain pointers and not deleted here.
 */
#include <kit/GUIRange.h>

#include <algorithm>

CGUIRange::CGUIRange(int32_t min, int32_t max, int32_t value, int32_t step)
{
    SetStepSize(step);
    SetRange(min, max);
    m_Value = Snap(value);
}

int32_t CGUIRange::Snap(int64_t value) const
{
    if (value <= m_Min)
        return m_Min;
    if (value >= m_Max)
        return m_Max;
    // The 64-bit sums cannot overflow near the int32_t limits. With range 0 to 10 and step 4, 9
    // lies between 8 and 10 and becomes 10, as ties go up.
    const int64_t lower = m_Min + (value - m_Min) / m_Step * int64_t(m_Step);
    // The last grid point may lie beyond the maximum: the maximum is the top stop then.
    const int64_t upper = std::min<int64_t>(lower + m_Step, m_Max);
    return int32_t(value - lower < upper - value ? lower : upper);
}

bool CGUIRange::SetValue(int32_t value)
{
    return SetValueClamped(value);
}

bool CGUIRange::SetValueClamped(int64_t value)
{
    const int32_t snapped = Snap(value);
    if (snapped == m_Value)
        return false;
    m_Value = snapped;
    Notify();
    return true;
}

void CGUIRange::SetRange(int32_t min, int32_t max)
{
    if (min > max)
        std::swap(min, max);
    m_Min = min;
    m_Max = max;
    const int32_t snapped = Snap(m_Value);
    // New limits that leave the value in place are not reported to observers.
    if (snapped != m_Value) {
        m_Value = snapped;
        Notify();
    }
}

void CGUIRange::SetStepSize(int32_t step)
{
    // Snap divides by the step, so it must be at least 1.
    m_Step = std::max<int32_t>(step, 1);
    SetValueClamped(m_Value);
}

void CGUIRange::AddObserver(CGUIRangeObserver* observer)
{
    if (observer &&
        std::find(m_Observers.begin(), m_Observers.end(), observer) == m_Observers.end())
        m_Observers.push_back(observer);
}

void CGUIRange::RemoveObserver(CGUIRangeObserver* observer)
{
    std::erase(m_Observers, observer);
}

void CGUIRange::Notify()
{
    // An observer may remove itself (or another) while being told: walk a copy and skip the
    // ones gone meanwhile.
    const auto observers = m_Observers;
    // m_Value is read per call: if an observer changes it, later ones get the newer value.
    for (CGUIRangeObserver* observer : observers)
        if (std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end())
            observer->OnValueChanged(*this, m_Value);
}
