// The connection parameters of a Modbus communication: reading them from the bag and printing.
#pragma once

#include <core/Settings.h>
#include <logger/Level.h>
#include <manager/CoreTypes.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kc::Driver::Modbus {

enum class Variant
{
    Tcp,
    Lyra,
    Rtu,
    Ascii,
};

inline bool IsSerial(Variant variant)
{
    return variant == Variant::Rtu || variant == Variant::Ascii;
}

struct Parameters
{
    // TCP and Lyra-K2
    std::string IPAddress;
    uint16_t PortNumber = 502;
    // Secret of the Lyra-K2 identification; never printed in clear.
    std::optional<std::string> DeviceKey;
    // RTU and ASCII
    uint8_t StopBits = 0;
    uint8_t Parity = 0;
    uint32_t Baudrate = 9600;
    uint8_t BitMode = 8;
    uint8_t COM = 0;
    int32_t ReadTimeout = 500;
    int32_t Retries = 3;
    uint32_t WriteRequestIntermission = 0;
    // all
    bool AddressOffset = true;
    bool Twisted = false;
    kc::Core::Endianness::Type Endianness = kc::Core::Endianness::Little;
    std::optional<std::string> LogOutputFilename;
    std::optional<kc::Logger::Log::Level_t> LogLevel;
    std::optional<bool> LogCommError;
    bool LogEfficiency = false;
    uint32_t LogEfficiency_BufferEntrySize = 30;
    int32_t BreakTime = -1;
    int32_t MinCycleTime = -1;
    kc::Core::Alignment::Size StructElementAlignment = kc::Core::Alignment::None;
};

// Takes the variant's keys out of the bag in their fixed order. 0, or the handle of the stored
// message of the first missing or unconvertible parameter (later keys stay in the bag).
int ReadParameters(kc::Core::ConnectionProperties& bag, Variant variant, Parameters& parameters);

// "Communication parameters:\n" and one "   key = value\n" line per parameter.
std::string PrintParameters(const Parameters& parameters, Variant variant);

} // namespace kc::Driver::Modbus
