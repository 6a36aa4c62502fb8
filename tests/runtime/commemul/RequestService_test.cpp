// The daemon's request service as a table of requests: the reply, the callbacks in their order,
// and what reached the daemon's communications.
#include "runtime/h2h/FakeTransport.h"

#include <support/FakeCommEmul.h>
#include <support/LockedTaskQueue.h>
#include <support/SystemMessageRecorder.h>

#include <commemul/RequestService.h>
#include <core/command/Commands.h>
#include <util/Promise.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace CommEmulH2H::Rpc {
namespace {

namespace C = kc::Core::Command;
using Bytes = std::vector<std::uint8_t>;
using Halyard::Test::FakeTransport;

// Feeds raw request bytes to the daemon's registered service and reads back what it wrote to a
// fake transport. Handle clears the written messages, passes one request in and returns the
// immediate reply; queue.Run() then does the queued work, and only after that can Callbacks find
// the acknowledgements and results. Parse splits each written message into its header fields and
// payload for both readers. The communications are a recording fake that keeps calls, tag lists
// and completions for the whole test, so a completion is run by the test itself, at the moment it
// chooses.
struct Sent
{
    std::uint8_t service = 0;
    H2H::Token token = 0;
    Bytes payload;
};

// Reading the header moves the stream forward, so what is left of it is the payload. The bytes are
// copied, and a Sent stays valid after the transport's messages are cleared.
Sent Parse(const Bytes& message)
{
    H2H::detail::ReadStream stream(message.data(), message.size());
    H2H::detail::Header header;
    H2H::detail::UnmarshallHeader(header, stream);
    return {header.serviceId, header.token, Bytes(stream.position, stream.position + stream.left)};
}

// "id=result" of every callback, in the order sent.
std::vector<std::string> Callbacks(const std::vector<Bytes>& written)
{
    std::vector<std::string> callbacks;
    for (const Bytes& message : written) {
        const Sent sent = Parse(message);
        // Replies are written to the same transport, so they are skipped here and picked out by
        // Reply instead.
        if (sent.service != H2H::ServiceId::CommEmulation) {
            continue;
        }
        EXPECT_EQ(sent.token, H2H::NoReply);
        // The first two bytes are the type and function, which come before the body that
        // ReadCallbackBody expects.
        H2H::detail::ReadStream stream(sent.payload.data() + 2, sent.payload.size() - 2);
        Callback callback;
        ReadCallbackBody(stream, callback);
        callbacks.push_back(std::to_string(callback.id) + "=" + (callback.result ? "1" : "0"));
    }
    return callbacks;
}

std::optional<Bytes> Reply(const std::vector<Bytes>& written, H2H::Token token)
{
    for (const Bytes& message : written) {
        const Sent sent = Parse(message);
        if (sent.service == H2H::ServiceId::Reply && sent.token == token) {
            return sent.payload;
        }
    }
    // An empty optional means that no reply was sent, which is different from a reply with an
    // empty payload.
    return std::nullopt;
}

class RequestServiceTest : public ::testing::Test
{
protected:
    RequestServiceTest()
    {
        transport->limit = 1 << 16;
        // Bounds the wait for a switch command's future, which keeps the test of a switch that
        // never happens down to about 100 ms.
        side.GetHandler()->SetFutureTimeout(100);
    }

    // The request from connection 4 with token 9; the reply it got at once.
    std::optional<Bytes> Handle(const Bytes& payload)
    {
        // Cleared for each request but not by queue.Run(), so callbacks sent later are added to
        // the messages of the request that caused them.
        transport->written.clear();
        transport->services.at(H2H::ServiceId::CommEmulation)
            ->Handle(4, 9, payload.data(), payload.size());
        return Reply(transport->written, 9);
    }

    Halyard::Test::SystemMessageRecorder messages;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<H2H::RpcClient> client = std::make_shared<H2H::RpcClient>(transport);
    std::shared_ptr<Halyard::Test::FakeTagIds> tags = std::make_shared<Halyard::Test::FakeTagIds>();
    std::shared_ptr<Halyard::Test::RecordingIO> io = std::make_shared<Halyard::Test::RecordingIO>();
    Halyard::Test::LockedQueue queue;
    // The function gives the number of communications. With 2, the indexes 0 and 1 exist, and the
    // tests use 7 as one that does not.
    DaemonSide side{client, tags, io, queue, [] { return 2u; }};
};

TEST_F(RequestServiceTest, RequestsGetTheirReplyTheirCallbacksAndTheirOperation)
{
    struct Case
    {
        const char* what;
        Bytes payload;
        // Reply 0 turns down a type or function the service does not take, and nothing follows.
        // Reply 1 means accepted, even for a bad index, which is then reported through a false
        // callback.
        std::optional<Bytes> reply;
        std::vector<std::string> callbacks;
        std::vector<std::string> calls;
    };
    tags->Make(70);
    // Ids and counts take two bytes and tag ids four, low byte first. The write row reads as type
    // 2, function 0, index 0, completion id 5, acknowledgement id 6, one tag, tag 70. In a command
    // with two ids the second one carries the result and is sent first: the state row has 11 and
    // 12 and gives "12=1", then "11=1".
    const std::vector<Case> cases = {
        {"callback type", {4, 0, 0, 3, 0, 1}, Bytes{0}, {}, {}},
        {"system-message type", {6, 0}, Bytes{0}, {}, {}},
        {"unknown function", {5, 4, 0, 3, 0}, Bytes{0}, {}, {}},
        {"index 7 of two", {0, 0, 7, 3, 0, 4, 0, 0, 0}, Bytes{1}, {"4=0"}, {}},
        {"empty read", {1, 0, 1, 3, 0, 4, 0, 0, 0}, Bytes{1}, {"4=1"}, {"ReadAsync 1 0"}},
        {"write", {2, 0, 0, 5, 0, 6, 0, 1, 0, 70, 0, 0, 0}, Bytes{1}, {"6=1"}, {"WriteAsync 0 1"}},
        {"error reporting off", {5, 3, 1, 8, 0}, Bytes{1}, {"8=1"}, {"Execute 1 0"}},
        {"error reporting on", {5, 7, 1, 8, 0}, Bytes{1}, {"8=1"}, {"Execute 1 0"}},
        {"value counters", {5, 16, 1, 8, 0}, Bytes{1}, {"8=1"}, {"Execute 1 0"}},
        {"break time", {5, 18, 1, 8, 0, 1, 0, 0, 0}, Bytes{1}, {"8=1"}, {"Execute 1 0"}},
        {"break time back", {5, 19, 1, 8, 0}, Bytes{1}, {"8=1"}, {"Execute 1 0"}},
        {"state", {5, 10, 1, 11, 0, 12, 0, 1}, Bytes{1}, {"12=1", "11=1"}, {"Execute 1 0"}},
        {"data sync", {5, 13, 1, 21, 0, 22, 0}, Bytes{1}, {"22=1"}, {"Execute 1 0"}},
        {"command on index 7", {5, 2, 7, 31, 0, 32, 0, 0, 0, 0, 0}, Bytes{1}, {"32=0", "31=0"}, {}},
        {"name", {5, 11, 1}, Bytes{1, 0, 0}, {}, {"Execute 1 0"}},
    };
    for (const Case& c : cases) {
        // The fake is shared by all rows, so the calls of the row before must go first.
        io->calls.clear();
        // Compared before the queue runs: the reply may not depend on the queued work.
        EXPECT_EQ(Handle(c.payload), c.reply) << c.what;
        queue.Run();
        EXPECT_EQ(Callbacks(transport->written), c.callbacks) << c.what;
        EXPECT_EQ(io->Calls(), c.calls) << c.what;
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(RequestServiceTest, AReadsCompletionReportsToItsCompletionIdWhenTheCommunicationEnds)
{
    Handle({0, 0, 1, 3, 0, 4, 0, 0, 0});
    // The work is queued, so the reply goes first; the acknowledgement follows when it runs.
    EXPECT_TRUE(Callbacks(transport->written).empty());
    queue.Run();
    ASSERT_EQ(io->completions.size(), 1u);
    // The communication ends only now, with false, although it started well. The two facts travel
    // under different ids: 4 for the start and 3 for the end.
    io->completions[0](false);
    EXPECT_EQ(Callbacks(transport->written), (std::vector<std::string>{"4=1", "3=0"}));

    // Nobody waits on the web side: 0xFFFF is sent all the same and ignored there.
    transport->written.clear();
    Handle({3, 0, 1, 0xFF, 0xFF, 5, 0, 0, 0});
    queue.Run();
    // The fake still holds the completion of the first read at position 0, so this one is the
    // second.
    io->completions[1](true);
    EXPECT_EQ(Callbacks(transport->written), (std::vector<std::string>{"5=1", "65535=1"}));
}

TEST_F(RequestServiceTest, UnknownTagIdsAreReportedAndTheRestRuns)
{
    DataModel::DataAbs* known = tags->Make(70);
    // The count is 3 and the ids are 1, 70 and 2. Only 70 exists, so the ids around it give one
    // message each, and the read runs with a list of one.
    Handle({0, 0, 0, 3, 0, 4, 0, 3, 0, 1, 0, 0, 0, 70, 0, 0, 0, 2, 0, 0, 0});
    queue.Run();
    ASSERT_EQ(io->lists.size(), 1u);
    EXPECT_EQ(io->lists[0], kc::Core::DataList{known});
    EXPECT_EQ(messages.Texts(), std::vector<std::string>(2, "tags: Cannot evaluate tag id"));
}

TEST_F(RequestServiceTest, ACommunicationThatCannotStartAcknowledgesFalseAndNeverCompletes)
{
    io->result = false;
    Handle({1, 0, 1, 3, 0, 4, 0, 0, 0});
    queue.Run();
    EXPECT_TRUE(io->completions.empty());
    // Completion id 3 gets no callback. The false under id 4 already tells the web side that
    // nothing will follow.
    EXPECT_EQ(Callbacks(transport->written), std::vector<std::string>{"4=0"});
}

TEST_F(RequestServiceTest, ASwitchSendsItsResultThenItsFutureAndWaitsForItAtMostTheBound)
{
    Tiller::Utility::Promise<bool> switched;
    io->onExecute = [&](int, const C::Abs& command) {
        if (const auto* off = dynamic_cast<const C::DisableCommunication*>(&command)) {
            // The 7 is the last field of the request below, four bytes with the low one first.
            EXPECT_EQ(off->delaySeconds, 7u);
            off->result = switched.GetFuture();
        }
        return true;
    };
    // Set before the queue runs, so the service finds the value ready and does not have to wait.
    switched.GetFuture()->Set(true);
    Handle({5, 2, 1, 31, 0, 32, 0, 7, 0, 0, 0});
    queue.Run();
    EXPECT_EQ(Callbacks(transport->written), (std::vector<std::string>{"32=1", "31=1"}));

    // The communication never switches: false after the bound, and the queue goes on.
    Tiller::Utility::Promise<bool> never;
    io->onExecute = [&](int, const C::Abs& command) {
        if (const auto* on = dynamic_cast<const C::EnableCommunication*>(&command)) {
            on->result = never.GetFuture();
        }
        return true;
    };
    Handle({5, 5, 1, 41, 0, 42, 0, 0, 0, 0, 0});
    queue.Run();
    // Executing the command succeeded, so 42 is true. Only the future under 41 was never set, and
    // it becomes false once the bound has passed.
    EXPECT_EQ(Callbacks(transport->written), (std::vector<std::string>{"42=1", "41=0"}));
}

TEST_F(RequestServiceTest, ACommunicationThatThrowsIsReportedAndAnsweredFalse)
{
    io->onExecute = [](int, const C::Abs&) -> bool { throw std::logic_error("no such command"); };
    Handle({5, 2, 1, 31, 0, 32, 0, 0, 0, 0, 0});
    queue.Run();
    // Both ids are answered although the command threw; a client waiting for either would
    // otherwise sit until its time-out.
    EXPECT_EQ(Callbacks(transport->written), (std::vector<std::string>{"32=0", "31=0"}));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Communication emulation: no such command"});
    // The queue goes on with the next request.
    io->onExecute = nullptr;
    Handle({5, 7, 1, 8, 0});
    queue.Run();
    EXPECT_EQ(Callbacks(transport->written), std::vector<std::string>{"8=1"});
}

TEST_F(RequestServiceTest, TheNameCommandRunsAtOnceAndAnswersWithResultAndText)
{
    io->onExecute = [](int, const C::Abs& command) {
        // The cast to a reference throws if any other command kind arrives, so a wrong kind cannot
        // pass unnoticed.
        dynamic_cast<const C::GetCommunicationName&>(command).name = "PLC_1";
        return true;
    };
    EXPECT_EQ(Handle({5, 11, 1}), (Bytes{1, 5, 0, 'P', 'L', 'C', '_', '1'}));
    ASSERT_EQ(transport->written.size(), 1u);
    // The payload is 1 byte of result, 2 of length and 5 of text, 8 in all. With the 12 bytes of
    // header that makes 20.
    EXPECT_EQ(transport->written[0].size(), 15u + 5);
    // Nothing was queued: the command already ran inside Handle, as its answer has to be part of
    // the reply.
    EXPECT_EQ(queue.Size(), 0u);
    // Index 7 of two: false with an empty text, and the communications are not asked.
    io->calls.clear();
    EXPECT_EQ(Handle({5, 11, 7}), (Bytes{0, 0, 0}));
    EXPECT_TRUE(io->Calls().empty());
}

TEST_F(RequestServiceTest, ShortBodiesUnderflowWithoutReplyOrWork)
{
    // In order: no bytes, a type alone, a read that announces two tags but holds one, a command
    // that ends after its first id, and a name command without its index.
    for (const Bytes& payload : {Bytes{}, Bytes{0}, Bytes{0, 0, 1, 3, 0, 4, 0, 2, 0, 1, 0, 0, 0},
                                 Bytes{5, 2, 1, 31, 0}, Bytes{5, 11}}) {
        transport->written.clear();
        EXPECT_THROW(transport->services.at(H2H::ServiceId::CommEmulation)
                         ->Handle(4, 9, payload.data(), payload.size()),
                     H2H::detail::MarshallReadBufferUnderflow);
        // The whole body is read before anything is answered, so a short one leaves neither a
        // reply nor a callback.
        EXPECT_TRUE(transport->written.empty());
    }
    EXPECT_EQ(queue.Size(), 0u);
}

} // namespace
} // namespace CommEmulH2H::Rpc
