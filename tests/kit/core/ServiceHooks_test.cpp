// The kit's input media on a real queue with the service layer's hooks connected: a task posted
// from another thread ends the kit's blocking wait through the task queue's wake-up timer.
#include <kit/GUI.h>
#include <kit/GUIInputWindows.h>

#include <services/QueueLoopTimers.h>
#include <services/TaskQueue.h>

#include <platform/MessageQueue.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

namespace Msg = Platform::Msg;
constexpr Platform::WindowHandle kWindow = 4;

// The kit's own wait, recording what it dispatches.
class RecordingInput final : public CGUIInputWindows
{
public:
    using CGUIInputWindows::CGUIInputWindows;
    void DispatchMessage(const Platform::Message& msg) override
    {
        dispatched.push_back(msg);
        CGUIInputWindows::DispatchMessage(msg);
    }
    std::vector<Platform::Message> dispatched;
};

TEST(KitServiceHooks, TaskFromAnotherThreadEndsTheBlockingWait)
{
    Platform::MessageQueue queue;
    CGUI root(0, 0, 100, 100);
    root.SetMaxWait(60'000); // only the wake-up can end this wait in time
    RecordingInput input(queue, kWindow);
    Tiller::Utility::QueueLoopTimers hooks(input.GetTimers(), kWindow);

    auto& tasks = Tiller::Utility::TaskQueue::Instance();
    std::thread::id ranOn;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        tasks.Post([&] { ranOn = std::this_thread::get_id(); });
    });
    ASSERT_TRUE(root.RunOnce());
    poster.join();
    ASSERT_EQ(input.dispatched.size(), 1u);
    EXPECT_EQ(input.dispatched[0].message, Msg::Timer);
    EXPECT_EQ(input.dispatched[0].wParam, Tiller::Utility::TaskQueue::WakeTimerId);
    EXPECT_EQ(input.dispatched[0].window, kWindow);
    // The wake-up procedure ran: the timer fires once.
    EXPECT_FALSE(input.GetTimers().KillTimer(kWindow, Tiller::Utility::TaskQueue::WakeTimerId));
    tasks.Run(); // the runtime's input media does this in its turn
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    Tiller::Utility::TaskQueue::Destroy();
}

} // namespace
