// The scroll-navigation list of a keyboard (command item 1172): the rows of a row source as a
// scrolling list of text lines; the selected row's text goes into the keyboard's display.
#pragma once

#include <controls/ListBoxHelper.h>
#include <controls/ObjectControl.h>
#include <controls/TextElement.h>
#include <controls/TextObject.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class PreviousScreenStack;

namespace Controls {

class FileSelection;

// The rows the list shows, with a colour pair per row.
class ScrollNavigationRowsAbs
{
public:
    virtual ~ScrollNavigationRowsAbs() = default;
    virtual void SetOwner(ControlBase* /*owner*/) {}
    virtual uint8_t GetColumnCount() const = 0;
    virtual uint32_t GetRowCount() const = 0;
    virtual std::string GetText(uint32_t row, uint8_t column) const = 0;
    virtual uint32_t GetTextColour(uint32_t row) const = 0;
    virtual uint32_t GetBackgroundColour(uint32_t row) const = 0;
};

// A selection dialog's list as the rows of its keyboard's list: one column, the list's colours.
class SelectionListRows final : public ScrollNavigationRowsAbs
{
public:
    explicit SelectionListRows(std::unique_ptr<FileSelection> list);
    ~SelectionListRows() override;

    uint8_t GetColumnCount() const override { return 1; }
    uint32_t GetRowCount() const override;
    std::string GetText(uint32_t row, uint8_t column) const override;
    uint32_t GetTextColour(uint32_t row) const override;
    uint32_t GetBackgroundColour(uint32_t row) const override;
    // The first row whose text is the given one; 0 when none is.
    uint32_t FindRow(const std::string& text) const;

private:
    std::unique_ptr<FileSelection> m_List;
};

// The keyboard that holds the list and receives the selected text.
class ScrollNavigationTargetAbs
{
public:
    virtual ~ScrollNavigationTargetAbs() = default;
    virtual bool AcceptsText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void RefreshDisplay() = 0;
};

// The list's area inside the frame in its background colour (the colour rule's while the control
// is disabled), then its lines.
void DrawLineList(CompositeControl& control, float frame, uint32_t background,
                  ListBoxHelper& lines);
// One cell of a line, centred on the line's area in the font's line height.
void DrawLineCell(CompositeControl& control, TextObject& cell, const CGUIRect& area,
                  float fontLineHeight, int32_t font, const std::string& text, uint32_t colour);

class ScrollNavigationControl final : public CompositeControl
{
public:
    static constexpr uint8_t AllColumns = 255;
    static constexpr float CellGap = 2.0f;

    // lineHeight 0 or 255: the font's line height + 2. fontLineHeight: the format font's.
    ScrollNavigationControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                            const CGUIRect& rect, std::unique_ptr<ScrollNavigationRowsAbs> rows,
                            uint8_t selectionMode, const TextFormatRecord& format,
                            uint8_t appearanceKind, uint8_t lineHeight, float fontLineHeight,
                            PreviousScreenStack* history);

    // The keyboard, the layout kind (1 to 6) and the column that goes to it (255: all, joined
    // by tabs).
    void SetTarget(ScrollNavigationTargetAbs* target, uint16_t layoutKind, uint8_t column);
    void ApplyLayout();
    void UpdateLabels();
    // Shows other rows with the line at the index selected (the first when it is out of range),
    // and hands that line's text to the keyboard.
    void SetRows(std::unique_ptr<ScrollNavigationRowsAbs> rows, uint32_t selected);
    // The text the keyboard gets for a row.
    std::string SelectionText(uint32_t row) const;

    bool DoDraw() override;
    bool DoPostDraw() override;
    bool DoClick(float x, float y) override;
    bool DoButtonDown(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;

    ListBoxHelper& GetLines() const { return *m_Lines; }
    float GetLineHeight() const { return m_LineHeight; }
    std::size_t GetCellCount(std::size_t slot) const
    {
        return slot < m_Cells.size() ? m_Cells[slot].size() : 0;
    }
    void DrawLine(int line, bool selected, ListBoxHelper::LineSlot& slot);

private:
    class Lines;

    std::unique_ptr<ScrollNavigationRowsAbs> m_Rows;
    uint8_t m_SelectionMode;
    TextFormatRecord m_Format;
    float m_Frame = 0;
    float m_LineHeight = 1;
    float m_FontLineHeight = 0;
    uint16_t m_LayoutKind = 1;
    uint8_t m_Column = 0;
    ScrollNavigationTargetAbs* m_Target = nullptr;
    std::unique_ptr<ListBoxHelper> m_Lines;
    // Per line slot, the text object of each cell, placed on this control.
    std::deque<std::deque<std::unique_ptr<TextObject>>> m_Cells;
};

} // namespace Controls
