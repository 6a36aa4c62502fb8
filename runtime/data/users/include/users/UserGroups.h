// The user groups of the project: rights, administration table, login settings and tag rights.
#pragma once

#include <tags/Value.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Project {
class SectionStream;
}

namespace Tag {
class ValueManager;
}

namespace Users {

struct User;
class UserList;

// Rights bits of a group's rights byte.
enum Right : std::uint8_t
{
    RightNone = 0,
    RightCreate = 1,
    RightDelete = 2,
    RightLock = 4,
    RightMove = 8,
    RightChangePassword = 16,
};

// A per-group setting: absent, an owned constant, or a project tag read at each use.
class GroupSetting
{
public:
    bool IsPresent() const { return m_Value != nullptr; }
    bool IsTag() const { return m_IsTag; }
    // The current value as unsigned 32-bit; 0 when absent.
    std::uint32_t Get() const;
    Tag::Value* GetValue() const { return m_Value; }
    void SetConstant(std::uint32_t value);
    void SetTag(Tag::Value* tag);

private:
    Tag::Value::OwnedPtr m_Owned;
    Tag::Value* m_Value = nullptr;
    bool m_IsTag = false;
};

class UserGroup
{
public:
    enum SettingIndex
    {
        AutoLogout = 0,
        PasswordValidity = 1,
        MaxFailed = 2,
        ForcedChange = 3,
    };

    std::uint16_t index = 0;
    std::uint16_t number = 0;
    std::string name;
    std::array<GroupSetting, 4> settings;

    std::uint32_t AutoLogoutSeconds() const { return settings[AutoLogout].Get(); }
    bool HasPasswordValidity() const { return settings[PasswordValidity].IsPresent(); }
    std::uint32_t PasswordValidityDays() const { return settings[PasswordValidity].Get(); }
    // Low 8 bits; 0 when absent.
    std::uint8_t MaxFailedLogins() const;
    bool HasForcedChange() const { return settings[ForcedChange].IsPresent(); }
};

class UserGroups
{
public:
    static constexpr std::uint16_t NoIndex = 0xFFFF;
    using TextLookup = std::function<std::string(std::uint32_t)>;

    // The groups section at the offset. False, posting "Wrong file structure (user groups)", for
    // a section that does not lie inside the file or a group block whose index is not below the
    // group count. Unknown tags count as absent (settings) or are skipped (rights tags).
    bool ReadFromProject(Project::SectionStream& stream, std::uint32_t offset,
                         Tag::ValueManager& values, const TextLookup& texts);

    std::size_t Count() const { return m_Groups.size(); }
    // Exact byte comparison; NoIndex when none.
    std::uint16_t FindIndex(const std::string& name) const;
    const UserGroup* GetAt(std::uint32_t index) const;
    const UserGroup* FindByName(const std::string& name) const { return GetAt(FindIndex(name)); }

    bool HasRight(const User* user, const UserGroup* target, std::uint8_t right) const;
    bool HasAnyAdministrationRight(const User* user, std::uint8_t right) const;

    void SelectGroup(const UserGroup* group);
    void ClearSelectedGroup() { SelectGroup(nullptr); }
    const UserGroup* SelectedGroup() const { return m_Selected; }
    std::uint32_t AutoLogoutSeconds() const;

    // Counts a failed login of the user when his group limits them, locking at the limit.
    void RecordFailedLogin(UserList& users, User& user) const;
    // The tag of the group's auto-logout time read from the PLC through the reader; false for
    // an unknown group ("Refresh logout time failed") or a constant.
    bool RefreshAutoLogoutTag(const std::string& name,
                              const std::function<bool(Tag::Value&)>& read) const;

    void Clear();

    // The rights tags in table order; null for an unknown tag.
    const std::vector<Tag::Value*>& RightsTags() const { return m_RightsTags; }
    std::uint8_t RightsOf(std::uint32_t groupIndex) const;
    bool Administers(std::uint32_t groupIndex, std::uint32_t targetIndex) const;

private:
    void ApplyTagRights();

    std::vector<Tag::Value*> m_RightsTags;
    std::uint32_t m_TagWords = 0;
    std::vector<std::vector<std::uint32_t>> m_TagBits;
    std::vector<std::unique_ptr<UserGroup>> m_Groups;
    const UserGroup* m_Selected = nullptr;
    std::vector<std::uint8_t> m_Rights;
    std::vector<std::vector<std::uint8_t>> m_Administration;
};

} // namespace Users

namespace Users::TagGroupRights {
// The process-wide groups.
UserGroups* Instance();
void DestroyInstance();
} // namespace Users::TagGroupRights
