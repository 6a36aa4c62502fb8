// The root's help pop-up (opened for a help number or an alarm, closed by the close-help
// function) and the screens it holds for the special functions' busy dialog.
#include <visualization/RootVisualization.h>

#include <visualization/PopupServices.h>

#include <screens/ScreenAbs.h>

#include <controls/ControlBase.h>

#include <alarms/Alarm.h>

Screens::ScreenAbs* RootVisualization::OpenHelp(uint16_t help, Controls::ControlBase* control)
{
    const uint16_t screen = m_HelpScreenOf ? m_HelpScreenOf(help, m_CurrentScreenId) : NoScreen;
    return OpenHelpPopup(screen, help, nullptr, control);
}

Screens::ScreenAbs* RootVisualization::OpenHelpPopup(uint16_t screenId, uint16_t help,
                                                     const Alarm::Alarm* alarm,
                                                     Controls::ControlBase* control)
{
    if (screenId == NoScreen) {
        return nullptr;
    }
    CloseHelpPopup();
    auto copy = alarm != nullptr ? std::make_shared<const Alarm::Alarm>(*alarm) : nullptr;
    if (control != nullptr) {
        control->SetEditTarget();
    }
    m_OpeningHelp = help;
    m_OpeningAlarm = copy.get();
    PopupScreenRequest request;
    request.modalBackground = true;
    Screens::ScreenAbs* popup = OpenPopupScreen(screenId, request);
    m_OpeningHelp = NoScreen;
    m_OpeningAlarm = nullptr;
    if (popup == nullptr) {
        if (control != nullptr) {
            control->ClearEditTarget();
        }
        return nullptr;
    }
    // The pop-up ends the button's edit look when it closes, however it closes.
    popup->SetOwnerControl(control);
    m_HelpPopup = popup;
    m_HelpAlarm = std::move(copy);
    return popup;
}

void RootVisualization::CloseHelpPopup()
{
    if (m_HelpPopup != nullptr) {
        ClosePopup(*m_HelpPopup);
    }
}

void RootVisualization::AcquireScreen(uint16_t screenId)
{
    if (auto held = m_Held.find(screenId); held != m_Held.end()) {
        ++held->second.count;
        return;
    }
    // A project without the screen has no busy screen: nothing to read, no message.
    if (m_PopupServices == nullptr || !m_PopupServices->HasScreenFile(screenId)) {
        return;
    }
    Screens::ScreenAbs* screen = m_PopupServices->LoadPanelScreen(screenId, *this);
    if (screen == nullptr) {
        return;
    }
    screen->GetObject().SetInvisible(true);
    m_Held[screenId] = {screen, 1};
}

void RootVisualization::ReleaseScreen(uint16_t screenId)
{
    const auto held = m_Held.find(screenId);
    if (held == m_Held.end() || --held->second.count != 0) {
        return;
    }
    CGUICompositeObject& object = held->second.screen->GetObject();
    m_Held.erase(held);
    if (object.GetParent() != nullptr) {
        object.GetParent()->RemoveObject(&object);
    }
    delete &object;
}

uint32_t RootVisualization::GetHoldCount(uint16_t screenId) const
{
    const auto held = m_Held.find(screenId);
    return held != m_Held.end() ? held->second.count : 0;
}
