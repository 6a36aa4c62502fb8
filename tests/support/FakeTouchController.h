// A touch controller that takes the callbacks it is given (or refuses the masks the test names),
// answers the status the test sets and delivers events on the test's thread.
#pragma once

#include <app/TouchManagerImpl.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Halyard::Test {

class FakeTouchController final : public Tiller::Touch::ControllerAbs
{
public:
    uint32_t ReadStatus(uint32_t& value) override
    {
        ++statusReads;
        value = status;
        return statusResult;
    }
    uint32_t AddCallback(uint32_t mask, Callback callback) override
    {
        added.push_back(mask);
        if (refused.count(mask) != 0)
            return 1;
        callbacks[mask] = std::move(callback);
        return 0;
    }
    uint32_t RemoveCallback(uint32_t mask) override
    {
        removed.push_back(mask);
        callbacks.erase(mask);
        return 0;
    }

    // False when no callback takes the event.
    bool Deliver(uint32_t event)
    {
        const auto found = callbacks.find(event);
        if (found == callbacks.end())
            return false;
        found->second(event);
        return true;
    }

    uint32_t status = 0;
    uint32_t statusResult = 0;
    int statusReads = 0;
    std::set<uint32_t> refused;
    std::vector<uint32_t> added;
    std::vector<uint32_t> removed;
    std::map<uint32_t, Callback> callbacks;
};

} // namespace Halyard::Test
