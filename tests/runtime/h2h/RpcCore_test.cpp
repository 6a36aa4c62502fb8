/*
 * Checks how RPC calls are matched to replies, without sockets or a second process. The dispatcher
 * and the token counter are driven directly; the client runs against a FakeTransport that records
 * each written frame and can answer from inside the write. A call travels from CallForByte through
 * the client into the transport, and its reply comes back under the token of the last frame.
 * Messages raised on the way land in the fixture's recorder, so a test can also prove silence.
 */
#include <h2h/Dispatch.h>
#include <h2h/RpcClient.h>

#include "FakeTransport.h"

#include <support/SystemMessageRecorder.h>

#include <platform/Thread.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

using namespace H2H;
using Halyard::Test::FakeTransport;

namespace {

class RecordingWaiter final : public CompletionHandlerAbs
{
public:
    void OnReply(const std::uint8_t*, std::size_t) override {}
    void SetToken(Token t) override { token = t; }
    Token GetToken() const override { return token; }
    Token token = NoReply;
};

struct NullService final : ServiceHandlerAbs
{
    void Handle(int, Token, const std::uint8_t*, std::size_t) override { ++calls; }
    int calls = 0;
};

class RpcCore : public testing::Test
{
protected:
    int CallForByte(std::uint8_t& result)
    {
        // The request carries the byte 5. The reader lambda fills the caller's result by
        // reference, so result changes when a reply is unmarshalled and keeps its old value on a
        // timeout or failure.
        return client->Call(
            ServiceId::Alarms, 1, [](detail::WriteStream& s) { detail::MarshallWriteUInt8(s, 5); },
            [&](detail::ReadStream& s) { detail::MarshallReadUInt8(s, result); });
    }

    Halyard::Test::SystemMessageRecorder messages;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<RpcClient> client = std::make_shared<RpcClient>(transport);
};

TEST(CompletionTokens, StartAtZeroAndWrapBeforeNoReply)
{
    detail::ServiceHandlerCompletion completion;
    RecordingWaiter a, b, c;
    completion.Register(a);
    EXPECT_EQ(a.token, 0u);
    // The counter holds the last token given out. From 0xFFFFFFFD the next is 0xFFFFFFFE, and the
    // one after skips NoReply (0xFFFFFFFF) and starts again at 0; a waiter holding NoReply would
    // look like a message that wants no answer.
    completion.SetCounter(0xFFFFFFFD);
    completion.Register(b);
    EXPECT_EQ(b.token, 0xFFFFFFFEu);
    completion.Register(c);
    EXPECT_EQ(c.token, 0u);
}

TEST(Dispatcher, ReplacesHandlersAndRefusesUnknownServices)
{
    detail::ServiceHandlerDispatcher dispatcher;
    auto first = std::make_shared<NullService>();
    auto second = std::make_shared<NullService>();
    dispatcher.Register(4, first);
    dispatcher.Register(4, second);
    dispatcher.Dispatch(0, 4, NoReply, nullptr, 0);
    EXPECT_EQ(first->calls, 0);
    EXPECT_EQ(second->calls, 1);
    // Removing an id that was never registered must pass without an exception.
    dispatcher.Unregister(77);
    try {
        dispatcher.Dispatch(0, 9, NoReply, nullptr, 0);
        ADD_FAILURE() << "service 9 was dispatched";
    } catch (const detail::RequestedServiceNotAvailable& error) {
        EXPECT_STREQ(error.what(), "Received request for non-existing service 9");
    }
}

TEST_F(RpcCore, RegistrationTwiceKeepsOnlyTheSecondId)
{
    ServiceRegistration registration;
    registration.Register(client, 2, std::make_shared<NullService>());
    registration.Register(client, 4, std::make_shared<NullService>());
    EXPECT_EQ(transport->services.count(2), 0u);
    EXPECT_EQ(transport->services.count(4), 1u);
    registration.Unregister();
    EXPECT_TRUE(transport->services.empty());
}

TEST_F(RpcCore, ReplyBeforeTheWaitReturnsAtOnce)
{
    // The reply arrives inside the write, before Call has begun to wait. The waiter therefore has
    // to be registered before the frame goes out, and the early reply remembered.
    transport->onWrite = [&](const std::vector<std::uint8_t>&) {
        transport->Reply(transport->LastToken(), 42);
    };
    // A lost wake-up would cost the full 60 seconds, so the 30-second bound below tells it apart
    // from a slow machine.
    client->SetRpcResponseTimeout(60000);
    std::uint8_t result = 0;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(CallForByte(result), RpcClient::Sent);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(RpcCore, LateReplyIsReportedAndTheNextCallWorks)
{
    client->SetRpcResponseTimeout(20);
    std::uint8_t result = 0;
    EXPECT_EQ(CallForByte(result), RpcClient::TimedOut);
    // The timed-out call has given up its token, so this reply finds no waiter. It must be
    // reported, and must not be taken for the answer to the next call.
    const Token late = transport->LastToken();
    transport->Reply(late, 1);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0],
              "H2H: Cannot find completion handler for given token " + std::to_string(late));
    EXPECT_EQ(messages.All()[0].number, 1);

    transport->onWrite = [&](const std::vector<std::uint8_t>&) {
        transport->Reply(transport->LastToken(), 7);
    };
    EXPECT_EQ(CallForByte(result), RpcClient::Sent);
    EXPECT_EQ(result, 7);
}

TEST_F(RpcCore, CallRefusedAtOnceWhereNoReplyCanCome)
{
    client->SetRpcResponseTimeout(60000);
    std::uint8_t result = 0;
    transport->down = true;
    EXPECT_EQ(CallForByte(result), RpcClient::Failed);
    transport->down = false;
    // The thread that would read the reply cannot wait for it.
    transport->threadId = Platform::CurrentThreadId();
    EXPECT_EQ(CallForByte(result), RpcClient::Failed);
    EXPECT_TRUE(transport->written.empty());
    // Dropping the fixture's pointer leaves the client without a transport, which has to end in
    // Failed as well.
    transport.reset();
    EXPECT_EQ(CallForByte(result), RpcClient::Failed);
}

TEST_F(RpcCore, PayloadOverTheLimitIsNotSent)
{
    auto fill = [](detail::WriteStream& s) {
        // Writes until the buffer is full, so the same lambda fits whatever size the client hands
        // out.
        while (s.left > 0) {
            detail::MarshallWriteUInt8(s, 0);
        }
    };
    EXPECT_EQ(client->MarshalAndSend(6, NoReply, 1025, fill), RpcClient::Failed);
    EXPECT_TRUE(transport->written.empty());
    EXPECT_EQ(client->MarshalAndSend(6, NoReply, 1024, fill), RpcClient::Sent);
    ASSERT_EQ(transport->written.size(), 1u);
    // 1024 bytes is the largest payload accepted here; the 12-byte header is not counted against
    // it.
    EXPECT_EQ(transport->written[0].size(), 12u + 1024u);
}

TEST_F(RpcCore, OneByteReplyIsThirteenBytes)
{
    EXPECT_EQ(client->SendReply(3, 0x11223344, 1), RpcClient::Sent);
    ASSERT_EQ(transport->written.size(), 1u);
    // Byte 3 is the service, here 1. Token 0x11223344 follows with its low byte first, then the
    // length 1 in four bytes and the payload byte: 12 + 1 = 13.
    const std::vector<std::uint8_t> expected = {0x42, 0xD8, 1, 1, 0x44, 0x33, 0x22,
                                                0x11, 1,    0, 0, 0,    1};
    EXPECT_EQ(transport->written[0], expected);
}

} // namespace
