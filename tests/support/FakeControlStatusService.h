// The control/status service's status operations, recorded as "<operation> <argument(s)>".
#pragma once

#include <tags/ControlStatusService.h>

#include <mutex>
#include <string>
#include <vector>

namespace Halyard::Test {

class FakeControlStatusService final : public Tag::CS::ServiceAbs
{
public:
    void SetWord0Bit2(bool on) override { Record("word0bit2 " + std::to_string(on)); }
    void SetTouchLocked(bool on) override { Record("touch " + std::to_string(on)); }
    void SetPrinting(bool on) override { Record("printing " + std::to_string(on)); }
    void SetLogging(bool on) override { Record("logging " + std::to_string(on)); }
    void SetWord2Bit5(bool on) override { Record("word2bit5 " + std::to_string(on)); }
    void SetUserBit(std::uint8_t bit, bool on) override
    {
        Record("user " + std::to_string(bit) + " " + std::to_string(on));
    }

    std::vector<std::string> Calls() const
    {
        std::lock_guard guard(m_Lock);
        return m_Calls;
    }

private:
    void Record(std::string call)
    {
        std::lock_guard guard(m_Lock);
        m_Calls.push_back(std::move(call));
    }

    mutable std::mutex m_Lock;
    std::vector<std::string> m_Calls;
};

} // namespace Halyard::Test
