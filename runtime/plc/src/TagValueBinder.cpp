/*
 * Connects tag values to the communications that serve them, and remembers whether a tag seen so
 * far needs an alarm check.
 */
#include <plc/CommunicationTable.h>
#include <plc/TagValueBinder.h>

#include <tags/PlcAccess.h>
#include <tags/TagUsageRegistry.h>
#include <tags/Value.h>

namespace Plc {

// Bits at or above m_Count are ignored: with a count of 2, mask 3 gives true but mask 5 gives
// false.
bool TagValueBinder::IsOnSeveralCommunications(std::uint8_t mask) const
{
    if (m_Count <= 1) {
        return false;
    }
    bool seen = false;
    for (std::uint8_t i = 0; i < m_Count && i < MaxCommunications; ++i) {
        if (((mask >> i) & 1u) != 0) {
            if (seen) {
                return true;
            }
            seen = true;
        }
    }
    return false;
}

void TagValueBinder::BindValue(Tag::Value& value, std::uint8_t kind, std::uint32_t row,
                               std::uint8_t mask, bool shared)
{
    // Set even for an invalid row, which then joins no list.
    value.SetCommunicationMask(mask);
    if (!m_Table.IsValidTag(row)) {
        return;
    }
    m_Access.AddValueToReadLists(kind, &value);
    if (shared) {
        m_Usage.Add(&value);
    }
}

void TagValueBinder::SetAlarmCheckFlag(std::uint8_t kind, std::uint32_t row)
{
    // Once true it stays true, and the table is not asked again.
    if (!m_AlarmCheckFlag) {
        m_AlarmCheckFlag = m_Table.NeedsAlarmCheck(kind, row);
    }
}

} // namespace Plc
