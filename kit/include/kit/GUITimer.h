// The kit timer: calls registered animatables back on the GUI thread, periodically or once, on
// the process clock.
#pragma once

#include <kitcore/export.h>

#include <cstdint>
#include <optional>
#include <vector>

class CGUITimer;

// Something the kit timer calls back. Destruction unregisters it.
class HALYARD_KIT_EXPORT CGUIAnimatable
{
public:
    CGUIAnimatable() = default;
    virtual ~CGUIAnimatable();
    CGUIAnimatable(const CGUIAnimatable&) = delete;
    CGUIAnimatable& operator=(const CGUIAnimatable&) = delete;

    // elapsedMs: time since the previous call (or the registration).
    virtual void DoAnimate(uint32_t elapsedMs) = 0;

    // Shortcuts to the kit timer for this object.
    void StartAnimationTimer(uint32_t periodMs, bool oneShot = false);
    void StopAnimationTimer();
    bool IsAnimating() const;
};

class HALYARD_KIT_EXPORT CGUITimer
{
public:
    static CGUITimer& Instance();

    // Kit time: the process clock's millisecond tick.
    static uint32_t GetTime();

    // Registers (or re-registers, restarting the period) the callback. A period of 0 runs it in
    // every turn. A one-shot callback is unregistered before it runs.
    void AddAnimationCallback(uint32_t periodMs, CGUIAnimatable* callback, bool oneShot = false);
    // False when it was not registered. Safe inside any callback, its own included.
    bool RemoveAnimationCallback(CGUIAnimatable* callback);
    bool IsAnimating(const CGUIAnimatable* callback) const;
    size_t GetNumberOfCallbacks() const { return m_Entries.size(); }

    // Runs every due callback once, in the order of their due times. A callback that is late by
    // several periods runs once and stays on its grid; missed periods are not made up.
    // Callbacks registered during the pass wait for the next one.
    void Process();
    // Milliseconds until the next callback is due (0 when one is due); none without callbacks.
    std::optional<uint32_t> GetTimeToNextDue() const;

private:
    CGUITimer() = default;

    struct Entry
    {
        CGUIAnimatable* callback;
        uint32_t periodMs;
        uint32_t dueTick;
        uint32_t lastTick;
        bool oneShot;
        uint64_t generation; // changes on every registration, so a stale pass entry is noticed
    };
    Entry* Find(const CGUIAnimatable* callback);

    std::vector<Entry> m_Entries;
    uint64_t m_Generation = 0;
};
