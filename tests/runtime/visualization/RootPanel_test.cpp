// The slide-in panel: sliding over and pushing the host from each edge, the frame that closes it,
// the animated close with the reversed kind, and a screen change taking it away.
#include "RootFixture.h"

#include <controls/Button.h>
#include <controls/Shapes.h>
#include <screens/ScreenRoot.h>
#include <screens/StandardScreen.h>

namespace {

// The owner button is created as a child of screen 1, so the host has exactly one child of its own
// whenever no panel is open. The child counts below rest on that.
class RootPanelTest : public Halyard::Test::RootFixture
{
protected:
    RootPanelTest()
    {
        owner =
            new Controls::Button(&Host(), nullptr, CGUIRect(0, 0, 50, 50), nullptr, false, false);
    }

    // Looks the current screen up on each call, so after a change of screen it names the new one.
    // A test that still needs the old host must keep a reference to it first.
    CGUICompositeObject& Host() { return root->GetCurrentScreen()->GetObject(); }
    // Dereferences the panel without a check, so call it only while GetSlideInPanel() is not null.
    CGUICompositeObject& Panel() { return root->GetSlideInPanel()->GetObject(); }
    void FinishPanelMove()
    {
        // Ends the move by hand instead of waiting for frames. The root compares the animation
        // number with the one it started, so its own number is handed back here.
        CGUIAnimationObserver& observer = *root;
        observer.OnStatusChanged(root->GetPanelAnimation(), CGUIAnimationObserver::Finished);
    }

    Controls::Button* owner = nullptr;
};

// The host is 800 by 480 and the panel 200 by 100. At edge 1 the panel ends at 800 - 200 = 600, at
// edge 3 at 480 - 100 = 380, and at edges 0 and 2 at zero.
TEST_F(RootPanelTest, SlidesOverTheHostFromEachEdge)
{
    popups.panelRect = CGUIRect(0, 0, 200, 100);
    struct Case
    {
        uint8_t edge;
        int32_t kind;
        float x;
        float y;
    };
    // Where the panel ends inside its host.
    const Case cases[] = {{0, 1, 0, 0}, {1, 2, 600, 0}, {2, 3, 0, 0}, {3, 4, 0, 380}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edge));
        ASSERT_TRUE(root->OpenSlideInPanelById(90, c.edge, true, false, owner));
        EXPECT_TRUE(root->IsPanelOpen());
        // When sliding over, the kind is the edge plus one, 1 to 4. Pushing panels get kinds 9 to
        // 12 instead.
        EXPECT_EQ(root->GetPanelKind(), c.kind);
        EXPECT_EQ(Panel().GetParent(), &Host());
        EXPECT_FALSE(Panel().IsInvisible());
        EXPECT_EQ(Panel().GetRelXPos(), c.x);
        EXPECT_EQ(Panel().GetRelYPos(), c.y);
        // A panel that slides over is a direct child of the host, so nothing has to be put between
        // host and root.
        EXPECT_EQ(root->GetPanelWrapper(), nullptr);
        Controls::Button* frame = root->GetPanelFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetParent(), &Host());
        EXPECT_EQ(frame->GetAbsRect(), CGUIRect(0, 0, 800, 480));
        // A higher child index lies further up. With the frame on top, presses meant for the panel
        // would land on the frame and close it.
        EXPECT_LT(Host().GetChildIndex(frame), Host().GetChildIndex(&Panel()))
            << "the frame lies beneath the panel";
        EXPECT_TRUE(owner->HasPressedLook());

        root->CloseSlideInPanel(false);
        EXPECT_EQ(root->GetSlideInPanel(), nullptr);
        EXPECT_FALSE(root->IsPanelOpen());
        EXPECT_EQ(root->GetPanelFrame(), nullptr);
        EXPECT_FALSE(owner->HasPressedLook());
        // The child that remains is the owner. Each round opens panel 90 again, so leftovers of
        // one edge would also disturb the next.
        EXPECT_EQ(Host().GetNumberOfChildren(), 1u) << "frame and loaded panel are gone";
    }
}

// The panel ends at its edge and the host gives way by the panel's width or height. At edge 1 a
// panel 200 wide takes 600 to 800 and the host goes to -200 to 600; at edge 3 one 100 high takes
// 380 to 480 and the host goes up to -100.
TEST_F(RootPanelTest, PushingPanelsMoveTheHostAsideAndGiveItBackItsPlace)
{
    struct Case
    {
        uint8_t edge;
        int32_t kind;
        CGUIRect panelRect;
        CGUIRect panelAt;
        CGUIRect hostAt;
    };
    // The kinds do not follow the order of the edges: 0, 1, 2 and 3 give 10, 9, 12 and 11.
    const Case cases[] = {
        {0, 10, CGUIRect(0, 0, 200, 480), CGUIRect(0, 0, 200, 480), CGUIRect(200, 0, 1000, 480)},
        {1, 9, CGUIRect(0, 0, 200, 480), CGUIRect(600, 0, 800, 480), CGUIRect(-200, 0, 600, 480)},
        {2, 12, CGUIRect(0, 0, 800, 100), CGUIRect(0, 0, 800, 100), CGUIRect(0, 100, 800, 580)},
        {3, 11, CGUIRect(0, 0, 800, 100), CGUIRect(0, 380, 800, 480), CGUIRect(0, -100, 800, 380)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edge));
        popups.panelRect = c.panelRect;
        ASSERT_TRUE(root->OpenSlideInPanelById(90, c.edge, false, true, owner));
        EXPECT_EQ(root->GetPanelKind(), c.kind);
        ASSERT_NE(root->GetPanelWrapper(), nullptr);
        // Absolute rectangles are compared because host and panel share a wrapper that has a
        // position of its own.
        EXPECT_EQ(Panel().GetAbsRect(), c.panelAt);
        EXPECT_EQ(Host().GetAbsRect(), c.hostAt);

        root->CloseSlideInPanel(false);
        EXPECT_EQ(root->GetPanelWrapper(), nullptr);
        // The wrapper is gone, so the host must be back under the root itself, at its full size
        // and place.
        EXPECT_EQ(Host().GetParent(), root);
        EXPECT_EQ(Host().GetAbsRect(), CGUIRect(0, 0, 800, 480));
        EXPECT_EQ(Host().GetNumberOfChildren(), 1u);
    }
}

// Opening at edge 1 runs kind 2, in from the right, and closing runs kind 6, out to the right. The
// open state ends when the closing starts, while the panel object stays until the move is over.
TEST_F(RootPanelTest, AnimatedCloseRunsTheReversedKindAndRemovesThePanelAtItsEnd)
{
    services.targetPlatform = 1;
    ASSERT_TRUE(root->OpenSlideInPanelById(90, 1, true, false, owner));
    EXPECT_TRUE(root->IsPanelAnimating());
    // The number must be a real one, since the finished notices further down are told apart by it.
    ASSERT_NE(root->GetPanelAnimation(), 0);
    FinishPanelMove();
    EXPECT_FALSE(root->IsPanelAnimating());
    EXPECT_TRUE(root->IsPanelOpen());

    // Touching the host outside the panel closes it in the kit's command phase.
    root->GetPanelFrame()->RunAction(true);
    // The frame's action only queues the closing. Done at once, it would remove the frame while
    // the frame's own action was still running.
    EXPECT_TRUE(root->IsPanelOpen());
    CGUICommandHandler::Instance().Execute();
    EXPECT_FALSE(root->IsPanelOpen());
    EXPECT_EQ(root->GetPanelKind(), 6) << "sliding back out to the right";
    EXPECT_EQ(root->GetPanelFrame(), nullptr);
    EXPECT_FALSE(owner->HasPressedLook());
    ASSERT_NE(root->GetSlideInPanel(), nullptr) << "still moving out";

    // A finished notice of another animation leaves the panel moving.
    CGUIAnimationObserver& observer = *root;
    observer.OnStatusChanged(root->GetPanelAnimation() + 100, CGUIAnimationObserver::Finished);
    EXPECT_NE(root->GetSlideInPanel(), nullptr);
    FinishPanelMove();
    // The finished notice came from the test and not from the handler, which is shared by the
    // whole program. It is emptied so that no animation is left for later tests.
    CGUIAnimationHandler::Instance().DeleteAllAnimations();
    EXPECT_EQ(root->GetSlideInPanel(), nullptr);
    EXPECT_FALSE(root->IsPanelAnimating());
    EXPECT_EQ(Host().GetNumberOfChildren(), 1u);
}

TEST_F(RootPanelTest, AScreenChangeTakesThePanelAwayWithItsHost)
{
    // The first round goes from screen 1 to 2 with a panel over the host, the second from 2 back
    // to 1 with a pushing one, whose host has to come out of the wrapper first.
    for (bool slideOver : {true, false}) {
        SCOPED_TRACE(slideOver);
        // Taken before the change, because Host() then gives the new screen.
        CGUICompositeObject& oldHost = Host();
        ASSERT_TRUE(root->OpenSlideInPanelById(90, 0, slideOver, false, nullptr));
        const size_t rootChildren = root->GetNumberOfChildren();
        ASSERT_TRUE(root->ChangeScreen(slideOver ? 2 : 1, int32_t{9}, true, false, -1));
        EXPECT_EQ(root->GetSlideInPanel(), nullptr);
        EXPECT_EQ(root->GetPanelWrapper(), nullptr);
        EXPECT_EQ(oldHost.GetParent(), root);
        EXPECT_TRUE(oldHost.IsInvisible());
        EXPECT_EQ(oldHost.GetAbsRect(), CGUIRect(0, 0, 800, 480));
        EXPECT_EQ(Host().GetAbsRect(), CGUIRect(0, 0, 800, 480));
        // One more child is allowed, since the new screen may come under the root for the first
        // time.
        EXPECT_LE(root->GetNumberOfChildren(), rootChildren + 1);
    }
}

// While it is shown in the panel, the screen knows it, and the screens' lookups find it.
TEST_F(RootPanelTest, ThePanelScreenIsMarkedShownInAPanelWhileItIs)
{
    auto* panel =
        new Screens::StandardScreen(&Host(), nullptr, CGUIRect(0, 0, 200, 100), 90, 34, nullptr);
    root->OpenSlideInPanel(panel, 1, true, false, owner);
    EXPECT_TRUE(panel->GetShownFlag());
    ASSERT_NE(Screens::ScreenRootAbs::Instance(), nullptr);
    EXPECT_EQ(Screens::ScreenRootAbs::Instance()->GetSlideInPanel(), panel);
    root->CloseSlideInPanel(false);
    // The panel is still read after the closing, so a panel handed in as an object must outlive
    // it, unlike one loaded by its id.
    EXPECT_FALSE(panel->GetShownFlag());
    EXPECT_EQ(Screens::ScreenRootAbs::Instance()->GetSlideInPanel(), nullptr);
}

TEST_F(RootPanelTest, WhatCannotOpenLeavesNoPanel)
{
    popups.missingPanels.insert(91);
    EXPECT_FALSE(root->OpenSlideInPanelById(91, 0, true, false, owner));
    EXPECT_FALSE(root->OpenSlideInPanelById(0xFFFF, 0, true, false, owner));
    root->OpenSlideInPanel(nullptr, 0, true, false, owner);
    EXPECT_EQ(root->GetSlideInPanel(), nullptr);
    EXPECT_FALSE(owner->HasPressedLook());
    root->CloseSlideInPanel(true);
    // Just the missing panel 91 counts as a file error. The id 0xFFFF and the null panel are
    // turned away before a file is asked for, and closing with nothing open has no effect.
    EXPECT_EQ(popups.fileErrors, 1);
}

} // namespace

namespace {

class RootPanelEndTest : public Halyard::Test::RootFixture
{
};

// While a pushing panel is open the host hangs in the wrapper and not directly under the root, so
// the root has to take down the deeper tree.
TEST_F(RootPanelEndTest, TheRootGoesWithAPushingPanelOpen)
{
    ASSERT_TRUE(root->OpenSlideInPanelById(90, 3, false, true, nullptr));
    ASSERT_NE(root->GetPanelWrapper(), nullptr);
    delete root;
    // The fixture's destructor deletes root again, which does nothing for a null pointer.
    root = nullptr;
}

} // namespace

namespace {

class PushTransitionTest : public Halyard::Test::RootFixture
{
};

TEST_F(PushTransitionTest, TheWrapperIsFilledWithTheNewScreensColour)
{
    services.targetPlatform = 1;
    // The colour is set before the change, because the wrapper and its background are made when
    // the transition starts.
    services.GetScreen(2)->SetBackgroundColor(0xFF123456u);
    ASSERT_TRUE(root->ChangeScreen(2, int32_t{10}, true, false, 50));
    ASSERT_TRUE(root->IsChangeInProgress());
    // During a push the current screen already is the new one, and its parent is the wrapper.
    CGUICompositeObject* wrapper = root->GetCurrentScreen()->GetObject().GetParent();
    ASSERT_NE(wrapper, root);
    // Child 0 is the lowest, so the rectangle shows just where neither screen covers it.
    auto* background = dynamic_cast<Controls::RectangleShape*>(wrapper->GetChild(0));
    ASSERT_NE(background, nullptr) << "beneath both screens";
    EXPECT_TRUE(background->Style().filled);
    EXPECT_EQ(background->Style().fillColour, 0xFF123456u);
    // The wrapper holds both screens side by side: 800 + 800.
    EXPECT_EQ(background->GetAbsRect().GetWidth(), 1600);

    CGUIAnimationObserver& observer = *root;
    // A screen change is ended with number 0 here, while a panel's end is matched by its own
    // number.
    observer.OnStatusChanged(0, CGUIAnimationObserver::Finished);
    CGUIAnimationHandler::Instance().DeleteAllAnimations();
    EXPECT_EQ(root->GetCurrentScreen()->GetObject().GetParent(), root);
}

} // namespace
