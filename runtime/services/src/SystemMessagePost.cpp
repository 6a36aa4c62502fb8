/*
 * Lets the program post messages through plain functions. Each posting function wraps its
 * arguments in a lambda that calls the matching Observer handler, and Post runs that lambda on the
 * observers of the current target list and then applies the action. Continue returns to the
 * caller, Abort runs the abort handler or std::abort, and any other action throws ShutDownError.
 * Posting is synchronous, so the lambdas can capture their arguments by reference. The text lock
 * must not be held while posting, because handlers take it under the observer lock.
 */
#include "services/SystemMessageHub.h"
#include "services/SystemMessages.h"

namespace SystemMessage {
namespace {

// Broadcast on the current target, then the action once the observer lock is released.
void Post(Action action, const std::function<void(Observer&)>& operation)
{
    // Holding the shared pointer keeps the hub and its own lists alive to the end of this call,
    // even if DestroyHub runs meanwhile.
    const std::shared_ptr<Hub> hub = Hub::Acquire();
    hub->BroadcastTarget().Broadcast(operation);
    // Runs last so that the observers have seen the message before the program aborts or the
    // exception leaves. If an observer throws, the action is not applied.
    hub->ApplyAction(action);
}

} // namespace

// Returns a copy of the current entry, built in or loaded; a number below 0, or not below
// GetTextCount, throws std::out_of_range. A text loaded from a file already begins with its
// number, as in "<13> ".
std::string GetText(int number)
{
    return Hub::Acquire()->Texts().Get(number);
}

// Valid numbers run from 0 to this count minus 1. A loaded file can raise the count above the
// built-in one, because its highest stored number sets the table size.
std::size_t GetTextCount()
{
    return Hub::Acquire()->Texts().Count();
}

// For a message whose text is finished: the number is passed along but not looked up here, so it
// need not exist in the table.
void PostByNumber(int number, const std::string& text, bool informational, Action action)
{
    Post(action, [&](Observer& o) { o.ShowPrepared(number, text, informational, action); });
}

// Uses Continue, so applying the action neither aborts nor throws ShutDownError; the text becomes
// the argument of message 0.
void PostInfo(const std::string& text)
{
    Post(Action::Continue, [&](Observer& o) { o.OnInfo(text); });
}

// This and the five functions below report a completed user change, so the action is fixed to
// Continue.
void PostCreateUserSucceeded(const std::string& user)
{
    Post(Action::Continue, [&](Observer& o) { o.OnCreateUserSucceeded(user); });
}

void PostDeleteUserSucceeded(const std::string& user)
{
    Post(Action::Continue, [&](Observer& o) { o.OnDeleteUserSucceeded(user); });
}

void PostLockUserSucceeded(const std::string& user)
{
    Post(Action::Continue, [&](Observer& o) { o.OnLockUserSucceeded(user); });
}

void PostUnlockUserSucceeded(const std::string& user)
{
    Post(Action::Continue, [&](Observer& o) { o.OnUnlockUserSucceeded(user); });
}

void PostChangePasswordSucceeded(const std::string& user)
{
    Post(Action::Continue, [&](Observer& o) { o.OnChangePasswordSucceeded(user); });
}

void PostChangeGroupSucceeded(const std::string& user)
{
    Post(Action::Continue, [&](Observer& o) { o.OnChangeGroupSucceeded(user); });
}

// The action is given twice: Post applies it, and the observers receive it to choose how to show
// the message, as ObserverOS does with its plain and fatal boxes.
void PostGraphBlockRunning(Action action)
{
    Post(action, [&](Observer& o) { o.OnGraphBlockRunning(action); });
}

void PostError(const std::string& text, Action action)
{
    Post(action, [&](Observer& o) { o.OnError(text, action); });
}

void PostFileReadError(const std::string& fileName, Action action)
{
    Post(action, [&](Observer& o) { o.OnFileReadError(fileName, action); });
}

void PostFileWriteError(const std::string& fileName, Action action)
{
    Post(action, [&](Observer& o) { o.OnFileWriteError(fileName, action); });
}

void PostTextNumberMissing(int textNumber, const std::string& fileName, Action action)
{
    Post(action, [&](Observer& o) { o.OnTextNumberMissing(textNumber, fileName, action); });
}

void PostNoMatchingFile(const std::string& text, Action action)
{
    Post(action, [&](Observer& o) { o.OnNoMatchingFile(text, action); });
}

void PostTextsMissing(const std::string& fileName, Action action)
{
    Post(action, [&](Observer& o) { o.OnTextsMissing(fileName, action); });
}

void PostOutOfMemory(const std::string& function, Action action)
{
    Post(action, [&](Observer& o) { o.OnOutOfMemory(function, action); });
}

void PostFunctionNotSupported(const std::string& function, Action action)
{
    Post(action, [&](Observer& o) { o.OnFunctionNotSupported(function, action); });
}

void PostTouchDefect(Action action)
{
    Post(action, [&](Observer& o) { o.OnTouchDefect(action); });
}

void PostInvalidFileHeader(const std::string& text, Action action)
{
    Post(action, [&](Observer& o) { o.OnInvalidFileHeader(text, action); });
}

// For id 7 the observer composes message 13 with the argument "7" and Show receives the result;
// after that Post applies the action.
void PostRecipeNotFound(uint16_t recipeId, Action action)
{
    Post(action, [&](Observer& o) { o.OnRecipeNotFound(recipeId, action); });
}

// The number is an extra detail put into message 29, not a message number like the one of
// PostByNumber.
void PostTextWithDetail(const std::string& text, int number, Action action)
{
    Post(action, [&](Observer& o) { o.OnTextWithDetail(text, number, action); });
}

// Both strings have the same type, so a swapped call compiles; the function name comes first.
void PostFunctionFailed(const std::string& function, const std::string& detail, Action action)
{
    Post(action, [&](Observer& o) { o.OnFunctionFailed(function, detail, action); });
}

void PostRecipeNameEmpty(Action action)
{
    Post(action, [&](Observer& o) { o.OnRecipeNameEmpty(action); });
}

void PostRecipeNameExists(const std::string& name, Action action)
{
    Post(action, [&](Observer& o) { o.OnRecipeNameExists(name, action); });
}

void PostScriptError(const std::string& text, Action action)
{
    Post(action, [&](Observer& o) { o.OnScriptError(text, action); });
}

void PostCommunicationDisturbed(const std::string& text, Action action)
{
    Post(action, [&](Observer& o) { o.OnCommunicationDisturbed(text, action); });
}

void PostDiskSpaceLow(int kilobytes, Action action)
{
    Post(action, [&](Observer& o) { o.OnDiskSpaceLow(kilobytes, action); });
}

void PostInvalidPath(const std::string& path, Action action)
{
    Post(action, [&](Observer& o) { o.OnInvalidPath(path, action); });
}

void PostPrinterNotReady(Action action)
{
    Post(action, [&](Observer& o) { o.OnPrinterNotReady(action); });
}

void PostPrinterBusy(Action action)
{
    Post(action, [&](Observer& o) { o.OnPrinterBusy(action); });
}

void PostPrinterNotDetected(const std::string& printer, Action action)
{
    Post(action, [&](Observer& o) { o.OnPrinterNotDetected(printer, action); });
}

// With Continue this only reports: the call returns normally, and refusing the login stays with
// the caller.
void PostAuthenticationFailed(Action action)
{
    Post(action, [&](Observer& o) { o.OnAuthenticationFailed(action); });
}

void PostUsernameEmpty(Action action)
{
    Post(action, [&](Observer& o) { o.OnUsernameEmpty(action); });
}

void PostPasswordEmpty(Action action)
{
    Post(action, [&](Observer& o) { o.OnPasswordEmpty(action); });
}

void PostNoGroupSelected(Action action)
{
    Post(action, [&](Observer& o) { o.OnNoGroupSelected(action); });
}

void PostPasswordExpired(Action action)
{
    Post(action, [&](Observer& o) { o.OnPasswordExpired(action); });
}

// To name the account use PostUserIsLocked, which passes the user to message 44; this one shows
// message 35 without arguments.
void PostAccountLocked(Action action)
{
    Post(action, [&](Observer& o) { o.OnAccountLocked(action); });
}

void PostUserLimitReached(Action action)
{
    Post(action, [&](Observer& o) { o.OnUserLimitReached(action); });
}

void PostGroupNotFound(const std::string& group, Action action)
{
    Post(action, [&](Observer& o) { o.OnGroupNotFound(group, action); });
}

void PostUserNotFound(const std::string& user, Action action)
{
    Post(action, [&](Observer& o) { o.OnUserNotFound(user, action); });
}

void PostUserExists(const std::string& user, Action action)
{
    Post(action, [&](Observer& o) { o.OnUserExists(user, action); });
}

void PostPasswordNotChanged(Action action)
{
    Post(action, [&](Observer& o) { o.OnPasswordNotChanged(action); });
}

void PostPasswordInHistory(Action action)
{
    Post(action, [&](Observer& o) { o.OnPasswordInHistory(action); });
}

void PostPasswordConfirmMismatch(Action action)
{
    Post(action, [&](Observer& o) { o.OnPasswordConfirmMismatch(action); });
}

void PostNoActiveUser(Action action)
{
    Post(action, [&](Observer& o) { o.OnNoActiveUser(action); });
}

void PostUserIsLocked(const std::string& user, Action action)
{
    Post(action, [&](Observer& o) { o.OnUserIsLocked(user, action); });
}

// The value is the limit itself, so 8 is passed on as "8" whatever length was entered.
void PostPasswordTooShort(uint16_t minimumLength, Action action)
{
    Post(action, [&](Observer& o) { o.OnPasswordTooShort(minimumLength, action); });
}

void PostCannotLockActiveUser(Action action)
{
    Post(action, [&](Observer& o) { o.OnCannotLockActiveUser(action); });
}

void PostCannotDeleteActiveUser(Action action)
{
    Post(action, [&](Observer& o) { o.OnCannotDeleteActiveUser(action); });
}

// This and the next six refusals name the user or group; the five at the end concern the operation
// as a whole.
void PostNoPermissionCreateUserInGroup(const std::string& group, Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionCreateUserInGroup(group, action); });
}

void PostNoPermissionDeleteUserInGroup(const std::string& user, const std::string& group,
                                       Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionDeleteUserInGroup(user, group, action); });
}

void PostNoPermissionChangePasswordOfUser(const std::string& user, Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionChangePasswordOfUser(user, action); });
}

void PostNoPermissionChangeGroupOfUser(const std::string& user, Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionChangeGroupOfUser(user, action); });
}

void PostNoPermissionModifyGroup(const std::string& group, Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionModifyGroup(group, action); });
}

void PostNoPermissionLockUser(const std::string& user, Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionLockUser(user, action); });
}

void PostNoPermissionUnlockUser(const std::string& user, Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionUnlockUser(user, action); });
}

// Has no names to pass, so the observers compose message 55 without arguments.
void PostNoPermissionCreateUsers(Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionCreateUsers(action); });
}

void PostNoPermissionDeleteUsers(Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionDeleteUsers(action); });
}

void PostNoPermissionChangePasswords(Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionChangePasswords(action); });
}

void PostNoPermissionChangeGroups(Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionChangeGroups(action); });
}

void PostNoPermissionLockUsers(Action action)
{
    Post(action, [&](Observer& o) { o.OnNoPermissionLockUsers(action); });
}

} // namespace SystemMessage
