#include <services/LogFold.h>

namespace Tiller::Utility {

LogFold::LogFold(std::size_t firstLines, Clock::duration period, std::size_t addressLimit)
    : m_FirstLines(firstLines), m_Period(period), m_AddressLimit(addressLimit)
{}

LogFold::Verdict LogFold::Note(const std::string& address, Clock::time_point now)
{
    Verdict verdict;
    EndPeriodsBefore(now, verdict.summary);
    if (!m_InSpell) {
        m_InSpell = true;
        m_Written = 0;
        m_PeriodEnd = now + m_Period;
    }
    if (m_Written < m_FirstLines) {
        ++m_Written;
        verdict.write = true;
        return verdict;
    }
    ++m_Held;
    if (m_Addresses.size() < m_AddressLimit) {
        m_Addresses.insert(address);
    } else if (m_Addresses.count(address) == 0) {
        m_ManyAddresses = true;
    }
    return verdict;
}

std::optional<LogFold::Folded> LogFold::Due(Clock::time_point now)
{
    std::optional<Folded> summary;
    EndPeriodsBefore(now, summary);
    return summary;
}

std::optional<LogFold::Clock::time_point> LogFold::NextDue() const
{
    if (m_Held == 0) {
        return std::nullopt;
    }
    return m_PeriodEnd;
}

std::optional<LogFold::Folded> LogFold::Flush()
{
    if (m_Held == 0) {
        return std::nullopt;
    }
    return TakeHeld();
}

std::string LogFold::AddressesText(const Folded& folded)
{
    std::string text = folded.manyAddresses ? "at least " : "";
    text += std::to_string(folded.addresses);
    text += folded.addresses == 1 && !folded.manyAddresses ? " address" : " addresses";
    return text;
}

// A period that ends with occurrences held back gives their summary and the spell goes on; a
// period that ends without any ends the spell.
void LogFold::EndPeriodsBefore(Clock::time_point now, std::optional<Folded>& summary)
{
    if (!m_InSpell || now < m_PeriodEnd) {
        return;
    }
    if (m_Held == 0) {
        m_InSpell = false;
        return;
    }
    summary = TakeHeld();
    m_PeriodEnd += m_Period;
    if (now >= m_PeriodEnd) {
        m_InSpell = false;
    }
}

LogFold::Folded LogFold::TakeHeld()
{
    Folded folded{m_Held, m_Addresses.size(), m_ManyAddresses};
    m_Held = 0;
    m_Addresses.clear();
    m_ManyAddresses = false;
    return folded;
}

} // namespace Tiller::Utility
