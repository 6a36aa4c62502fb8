/*
 * Implements callable functions for user administration: they open lists of users and groups, ask
 * for a login or password, lock and unlock users, and pass keyboard commands on. Each call fetches
 * the user list and groups afresh from the one user management object and returns false as soon as
 * something it needs is missing. The list functions then build a model and hand it, with the
 * formatter that goes with the dialog, to a shared helper. Functions acting inside an open dialog
 * instead find it through the root object, read its selected text and redraw its list. A
 * function's numeric id often decides which screen or action is used.
 */
#include <sf/UserFunctions.h>

#include <controls/KeyboardHost.h>
#include <sf/KeyboardRequest.h>
#include <sf/UserModelSelection.h>

#include <app/Runtime.h>
#include <controls/FileSelection.h>
#include <controls/ItemActions.h>
#include <controls/KitCommands.h>
#include <tags/PlcAccess.h>
#include <tags/ValueFormatter.h>
#include <users/User.h>
#include <users/UserGroups.h>
#include <users/UserList.h>
#include <users/UserListModels.h>
#include <users/UserManagement.h>

#include <services/SystemMessages.h>

#include <algorithm>
#include <string>

namespace SF {

namespace {

constexpr std::uint16_t SelectionScreen = 65126;
constexpr std::uint16_t LockSelectionScreen = 65124;
constexpr std::uint16_t LoginScreen = 65112;
constexpr std::uint16_t PasswordScreen = 65114;
// Screen ids from this value up count as built-in: 65126 does, 64999 does not. LockUnlockUser uses
// the border to decide where it takes the user name from.
constexpr std::uint16_t BuiltInScreens = 65000;

// The kinds of list that the selection dialog offers.
constexpr std::uint8_t UserKind = 2;
constexpr std::uint8_t LockKind = 3;
constexpr std::uint8_t GroupKind = 4;

// The instance is dereferenced without a test, so it must exist before any function here runs. The
// user list and the groups, in contrast, may be null and are tested by the callers.
Users::UserManagement& Management()
{
    return *Users::UserManagement::Instance();
}

// Null when the project has no user management attached.
Users::UserList* UsersOf()
{
    return Management().GetUsers();
}

Users::UserGroups* GroupsOf()
{
    return Management().GetGroups();
}

// Without a runtime the result is an empty string, so callers see the same thing as for an empty
// text and handle both in one path.
std::string TextOf(const detail::UserServices& with, std::uint32_t textId)
{
    return with.runtime != nullptr ? with.runtime->GetText(textId) : std::string();
}

// The text of the text id for a screen operation's value, parameter 1's own text otherwise.
std::string NameByValue(const detail::UserServices& with, const Param& first, std::uint16_t value)
{
    return value == SpecialFunctions::ScreenValue ? TextOf(with, first.number) : first.text;
}

// The built-in id selects the fixed screen; any other id takes the low 16 bits of the screen
// parameter. ShowUsers with id 1291 gives 65126 whatever the parameter holds, while another id
// with parameter 0x00010005 gives screen 5.
std::uint16_t ScreenOf(std::uint16_t id, std::uint16_t builtInId, std::uint16_t builtInScreen,
                       const Param& screen)
{
    return id == builtInId ? builtInScreen : static_cast<std::uint16_t>(screen.number & 0xFFFFu);
}

// Posts message 43 when nobody is logged in.
bool RequireLogin(const Users::UserList& users)
{
    if (users.CurrentUser() == nullptr) {
        SystemMessage::PostNoActiveUser();
        return false;
    }
    return true;
}

// Ownership of the model moves into the selection object, whereas the target is passed by address
// and stays with its owner. The result is a constant true, so callers must finish their checks
// before coming here.
bool Offer(std::uint16_t screen, Tag::ValueFormatter& target,
           std::unique_ptr<Users::ListModel> model, std::uint8_t kind, std::uint8_t flag = 0)
{
    Controls::OpenSelectionDialog(
        screen, &target, std::make_unique<UserModelSelection>(std::move(model)), kind, flag);
    return true;
}

// The binding (display kind 4) of the string tag whose id parameter 1 holds; null for another
// type or an unknown tag.
Tag::ValueFormatter* TagBinding(const detail::UserServices& with, const Param& first)
{
    // The tag is checked before the slot lookup, so an unknown or non-string tag leaves no entry
    // behind in the bindings.
    Tag::Value* tag = first.GetTag();
    if (tag == nullptr || !tag->IsString() || !with.bindings) {
        return nullptr;
    }
    // The reference to the slot lets a new formatter be stored in place. Later calls with the same
    // tag id find it filled and return the same object. The bindings keep ownership; callers get a
    // plain pointer.
    std::unique_ptr<Tag::ValueFormatter>& binding = (*with.bindings)[first.number];
    if (!binding) {
        binding = std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(tag), 4);
    }
    return binding.get();
}

KeyboardAbs* OpenDialog(const detail::UserServices& with)
{
    return with.root != nullptr ? with.root->GetOpenKeyboard() : nullptr;
}

// A dialog without a scroll list is left as it is.
void RedrawList(KeyboardAbs& dialog)
{
    if (ScrollNavigationAbs* list = dialog.GetScrollNavigation()) {
        list->Invalidate();
    }
}

} // namespace

// No login is demanded here or in SelectUser, unlike in the functions that list groups or members.
// A chosen entry is tied to the shared user name text, not to a tag.
bool ShowUsers::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t,
                           Caller, SpecialFunctions::Completion&) const
{
    Users::UserList* users = UsersOf();
    Users::UserGroups* groups = GroupsOf();
    if (users == nullptr || groups == nullptr) {
        return false;
    }
    return Offer(ScreenOf(id, 1291, SelectionScreen, first), Management().GetUserNameText(),
                 std::make_unique<Users::UserListModel>(*users, *groups, 0, false), UserKind);
}

bool SelectUser::operator()(std::uint16_t id, const Param& first, const Param& second,
                            std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Users::UserList* users = UsersOf();
    Users::UserGroups* groups = GroupsOf();
    Tag::ValueFormatter* target = TagBinding(with, first);
    if (users == nullptr || groups == nullptr || target == nullptr) {
        return false;
    }
    // Parameter 1 is taken up by the tag id, so the screen comes from parameter 2.
    return Offer(ScreenOf(id, 1292, SelectionScreen, second), *target,
                 std::make_unique<Users::UserListModel>(*users, *groups, 0, false), UserKind);
}

bool ShowGroups::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t,
                            Caller, SpecialFunctions::Completion&) const
{
    Users::UserList* users = UsersOf();
    Users::UserGroups* groups = GroupsOf();
    // The order matters: RequireLogin takes a reference, so the null test on the user list has to
    // come first. The message for a missing login is posted only when both lists exist.
    if (users == nullptr || groups == nullptr || !RequireLogin(*users)) {
        return false;
    }
    return Offer(ScreenOf(id, 1332, SelectionScreen, first), Management().GetGroupNameText(),
                 std::make_unique<Users::GroupListModel>(*groups), GroupKind);
}

bool SelectGroup::operator()(std::uint16_t id, const Param& first, const Param& second,
                             std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Users::UserList* users = UsersOf();
    Users::UserGroups* groups = GroupsOf();
    if (users == nullptr || groups == nullptr || !RequireLogin(*users)) {
        return false;
    }
    // The binding is fetched after the login check, so a refused call does not create one.
    Tag::ValueFormatter* target = TagBinding(with, first);
    if (target == nullptr) {
        return false;
    }
    return Offer(ScreenOf(id, 1338, SelectionScreen, second), *target,
                 std::make_unique<Users::GroupListModel>(*groups), GroupKind);
}

bool ShowMember::operator()(std::uint16_t id, const Param& first, const Param& second,
                            std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Users::UserList* users = UsersOf();
    Users::UserGroups* groups = GroupsOf();
    if (users == nullptr || groups == nullptr || !RequireLogin(*users)) {
        return false;
    }
    // Parameter 1 is a text id here: it is turned into the group's name first and the name into
    // the index that the member model works with.
    const std::uint16_t group = groups->FindIndex(TextOf(with, first.number));
    return Offer(ScreenOf(id, 1336, SelectionScreen, second), Management().GetUserNameText(),
                 std::make_unique<Users::MemberListModel>(*users, group), UserKind);
}

bool LockUser::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t, Caller,
                          SpecialFunctions::Completion&) const
{
    Users::UserList* users = UsersOf();
    Users::UserGroups* groups = GroupsOf();
    if (users == nullptr || groups == nullptr || !RequireLogin(*users)) {
        return false;
    }
    // RequireLogin has already passed, so the current user is not null at this point.
    if (!groups->HasAnyAdministrationRight(users->CurrentUser(), Users::RightLock)) {
        SystemMessage::PostNoPermissionLockUsers();
        return false;
    }
    return Offer(ScreenOf(id, 1328, LockSelectionScreen, first), Management().GetUserNameText(),
                 std::make_unique<Users::LockedUserListModel>(*users, *groups), LockKind, 1);
}

bool ShowUserGroups::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                                SpecialFunctions::Completion&) const
{
    Users::UserList* users = UsersOf();
    return users != nullptr && RequireLogin(*users);
}

bool LoginAsUser::operator()(std::uint16_t id, const Param& first, const Param& second,
                             std::uint16_t value, Caller, SpecialFunctions::Completion&) const
{
    // For a screen operation's value the name is looked up by text id; otherwise parameter 1
    // carries it directly. An empty name gets its own message and never reaches the user search.
    const std::string name = NameByValue(with, first, value);
    if (name.empty()) {
        SystemMessage::PostError("Cannot load login dialog: no username given.");
        return false;
    }
    Users::UserList* users = UsersOf();
    // A missing user list and an unknown name end in the same message.
    if (users == nullptr || users->FindUser(name) == nullptr) {
        SystemMessage::PostUserNotFound(name);
        return false;
    }
    Controls::KeyboardRequest(ScreenOf(id, 1287, LoginScreen, second),
                              &Management().LoginDialogTitle(name));
    return true;
}

bool Logout::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                        SpecialFunctions::Completion&) const
{
    return Management().Logout(false, false);
}

bool ChangePasswordUserX::operator()(std::uint16_t id, const Param& first, const Param& second,
                                     std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    const std::string name = TextOf(with, first.number);
    Users::UserList* users = UsersOf();
    Users::UserGroups* groups = GroupsOf();
    // A found user implies a non-null user list, which is why the code below uses the list without
    // testing it again.
    Users::User* user = users != nullptr ? users->FindUser(name) : nullptr;
    if (user == nullptr || groups == nullptr) {
        SystemMessage::PostUserNotFound(name);
        return false;
    }
    // Users are compared by address. Changing one's own password needs no right; for another user
    // the right is checked against that user's group. With nobody logged in, the comparison is
    // false and the right check decides.
    const bool own = user == users->CurrentUser();
    if (!own && !groups->HasRight(users->CurrentUser(), user->group, Users::RightChangePassword)) {
        SystemMessage::PostNoPermissionChangePasswordOfUser(name);
        return false;
    }
    // This call must precede the request, because the formatter it returns is the dialog's input.
    // If it returns null, no dialog is requested.
    Tag::ValueFormatter* input = users->SetPasswordDialogTitle(name, own);
    if (input == nullptr) {
        return false;
    }
    Controls::KeyboardRequest(ScreenOf(id, 1290, PasswordScreen, second), input);
    return true;
}

bool UnlockUserX::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t, Caller,
                             SpecialFunctions::Completion&) const
{
    Users::UserList* users = UsersOf();
    Users::User* user = users != nullptr ? users->FindUser(TextOf(with, first.number)) : nullptr;
    return user != nullptr && users->Unlock(user);
}

bool RefreshAutoLogoutTime::operator()(std::uint16_t, const Param& first, const Param&,
                                       std::uint16_t value, Caller,
                                       SpecialFunctions::Completion&) const
{
    Users::UserGroups* groups = GroupsOf();
    // The groups receive the name and a callback that reads a tag through the PLC access, so they
    // decide whether and when a read takes place.
    return groups != nullptr &&
           groups->RefreshAutoLogoutTag(NameByValue(with, first, value), [](Tag::Value& tag) {
               return Tag::PlcAccess::Instance().ReadValue(&tag);
           });
}

bool LockUnlockUser::operator()(std::uint16_t id, const Param&, const Param&, std::uint16_t, Caller,
                                SpecialFunctions::Completion&) const
{
    KeyboardAbs* dialog = OpenDialog(with);
    Users::UserList* users = UsersOf();
    // Other ids are turned away before anything is read, so the else branch further down can only
    // mean 1204.
    if (dialog == nullptr || users == nullptr || (id != 1203 && id != 1204)) {
        return false;
    }
    std::string name;
    // Below 65000 the user name text has priority and the dialog's selection is the fallback when
    // it is empty. On a built-in screen the selection is used directly.
    if (dialog->GetScreenId() < BuiltInScreens) {
        name = Management().GetUserNameText().GetTextCopy();
    }
    if (name.empty()) {
        name = dialog->GetSelectedText();
    }
    Users::User* user = users->FindUser(name);
    if (user == nullptr) {
        return false;
    }
    // The user list checks right 4 over the user's group itself and posts its refusal.
    if (id == 1203) {
        users->Lock(user, false);
    } else {
        users->Unlock(user);
    }
    // The list is redrawn whether or not the request was granted. True therefore means that a
    // dialog and the user were found, not that the lock state changed.
    RedrawList(*dialog);
    return true;
}

bool MarkGroupInScrollList::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t,
                                       Caller, SpecialFunctions::Completion&) const
{
    KeyboardAbs* dialog = OpenDialog(with);
    Users::UserList* users = UsersOf();
    if (dialog == nullptr || users == nullptr) {
        return false;
    }
    // The text is stored before the redraw, so that the list is painted after the new group is in
    // place.
    users->GetSelectedGroupText().SetFromText(dialog->GetSelectedText());
    RedrawList(*dialog);
    return true;
}

bool UMScriptToCommandWrapper::operator()(std::uint16_t id, const Param& first, const Param&,
                                          std::uint16_t, Caller,
                                          SpecialFunctions::Completion&) const
{
    static constexpr std::uint16_t ownKeyboard[] = {1280, 1282, 1283, 1284, 1285, 1286, 1288};
    // Each id here is the one at the same position above plus 32: 1280 pairs with 1312 and 1288
    // with 1320. Keep both tables in step. Ids in neither, such as 1281 or 1287, return false.
    static constexpr std::uint16_t onTarget[] = {1312, 1314, 1315, 1316, 1317, 1318, 1320};
    if (std::find(std::begin(ownKeyboard), std::end(ownKeyboard), id) != std::end(ownKeyboard)) {
        Controls::CommandAction(id).Execute();
        return true;
    }
    if (std::find(std::begin(onTarget), std::end(onTarget), id) != std::end(onTarget)) {
        // This form also passes on the low 16 bits of parameter 1, ahead of the command id; the
        // first group of ids ignores the parameter.
        Controls::CommandAction(static_cast<std::uint16_t>(first.number & 0xFFFFu), id, 0xFFFF)
            .Execute();
        return true;
    }
    return false;
}

} // namespace SF
