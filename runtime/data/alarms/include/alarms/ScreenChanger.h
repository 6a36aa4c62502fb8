// Switches to the alarm screen of a new, unconfirmed alarm's class: the backend's record
// callback.
#pragma once

#include <alarms/Alarm.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Runtime;

namespace Alarm {

// What the screen changer needs of the runner GUI: the screen shown now and a queued screen
// change that calls its completion on the GUI thread once it has run (whether or not it changed
// the screen). The runner GUI installs itself; without one no screen changes.
class ScreenHostAbs
{
public:
    virtual ~ScreenHostAbs() = default;
    // Nothing before the first screen is shown.
    virtual std::optional<std::uint16_t> GetCurrentScreen() const = 0;
    virtual void QueueScreenChange(std::uint16_t screenId, std::function<void()> completion) = 0;

    static ScreenHostAbs* Instance();
    // The caller keeps the host alive while it is installed; nullptr removes it.
    static void Install(ScreenHostAbs* host);
};

// Copies share one pending flag. The queued change holds the flag weakly, so a change that
// completes after the alarm objects are gone touches nothing.
class ScreenChanger
{
public:
    static constexpr std::uint16_t NoScreen = 0xFFFF;

    explicit ScreenChanger(const Runtime& runtime);

    void operator()(const Alarm& record) const;
    bool IsPending() const { return *m_Pending; }

private:
    std::uint16_t TargetScreen(std::uint8_t alarmClass) const;

    const Runtime* m_Runtime;
    std::shared_ptr<bool> m_Pending;
};

} // namespace Alarm
