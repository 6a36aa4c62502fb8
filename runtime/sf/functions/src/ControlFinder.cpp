/*
 * Looks up controls by number on the screens of the root visualization for the special functions.
 * Each call fetches the screen afresh, asks it for the control and narrows the result to the
 * wanted type, so no screen pointer is kept between calls. Some lookups use the front screen,
 * where a pop-up takes precedence, and others the current screen beneath it.
 */
#include <sf/ControlFinder.h>
#include <sf/MediaControls.h>

#include <controls/ImageControl.h>
#include <controls/ListBox.h>
#include <controls/SubScreenContainer.h>
#include <controls/TableControl.h>
#include <screens/ScreenAbs.h>
#include <visualization/RootVisualization.h>

#include <vector>

namespace SF {

namespace {

class RootFinder final : public ControlFinderAbs
{
public:
    bool HasFrontScreen() override { return FrontScreen() != nullptr; }

    Controls::ListBox* FindListBox(std::uint32_t number) override
    {
        Screens::ScreenAbs* screen = FrontScreen();
        // dynamic_cast turns both a missing control and one of another type into null, so the
        // caller needs a single check. The other lookups rely on this as well.
        return screen != nullptr ? dynamic_cast<Controls::ListBox*>(screen->FindListBox(number))
                                 : nullptr;
    }

    Controls::TableControl* FindParameterList(std::uint32_t id) override
    {
        Screens::ScreenAbs* screen = FrontScreen();
        return screen != nullptr ? dynamic_cast<Controls::TableControl*>(screen->FindTable(id))
                                 : nullptr;
    }

    // Gathers the screen's sub-screen controls and filters them by type and item number; the first
    // match wins. A pop-up in front is not searched.
    Controls::SubScreenContainer* FindSubScreenContainer(std::uint32_t number) override
    {
        Screens::ScreenAbs* screen = CurrentScreen();
        if (screen == nullptr) {
            return nullptr;
        }
        std::vector<Controls::ControlBase*> controls;
        screen->CollectSubScreens(controls);
        for (Controls::ControlBase* control : controls) {
            // Entries of another type give null here and are skipped.
            auto* container = dynamic_cast<Controls::SubScreenContainer*>(control);
            if (container != nullptr && container->GetItemNumber() == number) {
                return container;
            }
        }
        return nullptr;
    }

    Controls::ImageControl* FindImage(std::uint32_t id) override
    {
        Screens::ScreenAbs* screen = FrontScreen();
        return screen != nullptr ? dynamic_cast<Controls::ImageControl*>(screen->FindImage(id))
                                 : nullptr;
    }

    // The media controls answer once their controls implement the interfaces.
    WebcamAbs* FindWebcam(std::uint32_t number) override
    {
        Screens::ScreenAbs* screen = FrontScreen();
        return screen != nullptr ? dynamic_cast<WebcamAbs*>(screen->FindControl1015(number))
                                 : nullptr;
    }
    VideoControlAbs* FindVideo(std::uint32_t number) override
    {
        // Uses the current screen, so a player stays reachable while a pop-up covers it; the
        // webcam lookup above goes to the pop-up instead.
        Screens::ScreenAbs* screen = CurrentScreen();
        return screen != nullptr ? dynamic_cast<VideoControlAbs*>(screen->FindControl1021(number))
                                 : nullptr;
    }
    HtmlViewerAbs* FindHtmlViewer(std::uint32_t number) override
    {
        Screens::ScreenAbs* screen = CurrentScreen();
        return screen != nullptr ? dynamic_cast<HtmlViewerAbs*>(screen->FindHtmlViewer(number))
                                 : nullptr;
    }

private:
    // Null when there is no root visualization, which the lookups treat like a missing screen.
    static Screens::ScreenAbs* CurrentScreen()
    {
        RootVisualization* root = RootVisualization::Instance();
        return root != nullptr ? root->GetCurrentScreen() : nullptr;
    }
    static Screens::ScreenAbs* FrontScreen()
    {
        RootVisualization* root = RootVisualization::Instance();
        if (root == nullptr) {
            return nullptr;
        }
        Screens::ScreenAbs* popup = root->GetTopPopup();
        // The result can still be null when neither a pop-up nor a current screen exists.
        return popup != nullptr ? popup : root->GetCurrentScreen();
    }
};

} // namespace

// The finder is created on the first call and shared by all callers, who do not own it. It holds
// no data of its own, so there is nothing to reset when screens change.
ControlFinderAbs& RootControlFinder()
{
    static RootFinder finder;
    return finder;
}

} // namespace SF
