/*
 * Checks the ring that remembers left screens and the requests that use it, with a fake screen
 * changer in place of the real root. Executing a request only queues a command on the process-wide
 * command handler; the change happens when the test runs that queue, so expectations on the fake
 * come after RunCommands. A forward change pushes the screen being left, and going back takes its
 * target from the top of that stack. The time-out test sends its change through the same queue and
 * watches its two callbacks.
 */
#include "FakeScreenChanger.h"

#include <controls/PreviousScreenStack.h>
#include <controls/ScreenChangeRequest.h>
#include <visualization/ScreenTimeout.h>

#include <gtest/gtest.h>

#include <thread>

using Halyard::Test::FakeScreenChanger;

namespace {

// Shares one fake root per test. The command queue is a singleton that outlives the fixture, so it
// is drained on both sides of each test.
class ScreenChangeRequestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CGUICommandHandler::Instance().Open();
        // Runs whatever an earlier test left queued, so that the command counts checked later
        // start from zero.
        CGUICommandHandler::Instance().Execute();
    }
    // Queued commands may still point at root, so they have to run before the fixture's members
    // are destroyed.
    void TearDown() override { CGUICommandHandler::Instance().Execute(); }

    size_t RunCommands() { return CGUICommandHandler::Instance().Execute(); }

    FakeScreenChanger root;
};

// The top index names the next free slot, not the top entry: after one push it is 1 while the
// entry sits in slot 0. The previous entry is therefore two slots behind the index, wrapping
// modulo 100, so index 1 gives slot 99 and index 99 gives slot 97.
TEST(PreviousScreenStackTest, StartsEmptyAndPushPopKeepTheRing)
{
    PreviousScreenStack stack;
    EXPECT_TRUE(stack.Top().IsEmpty());
    EXPECT_FALSE(stack.returning);
    EXPECT_FALSE(stack.recording);

    // Set beforehand so that the push can be seen to clear it while it turns recording on.
    stack.returning = true;
    stack.Push(7);
    EXPECT_EQ(stack.Top().screenId, 7);
    EXPECT_EQ(stack.GetTopIndex(), 1);
    EXPECT_FALSE(stack.returning);
    EXPECT_TRUE(stack.recording);
    // With one entry the previous one is the slot behind it in the ring.
    EXPECT_EQ(&stack.GetPrevious(), &stack.At(99));

    // Gives the entry some state, to show that a pop wipes the whole slot and not just the screen
    // id.
    stack.Top().stateRecords.push_back({1, 2});
    stack.Top().readCursor = 1;
    stack.Pop();
    EXPECT_EQ(stack.GetTopIndex(), 0);
    EXPECT_TRUE(stack.At(0).IsEmpty());
    EXPECT_TRUE(stack.At(0).stateRecords.empty());
    EXPECT_EQ(stack.At(0).readCursor, 0);

    // Popping the empty stack wraps to the end of the ring.
    stack.Pop();
    EXPECT_EQ(stack.GetTopIndex(), 99);
    EXPECT_EQ(&stack.GetPrevious(), &stack.At(97));
}

// Ids 1 to 100 fill slots 0 to 99 and bring the index back to 0, so id 101 replaces id 1 in slot 0
// and the index becomes 1.
TEST(PreviousScreenStackTest, TheHundredAndFirstPushOverwritesTheOldest)
{
    PreviousScreenStack stack;
    for (uint16_t id = 1; id <= 101; ++id) {
        stack.Push(id);
    }
    EXPECT_EQ(stack.GetTopIndex(), 1);
    EXPECT_EQ(stack.At(0).screenId, 101);
    EXPECT_EQ(stack.At(1).screenId, 2);

    std::vector<uint16_t> popped;
    // The pops clear slot 0, then 99 down to 1. The index is then 1 again and its top is the
    // already cleared slot 0, which ends the loop.
    while (!stack.Top().IsEmpty()) {
        popped.push_back(stack.Top().screenId);
        stack.Pop();
    }
    // Going back reaches the latest hundred, newest first, then meets an empty entry.
    ASSERT_EQ(popped.size(), 100u);
    EXPECT_EQ(popped.front(), 101);
    EXPECT_EQ(popped.back(), 2);
}

TEST_F(ScreenChangeRequestTest, PlainRequestPushesTheScreenLeftAndRestartsTimeouts)
{
    root.current = 3;
    ASSERT_TRUE(ScreenChangeRequest(5, 9, &root).Execute());
    EXPECT_TRUE(root.changes.empty()) << "nothing runs before the kit executes the command";
    EXPECT_EQ(RunCommands(), 1u);

    ASSERT_EQ(root.changes.size(), 1u);
    EXPECT_EQ(root.changes[0].id, 5);
    EXPECT_EQ(root.changes[0].transition, 9);
    EXPECT_TRUE(root.changes[0].scripts);
    EXPECT_FALSE(root.changes[0].noTimeoutRestart);
    EXPECT_EQ(root.stack.Top().screenId, 3);
    EXPECT_EQ(root.current, 5);
}

TEST_F(ScreenChangeRequestTest, CallbackRequestRunsItsCompletionAndKeepsTimeouts)
{
    // The pushed count is compared with the ring's top index, which works because each case starts
    // from a fresh stack at index 0.
    struct Case
    {
        const char* name;
        int32_t target;
        bool missing;
        bool popupOpen;
        size_t pushed;
        int popupsClosed;
        size_t changes;
    };
    // A failed change still counts as one attempted change, but its pushed entry is taken back.
    // Asking for the current screen, 1 here, attempts no change and only closes an open popup; the
    // completion runs once in every case.
    const Case cases[] = {
        {"other screen", 5, false, false, 1, 0, 1},
        {"failed change pops", 6, true, false, 0, 0, 1},
        {"invalid id pops", 0xFFFF, false, false, 0, 0, 1},
        {"same screen, popup open", 1, false, true, 0, 1, 0},
        {"same screen, no popup", 1, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScreenChanger fake;
        fake.popupOpen = c.popupOpen;
        if (c.missing) {
            fake.missing.insert(c.target);
        }
        int completions = 0;
        ASSERT_TRUE(CallbackScreenChangeRequest(
                        c.target, [&] { ++completions; }, &fake)
                        .Execute());
        // The command refers to this iteration's fake and counter, so it must run before they go
        // out of scope.
        RunCommands();

        EXPECT_EQ(completions, 1);
        EXPECT_EQ(fake.changes.size(), c.changes);
        for (const auto& change : fake.changes) {
            EXPECT_EQ(change.transition, 0);
            EXPECT_TRUE(change.noTimeoutRestart);
        }
        EXPECT_EQ(fake.stack.GetTopIndex(), c.pushed);
        EXPECT_EQ(fake.stack.Top().IsEmpty(), c.pushed == 0);
        EXPECT_EQ(fake.popupsClosed, c.popupsClosed);
    }
}

TEST_F(ScreenChangeRequestTest, RequestsFromOtherThreadsRunInTheirOrderOnTheGuiThread)
{
    std::thread other([this] {
        for (int32_t id = 10; id < 20; ++id) {
            ScreenChangeRequest(id, 0, &root).Execute();
        }
    });
    // Joining first makes sure that all ten requests are queued before this thread runs them.
    other.join();
    EXPECT_EQ(RunCommands(), 10u);
    ASSERT_EQ(root.changes.size(), 10u);
    for (size_t i = 0; i < root.changes.size(); ++i) {
        EXPECT_EQ(root.changes[i].id, static_cast<int32_t>(10 + i));
    }
    // The last change, to 19, leaves screen 18, so 18 is on top.
    EXPECT_EQ(root.stack.Top().screenId, 18);
}

TEST_F(ScreenChangeRequestTest, PreviousScreenGoesBackAndPopsEvenWhenTheChangeFails)
{
    EXPECT_EQ(PreviousScreenRequest::Execute(0, &root), PreviousScreenRequest::EmptyStack);
    EXPECT_EQ(CGUICommandHandler::Instance().GetNumberOfCommands(), 0u);

    // Starting from screen 1, these two changes leave 1 and then 2 on the stack, with 3 current.
    ScreenChangeRequest(2, 0, &root).Execute();
    ScreenChangeRequest(3, 0, &root).Execute();
    RunCommands();
    ASSERT_EQ(root.current, 3);
    root.stack.GetPrevious().readCursor = 4;

    EXPECT_EQ(PreviousScreenRequest::Execute(4, &root), 1);
    RunCommands();
    EXPECT_EQ(root.current, 2);
    EXPECT_EQ(root.changes.back().transition, 4);
    EXPECT_FALSE(root.changes.back().noTimeoutRestart);
    EXPECT_TRUE(root.stack.returning);
    EXPECT_FALSE(root.stack.recording);
    EXPECT_EQ(root.stack.Top().screenId, 1);

    // The fake now refuses screen 1, so the current screen stays 2, yet the entry is consumed and
    // the next request finds the stack empty.
    root.missing.insert(1);
    EXPECT_EQ(PreviousScreenRequest::Execute(0, &root), 1);
    RunCommands();
    EXPECT_EQ(root.current, 2);
    EXPECT_TRUE(root.stack.Top().IsEmpty());
    EXPECT_EQ(PreviousScreenRequest::Execute(0, &root), PreviousScreenRequest::EmptyStack);
}

// The stack is checked when the request is made and again when its command runs. Without the
// second check the pop would wrap the index from 0 to 99.
TEST_F(ScreenChangeRequestTest, PreviousScreenCommandOnAnEmptiedStackDoesNothing)
{
    ScreenChangeRequest(2, 0, &root).Execute();
    RunCommands();
    ASSERT_EQ(PreviousScreenRequest::Execute(0, &root), 1);
    root.stack.Pop(); // emptied before the kit gets to the command
    RunCommands();
    EXPECT_EQ(root.changes.size(), 1u);
    EXPECT_EQ(root.stack.GetTopIndex(), 0);
}

} // namespace

namespace {

TEST_F(ScreenChangeRequestTest, ScreenTimeoutChangesWithoutRestartingAndNotifiesOnce)
{
    // These record what the time-out passes to its arming callback and to its acknowledgement
    // callback.
    std::vector<uint32_t> armed;
    std::vector<uint8_t> touched;
    ScreenTimeout timeout(
        &root, [&](uint32_t ms) { armed.push_back(ms); },
        [&](uint8_t value) { touched.push_back(value); });

    timeout.Acknowledged();
    EXPECT_TRUE(touched.empty()) << "nothing to acknowledge before a time-out change";

    timeout.Set(120000, 9);
    EXPECT_EQ(armed, (std::vector<uint32_t>{120000}));
    EXPECT_TRUE(timeout.Expired());
    RunCommands();
    ASSERT_EQ(root.changes.size(), 1u);
    EXPECT_EQ(root.changes[0].id, 9);
    EXPECT_TRUE(root.changes[0].noTimeoutRestart);

    // The first acknowledgement after a time-out change reports 0; the second reports nothing
    // because the change is already acknowledged.
    timeout.Acknowledged();
    timeout.Acknowledged();
    EXPECT_EQ(touched, (std::vector<uint8_t>{0}));

    timeout.Set(0, ScreenTimeout::NoTarget);
    EXPECT_TRUE(timeout.Expired());
    EXPECT_EQ(RunCommands(), 0u) << "no target, no change";
}

} // namespace
