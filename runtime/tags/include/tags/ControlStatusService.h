// The control/status service: the one way of the runtime to the control and status words of
// every communication, and to the PLC clock behind them. The PLC binding implements it.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace kc {
class CommunicationProxy;
}
namespace PlcDateTime {
class Value;
}

namespace Tag::CS {

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& text) : std::runtime_error(text) {}
};

// A word that the area does not have.
class InvalidWordIndex final : public Exception
{
public:
    InvalidWordIndex() : Exception("ControlStatus: Invalid word index") {}
};

// A communication index without word areas.
class InvalidSlotIndex final : public Exception
{
public:
    InvalidSlotIndex() : Exception("ControlStatus/DateTime: Slot has invalid index") {}
};

class Control;
class Status;

// The status operations (SetRecipeBusy to SetUserBit) work on the communications' areas in the
// order they were added and stop quietly at the first one that lacks the word; they run on the
// caller's thread and only assign the words, except SetRecipeBusy, which also writes the status
// words at once.
class ServiceAbs
{
public:
    virtual ~ServiceAbs() = default;

    // Creates the control and status areas of a communication; a second call for the same index
    // replaces the index's entry, the first areas keep working on their words.
    virtual void AddWordAreas(std::uint8_t index, unsigned statusWords, unsigned controlWords,
                              const kc::CommunicationProxy& proxy) = 0;

    // Status word 2 bits 6-7 (recipe busy), written to every communication at once.
    virtual void SetRecipeBusy(bool on) = 0;
    // Status word 1: the screen shown.
    virtual void SetCurrentScreen(std::uint16_t screen) = 0;
    // Status word 0 bit 2: all communications connected.
    virtual void SetWord0Bit2(bool on) = 0;
    // Status word 0 bits 1 and 4 follow the runtime's state flags 1 and 2.
    virtual void SetWord0Bit1(bool on) = 0;
    virtual void SetWord0Bit4(bool on) = 0;
    // Status word 2 bits 1, 2, 4 and 5: touch locked, printing, user logging, bit 5.
    virtual void SetTouchLocked(bool on) = 0;
    virtual void SetPrinting(bool on) = 0;
    virtual void SetLogging(bool on) = 0;
    virtual void SetWord2Bit5(bool on) = 0;
    // Status word 6 bit `bit` (communication bit synchronised); a bit above 7 changes nothing.
    virtual void SetUserBit(std::uint8_t bit, bool on) = 0;

    // The areas and the PLC date/time object of a communication; InvalidSlotIndex for an index
    // without areas.
    virtual Control& GetControl(std::uint8_t index) = 0;
    virtual const Control& GetControl(std::uint8_t index) const = 0;
    virtual Status& GetStatus(std::uint8_t index) = 0;
    virtual const Status& GetStatus(std::uint8_t index) const = 0;
    virtual std::unique_ptr<PlcDateTime::Value>& GetPlcDateTime(std::uint8_t index) = 0;
    virtual const std::unique_ptr<PlcDateTime::Value>& GetPlcDateTime(std::uint8_t index) const = 0;

    // Sets the panel clock from the PLC / writes the panel clock to the PLC; blocks on the
    // communication. False for an index without areas or any failure.
    virtual bool ReadPlcDateTime(std::uint8_t index) = 0;
    virtual bool WritePlcDateTime(std::uint8_t index) = 0;

    // Every communication's areas drop their proxies: belongs before the communications go.
    virtual void ReleaseCommunications() = 0;
    // One poll of every communication's control-word operations on the calling thread.
    virtual void RunOperations() = 0;
};

} // namespace Tag::CS
