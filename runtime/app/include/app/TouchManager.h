// What the runtime's other parts ask of the touch and backlight owner of a runtime.
#pragma once

#include <cstdint>

class TouchManager
{
public:
    virtual ~TouchManager() = default;

    // The current backlight level (0 to 100); false when it cannot be read.
    virtual bool BacklightGetValue(uint32_t& level) = 0;
    virtual bool BacklightSetValue(uint32_t level) = 0;

    // Locks the touch input and counts the lock.
    virtual void LockCounted() = 0;
    // Unlocks when the input is locked and the count is not 0, and counts the lock down.
    virtual void UnlockCounted() = 0;

    // The display time-out (GUI thread); true, whatever the display does.
    virtual bool DisplayTimeout() { return true; }
    // A touch while the display is off: true when it only woke the display and must not act.
    virtual bool WakeDisplay() { return false; }
};
