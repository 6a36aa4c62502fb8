/*
 * Places a text inside a parent object and passes it to the renderer. Plain strings, composites
 * and bound values all end in SetTextString, but only SetText also notes line feeds, which switch
 * off wrapping. TextObject sizes itself from its parent less the insets, and a C8 text grows
 * beyond that box when its content needs more room. EditTextObject uses the editable kit text
 * instead and keeps a box fixed at construction. Large fonts are described from a shared
 * environment, which has to be set before SetFont needs it.
 */
#include <controls/CompositeText.h>
#include <controls/TextObject.h>

#include <render/GraphicsFacade.h>

#include <tags/Value.h>

#include <kit/GUIResourceManager.h>

#include <algorithm>

namespace Controls {

namespace {

// The two pointers are borrowed: nothing here deletes them, so they must stay valid for as long as
// fonts are set.
struct FontEnvironment
{
    FontTable* table = nullptr;
    std::string projectDirectory;
    FontSourceAbs* fonts = nullptr;
};

FontEnvironment& Environment()
{
    static FontEnvironment environment;
    return environment;
}

} // namespace

// Replaces the whole environment. Texts that already have a font description keep it until their
// SetFont runs again.
void TextObject::SetFontEnvironment(FontTable* table, std::string projectDirectory,
                                    FontSourceAbs* fonts)
{
    Environment() = FontEnvironment{table, std::move(projectDirectory), fonts};
}

TextObject::TextObject(CGUIObject* parent, const std::string& text, float insetX, float insetY,
                       float border, bool c8)
    : m_InsetX(insetX), m_InsetY(insetY), m_Border(border), m_C8(c8)
{
    SetParent(parent);
    SetText(text);
    SetRelXPos(insetX);
    SetRelYPos(insetY);
    if (parent != nullptr) {
        // The inset counts on both sides: a parent 100 wide with insetX 4 leaves 92. The border is
        // not included here; Reset and SetInsets add it.
        m_InnerWidth = parent->GetWidth() - 2 * insetX;
        m_InnerHeight = parent->GetHeight() - 2 * insetY;
    }
    CGUIText::SetHeight(m_InnerHeight);
    CGUIText::SetWidth(m_InnerWidth);
    if (!text.empty())
        SetWordWrap(m_LineFeed);
}

void TextObject::Reset(CGUIObject* parent, const std::string& text, float x, float y, float border)
{
    SetParent(parent);
    // An empty text leaves the string already shown in place and only clears the line feed mark.
    if (!text.empty())
        SetText(text);
    else
        m_LineFeed = false;
    // The border becomes part of the inset: x 0 with border 3 puts the text at 3 and takes 6 off
    // the parent's width in Layout.
    m_InsetX = x + border;
    m_InsetY = y + border;
    m_Border = border;
    Layout();
}

void TextObject::SetInsets(float x, float y, float border)
{
    m_InsetX = x + border;
    m_InsetY = y + border;
    m_Border = border;
    Layout();
}

void TextObject::SetText(const std::string& utf8)
{
    m_LineFeed = utf8.find('\n') != std::string::npos;
    SetTextString(eC_String(utf8));
}

void TextObject::SetCompositeText(std::shared_ptr<CompositeText> text)
{
    m_Composite = std::move(text);
    SetText(m_Composite ? m_Composite->Concatenate() : std::string());
}

void TextObject::RefreshCompositeText()
{
    // Goes past SetText, so m_LineFeed and the wrapping decided from it stay as they were when the
    // composite was set.
    if (m_Composite)
        SetTextString(eC_String(m_Composite->Concatenate()));
}

// Keeps only the pointer and shows its text, or an empty one for null. Subscribing to changes is
// the caller's task, and the value must be unbound before it goes away.
void TextObject::BindValue(Tag::Value* value)
{
    m_Value = value;
    RefreshValueText();
}

void TextObject::RefreshValueText()
{
    SetTextString(eC_String(m_Value != nullptr ? m_Value->ToText() : std::string()));
}

void TextObject::SetAlignment(int32_t vertical, int32_t horizontal)
{
    // The kit call and AlignmentBits take horizontal first, the reverse of this method's own
    // parameters.
    SetAligned(horizontal, vertical);
    m_AlignmentFlags |= LargeFont::AlignmentBits(horizontal, vertical);
}

void TextObject::SetWidthUnlessC8(float width)
{
    if (!m_C8)
        CGUIText::SetWidth(width);
}

void TextObject::SetHeightUnlessC8(float height)
{
    if (!m_C8)
        CGUIText::SetHeight(height);
}

void TextObject::SetWordWrap(bool wordWrap)
{
    // A text with its own line feeds is never wrapped: for "a\nb" even a request for true sets
    // false.
    CGUIText::SetWordWrap(wordWrap && !m_LineFeed);
    // The extent of a C8 text depends on wrapping, so its box has to be computed again.
    if (m_C8)
        Layout();
}

void TextObject::SetFont(FontResource_t font)
{
    const uint32_t size = CGUIResourceManager::Instance().GetFontSize(font);
    // Only sizes above the threshold get a description. A smaller font clears it, so that none is
    // left over from an earlier large font.
    if (size > LargeFont::Threshold) {
        FontEnvironment& environment = Environment();
        FontSourceAbs& fonts =
            environment.fonts != nullptr ? *environment.fonts : FontSourceAbs::Kit();
        m_FontDescription =
            LargeFont::Describe(font, size, environment.table, environment.projectDirectory, fonts);
        if (m_FontDescription)
            m_FontDescription->alignmentBits =
                LargeFont::AlignmentBits(GetHorizontalAlignment(), GetVerticalAlignment());
    } else {
        m_FontDescription.reset();
    }
    CGUIText::SetFont(font);
}

void TextObject::Layout()
{
    const CGUIObject* parent = GetParent();
    const float width = parent != nullptr ? parent->GetWidth() : 0;
    const float height = parent != nullptr ? parent->GetHeight() : 0;
    m_InnerWidth = width - 2 * m_InsetX;
    m_InnerHeight = height - 2 * m_InsetY;
    float x = m_InsetX;
    float y = m_InsetY;
    if (m_C8) {
        float textWidth = 0;
        float textHeight = 0;
        // A wrapped text is as wide as its box and as high as its lines need there; an
        // unwrapped one is as wide as its longest line.
        if (GetWordWrap()) {
            // The width must be set before measuring, because the number of lines, and so the
            // height, follows from it.
            CGUIText::SetWidth(m_InnerWidth);
            GetTextExtent(textWidth, textHeight);
            textWidth = m_InnerWidth;
        } else {
            GetTextExtent(textWidth, textHeight);
        }
        const uint32_t flags =
            LargeFont::AlignmentBits(GetHorizontalAlignment(), GetVerticalAlignment());
        // The shift keeps an overflowing text aligned to its box. With inset 5, box 100 and text
        // 140, centring gives x = 5 - 70 + 50 = -15 and right alignment 100 + (5 - 140) = -35;
        // otherwise x stays 5. The old m_InnerWidth is needed for this, so it is overwritten last.
        if (m_InnerWidth < textWidth) {
            if (flags & 1u)
                x = m_InsetX - textWidth / 2 + m_InnerWidth / 2;
            else if (flags & 2u)
                x = m_InnerWidth + (m_InsetX - textWidth);
            m_InnerWidth = textWidth;
        }
        // Same rule for the height: inset 5, box 20 and text 30 give y 0 when centred and -5 at
        // the bottom.
        if (m_InnerHeight < textHeight) {
            if (flags & 4u)
                y = m_InsetY - textHeight / 2 + m_InnerHeight / 2;
            else if (flags & 8u)
                y = m_InnerHeight + (m_InsetY - textHeight);
            m_InnerHeight = textHeight;
        }
    }
    SetRelXPos(x);
    SetRelYPos(y);
    CGUIText::SetHeight(m_InnerHeight);
    CGUIText::SetWidth(m_InnerWidth);
}

bool TextObject::HitTest(float, float, uint32_t&, uint32_t&)
{
    return false;
}

void TextObject::SetCaret(uint32_t, uint32_t) {}

void TextObject::SetTextString(const eC_String& text)
{
    CGUIText::SetTextString(text);
}

void TextObject::DoDraw()
{
    CGUIText::DoDraw();
}

EditTextObject::EditTextObject(CGUIObject* parent, const std::string& text,
                               std::optional<CGUIRect> rect, float insetX, float insetY,
                               float border, bool c8)
    : TextObject(nullptr, std::string(), insetX, insetY, border, c8)
{
    // The base constructor got no parent and no text, because calls made there reach TextObject's
    // own versions and not the editable ones. Both are set here, once this class is in charge.
    SetParent(parent);
    if (!rect)
        rect = parent != nullptr ? parent->GetRelRect() : CGUIRect();
    m_FixedX = insetX + border;
    m_FixedY = insetY + border;
    // Clamped at zero for boxes smaller than their margins: width 100 with a margin of 3 gives 94,
    // width 4 gives 0 and not -2.
    m_FixedWidth = std::max(0.0f, rect->GetWidth() - 2 * m_FixedX);
    m_FixedHeight = std::max(0.0f, rect->GetHeight() - 2 * m_FixedY);
    SetText(text);
    Layout();
}

bool EditTextObject::HitTest(float x, float y, uint32_t& line, uint32_t& column)
{
    size_t hitLine = 0;
    size_t hitColumn = 0;
    // On a miss line and column are left untouched.
    if (!CGUIEditableText::HitTest(x, y, hitLine, hitColumn))
        return false;
    line = static_cast<uint32_t>(hitLine);
    column = static_cast<uint32_t>(hitColumn);
    return true;
}

void EditTextObject::SetCaret(uint32_t line, uint32_t column)
{
    CGUIEditableText::SetCaret(line, column);
}

// Uses only the box fixed in the constructor, so neither the parent's present size nor m_InsetX
// and m_InsetY have an effect.
void EditTextObject::Layout()
{
    SetRelXPos(m_FixedX);
    SetRelYPos(m_FixedY);
    m_InnerWidth = m_FixedWidth;
    m_InnerHeight = m_FixedHeight;
    CGUIText::SetHeight(m_FixedHeight);
    CGUIText::SetWidth(m_FixedWidth);
}

void EditTextObject::SetTextString(const eC_String& text)
{
    CGUIEditableText::SetTextString(text);
}

void EditTextObject::DoDraw()
{
    CGUIEditableText::DoDraw();
}

void TextObject::Draw()
{
    auto& fnt = Rnd::GraphicsFacade::Fnt();
    if (m_Rotation != 0)
        fnt.DrawTextObjectRotated(*this, m_Rotation);
    else
        fnt.DrawTextObject(*this);
}

} // namespace Controls
