// The links between a keyboard's formatters and the text fields shown in it: a field that shows
// one formatter's text, the entry field of a cursor keyboard, and the caret that follows a touch.
#pragma once

#include <tags/UpdateObserver.h>

#include <cstdint>
#include <string>

namespace Controls {
class ControlBase;
class TextElement;
} // namespace Controls

namespace Tag {
class ValueFormatter;
}

namespace Screens {

class Keyboard;

class KeyboardBindingAbs
{
public:
    virtual ~KeyboardBindingAbs() = default;
    virtual void Update() = 0;
};

// The text element a field control shows its text with; null when it has none.
Controls::TextElement* TextElementOf(Controls::ControlBase& control);
// Shows the text in a field control (its text element; a text control directly).
void SetFieldText(Controls::ControlBase& control, const std::string& text);

// Shows the formatter's text in the field at once and on every change of its value (masked: one
// "*" per character; blank-when-unset: nothing while the keyboard's tag holds a type limit).
class KeyboardFieldBinding final : public KeyboardBindingAbs, public Tag::UpdateObserver
{
public:
    KeyboardFieldBinding(Controls::ControlBase& control, Keyboard& keyboard,
                         Tag::ValueFormatter& formatter, bool masked, bool blankWhenUnset);
    ~KeyboardFieldBinding() override;

    void Update() override;
    void OnUpdate(DataModel::DataAbs*) override { Update(); }
    bool IsMasked() const { return m_Masked; }
    Tag::ValueFormatter& GetFormatter() const { return m_Formatter; }

private:
    Controls::ControlBase& m_Control;
    Keyboard& m_Keyboard;
    Tag::ValueFormatter& m_Formatter;
    bool m_Masked;
    bool m_BlankWhenUnset;
};

// The entry field of a keyboard that keeps a caret: the text with its label, and the caret kept
// inside the text. The keyboard subscribes the field itself.
class KeyboardTextBinding final : public KeyboardBindingAbs
{
public:
    KeyboardTextBinding(Keyboard& keyboard, Controls::ControlBase& control,
                        Tag::ValueFormatter& formatter, bool masked, bool blankWhenUnset);
    void Update() override;
    bool IsMasked() const { return m_Masked; }

private:
    Keyboard& m_Keyboard;
    Controls::ControlBase& m_Control;
    Tag::ValueFormatter& m_Formatter;
    bool m_Masked;
    bool m_BlankWhenUnset;
};

// Puts the field's caret where it was touched and hands its byte offset to the keyboard.
class KeyboardCaretBinding final
{
public:
    KeyboardCaretBinding(Controls::ControlBase& control, Keyboard& keyboard);
    // x and y: the touch point in absolute coordinates.
    void Touch(float x, float y);

private:
    Controls::ControlBase& m_Control;
    Keyboard& m_Keyboard;
};

} // namespace Screens
