// The application state of a web-server process, kept at its web daemon.
#pragma once

#include "app/AppState.h"

#include <cstdint>
#include <string>

namespace WebInterface {
class DaemonClientAbs;
}

// Stores by sending the INI text (lines ended by "\n") under the name; fetches by asking the
// daemon and waiting for its answer at most the response time-out. After a fetch that failed or
// timed out nothing is sent until a fetch succeeds, so the daemon keeps the state it holds.
// Never saves at destruction.
class AppStateWeb final : public AppState
{
public:
    static constexpr uint32_t StoreMessage = 22;
    static constexpr uint32_t FetchMessage = 23;
    static constexpr uint32_t MessageKind = 2;

    AppStateWeb(std::string name, WebInterface::DaemonClientAbs& client);
    ~AppStateWeb() override;

    // The longest wait for the daemon's answer to a fetch (H2H.RpcResponseTimeout).
    void SetResponseTimeout(uint32_t milliseconds) { m_ResponseTimeoutMs = milliseconds; }
    void OnReply(const std::string& text);

protected:
    bool StoreText() override;
    bool FetchText(std::ostream& text) override;

private:
    bool m_ReplyReceived = false;
    // Set by a failed fetch: the store of the defaults that follows it is left out.
    bool m_KeepStoredState = false;
    std::string m_ReplyText;
    std::string m_Name;
    WebInterface::DaemonClientAbs& m_Client;
    uint32_t m_ResponseTimeoutMs = 1000;
};
