// The action of a system message and the observer that every receiver of system messages derives.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace SystemMessage {

// What the hub does after every observer has seen a message. Any value other than Continue and
// Abort acts as ShutDown.
enum class Action : int32_t
{
    Continue = 0,
    ShutDown = 1,
    Abort = 2,
};

// Receives every posted message on the poster's thread, under the observer lock. A concrete
// observer implements Show; the per-message operations compose the final text (the hub's text
// of the number with the arguments filled in) and hand it to Show, so every observer sees the
// same text. An exception thrown here leaves the post: later observers are skipped and the
// action is not carried out.
class Observer
{
public:
    virtual ~Observer() = default;

    // A message whose text is final; passed to Show unchanged.
    virtual void ShowPrepared(int number, const std::string& text, bool informational,
                              Action action);

    virtual void OnInfo(const std::string& text);
    virtual void OnCreateUserSucceeded(const std::string& user);
    virtual void OnDeleteUserSucceeded(const std::string& user);
    virtual void OnLockUserSucceeded(const std::string& user);
    virtual void OnUnlockUserSucceeded(const std::string& user);
    virtual void OnChangePasswordSucceeded(const std::string& user);
    virtual void OnChangeGroupSucceeded(const std::string& user);
    virtual void OnGraphBlockRunning(Action action);
    virtual void OnError(const std::string& text, Action action);
    virtual void OnFileReadError(const std::string& fileName, Action action);
    virtual void OnFileWriteError(const std::string& fileName, Action action);
    virtual void OnTextNumberMissing(int textNumber, const std::string& fileName, Action action);
    virtual void OnNoMatchingFile(const std::string& text, Action action);
    virtual void OnTextsMissing(const std::string& fileName, Action action);
    virtual void OnOutOfMemory(const std::string& function, Action action);
    virtual void OnFunctionNotSupported(const std::string& function, Action action);
    virtual void OnTouchDefect(Action action);
    virtual void OnInvalidFileHeader(const std::string& text, Action action);
    virtual void OnRecipeNotFound(uint16_t recipeId, Action action);
    virtual void OnTextWithDetail(const std::string& text, int number, Action action);
    virtual void OnFunctionFailed(const std::string& function, const std::string& detail,
                                  Action action);
    virtual void OnRecipeNameEmpty(Action action);
    virtual void OnRecipeNameExists(const std::string& name, Action action);
    virtual void OnScriptError(const std::string& text, Action action);
    virtual void OnFileStructureMismatch(const std::string& fileName, Action action);
    virtual void OnNoUserAuthorization(const std::string& text, Action action);
    virtual void OnCommunicationDisturbed(const std::string& text, Action action);
    virtual void OnAccessFailed(const std::string& what, const std::string& error, Action action);
    virtual void OnDiskSpaceLow(int kilobytes, Action action);
    virtual void OnInvalidPath(const std::string& path, Action action);
    virtual void OnPrinterNotReady(Action action);
    virtual void OnPrinterBusy(Action action);
    virtual void OnPrinterNotDetected(const std::string& printer, Action action);
    virtual void OnAuthenticationFailed(Action action);
    virtual void OnUsernameEmpty(Action action);
    virtual void OnPasswordEmpty(Action action);
    virtual void OnNoGroupSelected(Action action);
    virtual void OnPasswordExpired(Action action);
    virtual void OnAccountLocked(Action action);
    virtual void OnUserLimitReached(Action action);
    virtual void OnGroupNotFound(const std::string& group, Action action);
    virtual void OnUserNotFound(const std::string& user, Action action);
    virtual void OnUserExists(const std::string& user, Action action);
    virtual void OnPasswordNotChanged(Action action);
    virtual void OnPasswordInHistory(Action action);
    virtual void OnPasswordConfirmMismatch(Action action);
    virtual void OnNoActiveUser(Action action);
    virtual void OnUserIsLocked(const std::string& user, Action action);
    virtual void OnPasswordTooShort(uint16_t minimumLength, Action action);
    virtual void OnCannotLockActiveUser(Action action);
    virtual void OnCannotDeleteActiveUser(Action action);
    virtual void OnNoPermissionCreateUserInGroup(const std::string& group, Action action);
    virtual void OnNoPermissionDeleteUserInGroup(const std::string& user, const std::string& group,
                                                 Action action);
    virtual void OnNoPermissionChangePasswordOfUser(const std::string& user, Action action);
    virtual void OnNoPermissionChangeGroupOfUser(const std::string& user, Action action);
    virtual void OnNoPermissionModifyGroup(const std::string& group, Action action);
    virtual void OnNoPermissionLockUser(const std::string& user, Action action);
    virtual void OnNoPermissionUnlockUser(const std::string& user, Action action);
    virtual void OnNoPermissionCreateUsers(Action action);
    virtual void OnNoPermissionDeleteUsers(Action action);
    virtual void OnNoPermissionChangePasswords(Action action);
    virtual void OnNoPermissionChangeGroups(Action action);
    virtual void OnNoPermissionLockUsers(Action action);

    // Every message ends here with its final text.
    virtual void Show(int number, const std::string& text, bool informational, Action action) = 0;

protected:
    // The text of the number from the hub with the arguments filled in, then Show.
    void Compose(int number, Action action, std::initializer_list<std::string> arguments = {});
};

} // namespace SystemMessage
