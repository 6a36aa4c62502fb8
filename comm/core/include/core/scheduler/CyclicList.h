// The subscribed tags of one direction (read or write), served one per cyclic turn.
#pragma once

#include <core/IOMode.h>
#include <core/scheduler/Timers.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace kc::Scheduler {

// Untimed tags (cycle rate 0) are served in every pass; timed entries at most once per cycle
// rate, their period restarting when the cursor lands on them. The joined sequence is: the due
// timed entries in order, then all untimed tags. Scheduler thread only.
template <class TagRecord> class CyclicList
{
public:
    static constexpr uint32_t NeverDue = std::numeric_limits<uint32_t>::max();

    // bit is IO::CyclicRead or IO::CyclicWrite.
    explicit CyclicList(kc::Core::IO::Mode bit) : m_Bit(bit) {}

    // Takes the subscribed tags that carry the list's bit; timed entries start due.
    bool Update(const std::vector<TagRecord>& subscribed)
    {
        m_Scratch.clear();
        for (const auto& tag : subscribed) {
            if (kc::Core::IO::Has(tag.GetIOMode(), m_Bit)) {
                m_Scratch.push_back(tag);
            }
        }
        m_Untimed.clear();
        m_Timed.clear();
        for (const auto& tag : m_Scratch) {
            if (!tag.GetValue()) {
                continue;
            }
            if (tag.GetCycleRate() == 0) {
                m_Untimed.push_back(tag);
            } else {
                m_Timed.push_back({tag, kc::Core::Timeout(uint32_t{tag.GetCycleRate()} * 1000)});
            }
        }
        Rewind();
        return true;
    }

    bool HasEntries() const { return !m_Untimed.empty() || !m_Timed.empty(); }

    // Serves the entry under the cursor with serve(tag) -> bool and moves on; true when the
    // sequence holds nothing due. served tells whether a tag was served.
    template <class Serve> bool ProcessNext(Serve&& serve, bool* served = nullptr)
    {
        if (served != nullptr) {
            *served = false;
        }
        if (AtEnd()) {
            Rewind();
            if (AtEnd()) {
                return true;
            }
        }
        const TagRecord tag = Current();
        const bool result = serve(tag);
        if (served != nullptr) {
            *served = true;
        }
        Advance();
        if (AtEnd()) {
            Rewind();
        }
        return result;
    }

    // Milliseconds until an entry can be served: 0 when the cursor is on one, NeverDue without
    // entries.
    uint32_t TimeUntilDue() const
    {
        if (!HasEntries()) {
            return NeverDue;
        }
        if (!AtEnd()) {
            return 0;
        }
        uint32_t shortest = NeverDue;
        for (const auto& entry : m_Timed) {
            shortest = std::min(shortest, entry.timeout.Remaining());
        }
        return shortest;
    }

    void Rewind()
    {
        m_InTimed = true;
        m_Index = 0;
        if (!LandOnDueFrom(0)) {
            m_InTimed = false;
            m_Index = 0;
        }
    }

    std::size_t UntimedCount() const { return m_Untimed.size(); }
    std::size_t TimedCount() const { return m_Timed.size(); }

private:
    struct TimedEntry
    {
        TagRecord tag;
        kc::Core::Timeout timeout;
    };

    bool AtEnd() const { return !m_InTimed && m_Index >= m_Untimed.size(); }
    const TagRecord& Current() const
    {
        return m_InTimed ? m_Timed[m_Index].tag : m_Untimed[m_Index];
    }

    // Lands on the first due timed entry from index on, starting its period.
    bool LandOnDueFrom(std::size_t index)
    {
        for (; index < m_Timed.size(); ++index) {
            if (m_Timed[index].timeout.IsExpired()) {
                m_Timed[index].timeout.Start();
                m_Index = index;
                return true;
            }
        }
        return false;
    }

    void Advance()
    {
        if (m_InTimed) {
            if (!LandOnDueFrom(m_Index + 1)) {
                m_InTimed = false;
                m_Index = 0;
            }
            return;
        }
        ++m_Index;
    }

    kc::Core::IO::Mode m_Bit;
    std::vector<TagRecord> m_Untimed;
    std::vector<TimedEntry> m_Timed;
    std::vector<TagRecord> m_Scratch;
    bool m_InTimed = false;
    std::size_t m_Index = 0;
};

} // namespace kc::Scheduler
