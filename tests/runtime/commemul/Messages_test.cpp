// The wire forms of the emulation's messages, byte for byte, as the request client sends them.
#include "ScriptedDaemon.h"

#include <support/FakeCommEmul.h>

#include <commemul/CallbackBuffer.h>
#include <commemul/Messages.h>
#include <commemul/RequestClient.h>
#include <core/command/Commands.h>

#include <gtest/gtest.h>

namespace CommEmulH2H::Rpc {
namespace {

using Halyard::Test::FakeTagIds;
using Halyard::Test::ScriptedDaemon;
using Bytes = std::vector<std::uint8_t>;

TEST(CommEmulMessages, AReadRequestAndItsSuccessCallbackAreTheDocumentedBytes)
{
    ScriptedDaemon daemon;
    auto tags = std::make_shared<FakeTagIds>();
    ClientSide side(daemon.client, tags);
    side.GetBuffer()->SetNextId(3);
    const kc::Core::DataList list{tags->Make(7), tags->Make(9)};

    ASSERT_TRUE(side.GetRequestClient()->PriorityReadSync(0, list));

    ASSERT_EQ(daemon.requests.size(), 1u);
    EXPECT_EQ(daemon.requests[0].message,
              (Bytes{0x42, 0xD8, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x04, 0x00, 0x02,
                     0x00, 0x07, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00}));

    std::uint8_t bytes[12 + CallbackPayloadSize];
    H2H::detail::WriteStream stream(bytes, sizeof(bytes));
    H2H::detail::Header header;
    header.serviceId = 5;
    header.payloadLength = CallbackPayloadSize;
    H2H::detail::MarshallHeader(header, stream);
    WriteCallback(stream, Callback{0, 3, true});
    EXPECT_EQ(Bytes(bytes, bytes + sizeof(bytes)),
              (Bytes{0x42, 0xD8, 0x01, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0x00, 0x04,
                     0x00, 0x00, 0x03, 0x00, 0x01}));
}

TEST(CommEmulMessages, EachRequestHasItsLength)
{
    namespace C = kc::Core::Command;
    ScriptedDaemon daemon;
    daemon.script = [](const Halyard::Test::SeenRequest&) {
        ScriptedDaemon::Answer refused;
        refused.reply = 0;
        return refused;
    };
    auto tags = std::make_shared<FakeTagIds>();
    ClientSide side(daemon.client, tags);
    RequestClient& client = *side.GetRequestClient();
    kc::Core::DataList three{tags->Make(1), tags->Make(2), tags->Make(3)};
    client.PriorityReadSync(0, three);
    client.PriorityReadAsync(0, {}, {});
    struct Case
    {
        std::uint8_t function;
        std::size_t bytes;
    };
    const Case cases[] = {{2, 23},  {5, 23},  {3, 17},  {7, 17},  {16, 17},
                          {19, 17}, {13, 19}, {10, 20}, {18, 21}, {11, 15}};
    client.Execute(0, C::DisableCommunication{});
    client.Execute(0, C::EnableCommunication{});
    client.Execute(0, C::DisableErrorReporting{});
    client.Execute(0, C::EnableErrorReporting{});
    client.Execute(0, C::ResetValueCounters{});
    client.Execute(0, C::RestoreBreakTime{});
    client.Execute(0, C::ReadAllRegisteredTags{});
    client.Execute(0, C::IsCommunicationEnabled{});
    client.Execute(0, C::SetBreakTime{});
    client.Execute(0, C::GetCommunicationName{});

    ASSERT_EQ(daemon.requests.size(), 2u + std::size(cases));
    EXPECT_EQ(daemon.requests[0].message.size(), 21u + 4 * 3);
    EXPECT_EQ(daemon.requests[1].message.size(), 21u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& request = daemon.requests[2 + i];
        EXPECT_EQ(request.type, RequestType::Command);
        EXPECT_EQ(request.function, cases[i].function);
        EXPECT_EQ(request.message.size(), cases[i].bytes) << int{cases[i].function};
    }
    // Nothing is left waiting after refused requests.
    EXPECT_EQ(side.GetBuffer()->Size(), 0u);
}

TEST(CommEmulMessages, AnIndexTravelsAsItsLowEightBits)
{
    ScriptedDaemon daemon;
    auto tags = std::make_shared<FakeTagIds>();
    ClientSide side(daemon.client, tags);
    EXPECT_TRUE(side.GetRequestClient()->PriorityReadSync(256, {}));
    EXPECT_TRUE(side.GetRequestClient()->Execute(257, kc::Core::Command::EnableErrorReporting{}));
    ASSERT_EQ(daemon.requests.size(), 2u);
    EXPECT_EQ(daemon.requests[0].data.index, 0);
    EXPECT_EQ(daemon.requests[1].command.index, 1);
}

TEST(CommEmulMessages, ShortBodiesUnderflow)
{
    const Bytes data{0, 3, 0, 4, 0, 2, 0, 7, 0, 0, 0};
    H2H::detail::ReadStream stream(data.data(), data.size());
    DataRequest request;
    EXPECT_THROW(ReadDataBody(stream, request), H2H::detail::MarshallReadBufferUnderflow);
    EXPECT_TRUE(request.tagIds.empty());

    const Bytes command{0, 1, 0};
    H2H::detail::ReadStream commandStream(command.data(), command.size());
    CommandRequest switchRequest;
    switchRequest.function = Function::DisableCommunication;
    EXPECT_THROW(ReadCommandBody(commandStream, switchRequest),
                 H2H::detail::MarshallReadBufferUnderflow);
}

} // namespace
} // namespace CommEmulH2H::Rpc
