// Where a COM port lives on this system, and the line speeds termios knows.
#pragma once

#include <termios.h>

#include <string>

namespace kc::Protocol::Serial::detail {

// "COMn" is looked up as key COMn of section [Serial] in the registry settings file; without an
// entry it is /dev/ttyS(n-1). Any other name is taken as a device path as it stands. Empty for
// COM0 or a number that does not fit.
std::string DevicePath(const std::string& name);

// The termios speed for a baud rate; false for a rate termios has no constant for.
bool SpeedForBaud(unsigned int baud, speed_t& speed);

} // namespace kc::Protocol::Serial::detail
