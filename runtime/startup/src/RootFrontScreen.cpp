#include <startup/RootFrontScreen.h>

#include <screens/ScreenBase.h>
#include <trend/GraphControl.h>
#include <visualization/RootVisualization.h>

#include <alarms/WindowAbs.h>
#include <controls/ControlBase.h>

#include <cmath>

namespace {

constexpr std::uint16_t AlarmListType = 1009;

} // namespace

RootFrontScreen::RootFrontScreen(std::function<RootVisualization*()> root, Capture capture)
    : m_Root(std::move(root)), m_Capture(std::move(capture))
{}

Screens::ScreenAbs* RootFrontScreen::GetFrontScreen() const
{
    RootVisualization* root = m_Root ? m_Root() : nullptr;
    if (root == nullptr) {
        return nullptr;
    }
    if (Screens::ScreenAbs* dialog = root->GetActivePopup()) {
        return dialog;
    }
    return root->GetCurrentScreen();
}

Alarm::WindowAbs* RootFrontScreen::FindAlarmList()
{
    auto* screen = dynamic_cast<Screens::ScreenBase*>(GetFrontScreen());
    if (screen == nullptr) {
        return nullptr;
    }
    Controls::ControlBase* list = screen->GetRegistry().FindFirst(
        AlarmListType, [](const Controls::ControlBase&) { return true; });
    return dynamic_cast<Alarm::WindowAbs*>(list);
}

Graphs::GraphControl* RootFrontScreen::FindGraph(std::uint32_t id)
{
    Screens::ScreenAbs* screen = GetFrontScreen();
    return screen != nullptr ? dynamic_cast<Graphs::GraphControl*>(screen->FindGraph(id)) : nullptr;
}

bool RootFrontScreen::GetFrontScreenSize(std::uint32_t& width, std::uint32_t& height)
{
    Screens::ScreenAbs* screen = GetFrontScreen();
    if (screen == nullptr) {
        return false;
    }
    const CGUIObject& object = screen->GetObject();
    width = static_cast<std::uint32_t>(std::lround(std::max(0.0f, object.GetWidth())));
    height = static_cast<std::uint32_t>(std::lround(std::max(0.0f, object.GetHeight())));
    return true;
}

bool RootFrontScreen::SaveScreenshot(const std::string& path)
{
    return m_Capture && m_Capture(path);
}
