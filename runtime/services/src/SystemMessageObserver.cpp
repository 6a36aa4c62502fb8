/*
 * Turns each event into a message number with its arguments, from which Compose builds the text
 * and calls Show, where a concrete observer displays or stores it. The numbers are indexes into
 * the hub's text table, so they must match that table and any loaded text file. When posted, these
 * handlers run inside a broadcast with the observer list locked. The action is only handed on to
 * Show here; the posting function carries it out afterwards.
 */
#include "services/SystemMessageHub.h"
#include "services/SystemMessages.h"

#include <util/Text.h>

namespace SystemMessage {
namespace {

// Numbers travel as text because the argument list holds strings: recipe id 7 becomes "7".
std::string Number(uint32_t value)
{
    return Tiller::Utility::Text::UnsignedToString(value);
}

} // namespace

// For a text that is already complete: nothing is looked up or filled in, and the caller's
// informational flag is taken as given instead of being derived from the number.
void Observer::ShowPrepared(int number, const std::string& text, bool informational, Action action)
{
    Show(number, text, informational, action);
}

void Observer::Compose(int number, Action action, std::initializer_list<std::string> arguments)
{
    // GetText returns a copy, so filling the placeholders leaves the table unchanged. A number
    // outside the table throws std::out_of_range here, before Show is reached. The lookup takes
    // the text lock while a broadcast holds the observer lock, so nothing may post while holding
    // the text lock.
    std::string text = GetText(number);
    FillPlaceholders(text, std::vector<std::string>(arguments));
    // The informational flag depends on the number alone, not on the action.
    Show(number, text, IsInformational(number), action);
}

// Message 0 carries the caller's own text as its argument and passes Continue.
void Observer::OnInfo(const std::string& text)
{
    Compose(0, Action::Continue, {text});
}

// The user messages 60 to 65 report completed changes, so they take no action from the caller and
// pass Continue.
void Observer::OnCreateUserSucceeded(const std::string& user)
{
    Compose(60, Action::Continue, {user});
}

void Observer::OnDeleteUserSucceeded(const std::string& user)
{
    Compose(61, Action::Continue, {user});
}

void Observer::OnLockUserSucceeded(const std::string& user)
{
    Compose(62, Action::Continue, {user});
}

void Observer::OnUnlockUserSucceeded(const std::string& user)
{
    Compose(63, Action::Continue, {user});
}

void Observer::OnChangePasswordSucceeded(const std::string& user)
{
    Compose(64, Action::Continue, {user});
}

void Observer::OnChangeGroupSucceeded(const std::string& user)
{
    Compose(65, Action::Continue, {user});
}

// Unlike 60 to 65, this message lets the caller choose the action.
void Observer::OnGraphBlockRunning(Action action)
{
    Compose(66, action);
}

void Observer::OnError(const std::string& text, Action action)
{
    Compose(1, action, {text});
}

void Observer::OnFileReadError(const std::string& fileName, Action action)
{
    Compose(2, action, {fileName});
}

void Observer::OnFileWriteError(const std::string& fileName, Action action)
{
    Compose(11, action, {fileName});
}

// The text number comes first and the file name second; the order must suit the placeholders of
// text 3.
void Observer::OnTextNumberMissing(int textNumber, const std::string& fileName, Action action)
{
    Compose(3, action, {Number(textNumber), fileName});
}

void Observer::OnNoMatchingFile(const std::string& text, Action action)
{
    Compose(5, action, {text});
}

// The loader posts this when the number of texts read differs from the built-in count, so a file
// with too many also ends here.
void Observer::OnTextsMissing(const std::string& fileName, Action action)
{
    Compose(7, action, {fileName});
}

void Observer::OnOutOfMemory(const std::string& function, Action action)
{
    Compose(6, action, {function});
}

void Observer::OnFunctionNotSupported(const std::string& function, Action action)
{
    Compose(9, action, {function});
}

void Observer::OnTouchDefect(Action action)
{
    Compose(10, action);
}

void Observer::OnInvalidFileHeader(const std::string& text, Action action)
{
    Compose(12, action, {text});
}

void Observer::OnRecipeNotFound(uint16_t recipeId, Action action)
{
    Compose(13, action, {Number(recipeId)});
}

void Observer::OnTextWithDetail(const std::string& text, int number, Action action)
{
    Compose(29, action, {text, Number(number)});
}

void Observer::OnFunctionFailed(const std::string& function, const std::string& detail,
                                Action action)
{
    Compose(16, action, {function, detail});
}

void Observer::OnRecipeNameEmpty(Action action)
{
    Compose(14, action);
}

void Observer::OnRecipeNameExists(const std::string& name, Action action)
{
    Compose(15, action, {name});
}

void Observer::OnScriptError(const std::string& text, Action action)
{
    Compose(17, action, {text});
}

void Observer::OnFileStructureMismatch(const std::string& fileName, Action action)
{
    Compose(18, action, {fileName});
}

void Observer::OnNoUserAuthorization(const std::string& text, Action action)
{
    Compose(19, action, {text});
}

void Observer::OnCommunicationDisturbed(const std::string& text, Action action)
{
    Compose(20, action, {text});
}

void Observer::OnAccessFailed(const std::string& what, const std::string& error, Action action)
{
    Compose(8, action, {what, error});
}

void Observer::OnDiskSpaceLow(int kilobytes, Action action)
{
    Compose(21, action, {Number(kilobytes)});
}

void Observer::OnInvalidPath(const std::string& path, Action action)
{
    Compose(22, action, {path});
}

void Observer::OnPrinterNotReady(Action action)
{
    Compose(23, action);
}

void Observer::OnPrinterBusy(Action action)
{
    Compose(24, action);
}

void Observer::OnPrinterNotDetected(const std::string& printer, Action action)
{
    Compose(28, action, {printer});
}

// Carries no argument, so the text cannot name the user.
void Observer::OnAuthenticationFailed(Action action)
{
    Compose(30, action);
}

void Observer::OnUsernameEmpty(Action action)
{
    Compose(31, action);
}

void Observer::OnPasswordEmpty(Action action)
{
    Compose(32, action);
}

void Observer::OnNoGroupSelected(Action action)
{
    Compose(33, action);
}

void Observer::OnPasswordExpired(Action action)
{
    Compose(34, action);
}

// Has no user name; message 44 is the one that names the locked user.
void Observer::OnAccountLocked(Action action)
{
    Compose(35, action);
}

void Observer::OnUserLimitReached(Action action)
{
    Compose(36, action);
}

void Observer::OnGroupNotFound(const std::string& group, Action action)
{
    Compose(37, action, {group});
}

void Observer::OnUserNotFound(const std::string& user, Action action)
{
    Compose(38, action, {user});
}

void Observer::OnUserExists(const std::string& user, Action action)
{
    Compose(39, action, {user});
}

void Observer::OnPasswordNotChanged(Action action)
{
    Compose(40, action);
}

void Observer::OnPasswordInHistory(Action action)
{
    Compose(41, action);
}

void Observer::OnPasswordConfirmMismatch(Action action)
{
    Compose(42, action);
}

void Observer::OnNoActiveUser(Action action)
{
    Compose(43, action);
}

void Observer::OnUserIsLocked(const std::string& user, Action action)
{
    Compose(44, action, {user});
}

// The argument is the required length, not the length that was entered.
void Observer::OnPasswordTooShort(uint16_t minimumLength, Action action)
{
    Compose(45, action, {Number(minimumLength)});
}

void Observer::OnCannotLockActiveUser(Action action)
{
    Compose(46, action);
}

void Observer::OnCannotDeleteActiveUser(Action action)
{
    Compose(47, action);
}

void Observer::OnNoPermissionCreateUserInGroup(const std::string& group, Action action)
{
    Compose(48, action, {group});
}

// The user comes first, then the group; both are strings, so the compiler does not notice a swap.
void Observer::OnNoPermissionDeleteUserInGroup(const std::string& user, const std::string& group,
                                               Action action)
{
    Compose(49, action, {user, group});
}

void Observer::OnNoPermissionChangePasswordOfUser(const std::string& user, Action action)
{
    Compose(50, action, {user});
}

void Observer::OnNoPermissionChangeGroupOfUser(const std::string& user, Action action)
{
    Compose(51, action, {user});
}

void Observer::OnNoPermissionModifyGroup(const std::string& group, Action action)
{
    Compose(52, action, {group});
}

void Observer::OnNoPermissionLockUser(const std::string& user, Action action)
{
    Compose(53, action, {user});
}

void Observer::OnNoPermissionUnlockUser(const std::string& user, Action action)
{
    Compose(54, action, {user});
}

// Messages 55 to 59 refuse an operation in general and carry no name, while 48 to 54 name the user
// or group concerned.
void Observer::OnNoPermissionCreateUsers(Action action)
{
    Compose(55, action);
}

void Observer::OnNoPermissionDeleteUsers(Action action)
{
    Compose(56, action);
}

void Observer::OnNoPermissionChangePasswords(Action action)
{
    Compose(57, action);
}

void Observer::OnNoPermissionChangeGroups(Action action)
{
    Compose(58, action);
}

void Observer::OnNoPermissionLockUsers(Action action)
{
    Compose(59, action);
}

} // namespace SystemMessage
