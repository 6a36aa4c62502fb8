/*
 * Drives the root through changes of screen and checks the order of the steps, the input lock, the
 * animation and what is left in the tree afterwards. The fake services write each step into a log,
 * while the tests play the part of the animation handler by sending the finished notice to the
 * root themselves. The transition geometry is pure calculation and is tested without a root. The
 * last tests use the shared fixture with a real GUI, because they need presses and the global
 * screen host. Queued requests take effect when the command handler executes.
 */
#include "../screens/ScreenFixture.h"
#include "FakeVisualizationServices.h"
#include "RootFixture.h"
#include "support/FakeScreenRoot.h"
#include "support/FakeSubscriptionHost.h"
#include "support/PressProbe.h"

#include <controls/PreviousScreenStack.h>
#include <controls/ScreenChangeRequest.h>
#include <visualization/RootVisualization.h>
#include <visualization/ScreenTransition.h>

#include <screens/ScreenRoot.h>
#include <tags/ValueManager.h>

#include <gtest/gtest.h>

#include <kit/GUI.h>
#include <kit/GUICompositeObject.h>
#include <kit/GUIEvent.h>

#include <algorithm>

using Halyard::Test::FakeVisualizationServices;
using Halyard::Test::PressProbe;

namespace {

// Puts the root under a plain container, without a GUI or popup services, which is enough for
// changes of screen. No screen is shown at the start, so each test makes its own first change.
class RootVisualizationTest : public testing::Test
{
protected:
    RootVisualizationTest()
    {
        // While the root is being built there is no pointer to it yet, so the container stands in
        // as parent. Afterwards the screens belong in the root.
        services.parent = &top;
        root = new RootVisualization(&top, services, 1);
        services.parent = root;
    }

    // Empties the log as it returns it, so each call gives just the steps since the one before.
    std::vector<std::string> TakeLog() { return std::exchange(services.log, {}); }
    // at() throws for an id that has no screen yet, so change to the screen before asking for it.
    Screens::StandardScreen* Screen(int32_t id) { return services.screens.at(id); }

    Halyard::Test::ScopedUsageCounting usage;
    // What probe controls write down; outlives the screens.
    std::vector<std::string> events;
    CGUICompositeObject top{nullptr, CGUIRect(0, 0, 800, 480)};
    FakeVisualizationServices services;
    RootVisualization* root;
};

// Screen 1 has a close script (11) and screen 2 an open script (22). The old screen's script runs
// before the new one's, and both come after the new screen has been fetched and before the commit.
TEST_F(RootVisualizationTest, ChangeRunsItsStepsInOrderAndReleasesTheInput)
{
    services.closeScripts[1] = 11;
    services.openScripts[2] = 22;
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    EXPECT_EQ(root->GetCurrentScreenId(), 1);
    // Before the first change there is no previous screen, which is published as -1.
    EXPECT_EQ(services.numbers.at(RootVisualization::ValuePreviousScreen), -1);
    TakeLog();

    ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    const std::vector<std::string> expected{"block",  "flush",     "registries", "get 2",
                                            "keep",   "value 138", "script 11",  "script 22",
                                            "commit", "published", "restart"};
    EXPECT_EQ(TakeLog(), expected);
    EXPECT_EQ(services.lock->Count(), 0u) << "the input is released when the change is done";
    EXPECT_EQ(services.numbers.at(RootVisualization::ValuePreviousScreen), 1);
    EXPECT_TRUE(Screen(1)->IsInvisible());
    EXPECT_FALSE(Screen(2)->IsInvisible());
    // The last child is the topmost, so the new screen lies above the old one.
    EXPECT_EQ(root->GetChild(root->GetNumberOfChildren() - 1), Screen(2));
    EXPECT_EQ(services.listened, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(root->IsChangeInProgress());
}

TEST_F(RootVisualizationTest, NoScriptsAndNoTimeoutRestartAreHonoured)
{
    services.openScripts[1] = 5;
    // The type of the second argument picks the overload: int32_t takes a transition kind and a
    // duration as well. The fourth argument, false in the other changes, is true here.
    ASSERT_TRUE(root->ChangeScreen(1, int32_t{0}, true, true, -1));
    const auto log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "script 5"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "restart"), 0);
}

// The two failures stop at different points. The id 0xFFFF is refused before anything starts and
// reports an error, while screen 7 turns out to be missing only once the input is blocked, so that
// has to be undone.
TEST_F(RootVisualizationTest, InvalidAndMissingScreensLeaveEverythingAsItWas)
{
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    TakeLog();

    EXPECT_FALSE(root->ChangeScreen(0xFFFF, uint8_t{0}, true, false));
    EXPECT_EQ(services.errors, (std::vector<std::string>{
                                   "Requested screen does not exist in current visualization"}));
    EXPECT_TRUE(TakeLog().empty());

    services.missing.insert(7);
    EXPECT_FALSE(root->ChangeScreen(7, uint8_t{0}, true, false));
    // The log ends with the restore in place of the keep, and no script or commit follows.
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"block", "flush", "registries", "get 7", "restore"}));
    EXPECT_EQ(root->GetCurrentScreenId(), 1);
    EXPECT_EQ(services.lock->Count(), 0u);
    EXPECT_FALSE(Screen(1)->IsInvisible());
}

// The file is what follows the last slash, the name is the file without its last extension, and
// the third text has blanks for underscores. So dir/a.b.mgf gives a.b.mgf, then a.b, which has no
// underscore to replace.
TEST_F(RootVisualizationTest, PublishesTheScreenNames)
{
    struct Case
    {
        const char* path;
        const char* file;
        const char* name;
        const char* blanks;
    };
    const Case cases[] = {
        {"appl/mgf/Main_Menu.mgf", "Main_Menu.mgf", "Main_Menu", "Main Menu"},
        {"Plain_File", "Plain_File", "Plain_File", "Plain File"},
        {"dir/a.b.mgf", "a.b.mgf", "a.b", "a.b"},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The path has to be there before the change, which derives all three texts from it.
        services.paths[id] = c.path;
        ASSERT_TRUE(root->ChangeScreen(id, uint8_t{0}, true, false));
        EXPECT_EQ(services.texts.at(4), c.file);
        EXPECT_EQ(services.texts.at(5), c.name);
        EXPECT_EQ(services.texts.at(142), c.blanks);
        ++id;
    }
}

TEST_F(RootVisualizationTest, ReloadKeepsTheScreenShownAndSubscribedOnce)
{
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    auto* probe = new Halyard::Test::ProbeControl(Screen(1), Screen(1), &events, "p");
    // Registered with the screen, so that the control is told when the screen is hidden and shown.
    Screen(1)->RegisterControl(1, probe);
    // Set after the first change, so that a script 3 in the log could only come from the reload.
    services.openScripts[1] = 3;
    TakeLog();
    root->ReloadCurrentScreen();
    // Hidden once before it is shown again: its tags are not subscribed twice.
    EXPECT_EQ(std::count(events.begin(), events.end(), "p hidden"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "p shown"), 1);
    EXPECT_EQ(root->GetCurrentScreenId(), 1);
    EXPECT_FALSE(Screen(1)->IsInvisible());
    const auto log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "script 3"), 0) << "a reload runs no scripts";
    EXPECT_EQ(services.lock->Count(), 0u);
}

TEST_F(RootVisualizationTest, DeferredOpenScriptRunsAfterTheChangeWithInputBlocked)
{
    services.deferOpenScripts = true;
    services.openScripts[1] = 8;
    services.openScripts[2] = 9;
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    auto log = TakeLog();
    // There is no earlier screen to leave here, so the open script is not put off although
    // deferring is on.
    EXPECT_EQ(std::count(log.begin(), log.end(), "script 8"), 1) << "the first change runs at once";
    EXPECT_TRUE(services.deferred.empty());

    ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "script 9"), 0);
    ASSERT_EQ(services.deferred.size(), 1u);
    // The change itself is finished, but the lock is passed on to the waiting script. Released
    // earlier, the operator could act on a screen that its script has not prepared yet.
    EXPECT_EQ(services.lock->Count(), 1u) << "held until the script has run";
    services.RunDeferred();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"script 9"}));
    EXPECT_EQ(services.lock->Count(), 0u);
}

TEST_F(RootVisualizationTest, AnimatedChangeFinishesWhenTheAnimationEnds)
{
    services.targetPlatform = 1;
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    ASSERT_TRUE(root->ChangeScreen(2, int32_t{2}, true, false, 50));
    EXPECT_TRUE(root->IsChangeInProgress());
    EXPECT_EQ(services.lock->Count(), 1u);
    // Changes asked for meanwhile (a PLC asking 3, 4, 3, 4) wait for the running one and are
    // then made in turn: none is lost.
    for (const int32_t id : {3, 4, 3, 4}) {
        // True means that the request was accepted, not that the screen is shown: screen 2 stays
        // the current one until its animation ends.
        EXPECT_TRUE(root->ChangeScreen(id, uint8_t{0}, true, false));
    }
    EXPECT_EQ(root->GetCurrentScreenId(), 2);
    services.listened.clear();

    // Only the finished notice ends the change.
    CGUIAnimationObserver& observer = *root;
    // A stopped notice must neither end the change nor start those that wait.
    observer.OnStatusChanged(0, CGUIAnimationObserver::Stopped);
    EXPECT_TRUE(root->IsChangeInProgress());
    observer.OnStatusChanged(0, CGUIAnimationObserver::Finished);
    CGUIAnimationHandler::Instance().DeleteAllAnimations();
    EXPECT_FALSE(root->IsChangeInProgress());
    EXPECT_EQ(root->GetCurrentScreenId(), 4);
    // Screen 2 comes first because a screen is listened to when its change completes, and that was
    // still open when the list was cleared. The four waiting changes then follow within the same
    // notice.
    EXPECT_EQ(services.listened, (std::vector<int32_t>{2, 3, 4, 3, 4}));
    // Kind 2 starts at x = 800 and no frame was run, so the root itself has to put the screen at
    // its end position.
    EXPECT_EQ(Screen(2)->GetRelXPos(), 0);
    EXPECT_TRUE(Screen(2)->IsInvisible());
    EXPECT_EQ(services.lock->Count(), 0u);
}

TEST_F(RootVisualizationTest, PushTransitionsDissolveTheirWrapper)
{
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    const size_t children = root->GetNumberOfChildren();
    for (int32_t kind = 1; kind <= 12; ++kind) {
        SCOPED_TRACE(kind);
        // Odd kinds go to screen 2 and even ones to screen 1. As screen 1 is shown at the start,
        // each of the twelve rounds is a real change.
        ASSERT_TRUE(root->ChangeScreen(kind % 2 == 0 ? 1 : 2, kind, true, false, -1));
        EXPECT_FALSE(root->IsChangeInProgress());
        // The one more child is screen 2, added in the first round. A wrapper left over from kinds
        // 9 to 12 would raise the count.
        EXPECT_EQ(root->GetNumberOfChildren(), children + 1);
        EXPECT_EQ(root->GetCurrentScreen()->GetObject().GetParent(), root);
        EXPECT_EQ(root->GetCurrentScreen()->GetObject().GetRelXPos(), 0);
        EXPECT_EQ(root->GetCurrentScreen()->GetObject().GetRelYPos(), 0);
    }
}

TEST(ScreenTransitionTest, EndPositionsOfEveryKind)
{
    using namespace ScreenTransition;
    // The new screen is smaller than the display, so that its own size and the display's show up
    // as different numbers in the results.
    const Size display{800, 480};
    const Size next{400, 240};
    const Size old{800, 480};
    struct Case
    {
        int32_t kind;
        Mover mover;
        Point start;
        Point end;
    };
    // Kinds 1 to 4 move the new screen, 5 to 8 the old one and 9 to 12 a wrapper around both. Kind
    // 2 starts just outside at 800 and ends at 800 - 400 = 400, against the right edge. Kinds 9
    // and 10 travel the new screen's width of 400 in opposite directions.
    const Case cases[] = {
        {1, Mover::New, {-400, 0}, {0, 0}},      {2, Mover::New, {800, 0}, {400, 0}},
        {3, Mover::New, {0, -240}, {0, 0}},      {4, Mover::New, {0, 480}, {0, 240}},
        {5, Mover::Old, {0, 0}, {-800, 0}},      {6, Mover::Old, {0, 0}, {400, 0}},
        {7, Mover::Old, {0, 0}, {0, -480}},      {8, Mover::Old, {0, 0}, {0, 240}},
        {9, Mover::Wrapper, {0, 0}, {-400, 0}},  {10, Mover::Wrapper, {-400, 0}, {0, 0}},
        {11, Mover::Wrapper, {0, 0}, {0, -240}}, {12, Mover::Wrapper, {0, -240}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Plan plan = Compute(c.kind, display, next, old, 0, 0, 0);
        EXPECT_EQ(plan.mover, c.mover);
        EXPECT_EQ(plan.start, c.start);
        EXPECT_EQ(plan.end, c.end);
    }
    EXPECT_EQ(Compute(0, display, next, old, 0, 0, 0).mover, Mover::None);

    const Plan five = Compute(5, display, next, old, 0, 0, 0);
    EXPECT_TRUE(five.placeNew);
    EXPECT_EQ(five.newAt, (Point{400, 0})) << "the new screen is at its place from the start";
    const Plan nine = Compute(9, display, next, old, 0, 0, 0);
    // The widths add up, 800 + 400, while the height is that of the taller screen. The new screen
    // begins at 800, where the old one ends.
    EXPECT_EQ(nine.wrapper.width, 1200);
    EXPECT_EQ(nine.wrapper.height, 480);
    EXPECT_EQ(nine.newAt, (Point{800, 0}));
    const Plan eleven = Compute(11, display, next, old, 0, 0, 0);
    EXPECT_EQ(eleven.wrapper.width, 800);
    // For the vertical kinds it is the heights that add up: 480 + 240.
    EXPECT_EQ(eleven.wrapper.height, 720);

    // A pushing panel of kind 11 shifts the horizontal kinds up by its height.
    const Plan withPanel = Compute(9, display, next, old, 0, 0, 0, {100, 0, -100});
    // The wrapper starts 100 higher, and the new screen is placed 100 lower inside it. The two
    // cancel out, so the new screen still appears at the top of the display.
    EXPECT_EQ(withPanel.start, (Point{0, -100}));
    EXPECT_EQ(withPanel.newAt, (Point{800, 100}));
}

// A duration given with the change wins, here 300 over 200. With -1 the second value is used, and
// if that is 0 the result is 650.
TEST(ScreenTransitionTest, Duration)
{
    EXPECT_EQ(ScreenTransition::Duration(-1, 0), 650u);
    EXPECT_EQ(ScreenTransition::Duration(-1, 200), 200u);
    EXPECT_EQ(ScreenTransition::Duration(300, 200), 300u);
}

TEST_F(RootVisualizationTest, RequestsReachTheRootThroughItsInterface)
{
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    // This fixture does not open the handler itself, and requests are carried out through it.
    CGUICommandHandler::Instance().Open();
    ScreenChangeRequest(2, 0, root).Execute();
    services.missing.insert(3);
    // This request fails when it is carried out. Screen 2 then stays, and the previous-screen
    // stack still has screen 1 on top.
    ScreenChangeRequest(3, 0, root).Execute();
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(root->GetCurrentScreenId(), 2);
    EXPECT_EQ(root->GetPreviousScreenStack().Top().screenId, 1);
    EXPECT_EQ(PreviousScreenRequest::Execute(0, root), 1);
    // The way back is queued as well, so the screen is looked at after the handler has run.
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(root->GetCurrentScreenId(), 1);
    EXPECT_EQ(services.lock->Count(), 0u);
}

// The screen objects reach the real root while it lives: its current screen, its panel, the end
// of a press on a screen that is hidden, the frame time and the screen's own flag.
class RootScreenHostTest : public Halyard::Test::RootFixture
{
protected:
    // Goes in through the GUI like a real press, so what lies on top at that point receives it and
    // becomes the pressed object.
    void Press(float x, float y) { gui.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, x, y, 0, 0)); }

    std::vector<std::string> log;
};

TEST_F(RootScreenHostTest, APressOnAScreenThatIsLeftEndsWithTheChange)
{
    Screens::ScreenRootAbs* host = Screens::ScreenRootAbs::Instance();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetCurrentScreenId(), 1);
    EXPECT_EQ(host->GetSlideInPanel(), nullptr);
    auto* probe = new PressProbe(services.screens.at(1), log);
    Press(20, 20);
    ASSERT_EQ(gui.GetPressedObject(), probe);

    ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    // The release comes from the root, not from the mouse. Without it the GUI would keep a pressed
    // object on a hidden screen.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(gui.GetPressedObject(), nullptr);
    EXPECT_EQ(host->GetCurrentScreenId(), 2);

    // A press outside the screen that goes is left alone.
    auto* outside = new PressProbe(&gui, log);
    // Otherwise the screen in the root could lie above the probe and take the press.
    gui.BringObjectToTop(outside);
    log.clear();
    Press(20, 20);
    ASSERT_EQ(gui.GetPressedObject(), outside);
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    // The probe belongs to the GUI and not to screen 2, so hiding that screen sends it no release.
    EXPECT_EQ(log, (std::vector<std::string>{"down"}));
    EXPECT_EQ(gui.GetPressedObject(), outside);
}

TEST_F(RootScreenHostTest, TheHostGoesWithTheRootAndTheOneBeforeComesBack)
{
    // From here root points to nothing until the next one is built, so just the global host may be
    // asked.
    delete root;
    EXPECT_EQ(Screens::ScreenRootAbs::Instance(), nullptr);
    {
        Halyard::Test::FakeScreenRoot fake;
        root = new RootVisualization(&gui, services, 1);
        // The root takes the host's place when it is built and gives it back to the fake when it
        // goes, so hosts have to end in the reverse order of their making.
        EXPECT_NE(Screens::ScreenRootAbs::Instance(), &fake);
        delete root;
        EXPECT_EQ(Screens::ScreenRootAbs::Instance(), &fake);
    }
    // The fixture's destructor deletes root, so it needs a live one again.
    root = new RootVisualization(&gui, services, 1);
}

TEST_F(RootScreenHostTest, AScreenShowingTheFrameTimeHasTheFramesCounted)
{
    Tag::Value::OwnedPtr frameTime = Tag::Value::Create<int32_t>(0);
    services.frameTime = frameTime.Get();
    EXPECT_FALSE(root->IsFrameTimeShown());
    // Asking for the screen creates it, which the at(2) on the next line needs.
    ASSERT_NE(services.GetScreen(2), nullptr);
    // Noted before the change, because the root checks the screen's values against the frame time
    // value when the screen is shown.
    services.screens.at(2)->NoteBoundValue(frameTime.Get());
    ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    EXPECT_TRUE(root->IsFrameTimeShown());
    Screens::ScreenRootAbs::Instance()->SetScreenFlag(*root->GetCurrentScreen(), true);
    EXPECT_TRUE(root->GetScreenFlag());
    // Both are the shown screen's: the next change clears them.
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    EXPECT_FALSE(root->IsFrameTimeShown());
    EXPECT_FALSE(root->GetScreenFlag());
}

} // namespace
