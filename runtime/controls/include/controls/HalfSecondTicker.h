// One blink phase for the whole visualization: it flips every 500 ms and every registered kit
// object that is visible is redrawn on each flip.
#pragma once

#include <kit/GUIObject.h>
#include <kit/GUITimer.h>

#include <functional>
#include <vector>

namespace Controls {

class HalfSecondTicker final : public CGUIAnimatable
{
public:
    static constexpr uint32_t IntervalMs = 500;
    // Answers whether an object is covered and needs no redraw (the visualization's test).
    using CoverTest = std::function<bool(CGUIObject*)>;

    explicit HalfSecondTicker(CoverTest covered = nullptr);

    // The ticker the controls use until the root visualization owns one.
    static HalfSecondTicker& Shared();

    // True when the object was not registered; starts the timer with the first object.
    bool Add(CGUIObject* object);
    // True when the object was registered; stops the timer with the last one.
    bool Remove(CGUIObject* object);
    void Clear();
    void Tick();
    bool GetPhase() const { return m_Phase; }
    bool Contains(const CGUIObject* object) const;
    size_t GetCount() const;

    void DoAnimate(uint32_t elapsedMs) override;

private:
    // Objects are held by handle: one destroyed without being removed is skipped, never touched.
    struct Entry
    {
        const CGUIObject* address;
        CGUIObjectHandle handle;
    };
    void DropDead();

    std::vector<Entry> m_Objects;
    bool m_Phase = false;
    CoverTest m_Covered;
};

} // namespace Controls
