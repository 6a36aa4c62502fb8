// The web-server process's connection to its web daemon, as the application state uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace WebInterface {

struct DaemonMessage
{
    uint32_t kind = 0; // 2 for the application-state messages
    std::vector<uint8_t> payload;
};

class DaemonClientAbs
{
public:
    virtual ~DaemonClientAbs() = default;

    // Sends on the established connection; dropped when there is none.
    virtual void Send(const DaemonMessage& message) = 0;
    // Runs the connection's network service for up to the time; false when the connection failed
    // (it is then dropped) or there is none. Reply handlers run inside this call.
    virtual bool Service(uint32_t milliseconds) = 0;
    // Called with the text after "APP_STATE:" of a reply from the daemon; replaces the previous.
    virtual void SetReplyHandler(std::function<void(const std::string&)> handler) = 0;
};

} // namespace WebInterface
