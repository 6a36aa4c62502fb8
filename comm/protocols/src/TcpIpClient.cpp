#include "protocols/TcpIpClient.h"

#include <thread>

namespace kc::Protocol {

TcpIpClient::TcpIpClient(const char* address, const char* alternateAddress, unsigned short port,
                         const char* localAddress)
    : TcpIpTransport(address, alternateAddress, port, localAddress)
{}

TcpIpClient::TcpIpClient(const TcpIpDefinition& definition) : TcpIpTransport(definition) {}

TcpIpClient::~TcpIpClient()
{
    TerminateThread();
}

bool TcpIpClient::StartIt()
{
    // Compare-exchange, so that of two callers only one gets the ready client.
    int expected = Ready;
    if (!m_State.compare_exchange_strong(expected, Busy)) {
        return ThFault();
    }
    Events().SetRequest();
    std::this_thread::yield();
    return true;
}

bool TcpIpClient::ThMain(TransportEvents& events)
{
    m_State = Ready;
    for (;;) {
        bool keepConnection = true;
        switch (events.Wait(KeepAliveMs, true)) {
        case TransportEvents::Stopped:
            m_State = Offline;
            return false;
        case TransportEvents::Requested: {
            keepConnection = ThDoRequest();
            int busy = Busy;
            m_State.compare_exchange_strong(busy, Ready);
            break;
        }
        case TransportEvents::TimedOut:
            // A StartIt meanwhile has made the client busy with its request event set; the
            // state is left so, and the next wait takes the request.
            keepConnection = ThDoKeepAlive();
            break;
        }
        if (!keepConnection) {
            m_State = Offline;
            return true;
        }
    }
}

} // namespace kc::Protocol
