// The Runtime's printer as the special functions use it; the null printer stands where printing
// is not supported.
#pragma once

#include <services/SystemMessages.h>

#include <cstdint>

namespace Tiller::Print {

// Each operation reports its own failures (system messages) and returns.
class PrinterAbs
{
public:
    virtual ~PrinterAbs() = default;
    virtual void PrintScreen() = 0;
    virtual void PrintReport(std::uint16_t reportId) = 0;
    virtual void PrintParameterList(bool withHeader, std::uint32_t listId) = 0;
    virtual void PrintHistory() = 0;
};

class PrinterNull final : public PrinterAbs
{
public:
    void PrintScreen() override { NotSupported(); }
    void PrintReport(std::uint16_t) override { NotSupported(); }
    void PrintParameterList(bool, std::uint32_t) override { NotSupported(); }
    void PrintHistory() override { NotSupported(); }

private:
    static void NotSupported() { SystemMessage::PostError("Printing not supported"); }
};

} // namespace Tiller::Print
