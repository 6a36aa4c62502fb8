// The runtime's own dialogs: the system-message window, from which the operator confirms
// messages, and the fatal error dialog, whose OK ends the runtime.
#pragma once

#include <controls/Button.h>
#include <controls/ObjectControl.h>

#include <runner/FontTable.h>

#include <kit/GUICommand.h>
#include <kit/GUITableModel.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CGUI;
class CGUITableView;

namespace Controls {

class TextObject;

// An item action that runs a function (the dialogs' buttons).
class CallbackAction final : public ItemAction
{
public:
    explicit CallbackAction(std::function<void()> callback) : m_Callback(std::move(callback)) {}
    void Execute() override
    {
        if (m_Callback)
            m_Callback();
    }

private:
    std::function<void()> m_Callback;
};

class MessageBox final : public CompositeControl
{
public:
    static constexpr uint32_t InformationalColour = 0xFF00FF00u;
    static constexpr uint32_t ErrorColour = 0xFFFF0000u;
    static constexpr uint32_t ConfirmImage = 9;
    static constexpr uint32_t ConfirmAllImage = 10;
    static constexpr uint32_t CloseImage = 11;

    // Lists the entries of the system-message view and adds itself to the root.
    explicit MessageBox(CGUI& root);
    ~MessageBox() override;

    // The model's last row.
    int32_t AddRow(const std::string& text, bool informational, bool atFront);
    void RemoveRow(uint32_t row);
    int32_t GetLastRow() const { return m_Model.GetLastRow(); }
    CGUITableView* GetTableView() const { return m_Table; }
    CGUITableModel& GetModel() { return m_Model; }
    void HideRow(uint32_t row);
    void HideAllRows();
    bool IsRowHidden(uint32_t row) const;
    Button* GetCloseButton() const { return m_Close; }
    Button* GetConfirmAllButton() const { return m_ConfirmAll; }
    // The text colour of a row.
    uint32_t GetRowColour(uint32_t row) const;

    bool DoDraw() override;
    bool DoButtonDown(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;

private:
    CGUI& m_Root;
    CGUITableModel m_Model;
    CGUITableView* m_Table = nullptr;
    Button* m_Close = nullptr;
    Button* m_ConfirmAll = nullptr;
    float m_DragStart = 0;
};

// Removes the confirmed (hidden) rows' messages from the view, then closes the window.
class MessageBoxCloseCommand final : public CGUICommand
{
public:
    explicit MessageBoxCloseCommand(MessageBox* box);
    void Do() override;

private:
    CGUIObjectHandle m_Box;
};

class FatalErrorDialog final : public ItemControl<CompositeItemBase, ValueControlBase>
{
public:
    static constexpr const char* Title = "Fatal Error";

    // Centred on the parent, modal; OK runs the GUI shutdown.
    FatalErrorDialog(CGUICompositeObject* parent, const FontSpec& font, uint32_t number,
                     const std::string& text);
    ~FatalErrorDialog() override;

    Button* GetOkButton() const { return m_Ok; }
    const std::string& GetText() const { return m_Text; }
    uint32_t GetNumber() const { return m_Number; }
    bool DoDraw() override;
    bool DoPostDraw() override { return DrawFixedElementsOf(); }

private:
    uint32_t m_Number;
    std::string m_Text;
    FontSpec m_Font;
    std::unique_ptr<TextObject> m_Message;
    std::unique_ptr<TextObject> m_Title;
    Button* m_Ok = nullptr;
};

} // namespace Controls
