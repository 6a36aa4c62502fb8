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
    explicit PrinterList(std::vector<std::string> names)
        : FileSelection(nullptr, 1, 0), m_Names(std::move(names))
    {}
    std::size_t GetRowCount() const override { return m_Names.size(); }
    std::string GetRowText(std::size_t row) const override
    {
        return row < m_Names.size() ? m_Names[row] : std::string();
    }

private:
    std::vector<std::string> m_Names;
};

} // namespace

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
    OpenSelectionDialog(ListSelectionDialog, m_Binding,
                        std::make_unique<PrinterList>(m_Printer->GetInstalledPrinters()),
                        PrinterDialogKind, 0,
                        m_Control != nullptr ? m_Control->GetOwner() : nullptr);
}

} // namespace Controls
