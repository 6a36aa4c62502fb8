#include <alarms/AlarmWire.h>

#include <services/LogSetup.h>
#include <tags/AlarmValue.h>
#include <tags/ValueManager.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace Alarm {

using namespace H2H::detail;

namespace {

// A record goes on and off the wire with one bounds check, not one per field, as a whole history
// is tens of thousands of them. On a little-endian machine a field is one copy of its bytes, which
// the compiler makes one store or load: assembled byte by byte, each record went through the
// stack and stalled there.
template <typename T> std::uint8_t* Put(std::uint8_t* at, T value)
{
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &bits, sizeof bits);
    } else {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
    }
    return at + sizeof(T);
}

template <typename T> const std::uint8_t* Take(const std::uint8_t* at, T& value)
{
    using Bits = std::make_unsigned_t<T>;
    Bits bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, at, sizeof bits);
    } else {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bits = static_cast<Bits>(bits | static_cast<Bits>(static_cast<Bits>(at[i]) << (8 * i)));
        }
    }
    value = static_cast<T>(bits);
    return at + sizeof(T);
}

// The record's fields in wire order, little-endian.
template <typename Packed, typename Visit> void ForEachField(Packed& packed, Visit visit)
{
    visit(packed.colourClass);
    visit(packed.kindFlags);
    visit(packed.stateFlags);
    visit(packed.historyIndex);
    visit(packed.sequence);
    visit(packed.noDefinition);
    visit(packed.id);
    visit(packed.time);
    visit(packed.hasExtraValue);
    visit(packed.extraValue);
}

// Where each field lies in a record's bytes, in the order above.
namespace WireAt {
constexpr std::size_t ColourClass = 0;
constexpr std::size_t KindFlags = 1;
constexpr std::size_t StateFlags = 2;
constexpr std::size_t HistoryIndex = 3;
constexpr std::size_t Sequence = 7;
constexpr std::size_t NoDefinition = 11;
constexpr std::size_t Id = 12;
constexpr std::size_t Time = 14;
constexpr std::size_t HasExtraValue = 18;
constexpr std::size_t ExtraValue = 19;
static_assert(ExtraValue + sizeof(std::uint32_t) == WireRecordSize);
} // namespace WireAt

// One record's bytes at `at`, which holds WireRecordSize of them; answer the bytes after it.
std::uint8_t* PutRecord(std::uint8_t* at, const PackedAlarm& packed)
{
    ForEachField(packed, [&at](auto field) { at = Put(at, field); });
    return at;
}

const std::uint8_t* TakeRecord(const std::uint8_t* at, PackedAlarm& packed)
{
    ForEachField(packed, [&at](auto& field) { at = Take(at, field); });
    return at;
}

} // namespace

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

namespace {

// The fields of a record beside its definition.
void Fill(const PackedAlarm& packed, Alarm& record)
{
    record.SetColourClass(packed.colourClass);
    record.SetKindFlags(packed.kindFlags);
    record.SetStateFlags(packed.stateFlags);
    record.SetHistoryIndex(packed.historyIndex);
    record.SetSequence(packed.sequence);
    record.SetTime(packed.time);
    if (packed.hasExtraValue != 0) {
        record.SetExtraValue(packed.extraValue);
    }
}

} // namespace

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
    Fill(packed, unpacked);
    record = unpacked;
    return true;
}

namespace {

// Unpacks the records of one whole list: a history holds many records of each alarm, whose
// definition is looked up once. The records are made at the container's end in one step and
// filled where they are kept (a record built aside and then copied in stalled on every copy);
// those left over by records without a definition go at the end.
class ListUnpacker
{
public:
    ListUnpacker(Tag::ValueManager* values, std::uint32_t firstAlarmTagId,
                 AlarmContainer& container, std::size_t count)
        : m_Values(values), m_FirstAlarmTagId(firstAlarmTagId), m_Container(container),
          m_Next(container.AppendNew(count))
    {}

    void Add(const PackedAlarm& packed)
    {
        if (Place(packed.noDefinition, packed.id)) {
            Fill(packed, *m_Next);
            ++m_Next;
        }
    }

    // Straight from the wire's bytes into the record: a record taken apart on the stack first
    // is read back from there at once, and that read waited for the writes every time.
    void AddWire(const std::uint8_t* at)
    {
        std::uint16_t id = 0;
        Take(at + WireAt::Id, id);
        if (!Place(at[WireAt::NoDefinition], id)) {
            return;
        }
        Alarm& record = *m_Next;
        record.SetColourClass(at[WireAt::ColourClass]);
        record.SetKindFlags(at[WireAt::KindFlags]);
        record.SetStateFlags(at[WireAt::StateFlags]);
        std::int32_t historyIndex = 0;
        Take(at + WireAt::HistoryIndex, historyIndex);
        record.SetHistoryIndex(historyIndex);
        std::uint32_t field = 0;
        Take(at + WireAt::Sequence, field);
        record.SetSequence(field);
        Take(at + WireAt::Time, field);
        record.SetTime(field);
        if (at[WireAt::HasExtraValue] != 0) {
            Take(at + WireAt::ExtraValue, field);
            record.SetExtraValue(field);
        }
        ++m_Next;
    }

    std::size_t Finish()
    {
        if (m_Skipped != 0) {
            m_Container.Erase(m_Next, m_Container.end());
            HALYARD_LOG(kc::Logger::Log::Error, "Alarm")
                << "HWS: " << m_Skipped << " alarm records without definition skipped" << std::endl;
        }
        return m_Skipped;
    }

private:
    // The next record's alarm: false (and the record is skipped) when it is not known here.
    bool Place(std::uint8_t noDefinition, std::uint16_t id)
    {
        Alarm& record = *m_Next;
        if (noDefinition != 0) {
            record.SetId(id);
            return true;
        }
        const Looked& definition = Definition(id);
        if (definition.value == nullptr) {
            ++m_Skipped;
            return false;
        }
        record.SetDefinition(definition.value, definition.ordinal);
        return true;
    }

    struct Looked
    {
        Tag::AlarmValue* value = nullptr;
        std::uint16_t ordinal = 0;
        bool looked = false;
    };

    // Looked up once per id. The table grows by doubling: the ids of a history come in any
    // order, and one step per new id would copy it once per alarm.
    const Looked& Definition(std::uint16_t id)
    {
        if (id >= m_Definitions.size()) {
            m_Definitions.resize(std::max<std::size_t>(id + 1u, 2 * m_Definitions.size()));
        }
        Looked& entry = m_Definitions[id];
        if (!entry.looked) {
            entry.looked = true;
            entry.value =
                m_Values != nullptr
                    ? dynamic_cast<Tag::AlarmValue*>(m_Values->Find(m_FirstAlarmTagId + id))
                    : nullptr;
            if (entry.value != nullptr) {
                entry.ordinal = entry.value->alarmOrdinal;
            }
        }
        return entry;
    }

    Tag::ValueManager* m_Values;
    std::uint32_t m_FirstAlarmTagId;
    AlarmContainer& m_Container;
    AlarmContainer::iterator m_Next;
    std::vector<Looked> m_Definitions;
    std::size_t m_Skipped = 0;
};

// A list's count, checked against the bytes left before anything is kept.
std::uint16_t ReadWireCount(ReadStream& stream)
{
    std::uint16_t count = 0;
    MarshallReadUInt16(stream, count);
    if (stream.left / WireRecordSize < count) {
        throw MarshallReadBufferUnderflow();
    }
    return count;
}

} // namespace

std::size_t UnpackAlarmList(const PackedAlarmList& list, Tag::ValueManager* values,
                            std::uint32_t firstAlarmTagId, AlarmContainer& container)
{
    ListUnpacker unpacker(values, firstAlarmTagId, container, list.size());
    for (const PackedAlarm& packed : list) {
        unpacker.Add(packed);
    }
    return unpacker.Finish();
}

std::size_t ReadWireListInto(ReadStream& stream, Tag::ValueManager* values,
                             std::uint32_t firstAlarmTagId, AlarmContainer& container)
{
    const std::uint16_t count = ReadWireCount(stream);
    ListUnpacker unpacker(values, firstAlarmTagId, container, count);
    // The count was checked against the bytes left: the records are taken without a check each.
    const std::uint8_t* at = stream.position;
    for (std::uint16_t i = 0; i < count; ++i, at += WireRecordSize) {
        unpacker.AddWire(at);
    }
    stream.Advance(WireRecordSize * count);
    return unpacker.Finish();
}

void WriteWireContainer(WriteStream& stream, const AlarmContainer& container)
{
    const std::size_t count = container.GetCount();
    if (count > MaxWireListCount || stream.left < WireListSize(count)) {
        throw MarshallWriteBufferOverflow();
    }
    MarshallWriteUInt16(stream, static_cast<std::uint16_t>(count));
    std::uint8_t* at = stream.position;
    for (const Alarm& record : container) {
        at = PutRecord(at, PackAlarm(record));
    }
    stream.Advance(WireRecordSize * count);
}

void WriteWireRecord(WriteStream& stream, const PackedAlarm& packed)
{
    if (stream.left < WireRecordSize) {
        throw MarshallWriteBufferOverflow();
    }
    PutRecord(stream.position, packed);
    stream.Advance(WireRecordSize);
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
    TakeRecord(stream.position, packed);
    stream.Advance(WireRecordSize);
}

void ReadWireList(ReadStream& stream, PackedAlarmList& list)
{
    // A count the payload cannot hold is refused before room is made for it.
    const std::uint16_t count = ReadWireCount(stream);
    PackedAlarmList read(count);
    for (PackedAlarm& packed : read) {
        ReadWireRecord(stream, packed);
    }
    list = std::move(read);
}

} // namespace Alarm
