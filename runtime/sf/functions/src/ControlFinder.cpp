#include <sf/ControlFinder.h>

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
        return screen != nullptr ? dynamic_cast<Controls::ListBox*>(screen->FindListBox(number))
                                 : nullptr;
    }

    Controls::TableControl* FindParameterList(std::uint32_t id) override
    {
        Screens::ScreenAbs* screen = FrontScreen();
        return screen != nullptr ? dynamic_cast<Controls::TableControl*>(screen->FindTable(id))
                                 : nullptr;
    }

    Controls::SubScreenContainer* FindSubScreenContainer(std::uint32_t number) override
    {
        RootVisualization* root = RootVisualization::Instance();
        Screens::ScreenAbs* screen = root != nullptr ? root->GetCurrentScreen() : nullptr;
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

private:
    static Screens::ScreenAbs* FrontScreen()
    {
        RootVisualization* root = RootVisualization::Instance();
        if (root == nullptr) {
            return nullptr;
        }
        Screens::ScreenAbs* popup = root->GetTopPopup();
        return popup != nullptr ? popup : root->GetCurrentScreen();
    }
};

} // namespace

ControlFinderAbs& RootControlFinder()
{
    static RootFinder finder;
    return finder;
}

} // namespace SF
