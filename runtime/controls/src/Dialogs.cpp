/*
 * Builds two windows on the GUI kit: a list of system messages whose rows can be confirmed, and a
 * fatal error dialog whose button shuts the GUI down. Confirming a message only hides its table
 * row; the entry behind it is dropped when the close command runs, which takes the hidden rows as
 * the list of what to remove. That needs row numbers and entry numbers to match, so the
 * constructor fills the table in entry order. Button actions reach the message window through an
 * object handle, which yields null once the window is gone.
 */
#include <controls/Dialogs.h>

#include <controls/ControlServices.h>
#include <controls/GuiCommands.h>
#include <controls/KitCommands.h>
#include <controls/TextObject.h>

#include <render/GraphicsFacade.h>

#include <runner/RunnerGUI.h>

#include <kit/GUI.h>
#include <kit/GUIScrollBar.h>
#include <kit/GUITableView.h>
#include <kit/GUIViewItem.h>

#include <cmath>

namespace Controls {

namespace {

constexpr uint32_t WindowColour = 0xFFA0A0A0u;
constexpr uint32_t TableColour = 0xFFC0C0C0u;
constexpr uint32_t ButtonColour = 0xFFC0C0C0u;
constexpr float RowHeight = 30;
constexpr float ConfirmColumnWidth = 50;

// The casts cut toward zero, so 10.9 becomes 10. Coordinates must fit in int16_t.
ItemHead HeadOf(float x1, float y1, float x2, float y2)
{
    return ItemHead::FromRect(static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                              static_cast<int16_t>(x2), static_cast<int16_t>(y2), 0, 0);
}

// The confirm cell of a row: an image button that hides its row.
class ConfirmViewItem final : public CGUIViewItem
{
public:
    ConfirmViewItem(CGUITableView& view, uint32_t column, uint32_t row, MessageBox& box)
        : CGUIViewItem(view, column, row), m_Box(&box)
    {}
    ~ConfirmViewItem() override
    {
        // Going through the handle means that a button already destroyed elsewhere yields null and
        // is not deleted twice.
        if (CGUIObject* object = m_Button.Get())
            delete object;
    }
    CGUIObject* GetObject() override { return m_Button.Get(); }
    CGUIObject* MakeObject() override
    {
        const CGUIObjectHandle box(m_Box);
        ImageButtonSpec spec;
        spec.firstImage = MessageBox::ConfirmImage;
        spec.flag = true;
        spec.colour = ButtonColour;
        // The action captures this besides the box handle. That holds because the item's
        // destructor deletes the button, and the action with it. GetRow() is asked at the press,
        // not when the button is made.
        auto action = std::make_unique<CallbackAction>([this, box] {
            if (auto* owner = box.GetAs<MessageBox>())
                owner->HideRow(GetRow());
        });
        // release() ends the unique_ptr's ownership; from here on the item answers for the button
        // through m_Button.
        Button* button =
            CreateImageButton(&GetTableView(), nullptr, HeadOf(0, 0, ConfirmColumnWidth, RowHeight),
                              std::move(action), spec)
                .release();
        m_Button = CGUIObjectHandle(button);
        return button;
    }

private:
    MessageBox* m_Box;
    CGUIObjectHandle m_Button;
};

class ConfirmGenerator final : public CGUIViewItemGenerator
{
public:
    explicit ConfirmGenerator(MessageBox& box) : m_Box(box) {}
    std::unique_ptr<CGUIViewItem> CreateViewItem(CGUITableView& view, uint32_t column,
                                                 uint32_t row) override
    {
        return std::make_unique<ConfirmViewItem>(view, column, row, m_Box);
    }

private:
    MessageBox& m_Box;
};

} // namespace

// --- System-message window ----------------------------------------------------------------

MessageBox::MessageBox(CGUI& root)
    : CompositeControl(nullptr, nullptr, 5, root.GetHeight() / 6, root.GetWidth() - 10,
                       root.GetHeight() * 2 / 3),
      m_Root(root), m_Model({"Message", "Confirm"})
{
    SetPassThrough(false);
    const float width = root.GetWidth();
    const float height = root.GetHeight() * 2 / 3;
    SetAppearanceElement(CreateAppearanceElement(this, GetAppearanceSettings(), 0, true));
    // With an 800 by 600 root and a frame width of 0, m is 5 and the window is 790 by 400. The
    // table is 340 high and runs from 5 to 345; b is 395, so the buttons take 365 to 395 and leave
    // a gap of 20 below the table.
    const float m = GetAppearanceElement()->GetFrameWidth() + 5;
    const float w = (width - 10) - 2 * m;
    m_Table = new CGUITableView(this, m, m, w, (height - 2 * m) - 40 - 2 * m);

    ImageButtonSpec spec;
    spec.flag = true;
    spec.colour = ButtonColour;
    const float b = std::trunc((height - 2 * m) + m);
    const float r = std::trunc(m + w);
    const CGUIObjectHandle self(this);
    spec.firstImage = CloseImage;
    // Closing is posted as a command instead of done here: the box owns this button, so deleting
    // the box inside the action would destroy the action while it runs.
    m_Close = CreateImageButton(this, nullptr, HeadOf(m + 2, b - 30, m + 52, b),
                                std::make_unique<CallbackAction>([self] {
                                    if (auto* box = self.GetAs<MessageBox>())
                                        PostCommand(std::make_shared<MessageBoxCloseCommand>(box));
                                }),
                                spec)
                  .release();
    spec.firstImage = ConfirmAllImage;
    m_ConfirmAll = CreateImageButton(this, nullptr, HeadOf(r - 52, b - 30, r - 2, b),
                                     std::make_unique<CallbackAction>([self] {
                                         if (auto* box = self.GetAs<MessageBox>())
                                             box->HideAllRows();
                                     }),
                                     spec)
                       .release();

    m_Table->SetModel(&m_Model);
    m_Table->SetColumnWidth(0, w - 6 - ConfirmColumnWidth);
    m_Table->SetColumnWidth(1, ConfirmColumnWidth);
    m_Table->SetColumnGenerator(1, std::make_shared<ConfirmGenerator>(*this));
    // GetEntry returns false past the last entry, which ends the loop. Rows are appended, so row i
    // shows entry i, and MessageBoxCloseCommand relies on that match.
    if (MessageViewAbs* view = GetServices().messageView) {
        std::string text;
        bool informational = false;
        for (std::size_t i = 0; view->GetEntry(i, text, informational); ++i)
            AddRow(text, informational, false);
    }
    // Both bars stay hidden, but the vertical one still holds the scroll position that DoDrag
    // changes.
    m_Table->SetScrollBarModes(CGUITableView::SCROLLBAR_HIDDEN, CGUITableView::SCROLLBAR_HIDDEN);
    m_Table->SetRowHeight(RowHeight);
    m_Table->SetGridColor(0xFF808080u);
    root.AddObject(this);
}

MessageBox::~MessageBox()
{
    // The table view is a child and goes with the composite; it must not outlive the model.
    if (m_Table != nullptr)
        m_Table->SetModel(nullptr);
}

// Returns the model's last row number, not the place of the new row: with atFront set and three
// rows present, the result is 3 although the new row went to the front.
int32_t MessageBox::AddRow(const std::string& text, bool informational, bool atFront)
{
    const uint32_t row = m_Model.AddRow(atFront);
    m_Model.SetItemText(row, 0, text);
    m_Model.SetItemValue(row, 1, 0);
    m_Model.SetItemMark(row, 1, 0);
    m_Model.SetItemMark(row, 1, 1);
    // The row's text colour is also the record of its kind; GetRowColour reads it back from this
    // generator.
    m_Model.SetRowGenerator(row, std::make_shared<CGUITextViewGenerator>(
                                     informational ? InformationalColour : ErrorColour));
    InvalidateArea();
    return m_Model.GetLastRow();
}

void MessageBox::RemoveRow(uint32_t row)
{
    InvalidateArea();
    m_Model.RemoveRow(row);
}

// The model keeps the row, so the other rows keep their numbers and IsRowHidden can still report
// this one at closing time.
void MessageBox::HideRow(uint32_t row)
{
    m_Table->HideRows(row, row);
}

void MessageBox::HideAllRows()
{
    // An empty table has no last row, and 0 - 1 would not be a valid row number.
    if (m_Model.GetNumberOfRows() > 0)
        m_Table->HideRows(0, m_Model.GetNumberOfRows() - 1);
}

bool MessageBox::IsRowHidden(uint32_t row) const
{
    return m_Table->IsRowHidden(row);
}

uint32_t MessageBox::GetRowColour(uint32_t row) const
{
    // The result is 0 for a row whose generator is missing or of another type.
    const auto generator =
        std::dynamic_pointer_cast<CGUITextViewGenerator>(m_Model.GetRowGenerator(row));
    return generator ? generator->GetTextColor() : 0;
}

bool MessageBox::DoDraw()
{
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    // The window is filled first; in the other order its fill would cover the table's background.
    Graphics::DrawRectangle(gfx, GetAbsRect(), WindowColour, 1.0f);
    Graphics::DrawRectangle(gfx, m_Table->GetAbsRect(), TableColour, 1.0f);
    return true;
}

bool MessageBox::DoButtonDown(float, float y)
{
    // DoDrag measures its distance from this position.
    m_DragStart = y;
    return true;
}

bool MessageBox::DoDrag(float, float, float, float y)
{
    // Without a vertical bar there is nothing to move, but the drag still counts as handled.
    CGUIScrollBar* bar = m_Table->GetVerticalScrollBar();
    if (bar == nullptr)
        return true;
    bar->GetRange().SetValueClamped(static_cast<int64_t>(bar->GetRange().GetMaxValue() -
                                                         static_cast<int64_t>(y - m_DragStart)));
    bar->InvalidateArea();
    return true;
}

MessageBoxCloseCommand::MessageBoxCloseCommand(MessageBox* box) : m_Box(box) {}

void MessageBoxCloseCommand::Do()
{
    // The command runs some time after the click, so the box may already be gone; the handle then
    // yields null and nothing is done.
    auto* box = m_Box.GetAs<MessageBox>();
    if (box == nullptr)
        return;
    MessageViewAbs* view = GetServices().messageView;
    // Runs from the last row down because removing an entry shifts those behind it. With rows 1
    // and 3 of five hidden, entry 3 goes first and then entry 1; going upward, removing 1 would
    // move old entry 3 to 2, and the next call would hit old entry 4.
    for (int32_t row = box->GetLastRow(); row >= 0; --row)
        if (view != nullptr && box->IsRowHidden(static_cast<uint32_t>(row)))
            view->RemoveEntry(static_cast<std::size_t>(row));
    // The box leaves its parent and the message view forgets it before the delete, so that neither
    // is left with a pointer to a destroyed window.
    if (CGUICompositeObject* parent = box->GetParent())
        parent->RemoveObject(box);
    if (view != nullptr)
        view->ForgetMessageBox();
    delete box;
}

// --- Fatal error dialog -------------------------------------------------------------------

FatalErrorDialog::FatalErrorDialog(CGUICompositeObject* parent, const FontSpec& font,
                                   uint32_t number, const std::string& text)
    : ItemControl(nullptr, CGUIRect(0, 0, 0, 0), nullptr, nullptr, true, false, false),
      m_Number(number), m_Text(text), m_Font(font)
{
    // The base class was given an empty rectangle and no parent, since the size depends on the
    // font's line height. The dialog joins its parent only at the end, when all its parts exist. A
    // null parent gives a width of 0.
    const float width = parent != nullptr ? parent->GetWidth() : 0;
    const float height = parent != nullptr ? parent->GetHeight() : 0;
    RunnerGUI* runner = RunnerGUI::Instance();
    const FontResource_t kitFont =
        runner != nullptr ? static_cast<FontResource_t>(runner->GetFont(font)) : FNT_DEFAULT;
    const float h = Rnd::GraphicsFacade::Fnt().GetLineHeight(kitFont);
    // Two lines for the title, four for the message and 40 for the button. With h = 20 the dialog
    // is 160 high: title 0 to 40, message 40 to 120, button 125 to 155. In an 800 by 600 parent it
    // sits at x 100, y 220 and is 600 wide.
    const float dialogHeight = 4 * h + 2 * h + 40;
    SetRelRect(
        CGUIRect::FromSize(width / 8, height / 2 - dialogHeight / 2, width * 6 / 8, dialogHeight));

    CGUIText::Colors black;
    black.standard = black.highlighted = black.grayedOut = black.pressed = 0xFF000000u;
    m_Message = std::make_unique<TextObject>(this, text, 0.0f, 0.0f, 2.0f, false);
    m_Message->SetWordWrap(false);
    m_Message->SetAligned(1, 1);
    m_Message->SetTextColors(black);
    m_Message->SetFont(kitFont);
    m_Message->SetWidth(GetWidth());
    m_Message->SetHeight(4 * h);
    m_Message->SetRelYPos(2 * h);
    m_Message->Layout();

    SetAppearanceElement(CreateAppearanceElement(this, GetAppearanceSettings(), 0, false));

    m_Title = std::make_unique<TextObject>(this, Title, 0.0f, 0.0f, 2.0f, false);
    m_Title->SetTextColors(black);
    m_Title->SetAligned(1, 1);
    m_Title->SetWidth(GetWidth());
    m_Title->SetHeight(2 * h);
    m_Title->SetFont(kitFont);
    m_Title->Layout();

    const float okX = (GetWidth() - 50) / 2;
    TextButtonSpec ok;
    ok.text = "OK";
    ok.fontSize = 12;
    m_Ok = CreateTextButton(this, nullptr, HeadOf(okX, GetHeight() - 35, okX + 50, GetHeight() - 5),
                            std::make_unique<CallbackAction>([] { ShutDownGui(); }), ok)
               .release();

    if (CGUI* root = CGUI::Instance())
        root->AddInputRoot(this);
    if (parent != nullptr)
        parent->AddObject(this);
}

FatalErrorDialog::~FatalErrorDialog() = default;

bool FatalErrorDialog::DoDraw()
{
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    const CGUIRect rect = GetAbsRect();
    // The texts are drawn by hand after both fills, which would otherwise cover them. The red
    // strip takes its height from the title, so the two stay in step.
    Graphics::DrawRectangle(gfx, rect, 0xFFA0A0A0u, 1.0f);
    Graphics::DrawRectangle(
        gfx,
        CGUIRect(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY1() + m_Title->GetHeight()),
        0xFFFF0000u, 1.0f);
    m_Title->Draw();
    m_Message->Draw();
    return true;
}

} // namespace Controls
