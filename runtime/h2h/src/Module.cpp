/*
 * Puts together one end of a link: a transport, owned here, and an RpcClient that refers to it
 * weakly. The constructors of the two modules choose a server or client transport and hand it to
 * Attach; until then the setters do nothing.
 */
#include <h2h/Module.h>

#include <h2h/Dispatch.h>

namespace H2H {

namespace detail {

void ModuleBase::Attach(std::shared_ptr<TransportAbs> transport)
{
    m_Transport = std::move(transport);
    m_Client = std::make_shared<RpcClient>(m_Transport);
}

void ModuleBase::SetRpcResponseTimeout(int ms)
{
    if (m_Client) {
        m_Client->SetRpcResponseTimeout(ms);
    }
}

void ModuleBase::SetMaxMessageSize(std::size_t bytes)
{
    if (m_Transport) {
        m_Transport->SetMaxMessageSize(bytes);
    }
}

std::uint16_t ModuleBase::GetPort() const
{
    return m_Transport ? m_Transport->GetPort() : 0;
}

void ModuleBase::AddPeer(std::uint32_t id, const Secret& secret)
{
    // ModuleHWS sets no peers, so there this call has no effect.
    if (m_Peers) {
        m_Peers->Add(id, secret);
    }
}

void ModuleBase::RemovePeer(std::uint32_t id)
{
    if (m_Peers) {
        m_Peers->Remove(id);
    }
}

} // namespace detail

ModuleServer::ModuleServer(std::uint16_t port, const LinkSettings& settings)
{
    m_Peers = std::make_shared<PeerSecrets>();
    std::shared_ptr<TransportAbs> transport;
    try {
        // The transport shares m_Peers, so a later AddPeer or RemovePeer counts for the next
        // hello.
        transport = BAsio::CreateServer(port, m_Peers, settings);
    } catch (const std::exception& error) {
        detail::PostLinkError(error.what());
        throw FailedToCreateServer();
    }
    Attach(std::move(transport));
}

ModuleHWS::ModuleHWS(std::uint16_t port, const Credentials& credentials,
                     const LinkSettings& settings)
{
    // A failed connection does not throw here: the client transport posts the error and reports
    // the link as down.
    Attach(BAsio::CreateClient(port, credentials, settings));
}

} // namespace H2H
