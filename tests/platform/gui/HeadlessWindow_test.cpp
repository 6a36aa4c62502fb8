/*
 * Covers windows that exist only as a handle, a size and some state on a shared message queue.
 * Closing one is a message that the queue's reader receives, while enabling and capture change at
 * once.
 */
#include <platform/gui/RuntimeWindow.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Platform::Message;
namespace Msg = Platform::Msg;

TEST(HeadlessWindow, HasItsOwnHandleAndSizeAndNoSurface)
{
    Platform::MessageQueue queue;
    auto daemon = Platform::Gui::CreateHeadlessWindow(queue, {"daemon", 1, 1});
    auto hws = Platform::Gui::CreateHeadlessWindow(queue, {"web", 800, 480});
    EXPECT_NE(daemon->Handle(), 0u);
    EXPECT_NE(daemon->Handle(), hws->Handle());
    EXPECT_EQ(hws->GetWidth(), 800);
    EXPECT_EQ(hws->GetHeight(), 480);
    EXPECT_EQ(daemon->Surface(), nullptr);
    EXPECT_EQ(&daemon->Queue(), &queue);
}

TEST(HeadlessWindow, CloseRequestedFromAnotherThreadArrivesAsItsClose)
{
    Platform::MessageQueue queue;
    auto window = Platform::Gui::CreateHeadlessWindow(queue, {});
    std::thread requester([&] { window->RequestClose(); });
    Message msg;
    // The request may be queued before or after this wait begins; the ten seconds only bound a
    // failure.
    ASSERT_EQ(queue.GetFor(msg, 10'000, 0, 0, 0), Platform::GetResult::Message);
    requester.join();
    EXPECT_EQ(msg.message, Msg::Close);
    EXPECT_EQ(msg.window, window->Handle());
}

TEST(HeadlessWindow, DisablingReportsThePreviousStateAndEndsTheCapture)
{
    Platform::MessageQueue queue;
    auto window = Platform::Gui::CreateHeadlessWindow(queue, {});
    window->SetCapture();
    EXPECT_TRUE(window->HasCapture());
    // The result tells whether the window was disabled before the call: false here, then true for
    // both calls that find it disabled.
    EXPECT_FALSE(window->EnableWindow(false));
    EXPECT_FALSE(window->IsEnabled());
    // Disabling took the capture away without a separate release.
    EXPECT_FALSE(window->HasCapture());
    EXPECT_TRUE(window->EnableWindow(false));
    EXPECT_TRUE(window->EnableWindow(true));
    EXPECT_TRUE(window->IsEnabled());
}

} // namespace
