// The record that the communication creation keeps of every communication: which manager number
// the communication of a communication index got.
#pragma once

#include <manager/CommunicationProxy.h>

#include <cstdint>

namespace Tag {

// The two numbers differ as soon as one creation failed: the manager numbers the communications it
// holds, the project numbers the ones it configured. A value's mask and the control/status words
// speak of communication indices; only this record turns one into the other.
class CommunicationRecordAbs
{
public:
    virtual ~CommunicationRecordAbs() = default;

    // The manager number of communication index; kc::detail::Manager::NoCommunication when its
    // creation failed or it was never created.
    virtual int GetManagerNumber(std::uint8_t index) const = 0;
    // The communication of the index, from the communication manager by its manager number; empty
    // when the index has none.
    virtual kc::CommunicationProxy GetCommunication(std::uint8_t index) const;
};

} // namespace Tag
