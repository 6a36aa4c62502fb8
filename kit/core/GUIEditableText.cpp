/*
 * Adds a caret and editing at the caret to the laid-out text of CGUIText. The caret is stored as a
 * line and a column, while edits work on an index into the whole text; GetCaretIndex and
 * SetCaretIndex convert between the two through the start index of each line. An edit therefore
 * reads the index, replaces the text and sets the caret from the new index, which lays the text
 * out again.
 */
#include <kit/GUIEditableText.h>

#include <kit/GfxWrap.h>

#include <algorithm>
#include <cmath>

// Takes a point relative to the text's own position. It returns false, with line and column
// untouched, when there is no usable line height.
bool CGUIEditableText::HitTest(eC_Value relX, eC_Value relY, size_t& line, size_t& column)
{
    PrepareLines();
    const eC_Value lineHeight = GetLineHeight();
    if (lineHeight <= 0)
        return false;
    const auto& lines = GetLines();
    if (lines.empty()) {
        line = column = 0;
        return true;
    }
    const eC_Value row = std::floor((relY - LinesTop()) / lineHeight);
    // Points above the text go to the first line and points below it to the last. Negative rows
    // are sorted out before the cast, since they have no size_t value.
    line = row <= 0 ? 0 : std::min(lines.size() - 1, static_cast<size_t>(row));
    const Line& hit = lines[line];
    const eC_Value x = relX - LineLeft(hit);
    // The boundary nearest to the point: before a character when left of its middle.
    const size_t length = hit.text.GetLength();
    column = length;
    eC_Value before = 0;
    for (size_t i = 0; i < length; ++i) {
        // Measures the whole run from the line start instead of adding up single characters, so
        // the boundaries match the drawn text. With boundaries at 0, 10 and 16, x = 4 gives column
        // 0, x = 12 gives 1 and x = 14 gives 2.
        const eC_Value after = Measure(hit.text.Mid(0, i + 1).ToUtf8());
        if (x < (before + after) / 2) {
            column = i;
            break;
        }
        before = after;
    }
    return true;
}

void CGUIEditableText::SetCaret(size_t line, size_t column)
{
    PrepareLines();
    const auto& lines = GetLines();
    if (lines.empty()) {
        line = column = 0;
    } else {
        line = std::min(line, lines.size() - 1);
        column = std::min(column, lines[line].text.GetLength());
    }
    if (line == m_CaretLine && column == m_CaretColumn)
        return;
    m_CaretLine = line;
    m_CaretColumn = column;
    if (m_CaretVisible)
        InvalidateParent();
}

size_t CGUIEditableText::GetCaretIndex()
{
    PrepareLines();
    const auto& lines = GetLines();
    if (lines.empty())
        return 0;
    // A new width can leave fewer lines without passing through SetCaret, so the stored line is
    // limited here.
    return lines[std::min(m_CaretLine, lines.size() - 1)].start + m_CaretColumn;
}

void CGUIEditableText::SetCaretIndex(size_t index)
{
    PrepareLines();
    const auto& lines = GetLines();
    size_t line = 0;
    // The last line that starts at or before the index; a wrapped line end goes to the next line.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].start <= index)
            line = i;
    }
    const size_t column = lines.empty() ? 0 : index - std::min(index, lines[line].start);
    SetCaret(line, column);
}

void CGUIEditableText::SetCaretVisible(bool visible)
{
    if (visible == m_CaretVisible)
        return;
    m_CaretVisible = visible;
    InvalidateParent();
}

void CGUIEditableText::SetTextString(const eC_String& text)
{
    CGUIText::SetTextString(text);
    // The caret keeps its line and column, not its text index, and is pulled back if the new text
    // is shorter there.
    SetCaret(m_CaretLine, m_CaretColumn);
}

void CGUIEditableText::InsertAtCaret(const eC_String& text)
{
    // Read before the text changes, because the stored line and column only have a meaning in the
    // old layout.
    const size_t index = GetCaretIndex();
    const eC_String& current = GetText();
    CGUIText::SetTextString(current.Mid(0, index) + text + current.Mid(index));
    SetCaretIndex(index + text.GetLength());
}

bool CGUIEditableText::DeleteBeforeCaret()
{
    const size_t index = GetCaretIndex();
    if (index == 0)
        return false;
    const eC_String& current = GetText();
    CGUIText::SetTextString(current.Mid(0, index - 1) + current.Mid(index));
    SetCaretIndex(index - 1);
    return true;
}

bool CGUIEditableText::DeleteAfterCaret()
{
    const size_t index = GetCaretIndex();
    const eC_String& current = GetText();
    if (index >= current.GetLength())
        return false;
    CGUIText::SetTextString(current.Mid(0, index) + current.Mid(index + 1));
    SetCaretIndex(index);
    return true;
}

void CGUIEditableText::DoDraw()
{
    CGUIText::DoDraw();
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!m_CaretVisible || !gfx)
        return;
    const auto& lines = GetLines();
    const eC_Value lineHeight = GetLineHeight();
    eC_Value x = GetAbsXPos();
    eC_Value y = GetAbsYPos() + LinesTop();
    if (!lines.empty()) {
        const Line& line = lines[std::min(m_CaretLine, lines.size() - 1)];
        x += LineLeft(line) + Measure(line.text.Mid(0, m_CaretColumn).ToUtf8());
        y += lineHeight * static_cast<eC_Value>(std::min(m_CaretLine, lines.size() - 1));
    }
    gfx->SetForegroundColor(GetCurrentColor());
    gfx->Line(x, y, x, y + lineHeight);
}
