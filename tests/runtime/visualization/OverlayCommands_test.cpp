// The touch manager's overlay actions, executed on another thread, open, move and release the
// root visualization's overlays in the kit's command pass.
#include "RootFixture.h"

#include <controls/OverlayHost.h>
#include <controls/QueuedGuiCommands.h>

#include <thread>

namespace Halyard::Test {
namespace {

class OverlayCommandsTest : public RootFixture
{
protected:
    static void OnAnotherThread(Controls::ItemAction& action)
    {
        // The action is captured by reference, and join waits until Execute has returned, so the
        // action outlives the thread and the checks that follow cannot race with it.
        std::thread poster([&action] { action.Execute(); });
        poster.join();
    }
    // Runs what the actions have queued, on the test's own thread; until then the root must look
    // unchanged.
    static void RunCommands() { CGUICommandHandler::Instance().Execute(); }
};

TEST_F(OverlayCommandsTest, OpenMoveAndReleaseReachTheOverlaysOnTheGuiThread)
{
    Controls::OpenOverlayAction open(3, 100, 100, 150, 130, 0);
    OnAnotherThread(open);
    EXPECT_EQ(nullptr, root->FindMarker(3)) << "opened in the command pass";
    RunCommands();
    OverlayMarker* marker = root->FindMarker(3);
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ(100, marker->GetButton().GetAbsRect().GetX1());

    // Executing the same action object again takes the count from 1 to 2, so two releases are
    // needed below.
    OnAnotherThread(open);
    RunCommands();
    EXPECT_EQ(2u, root->GetMarkers().GetCount(3)) << "an open overlay gets a reference more";

    Controls::MoveOverlayAction move(3, 20, 30);
    OnAnotherThread(move);
    RunCommands();
    // The x of 20 is the button's new position, not an offset to the 100 it was opened at.
    EXPECT_EQ(20, marker->GetButton().GetRelXPos());

    Controls::ReleaseOverlayAction release(3);
    OnAnotherThread(release);
    RunCommands();
    ASSERT_NE(nullptr, root->FindMarker(3));
    OnAnotherThread(release);
    RunCommands();
    // The count has reached 0, so marker must not be used from here on; the overlay is looked up
    // by number.
    EXPECT_EQ(nullptr, root->FindMarker(3)) << "closed with the last reference";

    // Moving or releasing an overlay that is not open changes nothing.
    OnAnotherThread(move);
    OnAnotherThread(release);
    RunCommands();
    EXPECT_EQ(nullptr, root->FindMarker(3));
}

TEST_F(OverlayCommandsTest, ACoverOverlayTakesTheWholeRoot)
{
    // The last argument, 1 instead of 0, asks for covering: the width comes from the root, not
    // from the empty rectangle.
    Controls::OpenOverlayAction open(1, 0, 0, 0, 0, 1);
    OnAnotherThread(open);
    RunCommands();
    ASSERT_NE(nullptr, root->FindMarker(1));
    EXPECT_EQ(800, root->FindMarker(1)->GetAbsRect().GetWidth());
    Controls::ReleaseOverlayAction(1).Execute();
    RunCommands();
}

TEST_F(OverlayCommandsTest, CommandsQueuedWhileNoRootIsThereChangeNothing)
{
    EXPECT_EQ(Controls::OverlayHostAbs::Instance(), root) << "the root installs itself";
    Controls::OpenOverlayAction open(2, 10, 10, 50, 50, 0);
    OnAnotherThread(open);
    // The open command is still queued here and outlives the root it was meant for.
    delete root;
    root = nullptr;
    EXPECT_EQ(Controls::OverlayHostAbs::Instance(), nullptr) << "and goes with its host";
    // Run after the root went: reaching it would use freed memory.
    RunCommands();
    // Unlike the open command, these two are queued when there is no root at all.
    Controls::MoveOverlayAction move(2, 1, 1);
    OnAnotherThread(move);
    Controls::ReleaseOverlayAction release(2);
    OnAnotherThread(release);
    RunCommands();
    EXPECT_EQ(Controls::OverlayHostAbs::Instance(), nullptr);
}

} // namespace
} // namespace Halyard::Test
