#include <startup/ProgramControlServices.h>

#include <app/Runtime.h>
#include <app/TouchManagerImpl.h>
#include <controls/Button.h>
#include <runner/RunnerGUI.h>
#include <scripts/ScriptsAbs.h>
#include <services/TimeoutThread.h>
#include <sf/UserModelSelection.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>
#include <users/User.h>
#include <users/UserGroups.h>
#include <users/UserList.h>
#include <users/UserListModels.h>
#include <users/UserManagement.h>

namespace Startup {

namespace {

// The system value whose redraw does not count as a frame.
constexpr std::uint32_t FrameRateValueId = 137;
// As the user management's own name text.
constexpr std::size_t LoginNameLength = 20;

// The project's table of system images (its header's), which the image buttons, the touch
// overlay and the pop-ups draw from; all 0 without a runtime.
void PublishSystemImages(const Runtime* runtime)
{
    for (std::uint16_t n = 0; n < Runtime::SystemImageCount; ++n)
        Controls::SetSystemImage(n, runtime != nullptr ? runtime->GetSystemImageId(n) : 0);
}

Users::UserManagement& Management()
{
    return *Users::UserManagement::Instance();
}

Users::UserList* UsersOf()
{
    return Management().GetUsers();
}

Users::UserGroups* GroupsOf()
{
    return Management().GetGroups();
}

const Tag::Value* FrameRateValueOf(const Runtime& runtime)
{
    try {
        return runtime.GetSystemValue(FrameRateValueId);
    } catch (const UnkownSystemValueID&) {
        return nullptr;
    }
}

// The further service that the GUI shutdown stops: the inactivity time-outs, so that no logout
// or screen saver acts while the runtime goes.
void StopTimeouts()
{
    RunnerGUI* runner = RunnerGUI::Instance();
    if (Tiller::Utility::TimeoutThread* timeouts =
            runner != nullptr ? runner->GetTimeoutThread() : nullptr) {
        timeouts->RequestStop();
    }
}

} // namespace

ControlUsers::ControlUsers() = default;
ControlUsers::~ControlUsers() = default;

bool ControlUsers::IsLoggedIn() const
{
    const Users::UserList* users = UsersOf();
    return users != nullptr && users->CurrentUser() != nullptr;
}

// A right holds when the current user's group has it over at least one group.
bool ControlUsers::CurrentUserHasRight(std::uint32_t right) const
{
    const Users::UserList* users = UsersOf();
    const Users::UserGroups* groups = GroupsOf();
    return users != nullptr && groups != nullptr && users->CurrentUser() != nullptr &&
           groups->HasAnyAdministrationRight(users->CurrentUser(),
                                             static_cast<std::uint8_t>(right & 0xFFu));
}

Tag::ValueFormatter* ControlUsers::GetField(Field field)
{
    Users::UserList* users = UsersOf();
    Users::UserManagement& management = Management();
    switch (field) {
    case Field::NewLoginName:
    case Field::SecondLoginName: {
        // Emptied, not replaced: a keyboard still open on it holds the formatter.
        std::unique_ptr<Tag::ValueFormatter>& text = m_Fresh[field];
        if (!text)
            text = std::make_unique<Tag::ValueFormatter>(
                Tag::Value::CreateString("", LoginNameLength), 0);
        else
            text->SetFromText("");
        return text.get();
    }
    case Field::LoginName:
    case Field::SelectedUser:
        return &management.GetUserNameText();
    case Field::PasswordText:
        return &management.GetPasswordText();
    default:
        break;
    }
    if (users == nullptr)
        return nullptr;
    switch (field) {
    case Field::CurrentUser:
        return users->CurrentUser() != nullptr
                   ? users->SetPasswordDialogTitle(users->CurrentUser()->name, true)
                   : nullptr;
    case Field::OtherUser:
        return users->SetPasswordDialogTitle("", false);
    case Field::Group:
        return &users->GetChangeGroupDialogTitle();
    case Field::NewUser:
        return &users->GetCreateUserDialogTitle();
    case Field::DeleteUser:
        return &users->GetDeleteUserDialogTitle();
    case Field::UserTextA:
        return &users->GetNewPasswordText();
    case Field::UserTextB:
        return &users->GetConfirmPasswordText();
    default:
        return nullptr;
    }
}

void ControlUsers::ClearNameText()
{
    Management().SetUserNameText("");
}

std::uint16_t ControlUsers::GetConfiguredKeyboard() const
{
    const Users::UserList* users = UsersOf();
    return users != nullptr ? users->GetForcedChangeDialog() : Controls::NoKeyboard;
}

// The parameter of the configured keyboard's command is the script that runs after the password
// change.
void ControlUsers::StoreParameter(std::uint16_t parameter)
{
    if (Users::UserList* users = UsersOf())
        users->SetScriptAfterPasswordChange(parameter);
}

bool ControlUsers::Logout(bool keepScreen, bool kind)
{
    const bool wasOut = !IsLoggedIn();
    Management().Logout(keepScreen, kind);
    return wasOut;
}

std::unique_ptr<Controls::FileSelection> ControlUsers::MakeUserList(std::uint32_t filter,
                                                                    bool preselectCurrent)
{
    Users::UserList* users = UsersOf();
    Users::UserGroups* groups = GroupsOf();
    if (users == nullptr || groups == nullptr)
        return nullptr;
    if (preselectCurrent && users->CurrentUser() != nullptr)
        Management().SetUserNameText(users->CurrentUser()->name);
    return std::make_unique<SF::UserModelSelection>(std::make_unique<Users::UserListModel>(
        *users, *groups, static_cast<std::uint8_t>(filter & 0xFFu), false));
}

// The lock flag only names the dialog that asks; the right filters the groups alike.
std::unique_ptr<Controls::FileSelection> ControlUsers::MakeGroupList(std::uint32_t filter, bool)
{
    Users::UserList* users = UsersOf();
    Users::UserGroups* groups = GroupsOf();
    if (users == nullptr || groups == nullptr)
        return nullptr;
    std::unique_ptr<Users::ListModel> model;
    if (filter == 0)
        model = std::make_unique<Users::GroupListModel>(*groups);
    else
        model = std::make_unique<Users::RightGroupListModel>(
            *users, *groups, static_cast<std::uint8_t>(filter & 0xFFu));
    return std::make_unique<SF::UserModelSelection>(std::move(model));
}

bool ControlUsers::SetCurrentUserLanguage(std::uint8_t language)
{
    Users::UserList* users = UsersOf();
    return users != nullptr && users->SetCurrentUserLanguage(language);
}

bool ControlScripts::HasScript(std::uint16_t number) const
{
    const Scripting::ScriptsAbs* scripts = m_Runtime.GetScripts();
    return scripts != nullptr && scripts->HasScript(number);
}

bool ControlScripts::Execute(std::uint16_t number, std::uint8_t flag, std::uint8_t)
{
    Scripting::ScriptsAbs* scripts = m_Runtime.GetScripts();
    return scripts != nullptr && scripts->Execute(number, flag != 0, nullptr);
}

bool UserDialogs::LoginFromDialogTags()
{
    return Management().LoginFromDialogTags();
}

bool UserDialogs::CheckFromDialogTags()
{
    return Management().CheckFromDialogTags() != nullptr;
}

bool UserDialogs::ChangeOtherPasswordFromDialog()
{
    Users::UserList* users = UsersOf();
    return users != nullptr && users->ChangeOwnPasswordFromDialog();
}

bool UserDialogs::ChangePasswordFromDialog(int flag)
{
    Users::UserList* users = UsersOf();
    return users != nullptr && users->ChangePasswordFromDialog(flag != 0);
}

bool UserDialogs::CreateFromDialog()
{
    Users::UserList* users = UsersOf();
    return users != nullptr && users->CreateFromDialog();
}

bool UserDialogs::DeleteSelectedUser()
{
    Users::UserList* users = UsersOf();
    return users != nullptr && users->DeleteSelectedUser();
}

bool UserDialogs::UnlockCurrentSelection()
{
    Users::UserList* users = UsersOf();
    return users != nullptr && users->UnlockCurrentSelection();
}

bool UserDialogs::ChangeGroupOfSelectedUser()
{
    Users::UserList* users = UsersOf();
    return users != nullptr && users->ChangeGroupOfSelectedUser();
}

bool UserDialogs::IsPasswordChangeDue()
{
    Users::UserList* users = UsersOf();
    return users != nullptr && users->CurrentUser() != nullptr &&
           users->IsPasswordChangeDue(users->CurrentUser());
}

bool UserDialogs::Logout(std::uint8_t keepScreen, int kind)
{
    return Management().Logout(keepScreen != 0, kind != 0);
}

void UserDialogs::ResetDialogTags(bool passwordChangeDue)
{
    Management().ResetDialogTags(passwordChangeDue);
}

ProgramControlServices::ProgramControlServices(Runtime& runtime)
    : m_Scripts(runtime),
      m_Shutdown(dynamic_cast<Tiller::Touch::Manager*>(runtime.GetTouchManager()), StopTimeouts)
{
    Controls::Services services = Controls::GetServices();
    services.users = &m_Users;
    services.scripts = &m_Scripts;
    services.shutdown = &m_Shutdown;
    services.frameRateValue = FrameRateValueOf(runtime);
    Controls::SetServices(services);
    PublishSystemImages(&runtime);
}

ProgramControlServices::~ProgramControlServices()
{
    Controls::Services services = Controls::GetServices();
    if (services.users == &m_Users)
        services.users = nullptr;
    if (services.scripts == &m_Scripts)
        services.scripts = nullptr;
    if (services.shutdown == &m_Shutdown)
        services.shutdown = nullptr;
    services.frameRateValue = nullptr;
    Controls::SetServices(services);
    PublishSystemImages(nullptr);
}

void ProgramControlServices::SetMessageView(Controls::MessageViewAbs* view)
{
    Controls::Services services = Controls::GetServices();
    services.messageView = view;
    Controls::SetServices(services);
}

} // namespace Startup
