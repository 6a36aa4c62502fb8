// The hooks the project loader calls for each PLC-bound tag value it makes: the value's
// communications, its read lists and its announcement, and whether alarms need checking.
#pragma once

#include <cstdint>

namespace Tag {
class TagUsageRegistry;
class PlcAccess;
class Value;
} // namespace Tag

namespace Plc {

class CommunicationTable;

class TagValueBinder
{
public:
    // alarmCheckFlag is the flag that has the alarm sink called once a second while it is set.
    TagValueBinder(Tag::TagUsageRegistry& usage, Tag::PlcAccess& access,
                   const CommunicationTable& table, std::uint8_t count, bool& alarmCheckFlag)
        : m_Usage(usage), m_Access(access), m_Table(table), m_Count(count),
          m_AlarmCheckFlag(alarmCheckFlag)
    {}

    // True once a second bit is set among the bits of the configured communications.
    bool IsOnSeveralCommunications(std::uint8_t mask) const;
    // The value serves the mask's communications; a value of a valid row joins the read lists of
    // its kind, and a shared one is announced.
    void BindValue(Tag::Value& value, std::uint8_t kind, std::uint32_t row, std::uint8_t mask,
                   bool shared);
    // Once set, the flag stays set for the load.
    void SetAlarmCheckFlag(std::uint8_t kind, std::uint32_t row);

private:
    Tag::TagUsageRegistry& m_Usage;
    Tag::PlcAccess& m_Access;
    const CommunicationTable& m_Table;
    std::uint8_t m_Count;
    bool& m_AlarmCheckFlag;
};

} // namespace Plc
