// Stands in for setting the system clock: records the request and moves a manual clock there.
#pragma once

#include <support/ManualClock.h>

#include <platform/SystemTime.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace Halyard::Test {

// Installs itself for its lifetime. With refuse set it fails as a process without CAP_SYS_TIME.
class FakeClockSetter final : public Platform::SystemClockSetterAbs
{
public:
    explicit FakeClockSetter(ManualClock* clock = nullptr) : m_Clock(clock)
    {
        Platform::SetSystemClockSetter(this);
    }
    ~FakeClockSetter() override { Platform::SetSystemClockSetter(nullptr); }
    FakeClockSetter(const FakeClockSetter&) = delete;
    FakeClockSetter& operator=(const FakeClockSetter&) = delete;

    bool SetRealtimeNs(int64_t realtimeNs, int& error) override
    {
        requests.push_back(realtimeNs);
        if (refuse) {
            error = EPERM;
            return false;
        }
        if (m_Clock != nullptr) {
            m_Clock->SetRealtimeNs(realtimeNs);
        }
        error = 0;
        return true;
    }

    bool refuse = false;
    std::vector<int64_t> requests;

private:
    ManualClock* m_Clock;
};

} // namespace Halyard::Test
