// Stand-in for the GUI thread's message loop in tests: timers on the process clock, dispatched
// when the test pumps.
#pragma once

#include <services/MessageLoopTimers.h>

#include <platform/Clock.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Halyard::Test {

// Installs itself for its lifetime. A timer is due once the process clock reached its time; a
// pump dispatches each due timer once and re-arms it for its next period, as a loop's timer
// messages do. Records every SetTimer call.
class TestMessageLoop final : public Tiller::Utility::MessageLoopTimersAbs
{
public:
    struct Armed
    {
        Tiller::Utility::WindowHandle window;
        uint32_t id;
        uint32_t ms;
    };

    TestMessageLoop() { Tiller::Utility::SetMessageLoopTimers(this); }
    ~TestMessageLoop() override { Tiller::Utility::SetMessageLoopTimers(nullptr); }
    TestMessageLoop(const TestMessageLoop&) = delete;
    TestMessageLoop& operator=(const TestMessageLoop&) = delete;

    uint32_t SetTimer(Tiller::Utility::WindowHandle window, uint32_t id, uint32_t ms,
                      TimerProc proc) override
    {
        std::lock_guard lock(m_Mutex);
        if (window == nullptr) {
            id = ++m_NextId;
        }
        m_Armed.push_back({window, id, ms});
        m_Timers[{window, id}] = Timer{ms, Platform::Clock().TickMs() + ms, std::move(proc)};
        return id;
    }

    bool KillTimer(Tiller::Utility::WindowHandle window, uint32_t id) override
    {
        std::lock_guard lock(m_Mutex);
        return m_Timers.erase({window, id}) != 0;
    }

    // Dispatches the due timers; returns how many ran.
    int Pump()
    {
        std::vector<std::pair<Key, TimerProc>> due;
        {
            std::lock_guard lock(m_Mutex);
            const uint32_t now = Platform::Clock().TickMs();
            for (auto& [key, timer] : m_Timers) {
                if (static_cast<int32_t>(now - timer.due) >= 0) {
                    due.emplace_back(key, timer.proc);
                    timer.due = now + (timer.ms == 0 ? 1 : timer.ms);
                }
            }
        }
        for (auto& [key, proc] : due) {
            proc(key.first, key.second);
        }
        return static_cast<int>(due.size());
    }

    std::vector<Armed> ArmedTimers()
    {
        std::lock_guard lock(m_Mutex);
        return m_Armed;
    }
    std::size_t ActiveCount()
    {
        std::lock_guard lock(m_Mutex);
        return m_Timers.size();
    }

private:
    using Key = std::pair<Tiller::Utility::WindowHandle, uint32_t>;
    struct Timer
    {
        uint32_t ms = 0;
        uint32_t due = 0;
        TimerProc proc;
    };

    std::mutex m_Mutex;
    std::map<Key, Timer> m_Timers;
    std::vector<Armed> m_Armed;
    uint32_t m_NextId = 0;
};

} // namespace Halyard::Test
