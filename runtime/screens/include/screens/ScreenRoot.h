// What screen objects use of the root visualization above them. The root installs itself; while
// none is installed the operations that need it do nothing.
#pragma once

#include <cstdint>

namespace Screens {

class ScreenAbs;

class ScreenRootAbs
{
public:
    virtual ~ScreenRootAbs() = default;

    // The screen of the open slide-in panel, null when none is open.
    virtual ScreenAbs* GetSlideInPanel() const = 0;
    virtual uint16_t GetCurrentScreenId() const = 0;
    // Ends the press of every pressed button of the screen before it is hidden.
    virtual void ReleasePressedButtons(ScreenAbs& screen) = 0;
    // Whether the screen may draw its background now.
    virtual bool CheckScreenSize(const ScreenAbs& screen) const = 0;
    virtual void MarkSystemValue137Used(uint32_t tagId) = 0;
    virtual void SetScreenFlag(const ScreenAbs& screen, bool flag) = 0;
    // Arms the screen time-out (0 ms switches it off) towards the time-out screen.
    virtual void ArmScreenTimeout(uint32_t milliseconds, uint16_t timeoutScreen) = 0;
    virtual void ArmSecondTimeout(uint32_t milliseconds) = 0;

    static ScreenRootAbs* Instance();
    static void Install(ScreenRootAbs* root);
};

} // namespace Screens
