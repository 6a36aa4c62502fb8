// What the screen controls and the user dialogs reach in the runtime program: the users, the
// scripts, the GUI shutdown, the system-message view, the frame-rate value and the project's
// system images, installed in the controls' services while this object lives; and the user
// dialogs' actions over the real users.
#pragma once

#include <controls/ControlServices.h>
#include <controls/RuntimeShutdownServices.h>
#include <sf/UserDialogs.h>

#include <map>
#include <memory>

class Runtime;

namespace Startup {

// The controls' view of user management over the process-wide `UserManagement`, `UserList` and
// `UserGroups`. Without users attached (a project without user management) nobody is logged in
// and no field exists.
class ControlUsers final : public Controls::UsersAbs
{
public:
    ControlUsers();
    ~ControlUsers() override;

    bool IsLoggedIn() const override;
    bool CurrentUserHasRight(std::uint32_t right) const override;
    Tag::ValueFormatter* GetField(Field field) override;
    void ClearNameText() override;
    std::uint16_t GetConfiguredKeyboard() const override;
    void StoreParameter(std::uint16_t parameter) override;
    bool Logout(bool keepScreen, bool kind) override;
    std::unique_ptr<Controls::FileSelection> MakeUserList(std::uint32_t filter,
                                                          bool preselectCurrent) override;
    std::unique_ptr<Controls::FileSelection> MakeGroupList(std::uint32_t filter,
                                                           bool lock) override;
    bool SetCurrentUserLanguage(std::uint8_t language) override;

private:
    // The new empty texts that a keyboard edits without the user list keeping them.
    std::map<Field, std::unique_ptr<Tag::ValueFormatter>> m_Fresh;
};

// The project's scripts through the runtime's script service; none without one.
class ControlScripts final : public Controls::ScriptsAbs
{
public:
    explicit ControlScripts(Runtime& runtime) : m_Runtime(runtime) {}
    bool HasScript(std::uint16_t number) const override;
    // The flag selects the alternate table; the table argument is always the main one.
    bool Execute(std::uint16_t number, std::uint8_t flag, std::uint8_t table) override;

private:
    Runtime& m_Runtime;
};

// The user dialogs' actions at their keyboard's close, over the real users.
class UserDialogs final : public SF::UserDialogsAbs
{
public:
    bool LoginFromDialogTags() override;
    bool CheckFromDialogTags() override;
    // After the old password was proved: the rights count as checked.
    bool ChangeOtherPasswordFromDialog() override;
    bool ChangePasswordFromDialog(int flag) override;
    bool CreateFromDialog() override;
    bool DeleteSelectedUser() override;
    bool UnlockCurrentSelection() override;
    bool ChangeGroupOfSelectedUser() override;
    bool IsPasswordChangeDue() override;
    bool Logout(std::uint8_t keepScreen, int kind) override;
    void ResetDialogTags(bool passwordChangeDue) override;
};

class ProgramControlServices
{
public:
    // Installs users, scripts, the shutdown and the frame-rate value (system value 137, when the
    // runtime has it) in the controls' services, and hands them the project's system images.
    // The runtime must outlive this object.
    explicit ProgramControlServices(Runtime& runtime);
    // Withdraws what it installed and is still installed.
    ~ProgramControlServices();
    ProgramControlServices(const ProgramControlServices&) = delete;
    ProgramControlServices& operator=(const ProgramControlServices&) = delete;

    // The message window reads the system-message view through it (null: none).
    void SetMessageView(Controls::MessageViewAbs* view);

    Controls::ScriptsAbs& GetScripts() { return m_Scripts; }
    SF::UserDialogsAbs& GetUserDialogs() { return m_Dialogs; }

private:
    ControlUsers m_Users;
    ControlScripts m_Scripts;
    Controls::RuntimeShutdownServices m_Shutdown;
    UserDialogs m_Dialogs;
};

} // namespace Startup
