// The id and secret with which a web daemon starts a web-server process: the id in the child's
// environment, the secret in a pipe whose read end the child inherits (its number in the
// environment), so that it never stands in the child's environment image. Both are taken before
// the process starts a thread or a program.
#pragma once

#include <h2h/Hello.h>

#include <optional>

namespace H2H::Launch {

constexpr const char* IdVariable = "HALYARD_HWS_ID";
constexpr const char* SecretVariable = "HALYARD_H2H_SECRET";
// The inherited descriptor that holds the secret's text up to its end.
constexpr const char* SecretDescriptorVariable = "HALYARD_H2H_SECRET_FD";

// Reads the variables (the secret from the descriptor when it is given, which is closed then),
// overwrites their value bytes where the environment holds them and removes them, so that neither a
// later getenv nor a program this process starts sees them (unsetenv alone leaves the bytes in the
// environment image). Call before any thread starts: the environment is not guarded against other
// threads' getenv.
void TakeFromEnvironment();

// What TakeFromEnvironment found; empty when a variable was missing or malformed.
std::optional<Credentials> Taken();

} // namespace H2H::Launch
