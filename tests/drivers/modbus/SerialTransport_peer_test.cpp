// RTU and ASCII over a socat pty pair: COM1 maps to one end, a slave in the test answers on the
// other, with good frames, a bad CRC and a bad LRC.
#include "Fakes.h"

#include "PtyPair.h"

#include <modbus/AsciiTransport.h>
#include <modbus/Client.h>
#include <modbus/RtuTransport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

using namespace Halyard::Test::Modbus;
using Halyard::Test::PtyEnd;
using Halyard::Test::PtyPair;
using kc::Driver::Modbus::Client;
using kc::Driver::Modbus::SerialSettings;
namespace MemoryType = kc::Driver::Modbus::MemoryType;

namespace {

class SerialPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Pair.IsReady()) << "socat did not make the pty pair";
        const std::string registry = m_Pair.Dir().File("registry.ini");
        std::ofstream(registry) << "[Serial]\nCOM1=" << m_Pair.PortA() << "\n";
        setenv("HALYARD_REGISTRY", registry.c_str(), 1);
        m_Slave = std::make_unique<PtyEnd>(m_Pair.PortB());
        ASSERT_TRUE(m_Slave->IsOpen());
        m_Settings.Com = 0;
        m_Settings.Baudrate = 19200;
        m_Settings.Parity = 2;
        m_Settings.ReadTimeout = 500;
        m_Settings.Retries = 1;
    }
    void TearDown() override
    {
        if (m_Thread.joinable()) {
            m_Thread.join();
        }
        unsetenv("HALYARD_REGISTRY");
    }
    // The slave waits for a request of requestBytes and sends the answers in order, one per
    // request.
    void Answer(std::size_t requestBytes, std::vector<std::string> answers)
    {
        m_Thread = std::thread([this, requestBytes, answers] {
            for (const std::string& answer : answers) {
                m_Requests.push_back(m_Slave->ReadFor(3000, requestBytes));
                m_Slave->Write(answer);
            }
        });
    }
    int Read(Client& client)
    {
        return client.Read(Item(MemoryType::HoldingRegister, 0, 16, &m_Image.List));
    }

    PtyPair m_Pair;
    std::unique_ptr<PtyEnd> m_Slave;
    SerialSettings m_Settings;
    std::thread m_Thread;
    std::vector<std::string> m_Requests;
    DataModel::Data<unsigned short> m_Value{7};
    TagImage m_Image = [this] {
        TagImage image;
        image.Add(m_Value, 16, 0);
        return image;
    }();
};

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(SerialPeer, RtuReadsAndRefusesABadCrc)
{
    Bytes bad = WithCrc({1, 3, 2, 0x56, 0x78});
    bad[bad.size() - 2] ^= 0xFF;
    Answer(8, {Text(WithCrc({1, 3, 2, 0x12, 0x34})), Text(bad)});
    Client client(std::make_shared<kc::Driver::Modbus::RtuTransport>(m_Settings), 1);
    ASSERT_EQ(TextOf(client.Connect()), "");
    EXPECT_EQ(TextOf(Read(client)), "");
    EXPECT_EQ(m_Value.GetValue(), 0x1234);
    EXPECT_EQ(TextOf(Read(client)), "Serial checksum error");
    EXPECT_EQ(m_Value.GetValue(), 0x1234);
    m_Thread.join();
    EXPECT_EQ(m_Requests.at(0), Text({1, 3, 0, 0, 0, 1, 0x84, 0x0A}));
}

TEST_F(SerialPeer, AsciiReadsAndRefusesABadLrc)
{
    Answer(17, {":0103021234B4\r\n", ":0103025678FF\r\n"});
    Client client(std::make_shared<kc::Driver::Modbus::AsciiTransport>(m_Settings), 1);
    ASSERT_EQ(TextOf(client.Connect()), "");
    EXPECT_EQ(TextOf(Read(client)), "");
    EXPECT_EQ(m_Value.GetValue(), 0x1234);
    EXPECT_EQ(TextOf(Read(client)), "Serial checksum error");
    EXPECT_EQ(m_Value.GetValue(), 0x1234);
    m_Thread.join();
    EXPECT_EQ(m_Requests.at(0), ":010300000001FB\r\n");
}

TEST_F(SerialPeer, ASilentSlaveTimesOutOnEveryAttempt)
{
    m_Settings.Retries = 2;
    m_Settings.ReadTimeout = 200;
    Client client(std::make_shared<kc::Driver::Modbus::RtuTransport>(m_Settings), 1);
    EXPECT_EQ(TextOf(Read(client)),
              "Serial: request failed: Serial: Read timeout, Serial: Read timeout");
    EXPECT_EQ(m_Value.GetValue(), 7);
}

} // namespace
