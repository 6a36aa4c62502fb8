// The link module of a process as the start-up and the other modules see it.
#pragma once

#include <h2h/Hello.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace H2H {

class RpcClient;

class ModuleAbs
{
public:
    virtual ~ModuleAbs() = default;
    virtual void SetRpcResponseTimeout(int ms) = 0;
    // Halyard.ini H2H.MaxMessageSize; set before the link starts.
    virtual void SetMaxMessageSize(std::size_t bytes) = 0;
    // Server: the port in use; client: the daemon's port; 0 without a link.
    virtual std::uint16_t GetPort() const = 0;
    // The web-server processes a daemon accepts: whoever starts one registers its id and secret
    // first. Nothing where the mode has no server.
    virtual void AddPeer(std::uint32_t id, const Secret& secret) = 0;
    virtual void RemovePeer(std::uint32_t id) = 0;
    // Null where the mode has no link.
    virtual std::shared_ptr<RpcClient> GetRpcClient() const = 0;
};

} // namespace H2H
