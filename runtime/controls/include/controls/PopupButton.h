// The pop-up button: it keeps the pop-up screen it opens. The screen is read when the button is
// built and lies hidden in the button's parent until a click hands it to the root visualization
// as the dialog screen; it goes with the button, or with the parent, whichever goes first.
#pragma once

#include <controls/Button.h>

#include <kit/GUIObject.h>

#include <cstdint>

class CGUICompositeObject;

namespace Controls {

class PopupButton final : public Button
{
public:
    // popup may be null (its file could not be read): the button is built and opens nothing.
    PopupButton(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                CGUICompositeObject* popup);
    // Deletes the pop-up screen it still keeps; one shown as the dialog screen is closed first,
    // so the root never holds a deleted screen.
    ~PopupButton() override;
    PopupButton(const PopupButton&) = delete;
    PopupButton& operator=(const PopupButton&) = delete;

    // Null once the screen is gone.
    CGUICompositeObject* GetPopup() const;

private:
    CGUIObjectHandle m_Popup;
};

// Hands the screen object of a pop-up button to the root visualization through a kit command;
// position 0 to 3, option bit 0 clear: the first set of transitions, bit 1: touching outside
// closes it. Nothing without a screen or once the screen or the button is gone.
class ButtonAction final : public ItemAction
{
public:
    ButtonAction(CGUICompositeObject* screen, uint8_t position, uint8_t option, Button* button);
    void Execute() override;

private:
    CGUIObjectHandle m_Screen;
    uint8_t m_Position;
    uint8_t m_Option;
    Button* m_Button;
};

} // namespace Controls
