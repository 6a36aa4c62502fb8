// The web-server process's link object: the daemon's first texts ("CHALLENGE ", "PEER: ") are
// handled here, every other message goes to the client's message handler.
#pragma once

#include <hws/DaemonContext.h>

#include <h2h/Hello.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace WebInterface {

class DaemonConnection
{
public:
    using MessageHandler = std::function<void(const WebMessage&)>;
    using PeerHandler = std::function<void(const std::string&)>;

    // Without credentials the daemon's challenge goes unanswered and the daemon closes the link.
    DaemonConnection(std::string path, uint16_t port, std::optional<H2H::Credentials> credentials);
    ~DaemonConnection();

    // Creates the library context and starts connecting; false when that fails.
    bool Open();

    void SetMessageHandler(MessageHandler handler) { m_OnMessage = std::move(handler); }
    void SetPeerHandler(PeerHandler handler) { m_OnPeer = std::move(handler); }
    const std::string& GetPeer() const { return m_Peer; }

    bool Service(uint32_t ms) { return m_Context.Service(ms); }
    bool HasPendingOutput() const { return m_Context.HasPendingOutput(); }
    void SendPong() { m_Context.SendPong(); }
    void Send(WebMessage message) { m_Context.Send(std::move(message)); }
    void ResetActivity() { m_Context.ResetActivity(); }
    void SetInactivityTimeout(uint32_t seconds) { m_Context.SetInactivityTimeout(seconds); }
    DaemonContext::LinkState GetLinkState() const { return m_Context.GetLinkState(); }
    void SetReady() { m_Context.SetReady(); }

    // "AUTH " + the id as 8 hexadecimal digits + " " + the proof in 64; empty when the challenge
    // is not 64 hexadecimal digits.
    static std::string AnswerChallenge(const H2H::Credentials& credentials,
                                       const std::string& challengeHex);

private:
    void OnMessage(const WebMessage& message);

    std::string m_Path;
    uint16_t m_Port;
    std::optional<H2H::Credentials> m_Credentials;
    MessageHandler m_OnMessage;
    PeerHandler m_OnPeer;
    std::string m_Peer;
    bool m_Answered = false;
    bool m_PeerSeen = false;
    DaemonContext m_Context;
};

} // namespace WebInterface
