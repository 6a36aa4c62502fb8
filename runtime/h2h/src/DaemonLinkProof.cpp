/*
 * Writes and parses both texts of the exchange and computes the proof that the answer carries. The
 * parsers check form alone, so a parsed proof still has to be compared with Proof for the same id
 * and challenge.
 */
#include <h2h/DaemonLinkProof.h>

namespace H2H::DaemonLink {

namespace {

// Both ends must use the same label, within LabelledMac's 16 bytes.
constexpr char Label[] = "hws-ws";

} // namespace

Digest Proof(const Secret& secret, const Challenge& challenge, std::uint32_t id)
{
    return LabelledMac(secret, Label, challenge, id);
}

std::string ChallengeText(const Challenge& challenge)
{
    // SecretText fits because Challenge and Secret are the same 32-byte array type.
    return ChallengePrefix + Hello::SecretText(challenge);
}

std::optional<Challenge> ParseChallenge(const std::string& text)
{
    const std::string prefix = ChallengePrefix;
    if (text.size() != ChallengeTextSize || text.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    return Hello::ParseHex32(text.substr(prefix.size()));
}

std::string AnswerText(const Credentials& credentials, const Challenge& challenge)
{
    return AnswerPrefix + Hello::IdText(credentials.id) + " " +
           Hello::SecretText(Proof(credentials.secret, challenge, credentials.id));
}

std::optional<Answer> ParseAnswer(const std::string& text)
{
    const std::string prefix = AnswerPrefix;
    // The size test comes first, so index 5 + 8 = 13 exists in the 78 characters.
    if (text.size() != AnswerTextSize || text.compare(0, prefix.size(), prefix) != 0 ||
        text[prefix.size() + 8] != ' ') {
        return std::nullopt;
    }
    const std::string idText = text.substr(prefix.size(), 8);
    // The id parses as the credentials' id does; the zero secret only fills the form.
    const auto id = Hello::ParseCredentials(idText, std::string(64, '0'));
    // Skips 5 + 9 = 14 characters, which leaves the 64 digits.
    const auto proof = Hello::ParseHex32(text.substr(prefix.size() + 9));
    if (!id || !proof) {
        return std::nullopt;
    }
    Answer answer;
    answer.id = id->id;
    answer.proof = *proof;
    return answer;
}

} // namespace H2H::DaemonLink
