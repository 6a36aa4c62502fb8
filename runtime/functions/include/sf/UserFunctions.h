// The user-management functions: log in as a user, log out, the user, group and member
// selection dialogs, locking and unlocking, password changes, the auto-logout refresh and the
// user-management command actions for scripts.
#pragma once

#include <sf/SpecialFunctions.h>

#include <map>
#include <memory>

class Runtime;

namespace Tag {
class ValueFormatter;
}

namespace SF {

class KeyboardHostAbs;

namespace detail {

// The bindings of tags that selection dialogs write into, one per tag, kept for as long as the
// registry (a dialog may still be open on one).
using TagBindings = std::map<std::uint32_t, std::unique_ptr<Tag::ValueFormatter>>;

// What every user function keeps: the runtime for its texts and the root with its open dialog.
struct UserServices
{
    Runtime* runtime = nullptr;
    KeyboardHostAbs* root = nullptr;
    std::shared_ptr<TagBindings> bindings = std::make_shared<TagBindings>();
};

} // namespace detail

#define HALYARD_SF_USER_FUNCTION(Name)                                                             \
    struct Name                                                                                    \
    {                                                                                              \
        detail::UserServices with;                                                                 \
        bool operator()(std::uint16_t id, const Param& first, const Param& second,                 \
                        std::uint16_t value, Caller caller,                                        \
                        SpecialFunctions::Completion& completion) const;                           \
    }

// Selection dialogs; of each pair of ids the first opens the built-in screen.
HALYARD_SF_USER_FUNCTION(ShowUsers);
HALYARD_SF_USER_FUNCTION(SelectUser);
HALYARD_SF_USER_FUNCTION(ShowGroups);
HALYARD_SF_USER_FUNCTION(SelectGroup);
HALYARD_SF_USER_FUNCTION(ShowMember);
HALYARD_SF_USER_FUNCTION(LockUser);
HALYARD_SF_USER_FUNCTION(ShowUserGroups);

HALYARD_SF_USER_FUNCTION(LoginAsUser);
HALYARD_SF_USER_FUNCTION(Logout);
HALYARD_SF_USER_FUNCTION(ChangePasswordUserX);
HALYARD_SF_USER_FUNCTION(UnlockUserX);
HALYARD_SF_USER_FUNCTION(RefreshAutoLogoutTime);

// On the user dialog that is open: 1203 locks, 1204 unlocks the chosen user; 1205 takes the
// chosen group.
HALYARD_SF_USER_FUNCTION(LockUnlockUser);
HALYARD_SF_USER_FUNCTION(MarkGroupInScrollList);

// The screen buttons' user-management commands for scripts: 1280 to 1288 on their own
// keyboards, 1312 to 1320 on the screen in parameter 1.
HALYARD_SF_USER_FUNCTION(UMScriptToCommandWrapper);

#undef HALYARD_SF_USER_FUNCTION

} // namespace SF
