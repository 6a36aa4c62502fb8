// The system-message catalogue: numbers, texts, placeholders, text loading and the Post operations.
#pragma once

#include <services/SystemMessageObserver.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SystemMessage {

// Numbers 25 to 27 are reserved (empty texts, never posted); 4, 8, 18 and 19 have no Post
// operation of their own and appear only through PostByNumber.
constexpr int BuiltInTextCount = 67;

// The built-in English text of a number; empty outside the catalogue.
const std::string& BuiltInText(int number);
// True for 0 and 60 to 66.
bool IsInformational(int number);

// The current text of a number; std::out_of_range at or beyond the table's size or below 0.
std::string GetText(int number);
std::size_t GetTextCount();

// Fills placeholder "%<index+1>": its first occurrence is replaced by the argument (exactly the
// two characters, a suffix such as "!d!" stays); without one the argument is appended. True.
bool FormatText(std::string& text, const std::string& argument, int index);
// Fills "%1", "%2", ... from the arguments in one pass over the template, so a placeholder inside
// an argument stays as it is; arguments without a placeholder are appended in order.
void FillPlaceholders(std::string& text, const std::vector<std::string>& arguments);

// Replaces the texts from the project's language files (the second is optional: empty name).
// Failures post messages 2, 3 or 7 and keep the previous texts. Reads through the reader that
// SetProjectXmlReaderFactory installed; without one every file counts as unreadable.
void LoadTexts(const std::string& firstFile, const std::string& secondFile);

// A message whose text is final (re-raised from another process): ShowPrepared, then the action.
void PostByNumber(int number, const std::string& text, bool informational,
                  Action action = Action::Continue);

void PostInfo(const std::string& text);
void PostError(const std::string& text, Action action = Action::Continue);
void PostFileReadError(const std::string& fileName, Action action = Action::Continue);
void PostTextNumberMissing(int textNumber, const std::string& fileName,
                           Action action = Action::Continue);
void PostNoMatchingFile(const std::string& text, Action action = Action::Continue);
void PostOutOfMemory(const std::string& function, Action action = Action::Continue);
void PostTextsMissing(const std::string& fileName, Action action = Action::Continue);
void PostFunctionNotSupported(const std::string& function, Action action = Action::Continue);
void PostTouchDefect(Action action = Action::Continue);
void PostFileWriteError(const std::string& fileName, Action action = Action::Continue);
void PostInvalidFileHeader(const std::string& text, Action action = Action::Continue);
void PostRecipeNotFound(uint16_t recipeId, Action action = Action::Continue);
void PostRecipeNameEmpty(Action action = Action::Continue);
void PostRecipeNameExists(const std::string& name, Action action = Action::Continue);
void PostFunctionFailed(const std::string& function, const std::string& detail,
                        Action action = Action::Continue);
void PostScriptError(const std::string& text, Action action = Action::Continue);
void PostCommunicationDisturbed(const std::string& text, Action action = Action::Continue);
void PostDiskSpaceLow(int kilobytes, Action action = Action::Continue);
void PostInvalidPath(const std::string& path, Action action = Action::Continue);
void PostPrinterNotReady(Action action = Action::Continue);
void PostPrinterBusy(Action action = Action::Continue);
void PostPrinterNotDetected(const std::string& printer, Action action = Action::Continue);
void PostTextWithDetail(const std::string& text, int number, Action action = Action::Continue);
void PostAuthenticationFailed(Action action = Action::Continue);
void PostUsernameEmpty(Action action = Action::Continue);
void PostPasswordEmpty(Action action = Action::Continue);
void PostNoGroupSelected(Action action = Action::Continue);
void PostPasswordExpired(Action action = Action::Continue);
void PostAccountLocked(Action action = Action::Continue);
void PostUserLimitReached(Action action = Action::Continue);
void PostGroupNotFound(const std::string& group, Action action = Action::Continue);
void PostUserNotFound(const std::string& user, Action action = Action::Continue);
void PostUserExists(const std::string& user, Action action = Action::Continue);
void PostPasswordNotChanged(Action action = Action::Continue);
void PostPasswordInHistory(Action action = Action::Continue);
void PostPasswordConfirmMismatch(Action action = Action::Continue);
void PostNoActiveUser(Action action = Action::Continue);
void PostUserIsLocked(const std::string& user, Action action = Action::Continue);
void PostPasswordTooShort(uint16_t minimumLength, Action action = Action::Continue);
void PostCannotLockActiveUser(Action action = Action::Continue);
void PostCannotDeleteActiveUser(Action action = Action::Continue);
void PostNoPermissionCreateUserInGroup(const std::string& group, Action action = Action::Continue);
void PostNoPermissionDeleteUserInGroup(const std::string& user, const std::string& group,
                                       Action action = Action::Continue);
void PostNoPermissionChangePasswordOfUser(const std::string& user,
                                          Action action = Action::Continue);
void PostNoPermissionChangeGroupOfUser(const std::string& user, Action action = Action::Continue);
void PostNoPermissionModifyGroup(const std::string& group, Action action = Action::Continue);
void PostNoPermissionLockUser(const std::string& user, Action action = Action::Continue);
void PostNoPermissionUnlockUser(const std::string& user, Action action = Action::Continue);
void PostNoPermissionCreateUsers(Action action = Action::Continue);
void PostNoPermissionDeleteUsers(Action action = Action::Continue);
void PostNoPermissionChangePasswords(Action action = Action::Continue);
void PostNoPermissionChangeGroups(Action action = Action::Continue);
void PostNoPermissionLockUsers(Action action = Action::Continue);
void PostCreateUserSucceeded(const std::string& user);
void PostDeleteUserSucceeded(const std::string& user);
void PostLockUserSucceeded(const std::string& user);
void PostUnlockUserSucceeded(const std::string& user);
void PostChangePasswordSucceeded(const std::string& user);
void PostChangeGroupSucceeded(const std::string& user);
void PostGraphBlockRunning(Action action = Action::Continue);

} // namespace SystemMessage
