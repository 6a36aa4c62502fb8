// The link module of a process, chosen by its run mode: the daemons' server and the web-server
// process's client, each owning the transport and the process's RpcClient.
#pragma once

#include <h2h/Hello.h>
#include <h2h/ModuleAbs.h>
#include <h2h/RpcClient.h>
#include <h2h/TcpTransport.h>

#include <services/RuntimeExceptions.h>

#include <cstdint>
#include <memory>

namespace H2H {

class FailedToCreateServer : public ShutDownError
{
public:
    FailedToCreateServer() : ShutDownError("Failed to create H2H server") {}
};

class FailedToCreateClient : public ShutDownError
{
public:
    FailedToCreateClient() : ShutDownError("Failed to create H2H client") {}
};

namespace detail {

class ModuleBase : public ModuleAbs
{
public:
    void SetRpcResponseTimeout(int ms) override;
    void SetMaxMessageSize(std::size_t bytes) override;
    std::uint16_t GetPort() const override;
    void AddPeer(std::uint32_t id, const Secret& secret) override;
    void RemovePeer(std::uint32_t id) override;
    std::shared_ptr<RpcClient> GetRpcClient() const override { return m_Client; }
    std::shared_ptr<TransportAbs> GetTransport() const { return m_Transport; }

protected:
    ModuleBase() = default;
    void Attach(std::shared_ptr<TransportAbs> transport);

    std::shared_ptr<PeerSecrets> m_Peers;
    std::shared_ptr<TransportAbs> m_Transport;
    std::shared_ptr<RpcClient> m_Client;
};

} // namespace detail

// The server of the web daemons (run modes 1 and 2): listening on 127.0.0.1 at once.
class ModuleServer : public detail::ModuleBase
{
public:
    // Throws FailedToCreateServer after posting why.
    ModuleServer(std::uint16_t port, const LinkSettings& settings);
};

class ModuleHalyardDaemon final : public ModuleServer
{
public:
    using ModuleServer::ModuleServer;
};

class ModuleHalyardPlusPlus final : public ModuleServer
{
public:
    using ModuleServer::ModuleServer;
};

// The client of a web-server process (run mode 3): connected and past the hello on return, or
// down with the reason posted.
class ModuleHWS final : public detail::ModuleBase
{
public:
    ModuleHWS(std::uint16_t port, const Credentials& credentials, const LinkSettings& settings);
};

} // namespace H2H
