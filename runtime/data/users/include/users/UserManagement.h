// The process-wide login controller: login settings, dialog texts, the current-user and
// current-group tags, login, credential checks and logout.
#pragma once

#include <users/PasswordDigest.h>

#include <cstdint>
#include <memory>
#include <string>

class Runtime;

namespace Project {
class SectionStream;
}

namespace Tag {
class Value;
class ValueFormatter;
class ValueManager;
} // namespace Tag

namespace Users {

struct User;
class UserGroups;
class UserList;
class UserServicesAbs;

class UserManagement
{
public:
    static constexpr std::size_t SettingsSize = 28;
    static constexpr std::uint16_t NoScreen = 0xFFFF;

    enum class Verdict
    {
        Right,
        Wrong,
        // The dynamic password could not be read from the PLC: nothing was compared.
        Unread,
    };

    static UserManagement* Instance();
    // Whether the process has one now; Instance would make one.
    static bool Exists();
    // Shutdown, then the object goes.
    static void DestroyInstance();

    UserManagement();
    ~UserManagement();
    UserManagement(const UserManagement&) = delete;
    UserManagement& operator=(const UserManagement&) = delete;

    // Null restores the defaults (no PLC, no event log, no GUI, no scripts).
    void SetServices(std::shared_ptr<UserServicesAbs> services);
    UserServicesAbs& Services() const { return *m_Services; }

    // Binds the process-wide user list, groups and user file.
    void Attach(Runtime& runtime);
    // The 28-byte settings block; false, changing nothing, when it does not lie inside the file.
    bool ReadSettings(Project::SectionStream& stream, std::uint32_t offset,
                      Tag::ValueManager& values);

    bool Login(const std::string& name, const std::string& password);
    // The user when name and password are right and he is not locked; null otherwise.
    User* CheckCredentials(const std::string& name, const std::string& password);
    bool LoginFromDialogTags();
    User* CheckFromDialogTags();
    bool Logout(bool noScreenChange, bool automatic);
    void ResetDialogTags(bool keepUserName);
    Tag::ValueFormatter& LoginDialogTitle(const std::string& presetName);
    Tag::ValueFormatter& GroupsDialogTitle(const std::string& name);
    void SetUserNameText(const std::string& text);
    Verdict VerifyPassword(User& user, const std::string& password);
    void Shutdown();

    static std::optional<Digest> ComputePasswordDigest(std::uint32_t keyIndex,
                                                       const std::string& password)
    {
        return Users::ComputePasswordDigest(keyIndex, password);
    }
    static bool DigestEquals(const Digest& a, const Digest& b) { return Users::DigestEquals(a, b); }

    Tag::ValueFormatter& GetUserNameText() const { return *m_UserNameText; }
    Tag::ValueFormatter& GetPasswordText() const { return *m_PasswordText; }
    Tag::ValueFormatter& GetGroupNameText() const { return *m_GroupNameText; }
    Tag::ValueFormatter& GetLoginTitle() const { return *m_LoginTitle; }
    Tag::ValueFormatter& GetGroupsTitle() const { return *m_GroupsTitle; }

    bool IsUserLanguageEnabled() const { return m_UserLanguage; }
    bool GetSettingsFlagBit1() const { return m_FlagBit1; }
    std::uint16_t GetLogoutScreen() const { return m_LogoutScreen; }
    std::int32_t GetLoggedOutGroupValue() const { return m_LoggedOutGroup; }
    std::uint16_t GetActionDialogA() const { return m_DialogA; }
    std::uint16_t GetActionDialogB() const { return m_DialogB; }
    std::uint8_t GetSettingsByte() const { return m_SettingsByte; }
    Tag::Value* GetCurrentUserTag() const { return m_CurrentUserTag; }
    Tag::Value* GetCurrentGroupTag() const { return m_CurrentGroupTag; }
    UserList* GetUsers() const { return m_Users; }
    UserGroups* GetGroups() const { return m_Groups; }

private:
    bool SetCurrentUserTagText(const std::string& text);

    Tag::Value* m_CurrentUserTag = nullptr;
    Tag::Value* m_CurrentGroupTag = nullptr;
    std::unique_ptr<Tag::ValueFormatter> m_UserNameText;
    std::unique_ptr<Tag::ValueFormatter> m_PasswordText;
    std::unique_ptr<Tag::ValueFormatter> m_GroupNameText;
    std::unique_ptr<Tag::ValueFormatter> m_LoginTitle;
    std::unique_ptr<Tag::ValueFormatter> m_GroupsTitle;
    bool m_UserLanguage = false;
    bool m_FlagBit1 = false;
    std::uint16_t m_LogoutScreen = 0;
    std::int32_t m_LoggedOutGroup = 0;
    std::uint16_t m_DialogA = 0;
    std::uint16_t m_DialogB = 0;
    std::uint8_t m_SettingsByte = 0;
    UserGroups* m_Groups = nullptr;
    UserList* m_Users = nullptr;
    std::shared_ptr<UserServicesAbs> m_Services;
};

// A GUI kit command: switches the display language and, while a user is logged in with user
// languages enabled, stores it in him; a changed language with redraw rebuilds the screen.
class UserLanguageCommand
{
public:
    UserLanguageCommand(std::uint8_t language, bool redraw) : m_Language(language), m_Redraw(redraw)
    {}
    void Execute(UserManagement& management) const;
    // Queued for the GUI thread through the services.
    static void Post(UserManagement& management, std::uint8_t language, bool redraw);

private:
    std::uint8_t m_Language;
    bool m_Redraw;
};

} // namespace Users
