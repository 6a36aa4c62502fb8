#include <startup/RootFrontScreen.h>

#include <screens/ScreenBase.h>
#include <trend/GraphControl.h>
#include <visualization/RootVisualization.h>

#include <alarms/WindowAbs.h>
#include <controls/ControlBase.h>
#include <controls/HtmlViewer.h>
#include <controls/ImageControl.h>
#include <controls/ListBox.h>
#include <controls/RecipeControl.h>
#include <controls/SubScreenContainer.h>
#include <controls/TableControl.h>
#include <sf/MediaControls.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::uint16_t AlarmListType = 1009;
constexpr std::uint16_t RecipeControlType = 1008;

Controls::RecipeControl* FindRecipeOn(Screens::ScreenAbs* screen, std::uint16_t recipeId)
{
    auto* base = dynamic_cast<Screens::ScreenBase*>(screen);
    if (base == nullptr)
        return nullptr;
    Controls::ControlBase* found = base->GetRegistry().FindFirst(
        RecipeControlType, [recipeId](const Controls::ControlBase& control) {
            const auto* recipe = dynamic_cast<const Controls::RecipeControl*>(&control);
            return recipe != nullptr && recipe->GetRecipeId() == recipeId;
        });
    return dynamic_cast<Controls::RecipeControl*>(found);
}

} // namespace

RootFrontScreen::RootFrontScreen(std::function<RootVisualization*()> root, Capture capture)
    : m_Root(std::move(root)), m_Capture(std::move(capture))
{}

Screens::ScreenAbs* RootFrontScreen::GetFrontScreen() const
{
    RootVisualization* root = m_Root ? m_Root() : nullptr;
    return root != nullptr ? root->GetFrontScreen() : nullptr;
}

Screens::ScreenAbs* RootFrontScreen::GetCurrentScreen() const
{
    RootVisualization* root = m_Root ? m_Root() : nullptr;
    return root != nullptr ? root->GetCurrentScreen() : nullptr;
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

Controls::ListBox* RootFrontScreen::FindListBox(std::uint32_t number)
{
    Screens::ScreenAbs* screen = GetFrontScreen();
    return screen != nullptr ? dynamic_cast<Controls::ListBox*>(screen->FindListBox(number))
                             : nullptr;
}

Controls::TableControl* RootFrontScreen::FindParameterList(std::uint32_t id)
{
    Screens::ScreenAbs* screen = GetFrontScreen();
    return screen != nullptr ? dynamic_cast<Controls::TableControl*>(screen->FindTable(id))
                             : nullptr;
}

Controls::ImageControl* RootFrontScreen::FindImage(std::uint32_t id)
{
    Screens::ScreenAbs* screen = GetFrontScreen();
    return screen != nullptr ? dynamic_cast<Controls::ImageControl*>(screen->FindImage(id))
                             : nullptr;
}

// The media controls that implement the functions' interfaces answer.
SF::WebcamAbs* RootFrontScreen::FindWebcam(std::uint32_t number)
{
    Screens::ScreenAbs* screen = GetFrontScreen();
    return screen != nullptr ? dynamic_cast<SF::WebcamAbs*>(screen->FindControl1015(number))
                             : nullptr;
}

Controls::SubScreenContainer* RootFrontScreen::FindSubScreenContainer(std::uint32_t number)
{
    Screens::ScreenAbs* screen = GetCurrentScreen();
    if (screen == nullptr) {
        return nullptr;
    }
    std::vector<Controls::ControlBase*> controls;
    screen->CollectSubScreens(controls);
    for (Controls::ControlBase* control : controls) {
        auto* container = dynamic_cast<Controls::SubScreenContainer*>(control);
        if (container != nullptr && container->GetItemNumber() == number) {
            return container;
        }
    }
    return nullptr;
}

SF::VideoControlAbs* RootFrontScreen::FindVideo(std::uint32_t number)
{
    Screens::ScreenAbs* screen = GetCurrentScreen();
    return screen != nullptr ? dynamic_cast<SF::VideoControlAbs*>(screen->FindControl1021(number))
                             : nullptr;
}

SF::HtmlViewerAbs* RootFrontScreen::FindHtmlViewer(std::uint32_t number)
{
    m_HtmlViewer.reset();
    Screens::ScreenAbs* screen = GetCurrentScreen();
    auto* viewer = screen != nullptr
                       ? dynamic_cast<Controls::HtmlViewer*>(screen->FindHtmlViewer(number))
                       : nullptr;
    if (viewer == nullptr)
        return nullptr;
    return &m_HtmlViewer.emplace(*viewer);
}

void RootFrontScreen::HtmlViewerLink::LoadUrl(const std::string& url)
{
    m_Viewer.LoadUrl(url);
}

SF::RecipeControlAbs* RootFrontScreen::FindRecipeControl(std::uint16_t recipeId)
{
    m_Recipe.reset();
    RootVisualization* root = m_Root ? m_Root() : nullptr;
    if (root == nullptr) {
        return nullptr;
    }
    // While a transition runs, the functions still act on the screen the operator pressed on.
    Screens::ScreenAbs* screen = root->GetOutgoingScreen();
    if (screen == nullptr) {
        screen = root->GetFrontScreen();
    }
    Controls::RecipeControl* control = FindRecipeOn(screen, recipeId);
    if (control == nullptr) {
        return nullptr;
    }
    m_Recipe.emplace(*control);
    return &*m_Recipe;
}

void RootFrontScreen::MarkRecipeChanged(std::uint16_t recipeIndex)
{
    if (RootVisualization* root = m_Root ? m_Root() : nullptr) {
        root->GetRecipeControls().MarkOthers(nullptr, recipeIndex);
    }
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
