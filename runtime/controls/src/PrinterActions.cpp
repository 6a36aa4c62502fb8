#include <controls/PrinterActions.h>

#include <controls/FileSelection.h>
#include <controls/KitCommands.h>

#include <tags/ValueFormatter.h>

#include <kit/GUIObject.h>

namespace Controls {

namespace {

class PrinterList final : public FileSelection
{
public:
    PrinterList(std::vector<std::string> names, const std::string& current)
        : FileSelection(nullptr, 1, 0), m_Names(std::move(names))
    {
        for (std::size_t row = 0; row < m_Names.size(); ++row) {
            if (m_Names[row] == current) {
                m_Preselected = row;
                break;
            }
        }
    }
    std::size_t GetRowCount() const override { return m_Names.size(); }
    std::string GetRowText(std::size_t row) const override
    {
        return row < m_Names.size() ? m_Names[row] : std::string();
    }
    std::size_t GetPreselectedRow() const override { return m_Preselected; }

private:
    std::vector<std::string> m_Names;
    // 16 bits wide in the dialog's model.
    std::size_t m_Preselected = 0;
};

} // namespace

std::unique_ptr<FileSelection> MakePrinterList(const PrinterSelectionAbs& printer)
{
    return std::make_unique<PrinterList>(printer.GetInstalledPrinters(),
                                         printer.GetCurrentPrinter());
}

void PrinterValueCommand::Do()
{
    if (m_Printer == nullptr)
        return;
    if (Tag::ValueFormatter* binding = m_Printer->GetNameBinding())
        m_Printer->SelectPrinter(binding->GetText());
}

PrinterValueAction::PrinterValueAction(PrinterSelectionAbs* printer) : m_Printer(printer)
{
    PrinterValueAction::Execute();
}

void PrinterValueAction::Execute()
{
    PostCommand(std::make_shared<PrinterValueCommand>(m_Printer));
}

SelectionAction::SelectionAction(PrinterSelectionAbs* printer, ValueControlBase* control)
    : m_Printer(printer), m_Control(control),
      m_Binding(printer != nullptr ? printer->GetNameBinding() : nullptr)
{
    if (m_Control != nullptr && m_Binding != nullptr)
        m_Control->InstallBinding(m_Binding, false);
}

SelectionAction::~SelectionAction()
{
    if (m_Control != nullptr && m_Binding != nullptr && m_Control->GetBinding() == m_Binding)
        m_Control->ReleaseBinding();
}

void SelectionAction::Execute()
{
    if (m_Printer == nullptr || m_Binding == nullptr)
        return;
    OpenSelectionDialog(ListSelectionDialog, m_Binding, MakePrinterList(*m_Printer),
                        PrinterDialogKind, 0,
                        m_Control != nullptr ? m_Control->GetOwner() : nullptr);
}

} // namespace Controls
