// The TCP transport against a peer on 127.0.0.1 that splits its answers, sends a late answer
// first, closes in the middle of an answer, never answers or refuses the connection.
#include "Fakes.h"

#include "LoopbackPeer.h"

#include <modbus/Client.h>
#include <modbus/TcpTransport.h>
#include <modbus/TransportCreator.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Halyard::Test::Modbus;
using Halyard::Test::LoopbackListener;
using Halyard::Test::PeerSocket;
using kc::Driver::Modbus::Client;
using kc::Driver::Modbus::TcpTransport;
namespace MemoryType = kc::Driver::Modbus::MemoryType;

namespace {

// Reads one 12-byte read request and answers register value 0x1234 the way the mode says.
enum class Mode
{
    Split,
    LateFirst,
    CloseMidAnswer,
    Silent,
};

// Echoes the transaction id (bytes 0 and 1) and the unit (byte 6) of the request, by which a
// client matches the two. Length 5 counts what follows it: unit, function 3, byte count 2 and the
// two value bytes, so the frame has 11 bytes.
Bytes AnswerFor(const Bytes& request, uint8_t high, uint8_t low)
{
    return {request[0], request[1], 0, 0, 0, 5, request[6], 3, 2, high, low};
}

void Serve(PeerSocket& peer, Mode mode)
{
    // A read request is a 7-byte header plus function, start address and register count, 12 bytes.
    // Without a complete one within 5 s nothing is sent.
    Bytes request(12);
    if (!peer.ReceiveExact(request.data(), request.size(), 5000)) {
        return;
    }
    const Bytes answer = AnswerFor(request, 0x12, 0x34);
    switch (mode) {
    case Mode::Split:
        // The pieces are bytes 0 to 2, 3 to 6 and 7 to 10: the first cut falls inside the header,
        // the second right behind it. The pauses make it likely that the pieces are received one
        // by one.
        for (std::size_t at : {0, 3, 7}) {
            const std::size_t end = at == 7 ? answer.size() : (at == 0 ? 3 : 7);
            peer.SendAll(answer.data() + at, end - at);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        break;
    case Mode::LateFirst: {
        Bytes late = AnswerFor(request, 0x66, 0x66);
        // Another first id byte marks the frame as foreign; the cast wraps 0 to 255, so the id
        // differs for every request. The value 0x6666 would show in the tag if this frame were
        // taken.
        late[0] = static_cast<uint8_t>(request[0] - 1);
        peer.SendAll(late.data(), late.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        peer.SendAll(answer.data(), answer.size());
        break;
    }
    case Mode::CloseMidAnswer:
        // Header and function code only: the length field has promised three more bytes when the
        // connection ends.
        peer.SendAll(answer.data(), 8);
        peer.Close();
        break;
    case Mode::Silent:
        peer.SeesClose(4000);
        break;
    }
}

class TcpPeer : public ::testing::Test
{
protected:
    void Start(std::vector<Mode> modes)
    {
        // The modes are copied because the thread outlives the parameter; the captured fixture
        // stays valid because TearDown joins before it is destroyed.
        m_Server = std::thread([this, modes] {
            for (Mode mode : modes) {
                // One accepted connection per mode, in order: a second mode is reached only when
                // the client connects again.
                PeerSocket peer = m_Listener.Accept(8000);
                if (!peer) {
                    return;
                }
                Serve(peer, mode);
                if (mode != Mode::CloseMidAnswer) {
                    // Keep the connection until the client is done with it.
                    peer.SeesClose(4000);
                }
            }
        });
    }
    void TearDown() override
    {
        // Closing first ends the server thread's wait for the client's close; joining first would
        // sit out that wait's limit.
        m_Transport->Close();
        if (m_Server.joinable()) {
            m_Server.join();
        }
    }
    int Read() { return m_Client.Read(Item(MemoryType::HoldingRegister, 0, 16, &m_Image.List)); }

    // Members initialize in declaration order, which matters here: the transport asks the listener
    // for its port, the client takes the transport, and the image refers to the value.
    LoopbackListener m_Listener;
    std::thread m_Server;
    std::shared_ptr<TcpTransport> m_Transport =
        std::make_shared<TcpTransport>("127.0.0.1", m_Listener.Port(), false, false, false);
    Client m_Client{m_Transport, 1};
    // 7 is none of the values the peer sends, so a tag still at 7 was not written.
    DataModel::Data<unsigned short> m_Value{7};
    TagImage m_Image = [this] {
        TagImage image;
        image.Add(m_Value, 16, 0);
        return image;
    }();
};

TEST_F(TcpPeer, ReassemblesAnAnswerSplitIntoSegments)
{
    Start({Mode::Split});
    ASSERT_EQ(TextOf(m_Client.Connect()), "");
    EXPECT_EQ(TextOf(Read()), "");
    EXPECT_EQ(m_Value.GetValue(), 0x1234);
}

TEST_F(TcpPeer, DropsALateAnswerOfAnEarlierRequest)
{
    Start({Mode::LateFirst});
    ASSERT_EQ(TextOf(m_Client.Connect()), "");
    EXPECT_EQ(TextOf(Read()), "");
    EXPECT_EQ(m_Value.GetValue(), 0x1234);
}

TEST_F(TcpPeer, AClosedConnectionMidAnswerFailsAndTheNextRequestReconnects)
{
    Start({Mode::CloseMidAnswer, Mode::Split});
    ASSERT_EQ(TextOf(m_Client.Connect()), "");
    EXPECT_EQ(TextOf(Read()), "Socket: Connection closed by the peer during receive");
    EXPECT_EQ(m_Value.GetValue(), 7);
    EXPECT_FALSE(m_Client.IsConnected());
    // The failed read left the client disconnected, so this explicit Connect opens the second
    // connection, which Split serves.
    ASSERT_EQ(TextOf(m_Client.Connect()), "");
    EXPECT_EQ(TextOf(Read()), "");
    EXPECT_EQ(m_Value.GetValue(), 0x1234);
}

TEST_F(TcpPeer, ASilentPeerTimesOut)
{
    Start({Mode::Silent});
    ASSERT_EQ(TextOf(m_Client.Connect()), "");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TextOf(Read()), "Socket: Receive timeout");
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(TcpTransport::ReceiveTimeoutMs - 50));
    EXPECT_EQ(m_Value.GetValue(), 7);
    EXPECT_FALSE(m_Transport->IsConnected());
    EXPECT_EQ(TextOf(Read()), "Try to communicate on a not connected channel.");
}

TEST(TcpRefused, ARefusingStationIsTriedUntilTheDeadline)
{
    Halyard::Test::RefusingPort refusing;
    TcpTransport transport("127.0.0.1", refusing.Port(), false, false, false);
    const auto start = std::chrono::steady_clock::now();
    const std::string text = TextOf(transport.Connect());
    // The deadline counts whole milliseconds of another clock.
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(TcpTransport::ConnectDeadlineMs - 5));
    EXPECT_EQ(text.rfind(
                  "Socket: Connect to 127.0.0.1:" + std::to_string(refusing.Port()) + " failed", 0),
              0u)
        << text;
}

TEST(TcpRefused, OneAttemptGivesUpAtTheFirstRefusalWithTheSameMessage)
{
    Halyard::Test::RefusingPort refusing;
    TcpTransport transport("127.0.0.1", refusing.Port(), false, false, false);
    const auto start = std::chrono::steady_clock::now();
    const std::string text = TextOf(transport.ConnectOnce());
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(TcpTransport::ConnectDeadlineMs / 2));
    EXPECT_EQ(text.rfind(
                  "Socket: Connect to 127.0.0.1:" + std::to_string(refusing.Port()) + " failed", 0),
              0u)
        << text;
    EXPECT_FALSE(transport.IsConnected());
}

TEST(TcpCreator, StationAddressTakesRemoteIP3AsItsLastOctet)
{
    kc::Driver::Modbus::TcpTransportCreator creator("192.168.0.10", 502, true, false, false);
    int error = 0;
    for (auto [remote, address] : {std::pair{20, "192.168.0.20"}, std::pair{10, "192.168.0.10"}}) {
        const auto transport = creator.Create(static_cast<uint8_t>(remote), error);
        const auto* tcp = dynamic_cast<const TcpTransport*>(transport.get());
        ASSERT_NE(tcp, nullptr);
        EXPECT_EQ(tcp->Address(), address);
        EXPECT_EQ(tcp->Port(), 502);
        EXPECT_TRUE(tcp->HasAddressOffset());
    }
    EXPECT_EQ(error, 0);

    kc::Driver::Modbus::TcpTransportCreator bad("no.such.host.invalid", 502, false, false, false);
    // A bad address is reported through error, yet Create still returns an object; its Connect
    // fails with a message of its own.
    const auto null = bad.Create(1, error);
    EXPECT_EQ(TextOf(error), "Invalid IP address no.such.host.invalid");
    EXPECT_EQ(TextOf(null->Connect()), "Transport layer could not be created");
}

} // namespace
