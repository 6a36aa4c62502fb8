#include <hws/DaemonConnection.h>

#include <services/LogSetup.h>

#include <openssl/crypto.h>

namespace WebInterface {
namespace {

constexpr const char* ChallengePrefix = "CHALLENGE ";
constexpr const char* PeerPrefix = "PEER: ";

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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
    H2H::Challenge challenge{};
    if (challengeHex.size() != 2 * challenge.size())
        return {};
    for (size_t i = 0; i < challenge.size(); ++i) {
        const int high = HexValue(challengeHex[2 * i]), low = HexValue(challengeHex[2 * i + 1]);
        if (high < 0 || low < 0)
            return {};
        challenge[i] = static_cast<uint8_t>(high << 4 | low);
    }
    const H2H::Digest proof =
        H2H::Hello::DaemonLinkProof(credentials.secret, challenge, credentials.id);
    static const char Digits[] = "0123456789abcdef";
    std::string answer = "AUTH " + H2H::Hello::IdText(credentials.id) + " ";
    for (uint8_t byte : proof) {
        answer += Digits[byte >> 4];
        answer += Digits[byte & 0x0F];
    }
    return answer;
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
            m_Peer = text.substr(std::string(PeerPrefix).size());
            if (m_OnPeer)
                m_OnPeer(m_Peer);
            return;
        }
    }
    if (m_OnMessage)
        m_OnMessage(message);
}

} // namespace WebInterface
