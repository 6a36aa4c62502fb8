// The users of the project in memory: who is logged in, and every change to a user with the
// password policy, written at once into the user file and the event log.
#pragma once

#include <users/User.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RuntimeAbs;

namespace Project {
class SectionStream;
}

namespace Tag {
class ValueFormatter;
class ValueManager;
} // namespace Tag

namespace Users {

class UserFile;
class UserGroup;
class UserGroups;
class UserManagement;
class UserServicesAbs;

// Byte-wise after ASCII lower-casing, a prefix first: names are unique regardless of case.
struct NameLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

class UserList
{
public:
    static constexpr std::uint16_t NoScript = 0xFFFF;
    static constexpr std::size_t MaxNameUnits = 20;

    UserList();
    ~UserList();
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Binds the neighbours and creates the seven dialog texts.
    void Attach(UserManagement& management, UserGroups& groups, UserFile& file,
                const std::string& projectFilePath);
    // The project file whose dynamic-password section is rewritten after a deletion.
    void SetProjectFilePath(const std::string& path) { m_ProjectFilePath = path; }
    // Offsets 0, 18 and 20 of the user-management settings block.
    void SetSettings(std::uint16_t settingsValue, std::uint16_t forcedChangeDialog,
                     std::uint16_t minimumLength);

    // Always true: no groups, or a user file that cannot be opened, load nobody; a file whose
    // header cannot be read or whose records do not lie inside it loads nobody and posts
    // "Cannot read user data file" with the file's name.
    bool LoadUsers(const RuntimeAbs& runtime);
    // Users already in the user file object (tools and tests).
    bool LoadUsersFromOpenFile();
    // False, after switching tag logging off for every tag of the section, when an entry names
    // no user.
    bool ReadDynamicPasswordSettings(Project::SectionStream& stream, std::uint32_t offset,
                                     Tag::ValueManager& values);

    User* FindUser(const std::string& name) const;
    User* FindUserById(std::uint32_t recordIndex) const;
    std::size_t Count() const { return m_Users.size(); }
    // In name order; -1 / null past the end.
    std::int64_t UserIdAt(std::size_t i) const;
    User* UserAt(std::size_t i) const;

    Tag::ValueFormatter& GetSelectedGroupText() const { return *m_SelectedGroupText; }
    Tag::ValueFormatter& GetNewPasswordText() const { return *m_NewPasswordText; }
    Tag::ValueFormatter& GetConfirmPasswordText() const { return *m_ConfirmPasswordText; }
    Tag::ValueFormatter& GetPasswordDialogTitle() const { return *m_PasswordTitle; }
    Tag::ValueFormatter& GetChangeGroupDialogTitle() const { return *m_ChangeGroupTitle; }
    Tag::ValueFormatter& GetCreateUserDialogTitle() const { return *m_CreateUserTitle; }
    Tag::ValueFormatter& GetDeleteUserDialogTitle() const { return *m_DeleteUserTitle; }

    std::vector<std::uint32_t> CollectGroupMembers(std::uint16_t groupIndex) const;
    std::vector<User*> CollectLockedUsers(std::uint8_t right) const;
    void DeleteAllUsers();

    bool SetCurrentUser(User* user);
    void ClearCurrentUser();
    User* CurrentUser() const { return m_Current; }
    bool ApplyUserLanguage();
    bool SetCurrentUserLanguage(std::uint8_t language);
    void ResetFailedLogins(User& user);
    void RegisterFailedLogin(User& user, bool lockNow);
    bool IsPasswordChangeDue(User* user);

    bool CreateUser(const std::string& name, const std::string& password, const UserGroup* group);
    bool CreateFromDialog();
    bool ChangePassword(User* user, const std::string& newPassword, bool rightsChecked);
    bool ChangePasswordFromDialog(bool rightsChecked);
    bool ChangeOwnPasswordFromDialog() { return ChangePasswordFromDialog(true); }
    bool Lock(User* user, bool silent);
    bool Unlock(User* user);
    bool UnlockCurrentSelection();
    bool DeleteUser(const std::string& name);
    bool DeleteSelectedUser();
    bool ChangeGroup(User* user, const UserGroup* group);
    const UserGroup* SelectedGroup() const;
    bool ChangeGroupOfSelectedUser();
    Tag::ValueFormatter* SetPasswordDialogTitle(const std::string& name, bool own);
    bool WriteDynamicPasswordTable();

    void SetScriptAfterPasswordChange(std::uint16_t script) { m_ScriptAfterChange = script; }
    std::uint16_t GetScriptAfterPasswordChange() const { return m_ScriptAfterChange; }
    std::uint16_t GetForcedChangeDialog() const { return m_ForcedChangeDialog; }
    std::uint16_t GetMinimumPasswordLength() const { return m_MinimumLength; }
    std::uint16_t GetSettingsValue() const { return m_SettingsValue; }
    std::uint16_t GetDynamicPasswordCount() const { return m_DynamicCount; }
    UserFile& GetFile() const { return *m_File; }

private:
    void ReportUnreadableFile() const;
    UserServicesAbs& Services() const;
    bool HasRight(const UserGroup* target, std::uint8_t right) const;
    std::string DialogUserName() const;
    void PostLanguage(std::uint8_t language);
    std::vector<User*> InNameOrder() const;

    std::uint16_t m_SettingsValue = 0;
    std::uint16_t m_ForcedChangeDialog = 0;
    std::uint16_t m_ScriptAfterChange = NoScript;
    std::uint16_t m_MinimumLength = 0;
    std::uint16_t m_DynamicCount = 0;
    std::uint32_t m_DynamicOffset = 0;
    User* m_Current = nullptr;
    std::unique_ptr<Tag::ValueFormatter> m_PasswordTitle;
    std::unique_ptr<Tag::ValueFormatter> m_ChangeGroupTitle;
    std::unique_ptr<Tag::ValueFormatter> m_CreateUserTitle;
    std::unique_ptr<Tag::ValueFormatter> m_DeleteUserTitle;
    std::unique_ptr<Tag::ValueFormatter> m_SelectedGroupText;
    std::unique_ptr<Tag::ValueFormatter> m_NewPasswordText;
    std::unique_ptr<Tag::ValueFormatter> m_ConfirmPasswordText;
    UserManagement* m_Management = nullptr;
    UserGroups* m_Groups = nullptr;
    UserFile* m_File = nullptr;
    std::string m_ProjectFilePath;
    std::map<std::string, std::unique_ptr<User>, NameLess> m_Users;
};

// The process-wide user list.
namespace UserAccounts {
UserList* Instance();
void DestroyInstance();
} // namespace UserAccounts

} // namespace Users
