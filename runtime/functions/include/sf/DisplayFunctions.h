// The functions that change what the screens show: the conversion of a format group (4352 next,
// 4353 by id), the language (612), the previous screen (32), the message box (198); and the web
// clients' disconnection (6144).
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

class Runtime;

namespace SF {

// Parameter 1 (16 bits) is the conversion's index; an index without a conversion gives false.
// The choice is stored; the screens redraw their values unless a script called.
struct NextConversion
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
// Parameter 2 (16 bits) is the format entry to choose; one the conversion lacks changes nothing.
struct SetConversion
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// The language of index parameter 1 (low 8 bits) is loaded by the main loop's next turn.
struct ChangeLanguage
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 32: back to the screen below the top of the previous-screen stack, with parameter 1's low 8
// bits as the transition; nothing when the stack is empty. True.
struct PreviousScreen
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 198: the system-message view opens its message box. True.
struct CallUserAcknowledgeDialog
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// Closes every browser of the web daemon's server (code 4006); without a server nothing to do.
struct DisconnectAllClients
{
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
