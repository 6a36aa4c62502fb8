// Snapshots of users and groups for the selection lists of the user dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Users {

struct User;
class UserGroups;
class UserList;

// The selection-list model the list controls show: a number of rows of one or two columns.
// Each model copies what it lists when it is made and is not updated afterwards; rights are
// those of the user logged in at that moment (nobody: right 0 only).
class ListModel
{
public:
    virtual ~ListModel() = default;
    // "" for an index of -1, at or past the item count, or an unknown column.
    virtual const std::string& ItemText(int index, int column) const = 0;
    int ColumnCount() const { return m_Columns; }
    int ItemCount() const { return m_Count; }

protected:
    explicit ListModel(int columns) : m_Columns(columns) {}
    static const std::string& Empty();
    bool InRange(int index) const { return index >= 0 && index < m_Count; }

    int m_Columns;
    int m_Count = 0;
};

// Users over whose group the current user has the right, in name order; optionally only the
// locked ones.
class UserListModel final : public ListModel
{
public:
    UserListModel(const UserList& users, const UserGroups& groups, std::uint8_t right,
                  bool lockedOnly);
    const std::string& ItemText(int index, int column) const override;

private:
    std::vector<std::string> m_Names;
};

// The members of one group, in name order.
class MemberListModel final : public ListModel
{
public:
    MemberListModel(const UserList& users, std::uint16_t groupIndex);
    const std::string& ItemText(int index, int column) const override;

private:
    std::vector<std::string> m_Names;
};

// Every group name, sorted without regard to letter case.
class GroupListModel final : public ListModel
{
public:
    explicit GroupListModel(const UserGroups& groups);
    const std::string& ItemText(int index, int column) const override;

private:
    std::vector<std::string> m_Names;
};

// Users the current user may lock or unlock: column 0 "*" for a locked user, column 1 the name.
class LockedUserListModel final : public ListModel
{
public:
    LockedUserListModel(const UserList& users, const UserGroups& groups);
    const std::string& ItemText(int index, int column) const override;
    const std::vector<User*>& Users() const { return m_Users; }

private:
    std::vector<std::string> m_Names;
    std::vector<std::string> m_Marks;
    std::vector<User*> m_Users;
};

// Groups over which the current user has the right: column 0 "*" for the group the selected
// group text names exactly, column 1 the name.
class RightGroupListModel final : public ListModel
{
public:
    RightGroupListModel(const UserList& users, const UserGroups& groups, std::uint8_t right);
    const std::string& ItemText(int index, int column) const override;

private:
    std::vector<std::string> m_Names;
    std::vector<std::string> m_Marks;
};

} // namespace Users
