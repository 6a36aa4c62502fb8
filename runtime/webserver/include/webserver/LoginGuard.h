// What stands between a password guesser and a visualisation: a growing wait before each further
// login attempt of an address that failed, a lock-out after many failures, and log lines that
// fold the failures of an address into one a minute.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace WebInterface {

struct LoginRule
{
    // Failed attempts that are answered without a wait.
    std::uint32_t freeAttempts = 3;
    // The first wait; it doubles with every further failure up to the longest.
    std::uint32_t firstDelayMs = 1000;
    std::uint32_t longestDelayMs = 30000;
    // After this many failures in a row (0: never) every attempt is refused unchecked for the
    // lock-out time; each further failure after it locks again.
    std::uint32_t lockoutAfter = 20;
    std::uint32_t lockoutMs = 300000;
};

// Keyed by address and visualisation; times in 32-bit millisecond ticks.
class LoginThrottle
{
public:
    // Failures of a key that has been quiet this long are forgotten.
    static constexpr std::uint32_t ForgetAfterMs = 3600000;
    // The table never holds more keys: the quietest goes first.
    static constexpr std::size_t MaxKeys = 4096;

    enum class Verdict
    {
        Check,   // check the password after waitMs (0: at once)
        Refused, // answered unchecked: locked out, or an attempt of the key is still waiting
    };
    struct Decision
    {
        Verdict verdict = Verdict::Check;
        std::uint32_t waitMs = 0;
    };

    explicit LoginThrottle(LoginRule rule = {}) : m_Rule(rule) {}

    // An attempt arrives; with Check it counts as waiting until Failed, Succeeded or Dropped.
    Decision Admit(const std::string& key, std::uint32_t now);
    void Failed(const std::string& key, std::uint32_t now);
    // A right password: the key starts afresh.
    void Succeeded(const std::string& key);
    // The waiting attempt's connection went before it was checked.
    void Dropped(const std::string& key);
    std::size_t Size() const { return m_Keys.size(); }

private:
    struct Entry
    {
        std::uint32_t failures = 0;
        std::uint32_t notBefore = 0; // no check before this tick
        std::uint32_t lastFailure = 0;
        bool waiting = false;
    };

    void Prune(std::uint32_t now);

    LoginRule m_Rule;
    std::map<std::string, Entry> m_Keys;
};

// Warning lines that repeat: the first of a key is written at once, the further ones of the
// following minute as one line with their count once that minute has passed.
class WarningFold
{
public:
    static constexpr std::uint32_t WindowMs = 60000;
    // Beyond this many different lines in a minute, new ones are counted under one line.
    static constexpr std::size_t MaxLines = 1024;
    static constexpr const char* OverflowLine = "Further warnings of the web server's kind";

    // True when the line is to be written now; else it is counted.
    bool Note(const std::string& line, std::uint32_t now);
    // The lines whose minute has passed with the number of repeats they stand for; keys without
    // repeats are forgotten.
    std::vector<std::pair<std::string, std::uint32_t>> Due(std::uint32_t now);
    std::size_t Size() const { return m_Lines.size(); }

private:
    struct Entry
    {
        std::uint32_t since = 0;
        std::uint32_t repeats = 0;
    };
    std::map<std::string, Entry> m_Lines;
};

} // namespace WebInterface
