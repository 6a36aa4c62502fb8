/*
 * Lays out and draws a text inside a box placed relative to a parent or an anchor object. Setters
 * that affect line breaking only mark the layout as outdated; PrepareLines rebuilds the lines when
 * they are next needed, splitting at newlines and handing each paragraph to BreakParagraph.
 * LinesTop and LineLeft turn the alignment into offsets, and DrawLines puts the pieces together.
 * Rotated drawing swaps the box for a turned one for the length of a draw and then restores it.
 * The text keeps its parent through a handle, so the parent may be destroyed first.
 */
#include <kit/GUIText.h>

#include <kit/GfxWrap.h>

#include <algorithm>

CGUIText::CGUIText(CGUIObject* parent, const eC_String& text, eC_Value relX, eC_Value relY,
                   eC_Value width, eC_Value height, FontResource_t font)
    : m_Text(text), m_Font(font), m_RelX(relX), m_RelY(relY), m_Width(std::max<eC_Value>(width, 0)),
      m_Height(std::max<eC_Value>(height, 0)), m_Parent(parent)
{}

void CGUIText::InvalidateParent() const
{
    if (CGUIObject* parent = m_Parent.Get())
        parent->InvalidateArea();
}

void CGUIText::SetTextString(const eC_String& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    m_NeedsLayout = true;
    InvalidateParent();
}

void CGUIText::SetFont(FontResource_t font)
{
    if (font == m_Font)
        return;
    m_Font = font;
    m_NeedsLayout = true;
    InvalidateParent();
}

void CGUIText::SetTextColors(const Colors& colors)
{
    // Drawing code sets the colours on every draw: the same colours must not ask for a redraw.
    if (colors == m_Colors)
        return;
    m_Colors = colors;
    InvalidateParent();
}

// The order decides when several states apply: disabled wins over pressed, and pressed over
// focused.
uint32_t CGUIText::GetCurrentColor() const
{
    const CGUIObject* parent = m_Parent.Get();
    if (!parent)
        return m_Colors.standard;
    if (parent->IsInputDisabled())
        return m_Colors.grayedOut;
    if (parent->IsPressed())
        return m_Colors.pressed;
    if (parent->IsFocused())
        return m_Colors.highlighted;
    return m_Colors.standard;
}

// Alignment is applied while drawing, so the broken lines stay valid and no new layout is needed.
void CGUIText::SetAligned(int32_t horizontal, int32_t vertical)
{
    if (horizontal == m_HorizontalAlignment && vertical == m_VerticalAlignment)
        return;
    m_HorizontalAlignment = horizontal;
    m_VerticalAlignment = vertical;
    InvalidateParent();
}

void CGUIText::SetWordWrap(bool wordWrap)
{
    if (wordWrap == m_WordWrap)
        return;
    m_WordWrap = wordWrap;
    m_NeedsLayout = true;
    InvalidateParent();
}

void CGUIText::SetWidth(eC_Value width)
{
    width = std::max<eC_Value>(width, 0);
    if (width == m_Width)
        return;
    m_Width = width;
    m_NeedsLayout = true;
    InvalidateParent();
}

void CGUIText::SetHeight(eC_Value height)
{
    height = std::max<eC_Value>(height, 0);
    if (height == m_Height)
        return;
    // Unlike the width, the height has no part in line breaking; it only shifts the lines in
    // LinesTop.
    m_Height = height;
    InvalidateParent();
}

void CGUIText::SetRelXPos(eC_Value x)
{
    if (x == m_RelX)
        return;
    m_RelX = x;
    InvalidateParent();
}

void CGUIText::SetRelYPos(eC_Value y)
{
    if (y == m_RelY)
        return;
    m_RelY = y;
    InvalidateParent();
}

void CGUIText::SetParent(CGUIObject* parent)
{
    // The old parent has to redraw without the text, and the new one with it.
    InvalidateParent();
    m_Parent = parent;
    InvalidateParent();
}

eC_Value CGUIText::GetAbsXPos() const
{
    // If the anchor object has been destroyed, its handle is empty and the parent takes over. With
    // neither, the relative position counts as absolute.
    const CGUIObject* base = m_UseAnchor && m_Anchor ? m_Anchor.Get() : m_Parent.Get();
    return (base ? base->GetAbsXPos() : 0) + m_RelX;
}

eC_Value CGUIText::GetAbsYPos() const
{
    const CGUIObject* base = m_UseAnchor && m_Anchor ? m_Anchor.Get() : m_Parent.Get();
    return (base ? base->GetAbsYPos() : 0) + m_RelY;
}

eC_Value CGUIText::Measure(const std::string& text) const
{
    CFntWrap* fnt = CFntWrap::GetInstance();
    if (!fnt || text.empty())
        return 0;
    // The font wrapper is shared, so the font is set before each measurement; another text may
    // have left its own there.
    fnt->SetFont(m_Font);
    eC_Value width = 0;
    eC_Value height = 0;
    fnt->GetTextExtent(text, width, height);
    return width;
}

eC_Value CGUIText::GetLineHeight() const
{
    CFntWrap* fnt = CFntWrap::GetInstance();
    if (!fnt)
        return 0;
    fnt->SetFont(m_Font);
    // A negative gap counts as 0, so lines never move closer than the font height: height 16 gives
    // 19 with a gap of 3, and 16 with a gap of -2.
    return fnt->GetFontHeight() + static_cast<eC_Value>(std::max(0, fnt->GetLineGap()));
}

// Adds the lines of one newline-free paragraph, where start is its index in the whole text. With
// characters 10 wide and a box of 50, "abc def" fits up to "abc d", goes back to the blank and
// gives "abc" (start 0) and "def" (start 4). "abcdefg" has no blank and gives "abcde" and "fg".
void CGUIText::BreakParagraph(const eC_String& paragraph, size_t start)
{
    const eC_Value whole = Measure(paragraph.ToUtf8());
    if (!m_WordWrap || m_Width <= 0 || whole <= m_Width) {
        // An empty paragraph ends up here too and adds an empty line, which keeps blank lines in
        // the text visible.
        m_Lines.push_back({paragraph, start, whole});
        return;
    }
    const size_t length = paragraph.GetLength();
    size_t lineStart = 0;
    while (lineStart < length) {
        size_t end = lineStart;
        size_t lastBlank = eC_String::npos;
        // The longest run from lineStart that fits; at least one code point per line.
        while (end < length) {
            // The first code point is taken without measuring. Otherwise a box narrower than one
            // character would never let the loop advance.
            if (end > lineStart &&
                Measure(paragraph.Mid(lineStart, end + 1 - lineStart).ToUtf8()) > m_Width)
                break;
            if (paragraph.CodePointAt(end) == U' ')
                lastBlank = end;
            ++end;
        }
        if (end >= length) {
            const eC_String rest = paragraph.Mid(lineStart);
            m_Lines.push_back({rest, start + lineStart, Measure(rest.ToUtf8())});
            break;
        }
        // Break at the last blank inside the run (the blank itself is dropped), else inside the
        // word.
        const bool atBlank = lastBlank != eC_String::npos && lastBlank > lineStart;
        // A blank at the very start of the run does not count as a break, since it would produce
        // an empty line.
        const size_t lineEnd = atBlank ? lastBlank : end;
        const eC_String text = paragraph.Mid(lineStart, lineEnd - lineStart);
        m_Lines.push_back({text, start + lineStart, Measure(text.ToUtf8())});
        lineStart = atBlank ? lastBlank + 1 : end;
    }
}

void CGUIText::PrepareLines()
{
    if (!m_NeedsLayout)
        return;
    m_NeedsLayout = false;
    m_Lines.clear();
    // An empty text has no lines at all, so users of the list must expect it to be empty.
    if (m_Text.IsEmpty())
        return;
    const std::string& utf8 = m_Text.ToUtf8();
    size_t byteStart = 0;
    size_t start = 0;
    while (true) {
        // Searching the bytes is enough, because in UTF-8 a newline byte never occurs inside a
        // longer character.
        const size_t newline = utf8.find('\n', byteStart);
        const eC_String paragraph(utf8.substr(
            byteStart, newline == std::string::npos ? std::string::npos : newline - byteStart));
        BreakParagraph(paragraph, start);
        if (newline == std::string::npos)
            break;
        // Two positions run side by side: start counts code points and byteStart counts bytes,
        // both stepping over the newline. In "ä\nb" the second paragraph has start 2 but byteStart
        // 3.
        start += paragraph.GetLength() + 1;
        byteStart = newline + 1;
    }
}

void CGUIText::GetTextExtent(eC_Value& width, eC_Value& height)
{
    PrepareLines();
    width = 0;
    for (const Line& line : m_Lines)
        width = std::max(width, line.width);
    height = GetLineHeight() * static_cast<eC_Value>(m_Lines.size());
}

// Works on the lines as they are, so PrepareLines has to run first. Two lines of 20 in a height of
// 100 give 0 at the start, 30 centred and 60 for other alignments. Text taller than the box gives
// a negative offset: 40 in 30, centred, starts at -5.
eC_Value CGUIText::LinesTop() const
{
    const eC_Value total = GetLineHeight() * static_cast<eC_Value>(m_Lines.size());
    if (m_VerticalAlignment == ALIGN_CENTER)
        return (m_Height - total) / 2;
    if (m_VerticalAlignment != ALIGN_START)
        return m_Height - total;
    return 0;
}

eC_Value CGUIText::LineLeft(const Line& line) const
{
    if (m_HorizontalAlignment == ALIGN_CENTER)
        return (m_Width - line.width) / 2;
    if (m_HorizontalAlignment != ALIGN_START)
        return m_Width - line.width;
    return 0;
}

void CGUIText::DrawLines(eC_Value left, eC_Value top)
{
    CFntWrap* fnt = CFntWrap::GetInstance();
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!fnt || !gfx)
        return;
    PrepareLines();
    const eC_Value lineHeight = GetLineHeight();
    eC_Value y = top + LinesTop();
    gfx->SetForegroundColor(GetCurrentColor());
    fnt->SetFont(m_Font);
    for (const Line& line : m_Lines) {
        // Empty lines are not drawn but still take up their height below.
        if (!line.text.IsEmpty())
            fnt->Text(left + LineLeft(line), y, line.text.ToUtf8());
        y += lineHeight;
    }
}

void CGUIText::DoDraw()
{
    DrawLines(GetAbsXPos(), GetAbsYPos());
}

// Draws the text turned about the centre of its parent, or of its own box if it has none. For
// quarter turns the lines are broken anew, to fit the turned box.
void CGUIText::DoDrawRotated(int32_t angle)
{
    // Brings the angle into 0 to 359. The remainder keeps the sign, so -90 stays -90 and then
    // becomes 270, while 450 becomes 90.
    angle %= 360;
    if (angle < 0)
        angle += 360;
    CFntWrap* fnt = CFntWrap::GetInstance();
    if (angle == 0 || !fnt) {
        DoDraw();
        return;
    }
    const eC_Value left = GetAbsXPos();
    const eC_Value top = GetAbsYPos();
    const CGUIObject* parent = m_Parent.Get();
    const CGUIRect reference =
        parent ? parent->GetAbsRect() : CGUIRect(left, top, left + m_Width, top + m_Height);
    const eC_Value cx = (reference.GetX1() + reference.GetX2()) / 2;
    const eC_Value cy = (reference.GetY1() + reference.GetY2()) / 2;
    eC_Value boxLeft = left;
    eC_Value boxTop = top;
    const eC_Value width = m_Width;
    const eC_Value height = m_Height;
    const bool quarter = angle == 90 || angle == 270;
    if (quarter) {
        // The reference turned about its centre; the text keeps its insets inside it.
        const eC_Value turnedWidth = reference.GetHeight();
        const eC_Value turnedHeight = reference.GetWidth();
        const eC_Value turnedLeft = cx - turnedWidth / 2;
        const eC_Value turnedTop = cy - turnedHeight / 2;
        boxLeft = turnedLeft + (left - reference.GetX1());
        boxTop = turnedTop + (top - reference.GetY1());
        // Set directly and not through SetWidth and SetHeight, which would ask for a redraw in the
        // middle of drawing.
        m_Width = std::max<eC_Value>(0, turnedWidth - (reference.GetWidth() - width));
        m_Height = std::max<eC_Value>(0, turnedHeight - (reference.GetHeight() - height));
        m_NeedsLayout = true;
    }
    const eC_Value oldAngle = fnt->GetTextRotation();
    const eC_Value oldX = fnt->GetTextPivotX();
    const eC_Value oldY = fnt->GetTextPivotY();
    fnt->SetTextRotation(static_cast<eC_Value>(angle), cx, cy);
    DrawLines(boxLeft, boxTop);
    // The rotation is state of the shared font wrapper, so the former angle and pivot are put back
    // for whatever is drawn next.
    fnt->SetTextRotation(oldAngle, oldX, oldY);
    if (quarter) {
        m_Width = width;
        m_Height = height;
        m_NeedsLayout = true; // the upright lines next time
    }
}

void CGUIText::BeginClip(const CGUIRect& area)
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!gfx)
        return;
    // Only the first call saves the clip. A second call before EndClip cuts against that saved
    // clip, not against the area of the first call, and a single EndClip ends both.
    if (!m_ClipActive) {
        m_SavedClip = gfx->GetCliprect();
        m_ClipActive = true;
    }
    const CGUIRect cut = area.Intersection(m_SavedClip);
    // An area entirely outside the saved clip leaves an invalid intersection, which is replaced by
    // an empty rectangle at the origin.
    gfx->SetCliprect(cut.IsValid() ? cut : CGUIRect(0, 0, 0, 0));
}

void CGUIText::EndClip()
{
    // Without a preceding BeginClip there is no saved clip to restore, so an extra call does
    // nothing.
    if (!m_ClipActive)
        return;
    m_ClipActive = false;
    if (CGfxWrap* gfx = CGfxWrap::GetInstance())
        gfx->SetCliprect(m_SavedClip);
}
