/*
 * Holds the users in a map ordered by name, tracks who is logged in and carries out account
 * changes, many of them fed from dialog texts. Lock, group and password changes share one path:
 * check the right through UserGroups, alter the User in memory, write it through UserFile and
 * restore the old state if the write fails. Attach must come first, because it sets the borrowed
 * objects and creates the dialog texts. Users point to groups owned by UserGroups, so those must
 * outlive the references. Record indices tie a user to the file and to the dynamic password table,
 * so deleting a user renumbers both.
 */
#include <users/UserList.h>

#include "DialogText.h"

#include <users/UserFile.h>
#include <users/UserGroups.h>
#include <users/UserManagement.h>
#include <users/UserServices.h>

#include <project/SectionStream.h>
#include <services/AtomicFile.h>
#include <services/SystemMessages.h>
#include <tags/StringValue.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Users {
namespace {

using detail::PlainText;
using detail::SetPlainText;

constexpr const char* WriteFailed = "Cannot write to user data file";
constexpr const char* TooLong = "Password is too long. Type at most 27 characters";
constexpr const char* NameTooLong = "The username may have at most 20 characters";
constexpr const char* NameRule = "The username has to start with '_' or letter and contain only "
                                 "'_' and letters [a-zA-Z] and numbers [0-9]";

std::unique_ptr<UserList> g_Instance;

// Folds ASCII letters only, independent of the locale: 'A' (65) becomes 97, while bytes above 127
// stay as they are. The unsigned result keeps those bytes sorted after the letters.
unsigned char Lower(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "^[a-zA-Z_][A-Za-z0-9_]*$"
bool FollowsNameRule(const std::string& name)
{
    if (name.empty() || !(IsLetter(name[0]) || name[0] == '_')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

// Gives null both for a missing tag and for one of another type, so callers need a single check
// before they use the text.
Tag::StringValue* AsString(Tag::Value* value)
{
    return value != nullptr && value->IsString() ? static_cast<Tag::StringValue*>(value) : nullptr;
}

} // namespace

// Under this order "Anna" and "ANNA" are equivalent, as neither is less than the other; a map that
// uses it holds one of them at most.
bool NameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

UserList::UserList() = default;
UserList::~UserList() = default;

// The three objects are borrowed and must stay alive as long as this list uses them. The path is
// kept for WriteDynamicPasswordTable, which rewrites a part of the project file.
void UserList::Attach(UserManagement& management, UserGroups& groups, UserFile& file,
                      const std::string& projectFilePath)
{
    m_Management = &management;
    m_Groups = &groups;
    m_File = &file;
    m_ProjectFilePath = projectFilePath;
    m_PasswordTitle = detail::MakeDialogText(255);
    m_ChangeGroupTitle = detail::MakeDialogText(255, false, "Change group of user");
    m_CreateUserTitle = detail::MakeDialogText(255, false, "Create User Account");
    m_DeleteUserTitle = detail::MakeDialogText(255, false, "Delete User Account");
    m_SelectedGroupText = detail::MakeDialogText(255);
    m_NewPasswordText = detail::MakeDialogText(255, true);
    m_ConfirmPasswordText = detail::MakeDialogText(255, true);
}

void UserList::SetSettings(std::uint16_t settingsValue, std::uint16_t forcedChangeDialog,
                           std::uint16_t minimumLength)
{
    m_SettingsValue = settingsValue;
    m_ForcedChangeDialog = forcedChangeDialog;
    m_MinimumLength = minimumLength;
}

UserServicesAbs& UserList::Services() const
{
    return m_Management->Services();
}

// Returns true on each path, even when the file is missing or damaged; a damaged file shows up as
// a system message, not in the result. Without groups the file is not opened at all.
bool UserList::LoadUsers(const RuntimeAbs& runtime)
{
    if (m_Groups == nullptr || m_Groups->Count() == 0) {
        return true;
    }
    if (!m_File->Open(runtime)) {
        // Without a word every login would fail as a wrong password.
        if (m_File->IsDamaged()) {
            ReportUnreadableFile();
        }
        return true;
    }
    return LoadUsersFromOpenFile();
}

void UserList::ReportUnreadableFile() const
{
    SystemMessage::PostError("Cannot read user data file '" + m_File->LivePath() + "'");
}

bool UserList::LoadUsersFromOpenFile()
{
    std::vector<StoredUser> stored;
    if (!m_File->ReadUsers(stored)) {
        // Changes would be written into a damaged file: none are made until it is replaced.
        m_File->Close();
        ReportUnreadableFile();
        return true;
    }
    for (StoredUser& entry : stored) {
        auto user = std::make_unique<User>(std::move(entry.user));
        // A negative index means no group, and an index that GetAt does not find ends up the same
        // way. HasRight then refuses this user all but RightNone.
        user->group = entry.groupIndex >= 0 ? m_Groups->GetAt(entry.groupIndex) : nullptr;
        // Copied first, because the user is moved away in the same call that needs the key. If the
        // name is already in the map, emplace keeps the earlier entry.
        const std::string name = user->name;
        m_Users.emplace(name, std::move(user));
    }
    return true;
}

// The table has a 16-bit count in its first two bytes and 8-byte records from byte 4: the user's
// record index, then the tag id. Record 2 thus starts at byte 20. Users must be loaded before this
// runs, since records are matched to them by index. Offset and count are remembered so that
// WriteDynamicPasswordTable can write the table back in place.
bool UserList::ReadDynamicPasswordSettings(Project::SectionStream& stream, std::uint32_t offset,
                                           Tag::ValueManager& values)
{
    m_DynamicOffset = offset;
    std::uint8_t head[4];
    std::vector<std::uint8_t> entries;
    if (!stream.ReadAt(offset, head, sizeof head) ||
        !stream.ReadRecords(offset + 4ull, Project::Le16(head), 8, entries)) {
        Project::ReportWrongStructure("dynamic passwords");
        return false;
    }
    const std::uint16_t count = Project::Le16(head);
    m_DynamicCount = count;
    bool resolved = true;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint32_t recordIndex = Project::Le32(entries.data() + 8 * i);
        const std::uint32_t tagId = Project::Le32(entries.data() + 8 * i + 4);
        Tag::Value* tag = values.Find(tagId);
        // A password tag must never reach the event log, whether its user is found or not.
        if (tag != nullptr) {
            tag->SetLogChanges(false);
        }
        User* user = FindUserById(recordIndex);
        // An entry without its user does not stop the others from being resolved; it only turns
        // the overall result to false.
        if (user == nullptr) {
            resolved = false;
            continue;
        }
        user->dynamicPasswordTagId = tagId;
        user->dynamicPasswordTag = tag;
    }
    if (!resolved) {
        SystemMessage::PostError("There is a problem resolving the dynamic password."
                                 "                 The user login might not work.");
    }
    return resolved;
}

// The pointer is borrowed from the map and ends with the deletion of the user.
User* UserList::FindUser(const std::string& name) const
{
    const auto found = m_Users.find(name);
    return found != m_Users.end() ? found->second.get() : nullptr;
}

// The map is keyed by name, so this scans it. Record indices can change in DeleteUser; don't keep
// one across a deletion.
User* UserList::FindUserById(std::uint32_t recordIndex) const
{
    for (const auto& [name, user] : m_Users) {
        if (user->recordIndex == recordIndex) {
            return user.get();
        }
    }
    return nullptr;
}

std::vector<User*> UserList::InNameOrder() const
{
    std::vector<User*> users;
    for (const auto& [name, user] : m_Users) {
        users.push_back(user.get());
    }
    return users;
}

// The wide signed type leaves room for -1 beside the full range of 32-bit record indices.
std::int64_t UserList::UserIdAt(std::size_t i) const
{
    const User* user = UserAt(i);
    return user != nullptr ? static_cast<std::int64_t>(user->recordIndex) : -1;
}

// Positions follow the name order, so they shift when a user is added or deleted. The walk starts
// at the first entry, which makes a loop over all positions slower than InNameOrder.
User* UserList::UserAt(std::size_t i) const
{
    if (i >= m_Users.size()) {
        return nullptr;
    }
    return std::next(m_Users.begin(), static_cast<std::ptrdiff_t>(i))->second.get();
}

std::vector<std::uint32_t> UserList::CollectGroupMembers(std::uint16_t groupIndex) const
{
    std::vector<std::uint32_t> members;
    for (const User* user : InNameOrder()) {
        if (user->group != nullptr && user->group->index == groupIndex) {
            members.push_back(user->recordIndex);
        }
    }
    return members;
}

// With RightNone all locked users are listed; with another right, just those whose group the
// current user may administer with it.
std::vector<User*> UserList::CollectLockedUsers(std::uint8_t right) const
{
    std::vector<User*> locked;
    for (User* user : InNameOrder()) {
        if (user->locked && (right == RightNone || HasRight(user->group, right))) {
            locked.push_back(user);
        }
    }
    return locked;
}

// The current user is forgotten first, as m_Current points into the map. Only memory is emptied;
// the file is not touched.
void UserList::DeleteAllUsers()
{
    m_Current = nullptr;
    m_Users.clear();
}

// Asks on behalf of the logged-in user. With nobody logged in, UserGroups grants nothing but
// RightNone.
bool UserList::HasRight(const UserGroup* target, std::uint8_t right) const
{
    return m_Groups != nullptr && m_Groups->HasRight(m_Current, target, right);
}

std::string UserList::DialogUserName() const
{
    return PlainText(m_Management->GetUserNameText());
}

void UserList::PostLanguage(std::uint8_t language)
{
    UserLanguageCommand::Post(*m_Management, language, true);
}

// Selecting the group also switches the rights tags. The user's language is not applied here but
// in ApplyUserLanguage. A null user acts as a logout and returns false.
bool UserList::SetCurrentUser(User* user)
{
    if (user == nullptr) {
        ClearCurrentUser();
        return false;
    }
    m_Current = user;
    m_Groups->SelectGroup(user->group);
    return true;
}

void UserList::ClearCurrentUser()
{
    // Cleared before the language command runs, so that it does not store the configured
    // language in the user who leaves.
    m_Current = nullptr;
    if (m_Groups != nullptr) {
        m_Groups->ClearSelectedGroup();
    }
    if (m_Management->IsUserLanguageEnabled()) {
        PostLanguage(Services().ConfiguredLanguage());
    }
}

// False means that nobody is logged in; with user languages disabled the result is still true.
bool UserList::ApplyUserLanguage()
{
    if (m_Current == nullptr) {
        return false;
    }
    if (m_Management->IsUserLanguageEnabled()) {
        PostLanguage(m_Current->language);
    }
    return true;
}

bool UserList::SetCurrentUserLanguage(std::uint8_t language)
{
    if (m_Current == nullptr) {
        return false;
    }
    m_Current->language = language;
    return m_File->WriteLanguage(*m_Current);
}

// Leaves the locked flag alone; a locked user is released by Unlock.
void UserList::ResetFailedLogins(User& user)
{
    user.failedLogins = 0;
    m_File->WriteFailedLogins(user);
}

// The new count is written at once, before the question of locking, so that failures are also
// stored while the limit is not reached. The caller decides on locking, as RecordFailedLogin does
// from the group's limit.
void UserList::RegisterFailedLogin(User& user, bool lockNow)
{
    ++user.failedLogins;
    m_File->WriteFailedLogins(user);
    if (!lockNow) {
        return;
    }
    // A locked user may not stay logged in, so the session ends before the flag is set.
    if (&user == m_Current) {
        m_Management->Logout(true, false);
    }
    user.locked = true;
    // The log entry depends on the write, but the lock in memory and the message do not.
    if (m_File->WriteFlags(user)) {
        Services().LogLockUser(user.name);
    }
    SystemMessage::PostAccountLocked();
}

// A change is due for one of two reasons, checked in this order: the group forces a change and the
// user has not made one yet, or the password has outlived the group's validity period.
bool UserList::IsPasswordChangeDue(User* user)
{
    if (user == nullptr || user->group == nullptr) {
        return false;
    }
    if (user->group->HasForcedChange() && !user->passwordChanged) {
        return true;
    }
    if (!user->group->HasPasswordValidity()) {
        return false;
    }
    const unsigned today = Services().Today();
    // Day 0 stands for a day not yet recorded. The period then starts today, instead of counting
    // from day 0 and expiring at once.
    if (user->passwordDay == 0) {
        user->passwordDay = today;
        return false;
    }
    // A password from day 100 with a validity of 30 days is due from day 130 on. The difference is
    // unsigned: if the clock is set back before the stored day, it becomes very large and the
    // password counts as expired.
    if (static_cast<std::uint32_t>(today - user->passwordDay) >=
        user->group->PasswordValidityDays()) {
        SystemMessage::PostPasswordExpired();
        return true;
    }
    return false;
}

// All checks run before anything is changed, and their order decides which message is shown. The
// user enters the map only after the file has taken the record, so a failed write leaves no
// account behind.
bool UserList::CreateUser(const std::string& name, const std::string& password,
                          const UserGroup* group)
{
    if (name.empty()) {
        SystemMessage::PostUsernameEmpty();
        return false;
    }
    if (password.empty()) {
        SystemMessage::PostPasswordEmpty();
        return false;
    }
    if (!HasRight(group, RightCreate)) {
        SystemMessage::PostNoPermissionCreateUserInGroup(group != nullptr ? group->name : "");
        return false;
    }
    if (m_File->Header().userCount >= m_File->Header().maxUsers) {
        SystemMessage::PostUserLimitReached();
        return false;
    }
    if (FindUser(name) != nullptr) {
        SystemMessage::PostUserExists(name);
        return false;
    }
    if (!FollowsNameRule(name)) {
        SystemMessage::PostError(NameRule);
        return false;
    }
    // The file keeps 20 units: a longer name could not log in after the next start.
    if (NameUnits(name) > MaxNameUnits) {
        SystemMessage::PostError(NameTooLong);
        return false;
    }
    if (!IsDigestibleLength(password)) {
        SystemMessage::PostError(TooLong);
        return false;
    }
    // The length is taken in bytes, as ChangePassword does, so both apply the same minimum.
    if (password.size() < m_MinimumLength) {
        SystemMessage::PostPasswordTooShort(m_MinimumLength);
        return false;
    }
    // New digests are made with key index 1, which is stored with the user so that later
    // comparisons use the same key.
    const std::optional<Digest> digest = ComputePasswordDigest(1, password);
    if (!digest) {
        SystemMessage::PostError(TooLong);
        return false;
    }
    auto user = std::make_unique<User>();
    // The count before the append is the index of the new record: with 5 records in the file, the
    // user gets index 5.
    user->recordIndex = m_File->Header().recordCount;
    user->name = name;
    user->keyIndex = 1;
    user->digest = *digest;
    user->group = group;
    user->historyDepth = m_File->Header().historyDepth;
    // Starts with one empty slot per remembered password. ChangePassword stops its search at the
    // first empty slot, so a new user has no history to match.
    user->history.assign(user->historyDepth, HistorySlot{});
    user->validityApplies = group != nullptr && group->HasPasswordValidity();
    user->language = Services().GetLanguage();
    if (!m_File->IsOpen() || !m_File->AppendUser(*user)) {
        SystemMessage::PostError(WriteFailed);
        return false;
    }
    m_Users.emplace(name, std::move(user));
    SystemMessage::PostCreateUserSucceeded(name);
    Services().LogNewUser(name);
    return true;
}

// SelectedGroup posts its own message, so a missing group just returns here.
bool UserList::CreateFromDialog()
{
    if (PlainText(*m_NewPasswordText) != PlainText(*m_ConfirmPasswordText)) {
        SystemMessage::PostPasswordConfirmMismatch();
        return false;
    }
    const UserGroup* group = SelectedGroup();
    if (group == nullptr) {
        return false;
    }
    return CreateUser(DialogUserName(), PlainText(*m_NewPasswordText), group);
}

// Handles two kinds of user: one whose password is kept as a digest, and one whose password is the
// text of a tag. After the checks the live user is altered directly, and a full copy brings back
// the old state if a later step fails.
bool UserList::ChangePassword(User* user, const std::string& newPassword, bool rightsChecked)
{
    // Taken out at the start, so that a refused change does not leave the script waiting for some
    // later one. It runs only after the change has been stored.
    const std::uint16_t script = std::exchange(m_ScriptAfterChange, NoScript);
    if (user == nullptr) {
        return false;
    }
    // A user's own password needs no right: else a forced change after login could never end.
    if (!rightsChecked && user != m_Current && !HasRight(user->group, RightChangePassword)) {
        SystemMessage::PostNoPermissionChangePasswordOfUser(user->name);
        return false;
    }
    if (newPassword.size() < m_MinimumLength) {
        SystemMessage::PostPasswordTooShort(m_MinimumLength);
        return false;
    }
    if (!IsDigestibleLength(newPassword)) {
        SystemMessage::PostError(TooLong);
        return false;
    }
    // Uses the user's present key, because digests can be compared only when both come from the
    // same key.
    const std::optional<Digest> digest = ComputePasswordDigest(user->keyIndex, newPassword);
    Tag::StringValue* tag = nullptr;
    if (user->dynamicPassword) {
        tag = AsString(user->dynamicPasswordTag);
        if (tag == nullptr) {
            SystemMessage::PostError("Failure: Cannot read dynamic password tag");
            return false;
        }
        if (SecretEquals(tag->GetText(), newPassword)) {
            SystemMessage::PostPasswordNotChanged();
            return false;
        }
    } else if (digest && DigestEquals(*digest, user->digest)) {
        SystemMessage::PostPasswordNotChanged();
        return false;
    }
    // Copied before the history is read, so that restoring also undoes the changes to the history.
    const User before = *user;
    const std::uint8_t depth = m_File->Header().historyDepth;
    if (depth != 0) {
        m_File->ReadHistory(*user);
        // The slots are filled from the front, so the first empty one ends the search.
        for (const HistorySlot& slot : user->history) {
            if (slot.IsEmpty()) {
                break;
            }
            // A slot may have been made with another key. If the user has key 1 and the slot key
            // 2, the new password is digested again with key 2; with equal keys the digest from
            // above is reused.
            const std::optional<Digest> old =
                slot.keyIndex == user->keyIndex ? digest
                                                : ComputePasswordDigest(slot.keyIndex, newPassword);
            if (old && DigestEquals(*old, slot.digest)) {
                *user = before;
                SystemMessage::PostPasswordInHistory();
                return false;
            }
        }
    }
    std::string oldText;
    if (tag != nullptr) {
        oldText = tag->GetText();
        // The tag holds the password itself, so its digest is made here to enter the history. An
        // old text that yields no digest is left out, and the change goes on.
        if (depth != 0) {
            if (const std::optional<Digest> old = ComputePasswordDigest(1, oldText)) {
                user->PushHistory(1, *old);
            }
        }
        tag->SetText(newPassword);
    } else {
        // A changed password is stored under key index 1, whichever key the user had before. If
        // that was already 1, the digest from above is reused.
        const std::optional<Digest> fresh =
            user->keyIndex == 1 ? digest : ComputePasswordDigest(1, newPassword);
        if (!fresh) {
            *user = before;
            SystemMessage::PostError(TooLong);
            return false;
        }
        user->SetDigest(1, *fresh);
    }
    // These two fields feed IsPasswordChangeDue: the flag ends the forced change, and the day
    // restarts the validity period.
    user->passwordChanged = true;
    user->passwordDay = Services().Today();
    if (!m_File->WritePasswordChange(*user)) {
        // The change is not made: the old password stays valid here and after a restart.
        *user = before;
        if (tag != nullptr) {
            tag->SetText(oldText);
        }
        SystemMessage::PostError(WriteFailed);
        return false;
    }
    SystemMessage::PostChangePasswordSucceeded(user->name);
    Services().LogChangePassword(user->name);
    if (script != NoScript) {
        Services().RunScript(script);
    }
    return true;
}

// ChangePassword is what takes the pending script, so each return before that call has to drop it
// here. Otherwise the script would run after the next successful change, perhaps of another user.
bool UserList::ChangePasswordFromDialog(bool rightsChecked)
{
    const std::string name = DialogUserName();
    if (name.empty()) {
        m_ScriptAfterChange = NoScript;
        SystemMessage::PostUsernameEmpty();
        return false;
    }
    User* user = FindUser(name);
    if (user == nullptr) {
        m_ScriptAfterChange = NoScript;
        SystemMessage::PostUserNotFound(name);
        return false;
    }
    const std::string password = PlainText(*m_NewPasswordText);
    if (password != PlainText(*m_ConfirmPasswordText)) {
        m_ScriptAfterChange = NoScript;
        SystemMessage::PostPasswordConfirmMismatch();
        return false;
    }
    return ChangePassword(user, password, rightsChecked);
}

// Silent mode skips the check for the active user, the right check and the success message. A
// failed write is still reported and a lock still logged.
bool UserList::Lock(User* user, bool silent)
{
    if (user == nullptr) {
        return false;
    }
    if (!silent) {
        if (user == m_Current) {
            SystemMessage::PostCannotLockActiveUser();
            return false;
        }
        if (!HasRight(user->group, RightLock)) {
            SystemMessage::PostNoPermissionLockUser(user->name);
            return false;
        }
    }
    // The previous value is kept rather than assumed to be false, since the user may already be
    // locked.
    const bool was = user->locked;
    user->locked = true;
    if (!m_File->WriteFlags(*user)) {
        user->locked = was;
        SystemMessage::PostError(WriteFailed);
        return false;
    }
    if (!silent) {
        SystemMessage::PostLockUserSucceeded(user->name);
    }
    Services().LogLockUser(user->name);
    return true;
}

// The counter is cleared and stored before the flag. In the other order, a failure between the
// writes could leave an unlocked user with a full counter: with a limit of 3 and a count of 3, the
// next wrong password would lock the account again. This way such a failure leaves the user locked
// with a count of 0.
bool UserList::Unlock(User* user)
{
    if (user == nullptr) {
        return false;
    }
    if (!HasRight(user->group, RightLock)) {
        SystemMessage::PostNoPermissionUnlockUser(user->name);
        return false;
    }
    const std::uint8_t failed = std::exchange(user->failedLogins, 0);
    if (!m_File->WriteFailedLogins(*user)) {
        user->failedLogins = failed;
        SystemMessage::PostError(WriteFailed);
        return false;
    }
    const bool was = std::exchange(user->locked, false);
    if (!m_File->WriteFlags(*user)) {
        user->locked = was;
        SystemMessage::PostError(WriteFailed);
        return false;
    }
    SystemMessage::PostUnlockUserSucceeded(user->name);
    Services().LogUnlockUser(user->name);
    return true;
}

bool UserList::UnlockCurrentSelection()
{
    const std::string name = DialogUserName();
    User* user = FindUser(name);
    if (user == nullptr) {
        SystemMessage::PostUserNotFound(name);
        return false;
    }
    return Unlock(user);
}

// The file is changed before the map, so a failed removal leaves the user in place.
bool UserList::DeleteUser(const std::string& name)
{
    if (name.empty()) {
        SystemMessage::PostUsernameEmpty();
        return false;
    }
    const auto found = m_Users.find(name);
    if (found == m_Users.end()) {
        SystemMessage::PostUserNotFound(name);
        return false;
    }
    User* user = found->second.get();
    // m_Current points to the user object, which the erase below destroys.
    if (user == m_Current) {
        SystemMessage::PostCannotDeleteActiveUser();
        return false;
    }
    if (!HasRight(user->group, RightDelete)) {
        SystemMessage::PostNoPermissionDeleteUserInGroup(
            user->name, user->group != nullptr ? user->group->name : "");
        return false;
    }
    // Receives pairs of old and new record index for the users whose records move when the entry
    // is taken out.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> renumbered;
    if (!m_File->RemoveUser(*user, renumbered)) {
        SystemMessage::PostError("Cannot remove user entry from file");
        return false;
    }
    // Erasing destroys the user and its name, which the message and the log still need.
    const std::string deleted = user->name;
    m_Users.erase(found);
    // Old indices are distinct and above the new ones, so renumbering in order is unambiguous.
    for (const auto& [from, to] : renumbered) {
        if (User* moved = FindUserById(from)) {
            moved->recordIndex = to;
        }
    }
    // The table refers to users by record index, so it can be written only after the renumbering.
    // The deleted user is gone from the map by then and drops out of the table too.
    WriteDynamicPasswordTable();
    SystemMessage::PostDeleteUserSucceeded(deleted);
    Services().LogDeleteUser(deleted);
    return true;
}

bool UserList::DeleteSelectedUser()
{
    return DeleteUser(DialogUserName());
}

// The current user needs the right to move for both sides, the group the user leaves and the group
// the user joins.
bool UserList::ChangeGroup(User* user, const UserGroup* group)
{
    if (user == nullptr || group == nullptr) {
        return false;
    }
    if (!HasRight(user->group, RightMove)) {
        SystemMessage::PostNoPermissionChangeGroupOfUser(user->name);
        return false;
    }
    if (!HasRight(group, RightMove)) {
        SystemMessage::PostNoPermissionModifyGroup(group->name);
        return false;
    }
    const UserGroup* before = std::exchange(user->group, group);
    if (!m_File->WriteGroup(*user)) {
        user->group = before;
        SystemMessage::PostError(WriteFailed);
        return false;
    }
    // The rights tags show the group of the logged-in user, so they are switched at once instead
    // of at the next login.
    if (user == m_Current) {
        m_Groups->SelectGroup(group);
    }
    SystemMessage::PostChangeGroupSucceeded(user->name);
    Services().LogChangeGroup(user->name, group->number);
    return true;
}

// Both failures are reported here, so callers only need to stop on null.
const UserGroup* UserList::SelectedGroup() const
{
    const std::string name = PlainText(*m_SelectedGroupText);
    if (name.empty()) {
        SystemMessage::PostNoGroupSelected();
        return nullptr;
    }
    const UserGroup* group = m_Groups->FindByName(name);
    if (group == nullptr) {
        SystemMessage::PostError("Group selection failed");
    }
    return group;
}

// An unknown user name returns false without a message, unlike in UnlockCurrentSelection.
bool UserList::ChangeGroupOfSelectedUser()
{
    User* user = FindUser(DialogUserName());
    if (user == nullptr) {
        return false;
    }
    const UserGroup* group = SelectedGroup();
    return group != nullptr && ChangeGroup(user, group);
}

// The own password takes precedence over a given name. Without either, the user name text stays as
// it is, so that another user can be typed in. Null is returned only when the own password is
// meant and nobody is logged in; the title has been set by then.
Tag::ValueFormatter* UserList::SetPasswordDialogTitle(const std::string& name, bool own)
{
    if (own) {
        SetPlainText(*m_PasswordTitle, "Change PW (own)");
        if (m_Current == nullptr) {
            SystemMessage::PostNoActiveUser();
            return nullptr;
        }
        m_Management->SetUserNameText(m_Current->name);
    } else if (!name.empty()) {
        SetPlainText(*m_PasswordTitle, "Change PW (" + name + ")");
        m_Management->SetUserNameText(name);
    } else {
        SetPlainText(*m_PasswordTitle, "Change PW (Other user)");
    }
    return m_PasswordTitle.get();
}

// Writes the table back over its old place in the project file, in the layout that
// ReadDynamicPasswordSettings expects. With a count of 0 there is nothing to update and the file
// is not opened.
bool UserList::WriteDynamicPasswordTable()
{
    if (m_DynamicCount == 0) {
        return true;
    }
    std::vector<const User*> dynamic;
    for (const User* user : InNameOrder()) {
        if (user->dynamicPassword) {
            dynamic.push_back(user);
        }
    }
    // Two users give 4 + 8 * 2 = 20 bytes; the second has its record index at byte 12 and its tag
    // id at byte 16.
    std::vector<std::uint8_t> section(4 + 8 * dynamic.size(), 0);
    PutLe16(section.data(), static_cast<std::uint16_t>(dynamic.size()));
    for (std::size_t i = 0; i < dynamic.size(); ++i) {
        PutLe32(section.data() + 4 + 8 * i, dynamic[i]->recordIndex);
        PutLe32(section.data() + 8 + 8 * i, dynamic[i]->dynamicPasswordTagId);
    }
    std::string project;
    try {
        std::ifstream in(m_ProjectFilePath, std::ios::binary);
        if (!in) {
            return false;
        }
        project.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return false;
    }
    // The offset is compared first, so that the subtraction cannot wrap below zero. The table has
    // to fit inside the present file, because the copy below does not extend it.
    if (m_DynamicOffset > project.size() || project.size() - m_DynamicOffset < section.size()) {
        return false;
    }
    // The file keeps its length, so other offsets in the project stay valid. If the table shrinks
    // from 3 users to 2, the last 8 bytes keep their old content, but the new count stops a reader
    // before them.
    std::copy(section.begin(), section.end(), project.begin() + m_DynamicOffset);
    // Through a temporary copy: a torn write would leave a project that does not load.
    if (!Tiller::Utility::FileSystem::WriteFileAtomically(m_ProjectFilePath, project)) {
        return false;
    }
    // Updated only after the write, so that the count matches the table in the file.
    m_DynamicCount = static_cast<std::uint16_t>(dynamic.size());
    return true;
}

// Created on first use and without Attach, which has to follow before the list can work.
UserList* UserAccounts::Instance()
{
    if (!g_Instance) {
        g_Instance = std::make_unique<UserList>();
    }
    return g_Instance.get();
}

// Pointers from Instance, and users reached through them, are invalid afterwards. A later call to
// Instance creates a new, empty list.
void UserAccounts::DestroyInstance()
{
    g_Instance.reset();
}

} // namespace Users
