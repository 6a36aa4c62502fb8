// The link's own hello (service 0): the daemon proves nothing to a stranger and trusts only a
// web-server process that answers its challenge with the secret the daemon handed it at start.
//
// Server -> client: challenge, 32 random bytes.
// Client -> server: client id (uint32 LE), HMAC-SHA256(secret, "h2h-hello" | challenge | id),
//                   a 32-byte client nonce.
// Server -> client: HMAC-SHA256(secret, "h2h-server" | nonce | id).
// Every hello frame carries the token NoReply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace H2H {

using Secret = std::array<std::uint8_t, 32>;
using Digest = std::array<std::uint8_t, 32>;
using Challenge = std::array<std::uint8_t, 32>;

// What a web-server process is started with.
struct Credentials
{
    std::uint32_t id = 0;
    Secret secret{};
};

// HMAC-SHA256(secret, label | random | id as 4 bytes little-endian); the label keeps the proofs
// of different exchanges apart, so that no answer of one serves another. Label at most 16 bytes.
Digest LabelledMac(const Secret& secret, const char* label, const Challenge& random,
                   std::uint32_t id);

namespace Hello {

constexpr std::size_t ChallengeSize = 32;
constexpr std::size_t AnswerSize = 4 + 32 + 32;
constexpr std::size_t ServerProofSize = 32;
// The most a header may announce before its connection has proved itself.
constexpr std::size_t MaxUnauthenticatedPayload = 96;

Digest ClientProof(const Secret& secret, const Challenge& challenge, std::uint32_t id);
Digest ServerProof(const Secret& secret, const Challenge& nonce, std::uint32_t id);
// The web-server process's answer on the daemon's WebSocket link:
// HMAC-SHA256(secret, "hws-ws" | challenge | id), a label of its own so that neither this proof
// nor the link's hello serves the other.
// Constant time whatever the contents.
bool SameDigest(const std::uint8_t* a, const std::uint8_t* b, std::size_t size);

// Fills the range from getrandom; throws std::system_error when the system gives nothing.
void FillRandom(std::uint8_t* data, std::size_t size);
Credentials NewCredentials();

// The id as 8 hexadecimal digits and the secret as 64 lowercase ones, as the environment of a
// web-server process carries them.
std::string IdText(std::uint32_t id);
std::string SecretText(const Secret& secret);
// 64 hexadecimal digits of either case as 32 bytes; empty for anything else.
std::optional<Challenge> ParseHex32(const std::string& text);
// Empty unless both texts have exactly that form.
std::optional<Credentials> ParseCredentials(const std::string& idText,
                                            const std::string& secretText);

} // namespace Hello

// The secrets of the web-server processes that a daemon started; each id is accepted once.
class PeerSecrets
{
public:
    enum class Verdict
    {
        Accepted,
        UnknownId,
        UsedId,
        WrongProof,
    };

    void Add(std::uint32_t id, const Secret& secret);
    void Remove(std::uint32_t id);
    // Accepted marks the id used; the secret of an accepted id is given back for the server's
    // own proof.
    Verdict Check(std::uint32_t id, const Challenge& challenge, const std::uint8_t* proof,
                  Secret& secret);

private:
    std::mutex m_Lock;
    std::map<std::uint32_t, Secret> m_Secrets;
    std::set<std::uint32_t> m_Used;
};

const char* VerdictText(PeerSecrets::Verdict verdict);

} // namespace H2H
