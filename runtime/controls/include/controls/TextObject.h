// The runtime's text over the kit's static text: laid out in an inset box of its parent, with
// the C8 rule for texts that do not fit, bound to a tag value when asked, drawn through the
// graphics facade.
#pragma once

#include <controls/LargeFont.h>

#include <kit/GUIText.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Tag {
class Value;
}

namespace Controls {

class TextObject : public CGUIText
{
public:
    // c8: texts that do not fit grow out of their box by their alignment.
    TextObject(CGUIObject* parent, const std::string& text, float insetX, float insetY,
               float border, bool c8);

    // A new parent; an empty text keeps the old one.
    void Reset(CGUIObject* parent, const std::string& text, float x, float y, float border);
    void SetInsets(float x, float y, float border);
    void SetText(const std::string& utf8);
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
    // A static text has no caret.
    bool HitTest(float, float, uint32_t&, uint32_t&) const { return false; }
    void Layout();
    // Through the graphics facade, turned when the rotation is not 0.
    void Draw();

    // A text with explicit line feeds is never wrapped.
    void SetWordWrap(bool wordWrap) override;
    // Project fonts above 120 also get their font description.
    void SetFont(FontResource_t font) override;

    // Where the large-font path finds the project's fonts (the runner GUI's when not set).
    static void SetFontEnvironment(FontTable* table, std::string projectDirectory,
                                   FontSourceAbs* fonts);

private:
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
    std::optional<FontDescription> m_FontDescription;
};

} // namespace Controls
