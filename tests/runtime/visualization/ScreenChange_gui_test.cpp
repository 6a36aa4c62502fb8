// Screen changes between three screens written by the screen-file writer and read through the
// resource manager, drawn by the OpenGL renderer in an offscreen window after each change and
// compared with golden images: a plain change, a slide, a push, and going back.
//
// Golden images are PNGs in tests/runtime/visualization/golden/; HALYARD_REGENERATE_GOLDEN=1
// writes them again.
#include "FakeVisualizationServices.h"
#include "RootForResources.h"
#include "runtime/controls/GuiFixture.h"
#include "support/FakeSubscriptionHost.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"
#include "support/TempDir.h"

#include <SampleScreens.h>
#include <ScreenWriter.h>

#include <controls/PreviousScreenStack.h>
#include <controls/ScreenChangeRequest.h>
#include <visualization/PopupServices.h>
#include <visualization/RootVisualization.h>

#include <resources/ItemListLoader.h>
#include <resources/ResourceManager.h>
#include <screens/PopupWindow.h>
#include <screens/ScreenFileLayout.h>

#include <items/ControlFactory.h>
#include <services/TaskQueue.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The GL driver keeps allocations until exit.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace Halyard::Test {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;

struct Box
{
    int16_t x1, y1, x2, y2;
    uint32_t fill;
};

// A filled rectangle with a black frame two pixels wide.
MgfTools::ItemRecord Rectangle(const Box& box)
{
    return MgfTools::FilledRectangle(box.x1, box.y1, box.x2, box.y2, box.fill);
}

std::string ScreenName(uint16_t id)
{
    return "screen" + std::to_string(id) + ".mgf";
}

// Popup screens read whole from their files.
class PopupFiles final : public PopupServicesAbs
{
public:
    PopupFiles(const TempDir& dir, Items::ControlFactory& factory) : m_Dir(dir), m_Factory(factory)
    {}
    Screens::ScreenAbs* GetCachedPopup(uint16_t, uint8_t) override { return nullptr; }
    Screens::ScreenAbs* LoadPopupFile(uint16_t id, CGUICompositeObject& parent) override
    {
        return Resource::LoadPopupWindow(id, &parent, m_Dir.File(ScreenName(id)), m_Factory, {},
                                         nullptr);
    }
    Screens::ScreenAbs* LoadPanelScreen(uint16_t, CGUICompositeObject&) override { return nullptr; }

private:
    const TempDir& m_Dir;
    Items::ControlFactory& m_Factory;
};

class ScreenChangeGui : public OffscreenGui<ScreenChangeGui, kWidth, kHeight>
{
protected:
    void SetUp() override
    {
        OffscreenGui::SetUp();
        if (HasFatalFailure())
            return;
        WriteScreens();

        gui = std::make_unique<CGUI>(0, 0, kWidth, kHeight);
        root = new RootVisualization(gui.get(), services, 1);
        const auto path = [this](uint16_t id, uint8_t) { return dir.File(Name(id)); };
        manager = std::make_unique<Resource::Manager>();
        manager->Init(
            resourceRoot, {},
            std::make_unique<Resource::ItemListLoader>(path, factory, Items::ItemEnvironment{}),
            std::make_unique<Resource::ItemListLoader>(path, factory, Items::ItemEnvironment{}),
            nullptr, [] { return uint64_t{1} << 40; });
        services.source = [this](int32_t id) { return manager->GetScreen(uint16_t(id)); };
        // The cached screens are the root's children: the manager lets them go first.
        root->SetOnDestroy([this] { manager.reset(); });
        root->SetPopupServices(&popupFiles);
        CGUICommandHandler::Instance().Open();
    }
    void TearDown() override
    {
        delete root;
        root = nullptr;
        gui.reset();
        Tiller::Utility::TaskQueue::Instance().Run();
        OffscreenGui::TearDown();
    }

    static std::string Name(uint16_t id) { return ScreenName(id); }
    void WriteScreens()
    {
        const std::vector<std::vector<Box>> screens = {
            {{40, 40, 360, 200, 0xFFE04040u}, {440, 280, 760, 440, 0xFF4040E0u}},
            {{0, 0, 800, 120, 0xFF40A040u}, {100, 200, 300, 400, 0xFFF0C020u}},
            {{300, 100, 500, 380, 0xFF8040C0u}, {20, 400, 780, 460, 0xFF30C0C0u}},
        };
        for (size_t i = 0; i < screens.size(); ++i) {
            MgfTools::ScreenDescription screen;
            screen.head.name = "Screen_" + std::to_string(i + 1);
            for (const Box& box : screens[i])
                screen.items.push_back(Rectangle(box));
            std::string error;
            ASSERT_TRUE(MgfTools::WriteScreenFile(screen, dir.File(Name(uint16_t(i + 1))), error))
                << error;
        }
        // A popup list with its own rectangle.
        MgfTools::ScreenDescription popup;
        popup.head.kind = 34;
        popup.head.rect = {250, 140, 550, 340};
        popup.items.push_back(Rectangle({0, 0, 300, 200, 0xFFFFFFFFu}));
        popup.items.push_back(Rectangle({100, 60, 200, 140, 0xFF2060D0u}));
        std::string error;
        ASSERT_TRUE(MgfTools::WriteScreenFile(popup, dir.File(Name(40)), error)) << error;
    }
    CGUIImageData Frame()
    {
        gui->InvalidateRect(CGUIRect(0, 0, kWidth, kHeight));
        gui->Redraw();
        return drawing.gfx->ReadFrame();
    }
    void Request(int32_t id, uint8_t transition)
    {
        ASSERT_TRUE(ScreenChangeRequest(id, transition, root).Execute());
        CGUICommandHandler::Instance().Execute();
        ASSERT_EQ(root->GetCurrentScreenId(), id);
        ASSERT_FALSE(root->IsChangeInProgress());
    }

    ScopedUsageCounting usage;
    TempDir dir;
    Items::ControlFactory factory;
    FakeVisualizationServices services;
    std::unique_ptr<CGUI> gui;
    RootVisualization* root = nullptr;
    RootForResources resourceRoot{root};
    std::unique_ptr<Resource::Manager> manager;
    PopupFiles popupFiles{dir, factory};
};

TEST_F(ScreenChangeGui, FramesAfterEachChangeMatchTheGoldens)
{
    Request(1, 0);
    ExpectGoldenImage(Frame(), VISUALIZATION_GOLDEN_DIR, "screen_change_1");
    // Sliding in from the right: without animation the new screen is at its place at once.
    Request(2, 2);
    ExpectGoldenImage(Frame(), VISUALIZATION_GOLDEN_DIR, "screen_change_2");
    EXPECT_TRUE(manager->IsCached(1, 255)) << "the screen left stays in the cache";
    // A popup from its own file over a shade that darkens the rest.
    RootVisualization::PopupScreenRequest popup;
    popup.modalBackground = true;
    popup.placement.byAlignment = false;
    popup.x = 250;
    popup.y = 140;
    ASSERT_NE(root->OpenPopupScreen(40, popup), nullptr);
    ExpectGoldenImage(Frame(), VISUALIZATION_GOLDEN_DIR, "screen_change_2_popup");
    // Pushed in from the left: the wrapper is gone, the screen left is hidden.
    Request(3, 10);
    ExpectGoldenImage(Frame(), VISUALIZATION_GOLDEN_DIR, "screen_change_3");
    EXPECT_FALSE(root->HasPopup()) << "the change closed the popup";
    EXPECT_EQ(services.texts.at(5), "Screen_3");

    // Back to the screen before: the same picture as the first time.
    ASSERT_EQ(PreviousScreenRequest::Execute(0, root), 1);
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(root->GetCurrentScreenId(), 2);
    ExpectGoldenImage(Frame(), VISUALIZATION_GOLDEN_DIR, "screen_change_2");
    EXPECT_EQ(services.lock->Count(), 0u);
}

} // namespace
} // namespace Halyard::Test
