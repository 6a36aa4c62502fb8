// What the screen change commands need of the root visualization: the root implements it, tests
// put a fake in its place.
#pragma once

#include <cstdint>

class PreviousScreenStack;

class ScreenChangerAbs
{
public:
    virtual ~ScreenChangerAbs() = default;

    virtual int32_t GetCurrentScreenId() const = 0;
    // False when the screen cannot be had (or for 0xFFFF); the current screen then stays.
    virtual bool ChangeScreen(int32_t screenId, uint8_t transition, bool runScripts,
                              bool noTimeoutRestart) = 0;
    virtual bool HasActivePopup() const = 0;
    virtual void CloseAllPopups() = 0;
    virtual void ReloadCurrentScreen() = 0;
    virtual PreviousScreenStack& GetPreviousScreenStack() = 0;

    // The root visualization of the running runner GUI; null when there is none.
    static ScreenChangerAbs* FromRunner();
};

// What the runner GUI holds when the root itself is owned by the kit tree.
class ScreenChangerSourceAbs
{
public:
    virtual ~ScreenChangerSourceAbs() = default;
    // Null once the kit has deleted the root.
    virtual ScreenChangerAbs* GetScreenChanger() const = 0;
};
