// The touch acknowledge overlay: the strict target, the 1170 ms hold that acknowledges, the
// release that does not, and the touch manager's lock screen made of it.
#include "ButtonFixture.h"
#include "support/FakeRunnerGUI.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/SystemMessageRecorder.h"

#include <app/TouchManagerImpl.h>
#include <controls/Button.h>
#include <controls/QueuedGuiCommands.h>
#include <controls/TouchAcknowledgeOverlay.h>
#include <controls/TouchOverlayPopups.h>

#include <kit/GUICommand.h>

#include <atomic>
#include <thread>

namespace Halyard::Test {
namespace {

using Overlay = Controls::TouchAcknowledgeOverlay;

// Puts one overlay over the 800 x 480 root and drives it with touches and a manual clock. An
// acknowledgement takes two steps, a timer that runs out and a command that is executed later, and
// the tests rely on being able to run the two apart.
class TouchOverlayTest : public ButtonTest
{
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        // The count lives in the fixture, so it can still be read after a test has destroyed the
        // overlay.
        overlay = new Overlay(&root, &host, [this] { ++acknowledged; });
    }
    // The kit's command pass after every millisecond, as the main loop runs it.
    void RunFor(uint32_t ms)
    {
        // Calling RunTimersFor without this callback lets timers fire but leaves their commands
        // queued.
        RunTimersFor(ms, [] { CGUICommandHandler::Instance().Execute(); });
    }

    // The middle of 800 x 480. The 90 x 90 target around it spans 355 to 445 across and 195 to 285
    // down.
    static constexpr float CentreX = 400;
    static constexpr float CentreY = 240;
    Overlay* overlay = nullptr;
    int acknowledged = 0;
};

TEST_F(TouchOverlayTest, CoversItsParentAndStartsBlank)
{
    EXPECT_EQ(CGUIRect(0, 0, 800, 480), overlay->GetAbsRect());
    EXPECT_EQ(Overlay::Blank, overlay->GetPhase());
    EXPECT_EQ(9003, overlay->GetItemType());
    EXPECT_EQ(2u, overlay->GetStateCount());
    // Blank still has state 1 as its current state; that it is not shown is what keeps the screen
    // empty.
    EXPECT_EQ(1u, overlay->GetCurrentState());
    EXPECT_FALSE(overlay->IsStateShown(1));
}

TEST_F(TouchOverlayTest, TheTargetIsStrictlyInsideNinetyPixelsAroundTheCentre)
{
    // Half of 90 is 45, so an offset of 44.5 is in and exactly 45 is out on either side. The pair
    // 44, -45.5 shows that one axis inside is not enough.
    const struct
    {
        float dx;
        float dy;
        bool inside;
    } cases[] = {
        {0, 0, true},      {44.5f, 0, true},    {45, 0, false},  {-45, 0, false},
        {-44.5f, 0, true}, {0, 44.5f, true},    {0, 45, false},  {0, -45, false},
        {44, 44, true},    {44, -45.5f, false}, {100, 0, false},
    };
    for (const auto& c : cases) {
        Down(CentreX + c.dx, CentreY + c.dy);
        EXPECT_EQ(c.inside ? Overlay::Held : Overlay::Outside, overlay->GetPhase())
            << c.dx << "," << c.dy;
        // State 0 belongs to a touch on the target, state 1 to a touch beside it.
        EXPECT_EQ(c.inside ? 0u : 1u, overlay->GetCurrentState());
        EXPECT_TRUE(overlay->IsStateShown(overlay->GetCurrentState()));
        // Ends the touch, so the next case begins with a fresh press and not with a slide.
        Up(CentreX + c.dx, CentreY + c.dy);
    }
}

TEST_F(TouchOverlayTest, HoldingTheTargetFor1170MsAcknowledgesInTheCommandPhase)
{
    Down(CentreX, CentreY);
    // One millisecond short of the hold.
    RunFor(1169);
    EXPECT_EQ(0, acknowledged);
    // The last millisecond is run by hand, because RunFor would execute the commands straight
    // after the tick and hide the step in between.
    clock.AdvanceMs(1);
    CGUITimer::Instance().Process();
    EXPECT_EQ(0, acknowledged) << "not inside the timer tick";
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(1, acknowledged);
    // The finger is still down, so a repeating timer would have acknowledged again several times.
    RunFor(5000);
    EXPECT_EQ(1, acknowledged) << "the timer is one shot";
}

TEST_F(TouchOverlayTest, AReleaseBeforeTheHoldEndsDoesNotAcknowledgeAndBlanksFiveSecondsLater)
{
    Down(CentreX, CentreY);
    RunFor(1000);
    Up(CentreX, CentreY);
    EXPECT_EQ(Overlay::Released, overlay->GetPhase());
    // A release keeps state 0 but hides it, unlike a touch beside the target, which shows state 1.
    EXPECT_EQ(0u, overlay->GetCurrentState());
    EXPECT_FALSE(overlay->IsStateShown(0));
    // The five seconds count from the release: 4999 ms changes nothing, one more blanks it.
    RunFor(4999);
    EXPECT_EQ(Overlay::Released, overlay->GetPhase());
    RunFor(1);
    EXPECT_EQ(Overlay::Blank, overlay->GetPhase());
    // By now 6000 ms have passed since the press, well over 1170, so the release did stop the
    // hold.
    EXPECT_EQ(0, acknowledged);
}

TEST_F(TouchOverlayTest, SlidingIntoTheTargetStartsTheHoldThere)
{
    Down(CentreX + 100, CentreY);
    RunFor(500);
    // 60 pixels off is closer, but still beyond the 45 of the target.
    Drag(CentreX + 60, CentreY);
    RunFor(500);
    EXPECT_EQ(Overlay::Outside, overlay->GetPhase());
    Drag(CentreX + 10, CentreY);
    EXPECT_EQ(Overlay::Held, overlay->GetPhase());
    // The 1000 ms spent outside do not count; the full 1170 ms run from the moment the finger
    // entered.
    RunFor(1169);
    EXPECT_EQ(0, acknowledged);
    RunFor(1);
    EXPECT_EQ(1, acknowledged);
}

TEST_F(TouchOverlayTest, SlidingOutStopsTheHold)
{
    Down(CentreX, CentreY);
    RunFor(1000);
    Drag(CentreX + 50, CentreY);
    // 1000 ms inside and 2000 ms outside add up to more than a hold, so the timer must have been
    // stopped on leaving.
    RunFor(2000);
    EXPECT_EQ(0, acknowledged);
    EXPECT_EQ(Overlay::Outside, overlay->GetPhase());
}

TEST_F(TouchOverlayTest, HidingBlanksItAndStopsItsTimer)
{
    Down(CentreX, CentreY);
    // Hidden while the finger is down and the hold is running, so 2000 ms later the timer would
    // have fired had it gone on.
    overlay->Show(false);
    EXPECT_TRUE(overlay->IsInvisible());
    EXPECT_EQ(Overlay::Blank, overlay->GetPhase());
    EXPECT_FALSE(overlay->IsStateShown(0));
    RunFor(2000);
    EXPECT_EQ(0, acknowledged);
    overlay->Show(true);
    EXPECT_FALSE(overlay->IsInvisible());
}

TEST_F(TouchOverlayTest, AnAcknowledgementQueuedForADestroyedOverlayDoesNothing)
{
    Down(CentreX, CentreY);
    // No command pass runs here: the hold ends and its acknowledgement stays in the queue.
    RunTimersFor(1170);
    delete overlay;
    // The queued command now outlives the overlay it was made for and has to notice that before it
    // touches it.
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(0, acknowledged);
}

// Blank draws nothing; otherwise the shown state's image fills the 90 x 90 target.
class TouchOverlayDrawingTest : public ButtonTest
{
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        // System image 12 is the picture for a touch beside the target and 13 the one for the held
        // target. Project images 7 and 8 reach the adaptor as 1007 and 1008.
        Controls::SetSystemImage(12, 7);
        Controls::SetSystemImage(13, 8);
        overlay = new Overlay(&root, &host, nullptr);
    }
    void TearDown() override
    {
        // The system images are set through free functions, outside the fixture, so they are put
        // back to 0 for the tests that follow.
        Controls::SetSystemImage(12, 0);
        Controls::SetSystemImage(13, 0);
        ButtonTest::TearDown();
    }
    std::vector<std::string> Drawn()
    {
        // Drops what earlier draws recorded, so the result covers this one draw.
        graphics.adaptor->calls.clear();
        overlay->DoDraw();
        std::vector<std::string> images;
        // Cuts off the alpha part; a call without one is kept whole, since find then returns npos.
        for (const std::string& call : graphics.adaptor->calls)
            images.push_back(call.substr(0, call.find(" alpha")));
        return images;
    }

    FakeRunnerGUI runner; // kit image 1000 + the project image
    ScopedRecordingGraphics graphics;
    Overlay* overlay = nullptr;
};

TEST_F(TouchOverlayDrawingTest, EachPhaseShowsItsImageOrNothing)
{
    EXPECT_TRUE(overlay->DoDraw()) << "blank: nothing to draw, and that is drawn";
    EXPECT_TRUE(Drawn().empty());
    // The image starts at 400 - 45 = 355 and 240 - 45 = 195.
    Down(400, 240);
    EXPECT_EQ((std::vector<std::string>{"Image 1008 0,0,0,0 to 355,195,90,90"}), Drawn());
    // 100 pixels right of the centre is outside the target, so the picture changes while its place
    // stays the same.
    Drag(500, 240);
    EXPECT_EQ((std::vector<std::string>{"Image 1007 0,0,0,0 to 355,195,90,90"}), Drawn());
    Drag(400, 240);
    Up(400, 240);
    EXPECT_TRUE(Drawn().empty()) << "released: the held image is hidden";
}

// The touch manager's lock screen is the overlay; holding it clears the touch status.
class TouchLockScreenTest : public ButtonTest
{
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        Controls::SetSystemImage(12, 7);
        Controls::SetSystemImage(13, 8);
        // The manager looks tags up by system value id; just 131 has one here, so tag 5 shows the
        // lock state.
        manager = std::make_unique<Tiller::Touch::Manager>(
            [](uint32_t id) { return id == 131 ? TagAt(5) : nullptr; },
            std::make_shared<Tiller::Touch::detail::BacklightHWS>());
        // Manager and popups refer to each other: holding the overlay calls back into the manager,
        // and the manager gets the popups through Init. The callback reads the member when it
        // runs, so the manager must still exist then.
        popups = std::make_unique<Controls::TouchOverlayPopups>(
            root, [this] { manager->ClearTouchStatus(); });
        manager->Init(popups.get());
    }
    void TearDown() override
    {
        // The manager goes first because it was given a pointer to the popups. Left to the member
        // destructors the popups, declared last, would go first.
        manager.reset();
        popups.reset();
        Controls::SetSystemImage(12, 0);
        Controls::SetSystemImage(13, 0);
        ButtonTest::TearDown();
    }

    FakeRunnerGUI runner;
    std::unique_ptr<Tiller::Touch::Manager> manager;
    std::unique_ptr<Controls::TouchOverlayPopups> popups;
};

TEST_F(TouchLockScreenTest, TheOverlayLocksTheTouchUntilItsTargetIsHeld)
{
    // Posting just queues the request; no overlay exists until the command pass below.
    Controls::PostTouchOverlayShow(manager.get());
    EXPECT_EQ(nullptr, popups->GetOverlay()) << "shown on the GUI thread";
    CGUICommandHandler::Instance().Execute();
    Overlay* overlay = popups->GetOverlay();
    ASSERT_NE(nullptr, overlay);
    EXPECT_EQ(&root, overlay->GetParent());
    EXPECT_TRUE(manager->IsLockScreenActive());
    EXPECT_EQ(1, TagAt(5)->AsInt32()) << "system value 131 says the touch is locked";
    EXPECT_EQ((std::vector<uint32_t>{7, 8, 7}), runner.images)
        << "the check for system image 12, then the overlay's images 13 and 12";

    Down(400, 240);
    // The whole chain at once: the hold ends, its command runs, ClearTouchStatus resets the tag
    // and the lock screen closes. The overlay is hidden, not destroyed, so it can still be asked.
    RunTimersFor(1170, [] { CGUICommandHandler::Instance().Execute(); });
    EXPECT_EQ(0, TagAt(5)->AsInt32());
    EXPECT_TRUE(overlay->IsInvisible());
    EXPECT_FALSE(manager->IsLockScreenActive());

    // A second show makes a new overlay in place of the old one.
    manager->ShowLockScreen();
    EXPECT_NE(nullptr, popups->GetOverlay());
    // A count of 1 means the hidden overlay was removed from the root; the pointer taken earlier
    // is not used after this.
    EXPECT_EQ(1u, root.GetNumberOfChildren());
    manager->EndLockScreen();
    // Ending the lock gives input back to the root itself.
    EXPECT_EQ(&root, root.GetInputRoot());
}

// The touch thread asks for the lock screen while the GUI thread runs its command passes: the
// overlay is made there, once the post arrives.
TEST_F(TouchLockScreenTest, AShowPostedByTheTouchThreadOpensTheOverlayOnTheGuiThread)
{
    // Written by the touch thread and read by this one, hence atomic.
    std::atomic<bool> posted = false;
    std::thread touch([&] {
        Controls::PostTouchOverlayShow(manager.get());
        posted = true;
    });
    // Both conditions are needed. The queue is also empty before the thread has posted, and the
    // flag alone does not say that the command has run; since it is set after the post, the flag
    // with an empty queue means the show was executed.
    while (!posted || CGUICommandHandler::Instance().HasCommands())
        CGUICommandHandler::Instance().Execute();
    // Joined before the first ASSERT, which may leave the function: destroying a thread that is
    // still joinable ends the program.
    touch.join();
    ASSERT_NE(nullptr, popups->GetOverlay());
    EXPECT_EQ(&root, popups->GetOverlay()->GetParent());
    EXPECT_TRUE(manager->IsLockScreenActive());
    EXPECT_EQ(1, TagAt(5)->AsInt32());
    manager->EndLockScreen();
}

TEST_F(TouchLockScreenTest, WithoutSystemImage12NoOverlayIsMade)
{
    SystemMessageRecorder messages;
    // Takes back the image set in SetUp. The show is then refused: no overlay is made, and the
    // failure is reported as a system message.
    Controls::SetSystemImage(12, 0);
    manager->ShowLockScreen();
    EXPECT_EQ(nullptr, popups->GetOverlay());
    EXPECT_EQ((std::vector<std::string>{
                  "Touchscreen: Failed to lock touchscreen due to HWAPI_NotSupported"}),
              messages.Texts());
}

} // namespace
} // namespace Halyard::Test
