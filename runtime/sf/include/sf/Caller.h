// Who starts a special function: single bits, tested against a project's permission mask.
#pragma once

#include <cstdint>

namespace SF {

enum class Caller : std::uint8_t
{
    Screen = 1,
    // Resident and cyclic scripts.
    ResidentScript = 2,
    Script = 4,
    // The PLC's function-execute handshake and the event log's user logger.
    Plc = 8,
    // The runtime's own calls (closing the help screen, the graph's confirmation): every bit.
    Runtime = 0xFF,
};

constexpr std::uint8_t Bits(Caller caller)
{
    return static_cast<std::uint8_t>(caller);
}

} // namespace SF
