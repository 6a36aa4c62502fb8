// Folds a flood of alike log lines (strangers refused at a door, failed logins) into a few: the
// first lines of a spell are written one by one, the rest only counted, and one line a period
// tells how many were held back and from how many addresses. A whole period without any ends the
// spell: the next ones are written again. Not locked: its owner keeps it on one thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>

namespace Tiller::Utility {

class LogFold
{
public:
    using Clock = std::chrono::steady_clock;

    // What a summary line reports: the occurrences held back since the last one and the
    // addresses they came from (at least that many when manyAddresses is set).
    struct Folded
    {
        std::size_t count = 0;
        std::size_t addresses = 0;
        bool manyAddresses = false;
    };

    struct Verdict
    {
        // Whether this occurrence's own line is to be written.
        bool write = false;
        // A summary that fell due before this occurrence; to be written first.
        std::optional<Folded> summary;
    };

    static constexpr std::size_t DefaultFirstLines = 5;
    static constexpr std::size_t DefaultAddressLimit = 1024;

    explicit LogFold(std::size_t firstLines = DefaultFirstLines,
                     Clock::duration period = std::chrono::minutes(1),
                     std::size_t addressLimit = DefaultAddressLimit);

    // Counts one occurrence from address at now.
    Verdict Note(const std::string& address, Clock::time_point now);
    // The summary due at now, if one is: nothing before the period has passed, nor when nothing
    // was held back.
    std::optional<Folded> Due(Clock::time_point now);
    // When the next summary falls due; nothing while nothing is held back.
    std::optional<Clock::time_point> NextDue() const;
    // What is held back, at once (the end of a run).
    std::optional<Folded> Flush();

    // "1 address", "3 addresses", "at least 1024 addresses": for the caller's summary line.
    static std::string AddressesText(const Folded& folded);

private:
    void EndPeriodsBefore(Clock::time_point now, std::optional<Folded>& summary);
    Folded TakeHeld();

    std::size_t m_FirstLines;
    Clock::duration m_Period;
    std::size_t m_AddressLimit;
    // Lines written in the current spell; the spell's current period ends at m_PeriodEnd.
    std::size_t m_Written = 0;
    bool m_InSpell = false;
    Clock::time_point m_PeriodEnd{};
    std::size_t m_Held = 0;
    std::unordered_set<std::string> m_Addresses;
    bool m_ManyAddresses = false;
};

} // namespace Tiller::Utility
