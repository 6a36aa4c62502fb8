/*
 * Holds a message's texts by language and its number, with separate mutexes, so reading the number
 * never waits for work on the texts.
 */
#include "error/MessageAbs.h"

namespace kc::Error {

MessageAbs::MessageAbs(ECL ecl, int ecn) : m_ECL(ecl), m_ECN(ecn) {}

MessageAbs::~MessageAbs() = default;

void MessageAbs::AddMessage(Language::Code language, const std::string& text)
{
    Tiller::Utility::ScopedCriticalSection lock(m_TextMutex);
    m_Texts.emplace(language, text);
}

std::string MessageAbs::GetMessageW(Language::Code language) const
{
    Tiller::Utility::ScopedCriticalSection lock(m_TextMutex);
    auto found = m_Texts.find(language);
    if (found == m_Texts.end()) {
        found = m_Texts.find(Language::Default);
    }
    // Reached without a text only when neither the requested nor the default language has one; the
    // caller then gets a fixed sentence instead of an exception.
    if (found == m_Texts.end()) {
        return "Error message not defined in requested language nor in default language!";
    }
    return found->second;
}

int MessageAbs::GetECN() const
{
    Tiller::Utility::ScopedCriticalSection lock(m_ECNMutex);
    return m_ECN;
}

void MessageAbs::SetECN(int ecn)
{
    Tiller::Utility::ScopedCriticalSection lock(m_ECNMutex);
    m_ECN = ecn;
}

void MessageAbs::AddPrefix(const std::string& prefix)
{
    if (prefix.empty()) {
        return;
    }
    Tiller::Utility::ScopedCriticalSection lock(m_TextMutex);
    // Changes the texts present now, in every language. Prefixes stack: A and then B turn "text"
    // into "B: A: text".
    for (auto& [language, text] : m_Texts) {
        text.insert(0, prefix + ": ");
    }
}

} // namespace kc::Error
