// Base of every error message: a class, a number and one text per language.
#pragma once

#include <error/Types.h>
#include <error/export.h>

#include <util/Mutex.h>

#include <map>
#include <string>

namespace kc::Error {

namespace detail {
class Manager;
}

class KC_ERROR_EXPORT MessageAbs
{
public:
    // Concrete messages pass their class and NoECN; the manager numbers them when they are added.
    MessageAbs(ECL ecl, int ecn);
    virtual ~MessageAbs();
    MessageAbs(const MessageAbs&) = delete;
    MessageAbs& operator=(const MessageAbs&) = delete;

    // Keeps the first text given for a language; later ones are ignored.
    void AddMessage(Language::Code language, const std::string& text);
    // The text for the language, else the one for Language::Default, else a fixed notice. A copy:
    // a prefix may be added from another thread at any time.
    std::string GetMessageW(Language::Code language) const;
    std::string GetMessageW() const { return GetMessageW(Language::Default); }
    std::string GetMessage(Language::Code language) const { return GetMessageW(language); }
    std::string GetMessage() const { return GetMessageW(); }

    ECL GetECL() const { return m_ECL; }
    int GetECN() const;

    // Puts "prefix: " in front of every text; an empty prefix changes nothing.
    void AddPrefix(const std::string& prefix);

private:
    friend class detail::Manager;
    void SetECN(int ecn);

    const ECL m_ECL;
    mutable Tiller::Utility::Mutex m_TextMutex;
    std::map<Language::Code, std::string> m_Texts;
    mutable Tiller::Utility::Mutex m_ECNMutex;
    int m_ECN;
};

} // namespace kc::Error
