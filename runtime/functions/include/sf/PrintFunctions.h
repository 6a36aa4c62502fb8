// The printing functions on the Runtime's printer: the screen (788, 789), a report (781), a
// parameter list with (801) or without (802) its header and the alarm history (768); 800 does
// nothing. Each returns the printer's answer: false when the request was refused or its job did
// not start (the printer has told the operator why), so a PLC's handshake sees the failure.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

class Runtime;

namespace SF {

struct PrintoutScreen
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

struct PrintReport
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

struct PrintParamList
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

struct PrintHistory
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

struct SelectPrinter
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
