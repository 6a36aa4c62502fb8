// Where a COM port lives on this system, and the line speeds termios knows.
#pragma once

#include <termios.h>

#include <string>

namespace kc::Protocol::Serial::detail {

// "COMn" is the device of Platform::SerialDeviceOfComNumber (key COMn of section [Serial] in the
// registry settings file, else the fixed map). Any other name is taken as a device path as it
// stands. Empty for COM0 or a number above 254.
std::string DevicePath(const std::string& name);

// The termios speed for a baud rate; false for a rate termios has no constant for.
bool SpeedForBaud(unsigned int baud, speed_t& speed);

} // namespace kc::Protocol::Serial::detail
