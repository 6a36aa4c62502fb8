#include <users/UserManagement.h>

#include "DialogText.h"

#include <users/UserFile.h>
#include <users/UserGroups.h>
#include <users/UserList.h>
#include <users/UserServices.h>

#include <app/Runtime.h>
#include <project/SectionStream.h>
#include <services/SystemMessages.h>
#include <tags/StringValue.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

namespace Users {
namespace {

using detail::PlainText;
using detail::SetPlainText;

constexpr std::uint32_t NoTagId = 0xFFFFFFFF;
constexpr const char* CannotSetUserTag = "Failure: Cannot set Current User Tag";

std::unique_ptr<UserManagement> g_Instance;
std::unique_ptr<UserGroups> g_Groups;

} // namespace

namespace TagGroupRights {

UserGroups* Instance()
{
    if (!g_Groups) {
        g_Groups = std::make_unique<UserGroups>();
    }
    return g_Groups.get();
}

void DestroyInstance()
{
    g_Groups.reset();
}

} // namespace TagGroupRights

UserManagement* UserManagement::Instance()
{
    if (!g_Instance) {
        g_Instance = std::make_unique<UserManagement>();
    }
    return g_Instance.get();
}

bool UserManagement::Exists()
{
    return g_Instance != nullptr;
}

void UserManagement::DestroyInstance()
{
    if (g_Instance) {
        g_Instance->Shutdown();
        g_Instance.reset();
    }
}

UserManagement::UserManagement()
    : m_UserNameText(detail::MakeDialogText(20)), m_PasswordText(detail::MakeDialogText(255, true)),
      m_GroupNameText(detail::MakeDialogText(255)), m_LoginTitle(detail::MakeDialogText(255)),
      m_GroupsTitle(detail::MakeDialogText(255)), m_Services(std::make_shared<UserServicesAbs>())
{}

UserManagement::~UserManagement() = default;

void UserManagement::SetServices(std::shared_ptr<UserServicesAbs> services)
{
    m_Services = services ? std::move(services) : std::make_shared<UserServicesAbs>();
}

void UserManagement::Attach(Runtime& runtime)
{
    m_Users = UserAccounts::Instance();
    m_Groups = TagGroupRights::Instance();
    m_Users->Attach(*this, *m_Groups, *UserFile::Instance(), runtime.GetProjectFilePath());
    if (m_CurrentUserTag != nullptr) {
        SetCurrentUserTagText("");
    }
    if (m_CurrentGroupTag != nullptr) {
        m_CurrentGroupTag->Set(m_LoggedOutGroup);
    }
}

bool UserManagement::ReadSettings(Project::SectionStream& stream, std::uint32_t offset,
                                  Tag::ValueManager& values)
{
    std::uint8_t block[SettingsSize];
    if (m_Users == nullptr || !stream.ReadAt(offset, block, sizeof block)) {
        return false;
    }
    m_LogoutScreen = Project::Le16(block + 2);
    const std::uint32_t userTag = Project::Le32(block + 4);
    const std::uint32_t groupTag = Project::Le32(block + 8);
    m_UserLanguage = (block[12] & 1) != 0;
    m_FlagBit1 = (block[12] & 2) != 0;
    m_DialogA = Project::Le16(block + 14);
    m_DialogB = Project::Le16(block + 16);
    m_SettingsByte = block[22];
    m_LoggedOutGroup = static_cast<std::int32_t>(Project::Le32(block + 24));
    m_Users->SetSettings(Project::Le16(block), Project::Le16(block + 18),
                         Project::Le16(block + 20));
    m_CurrentUserTag = userTag != NoTagId ? values.Find(userTag) : nullptr;
    m_CurrentGroupTag = groupTag != NoTagId ? values.Find(groupTag) : nullptr;
    if (m_CurrentGroupTag != nullptr) {
        m_CurrentGroupTag->Set(m_LoggedOutGroup);
    }
    return true;
}

bool UserManagement::SetCurrentUserTagText(const std::string& text)
{
    if (m_CurrentUserTag == nullptr) {
        return true;
    }
    if (!m_CurrentUserTag->IsString()) {
        SystemMessage::PostError(CannotSetUserTag);
        return false;
    }
    static_cast<Tag::StringValue*>(m_CurrentUserTag)->SetText(text);
    return true;
}

UserManagement::Verdict UserManagement::VerifyPassword(User& user, const std::string& password)
{
    if (user.dynamicPassword) {
        Tag::Value* tag = user.dynamicPasswordTag;
        if (tag == nullptr || !tag->IsString()) {
            SystemMessage::PostError("Failure: Cannot read dynamic password tag");
            return Verdict::Wrong;
        }
        // Only a value the PLC just gave counts: a stale or initial text would let anyone in.
        if (!m_Services->ReadValue(*tag)) {
            return Verdict::Unread;
        }
        const std::string stored = static_cast<Tag::StringValue*>(tag)->GetText();
        if (password.empty() || stored.empty()) {
            return Verdict::Wrong;
        }
        return SecretEquals(stored, password) ? Verdict::Right : Verdict::Wrong;
    }
    const std::optional<Digest> digest = Users::ComputePasswordDigest(user.keyIndex, password);
    return digest && Users::DigestEquals(*digest, user.digest) ? Verdict::Right : Verdict::Wrong;
}

bool UserManagement::Login(const std::string& name, const std::string& password)
{
    if (name.empty()) {
        SystemMessage::PostUsernameEmpty();
        return false;
    }
    User* user = m_Users != nullptr ? m_Users->FindUser(name) : nullptr;
    // Without a group nobody can log in: rights, tag rights and time-outs follow the group.
    if (user == nullptr || user->group == nullptr) {
        SystemMessage::PostAuthenticationFailed();
        return false;
    }
    const Verdict verdict = VerifyPassword(*user, password);
    if (verdict != Verdict::Right) {
        SystemMessage::PostAuthenticationFailed();
        // A locked account and an unread PLC count nothing.
        if (verdict == Verdict::Wrong && !user->locked) {
            m_Groups->RecordFailedLogin(*m_Users, *user);
        }
        return false;
    }
    // Only who knows the password learns that the account is locked.
    if (user->locked) {
        SystemMessage::PostUserIsLocked(user->name);
        return false;
    }
    m_Users->SetCurrentUser(user);
    SetCurrentUserTagText(user->name);
    if (m_CurrentGroupTag != nullptr) {
        m_CurrentGroupTag->Set(static_cast<std::uint16_t>(user->group->number));
    }
    if (user->passwordDay == 0) {
        user->passwordDay = m_Services->Today();
        m_Users->GetFile().WriteDayNumber(*user);
    }
    m_Users->ApplyUserLanguage();
    m_Users->ResetFailedLogins(*user);
    m_Services->SetLogoutTimeout(m_Groups->AutoLogoutSeconds() * 1000u);
    m_Services->LogUserLogin(user->name);
    return true;
}

User* UserManagement::CheckCredentials(const std::string& name, const std::string& password)
{
    if (name.empty()) {
        SystemMessage::PostUsernameEmpty();
        return nullptr;
    }
    if (password.empty()) {
        SystemMessage::PostPasswordEmpty();
        return nullptr;
    }
    User* user = m_Users != nullptr ? m_Users->FindUser(name) : nullptr;
    if (user == nullptr || user->group == nullptr) {
        SystemMessage::PostAuthenticationFailed();
        return nullptr;
    }
    const Verdict verdict = VerifyPassword(*user, password);
    if (verdict != Verdict::Right) {
        SystemMessage::PostAuthenticationFailed();
        if (verdict == Verdict::Wrong && !user->locked) {
            m_Groups->RecordFailedLogin(*m_Users, *user);
        }
        return nullptr;
    }
    // Scripts confirm actions with this check: a locked user confirms nothing.
    if (user->locked) {
        SystemMessage::PostUserIsLocked(user->name);
        return nullptr;
    }
    return user;
}

bool UserManagement::LoginFromDialogTags()
{
    return Login(m_UserNameText->GetText(), PlainText(*m_PasswordText));
}

User* UserManagement::CheckFromDialogTags()
{
    return CheckCredentials(m_UserNameText->GetText(), PlainText(*m_PasswordText));
}

bool UserManagement::Logout(bool noScreenChange, bool automatic)
{
    if (m_Users == nullptr || m_Users->CurrentUser() == nullptr) {
        return true;
    }
    m_Users->ClearCurrentUser();
    if (!SetCurrentUserTagText("")) {
        return false;
    }
    if (m_CurrentGroupTag != nullptr) {
        m_CurrentGroupTag->Set(m_LoggedOutGroup);
    }
    if (m_LogoutScreen != NoScreen && !noScreenChange) {
        m_Services->ChangeScreen(m_LogoutScreen);
    }
    if (automatic) {
        m_Services->LogAutoLogout();
    } else {
        m_Services->LogUserLogout();
    }
    return true;
}

void UserManagement::ResetDialogTags(bool keepUserName)
{
    SetPlainText(*m_PasswordText, "");
    SetPlainText(*m_GroupNameText, "");
    if (m_Users != nullptr) {
        SetPlainText(m_Users->GetNewPasswordText(), "");
        SetPlainText(m_Users->GetConfirmPasswordText(), "");
        SetPlainText(m_Users->GetSelectedGroupText(), "");
    }
    if (!keepUserName) {
        SetPlainText(*m_UserNameText, "");
    }
}

Tag::ValueFormatter& UserManagement::LoginDialogTitle(const std::string& presetName)
{
    if (presetName.empty()) {
        SetPlainText(*m_LoginTitle, "User Login");
    } else {
        SetPlainText(*m_LoginTitle, "Login (User " + presetName + ")");
        SetUserNameText(presetName);
    }
    return *m_LoginTitle;
}

Tag::ValueFormatter& UserManagement::GroupsDialogTitle(const std::string& name)
{
    SetPlainText(*m_GroupsTitle, name.empty() ? "Groups of user" : "Groups of user " + name);
    return *m_GroupsTitle;
}

void UserManagement::SetUserNameText(const std::string& text)
{
    SetPlainText(*m_UserNameText, text);
}

void UserManagement::Shutdown()
{
    m_UserLanguage = false;
    Logout(true, true);
    if (m_CurrentGroupTag != nullptr) {
        m_Services->WriteValue(*m_CurrentGroupTag);
    }
    if (m_CurrentUserTag != nullptr) {
        m_Services->WriteValue(*m_CurrentUserTag);
    }
    if (m_Users != nullptr) {
        m_Users->DeleteAllUsers();
        UserAccounts::DestroyInstance();
        m_Users = nullptr;
    }
    if (m_Groups != nullptr) {
        m_Groups->Clear();
        TagGroupRights::DestroyInstance();
        m_Groups = nullptr;
    }
}

void UserLanguageCommand::Execute(UserManagement& management) const
{
    UserServicesAbs& services = management.Services();
    const bool changed = services.GetLanguage() != m_Language;
    services.SetLanguage(m_Language);
    UserList* users = management.GetUsers();
    if (users != nullptr && users->CurrentUser() != nullptr && management.IsUserLanguageEnabled()) {
        users->SetCurrentUserLanguage(m_Language);
    }
    if (changed && m_Redraw) {
        services.RebuildScreen();
    }
}

void UserLanguageCommand::Post(UserManagement& management, std::uint8_t language, bool redraw)
{
    const UserLanguageCommand command(language, redraw);
    management.Services().PostToGui([&management, command] { command.Execute(management); });
}

} // namespace Users
