// A control's text with its background: a project text, or the text of a tag value.
#pragma once

#include <controls/Element.h>
#include <controls/TextObject.h>

#include <tags/UpdateObserver.h>

#include <memory>
#include <optional>
#include <string>

namespace Controls {

struct TextFormatRecord
{
    enum Flags : uint16_t
    {
        TextBlinks = 0x0001,
        BackgroundBlinks = 0x0002,
        NoBackground = 0x0004,
        NoWordWrap = 0x0080,
        RotationMask = 0x0300,
    };
    enum Kind : uint8_t
    {
        ProjectText = 0,
        EmbeddedTags = 1,
        TagText = 2,
    };

    uint32_t textId = 0;
    int32_t fontId = 0;
    uint32_t textColour = 0xFF000000u;
    uint32_t background = 0;
    uint32_t secondBackground = 0;
    // Bits 0-1 horizontal, bits 2-3 vertical alignment.
    uint8_t alignment = 0;
    uint16_t flags = 0;
    uint8_t kind = ProjectText;

    int16_t RotationDegrees() const
    {
        return static_cast<int16_t>(((flags & RotationMask) >> 8) * 90);
    }
};

class TextElement final : public Element
{
public:
    // Tag texts make their text object at once, so that the value is observed from the start.
    // An editable element holds an edit text object, with a caret.
    TextElement(ControlBase* owner, Element* bound, const TextFormatRecord& format, bool c8 = false,
                bool editable = false);
    ~TextElement() override;

    bool Draw() override;
    void Activate() override;
    bool IsText() const override { return true; }
    bool RefreshText() override;

    // False when the text is shown already.
    bool SetText(const std::string& text);
    std::string GetText() const;
    void ApplyFormat(const TextFormatRecord& format, bool keepText);
    void LoadText();
    bool HasText() const;
    // Makes the text object and lays out its lines now rather than at the first drawing.
    void PrepareText();
    const TextFormatRecord& GetFormat() const { return m_Format; }
    TextObject* GetTextObject() const { return m_Text.get(); }
    bool IsExplicitText() const { return m_Explicit; }
    // Places the caret under an absolute point; false without a text object or without a caret
    // there (a static text has none).
    bool SetCaretAtPoint(float x, float y);
    // False without a text object.
    bool SetCaret(uint32_t line, uint32_t column);
    // A text with embedded tag values: observes the values of the text id's parts, after
    // dropping those of the text attached before.
    void BindEmbeddedTags();
    void DetachEmbeddedTags();
    // The text id whose parts are observed, if any.
    std::optional<uint32_t> GetAttachedTextId() const { return m_AttachedId; }

private:
    // Tag values of the text notify the element through its own observer.
    class ValueObserver final : public Tag::UpdateObserver
    {
    public:
        explicit ValueObserver(TextElement& element) : m_Element(element) {}
        void OnUpdate(DataModel::DataAbs*) override { m_Element.OnTextValueChanged(); }

    private:
        TextElement& m_Element;
    };

    void EnsureTextObject(bool keepText);
    void BindValueText();
    void UnbindValueText();
    void Observe(Tag::Value* value);
    void StopObserving(Tag::Value* value);
    void OnTextValueChanged();

    TextFormatRecord m_Format;
    std::unique_ptr<TextObject> m_Text;
    bool m_Explicit = false;
    bool m_C8;
    bool m_Editable;
    std::string m_Shown;
    std::optional<uint32_t> m_AttachedId;
    ValueObserver m_Observer;
};

} // namespace Controls
