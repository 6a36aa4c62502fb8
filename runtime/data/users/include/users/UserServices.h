// What user management asks of its neighbours: PLC reads and writes, the event log, the runner
// GUI (date, language, screens, the inactivity time-out) and the project scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Tag {
class Value;
}

namespace Users {

// The defaults do what the runtime does without the neighbour: no PLC (reads and writes fail),
// no event log, no GUI (today from the system clock, language 0), no scripts. The run mode
// binds the real neighbours.
class UserServicesAbs
{
public:
    virtual ~UserServicesAbs() = default;

    // Synchronous PLC access of one value.
    virtual bool ReadValue(Tag::Value&) { return false; }
    virtual bool WriteValue(Tag::Value&) { return false; }

    // Event log entries; never given a password.
    virtual void LogUserLogin(const std::string&) {}
    virtual void LogUserLogout() {}
    virtual void LogAutoLogout() {}
    virtual void LogNewUser(const std::string&) {}
    virtual void LogDeleteUser(const std::string&) {}
    virtual void LogChangePassword(const std::string&) {}
    virtual void LogLockUser(const std::string&) {}
    virtual void LogUnlockUser(const std::string&) {}
    virtual void LogChangeGroup(const std::string&, std::uint16_t) {}

    // The runner GUI's day number (1 January 1997 is day 1).
    virtual unsigned Today();
    virtual std::uint8_t GetLanguage() { return 0; }
    virtual void SetLanguage(std::uint8_t) {}
    // The language of the configuration, restored at logout.
    virtual std::uint8_t ConfiguredLanguage() { return 0; }
    virtual void RebuildScreen() {}
    // A screen change request executed at once.
    virtual void ChangeScreen(std::uint16_t) {}
    // Time-out slot 0 of the inactivity time-out thread (0 off), then all time-outs restarted.
    virtual void SetLogoutTimeout(std::uint32_t) {}
    // Queues work for the GUI thread (a GUI kit command); without a GUI it runs at once.
    virtual void PostToGui(std::function<void()> work) { work(); }
    // Runs a project script (number, 0, 0).
    virtual void RunScript(std::uint16_t) {}
};

} // namespace Users
