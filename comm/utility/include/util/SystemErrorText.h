// Texts of system error numbers for messages.
#pragma once

#include <string>

namespace Tiller::Utility {

// The system's text of an errno value; true. A number without a text gives
// "Unknow error (0x...)" with the number in hexadecimal, and false.
bool GetSystemErrorText(int code, std::string& text);
// The text of the calling thread's errno.
std::string GetLastErrorText();

} // namespace Tiller::Utility
