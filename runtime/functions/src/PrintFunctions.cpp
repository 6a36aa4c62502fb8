#include <sf/PrintFunctions.h>

#include <app/PrinterAbs.h>
#include <app/Runtime.h>

namespace SF {

namespace {

constexpr std::uint16_t WithHeader = 801;

Tiller::Print::PrinterAbs* PrinterOf(const Runtime* runtime)
{
    return runtime != nullptr ? runtime->GetPrinter() : nullptr;
}

} // namespace

bool PrintoutScreen::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                                SpecialFunctions::Completion&) const
{
    auto* printer = PrinterOf(runtime);
    return printer != nullptr && printer->PrintScreen();
}

bool PrintReport::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t, Caller,
                             SpecialFunctions::Completion&) const
{
    auto* printer = PrinterOf(runtime);
    return printer != nullptr &&
           printer->PrintReport(static_cast<std::uint16_t>(first.number & 0xFFFFu));
}

bool PrintParamList::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t,
                                Caller, SpecialFunctions::Completion&) const
{
    auto* printer = PrinterOf(runtime);
    return printer != nullptr &&
           printer->PrintParameterList(id == WithHeader, static_cast<std::int32_t>(first.number));
}

bool PrintHistory::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                              SpecialFunctions::Completion&) const
{
    auto* printer = PrinterOf(runtime);
    return printer != nullptr && printer->PrintHistory();
}

bool SelectPrinter::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                               SpecialFunctions::Completion&) const
{
    return true;
}

} // namespace SF
