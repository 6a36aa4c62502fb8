// The Modbus client over in-memory transports: request frames for TCP, RTU and ASCII, the checks
// of every answer, the protocol limits, read-modify-write of bit fields and the station adapter.
#include "Fakes.h"

#include <modbus/AsciiTransport.h>
#include <modbus/Client.h>
#include <modbus/CommAdapter.h>
#include <modbus/DeviceCheck.h>
#include <modbus/RtuTransport.h>
#include <modbus/TransportNull.h>

#include <core/CommunicationState.h>

#include <datamodel/Data.h>

#include <gtest/gtest.h>

#include <string>

using namespace Halyard::Test::Modbus;
using kc::Driver::Modbus::AsciiTransport;
using kc::Driver::Modbus::Client;
using kc::Driver::Modbus::RtuTransport;
using kc::Driver::Modbus::SerialSettings;
namespace MemoryType = kc::Driver::Modbus::MemoryType;

namespace {

constexpr int32_t Big = 1;
constexpr int32_t Little = 0;

class TcpClient : public ::testing::Test
{
protected:
    std::shared_ptr<FakeTcpTransport> m_Transport = std::make_shared<FakeTcpTransport>();
    Client m_Client{m_Transport, Big};
};

TEST_F(TcpClient, ReadFramesAndAssignsRegisters)
{
    DataModel::Data<unsigned int> value(0);
    TagImage image;
    image.Add(value, 32, 0);
    m_Transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 7, 1, 3, 4, 0x11, 0x22, 0x33, 0x44});

    ASSERT_EQ(TextOf(m_Client.Read(Item(MemoryType::HoldingRegister, 100, 32, &image.List))), "");
    EXPECT_EQ(m_Transport->Sent.at(0), (Bytes{1, 0, 0, 0, 0, 6, 1, 3, 0, 100, 0, 2}));
    EXPECT_EQ(value.GetValue(), 0x11223344u);
}

TEST_F(TcpClient, RequestFramesPerMemoryType)
{
    DataModel::Data<bool> coil(false);
    TagImage image;
    image.Add(coil, 1, 0);
    struct Row
    {
        uint8_t type;
        DataModel::BitSize bits;
        Bytes pdu; // function, address, quantity
    } rows[] = {
        {MemoryType::HoldingRegister, 32, {3, 0, 7, 0, 2}},
        {MemoryType::InputRegister, 17, {4, 0, 7, 0, 2}},
        {MemoryType::Coil, 1, {1, 0, 7, 0, 1}},
        {MemoryType::DiscreteInput, 9, {2, 0, 7, 0, 9}},
    };
    for (const Row& row : rows) {
        m_Transport->Sent.clear();
        m_Client.Read(Item(row.type, 7, row.bits, &image.List, 0, 9));
        ASSERT_EQ(m_Transport->Sent.size(), 1u);
        const Bytes& sent = m_Transport->Sent[0];
        EXPECT_EQ(Bytes(sent.begin() + 7, sent.end()), row.pdu) << int(row.type);
        EXPECT_EQ(sent[6], 9);
    }
}

TEST_F(TcpClient, TransactionCounterWrapsInItsFirstByte)
{
    DataModel::Data<unsigned short> value(0);
    TagImage image;
    image.Add(value, 16, 0);
    m_Transport->Responder = [](const Bytes& request) {
        return Bytes{request[0], request[1], 0, 0, 0, 5, 1, 3, 2, 0, 1};
    };
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(m_Client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List)), 0);
    }
    EXPECT_EQ(m_Transport->Sent.front()[0], 1);
    EXPECT_EQ(m_Transport->Sent.front()[1], 0);
    EXPECT_EQ(m_Transport->Sent.back()[0], 0);
    EXPECT_EQ(m_Transport->Sent.back()[1], 0);
}

TEST(ClientAddress, AddressOffsetCountsFromOne)
{
    auto transport = std::make_shared<FakeTcpTransport>(true);
    Client client(transport, Big);
    DataModel::Data<bool> coil(false);
    TagImage image;
    image.Add(coil, 1, 0);
    client.Read(Item(MemoryType::Coil, 1, 1, &image.List));
    client.Read(Item(MemoryType::Coil, 0, 1, &image.List));
    EXPECT_EQ(transport->Sent.at(0)[8], 0);
    EXPECT_EQ(transport->Sent.at(0)[9], 0);
    EXPECT_EQ(transport->Sent.at(1)[8], 0xFF);
    EXPECT_EQ(transport->Sent.at(1)[9], 0xFF);
}

TEST_F(TcpClient, WriteFramesRegistersAndCoils)
{
    DataModel::Data<unsigned short> word(0x1234);
    TagImage words;
    words.Add(word, 16, 0);
    m_Transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 6, 1, 16, 0, 5, 0, 1});
    ASSERT_EQ(TextOf(m_Client.Write(Item(MemoryType::HoldingRegister, 5, 16, &words.List))), "");
    EXPECT_EQ(m_Transport->Sent.at(0), (Bytes{1, 0, 0, 0, 0, 9, 1, 16, 0, 5, 0, 1, 2, 0x12, 0x34}));

    DataModel::Data<bool> a(true), b(false), c(true);
    TagImage coils;
    coils.Add(a, 1, 0);
    coils.Add(b, 1, 1);
    coils.Add(c, 1, 2);
    m_Transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 6, 1, 15, 0, 9, 0, 3});
    ASSERT_EQ(TextOf(m_Client.Write(Item(MemoryType::Coil, 9, 3, &coils.List))), "");
    EXPECT_EQ(m_Transport->Sent.at(1), (Bytes{2, 0, 0, 0, 0, 8, 1, 15, 0, 9, 0, 3, 1, 0x05}));
}

TEST_F(TcpClient, BitFieldWriteReadsTheRegisterAndKeepsItsOtherBits)
{
    // A bool at bit 3 of a register that holds 0xA5F0 (bits as the PLC has them).
    DataModel::Data<bool> flag(true);
    TagImage image;
    image.Add(flag, 1, 0);
    m_Transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 5, 1, 3, 2, 0xA5, 0xF0});
    m_Transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 6, 1, 16, 0, 40, 0, 1});
    ASSERT_EQ(TextOf(m_Client.Write(Item(MemoryType::HoldingRegister, 40, 1, &image.List, 3))), "");
    ASSERT_EQ(m_Transport->Sent.size(), 2u);
    EXPECT_EQ(Bytes(m_Transport->Sent[0].begin() + 7, m_Transport->Sent[0].end()),
              (Bytes{3, 0, 40, 0, 1}));
    // Bit 3 of the image is bit 3 of the register's first byte on the wire.
    EXPECT_EQ(Bytes(m_Transport->Sent[1].begin() + 7, m_Transport->Sent[1].end()),
              (Bytes{16, 0, 40, 0, 1, 2, 0xAD, 0xF0}));
}

TEST(ClientBitField, WriteAcrossARegisterBoundaryWithTwistKeepsNeighbours)
{
    auto transport = std::make_shared<FakeTcpTransport>(false, true);
    Client client(transport, Little);
    // 8 bits at bit index 12: the upper nibble of the first image byte and the lower nibble of
    // the second, two registers.
    DataModel::Data<unsigned char> value(0x00);
    TagImage image;
    image.Add(value, 8, 0);
    transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 7, 1, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF});
    transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 6, 1, 16, 0, 0, 0, 2});
    ASSERT_EQ(TextOf(client.Write(Item(MemoryType::HoldingRegister, 0, 8, &image.List, 12))), "");
    ASSERT_EQ(transport->Sent.size(), 2u);
    EXPECT_EQ(transport->Sent[0][11], 2);
    const Bytes& sent = transport->Sent[1];
    EXPECT_EQ(Bytes(sent.begin() + 13, sent.end()), (Bytes{0x0F, 0xFF, 0xFF, 0xF0}));
}

TEST_F(TcpClient, WholeRegisterWritesDoNotReadFirst)
{
    DataModel::Data<int> value(-2);
    TagImage image;
    image.Add(value, 32, 0);
    m_Transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 6, 1, 16, 0, 0, 0, 2});
    ASSERT_EQ(TextOf(m_Client.Write(Item(MemoryType::HoldingRegister, 0, 32, &image.List))), "");
    ASSERT_EQ(m_Transport->Sent.size(), 1u);
    EXPECT_EQ(Bytes(m_Transport->Sent[0].begin() + 13, m_Transport->Sent[0].end()),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
}

TEST_F(TcpClient, ProtocolLimitsRefuseBeforeSending)
{
    DataModel::Data<bool> flag(false);
    TagImage image;
    image.Add(flag, 1, 0);
    struct Row
    {
        bool write;
        uint8_t type;
        DataModel::BitSize bits;
        uint16_t bitIdx;
        const char* text; // "" when the request is sent
    } rows[] = {
        {false, MemoryType::HoldingRegister, 125 * 16, 0, ""},
        {false, MemoryType::HoldingRegister, 125 * 16, 1, "Request size to large (252 > 250)"},
        {false, MemoryType::HoldingRegister, 129 * 16, 0, "Request size to large (258 > 250)"},
        {false, MemoryType::Coil, 2000, 0, ""},
        {false, MemoryType::Coil, 2001, 0, "Request size to large (251 > 250)"},
        {true, MemoryType::HoldingRegister, 124 * 16, 0, "Request size to large (248 > 246)"},
        {true, MemoryType::HoldingRegister, 123 * 16, 1, "Request size to large (248 > 246)"},
        {true, MemoryType::Coil, 1969, 0, "Request size to large (247 > 246)"},
    };
    for (const Row& row : rows) {
        m_Transport->Sent.clear();
        // An image as long as the tag, so that only the size decides.
        DataModel::Data<std::vector<unsigned short>> words(
            std::vector<unsigned short>((row.bits + 15) / 16, 0));
        TagImage wide;
        wide.Add(words, row.bits, 0);
        const auto item = Item(row.type, 0, row.bits, &wide.List, row.bitIdx);
        const int error = row.write ? m_Client.Write(item) : m_Client.Read(item);
        const std::string text = TextOf(error);
        if (*row.text != '\0') {
            EXPECT_EQ(text, row.text) << row.bits;
            EXPECT_TRUE(m_Transport->Sent.empty());
        } else {
            EXPECT_EQ(m_Transport->Sent.size(), 1u) << row.bits;
        }
    }
}

// One row per failure of the client: the stored text, and the value left as it was.
struct FaultRow
{
    const char* name;
    bool write;
    uint8_t type;
    Bytes answer;
    std::string text;
};

class AnswerFaults : public ::testing::TestWithParam<FaultRow>
{
};

TEST_P(AnswerFaults, FailWithTheirMessageAndLeaveTheValue)
{
    const FaultRow& row = GetParam();
    auto transport = std::make_shared<FakeTcpTransport>();
    Client client(transport, Big);
    DataModel::Data<unsigned int> value(0x5A5A5A5A);
    TagImage image;
    image.Add(value, 32, 0);
    transport->Answers.push_back(row.answer);
    const auto item = Item(row.type, 100, 32, &image.List);
    const int error = row.write ? client.Write(item) : client.Read(item);
    EXPECT_NE(error, 0);
    EXPECT_EQ(TextOf(error), row.text);
    EXPECT_EQ(value.GetValue(), 0x5A5A5A5Au);
}

const Bytes GoodRead = {0xEE, 0xEE, 0, 0, 0, 7, 1, 3, 4, 1, 2, 3, 4};

INSTANTIATE_TEST_SUITE_P(
    Client, AnswerFaults,
    ::testing::Values(
        FaultRow{"InvalidType", false, 0, GoodRead, "Function code error"},
        FaultRow{"WriteInputRegister",
                 true,
                 MemoryType::InputRegister,
                 {},
                 "Write operation not supported for memory type 'InputRegister'"},
        FaultRow{"WriteDiscreteInput",
                 true,
                 MemoryType::DiscreteInput,
                 {},
                 "Write operation not supported for memory type 'DiscreteInput'"},
        FaultRow{"Transaction",
                 false,
                 MemoryType::HoldingRegister,
                 {9, 0, 0, 0, 0, 7, 1, 3, 4, 1, 2, 3, 4},
                 "Ack header has different transaction number (9) than request (1)"},
        FaultRow{"Protocol",
                 false,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 1, 0, 7, 1, 3, 4, 1, 2, 3, 4},
                 "Ack header don't have modbus tcp protocol number"},
        FaultRow{"Unit",
                 false,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 7, 2, 3, 4, 1, 2, 3, 4},
                 "Ack header modbus unit ID mismatch"},
        FaultRow{"Function",
                 false,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 7, 1, 4, 4, 1, 2, 3, 4},
                 "Function code error"},
        FaultRow{"Exception",
                 false,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 3, 1, 0x83, 2},
                 "Tag:  UI#1 R100.0 (4 B) Modbus exception: ILLEGAL DATA ADDRESS"},
        FaultRow{"UndocumentedException",
                 false,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 3, 1, 0x83, 12},
                 "Tag:  UI#1 R100.0 (4 B) Modbus exception: UNDOCUMENTED EXCEPTION CODE"},
        FaultRow{"ReadLength",
                 false,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 8, 1, 3, 4, 1, 2, 3, 4, 5},
                 "Read data length mismatch"},
        FaultRow{"CutShort",
                 false,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 7, 1, 3, 4, 1, 2},
                 "Read data length mismatch"},
        FaultRow{"Nothing",
                 false,
                 MemoryType::HoldingRegister,
                 {},
                 "Ack header has different transaction number (0) than request (1)"},
        FaultRow{"ByteCount",
                 false,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 5, 1, 3, 2, 1, 2},
                 "Protocol error"},
        FaultRow{"WriteLength",
                 true,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 5, 1, 16, 0, 100, 0, 2},
                 "Write data length mismatch"},
        FaultRow{"WriteEcho",
                 true,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 6, 1, 16, 0, 100, 0, 3},
                 "Write data mismatch"},
        FaultRow{"WriteException",
                 true,
                 MemoryType::HoldingRegister,
                 {0xEE, 0xEE, 0, 0, 0, 3, 1, 0x90, 4},
                 "Tag:  UI#1 R100.0 (4 B) Modbus exception: SERVER DEVICE FAILURE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientFaults, ItemFaultsBeforeSending)
{
    auto transport = std::make_shared<FakeTcpTransport>();
    Client client(transport, Big);
    DataModel::Data<unsigned short> half(0);
    TagImage image;
    image.Add(half, 16, 0);
    EXPECT_EQ(TextOf(client.Write(Item(MemoryType::HoldingRegister, 0, 0, &image.List))),
              "Tag with zero size");
    EXPECT_EQ(TextOf(client.Write(Item(MemoryType::HoldingRegister, 0, 32, &image.List))),
              "Tag size (32 bits) mismatches buffer size (2 bytes)");
    EXPECT_TRUE(transport->Sent.empty());
}

TEST(ClientFaults, TransportAndAssignerErrorsComeBackAsNumbers)
{
    Client broken(std::make_shared<kc::Driver::Modbus::TransportNull>(), Big);
    DataModel::Data<int> value(7);
    TagImage image;
    image.Add(value, 32, 0);
    EXPECT_EQ(TextOf(broken.Connect()), "Transport layer could not be created");
    EXPECT_EQ(TextOf(broken.Read(Item(MemoryType::HoldingRegister, 0, 32, &image.List))),
              "Transport layer could not be created");

    auto transport = std::make_shared<FakeTcpTransport>();
    Client client(transport, Big);
    DataModel::Data<DataModel::Duration> duration;
    TagImage both;
    both.Add(value, 32, 0);
    both.Add(duration, 16, 32);
    transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 9, 1, 3, 6, 0, 0, 0, 1, 0, 0});
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 48, &both.List))),
              "Duration not supported");
    // No element of a failed answer is stored, not even the ones before the failure.
    EXPECT_EQ(value.GetValue(), 7);

    DataModel::Data<std::vector<unsigned short>> words;
    TagImage vector;
    vector.Add(words, 16, 0);
    transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 5, 1, 3, 2, 0, 1});
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &vector.List))),
              "Request failed: Assign std::vector not supported");
}

// Serial clients over the real RTU and ASCII transports on an in-memory port.
class SerialClient : public ::testing::Test
{
protected:
    template <class T> std::shared_ptr<T> Make()
    {
        SerialSettings settings;
        settings.Retries = 1;
        return std::make_shared<T>(settings, std::make_unique<FakeSerialPort>(m_Port));
    }
    std::shared_ptr<FakeSerialPort::Record> m_Port = std::make_shared<FakeSerialPort::Record>();
};

TEST_F(SerialClient, RtuFramesAndChecks)
{
    Client client(Make<RtuTransport>(), Big);
    DataModel::Data<unsigned short> first(0);
    TagImage image;
    image.Add(first, 16, 0);
    m_Port->Replies.push_back(WithCrc({1, 3, 20, 0x12, 0x34}));
    // 10 registers at 0: the classic frame 01 03 00 00 00 0A C5 CD. The answer announces 20 bytes
    // and brings two, so the read times out.
    const int error = client.Read(Item(MemoryType::HoldingRegister, 0, 160, &image.List));
    EXPECT_EQ(m_Port->Written.at(0), (Bytes{1, 3, 0, 0, 0, 10, 0xC5, 0xCD}));
    EXPECT_EQ(TextOf(error), "Serial: request failed: Serial: Read timeout");

    m_Port->Replies.push_back(WithCrc({1, 3, 2, 0x12, 0x34}));
    ASSERT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))), "");
    EXPECT_EQ(first.GetValue(), 0x1234);

    Bytes bad = WithCrc({1, 3, 2, 0x56, 0x78});
    bad.back() ^= 0x01;
    m_Port->Replies.push_back(bad);
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))),
              "Serial checksum error");
    EXPECT_EQ(first.GetValue(), 0x1234);

    m_Port->Replies.push_back(WithCrc({1, 0x83, 2}));
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))),
              "Tag:  UI#1 R0.0 (2 B) Modbus exception: ILLEGAL DATA ADDRESS");

    m_Port->Replies.push_back(WithCrc({1, 16, 0, 0, 0, 1}));
    first.SetValue(0xBEEF);
    ASSERT_EQ(TextOf(client.Write(Item(MemoryType::HoldingRegister, 0, 16, &image.List))), "");
    EXPECT_EQ(m_Port->Written.back(), WithCrc({1, 16, 0, 0, 0, 1, 2, 0xBE, 0xEF}));
}

TEST_F(SerialClient, RtuAnswerOfAnotherUnitNamesBoth)
{
    Client client(Make<RtuTransport>(), Big);
    DataModel::Data<unsigned short> value(0);
    TagImage image;
    image.Add(value, 16, 0);
    m_Port->Replies.push_back(WithCrc({17, 3, 2, 0, 1}));
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))),
              "Serial: request failed: Ack header modbus unit ID mismatch (req:0x1, res:0x11)");
}

TEST_F(SerialClient, AsciiFramesAndChecks)
{
    Client client(Make<AsciiTransport>(), Big);
    DataModel::Data<unsigned short> value(0);
    TagImage image;
    image.Add(value, 16, 0);
    auto line = [](const std::string& text) { return Bytes(text.begin(), text.end()); };

    m_Port->Replies.push_back(line(":0103021234B4\r\n"));
    ASSERT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))), "");
    EXPECT_EQ(m_Port->Written.at(0), line(":010300000001FB\r\n"));
    EXPECT_EQ(value.GetValue(), 0x1234);

    m_Port->Replies.push_back(line(":0103021234B5\r\n"));
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))),
              "Serial checksum error");
    m_Port->Replies.push_back(line("0103021234B4\r\n"));
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))),
              "Ack header modbus unit ID mismatch");
    m_Port->Replies.push_back(line(":0103021234\r\n"));
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))),
              "Ack header modbus unit ID mismatch");
    m_Port->Replies.push_back(line(":018302\r\n"));
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))),
              "Ack header modbus unit ID mismatch");
    m_Port->Replies.push_back(line(":0183027A\r\n"));
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))),
              "Tag:  UI#1 R0.0 (2 B) Modbus exception: ILLEGAL DATA ADDRESS");
    EXPECT_EQ(value.GetValue(), 0x1234);

    value.SetValue(0xA1B2);
    m_Port->Replies.push_back(line(":01100000000AE5\r\n"));
    ASSERT_EQ(TextOf(client.Write(Item(MemoryType::HoldingRegister, 0, 16, &image.List))),
              "Write data mismatch");
    EXPECT_EQ(m_Port->Written.back(), line(":01100000000102A1B299\r\n"));
}

TEST(ClientDeviceCheck, IdentifiesWithTheKeyAndStaysDisconnectedOnAWrongAnswer)
{
    const std::string key = "panel-secret";
    auto answer = [](const std::string& useKey) {
        return [useKey](const Bytes& request) {
            kc::Driver::Modbus::DeviceCheck::Challenge challenge{};
            std::copy(request.begin() + 9, request.begin() + 17, challenge.begin());
            const auto response = kc::Driver::Modbus::DeviceCheck::Derive(useKey, challenge);
            Bytes reply{request[0], request[1], 0, 0, 0, 7, 0xFF, 0x41, 4};
            reply.insert(reply.end(), response.begin(), response.end());
            return reply;
        };
    };
    auto transport = std::make_shared<FakeTcpTransport>(false, false, true, key);
    Client client(transport, Big);
    transport->Responder = answer(key);
    ASSERT_EQ(TextOf(client.Connect()), "");
    EXPECT_TRUE(client.IsConnected());
    const Bytes& sent = transport->Sent.at(0);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 9), (Bytes{1, 0, 0, 0, 0, 11, 0xFF, 0x41, 8}));

    auto other = std::make_shared<FakeTcpTransport>(false, false, true, key);
    Client impostor(other, Big);
    other->Responder = answer("another key");
    EXPECT_EQ(TextOf(impostor.Connect()), "No LYRA-K2 communication device detected!.");
    EXPECT_FALSE(impostor.IsConnected());
    other->Responder = [](const Bytes& request) {
        return Bytes{request[0], request[1], 0, 0, 0, 3, 0xFF, 0x41, 4};
    };
    EXPECT_EQ(TextOf(impostor.Connect()), "Protocol error");
    // Two challenges are never the same.
    EXPECT_NE(Bytes(other->Sent.at(0).begin() + 9, other->Sent.at(0).end()),
              Bytes(other->Sent.at(1).begin() + 9, other->Sent.at(1).end()));

    Client keyless(std::make_shared<FakeTcpTransport>(false, false, true), Big);
    EXPECT_EQ(TextOf(keyless.Connect()), "No LYRA-K2 communication device detected!.");
}

class Counter final : public kc::Driver::Modbus::StatisticsCounterAbs
{
public:
    void Add(int32_t count) override { Total += count; }
    int32_t Total = 0;
};

class FakeCreator final : public kc::Driver::Modbus::TransportCreatorAbs
{
public:
    std::shared_ptr<kc::Driver::Modbus::TransportAbs> Create(uint8_t remote, int&) override
    {
        Remotes.push_back(remote);
        auto transport = std::make_shared<FakeTcpTransport>();
        // Register 99 is refused with exception 2; every other read answers 9.
        transport->Responder = [](const Bytes& request) {
            if (request[9] == 99) {
                return Bytes{request[0], request[1], 0, 0, 0, 3, request[6], 0x83, 2};
            }
            return Bytes{request[0], request[1], 0, 0, 0, 5, request[6], 3, 2, 0, 9};
        };
        return transport;
    }
    std::vector<uint8_t> Remotes;
};

TEST(CommAdapter, OneClientPerStationAndTheOutcomeRecorded)
{
    auto creator = std::make_shared<FakeCreator>();
    Counter requests;
    Counter errors;
    DataModel::Data<bool> state(false);
    kc::Core::Tag::Special::CommunicationState stateTag(state);
    kc::Driver::Modbus::CommAdapter adapter(creator, Big, requests, errors, stateTag);
    DataModel::Data<unsigned short> value(0);
    TagImage image;
    image.Add(value, 16, 0);

    EXPECT_EQ(adapter.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List, 0, 1, 20)), 0);
    EXPECT_EQ(adapter.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List, 0, 1, 10)), 0);
    EXPECT_EQ(adapter.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List, 0, 1, 20)), 0);
    EXPECT_EQ(creator->Remotes, (std::vector<uint8_t>{20, 10}));
    EXPECT_EQ(adapter.ClientCount(), 2u);
    EXPECT_EQ(value.GetValue(), 9);

    adapter.RecordOutcome(3, 3, 0);
    EXPECT_TRUE(state.GetValue());
    // A refusal is the station's answer: the state stays connected, the request still fails.
    const int refusal = adapter.Read(Item(MemoryType::HoldingRegister, 99, 16, &image.List));
    EXPECT_EQ(TextOf(refusal), "Tag:  UI#1 R99.0 (2 B) Modbus exception: ILLEGAL DATA ADDRESS");
    EXPECT_TRUE(adapter.IsRefusal(refusal));
    adapter.RecordOutcome(1, 1, refusal);
    EXPECT_TRUE(state.GetValue());
    const int error = adapter.Write(Item(MemoryType::InputRegister, 0, 16, &image.List));
    EXPECT_FALSE(adapter.IsRefusal(error));
    adapter.RecordOutcome(2, 2, error);
    EXPECT_EQ(TextOf(error), "Write operation not supported for memory type 'InputRegister'");
    adapter.RecordOutcome(0, 5, error);
    EXPECT_EQ(requests.Total, 6);
    EXPECT_EQ(errors.Total, 3);
    EXPECT_FALSE(state.GetValue());
}

} // namespace
