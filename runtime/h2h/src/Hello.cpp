/*
 * Makes and checks the proofs by which the two ends of a link show that they hold the same secret
 * without sending it. A proof is an HMAC-SHA256 over a label, random bytes and the client id.
 * NewCredentials draws an id and a secret, IdText and SecretText write them as hex, and
 * ParseCredentials reads them back. PeerSecrets keeps the secrets by id under one lock and accepts
 * an id once until it is added again.
 */
#include <h2h/Hello.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace H2H {

namespace {

// The labels keep the proofs apart: with the same secret, random bytes and id, a client's proof
// does not pass as a server's.
constexpr char ClientLabel[] = "h2h-hello";
constexpr char ServerLabel[] = "h2h-server";
constexpr char DaemonLinkLabel[] = "hws-ws";

Digest Mac(const Secret& secret, const char* label, const Challenge& random, std::uint32_t id)
{
    // Room for a label of up to 16 bytes, 32 random bytes and the id. The parts follow each other
    // without gaps, so with the 9 characters of ClientLabel 9 + 32 + 4 = 45 bytes are hashed.
    std::array<std::uint8_t, 16 + 32 + 4> message{};
    const std::size_t labelSize = std::strlen(label);
    std::memcpy(message.data(), label, labelSize);
    std::memcpy(message.data() + labelSize, random.data(), random.size());
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first on any machine, so that both ends hash the same bytes: id 0x01020304
        // gives 04 03 02 01.
        message[labelSize + random.size() + i] = static_cast<std::uint8_t>(id >> (8 * i));
    }
    Digest digest{};
    unsigned int size = 0;
    if (HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), message.data(),
             labelSize + random.size() + 4, digest.data(), &size) == nullptr ||
        size != digest.size()) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    OPENSSL_cleanse(message.data(), message.size());
    return digest;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

namespace Hello {

Digest ClientProof(const Secret& secret, const Challenge& challenge, std::uint32_t id)
{
    return Mac(secret, ClientLabel, challenge, id);
}

Digest DaemonLinkProof(const Secret& secret, const Challenge& challenge, std::uint32_t id)
{
    return Mac(secret, DaemonLinkLabel, challenge, id);
}

Digest ServerProof(const Secret& secret, const Challenge& nonce, std::uint32_t id)
{
    return Mac(secret, ServerLabel, nonce, id);
}

bool SameDigest(const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
    return CRYPTO_memcmp(a, b, size) == 0;
}

void FillRandom(std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from done until the whole range is filled.
        const ssize_t got = getrandom(data + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        done += static_cast<std::size_t>(got);
    }
}

Credentials NewCredentials()
{
    Credentials credentials;
    std::uint8_t id[4];
    FillRandom(id, sizeof id);
    credentials.id = static_cast<std::uint32_t>(id[0]) | static_cast<std::uint32_t>(id[1]) << 8 |
                     static_cast<std::uint32_t>(id[2]) << 16 |
                     static_cast<std::uint32_t>(id[3]) << 24;
    FillRandom(credentials.secret.data(), credentials.secret.size());
    return credentials;
}

std::string IdText(std::uint32_t id)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(8, '0');
    // Filled from the last digit back, so leading zeros stay: 0x1a2b becomes 00001a2b, the eight
    // digits that ParseCredentials asks for.
    for (int i = 7; i >= 0; --i, id >>= 4) {
        text[i] = digits[id & 0xF];
    }
    return text;
}

std::string SecretText(const Secret& secret)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(secret.size() * 2);
    for (std::uint8_t byte : secret) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::optional<Credentials> ParseCredentials(const std::string& idText,
                                            const std::string& secretText)
{
    if (idText.size() != 8 || secretText.size() != 64) {
        return std::nullopt;
    }
    Credentials credentials;
    for (char c : idText) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // Eight digits shift in 32 bits, so nothing of the id's starting value is left.
        credentials.id = credentials.id << 4 | static_cast<std::uint32_t>(digit);
    }
    for (std::size_t i = 0; i < credentials.secret.size(); ++i) {
        const int high = HexDigit(secretText[2 * i]);
        const int low = HexDigit(secretText[2 * i + 1]);
        // The secret is taken only in the lowercase form that SecretText writes. The digits a and
        // 5 give 10 << 4 | 5 = 165, which is 0xa5.
        if (high < 0 || low < 0 || std::isupper(static_cast<unsigned char>(secretText[2 * i])) ||
            std::isupper(static_cast<unsigned char>(secretText[2 * i + 1]))) {
            return std::nullopt;
        }
        credentials.secret[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return credentials;
}

} // namespace Hello

void PeerSecrets::Add(std::uint32_t id, const Secret& secret)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Secrets[id] = secret;
    // Adding an id again lets it be accepted once more.
    m_Used.erase(id);
}

void PeerSecrets::Remove(std::uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = m_Secrets.find(id);
    if (found != m_Secrets.end()) {
        // Overwritten before the erase, since freed memory may keep its contents. A used id stays
        // marked, so Check goes on answering UsedId for it.
        OPENSSL_cleanse(found->second.data(), found->second.size());
        m_Secrets.erase(found);
    }
}

// The proof must point to as many bytes as a Digest holds. The secret is written only on Accepted,
// and a wrong proof does not use up the id.
PeerSecrets::Verdict PeerSecrets::Check(std::uint32_t id, const Challenge& challenge,
                                        const std::uint8_t* proof, Secret& secret)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Used.count(id) != 0) {
        return Verdict::UsedId;
    }
    auto found = m_Secrets.find(id);
    if (found == m_Secrets.end()) {
        return Verdict::UnknownId;
    }
    const Digest expected = Hello::ClientProof(found->second, challenge, id);
    if (!Hello::SameDigest(expected.data(), proof, expected.size())) {
        return Verdict::WrongProof;
    }
    m_Used.insert(id);
    secret = found->second;
    return Verdict::Accepted;
}

const char* VerdictText(PeerSecrets::Verdict verdict)
{
    switch (verdict) {
    case PeerSecrets::Verdict::Accepted:
        return "accepted";
    case PeerSecrets::Verdict::UnknownId:
        return "unknown client id";
    case PeerSecrets::Verdict::UsedId:
        return "client id already used";
    case PeerSecrets::Verdict::WrongProof:
        return "wrong proof";
    }
    return "refused";
}

} // namespace H2H
