// What the keyboard-close handling carries out for the built-in user-management dialogs: each
// action reads the dialog's tags and posts its own message when it fails.
#pragma once

#include <cstdint>

namespace SF {

class UserDialogsAbs
{
public:
    virtual ~UserDialogsAbs() = default;
    virtual bool LoginFromDialogTags() = 0;
    virtual bool CheckFromDialogTags() = 0;
    virtual bool ChangeOtherPasswordFromDialog() = 0;
    virtual bool ChangePasswordFromDialog(int flag) = 0;
    virtual bool CreateFromDialog() = 0;
    virtual bool DeleteSelectedUser() = 0;
    virtual bool UnlockCurrentSelection() = 0;
    virtual bool ChangeGroupOfSelectedUser() = 0;
    // Whether the user now logged in must set a new password.
    virtual bool IsPasswordChangeDue() = 0;
    virtual bool Logout(std::uint8_t keepScreen, int kind) = 0;
    virtual void ResetDialogTags(bool passwordChangeDue) = 0;
};

} // namespace SF
