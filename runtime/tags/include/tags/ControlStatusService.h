// What the tag model reports into the status words of the communications: the status operations
// of the control/status service, which the PLC binding implements.
#pragma once

#include <cstdint>

namespace Tag::CS {

// Each operation sets (true) or clears (false) its bit in the status words of every
// communication, in index order, stopping quietly at the first one that lacks the word. They run
// on the caller's thread.
class ServiceAbs
{
public:
    virtual ~ServiceAbs() = default;

    // Status word 0 bit 2: all communications connected.
    virtual void SetWord0Bit2(bool on) = 0;
    // Status word 2 bits 1, 2, 4 and 5: touch locked, printing, user logging, bit 5.
    virtual void SetTouchLocked(bool on) = 0;
    virtual void SetPrinting(bool on) = 0;
    virtual void SetLogging(bool on) = 0;
    virtual void SetWord2Bit5(bool on) = 0;
    // Status word 6 bit `bit` (communication bit synchronised); a bit above 7 changes nothing.
    virtual void SetUserBit(std::uint8_t bit, bool on) = 0;
};

} // namespace Tag::CS
