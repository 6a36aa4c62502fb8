#include <users/UserListModels.h>

#include "DialogText.h"

#include <users/UserGroups.h>
#include <users/UserList.h>

#include <algorithm>

namespace Users {
namespace {

std::vector<std::string> SortedGroupNames(const UserGroups& groups, const UserList* users,
                                          std::uint8_t right)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < groups.Count(); ++i) {
        const UserGroup* group = groups.GetAt(i);
        if (group != nullptr &&
            (users == nullptr || groups.HasRight(users->CurrentUser(), group, right))) {
            names.push_back(group->name);
        }
    }
    std::sort(names.begin(), names.end(), NameLess());
    return names;
}

const std::string& At(const std::vector<std::string>& texts, int index)
{
    return texts[static_cast<std::size_t>(index)];
}

} // namespace

const std::string& ListModel::Empty()
{
    static const std::string empty;
    return empty;
}

UserListModel::UserListModel(const UserList& users, const UserGroups& groups, std::uint8_t right,
                             bool lockedOnly)
    : ListModel(1)
{
    if (lockedOnly) {
        for (const User* user : users.CollectLockedUsers(right)) {
            m_Names.push_back(user->name);
        }
    } else {
        for (std::size_t i = 0; i < users.Count(); ++i) {
            const User* user = users.UserAt(i);
            if (groups.HasRight(users.CurrentUser(), user->group, right)) {
                m_Names.push_back(user->name);
            }
        }
    }
    m_Count = static_cast<int>(m_Names.size());
}

const std::string& UserListModel::ItemText(int index, int column) const
{
    return InRange(index) && column == 0 ? At(m_Names, index) : Empty();
}

MemberListModel::MemberListModel(const UserList& users, std::uint16_t groupIndex) : ListModel(1)
{
    for (const std::uint32_t id : users.CollectGroupMembers(groupIndex)) {
        if (const User* user = users.FindUserById(id)) {
            m_Names.push_back(user->name);
        }
    }
    m_Count = static_cast<int>(m_Names.size());
}

const std::string& MemberListModel::ItemText(int index, int column) const
{
    return InRange(index) && column == 0 ? At(m_Names, index) : Empty();
}

GroupListModel::GroupListModel(const UserGroups& groups)
    : ListModel(1), m_Names(SortedGroupNames(groups, nullptr, RightNone))
{
    m_Count = static_cast<int>(m_Names.size());
}

const std::string& GroupListModel::ItemText(int index, int column) const
{
    return InRange(index) && column == 0 ? At(m_Names, index) : Empty();
}

LockedUserListModel::LockedUserListModel(const UserList& users, const UserGroups& groups)
    : ListModel(2)
{
    for (std::size_t i = 0; i < users.Count(); ++i) {
        User* user = users.UserAt(i);
        if (groups.HasRight(users.CurrentUser(), user->group, RightLock)) {
            m_Users.push_back(user);
            m_Names.push_back(user->name);
            m_Marks.push_back(user->locked ? "*" : "");
        }
    }
    m_Count = static_cast<int>(m_Names.size());
}

const std::string& LockedUserListModel::ItemText(int index, int column) const
{
    if (!InRange(index)) {
        return Empty();
    }
    return column == 1 ? At(m_Names, index) : column == 0 ? At(m_Marks, index) : Empty();
}

RightGroupListModel::RightGroupListModel(const UserList& users, const UserGroups& groups,
                                         std::uint8_t right)
    : ListModel(2), m_Names(SortedGroupNames(groups, &users, right))
{
    const std::string selected = detail::PlainText(users.GetSelectedGroupText());
    for (const std::string& name : m_Names) {
        m_Marks.push_back(name == selected ? "*" : "");
    }
    m_Count = static_cast<int>(m_Names.size());
}

const std::string& RightGroupListModel::ItemText(int index, int column) const
{
    if (!InRange(index)) {
        return Empty();
    }
    return column == 1 ? At(m_Names, index) : column == 0 ? At(m_Marks, index) : Empty();
}

} // namespace Users
