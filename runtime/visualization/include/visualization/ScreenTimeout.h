// The screen time-out: after a time without input the runtime changes to the screen's configured
// time-out screen. The time-out thread does the timing; this record keeps the target and tells
// the touch manager once the operator acknowledged a change it made. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

class ScreenChangerAbs;

class ScreenTimeout
{
public:
    static constexpr uint16_t NoTarget = 0xFFFF;
    static constexpr uint8_t ChangedFlag = 0x02;

    // arm: sets the time-out slot of the screen time-out (0 ms switches it off); notifyTouch:
    // the touch manager's time-out notification.
    ScreenTimeout(ScreenChangerAbs* changer, std::function<void(uint32_t)> arm,
                  std::function<void(uint8_t)> notifyTouch);

    void Set(uint32_t milliseconds, uint16_t targetScreen);
    // The time-out fired: a change to the target that does not restart the time-outs itself.
    bool Expired();
    void Acknowledged();

    uint16_t GetTarget() const { return m_Target; }
    uint8_t GetFlags() const { return m_Flags; }

private:
    ScreenChangerAbs* m_Changer;
    std::function<void(uint32_t)> m_Arm;
    std::function<void(uint8_t)> m_NotifyTouch;
    uint8_t m_Flags = 0;
    uint16_t m_Target = NoTarget;
    uint8_t m_TouchValue = 0;
};
