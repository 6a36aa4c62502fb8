/*
 * Shows rows from a row source as a list scrolled by touch and passes the text of the selected row
 * to a target. A ListBoxHelper keeps the scroll position and selection and calls back through the
 * Lines adapter, which forwards to DrawLine. Text cells belong to a position on screen, not to a
 * row, and are refilled at every draw. SetTarget creates these cells, so no row text is drawn
 * before it. Clicks, presses and SetRows then pass the selection on through UpdateLabels.
 */
#include <controls/ScrollNavigationControl.h>

#include <controls/AppearanceElement.h>
#include <controls/ControlServices.h>
#include <controls/FileSelection.h>
#include <controls/TextObject.h>

#include <render/GraphicsFacade.h>

namespace Controls {

namespace {

bool HasAlpha(uint32_t colour)
{
    return colour > 0xFFFFFFu;
}

} // namespace

// Fills the area inside the frame first, since a later fill would cover the lines. While the
// control is disabled with a colour rule active, the rule's parameter replaces the background
// colour.
void DrawLineList(CompositeControl& control, float frame, uint32_t background, ListBoxHelper& lines)
{
    const CGUIRect abs = control.GetAbsRect();
    const CGUIRect inner(abs.GetX1() + frame, abs.GetY1() + frame, abs.GetX2() - frame,
                         abs.GetY2() - frame);
    const bool ruled = control.IsDisabled() && control.IsColourRuleActive();
    Graphics::DrawRectangle(Rnd::GraphicsFacade::Gfx(), inner,
                            control.ApplyAlpha(ruled ? control.GetRuleParameter() : background),
                            1.0f);
    lines.Draw();
}

void DrawLineCell(CompositeControl& control, TextObject& cell, const CGUIRect& area,
                  float fontLineHeight, int32_t font, const std::string& text, uint32_t colour)
{
    // Centres the text in the area: with an area height of 30 and a font line of 20, the cell
    // starts 5 below the area's top. The control's own position is taken off because the area is
    // absolute and the cell's position is relative.
    cell.SetRelYPos(area.GetY1() - control.GetAbsYPos() + (area.GetHeight() - fontLineHeight) / 2);
    cell.SetFont(static_cast<FontResource_t>(font));
    cell.SetText(text);
    cell.SetTextColors({colour, colour, colour, colour});
    cell.Draw();
}

SelectionListRows::SelectionListRows(std::unique_ptr<FileSelection> list) : m_List(std::move(list))
{}

SelectionListRows::~SelectionListRows() = default;

// The methods here cope with a missing list: no rows, empty text and fixed colours.
uint32_t SelectionListRows::GetRowCount() const
{
    return m_List != nullptr ? static_cast<uint32_t>(m_List->GetRowCount()) : 0;
}

std::string SelectionListRows::GetText(uint32_t row, uint8_t column) const
{
    return column == 0 && row < GetRowCount() ? m_List->GetRowText(row) : std::string();
}

uint32_t SelectionListRows::GetTextColour(uint32_t) const
{
    return m_List != nullptr ? m_List->GetTextColour() : 0xFF000000u;
}

uint32_t SelectionListRows::GetBackgroundColour(uint32_t) const
{
    return m_List != nullptr ? m_List->GetBackgroundColour() : 0xFFC0C0C0u;
}

// The first equal row wins. Without a match the result is also row 0, so a caller cannot tell the
// two cases apart.
uint32_t SelectionListRows::FindRow(const std::string& text) const
{
    for (uint32_t row = 0; row < GetRowCount(); ++row)
        if (m_List->GetRowText(row) == text)
            return row;
    return 0;
}

// Reads m_Rows through the control at each call instead of keeping it, so rows replaced by SetRows
// are seen at once.
class ScrollNavigationControl::Lines final : public ListBoxHelper::LineModel
{
public:
    explicit Lines(ScrollNavigationControl& control) : m_Control(control) {}
    void DrawLine(int line, int, bool selected, ListBoxHelper::LineSlot& slot) override
    {
        m_Control.DrawLine(line, selected, slot);
    }
    int GetLineCount() const override { return static_cast<int>(m_Control.m_Rows->GetRowCount()); }

private:
    ScrollNavigationControl& m_Control;
};

ScrollNavigationControl::ScrollNavigationControl(CGUICompositeObject* parent,
                                                 SubscriptionHostAbs* host, const CGUIRect& rect,
                                                 std::unique_ptr<ScrollNavigationRowsAbs> rows,
                                                 uint8_t selectionMode,
                                                 const TextFormatRecord& format,
                                                 uint8_t appearanceKind, uint8_t lineHeight,
                                                 float fontLineHeight, PreviousScreenStack* history)
    : CompositeControl(parent, host, rect), m_Rows(std::move(rows)), m_SelectionMode(selectionMode),
      m_Format(format), m_FontLineHeight(fontLineHeight)
{
    // The operator scrolls the list and picks a line by touch: the list takes the pointer.
    SetPassThrough(false);
    auto frame = CreateAppearanceElement(this, GetAppearanceSettings(), appearanceKind, false);
    m_Frame = frame->GetFrameWidth();
    SetAppearanceElement(std::move(frame));
    // Both 0 and 255 ask for a height taken from the font: a font line of 18 gives 20. Other
    // values are used as they are.
    m_LineHeight = lineHeight == 0 || lineHeight == 255 ? fontLineHeight + 2 : lineHeight;
    const float innerWidth = GetWidth() - 2 * m_Frame;
    const float innerHeight = GetHeight() - 2 * m_Frame;
    m_Lines = std::make_unique<ListBoxHelper>(this, history, m_Frame, innerWidth, innerHeight,
                                              m_LineHeight, std::make_unique<Lines>(*this), false);
}

void ScrollNavigationControl::SetTarget(ScrollNavigationTargetAbs* target, uint16_t layoutKind,
                                        uint8_t column)
{
    m_Target = target;
    m_LayoutKind = layoutKind;
    m_Column = column;
    // Needs the layout kind stored above. The labels come last, because their text depends on the
    // column.
    ApplyLayout();
    m_Rows->SetOwner(this);
    UpdateLabels();
}

void ScrollNavigationControl::ApplyLayout()
{
    const float inner = GetWidth() - 2 * m_Frame;
    float y = 0;
    for (int slot = 0; slot < m_Lines->GetSlotCount(); ++slot) {
        std::deque<std::unique_ptr<TextObject>> cells;
        const auto cell = [&](float x, float width) {
            auto text = std::make_unique<TextObject>(this, "", 0, 0, 2.0f, false);
            text->SetRelXPos(x);
            text->SetRelYPos(m_Frame + y);
            text->SetWidth(width);
            text->SetHeight(m_LineHeight);
            text->SetAlignment(1, 0);
            cells.push_back(std::move(text));
        };
        switch (m_LayoutKind) {
        case 2:
        case 4:
            cell(m_Frame, inner - 2 * m_Frame);
            break;
        case 3:
        case 5: {
            // The first column takes a quarter: with an inner width of 200 it is 50 wide. The
            // second starts four gaps after it and fills the rest up to the inner edge.
            const float first = inner / 4;
            cell(m_Frame, first);
            cell(m_Frame + first + 4 * CellGap, inner - first - 4 * CellGap);
            break;
        }
        default:
            cell(m_Frame, inner);
            break;
        }
        m_Cells.push_back(std::move(cells));
        y += m_LineHeight;
    }
}

void ScrollNavigationControl::SetRows(std::unique_ptr<ScrollNavigationRowsAbs> rows,
                                      uint32_t selected)
{
    if (!rows)
        return;
    m_Rows = std::move(rows);
    m_Rows->SetOwner(this);
    // Done before the test for an empty list, so that an empty list is redrawn too.
    InvalidateArea();
    // An empty list has nothing to hand over: the keyboard keeps its text.
    if (m_Rows->GetRowCount() == 0)
        return;
    if (!m_Lines->Select(static_cast<int>(selected)))
        m_Lines->First();
    UpdateLabels();
}

// With AllColumns the texts are joined by tabs, so a row with A and B gives A, tab, B. Otherwise
// only the chosen column is returned.
std::string ScrollNavigationControl::SelectionText(uint32_t row) const
{
    if (row >= m_Rows->GetRowCount())
        return {};
    if (m_Column != AllColumns)
        return m_Rows->GetText(row, m_Column);
    std::string text;
    for (uint8_t column = 0; column < m_Rows->GetColumnCount(); ++column)
        text += (column == 0 ? "" : "\t") + m_Rows->GetText(row, column);
    return text;
}

// Without a selection the target keeps its text but is still refreshed. A target that accepts no
// text is not touched at all.
void ScrollNavigationControl::UpdateLabels()
{
    if (m_Target == nullptr || !m_Target->AcceptsText())
        return;
    const int selected = m_Lines->GetSelected();
    if (selected >= 0)
        m_Target->SetText(SelectionText(static_cast<uint32_t>(selected)));
    m_Target->RefreshDisplay();
}

void ScrollNavigationControl::DrawLine(int line, bool selected, ListBoxHelper::LineSlot& slot)
{
    CGUIObject* object = slot.Object();
    if (object == nullptr || line < 0 || static_cast<uint32_t>(line) >= m_Rows->GetRowCount())
        return;
    const auto row = static_cast<uint32_t>(line);
    const CGUIRect area = object->GetAbsRect();
    uint32_t text = m_Rows->GetTextColour(row);
    uint32_t background = m_Rows->GetBackgroundColour(row);
    // Mode 1 fills the selected line and draws edge lines on the marked one, and mode 0 does the
    // reverse. In other modes the marked line gets both.
    const bool highlighted = m_SelectionMode == 1 ? selected : line == m_Lines->GetMarked();
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    if (highlighted) {
        if (selected) {
            // The selected line is shown in reversed colours. A fully transparent background would
            // make the text invisible after the swap, so the text then becomes the opaque
            // complement of the new background: 0xFF000000 gives 0xFFFFFFFF.
            std::swap(text, background);
            if (!HasAlpha(text))
                text = 0xFF000000u | (~background & 0xFFFFFFu);
        }
        const bool ruled = IsDisabled() && IsColourRuleActive();
        Graphics::DrawRectangle(gfx, area, ApplyAlpha(ruled ? GetRuleParameter() : background),
                                1.0f);
    }
    const int slotIndex = line - m_Lines->GetTop();
    if (slotIndex >= 0 && static_cast<std::size_t>(slotIndex) < m_Cells.size()) {
        auto& cells = m_Cells[static_cast<std::size_t>(slotIndex)];
        for (std::size_t column = 0; column < cells.size() && column < m_Rows->GetColumnCount();
             ++column) {
            TextObject* cell = cells[column].get();
            if (cell == nullptr || cell->GetWidth() == 0)
                continue;
            DrawLineCell(*this, *cell, area, m_FontLineHeight, m_Format.fontId,
                         m_Rows->GetText(row, static_cast<uint8_t>(column)), text);
        }
    }
    const bool lined = m_SelectionMode == 0 ? selected : line == m_Lines->GetMarked();
    if (lined) {
        gfx.DrawLine(area.GetX1(), area.GetY1(), area.GetX2(), area.GetY1(), text, 1.0f);
        gfx.DrawLine(area.GetX1(), area.GetY2(), area.GetX2(), area.GetY2(), text, 1.0f);
    }
}

bool ScrollNavigationControl::DoDraw()
{
    DrawLineList(*this, m_Frame, m_Format.background, *m_Lines);
    return true;
}

// Separators stand between columns, so a layout with one cell has none and the last column gets
// none after it. The first slot is enough to place them, since the slots share the same horizontal
// layout.
bool ScrollNavigationControl::DoPostDraw()
{
    if (!m_Cells.empty() && m_Cells.front().size() >= 2) {
        if (auto* frame = dynamic_cast<AppearanceElement*>(GetAppearanceElement())) {
            const CGUIRect abs = GetAbsRect();
            const auto& first = m_Cells.front();
            for (std::size_t i = 0; i + 1 < first.size(); ++i) {
                const TextObject* cell = first[i].get();
                if (cell == nullptr || cell->GetWidth() == 0)
                    continue;
                frame->DrawVerticalSeparator(abs.GetX1() + m_Frame + cell->GetRelXPos() +
                                                 cell->GetWidth() + CellGap,
                                             abs.GetY1() + m_Frame, abs.GetY2() - m_Frame);
            }
        }
    }
    return DrawFixedElementsOf();
}

bool ScrollNavigationControl::DoClick(float x, float y)
{
    // The helper goes first so that UpdateLabels reads the new selection. The labels are updated
    // even when the click was not handled.
    const bool handled = m_Lines->DoClick(x, y);
    UpdateLabels();
    return handled;
}

bool ScrollNavigationControl::DoButtonDown(float x, float y)
{
    const bool handled = m_Lines->DoButtonDown(x, y);
    UpdateLabels();
    return handled;
}

bool ScrollNavigationControl::DoButtonUp(float x, float y)
{
    return m_Lines->DoButtonUp(x, y);
}

bool ScrollNavigationControl::DoDrag(float dx, float dy, float x, float y)
{
    return m_Lines->DoDrag(dx, dy, x, y);
}

} // namespace Controls
