// The functions that start another program: a named program with its arguments (197, 209) and a
// viewer for the current event log file (4101). Always through the launcher, never a shell.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>
#include <string>

namespace SF {

// 197: parameter 1 text is the program, parameter 2 text its arguments. 209: the texts of the
// tags whose ids are the parameters' numbers, read from the PLC first; no program tag gives false,
// no argument tag no arguments. The event is logged whatever the start gave.
struct ExternalExecute
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 4101: the program of parameter 1 text with the current log file's name as its one argument.
struct ShowCurrentLog
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
