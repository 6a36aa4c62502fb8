// The communication emulation of the web modes: the daemons serve the web-server processes'
// requests on their own communications, a web-server process forwards its communications'
// requests to its daemon.
#pragma once

#include <app/CoreModule.h>
#include <commemul/RequestClient.h>
#include <commemul/RequestService.h>

#include <memory>

namespace CommEmulH2H {

// Run modes 1 and 2.
class ModuleHalyardDaemon final : public Tiller::Core::ModuleBase
{
public:
    ModuleHalyardDaemon(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<TagIdsAbs> tagIds)
        : m_Side(std::move(client), std::move(tagIds))
    {}

private:
    Rpc::DaemonSide m_Side;
};

// Run mode 3: its request client is the "Io" object of every emulated communication.
class ModuleHWS final : public Tiller::Core::ModuleBase
{
public:
    ModuleHWS(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<TagIdsAbs> tagIds)
        : m_Side(std::move(client), std::move(tagIds))
    {}

    std::shared_ptr<Rpc::IOAbs> GetIO() const { return m_Side.GetRequestClient(); }
    const std::shared_ptr<Rpc::RequestClient>& GetRequestClient() const
    {
        return m_Side.GetRequestClient();
    }

private:
    Rpc::ClientSide m_Side;
};

} // namespace CommEmulH2H
