// How a web-server process proves on the daemon-link WebSocket that the daemon started it for
// the browser it waits with: the daemon sends "CHALLENGE " + 64 hexadecimal digits (32 random
// bytes), the process answers "AUTH " + its id (8 hexadecimal digits) + " " +
// HMAC-SHA256(secret, "hws-ws" | challenge | id) in 64 hexadecimal digits. The label differs from
// the link hello's, so neither proof serves the other.
#pragma once

#include <h2h/Hello.h>

#include <optional>
#include <string>

namespace H2H::DaemonLink {

constexpr const char* ChallengePrefix = "CHALLENGE ";
constexpr const char* AnswerPrefix = "AUTH ";
constexpr std::size_t ChallengeTextSize = 10 + 64;
constexpr std::size_t AnswerTextSize = 5 + 8 + 1 + 64;

Digest Proof(const Secret& secret, const Challenge& challenge, std::uint32_t id);

// "CHALLENGE " + the challenge in hexadecimal.
std::string ChallengeText(const Challenge& challenge);
// The challenge of a "CHALLENGE " text; empty for any other text.
std::optional<Challenge> ParseChallenge(const std::string& text);

// The process's answer to the challenge with its launch credentials.
std::string AnswerText(const Credentials& credentials, const Challenge& challenge);

struct Answer
{
    std::uint32_t id = 0;
    Digest proof{};
};
// The id and proof of an "AUTH " text; empty for any other text.
std::optional<Answer> ParseAnswer(const std::string& text);

} // namespace H2H::DaemonLink
