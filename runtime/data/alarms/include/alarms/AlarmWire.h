// Alarm records and lists as they travel between the daemon and its web-server processes:
// the 23-byte wire record, the counted wire list, and their conversion from and to records.
#pragma once

#include <alarms/Alarm.h>

#include <h2h/Marshal.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tag {
class ValueManager;
}

namespace Alarm {

// The wire record's fields in wire order; lists of these are what crosses between threads.
struct PackedAlarm
{
    std::uint8_t colourClass = 0;
    std::uint8_t kindFlags = 0;
    std::uint8_t stateFlags = 0;
    std::int32_t historyIndex = -1;
    std::uint32_t sequence = 0;
    std::uint8_t noDefinition = 0;
    std::uint16_t id = 0;
    std::uint32_t time = 0;
    std::uint8_t hasExtraValue = 0;
    std::uint32_t extraValue = 0;

    bool operator==(const PackedAlarm&) const = default;
};

using PackedAlarmList = std::vector<PackedAlarm>;

inline constexpr std::size_t WireRecordSize = 23;
// The most records one wire list can count.
inline constexpr std::size_t MaxWireListCount = 0xFFFF;

constexpr std::size_t WireListSize(std::size_t count)
{
    return 2 + WireRecordSize * count;
}

PackedAlarm PackAlarm(const Alarm& record);
PackedAlarmList PackAlarmList(const AlarmContainer& container);

// A record of a project alarm takes its definition, the pool's alarm tag firstAlarmTagId + id;
// false when there is none (no pool, no tag, not an alarm tag), and the record is left as it was.
bool UnpackAlarm(const PackedAlarm& packed, Tag::ValueManager* values,
                 std::uint32_t firstAlarmTagId, Alarm& record);
// Appends the records that unpack; those without a definition are left out and counted in one
// Error line on the channel "Alarm". Answers how many were left out.
std::size_t UnpackAlarmList(const PackedAlarmList& list, Tag::ValueManager* values,
                            std::uint32_t firstAlarmTagId, AlarmContainer& container);

void WriteWireRecord(H2H::detail::WriteStream& stream, const PackedAlarm& packed);
// Throws MarshallWriteBufferOverflow for more than MaxWireListCount records.
void WriteWireList(H2H::detail::WriteStream& stream, const PackedAlarmList& list);
// The container's records as a wire list, packed straight into the stream: a whole history goes
// to every web-server process at once. Throws MarshallWriteBufferOverflow for more than
// MaxWireListCount records or a stream without room for them all, before anything is written.
void WriteWireContainer(H2H::detail::WriteStream& stream, const AlarmContainer& container);
// Throw MarshallReadBufferUnderflow when the payload ends early; a list's count is checked
// against the bytes left before anything is kept.
void ReadWireRecord(H2H::detail::ReadStream& stream, PackedAlarm& packed);
void ReadWireList(H2H::detail::ReadStream& stream, PackedAlarmList& list);
// ReadWireList and UnpackAlarmList in one, without the list between: a whole history comes to
// every web-server process at once, and a list of its size is an allocation as large as the
// payload each time.
std::size_t ReadWireListInto(H2H::detail::ReadStream& stream, Tag::ValueManager* values,
                             std::uint32_t firstAlarmTagId, AlarmContainer& container);

} // namespace Alarm
