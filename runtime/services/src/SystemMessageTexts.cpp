/*
 * Keeps the fixed message texts, finds them by message number and puts arguments into their
 * numbered placeholders. BuiltInText returns a shared constant, so a caller needs a string of its
 * own before FormatText or FillPlaceholders edits it in place. FormatText inserts one argument per
 * call, while FillPlaceholders inserts a whole list in one pass. Both append an argument that
 * finds no placeholder, so its content is not lost.
 */
#include "services/SystemMessages.h"

#include <array>

namespace SystemMessage {
namespace {

// The position in this list is the message number, so entries must not be moved or removed. The
// three empty strings hold numbers 25 to 27 and keep the printer text after them at 28.
// IsInformational relies on these positions too.
const std::array<std::string, BuiltInTextCount> g_BuiltInTexts = {
    "%1",
    "%1",
    "Can't find or read from file '%1' !",
    "Can't read from text number <%1!d!> from file '%2' !",
    "Project entry mask (%1) not found !",
    "No matching file found (%1) !",
    "No more memory available for function %1 !",
    "Some texts in textfile '%1' are missing !",
    "Accessing '%1' failed with error '%2' !",
    "The function < %1 > is not supported !",
    "Touch is dirty or defect !",
    "Can't create or write to file '%1' !",
    "Header information in file is invalid (%1) !",
    "Recipe with id < %1 > not found",
    "Can't save recipe with empty name !",
    "The recipe name '%1' already exist ! Choose another name.",
    "Execution of function %1 has failed (%2) !",
    "Error in script %1 !",
    "Can't read from file '%1' - structure mismatch!",
    "No user authorization for %1 !",
    "Communication disturbed: '%1' !",
    "Not enough Diskspace available (%1 kB)",
    "Protected or invalid path defined (%1) !",
    "Printer not ready !",
    "Printer busy !",
    "",
    "",
    "",
    "Printer < %1 > not detected !",
    "%1 (%2)",
    "Authentication failed: Username and/or password wrong",
    "Username is empty",
    "Password is empty",
    "No group selected",
    "Your password has expired and must be changed",
    "Too many failed login attempts, the account is locked",
    "Cannot create user: Number of users has reached the maximum",
    "Group '%1' does not exist",
    "User '%1' does not exist",
    "User '%1' already exists",
    "New Password must differ from current one",
    "New Password already used in history",
    "Cannot confirm new password: not matching",
    "No active user present. Please login to perform action",
    "User '%1' is locked",
    "Password is too short. Type at least %1 characters",
    "Cannot lock active user",
    "Cannot delete active user",
    "No permission to create user in group '%1'",
    "No permission to delete user '%1' in group '%2'",
    "No permission to change password of user '%1'",
    "No permission to change group of user '%1'",
    "No permission to modify group '%1'",
    "No permission to lock user '%1'",
    "No permission to unlock user '%1'",
    "No permission to create users on this device",
    "No permission to delete users on this device",
    "No permission to change passwords",
    "No permission to change group affiliations",
    "No permission to lock/unlock users",
    "Successfully created user '%1'",
    "Successfully deleted user '%1'",
    "Successfully locked user '%1'",
    "Successfully unlocked user '%1'",
    "Successfully changed password of user '%1'",
    "Successfully changed group of user '%1'",
    "GraphBlock is running. Please stop to perform file loading.",
};

// Has static lifetime, so BuiltInText can return a reference to it for a number out of range.
const std::string g_NoText;

} // namespace

const std::string& BuiltInText(int number)
{
    // Negative numbers must be turned away before the cast below, which would make huge indexes of
    // them.
    if (number < 0 || number >= BuiltInTextCount) {
        return g_NoText;
    }
    return g_BuiltInTexts[static_cast<std::size_t>(number)];
}

bool IsInformational(int number)
{
    // 60 to 66 are the six success texts and the GraphBlock notice at the end of the table. Number
    // 1 has the same text as 0 but does not count as informational.
    return number == 0 || (number >= 60 && number <= 66);
}

bool FormatText(std::string& text, const std::string& argument, int index)
{
    // Indexes count from 0 and placeholders from 1, so index 1 looks for %2. Only the first match
    // is replaced.
    const std::string placeholder = "%" + std::to_string(index + 1);
    const std::size_t position = text.find(placeholder);
    if (position == std::string::npos) {
        text += argument;
    } else {
        text.replace(position, placeholder.size(), argument);
    }
    return true;
}

void FillPlaceholders(std::string& text, const std::vector<std::string>& arguments)
{
    // Marks the arguments already used: each goes in once, and a repeated %1 stays in the text as
    // it is.
    std::vector<bool> filled(arguments.size(), false);
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A single digit is read, so %12 means argument 1 followed by the character 2.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            if (index < arguments.size() && !filled[index]) {
                filled[index] = true;
                // Inserted text goes to the result and is not scanned again, so an argument that
                // contains %2 is not taken for a placeholder.
                result += arguments[index];
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    // Leftovers follow in order without a separator: "Printer busy !" with the argument A becomes
    // "Printer busy !A".
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        if (!filled[index]) {
            result += arguments[index];
        }
    }
    text = std::move(result);
}

} // namespace SystemMessage
