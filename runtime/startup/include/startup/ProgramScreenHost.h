// The runner GUI's screens as the alarm screen changer and the PLC's screen-change handshake
// reach them: the screen the root visualization shows, and a queued change that calls its
// completion once it has run.
#pragma once

#include <alarms/ScreenChanger.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace Startup {

class ProgramScreenHost final : public Alarm::ScreenHostAbs
{
public:
    // Installs itself as the process's screen host while it lives; the host before comes back.
    ProgramScreenHost();
    ~ProgramScreenHost() override;
    ProgramScreenHost(const ProgramScreenHost&) = delete;
    ProgramScreenHost& operator=(const ProgramScreenHost&) = delete;

    // Nothing while there is no root visualization or before its first screen.
    std::optional<std::uint16_t> GetCurrentScreen() const override;
    // Any thread. When the GUI's command handler refuses the change (it closed for the end), the
    // completion runs at once: no caller is left waiting for a change that never comes.
    void QueueScreenChange(std::uint16_t screenId, std::function<void()> completion) override;

private:
    Alarm::ScreenHostAbs* m_Previous;
};

} // namespace Startup
