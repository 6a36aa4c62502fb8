// A three-page sub-screen container drawn by the OpenGL renderer in an offscreen window, paged
// by scripted swipes through the kit's dispatch; one golden image per page.
//
// Golden images are PNGs in tests/runtime/controls/golden/; HALYARD_REGENERATE_GOLDEN=1 writes
// them again.
#include "ControlFixture.h"
#include "GuiFixture.h"
#include "support/FakeSubScreens.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"
#include "support/KitDrawTree.h"
#include "support/ManualClock.h"

#include <controls/BorderElement.h>
#include <controls/Shapes.h>
#include <controls/SubScreenContainer.h>

#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>

#include <services/DeferredCallQueue.h>

#include <kit/GUI.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>

using namespace Halyard::Test;
using Controls::SubScreenContainer;
using Tiller::Utility::DeferredCallQueue;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Starts from the default table and replaces two entries, so that the settling and scrolling a
// container defers run in its own handlers when the test calls Dispatch.
DeferredCallQueue::HandlerTable Handlers()
{
    auto table = DeferredCallQueue::DefaultHandlers();
    table[DeferredCallQueue::UpdateSubScreen] = &SubScreenContainer::SettleHandler;
    table[DeferredCallQueue::SwitchScrolling] = &SubScreenContainer::ScrollToCurrentHandler;
    return table;
}

// Runs on a manual clock and a queue that the test empties itself, so each swipe has the same
// speed and is finished before the frame is read.
class SubScreenGui : public OffscreenGui<SubScreenGui, kWidth, kHeight, ControlTest>
{
protected:
    void SetUp() override
    {
        OffscreenGui::SetUp();
        clock.SetTickMs(70'000);
    }
    void TearDown() override
    {
        // The container points to the call queue and the positions, which are declared after the
        // root and so are destroyed before it. Emptying the root here removes the container while
        // both still exist.
        root.RemoveAllObjects();
        SubScreenContainer::ClearRegistry();
        OffscreenGui::TearDown();
    }

    // Children are drawn in the order they were added, later ones on top, over a white background
    // so that nothing of the previous page remains in the frame.
    void DrawScreen()
    {
        gfx->Clear(0xFFFFFFFFu);
        const CGUIRect all(0, 0, kWidth, kHeight);
        for (size_t i = 0; i < root.GetNumberOfChildren(); ++i)
            Halyard::Test::DrawKitTree(*root.GetChild(i), all);
    }
    // Four equal moves, 10 ms apart: from 200 to 120 that is 20 pixels a step and 40 ms in all.
    // Dispatch then runs what the swipe has queued; without it the page could still be unsettled
    // when it is drawn.
    void Swipe(float fromX, float toX, float y)
    {
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, fromX, y, GUIModifier::LeftButton, 0));
        for (int step = 1; step <= 4; ++step) {
            clock.AdvanceMs(10);
            const float x = fromX + (toX - fromX) * static_cast<float>(step) / 4;
            root.HandleEvent(CGUIMouseEvent(ET_MOUSEMOVE_ARMED, x, y, GUIModifier::LeftButton, 0));
        }
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, toX, y, 0, 0));
        calls.Dispatch();
    }
    // A page: its colour over the whole page and a square whose place tells the pages apart.
    FakeSubScreenGroup* Page(uint32_t colour, float squareX)
    {
        // The page is as large as the container, 260 - 60 by 180 - 60, so one page fills it
        // completely.
        auto* page = new FakeSubScreenGroup(&host, 200, 120);
        page->AddStateElement(
            std::make_unique<Controls::BorderElement>(page, nullptr, colour, colour, false));
        page->SelectState(0);
        auto* square =
            new Controls::RectangleShape(page, &host, CGUIRect(squareX, 40, squareX + 40, 80));
        square->Style().lineColour = 0xFF000000u;
        square->Style().fillColour = 0xFFFFFFFFu;
        square->Style().filled = true;
        square->Style().lineWidth = 2;
        return page;
    }

    ManualClock clock;
    ScopedClock scopedClock{clock};
    CGUI root{0, 0, kWidth, kHeight};
    DeferredCallQueue calls{[] { return true; }, Handlers()};
    FakeSubScreenPositions positions;
};

} // namespace

TEST_F(SubScreenGui, SwipesPageThroughThreeSubScreens)
{
    auto head = Controls::ItemHead::FromRect(60, 60, 260, 180, 0, 0);
    head.itemNumber = 3;
    Controls::SubScreenRecord record;
    record.flags = 0x02 | 0x10; // swipe paging
    record.background = 0xFF404040u;
    auto* container = new SubScreenContainer(&host, &root, &calls, &positions, head, record);
    container->AddObject(Page(0xFFE04040u, 20));
    container->AddObject(Page(0xFF40C040u, 80));
    container->AddObject(Page(0xFF4060E0u, 140));
    // Called once all three pages are in. Showing the container takes two further steps, and the
    // queue is emptied after each so that deferred work is done before the first frame.
    container->UpdateScrollBars();
    container->EvaluateVisibility(true, nullptr);
    calls.Dispatch();
    container->ElementsScreenShown();
    calls.Dispatch();

    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "subscreens_page1");

    // A swipe to the left brings the next page. The path lies inside the container, which covers x
    // 60 to 260 and y 60 to 180.
    Swipe(200, 120, 120);
    EXPECT_EQ(1, container->GetCurrent());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "subscreens_page2");

    Swipe(200, 120, 120);
    EXPECT_EQ(2, container->GetCurrent());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "subscreens_page3");

    // No wrap-around: a further swipe stays on the last page; one back returns to the second.
    Swipe(200, 120, 120);
    EXPECT_EQ(2, container->GetCurrent());
    Swipe(120, 200, 120);
    EXPECT_EQ(1, container->GetCurrent());
    DrawScreen();
    // The same golden image as on the way forward: coming back from the last page must give the
    // same picture.
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "subscreens_page2");
}
