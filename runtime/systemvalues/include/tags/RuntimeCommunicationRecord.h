// The record of the communication creation as the runtime keeps it: manager number per
// communication index.
#pragma once

#include <tags/CommunicationRecord.h>

class Runtime;

namespace Tag {

class RuntimeCommunicationRecord final : public CommunicationRecordAbs
{
public:
    explicit RuntimeCommunicationRecord(const Runtime& runtime) : m_Runtime(runtime) {}
    int GetManagerNumber(std::uint8_t index) const override;

private:
    const Runtime& m_Runtime;
};

} // namespace Tag
