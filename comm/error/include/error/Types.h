// Error classes, language codes and the number that stands for "no message".
#pragma once

#include <cstdint>

namespace kc::Error {

// Error class of a message: 1 the unresolvable-number message, 2 the communication manager and
// the driver core; drivers use further values.
enum ECL : int32_t
{
};

namespace Language {
using Code = uint32_t;
// Every text of the system is registered under this code; it is the fallback of every lookup.
constexpr Code Default = 145;
} // namespace Language

// Never handed out as a message number: no message, or a failure, throughout the stack.
constexpr int NoECN = 2147483647;

} // namespace kc::Error
