/*
 * Checks scripted input messages against a clock set by hand, so times are exact and no test
 * really waits. A script is built by chained calls and then posted to the queue, one stretch at a
 * time with Next() or whole with Play(). Draining the queue shows what was posted, with which
 * flags and at which tick.
 */
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Platform::Message;
namespace Msg = Platform::Msg;
namespace MouseKey = Platform::MouseKey;

constexpr Platform::WindowHandle kWindow = 7;

class ScriptedMessagesTest : public ::testing::Test
{
protected:
    std::vector<Message> Drain()
    {
        std::vector<Message> out;
        Message msg;
        while (queue.Peek(msg, 0, 0, 0, Platform::PeekMode::Remove)) {
            out.push_back(msg);
        }
        return out;
    }

    // The clock and the queue come before the script, which is built from them and so is destroyed
    // first.
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock installed{clock};
    Platform::MessageQueue queue;
    Halyard::Test::ScriptedMessages script{queue, kWindow, clock};
};

TEST_F(ScriptedMessagesTest, NextPostsUpToTheWaitAndLetsItsTimePass)
{
    clock.SetTickMs(1000);
    script.Press(10, 20)
        .Wait(600)
        .Move(12, 21)
        .Release(12, 21)
        .KeyDown(Platform::Vk::Shift)
        .Click(5, 6)
        .KeyUp(Platform::Vk::Shift)
        .Text(u"\u00e9!");

    ASSERT_TRUE(script.Next());
    std::vector<Message> first = Drain();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].message, Msg::LButtonDown);
    EXPECT_EQ(first[0].wParam, MouseKey::Left);
    EXPECT_EQ(first[0].lParam, Platform::MakePointParam(10, 20));
    EXPECT_EQ(first[0].window, kWindow);
    // The press is stamped before the wait passes: it keeps 1000 while the clock already shows
    // 1600.
    EXPECT_EQ(first[0].time, 1000u);
    EXPECT_EQ(clock.TickMs(), 1600u);

    ASSERT_TRUE(script.Next());
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.Next());
    struct Want
    {
        uint32_t message;
        uintptr_t wParam;
    };
    // The script tracks held buttons and Shift itself, so the click's release still carries Shift
    // but no longer Left.
    const std::vector<Want> want = {
        {Msg::MouseMove, MouseKey::Left},
        {Msg::LButtonUp, 0},
        {Msg::KeyDown, Platform::Vk::Shift},
        {Msg::LButtonDown, MouseKey::Left | MouseKey::Shift},
        {Msg::LButtonUp, MouseKey::Shift},
        {Msg::KeyUp, Platform::Vk::Shift},
        {Msg::Char, 0xE9},
        {Msg::Char, '!'},
    };
    std::vector<Message> rest = Drain();
    ASSERT_EQ(rest.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rest[i].message, want[i].message);
        EXPECT_EQ(rest[i].wParam, want[i].wParam);
        EXPECT_EQ(rest[i].time, 1600u);
    }
}

TEST_F(ScriptedMessagesTest, PlayTurnsTheLoopAfterEachMessageAndEachSliceOfAWait)
{
    script.Press(1, 1).Wait(250).Release(1, 1);
    std::vector<std::pair<uint32_t, std::size_t>> turns; // (tick, messages taken)
    script.Play([&] { turns.emplace_back(clock.TickMs(), Drain().size()); }, 100);
    // A wait of 250 in slices of 100 ends with a slice of 50. The release then gets its own turn
    // at the same tick.
    const std::vector<std::pair<uint32_t, std::size_t>> want = {
        {0, 1}, {100, 0}, {200, 0}, {250, 0}, {250, 1}};
    EXPECT_EQ(turns, want);
}

TEST_F(ScriptedMessagesTest, DragMovesInStepsWithTheButtonHeld)
{
    script.Drag(0, 0, 40, -20, 2);
    script.Play();
    std::vector<Message> got = Drain();
    // One press, two moves and one release. Each move covers half the way, so the first is at (20,
    // -10).
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].message, Msg::MouseMove);
    EXPECT_EQ(got[1].wParam, MouseKey::Left);
    EXPECT_EQ(got[1].lParam, Platform::MakePointParam(20, -10));
    EXPECT_EQ(got[2].lParam, Platform::MakePointParam(40, -20));
    EXPECT_EQ(got[3].message, Msg::LButtonUp);
}

} // namespace
