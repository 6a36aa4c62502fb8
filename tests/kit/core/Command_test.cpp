// Commands: FIFO per posting thread, run on the GUI thread, refused after quit, and the wake-up
// of a blocked wait.
#include "KitHarness.h"

#include <kit/GUICommand.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace KitTest;

namespace {

struct Call final : CGUICommand
{
    explicit Call(std::function<void()> f) : f(std::move(f)) {}
    void Do() override { f(); }
    std::function<void()> f;
};

CGUICommandPtr MakeCall(std::function<void()> f)
{
    return std::make_shared<Call>(std::move(f));
}

class Commands : public ::testing::Test
{
protected:
    Harness h;
};

TEST_F(Commands, FourThreadsRunInFifoOrderOnTheGuiThread)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 500;
    std::vector<std::pair<int, int>> ran; // (thread, sequence), written on the GUI thread only
    std::atomic<bool> offThread{false};
    const auto guiThread = std::this_thread::get_id();
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                CGUICommandHandler::Instance().AddCommand(MakeCall([&, t, i] {
                    if (std::this_thread::get_id() != guiThread)
                        offThread = true;
                    ran.emplace_back(t, i);
                }));
            }
        });
    }
    // The GUI thread turns while the others post.
    while (ran.size() < size_t(Threads * PerThread)) {
        h.Turn();
        std::this_thread::yield();
    }
    for (auto& poster : posters)
        poster.join();
    EXPECT_FALSE(offThread);
    std::vector<int> next(Threads, 0);
    for (const auto& [t, i] : ran) {
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
}

TEST_F(Commands, CommandsQueuedWhileRunningWaitForTheNextPass)
{
    std::vector<std::string> order;
    CGUICommandHandler::Instance().AddCommand(MakeCall([&] {
        order.push_back("first");
        CGUICommandHandler::Instance().AddCommand(MakeCall([&] { order.push_back("relay"); }));
    }));
    CGUICommandHandler::Instance().AddCommand(MakeCall([&] { order.push_back("second"); }));
    h.Turn();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    h.Turn();
    EXPECT_EQ(order.back(), "relay");
}

TEST_F(Commands, QuitCommandEndsTheTurnAndLaterCommandsNeverRun)
{
    bool ranAfterQuit = false;
    auto& handler = CGUICommandHandler::Instance();
    handler.AddCommand(std::make_shared<CGUIQuitCmd>());
    auto queuedBehind = MakeCall([&] { ranAfterQuit = true; });
    std::weak_ptr<CGUICommand> watch = queuedBehind;
    handler.AddCommand(queuedBehind);
    queuedBehind.reset();
    EXPECT_FALSE(h.Turn());
    EXPECT_TRUE(watch.expired()); // the handler let it go
    EXPECT_FALSE(handler.AddCommand(MakeCall([&] { ranAfterQuit = true; })));
    std::thread late([&] { handler.AddCommand(MakeCall([&] { ranAfterQuit = true; })); });
    late.join();
    EXPECT_FALSE(h.Turn());
    EXPECT_FALSE(ranAfterQuit);
    EXPECT_FALSE(handler.AddCommand(nullptr));
}

TEST_F(Commands, CommandHoldingAWeakHandleOfADeletedObjectDoesNothing)
{
    auto* target = new CGUIObject(&h.root, 0, 0, 10, 10);
    CGUIObjectHandle handle(target);
    bool touched = false;
    CGUICommandHandler::Instance().AddCommand(MakeCall([&, handle] {
        if (CGUIObject* o = handle.Get()) {
            o->SetRelXPos(5);
            touched = true;
        }
    }));
    delete target;
    h.Turn();
    EXPECT_FALSE(touched);
}

TEST_F(Commands, PendingCommandsMakeTheLoopNotWait)
{
    CGUICommandHandler::Instance().AddCommand(MakeCall([] {}));
    h.Turn();
    EXPECT_EQ(h.input.Waits().back(), 0u);
}

TEST(CommandWakeUp, PostFromAnotherThreadEndsABlockingWait)
{
    // Real clock and the kit's own wait: the turn blocks in the queue until the post.
    Platform::MessageQueue queue;
    CGUI root(0, 0, 100, 100);
    CGUIInputWindows input(queue, 3);
    root.SetMaxWait(10'000);
    std::atomic<bool> ran{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CGUICommandHandler::Instance().AddCommand(MakeCall([&] { ran = true; }));
    });
    const auto start = std::chrono::steady_clock::now();
    while (!ran && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        root.RunOnce();
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
