// What user management reaches in the runtime program: the PLC, the event log, the runner GUI's
// date, language, screens and inactivity time-out, and the project's scripts.
#pragma once

#include <users/UserServices.h>

class Runtime;

namespace Startup {

// Every neighbour is looked up when it is needed, so a neighbour that is gone (the runner GUI
// after the main loop, the log server at the runtime's end) is simply not reached. Without a
// runtime (the services left for the logout at the runtime's end) the configured language is 0.
class ProgramUserServices final : public Users::UserServicesAbs
{
public:
    explicit ProgramUserServices(Runtime* runtime = nullptr) : m_Runtime(runtime) {}

    bool ReadValue(Tag::Value& value) override;
    bool WriteValue(Tag::Value& value) override;

    void LogUserLogin(const std::string& name) override;
    void LogUserLogout() override;
    void LogAutoLogout() override;
    void LogNewUser(const std::string& name) override;
    void LogDeleteUser(const std::string& name) override;
    void LogChangePassword(const std::string& name) override;
    void LogLockUser(const std::string& name) override;
    void LogUnlockUser(const std::string& name) override;
    void LogChangeGroup(const std::string& name, std::uint16_t group) override;

    unsigned Today() override;
    std::uint8_t GetLanguage() override;
    void SetLanguage(std::uint8_t language) override;
    std::uint8_t ConfiguredLanguage() override;
    void RebuildScreen() override;
    void ChangeScreen(std::uint16_t screen) override;
    void SetLogoutTimeout(std::uint32_t ms) override;
    // The logged-in user's automatic logout time in whole seconds (0: none), as the last log-in
    // set it; the time-out thread reads it at every restart. Any thread.
    static std::uint32_t LogoutSeconds();
    // A kit command; it runs in the kit's next command pass.
    void PostToGui(std::function<void()> work) override;
    void RunScript(std::uint16_t script) override;

private:
    Runtime* m_Runtime;
};

} // namespace Startup
