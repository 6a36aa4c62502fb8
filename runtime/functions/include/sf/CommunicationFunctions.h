// The functions that switch a PLC communication: on and off for this run or for good (2816-2819,
// 2850-2853, 2842-2849), quiet mode (2880-2887), its counters (2830-2833, 2862-2865) and its data
// synchronisation (2874).
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

class Runtime;

namespace SF {

// The on-state tag of communication n follows the switch (only 1 means on), the communication is
// switched and the switch waited for, at most waitMs: a communication that does not answer by
// then posts a message and gives false, storing nothing. Mode 1 also stores the state in the
// Communication.Off mask. No on-state tag: false.
struct SetCommunicationOff
{
    static constexpr std::uint32_t DefaultWaitMs = 10000;

    Runtime* runtime = nullptr;
    std::uint8_t communication = 0;
    std::uint8_t mode = 0;
    std::uint32_t waitMs = DefaultWaitMs;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// The quiet-state tag of communication n follows the switch (only 1 means on); quiet mode keeps
// the communication's errors from being reported. The Communication.Quiet mask holds the bit of a
// communication that is not quiet. No quiet-state tag: false.
struct SetCommunicationQuiet
{
    Runtime* runtime = nullptr;
    std::uint8_t communication = 0;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

struct ResetCounter
{
    std::uint8_t communication = 0;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// Starts the data synchronisation of communication n (parameter 1, low 8 bits) and takes the
// completion over: it runs on the GUI thread once the synchronisation is done. A communication
// of 8 and above, or one that refuses the start, gives false and the completion runs at once.
struct StartSync
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
