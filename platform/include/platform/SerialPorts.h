// The machine's serial ports and the one fixed map between their device names and COM numbers.
#pragma once

#include <string>
#include <vector>

namespace Platform {

// COMn is the device of key COMn in section [Serial] of the registry settings file; without an
// entry, COM1 to COM100 are ttyS0 to ttyS99, COM101 to COM150 ttyUSB0 to ttyUSB49 and COM151
// to COM254 ttyACM0 to ttyACM103. Empty for a number outside 1 to 254.
std::string SerialDeviceOfComNumber(unsigned number);
// The inverse: the COM number of a device path ("/dev/ttyUSB0") or name ("ttyUSB0"); 0 when
// the device has none.
unsigned ComNumberOfSerialDevice(const std::string& device);

struct SerialPortInfo
{
    unsigned com = 0;
    // "/dev/ttyS0"
    std::string device;
    // Its stable name under /dev/serial/by-id, when there is one.
    std::string byId;
};

// The serial ports the kernel lists under the tty class folder, in COM order, leaving out the
// legacy UART slots without hardware and devices without a COM number. False when the folder
// cannot be read.
bool ListSerialPorts(std::vector<SerialPortInfo>& ports,
                     const std::string& ttyClassDir = "/sys/class/tty",
                     const std::string& byIdDir = "/dev/serial/by-id");

} // namespace Platform
