// The helper link's shutdown: a read that waits without limit in another thread ends at once
// with Closed, while the peer still holds its end open.
#include <platform/MessageChannel.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using Platform::MessageChannel;

TEST(MessageChannelTest, ShutdownEndsAReadWaitingInAnotherThread)
{
    MessageChannel ours;
    MessageChannel theirs;
    ASSERT_TRUE(MessageChannel::CreatePair(ours, theirs));

    auto reads = std::async(std::launch::async, [&ours] {
        std::vector<MessageChannel::Receive> got;
        MessageChannel::Message message;
        for (;;) {
            got.push_back(ours.Read(message, -1));
            if (got.back() != MessageChannel::Receive::Message)
                return got;
        }
    });
    const char hello[] = "ready";
    ASSERT_TRUE(theirs.Send(hello, sizeof(hello)));
    ours.Shutdown();
    ASSERT_EQ(std::future_status::ready, reads.wait_for(std::chrono::seconds(30)))
        << "the read still waits";
    const std::vector<MessageChannel::Receive> got = reads.get();
    // The message sent before the shutdown may or may not be read first; the end is Closed.
    EXPECT_EQ(MessageChannel::Receive::Closed, got.back());
    EXPECT_LE(got.size(), 2u);
    EXPECT_TRUE(ours.IsOpen()) << "the descriptor stays until Close";
    EXPECT_FALSE(theirs.Send(hello, sizeof(hello))) << "the peer sees the link ended";
}
