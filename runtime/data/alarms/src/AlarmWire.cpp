#include <alarms/AlarmWire.h>

#include <services/LogSetup.h>
#include <tags/AlarmValue.h>
#include <tags/ValueManager.h>

namespace Alarm {

using namespace H2H::detail;

PackedAlarm PackAlarm(const Alarm& record)
{
    PackedAlarm packed;
    packed.colourClass = record.GetKindBits();
    packed.kindFlags = record.GetKindFlags();
    packed.stateFlags = record.GetStateFlags();
    packed.historyIndex = record.GetHistoryIndex();
    packed.sequence = record.GetSequence();
    packed.noDefinition = record.GetDefinition() == nullptr ? 1 : 0;
    packed.id = record.GetId();
    packed.time = record.GetTime();
    if (record.HasExtraValue()) {
        packed.hasExtraValue = 1;
        packed.extraValue = record.GetExtraValue();
    }
    return packed;
}

PackedAlarmList PackAlarmList(const AlarmContainer& container)
{
    PackedAlarmList list;
    list.reserve(container.GetCount());
    for (const Alarm& record : container) {
        list.push_back(PackAlarm(record));
    }
    return list;
}

bool UnpackAlarm(const PackedAlarm& packed, Tag::ValueManager* values,
                 std::uint32_t firstAlarmTagId, Alarm& record)
{
    Alarm unpacked;
    if (packed.noDefinition != 0) {
        unpacked.SetId(packed.id);
    } else {
        auto* definition =
            values != nullptr
                ? dynamic_cast<Tag::AlarmValue*>(values->Find(firstAlarmTagId + packed.id))
                : nullptr;
        if (definition == nullptr) {
            return false;
        }
        unpacked.SetDefinition(definition);
    }
    unpacked.SetColourClass(packed.colourClass);
    unpacked.SetKindFlags(packed.kindFlags);
    unpacked.SetStateFlags(packed.stateFlags);
    unpacked.SetHistoryIndex(packed.historyIndex);
    unpacked.SetSequence(packed.sequence);
    unpacked.SetTime(packed.time);
    if (packed.hasExtraValue != 0) {
        unpacked.SetExtraValue(packed.extraValue);
    }
    record = unpacked;
    return true;
}

std::size_t UnpackAlarmList(const PackedAlarmList& list, Tag::ValueManager* values,
                            std::uint32_t firstAlarmTagId, AlarmContainer& container)
{
    std::size_t skipped = 0;
    for (const PackedAlarm& packed : list) {
        Alarm record;
        if (UnpackAlarm(packed, values, firstAlarmTagId, record)) {
            container.Append(record);
        } else {
            ++skipped;
        }
    }
    if (skipped != 0) {
        HALYARD_LOG(kc::Logger::Log::Error, "Alarm")
            << "HWS: " << skipped << " alarm records without definition skipped" << std::endl;
    }
    return skipped;
}

void WriteWireRecord(WriteStream& stream, const PackedAlarm& packed)
{
    MarshallWriteUInt8(stream, packed.colourClass);
    MarshallWriteUInt8(stream, packed.kindFlags);
    MarshallWriteUInt8(stream, packed.stateFlags);
    MarshallWriteUInt32(stream, static_cast<std::uint32_t>(packed.historyIndex));
    MarshallWriteUInt32(stream, packed.sequence);
    MarshallWriteUInt8(stream, packed.noDefinition);
    MarshallWriteUInt16(stream, packed.id);
    MarshallWriteUInt32(stream, packed.time);
    MarshallWriteUInt8(stream, packed.hasExtraValue);
    MarshallWriteUInt32(stream, packed.extraValue);
}

void WriteWireList(WriteStream& stream, const PackedAlarmList& list)
{
    if (list.size() > MaxWireListCount) {
        throw MarshallWriteBufferOverflow();
    }
    MarshallWriteUInt16(stream, static_cast<std::uint16_t>(list.size()));
    for (const PackedAlarm& packed : list) {
        WriteWireRecord(stream, packed);
    }
}

void ReadWireRecord(ReadStream& stream, PackedAlarm& packed)
{
    if (stream.left < WireRecordSize) {
        throw MarshallReadBufferUnderflow();
    }
    std::uint32_t historyIndex = 0;
    MarshallReadUInt8(stream, packed.colourClass);
    MarshallReadUInt8(stream, packed.kindFlags);
    MarshallReadUInt8(stream, packed.stateFlags);
    MarshallReadUInt32(stream, historyIndex);
    packed.historyIndex = static_cast<std::int32_t>(historyIndex);
    MarshallReadUInt32(stream, packed.sequence);
    MarshallReadUInt8(stream, packed.noDefinition);
    MarshallReadUInt16(stream, packed.id);
    MarshallReadUInt32(stream, packed.time);
    MarshallReadUInt8(stream, packed.hasExtraValue);
    MarshallReadUInt32(stream, packed.extraValue);
}

void ReadWireList(ReadStream& stream, PackedAlarmList& list)
{
    std::uint16_t count = 0;
    MarshallReadUInt16(stream, count);
    // A count the payload cannot hold is refused before room is made for it.
    if (stream.left / WireRecordSize < count) {
        throw MarshallReadBufferUnderflow();
    }
    PackedAlarmList read(count);
    for (PackedAlarm& packed : read) {
        ReadWireRecord(stream, packed);
    }
    list = std::move(read);
}

} // namespace Alarm
