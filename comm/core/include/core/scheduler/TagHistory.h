// Throttles the error reports of each tag to one per refresh time.
#pragma once

#include <error/Proxy.h>
#include <platform/Clock.h>

#include <cstdint>
#include <map>
#include <memory>

namespace kc::Scheduler {

// Used on the scheduler thread only. Tags are keyed by the identity of their value list.
template <class TagRecord> class TagHistory
{
public:
    static constexpr uint32_t DefaultRefreshTime = 5000;

    explicit TagHistory(const kc::Error::Proxy& errorProxy) : m_ErrorProxy(&errorProxy) {}

    void SetRefreshTime(uint32_t ms) { m_RefreshTime = ms; }
    uint32_t GetRefreshTime() const { return m_RefreshTime; }

    // Drops the entries older than the refresh time.
    void ExpireOld()
    {
        const uint32_t now = Platform::Clock().TickMs();
        for (auto entry = m_Entries.begin(); entry != m_Entries.end();) {
            entry = now - entry->second > m_RefreshTime ? m_Entries.erase(entry) : std::next(entry);
        }
    }

    // True (and stamped now) for a tag not reported within the refresh time.
    bool ShouldReport(const TagRecord& tag)
    {
        const uint32_t now = Platform::Clock().TickMs();
        auto [entry, inserted] = m_Entries.try_emplace(tag.GetValue(), now);
        if (inserted) {
            return true;
        }
        if (now - entry->second <= m_RefreshTime) {
            return false;
        }
        entry->second = now;
        return true;
    }

    bool ExpireAndCheck(const TagRecord& tag)
    {
        ExpireOld();
        return ShouldReport(tag);
    }

    const kc::Error::Proxy& ErrorProxy() const { return *m_ErrorProxy; }
    std::size_t Size() const { return m_Entries.size(); }

private:
    using Key = typename TagRecord::Value;
    std::map<Key, uint32_t, std::owner_less<Key>> m_Entries;
    uint32_t m_RefreshTime = DefaultRefreshTime;
    const kc::Error::Proxy* m_ErrorProxy;
};

} // namespace kc::Scheduler
