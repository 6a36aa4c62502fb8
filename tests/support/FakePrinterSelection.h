// A printer for the printer selection: a name binding, two installed printers and a log of the
// printers opened.
#pragma once

#include <controls/PrinterActions.h>

#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <string>
#include <vector>

namespace Halyard::Test {

class FakePrinterSelection final : public Controls::PrinterSelectionAbs
{
public:
    Tag::ValueFormatter* GetNameBinding() override { return &name; }
    bool SelectPrinter(const std::string& printer) override
    {
        opened.push_back(printer);
        return true;
    }
    std::vector<std::string> GetInstalledPrinters() const override { return {"A", "B"}; }
    std::string GetCurrentPrinter() const override { return current; }

    Tag::ValueFormatter name{Tag::Value::CreateString("Office", 32), 0};
    std::string current;
    std::vector<std::string> opened;
};

} // namespace Halyard::Test
