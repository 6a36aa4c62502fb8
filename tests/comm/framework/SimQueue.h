// A message queue for driving the runner loop on the test thread in fake time: waits advance
// the fake clock, scripted messages arrive at fake ticks, and a stop message ends the script.
#pragma once

#include <core/scheduler/Queue.h>

#include <support/ManualClock.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Halyard::Test {

// Offers the queue operations the runner loop uses, on top of a real queue. Pushed messages go
// straight into that queue, while scripted ones and the stop message are held back until Deliver
// finds their tick reached.
class SimQueue
{
public:
    using MessagePtr = kc::Scheduler::MultiQueue::Message::Ptr;

    // One entry per waiting call, noted even if a message was ready at once.
    struct Wait
    {
        uint32_t tick;
        uint32_t ms; // UINT32_MAX: without limit
    };

    // The stop message arrives at endTick.
    SimQueue(ManualClock& clock, uint32_t endTick)
        : m_Clock(&clock), m_End(endTick), m_Real(std::make_unique<kc::Utility::TS::Queue>())
    {}

    void Push(const MessagePtr& message) { m_Real->Push(message); }
    // Messages for the same tick arrive in the order they were added, as a multimap keeps equal
    // keys in that order.
    void At(uint32_t tick, MessagePtr message) { m_Arrivals.emplace(tick, std::move(message)); }

    MessagePtr TryPop()
    {
        Deliver();
        return m_Real->TryPop();
    }
    // Even without a limit this can return null, once the end is reached and the queue is empty.
    MessagePtr WaitAndPop() { return WaitAndPopFor(UINT32_MAX); }
    MessagePtr WaitAndPopFor(uint32_t ms)
    {
        m_Waits.push_back({m_Clock->TickMs(), ms});
        Deliver();
        if (auto message = m_Real->TryPop()) {
            return message;
        }
        // The sum is 64 bits wide, because a tick plus UINT32_MAX would wrap in 32. At tick 100
        // with a wait of 500, an arrival at 300 and the end at 1000, the target is 300 and the
        // clock moves by 200.
        uint64_t target = uint64_t{m_Clock->TickMs()} + ms;
        if (!m_Arrivals.empty()) {
            target = std::min<uint64_t>(target, m_Arrivals.begin()->first);
        }
        target = std::min<uint64_t>(target, m_End);
        // Past the end the target lies behind the clock, and the unsigned difference would wrap.
        if (target > m_Clock->TickMs()) {
            m_Clock->AdvanceMs(static_cast<int64_t>(target - m_Clock->TickMs()));
        }
        Deliver();
        return m_Real->TryPop();
    }

    static std::unique_ptr<SimQueue> CopyFrom(SimQueue& other)
    {
        auto copy = std::make_unique<SimQueue>(*other.m_Clock, other.m_End);
        copy->m_Real = kc::Utility::TS::Queue::CopyFrom(*other.m_Real);
        // The copy takes over only the queued messages, not the script, and counts as ended so
        // that it adds no second stop message.
        copy->m_Ended = true;
        return copy;
    }
    void Close() { m_Real->Close(); }

    kc::Utility::TS::Queue& Real() { return *m_Real; }
    const std::vector<Wait>& Waits() const { return m_Waits; }

private:
    void Deliver()
    {
        const uint32_t now = m_Clock->TickMs();
        while (!m_Arrivals.empty() && m_Arrivals.begin()->first <= now) {
            m_Real->Push(m_Arrivals.begin()->second);
            m_Arrivals.erase(m_Arrivals.begin());
        }
        // The stop message goes in after the arrivals due at the same tick, and only once.
        if (now >= m_End && !m_Ended) {
            m_Ended = true;
            m_Real->Push(std::make_shared<kc::Scheduler::MultiQueue::Message::Done>());
        }
    }

    ManualClock* m_Clock;
    uint32_t m_End;
    std::unique_ptr<kc::Utility::TS::Queue> m_Real;
    std::multimap<uint32_t, MessagePtr> m_Arrivals;
    std::vector<Wait> m_Waits;
    bool m_Ended = false;
};

} // namespace Halyard::Test
