/*
 * Connects the text fields of a keyboard with the formatters and the cursor behind them. One
 * binding subscribes to the value and rewrites its field on Update; another has no subscription,
 * is refreshed through the keyboard and also places the caret. The caret binding works the other
 * way and turns a touch into a cursor position. The keyboard counts its cursor in bytes while the
 * caret counts characters, so both directions convert.
 */
#include <screens/Keyboard.h>
#include <screens/KeyboardBindings.h>

#include <controls/ControlBase.h>
#include <controls/SmallControls.h>
#include <controls/TextElement.h>
#include <controls/TextObject.h>
#include <services/TextHelpers.h>
#include <tags/ValueFormatter.h>
#include <util/Text.h>

#include <kit/GUIObject.h>

namespace Screens {

namespace {

// Blanking comes after masking, so a value at its type limit shows an empty field and not a masked
// one.
std::string Shown(std::string text, bool masked, bool blank, const Keyboard& keyboard)
{
    if (masked)
        text = Tiller::Utility::Text::MaskPassword(text);
    if (blank && keyboard.BoundValueIsTypeLimit())
        text.clear();
    return text;
}

} // namespace

// A text control is set through its own SetText; for others the first text element is used. A
// control without one is left as it is.
void SetFieldText(Controls::ControlBase& control, const std::string& text)
{
    if (auto* field = dynamic_cast<Controls::TextControl*>(&control)) {
        field->SetText(text);
        return;
    }
    if (Controls::TextElement* element = TextElementOf(control))
        element->SetText(text);
}

Controls::TextElement* TextElementOf(Controls::ControlBase& control)
{
    if (auto* field = dynamic_cast<Controls::TextControl*>(&control))
        return field->GetTextElement();
    for (size_t i = 0; i < control.GetElementCount(); ++i) {
        if (auto* text = dynamic_cast<Controls::TextElement*>(control.GetElement(i)))
            return text;
    }
    // Fixed elements are walked without a count: the first null ends the loop.
    for (size_t i = 0; Controls::Element* element = control.GetFixedElement(i); ++i) {
        if (auto* text = dynamic_cast<Controls::TextElement*>(element))
            return text;
    }
    return nullptr;
}

KeyboardFieldBinding::KeyboardFieldBinding(Controls::ControlBase& control, Keyboard& keyboard,
                                           Tag::ValueFormatter& formatter, bool masked,
                                           bool blankWhenUnset)
    : m_Control(control), m_Keyboard(keyboard), m_Formatter(formatter), m_Masked(masked),
      m_BlankWhenUnset(blankWhenUnset)
{
    // Subscribed before the first Update, which fills the field at once without waiting for a
    // change. A formatter without a value is still shown.
    if (Tag::Value* value = m_Formatter.GetValue())
        m_Keyboard.Subscribe(value, this);
    Update();
}

KeyboardFieldBinding::~KeyboardFieldBinding()
{
    // The formatter is asked again here, so it must outlive the binding and still name the value
    // that was subscribed.
    if (Tag::Value* value = m_Formatter.GetValue())
        m_Keyboard.Unsubscribe(value, this);
}

void KeyboardFieldBinding::Update()
{
    SetFieldText(m_Control,
                 Shown(m_Formatter.GetText(true), m_Masked, m_BlankWhenUnset, m_Keyboard));
}

KeyboardTextBinding::KeyboardTextBinding(Keyboard& keyboard, Controls::ControlBase& control,
                                         Tag::ValueFormatter& formatter, bool masked,
                                         bool blankWhenUnset)
    : m_Keyboard(keyboard), m_Control(control), m_Formatter(formatter), m_Masked(masked),
      m_BlankWhenUnset(blankWhenUnset)
{
    Update();
}

void KeyboardTextBinding::Update()
{
    const std::string text =
        Shown(m_Formatter.GetTextWithLabel(), m_Masked, m_BlankWhenUnset, m_Keyboard);
    SetFieldText(m_Control, text);
    if (!m_Keyboard.IsCursorMode())
        return;
    const uint32_t n = static_cast<uint32_t>(text.size());
    uint32_t c = m_Keyboard.GetCursor();
    // The text may have become shorter than the cursor position, so the cursor is pulled back to
    // its end before it is used as a length below.
    if (n < c) {
        m_Keyboard.SetCursor(n);
        c = n;
    }
    // In "a€b" a cursor at byte 4 stands after two characters, so the caret goes to column 2.
    Controls::TextElement* element = TextElementOf(m_Control);
    if (Controls::TextObject* object = element != nullptr ? element->GetTextObject() : nullptr)
        object->SetCaret(
            0, static_cast<uint32_t>(Tiller::Utility::Text::Utf8CharCount(text.data(), c)));
}

KeyboardCaretBinding::KeyboardCaretBinding(Controls::ControlBase& control, Keyboard& keyboard)
    : m_Control(control), m_Keyboard(keyboard)
{}

void KeyboardCaretBinding::Touch(float x, float y)
{
    Controls::TextElement* element = TextElementOf(m_Control);
    Controls::TextObject* object = element != nullptr ? element->GetTextObject() : nullptr;
    if (object == nullptr)
        return;
    uint32_t line = 0;
    uint32_t column = 0;
    // The touch comes in absolute coordinates and is made relative to the text object. A miss
    // leaves caret and cursor alone.
    if (!object->HitTest(x - object->GetAbsXPos(), y - object->GetAbsYPos(), line, column))
        return;
    object->SetCaret(line, column);
    if (!m_Keyboard.IsCursorMode())
        return;
    const std::string text = element->GetText();
    // The reverse of the conversion in KeyboardTextBinding: column 2 in "a€b" becomes byte 4. If
    // no position is found, the cursor goes to the end.
    const char* at = Tiller::Utility::Text::Utf8Advance(text.data(), text.size(), column);
    m_Keyboard.SetCursor(static_cast<uint32_t>(at != nullptr ? at - text.data() : text.size()));
}

} // namespace Screens
