// A driver's handle for publishing its error messages with the communication's name in front.
#pragma once

#include <error/export.h>

#include <util/Mutex.h>

#include <string>

namespace kc::Error {

class KC_ERROR_EXPORT Proxy
{
public:
    explicit Proxy(std::string prefix = {}, bool publishingEnabled = true)
        : m_Prefix(std::move(prefix)), m_PublishingEnabled(publishingEnabled)
    {}

    void SetPrefix(const std::string& prefix)
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
        m_Prefix = prefix;
    }
    std::string GetPrefix() const
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
        return m_Prefix;
    }
    void EnablePublishing(bool enabled)
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
        m_PublishingEnabled = enabled;
    }
    bool IsPublishingEnabled() const
    {
        Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
        return m_PublishingEnabled;
    }

    // While publishing is enabled: prefixes the stored message and publishes it (which takes it
    // out of the store). Disabled: nothing happens and the message stays stored.
    void Publish(int ecn) const;
    // Puts the prefix in front of the stored message's texts; nothing for an empty prefix.
    void AddPrefixToMessage(int ecn) const;

private:
    std::string m_Prefix;
    mutable Tiller::Utility::Mutex m_Mutex;
    bool m_PublishingEnabled;
};

} // namespace kc::Error
