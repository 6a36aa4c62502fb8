// The printer-selection command item (command code 800): its release action opens the list of
// installed printers, and a choice written into the printer's name binding opens that printer.
#pragma once

#include <controls/Button.h>

#include <kit/GUICommand.h>

#include <memory>

#include <string>
#include <vector>

namespace Controls {

class FileSelection;

// The printer as the selection sees it; the runtime's printer outlives every control.
class PrinterSelectionAbs
{
public:
    virtual ~PrinterSelectionAbs() = default;
    // Null where printing is not supported.
    virtual Tag::ValueFormatter* GetNameBinding() = 0;
    virtual bool SelectPrinter(const std::string& name) = 0;
    virtual std::vector<std::string> GetInstalledPrinters() const = 0;
    // Empty while none was chosen.
    virtual std::string GetCurrentPrinter() const = 0;
};

// The list of the printer-selection dialog: the installed printers, opened on the first entry
// that names the current printer (the first entry when none does).
std::unique_ptr<FileSelection> MakePrinterList(const PrinterSelectionAbs& printer);

class PrinterValueCommand final : public CGUICommand
{
public:
    explicit PrinterValueCommand(PrinterSelectionAbs* printer) : m_Printer(printer) {}
    void Do() override;

private:
    PrinterSelectionAbs* m_Printer;
};

// The value-change action: the printer named in the binding is opened in the command phase.
class PrinterValueAction final : public ItemAction
{
public:
    explicit PrinterValueAction(PrinterSelectionAbs* printer);
    void Execute() override;

private:
    PrinterSelectionAbs* m_Printer;
};

// The release action: the selection dialog over the installed printers writes the name into the
// printer's binding, which the control shows.
class SelectionAction final : public ItemAction
{
public:
    static constexpr uint8_t PrinterDialogKind = 6;

    SelectionAction(PrinterSelectionAbs* printer, ValueControlBase* control);
    ~SelectionAction() override;
    void Execute() override;

private:
    PrinterSelectionAbs* m_Printer;
    ValueControlBase* m_Control;
    Tag::ValueFormatter* m_Binding;
};

} // namespace Controls
