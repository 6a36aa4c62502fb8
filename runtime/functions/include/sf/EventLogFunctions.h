// The event-log functions: start and stop logging (4096), flush (4097), log a tag's value or
// text (4098, 4099; sensitive tags as "***") and a free text (4100).
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

class Runtime;

namespace SF {

// The Runtime's logging-state tag follows the switch (0xFFFF toggles, else on when not 0).
struct StartStopLog
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 4097 flush, 4098 a tag's value, 4099 a string tag's text (both by parameter 1's tag id), 4100
// the text of parameter 1.
struct FlushLog
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct ValueTagLog
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct StringTagLog
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct TextLog
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
