/*
 * Builds a button bound to a value, display-only when it has no keyboard, and switches password
 * display on a binding.
 */
#include <controls/ValueButton.h>

#include <controls/ControlServices.h>

#include <tags/Value.h>
#include <tags/ValueFormatter.h>

namespace Controls {

ValueButton::ValueButton(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                         const ItemHead& head, std::unique_ptr<Tag::ValueFormatter> binding,
                         uint16_t keyboard)
    : Button(parent, host, head, std::move(binding), keyboard == NoKeyboard), m_Keyboard(keyboard)
{
    SetDisplayOnly(keyboard == NoKeyboard);
}

void SetPasswordDisplay(Tag::ValueFormatter& binding, bool on)
{
    binding.password = on;
    // Switching off clears only the formatter's flag; a value once marked sensitive stays so.
    if (Tag::Value* value = binding.GetValue(); value != nullptr && on)
        value->SetFlag(Tag::Value::Sensitive, true);
}

} // namespace Controls
