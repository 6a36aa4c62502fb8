// The clock functions: the PLC clock (150, 151), the setters of one part of the local clock
// (144-149), the summer-time and 12-hour-clock switches (102, 101), and the window frame (164).
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>
#include <functional>

class Runtime;

namespace SF {

// 150 reads the PLC's clock of communication n (parameter 1, low 8 bits) into the local clock,
// 151 writes the local clock to it, through the control/status service.
struct ReadPLCDateTime
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct WritePLCDateTime
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 144 year, 145 month, 146 day, 147 hour, 148 minute, 149 second: the part of the local time
// becomes parameter 1 number. A value outside the part's range (a day the month lacks included)
// gives false and leaves the clock; a refused clock posts a message and gives false.
struct SetDateTimePart
{
    enum Part : int
    {
        Year,
        Month,
        Day,
        Hour,
        Minute,
        Second,
    };
    Part part = Year;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct SetYear : SetDateTimePart
{
    SetYear() : SetDateTimePart{Year} {}
};
struct SetMonth : SetDateTimePart
{
    SetMonth() : SetDateTimePart{Month} {}
};
struct SetDay : SetDateTimePart
{
    SetDay() : SetDateTimePart{Day} {}
};
struct SetHour : SetDateTimePart
{
    SetHour() : SetDateTimePart{Hour} {}
};
struct SetMinute : SetDateTimePart
{
    SetMinute() : SetDateTimePart{Minute} {}
};
struct SetSecond : SetDateTimePart
{
    SetSecond() : SetDateTimePart{Second} {}
};

// 102 and 101: the internal summer-time / 12-hour-clock tag follows the switch and the setting
// is stored; only a change of summer time is logged. A state that does not change does nothing.
struct Summertime
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
struct USTimeFormat
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 164: the runtime window's frame follows the switch; the state is kept in the Runtime's
// window-frame tag and stored. A state that does not change does nothing.
struct WindowFrame
{
    Runtime* runtime = nullptr;
    // Shows (true) or hides the window's frame; may be empty.
    std::function<void(bool)> showFrame;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
