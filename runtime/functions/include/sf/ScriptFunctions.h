// Running a project script: by number from a button, by external id from scripts and the PLC
// (181), or with a parameter list (231).
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

class Runtime;

namespace SF {

// A caller other than a button (value not 0xFFFF) names the script by its external id; an id
// that the map lacks posts a message and gives true. The run's duration is logged at Debug.
struct CallScript
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

struct CallScriptParam
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
