// The Runtime's printer as the special functions, the printer selection, the font table and the
// runner GUI use it; the null printer stands where printing is not supported.
#pragma once

#include <services/SystemMessages.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <cstdint>
#include <string>

namespace Tiller::Print {

// Every operation runs on the GUI thread. A print operation reports its own refusals and
// failures (system messages) and returns false when it was refused or its job did not start.
class PrinterAbs
{
public:
    virtual ~PrinterAbs() = default;
    // Lists the printers and opens the one chosen last (else the system default); false when
    // the spooler could not be asked.
    virtual bool OpenDefaultPrinter() = 0;
    // False for a name that is not in the list as last read.
    virtual bool SelectPrinter(const std::string& name) = 0;
    virtual bool IsPrinting() const = 0;
    // The factor for the size of the print font.
    virtual float GetPrintFontScale() const = 0;
    virtual bool PrintScreen() = 0;
    virtual bool PrintReport(std::uint16_t reportScreenId) = 0;
    // The parameter list shown by the table control of that id on the current screen; false
    // without a message when the screen holds no such control.
    virtual bool PrintParameterList(bool withHeader, std::int32_t tableControlId) = 0;
    virtual bool PrintHistory() = 0;
    // Empty while none was chosen.
    virtual const std::string& GetPrinterName() const = 0;
    // Empty at or beyond the count.
    virtual const std::string& GetPrinterNameAt(std::uint32_t index) const = 0;
    virtual std::uint32_t GetPrinterCount() const = 0;
    // The name of the current printer as screens show it.
    virtual Tag::ValueFormatter* GetPrinterNameValue() = 0;
};

class PrinterNull final : public PrinterAbs
{
public:
    bool OpenDefaultPrinter() override { return true; }
    bool SelectPrinter(const std::string&) override { return true; }
    bool IsPrinting() const override { return false; }
    float GetPrintFontScale() const override { return 1.0f; }
    bool PrintScreen() override { return NotSupported(); }
    bool PrintReport(std::uint16_t) override { return NotSupported(); }
    bool PrintParameterList(bool, std::int32_t) override { return NotSupported(); }
    bool PrintHistory() override { return NotSupported(); }
    const std::string& GetPrinterName() const override { return Empty(); }
    const std::string& GetPrinterNameAt(std::uint32_t) const override { return Empty(); }
    std::uint32_t GetPrinterCount() const override { return 0; }
    Tag::ValueFormatter* GetPrinterNameValue() override { return &m_NameValue; }

private:
    static bool NotSupported()
    {
        SystemMessage::PostError("Printing not supported");
        return false;
    }
    static const std::string& Empty()
    {
        static const std::string empty;
        return empty;
    }

    Tag::ValueFormatter m_NameValue{Tag::Value::CreateString(255, 0), 0};
};

} // namespace Tiller::Print
