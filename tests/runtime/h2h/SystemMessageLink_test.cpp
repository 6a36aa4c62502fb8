/*
 * Checks how system messages cross the link between processes and how they are gathered on one
 * thread. Outgoing messages are compared byte for byte with what the fake transport recorded.
 * Incoming payloads are handed to the service handler, which leaves the raising to a task queue
 * that the test runs by hand. Client, peer and collector are set through free functions and
 * outlive a single test, so each test sets what it needs and the fixture clears the two links
 * afterwards.
 */
#include "FakeTransport.h"

#include <h2h/SystemMessageLink.h>

#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>
#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <thread>

using Halyard::Test::FakeTransport;
using SystemMessage::Action;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the body of a message as the receiver expects it: number (4 bytes), text length (2),
// text, informational flag (1), action (4). For the text "A" that is 12 bytes.
Bytes Payload(std::int32_t number, const std::string& text, std::uint8_t informational,
              std::uint32_t action)
{
    Bytes bytes(4 + 2 + text.size() + 1 + 4);
    H2H::detail::WriteStream stream(bytes.data(), bytes.size());
    H2H::detail::MarshallWriteUInt32(stream, static_cast<std::uint32_t>(number));
    H2H::detail::MarshallWriteText(stream, text);
    H2H::detail::MarshallWriteUInt8(stream, informational);
    H2H::detail::MarshallWriteUInt32(stream, action);
    return bytes;
}

class SystemMessageLink : public testing::Test
{
protected:
    void TearDown() override
    {
        // These pointers belong to the process, not to the fixture. Left in place, they would tie
        // later tests to this test's client.
        SystemMessage::SetRpcClient(nullptr);
        SystemMessage::SetRpcPeer(nullptr);
    }

    Halyard::Test::SystemMessageRecorder messages;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<H2H::RpcClient> client = std::make_shared<H2H::RpcClient>(transport);
    Tiller::Utility::TaskQueue queue;
};

TEST_F(SystemMessageLink, ADaemonForwardsTheMessageAsServiceSix)
{
    SystemMessage::SetRpcPeer(client);
    SystemMessage::ForwardOverRpc(20, "abcdefgh", false, Action::Continue);
    ASSERT_EQ(transport->written.size(), 1u);
    // The length field is 0x13 = 19, made of 4 + 2 + 8 + 1 + 4. The token is NoReply, since nobody
    // waits for an answer, and message number 20 appears as 0x14.
    const Bytes expected = {0x42, 0xD8, 0x01, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0x00, 0x00,
                            0x00, 0x14, 0x00, 0x00, 0x00, 0x08, 0x00, 'a',  'b',  'c',  'd',
                            'e',  'f',  'g',  'h',  0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(transport->written[0], expected);
    // A text the link cannot carry is dropped, and the poster goes on.
    SystemMessage::ForwardOverRpc(20, std::string(65536, 'x'), false, Action::Continue);
    EXPECT_EQ(transport->written.size(), 1u);
}

TEST_F(SystemMessageLink, AWebServerProcessReceivesButForwardsNothing)
{
    SystemMessage::SetRpcClient(client);
    // Setting the client registers service 6 for receiving. Forwarding goes through the peer,
    // which is not set here, so the message below is not written.
    ASSERT_EQ(transport->services.count(6), 1u);
    SystemMessage::ForwardOverRpc(20, "lost", false, Action::Continue);
    EXPECT_TRUE(transport->written.empty());
}

TEST_F(SystemMessageLink, AReceivedMessageIsRaisedAsSentOnTheQueue)
{
    // The receiver's own text for message 1 is not what it shows.
    std::vector<std::string> texts(SystemMessage::BuiltInTextCount, "own text %1");
    ASSERT_TRUE(SystemMessage::Hub::Instance().Texts().Replace(texts));
    SystemMessage::detail::RpcServiceHandler handler(queue);
    struct Case
    {
        std::uint32_t action;
        Action raised;
    };
    // Action 0 is Continue on the wire; 7 must be raised as Continue too and not passed on as it
    // came.
    for (const Case& c : {Case{0, Action::Continue}, Case{7, Action::Continue}}) {
        messages.Clear();
        const Bytes payload = Payload(1, "A", 0, c.action);
        handler.Handle(-1, H2H::NoReply, payload.data(), payload.size());
        // Handle may only queue the message. It is raised when the queue runs, on the thread that
        // runs it.
        EXPECT_TRUE(messages.All().empty()) << "raised on the I/O thread";
        queue.Run();
        ASSERT_EQ(messages.All().size(), 1u);
        EXPECT_EQ(messages.All()[0].number, 1);
        EXPECT_EQ(messages.All()[0].text, "A");
        EXPECT_EQ(messages.All()[0].action, c.raised);
    }
    // Announces a text of 10 bytes but holds one. Handle must throw before it queues anything, so
    // the count below stays at the 1 left by the last loop pass.
    const Bytes truncated = {1, 0, 0, 0, 10, 0, 'x'};
    EXPECT_THROW(handler.Handle(-1, H2H::NoReply, truncated.data(), truncated.size()),
                 H2H::detail::MarshallReadBufferUnderflow);
    queue.Run();
    EXPECT_EQ(messages.All().size(), 1u);
}

TEST_F(SystemMessageLink, CollectingTakesOnlyThePostsOfTheCollectingThread)
{
    SystemMessage::CreateCollector();
    SystemMessage::BeginCollecting();
    SystemMessage::PostError("first");
    std::thread driver([] { SystemMessage::PostError("from a driver"); });
    // Joining before the next post fixes the order, so the driver's message falls inside the
    // collecting period and still goes to the recorder.
    driver.join();
    SystemMessage::PostError("second");
    SystemMessage::EndCollecting();
    const std::vector<SystemMessage::Record> collected = SystemMessage::GetCollected();
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].number, 1);
    EXPECT_EQ(collected[0].text, "first");
    EXPECT_EQ(collected[1].text, "second");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"from a driver"});
    SystemMessage::ClearCollected();
    EXPECT_TRUE(SystemMessage::GetCollected().empty());
    // Collecting has ended, so this post takes the normal way to the recorder and leaves the
    // collection empty.
    SystemMessage::PostError("after");
    EXPECT_TRUE(SystemMessage::GetCollected().empty());
    EXPECT_EQ(messages.Texts().back(), "after");
}

} // namespace
