// Actions that other threads use to get work done on the GUI thread: they only post, and the
// effect comes in the kit's command pass on the GUI thread.
#include "ControlFixture.h"

#include <controls/QueuedGuiCommands.h>

#include <kit/GUICommand.h>

#include <atomic>
#include <thread>

namespace Halyard::Test {
namespace {

class QueuedGuiCommandsTest : public ControlTest
{
protected:
    // A kit root that went before in the same process closed the queue.
    void SetUp() override
    {
        ControlTest::SetUp();
        CGUICommandHandler::Instance().Open();
    }
    void TearDown() override
    {
        CGUICommandHandler::Instance().Execute();
        ControlTest::TearDown();
    }
};

TEST_F(QueuedGuiCommandsTest, ASystemValueSetFromAnotherThreadTakesEffectOnTheGuiThread)
{
    const std::thread::id gui = std::this_thread::get_id();
    // Written only on the GUI thread: the lookup runs in the command's Do.
    std::vector<std::thread::id> lookups;
    Controls::SystemValueLookup lookup = [&lookups](uint32_t id) -> Tag::Value* {
        lookups.push_back(std::this_thread::get_id());
        return id == 19 ? TagAt(3) : nullptr;
    };
    std::unique_ptr<Controls::SetSystemValueAction> action;
    std::thread user(
        [&] { action = std::make_unique<Controls::SetSystemValueAction>(19, 7, lookup); });
    user.join();
    EXPECT_EQ(0, TagAt(3)->AsInt32()) << "nothing happens before the command pass";
    EXPECT_TRUE(lookups.empty());
    EXPECT_EQ(1u, CGUICommandHandler::Instance().Execute());
    EXPECT_EQ(7, TagAt(3)->AsInt32());
    EXPECT_EQ((std::vector<std::thread::id>{gui}), lookups);

    // Executing posts again, also from another thread.
    TagAt(3)->Set(int32_t{0});
    std::thread again([&] { action->Execute(); });
    again.join();
    EXPECT_EQ(1u, CGUICommandHandler::Instance().Execute());
    EXPECT_EQ(7, TagAt(3)->AsInt32());
}

// The touch and user threads post while the GUI thread is in its command passes: every post
// takes effect once, and only on the GUI thread (a run under the thread sanitizer checks the
// hand-over itself).
TEST_F(QueuedGuiCommandsTest, PostsRacingTheCommandPassesAllTakeEffectOnTheGuiThread)
{
    constexpr int PostsPerThread = 300;
    const std::thread::id gui = std::this_thread::get_id();
    int lookups = 0; // the GUI thread's alone, as long as no lookup runs elsewhere
    std::atomic<int> elsewhere = 0;
    Controls::SystemValueLookup lookup = [&](uint32_t id) -> Tag::Value* {
        if (std::this_thread::get_id() != gui) {
            ++elsewhere;
            return nullptr;
        }
        ++lookups;
        return id == 19 ? TagAt(3) : TagAt(4);
    };
    std::atomic<int> posting = 2;
    const auto post = [&](uint32_t id, uint8_t value) {
        Controls::SetSystemValueAction action(id, value, lookup);
        for (int i = 1; i < PostsPerThread; ++i)
            action.Execute();
        --posting;
    };
    std::thread touch(post, 19, 7);
    std::thread users(post, 20, 9);
    size_t ran = 0;
    while (posting > 0 || CGUICommandHandler::Instance().HasCommands()) {
        ran += CGUICommandHandler::Instance().Execute();
        // What the commands wrote so far reads back on the GUI thread.
        EXPECT_TRUE(TagAt(3)->AsInt32() == 0 || TagAt(3)->AsInt32() == 7);
    }
    touch.join();
    users.join();
    ran += CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(2u * PostsPerThread, ran);
    EXPECT_EQ(2 * PostsPerThread, lookups);
    EXPECT_EQ(0, elsewhere.load());
    EXPECT_EQ(7, TagAt(3)->AsInt32());
    EXPECT_EQ(9, TagAt(4)->AsInt32());
}

TEST_F(QueuedGuiCommandsTest, AnUnknownSystemValueIsLeftAlone)
{
    Controls::SetSystemValueAction action(999, 1, [](uint32_t) { return nullptr; });
    EXPECT_EQ(1u, CGUICommandHandler::Instance().Execute());
    Controls::SetSystemValueAction withoutLookup(21, 1, nullptr);
    EXPECT_EQ(1u, CGUICommandHandler::Instance().Execute());
}

class RecordingInactivity final : public Controls::InactivityHandlerAbs
{
public:
    void Enter() override { calls.push_back({"enter", std::this_thread::get_id()}); }
    void Leave() override { calls.push_back({"leave", std::this_thread::get_id()}); }
    std::vector<std::pair<std::string, std::thread::id>> calls;
};

TEST_F(QueuedGuiCommandsTest, TheTimeoutThreadsPostsRunInOrderOnTheGuiThread)
{
    RecordingInactivity handler;
    std::thread timeout([&] {
        Controls::PostInactivityEnter(&handler);
        Controls::PostInactivityLeave(&handler);
    });
    timeout.join();
    EXPECT_TRUE(handler.calls.empty());
    CGUICommandHandler::Instance().Execute();
    const std::thread::id gui = std::this_thread::get_id();
    EXPECT_EQ(
        (std::vector<std::pair<std::string, std::thread::id>>{{"enter", gui}, {"leave", gui}}),
        handler.calls);
}

} // namespace
} // namespace Halyard::Test
