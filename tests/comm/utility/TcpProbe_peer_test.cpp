#include <util/TcpProbe.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

using Tiller::Utility::TcpProbe;

// A socket bound to an ephemeral port on 127.0.0.1, listening or not.
class LoopbackPort
{
public:
    explicit LoopbackPort(bool listening)
    {
        m_Fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // Bound and not listening, the port stays ours and refuses connections.
        if (listening) {
            listen(m_Fd, 16);
        }
    }
    ~LoopbackPort() { close(m_Fd); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    uint16_t Port() const { return m_Port; }

    // Connections that reached the listener so far.
    int Accepted()
    {
        int count = 0;
        for (;;) {
            int peer = accept4(m_Fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (peer < 0) {
                return count;
            }
            close(peer);
            ++count;
        }
    }

private:
    int m_Fd = -1;
    uint16_t m_Port = 0;
};

class TcpProbeListening : public testing::Test
{
protected:
    LoopbackPort m_Listener{true};
};

TEST_F(TcpProbeListening, ConnectsToADottedAddressAndToAName)
{
    for (const char* host : {"127.0.0.1", "localhost"}) {
        TcpProbe probe(m_Listener.Port(), 2000);
        EXPECT_TRUE(probe.Connect(host)) << host;
        EXPECT_TRUE(probe.Connect(host)) << "an open connection answers at once";
        EXPECT_EQ(probe.Close(), 0);
        EXPECT_EQ(probe.Close(), -1);
    }
}

TEST_F(TcpProbeListening, PartsAbove255AreNoAddressOfAnotherHost)
{
    // Taken modulo 256 these would be 127.0.0.1, where the listener waits.
    for (const char* host : {"383.0.0.1", "127.0.0.257"}) {
        TcpProbe probe(m_Listener.Port(), 1000);
        EXPECT_FALSE(probe.Connect(host)) << host;
    }
    usleep(50'000);
    EXPECT_EQ(m_Listener.Accepted(), 0);
}

TEST(TcpProbe, RefusedPortFailsWithoutWaitingOutTheTimeOut)
{
    LoopbackPort refusing(false);
    TcpProbe probe(refusing.Port(), 60'000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(probe.Connect("127.0.0.1"));
    // Ten refused attempts end long before a single tenth of the time-out would.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(probe.Close(), -1);
    EXPECT_FALSE(probe.Connect("127.0.0.1")) << "a probe object tries once";
}

} // namespace
