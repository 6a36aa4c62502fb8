// Texts of system error numbers.
#pragma once

#include <string>

namespace Platform {

// The system's text for an errno value ("Unknown error N" for a number without one).
std::string ErrorText(int error);
// Whether the system has a text of its own for the number.
bool IsKnownError(int error);

} // namespace Platform
