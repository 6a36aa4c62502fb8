#include <controls/PopupButton.h>

#include <controls/ControlServices.h>
#include <controls/KitCommands.h>

#include <kit/GUICompositeObject.h>

namespace Controls {

PopupButton::PopupButton(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                         const ItemHead& head, CGUICompositeObject* popup)
    : Button(parent, host, head, nullptr), m_Popup(popup)
{}

PopupButton::~PopupButton()
{
    CGUIObject* popup = m_Popup.Get();
    if (popup == nullptr)
        return;
    // Only the root shows it, as its dialog screen: that is closed before the screen goes.
    if (!popup->IsInvisible()) {
        if (VisualizationAbs* visualization = GetServices().visualization)
            visualization->CloseDialogScreen(false);
    }
    if (CGUIObject* still = m_Popup.Get())
        delete still;
}

CGUICompositeObject* PopupButton::GetPopup() const
{
    return m_Popup.GetAs<CGUICompositeObject>();
}

ButtonAction::ButtonAction(CGUICompositeObject* screen, uint8_t position, uint8_t option,
                           Button* button)
    : m_Screen(screen), m_Position(position), m_Option(option), m_Button(button)
{}

void ButtonAction::Execute()
{
    auto* screen = m_Screen.GetAs<CGUICompositeObject>();
    if (screen == nullptr)
        return;
    PostCommand(std::make_shared<OpenPopupCommand>(screen, m_Position, m_Option, m_Button));
}

} // namespace Controls
