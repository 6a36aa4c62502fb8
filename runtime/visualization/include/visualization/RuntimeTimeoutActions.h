// What the runtime's inactivity time-outs do, posted from the time-out thread to the GUI thread:
// the screen time-out changes to the time-out screen of the root visualization and, at the next
// input, tells the touch manager; the logout and the display time-out run the owners' calls.
#pragma once

#include <services/TimeoutThread.h>

#include <cstdint>
#include <functional>
#include <memory>

class RuntimeTimeoutActions final : public Tiller::Utility::TimeoutActionsAbs
{
public:
    struct Hooks
    {
        // Read on the time-out thread: the logged-in user's logout time in seconds, 0 for none.
        std::function<uint32_t()> logoutSeconds;
        // Run on the GUI thread.
        std::function<void()> logout;
        std::function<void()> displayTimeout;
    };

    RuntimeTimeoutActions() = default;
    explicit RuntimeTimeoutActions(Hooks hooks) : m_Hooks(std::move(hooks)) {}

    // The screen time-out takes the screen-saver slot.
    bool HasScreenSaver() override { return true; }
    uint32_t LogoutTimeSeconds() override;
    void PostLogout() override;
    void PostShowScreenSaver() override;
    void PostLeaveScreenSaver() override;
    void PostDisplayTimeout() override;

private:
    Hooks m_Hooks;
};

// A time-out thread that owns its actions, for the runner GUI, which holds only the thread.
std::unique_ptr<Tiller::Utility::TimeoutThread>
MakeRuntimeTimeoutThread(RuntimeTimeoutActions::Hooks hooks = {});
