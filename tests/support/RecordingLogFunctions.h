// Stands in for the special-function registry as the event log reaches it: records each call and,
// as the registry does, runs the registered function on the GUI thread through the task queue.
#pragma once

#include <eventlog/LogSpecialFunctionsAbs.h>

#include <services/TaskQueue.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace Halyard::Test {

class RecordingLogFunctions final : public EventLog::LogSpecialFunctionsAbs
{
public:
    struct Call
    {
        uint16_t id = 0;
        int caller = 0;
        int32_t value = 0;
    };

    // The function of an id, called with the value on the thread that runs the task queue.
    void Register(uint16_t id, std::function<void(int32_t)> function)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Functions[id] = std::move(function);
    }

    bool Execute(uint16_t id, int caller, int32_t value) override
    {
        std::function<void(int32_t)> function;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Calls.push_back({id, caller, value});
            const auto found = m_Functions.find(id);
            if (found == m_Functions.end()) {
                return false;
            }
            function = found->second;
        }
        Tiller::Utility::TaskQueue::Instance().Post([function, value] { function(value); });
        return true;
    }

    std::vector<Call> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Calls;
    }

private:
    mutable std::mutex m_Lock;
    std::map<uint16_t, std::function<void(int32_t)>> m_Functions;
    std::vector<Call> m_Calls;
};

} // namespace Halyard::Test
