/*
 * Invalidates a set of objects on a shared timer so that they redraw in step with one common
 * phase. Objects are kept sorted by address, each with a handle that tells whether it still lives.
 * The timer runs only while the set has entries: the first Add starts it, and removing or losing
 * the last one stops it.
 */
#include <controls/HalfSecondTicker.h>

#include <algorithm>

namespace Controls {

HalfSecondTicker::HalfSecondTicker(CoverTest covered) : m_Covered(std::move(covered)) {}

HalfSecondTicker& HalfSecondTicker::Shared()
{
    static HalfSecondTicker ticker;
    return ticker;
}

bool HalfSecondTicker::Add(CGUIObject* object)
{
    if (object == nullptr)
        return false;
    // Dead entries go first: a new object may reuse the address of a destroyed one. This may also
    // stop the timer, which the check below then starts again.
    DropDead();
    if (Contains(object))
        return false;
    // Inserting at the lower bound keeps the list sorted, as the next binary search needs.
    const auto at = std::lower_bound(
        m_Objects.begin(), m_Objects.end(), object,
        [](const Entry& entry, const CGUIObject* address) { return entry.address < address; });
    m_Objects.insert(at, Entry{object, CGUIObjectHandle(object)});
    if (!IsAnimating())
        StartAnimationTimer(IntervalMs);
    return true;
}

bool HalfSecondTicker::Remove(CGUIObject* object)
{
    DropDead();
    const auto it = std::find_if(m_Objects.begin(), m_Objects.end(),
                                 [object](const Entry& entry) { return entry.address == object; });
    if (it == m_Objects.end())
        return false;
    m_Objects.erase(it);
    if (m_Objects.empty())
        StopAnimationTimer();
    return true;
}

void HalfSecondTicker::Clear()
{
    StopAnimationTimer();
    m_Objects.clear();
    m_Phase = false;
}

void HalfSecondTicker::Tick()
{
    // The phase flips before any object is invalidated, so the redraws see the new value.
    m_Phase = !m_Phase;
    DropDead();
    // A redraw request may not change the set, but copy the handles anyway: the cover test is
    // outside code.
    const auto objects = m_Objects;
    for (const auto& entry : objects) {
        // An object may die during this loop, so each copied handle is asked again.
        CGUIObject* object = entry.handle.Get();
        if (object == nullptr || !object->IsVisible())
            continue;
        if (m_Covered && m_Covered(object))
            continue;
        object->InvalidateArea();
    }
}

bool HalfSecondTicker::Contains(const CGUIObject* object) const
{
    return std::any_of(m_Objects.begin(), m_Objects.end(), [object](const Entry& entry) {
        return entry.address == object && entry.handle.Get() != nullptr;
    });
}

size_t HalfSecondTicker::GetCount() const
{
    return static_cast<size_t>(
        std::count_if(m_Objects.begin(), m_Objects.end(),
                      [](const Entry& e) { return e.handle.Get() != nullptr; }));
}

void HalfSecondTicker::DoAnimate(uint32_t)
{
    Tick();
}

void HalfSecondTicker::DropDead()
{
    std::erase_if(m_Objects, [](const Entry& entry) { return entry.handle.Get() == nullptr; });
    if (m_Objects.empty() && IsAnimating())
        StopAnimationTimer();
}

} // namespace Controls
