/*
 * Queues a change to the screen configured for an alarm's class when a record says the alarm has
 * come and is unconfirmed. The screen host is installed process-wide; without one, or when it
 * reports no current screen, nothing happens.
 */
#include <alarms/ScreenChanger.h>

#include <app/Runtime.h>

#include <atomic>

namespace Alarm {

namespace {
std::atomic<ScreenHostAbs*> g_Host{nullptr};
}

ScreenHostAbs* ScreenHostAbs::Instance()
{
    return g_Host.load();
}

void ScreenHostAbs::Install(ScreenHostAbs* host)
{
    g_Host.store(host);
}

ScreenChanger::ScreenChanger(const Runtime& runtime)
    : m_Runtime(&runtime), m_Pending(std::make_shared<bool>(false))
{}

std::uint16_t ScreenChanger::TargetScreen(std::uint8_t alarmClass) const
{
    switch (alarmClass) {
    case 0:
        return m_Runtime->GetErrorAlarmScreen();
    case 1:
        return m_Runtime->GetWarningAlarmScreen();
    case 2:
        return m_Runtime->GetMessageAlarmScreen();
    default:
        return NoScreen;
    }
}

void ScreenChanger::operator()(const Alarm& record) const
{
    if (!record.HasCome() || record.IsConfirmed()) {
        return;
    }
    const std::uint16_t target = TargetScreen(record.GetClass());
    if (target == NoScreen) {
        return;
    }
    ScreenHostAbs* host = ScreenHostAbs::Instance();
    if (host == nullptr) {
        return;
    }
    const std::optional<std::uint16_t> shown = host->GetCurrentScreen();
    if (!shown || *m_Pending || *shown == target) {
        return;
    }
    *m_Pending = true;
    // The flag is already set here, so a callback run at once still leaves it cleared. Until it
    // clears, further alarms are dropped, not queued. The weak pointer lets a late callback
    // outlive the changer.
    std::weak_ptr<bool> pending = m_Pending;
    host->QueueScreenChange(target, [pending] {
        if (const auto flag = pending.lock()) {
            *flag = false;
        }
    });
}

} // namespace Alarm
