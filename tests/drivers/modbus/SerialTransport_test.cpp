// Serial transports on an in-memory port: line set-up, attempts and their collected texts, the
// write intermission and the one transport of a serial communication.
#include "Fakes.h"

#include <modbus/Client.h>
#include <modbus/RtuTransport.h>
#include <modbus/TransportCreator.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

using namespace Halyard::Test::Modbus;
using kc::Driver::Modbus::Client;
using kc::Driver::Modbus::RtuTransport;
using kc::Driver::Modbus::SerialSettings;
namespace MemoryType = kc::Driver::Modbus::MemoryType;

namespace {

class SerialAttempts : public ::testing::Test
{
protected:
    std::shared_ptr<RtuTransport> Make(const SerialSettings& settings, bool opens = true)
    {
        return std::make_shared<RtuTransport>(settings,
                                              std::make_unique<FakeSerialPort>(m_Port, opens));
    }

    std::shared_ptr<FakeSerialPort::Record> m_Port = std::make_shared<FakeSerialPort::Record>();
    DataModel::Data<unsigned short> m_Value{7};
    TagImage m_Image = [this] {
        TagImage image;
        image.Add(m_Value, 16, 0);
        return image;
    }();
};

TEST_F(SerialAttempts, ConfiguresTheLineFromTheProperties)
{
    struct Row
    {
        uint8_t parity, stopBits, bitMode;
        char letter;
        unsigned stops;
        unsigned char bits;
    } rows[] = {
        {2, 0, 8, 'N', 20, 8},
        {1, 0, 7, 'O', 10, 7},
        {0, 2, 8, 'E', 20, 8},
        {2, 1, 8, 'N', 10, 8},
    };
    for (const Row& row : rows) {
        SerialSettings settings;
        settings.Com = 0;
        settings.Baudrate = 19200;
        settings.Parity = row.parity;
        settings.StopBits = row.stopBits;
        settings.BitMode = row.bitMode;
        settings.ReadTimeout = 250;
        Make(settings);
        EXPECT_EQ(m_Port->Port, 0u);
        EXPECT_EQ(m_Port->Baud, 19200u);
        EXPECT_EQ(m_Port->Parity, row.letter);
        EXPECT_EQ(m_Port->StopBits, row.stops);
        EXPECT_EQ(m_Port->DataBits, row.bits);
        EXPECT_EQ(m_Port->ReadTimeout, 250u);
    }
}

TEST_F(SerialAttempts, EveryFailedAttemptIsListedAndOnlyTheLastMessageStays)
{
    SerialSettings settings;
    settings.Retries = 3;
    Client client(Make(settings), 1);
    const int error = client.Read(Item(MemoryType::HoldingRegister, 0, 16, &m_Image.List));
    for (int attempt = error - 3; attempt < error; ++attempt) {
        EXPECT_NE(TextOf(attempt), "Serial: Read timeout");
    }
    EXPECT_EQ(TextOf(error),
              "Serial: request failed: Serial: Read timeout, Serial: Read timeout, Serial: Read "
              "timeout");
    EXPECT_EQ(m_Port->Written.size(), 3u);
    EXPECT_EQ(m_Value.GetValue(), 7);

    m_Port->Written.clear();
    m_Port->ReadResult = 2;
    settings.Retries = 2;
    m_Port->Replies = {{}, WithCrc({1, 3, 2, 0, 9})};
    Client second(Make(settings), 1);
    EXPECT_EQ(TextOf(second.Read(Item(MemoryType::HoldingRegister, 0, 16, &m_Image.List))), "");
    EXPECT_EQ(m_Value.GetValue(), 9);

    settings.Retries = 0;
    Client none(Make(settings), 1);
    m_Port->Written.clear();
    EXPECT_EQ(TextOf(none.Read(Item(MemoryType::HoldingRegister, 0, 16, &m_Image.List))),
              "Serial: request failed: ");
    EXPECT_TRUE(m_Port->Written.empty());
}

TEST_F(SerialAttempts, APortThatDidNotOpenFailsOnWriting)
{
    SerialSettings settings;
    settings.Retries = 2;
    Client client(Make(settings, false), 1);
    EXPECT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &m_Image.List))),
              "Serial: request failed: Serial: Write failure, Serial: Write failure");
    m_Port->WriteResult = 7;
    Client broken(Make(settings), 1);
    EXPECT_EQ(TextOf(broken.Read(Item(MemoryType::HoldingRegister, 0, 16, &m_Image.List))),
              "Request failed: ProcessWriteResult: internal error");
}

TEST_F(SerialAttempts, WritesWaitTheIntermissionBeforeEveryAttemptAndReadsNever)
{
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scope(clock);
    SerialSettings settings;
    settings.Retries = 2;
    settings.WriteRequestIntermission = 50;
    Client client(Make(settings), 1);
    client.Read(Item(MemoryType::HoldingRegister, 0, 16, &m_Image.List));
    EXPECT_EQ(clock.TickMs(), 0u);
    client.Write(Item(MemoryType::HoldingRegister, 0, 16, &m_Image.List));
    EXPECT_EQ(clock.TickMs(), 100u);
}

TEST(SerialCreator, OneTransportPerCommunication)
{
    SerialSettings settings;
    settings.Com = 200;
    kc::Driver::Modbus::detail::SerialTransportCreator<RtuTransport> creator(settings);
    int error = 0;
    const auto first = creator.Create(1, error);
    const auto second = creator.Create(2, error);
    EXPECT_EQ(first, second);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(first->IsTcp());
    EXPECT_FALSE(first->IsAscii());
}

} // namespace
