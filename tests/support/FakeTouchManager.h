// A touch manager whose backlight level the test sets and reads, and whose counted touch lock it
// watches.
#pragma once

#include <app/TouchManager.h>

#include <vector>

namespace Halyard::Test {

class FakeTouchManager final : public TouchManager
{
public:
    bool BacklightGetValue(uint32_t& value) override
    {
        value = level;
        return readable;
    }
    bool BacklightSetValue(uint32_t value) override
    {
        set.push_back(value);
        level = value;
        return true;
    }

    void LockCounted() override
    {
        locked = true;
        ++lockCount;
    }
    void UnlockCounted() override
    {
        if (locked && lockCount != 0) {
            locked = false;
        }
        if (lockCount != 0) {
            --lockCount;
        }
    }

    uint32_t level = 0;
    bool locked = false;
    uint32_t lockCount = 0;
    bool readable = true;
    std::vector<uint32_t> set;
};

} // namespace Halyard::Test
