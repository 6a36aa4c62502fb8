// The value button (item type 1010): a button bound to a tag of any type, strings included,
// that shows the value text and opens its keyboard for the tag when clicked.
#pragma once

#include <controls/Button.h>

namespace Controls {

class ValueButton final : public Button
{
public:
    // Keyboard 0xFFFF: display only, no pressed look.
    ValueButton(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                std::unique_ptr<Tag::ValueFormatter> binding, uint16_t keyboard);

    uint16_t GetKeyboard() const { return m_Keyboard; }
    void SetSystemKeyboard(bool on) { m_SystemKeyboard = on; }
    bool IsSystemKeyboard() const { return m_SystemKeyboard; }

private:
    uint16_t m_Keyboard;
    bool m_SystemKeyboard = false;
};

// The password display of the value button: the text is masked and the value counts as
// sensitive wherever it is logged.
void SetPasswordDisplay(Tag::ValueFormatter& binding, bool on);

} // namespace Controls
