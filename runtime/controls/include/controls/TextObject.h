// The runtime's text over the kit's text: laid out in an inset box of its parent, with the C8
// rule for texts that do not fit, bound to a tag value when asked, drawn through the graphics
// facade. The plain text object has no caret; the edit text object has one and a fixed box.
#pragma once

#include <controls/LargeFont.h>

#include <kit/GUIEditableText.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Tag {
class Value;
}

namespace Controls {

class CompositeText;

// Both kinds stand on the kit's editable text, so that one object is the kit text; the plain
// kind keeps the caret out of the way (no hit, no caret, the kit's plain text drawing).
class TextObject : public CGUIEditableText
{
public:
    // c8: texts that do not fit grow out of their box by their alignment.
    TextObject(CGUIObject* parent, const std::string& text, float insetX, float insetY,
               float border, bool c8);
    ~TextObject() override = default;

    // A new parent; an empty text keeps the old one.
    void Reset(CGUIObject* parent, const std::string& text, float x, float y, float border);
    void SetInsets(float x, float y, float border);
    void SetText(const std::string& utf8);
    // Keeps the text (none: an empty text) and shows its concatenation.
    void SetCompositeText(std::shared_ptr<CompositeText> text);
    // Shows the kept text's current concatenation; nothing without one.
    void RefreshCompositeText();
    const std::shared_ptr<CompositeText>& GetCompositeText() const { return m_Composite; }
    void BindValue(Tag::Value* value);
    void RefreshValueText();
    Tag::Value* GetBoundValue() const { return m_Value; }
    void SetAlignment(int32_t vertical, int32_t horizontal);
    uint32_t GetAlignmentFlags() const { return m_AlignmentFlags; }
    void SetWidthUnlessC8(float width);
    void SetHeightUnlessC8(float height);
    void SetRotation(int16_t degrees) { m_Rotation = degrees; }
    int16_t GetRotation() const { return m_Rotation; }
    float GetInnerWidth() const { return m_InnerWidth; }
    float GetInnerHeight() const { return m_InnerHeight; }
    const std::optional<FontDescription>& GetFontDescription() const { return m_FontDescription; }
    bool HasLineFeed() const { return m_LineFeed; }
    bool IsC8() const { return m_C8; }
    // The caret position under a point relative to the text; a plain text has no caret.
    virtual bool HitTest(float x, float y, uint32_t& line, uint32_t& column);
    virtual void SetCaret(uint32_t line, uint32_t column);
    virtual void Layout();
    // Through the graphics facade, turned when the rotation is not 0.
    void Draw();

    // A text with explicit line feeds is never wrapped.
    void SetWordWrap(bool wordWrap) override;
    // Project fonts above 120 also get their font description.
    void SetFont(FontResource_t font) override;
    // The plain kit text: no caret to keep inside the text, none drawn.
    void SetTextString(const eC_String& text) override;
    void DoDraw() override;

    // Where the large-font path finds the project's fonts (the runner GUI's when not set).
    static void SetFontEnvironment(FontTable* table, std::string projectDirectory,
                                   FontSourceAbs* fonts);

protected:
    float m_InsetX = 0;
    float m_InsetY = 0;
    float m_Border = 0;
    float m_InnerWidth = 0;
    float m_InnerHeight = 0;
    int16_t m_Rotation = 0;
    uint32_t m_AlignmentFlags = 0;
    bool m_LineFeed = false;
    bool m_C8 = false;
    Tag::Value* m_Value = nullptr;
    std::shared_ptr<CompositeText> m_Composite;
    std::optional<FontDescription> m_FontDescription;
};

// A text with a caret: its box is fixed where it was made, inset from the parent's rectangle (or
// the one given), and word wrap is left to the kit.
class EditTextObject final : public TextObject
{
public:
    EditTextObject(CGUIObject* parent, const std::string& text, std::optional<CGUIRect> rect,
                   float insetX, float insetY, float border, bool c8);

    bool HitTest(float x, float y, uint32_t& line, uint32_t& column) override;
    void SetCaret(uint32_t line, uint32_t column) override;
    void Layout() override;
    void SetWordWrap(bool) override {}
    void SetTextString(const eC_String& text) override;
    void DoDraw() override;

private:
    float m_FixedX = 0;
    float m_FixedY = 0;
    float m_FixedWidth = 0;
    float m_FixedHeight = 0;
};

} // namespace Controls
