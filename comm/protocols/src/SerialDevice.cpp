#include "SerialDevice.h"

#include <platform/SerialPorts.h>

#include <algorithm>

#include <cstdlib>

namespace kc::Protocol::Serial::detail {

namespace {

// The number of a "COMn" name, 0 when the name is not one.
unsigned long ComNumber(const std::string& name)
{
    if (name.size() < 4 || name.size() > 13 || name.compare(0, 3, "COM") != 0) {
        return 0;
    }
    unsigned long number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
        number = number * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    return number;
}

struct SpeedEntry
{
    unsigned int m_Baud;
    speed_t m_Speed;
};

constexpr SpeedEntry Speeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000},
};

} // namespace

std::string DevicePath(const std::string& name)
{
    const unsigned long number = ComNumber(name);
    if (number == 0) {
        return name.compare(0, 3, "COM") == 0 ? std::string() : name;
    }
    // The same map as the port dialog's, so that a port chosen there is the one opened here.
    return Platform::SerialDeviceOfComNumber(static_cast<unsigned>(std::min(number, 255ul)));
}

bool SpeedForBaud(unsigned int baud, speed_t& speed)
{
    for (const auto& entry : Speeds) {
        if (entry.m_Baud == baud) {
            speed = entry.m_Speed;
            return true;
        }
    }
    return false;
}

} // namespace kc::Protocol::Serial::detail
