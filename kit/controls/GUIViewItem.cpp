/*
 * Draws a table cell's text in one colour and font, and creates such items for a table view's
 * cells.
 */
#include <kit/GUIViewItem.h>
#include <kit/GfxWrap.h>

bool CGUITextViewItem::Draw(const CGUIRect& cell, const CGUITableModelItem& item)
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    CFntWrap* font = CFntWrap::GetInstance();
    if (!gfx || !font || item.GetText().empty() || !(m_TextColor >> 24))
        return false;
    font->SetFont(m_Font);
    // Centres the font's height in the cell: a height of 30 with a font height of 20 starts 5
    // below the top.
    const eC_Value y = cell.GetY1() + (cell.GetHeight() - font->GetFontHeight()) / 2;
    gfx->SetForegroundColor(m_TextColor);
    font->Text(cell.GetX1() + Inset, y, item.GetText());
    return true;
}

std::unique_ptr<CGUIViewItem> CGUITextViewGenerator::CreateViewItem(CGUITableView& view,
                                                                    uint32_t column, uint32_t row)
{
    return std::make_unique<CGUITextViewItem>(view, column, row, m_TextColor, m_Font);
}
