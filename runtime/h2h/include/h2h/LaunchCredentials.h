// The id and secret with which a web daemon starts a web-server process, handed over in the
// child's environment and taken out of it before the process starts a thread or a program.
#pragma once

#include <h2h/Hello.h>

#include <optional>

namespace H2H::Launch {

constexpr const char* IdVariable = "HALYARD_HWS_ID";
constexpr const char* SecretVariable = "HALYARD_H2H_SECRET";

// Reads both variables, overwrites their value bytes where the environment holds them and
// removes them, so that neither a later getenv nor a program this process starts sees them
// (unsetenv alone leaves the bytes in the environment image). Call before any thread starts:
// the environment is not guarded against other threads' getenv.
void TakeFromEnvironment();

// What TakeFromEnvironment found; empty when a variable was missing or malformed.
std::optional<Credentials> Taken();

} // namespace H2H::Launch
