/*
 * Arms a timer through a callback; on expiry it requests the target screen, if one is set, and
 * raises a flag that the next acknowledgement turns into one touch notification.
 */
#include <visualization/ScreenTimeout.h>

#include <controls/ScreenChangeRequest.h>

ScreenTimeout::ScreenTimeout(ScreenChangerAbs* changer, std::function<void(uint32_t)> arm,
                             std::function<void(uint8_t)> notifyTouch)
    : m_Changer(changer), m_Arm(std::move(arm)), m_NotifyTouch(std::move(notifyTouch))
{}

void ScreenTimeout::Set(uint32_t milliseconds, uint16_t targetScreen)
{
    m_Target = targetScreen;
    if (m_Arm) {
        m_Arm(milliseconds);
    }
}

bool ScreenTimeout::Expired()
{
    if (m_Target != NoTarget) {
        CallbackScreenChangeRequest(m_Target, nullptr, m_Changer).Execute();
    }
    // Raised without a target too, so the acknowledgement still notifies.
    m_Flags |= ChangedFlag;
    return true;
}

void ScreenTimeout::Acknowledged()
{
    if ((m_Flags & ChangedFlag) == 0) {
        return;
    }
    // Cleared first: another acknowledgement before the next expiry returns early.
    m_Flags &= static_cast<uint8_t>(~ChangedFlag);
    if (m_NotifyTouch) {
        m_NotifyTouch(m_TouchValue);
    }
}
