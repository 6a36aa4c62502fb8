#include "SfTable.h"

#include <sf/BacklightFunctions.h>
#include <sf/Factory.h>
#include <sf/NotSupported.h>

#include <cxxabi.h>

#include <cstdlib>
#include <ostream>

namespace SfTable {

namespace {

std::string TypeName(const SF::SpecialFunctions::Function& function)
{
    const char* mangled = function.target_type().name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable != nullptr ? readable : mangled;
    std::free(readable);
    return name;
}

void PrintTable(const SF::SpecialFunctions& registry, bool plc, std::ostream& out)
{
    registry.ForEach(plc, [&](std::uint16_t id, const SF::SpecialFunctions::Function& function) {
        out << (plc ? "PLC" : "main") << ' ' << id << ' ' << SF::SpecialFunctions::IdText(id) << ' '
            << TypeName(function);
        if (const auto* unsupported = function.target<SF::NotSupported>()) {
            out << " \"" << unsupported->name << '"';
        } else if (const auto* backlight = function.target<SF::SetBacklight>()) {
            out << " (" << int(backlight->percent) << ')';
        }
        out << '\n';
    });
}

} // namespace

std::shared_ptr<SF::SpecialFunctions> BuildTable(const std::string& mode)
{
    std::unique_ptr<SF::Factory> factory;
    if (mode == "runtime") {
        factory = std::make_unique<SF::FactoryHalyard>(std::make_shared<SF::ModuleHalyard>());
    } else if (mode == "daemon") {
        factory =
            std::make_unique<SF::FactoryHalyardDaemon>(std::make_shared<SF::ModuleHalyardDaemon>());
    } else if (mode == "webserver") {
        factory = std::make_unique<SF::FactoryHWS>(std::make_shared<SF::ModuleHWS>());
    } else {
        return nullptr;
    }
    return factory->Create(nullptr, nullptr, nullptr, nullptr);
}

void Print(const SF::SpecialFunctions& registry, std::ostream& out)
{
    PrintTable(registry, false, out);
    PrintTable(registry, true, out);
    out << "entries: " << registry.Size() << " main, " << registry.PlcSize() << " PLC\n";
}

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const auto registry = arguments.size() == 1 ? BuildTable(arguments[0]) : nullptr;
    if (!registry) {
        err << "usage: sftable runtime|daemon|webserver\n";
        return 2;
    }
    Print(*registry, out);
    return 0;
}

} // namespace SfTable
