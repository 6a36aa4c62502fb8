// A special-function executor that records every call and keeps its completion for the test.
#pragma once

#include <sf/Caller.h>
#include <sf/Param.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace Halyard::Test {

class FakeFunctionExecutor final
{
public:
    struct Call
    {
        std::uint16_t number = 0;
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        std::uint16_t value = 0;
        int caller = 0;
        std::function<void()> completion;
    };

    // Completes the function inside the call.
    bool completeAtOnce = false;

    void Execute(std::uint16_t number, const SF::Param& first, const SF::Param& second,
                 std::uint16_t value, int caller, std::function<void()> completion)
    {
        {
            std::lock_guard lock(m_Lock);
            calls.push_back({number, first.number, second.number, value, caller, completion});
        }
        if (completeAtOnce && completion) {
            completion();
        }
    }

    std::vector<Call> calls;

private:
    std::mutex m_Lock;
};

} // namespace Halyard::Test
