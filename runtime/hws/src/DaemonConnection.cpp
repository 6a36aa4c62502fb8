/*
 * Handles the opening exchange on the link to the daemon and passes later traffic to the owner's
 * handler. Open starts the link through m_Context, whose message callback leads into OnMessage;
 * there a challenge is answered with the launch credentials, the peer text is stored and reported,
 * and other messages are forwarded. The flags m_Answered and m_PeerSeen let each of the first two
 * steps happen at most once per object.
 */
#include <hws/DaemonConnection.h>

#include <h2h/DaemonLinkProof.h>
#include <services/LogSetup.h>

#include <openssl/crypto.h>

namespace WebInterface {
namespace {

constexpr const char* ChallengePrefix = "CHALLENGE ";
constexpr const char* PeerPrefix = "PEER: ";

bool StartsWith(const std::string& text, const char* prefix)
{
    // With position 0, rfind can match only at the start, so the rest of the text is not searched.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

DaemonConnection::DaemonConnection(std::string path, uint16_t port,
                                   std::optional<H2H::Credentials> credentials)
    : m_Path(std::move(path)), m_Port(port), m_Credentials(credentials),
      m_Context([this](const WebMessage& message) { OnMessage(message); })
{
    HALYARD_LOG(kc::Logger::Log::Info, "WebVisu") << "New connection!" << std::endl;
}

DaemonConnection::~DaemonConnection()
{
    // A plain memset of memory about to be released may be optimized away; OPENSSL_cleanse is not.
    if (m_Credentials)
        OPENSSL_cleanse(m_Credentials->secret.data(), m_Credentials->secret.size());
}

bool DaemonConnection::Open()
{
    return m_Context.Connect(m_Path, m_Port);
}

std::string DaemonConnection::AnswerChallenge(const H2H::Credentials& credentials,
                                              const std::string& challengeHex)
{
    // ParseChallenge takes the text with its prefix, so the prefix that OnMessage cut off is put
    // back. A challenge that does not parse gives an empty string, which OnMessage reports as
    // malformed.
    const std::optional<H2H::Challenge> challenge =
        H2H::DaemonLink::ParseChallenge(H2H::DaemonLink::ChallengePrefix + challengeHex);
    return challenge ? H2H::DaemonLink::AnswerText(credentials, *challenge) : std::string();
}

void DaemonConnection::OnMessage(const WebMessage& message)
{
    if (message.kind == WebMessage::Text) {
        const std::string text(message.data.begin(), message.data.end());
        if (StartsWith(text, ChallengePrefix)) {
            // One answer per link: a second challenge would let a relayed browser text ask the
            // process to sign for it.
            if (m_Answered)
                return;
            // Set before the checks below, so an attempt without credentials or with a malformed
            // challenge also uses up the one answer.
            m_Answered = true;
            if (!m_Credentials) {
                HALYARD_LOG(kc::Logger::Log::Warning, "WebVisu")
                    << "No launch credentials: the daemon's challenge is not answered" << std::endl;
                return;
            }
            const std::string answer =
                AnswerChallenge(*m_Credentials, text.substr(std::string(ChallengePrefix).size()));
            if (answer.empty()) {
                HALYARD_LOG(kc::Logger::Log::Warning, "WebVisu")
                    << "The daemon's challenge is malformed" << std::endl;
                return;
            }
            m_Context.SendText(answer);
            return;
        }
        // Only the daemon's first text names the peer; a later one is the browser's.
        if (StartsWith(text, PeerPrefix) && !m_PeerSeen) {
            m_PeerSeen = true;
            // For "PEER: abc" the stored peer is "abc".
            m_Peer = text.substr(std::string(PeerPrefix).size());
            if (m_OnPeer)
                m_OnPeer(m_Peer);
            return;
        }
    }
    // Binary messages come straight here, whatever bytes they begin with.
    if (m_OnMessage)
        m_OnMessage(message);
}

} // namespace WebInterface
