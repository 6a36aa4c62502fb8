// The control/status service's status operations, recorded as "<operation> <argument(s)>"; it has
// no areas, so every index is one without them.
#pragma once

#include <tags/ControlStatusService.h>

#include <mutex>
#include <string>
#include <vector>

namespace Halyard::Test {

// Turns each status write into one line of text, kept in call order, so that a test can compare
// the whole sequence. The setters, AddWordAreas, ReleaseCommunications and RunOperations go
// through Record, and Calls hands back a copy of the list under the same lock. The slot lookups
// throw InvalidSlotIndex whatever index they get, and the two date-time transfers answer false;
// none of these leaves a record.
class FakeControlStatusService final : public Tag::CS::ServiceAbs
{
public:
    // The proxy is left out of the record: index 1 with 2 status and 3 control words gives "areas
    // 1 2 3".
    void AddWordAreas(std::uint8_t index, unsigned statusWords, unsigned controlWords,
                      const kc::CommunicationProxy&) override
    {
        Record("areas " + std::to_string(index) + " " + std::to_string(statusWords) + " " +
               std::to_string(controlWords));
    }
    // std::to_string has no bool form and promotes to int, so the text ends in 1 or 0, not in true
    // or false.
    void SetRecipeBusy(bool on) override { Record("recipe busy " + std::to_string(on)); }
    void SetCurrentScreen(std::uint16_t screen) override
    {
        Record("screen " + std::to_string(screen));
    }
    void SetWord0Bit2(bool on) override { Record("word0bit2 " + std::to_string(on)); }
    void SetWord0Bit1(bool on) override { Record("word0bit1 " + std::to_string(on)); }
    void SetWord0Bit4(bool on) override { Record("word0bit4 " + std::to_string(on)); }
    void SetTouchLocked(bool on) override { Record("touch " + std::to_string(on)); }
    void SetPrinting(bool on) override { Record("printing " + std::to_string(on)); }
    void SetLogging(bool on) override { Record("logging " + std::to_string(on)); }
    void SetWord2Bit5(bool on) override { Record("word2bit5 " + std::to_string(on)); }
    void SetUserBit(std::uint8_t bit, bool on) override
    {
        Record("user " + std::to_string(bit) + " " + std::to_string(on));
    }

    // A reference cannot say "no such slot", so the exception has to.
    Tag::CS::Control& GetControl(std::uint8_t) override { throw Tag::CS::InvalidSlotIndex(); }
    const Tag::CS::Control& GetControl(std::uint8_t) const override
    {
        throw Tag::CS::InvalidSlotIndex();
    }
    Tag::CS::Status& GetStatus(std::uint8_t) override { throw Tag::CS::InvalidSlotIndex(); }
    const Tag::CS::Status& GetStatus(std::uint8_t) const override
    {
        throw Tag::CS::InvalidSlotIndex();
    }
    std::unique_ptr<PlcDateTime::Value>& GetPlcDateTime(std::uint8_t) override
    {
        throw Tag::CS::InvalidSlotIndex();
    }
    const std::unique_ptr<PlcDateTime::Value>& GetPlcDateTime(std::uint8_t) const override
    {
        throw Tag::CS::InvalidSlotIndex();
    }
    bool ReadPlcDateTime(std::uint8_t) override { return false; }
    bool WritePlcDateTime(std::uint8_t) override { return false; }
    void ReleaseCommunications() override { Record("release"); }
    void RunOperations() override { Record("run"); }

    std::vector<std::string> Calls() const
    {
        // Held until the returned copy is made, so a Record on another thread cannot change the
        // list meanwhile.
        std::lock_guard guard(m_Lock);
        return m_Calls;
    }

private:
    void Record(std::string call)
    {
        std::lock_guard guard(m_Lock);
        m_Calls.push_back(std::move(call));
    }

    // Mutable because Calls is const and still has to lock.
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Calls;
};

} // namespace Halyard::Test
