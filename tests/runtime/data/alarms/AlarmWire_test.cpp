// The alarm record and list in their wire form: field order and widths, what a record without
// definition becomes on the way back, and payloads that end early or count absurdly.
#include <alarms/AlarmWire.h>

#include <services/LogSetup.h>

#include <support/AlarmTags.h>
#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Halyard::Test::AlarmTags;
using namespace H2H::detail;

// The buffer is sized by WireListSize and nothing is spare, so a left count of 0 proves that the
// size function and the writer agree. If the writer needed more than the computed size, it would
// throw instead.
Bytes Written(const Alarm::PackedAlarmList& list)
{
    Bytes bytes(Alarm::WireListSize(list.size()));
    WriteStream stream(bytes.data(), bytes.size());
    Alarm::WriteWireList(stream, list);
    EXPECT_EQ(stream.left, 0u);
    return bytes;
}

// A single record has no count in front, so the result is exactly WireRecordSize bytes and can be
// compared with a byte list written out by hand.
Bytes Written(const Alarm::PackedAlarm& packed)
{
    Bytes bytes(Alarm::WireRecordSize);
    WriteStream stream(bytes.data(), bytes.size());
    Alarm::WriteWireRecord(stream, packed);
    EXPECT_EQ(stream.left, 0u);
    return bytes;
}

// Too few bytes make ReadWireList throw and the exception passes through to the test. Bytes left
// over behind the list are not checked here; tests that care look at stream.left themselves.
Alarm::PackedAlarmList Read(const Bytes& bytes)
{
    ReadStream stream(bytes.data(), bytes.size());
    Alarm::PackedAlarmList list;
    Alarm::ReadWireList(stream, list);
    return list;
}

class AlarmWireTest : public testing::Test
{
protected:
    // With eight tags the ids in use stay below 8, which lets 40 and 41 stand for records whose
    // definition the pool does not hold.
    AlarmTags m_Tags{8};
};

TEST_F(AlarmWireTest, ARecordPacksItsFieldsBackToBackLittleEndian)
{
    struct Case
    {
        const char* name;
        Alarm::Alarm record;
        Bytes wire;
    };
    Tag::AlarmValue& persistent = m_Tags.Define(3, true, true);
    // The bytes within each long value differ, so a swapped byte order or a field written at the
    // wrong place shows up in the comparison.
    Alarm::Alarm came(persistent, 0x11223344, 2);
    came.SetColourClass(2);
    came.SetHistoryIndex(0x0102);
    came.SetSequence(0xA1B2C3D4);
    came.SetExtraValue(0xCAFEBABE);
    Alarm::Alarm plain(m_Tags.Define(5, false, false), 0x01020304, 1);
    plain.SetHistoryIndex(77);
    Alarm::Alarm system = Alarm::Alarm::MakeSystemAlarm(0, 0x0222, 0x0A0B0C0D);
    // Offsets in the expected bytes: 0 colour class, 1 kind, 2 state, 3 to 6 history index, 7 to
    // 10 sequence, 11 the system mark, 12 and 13 id, 14 to 17 time, 18 the extra value flag, 19 to
    // 22 the extra value. That makes 23 bytes without padding. Index 0x0102 thus appears as 02 01
    // 00 00 and id 0x0222 as 22 02.
    const std::vector<Case> cases = {
        {"persistent with extra value",
         came,
         {2,
          came.GetKindFlags(),
          came.GetStateFlags(),
          0x02,
          0x01,
          0,
          0,
          0xD4,
          0xC3,
          0xB2,
          0xA1,
          0,
          3,
          0,
          0x44,
          0x33,
          0x22,
          0x11,
          1,
          0xBE,
          0xBA,
          0xFE,
          0xCA}},
        // Not persistent: index -1 whatever the field holds; no extra value: flag 0, value 0.
        {"plain without extra value",
         plain,
         {0,
          plain.GetKindFlags(),
          plain.GetStateFlags(),
          0xFF,
          0xFF,
          0xFF,
          0xFF,
          0,
          0,
          0,
          0,
          0,
          5,
          0,
          0x04,
          0x03,
          0x02,
          0x01,
          0,
          0,
          0,
          0,
          0}},
        {"system record",
         system,
         {0,
          system.GetKindFlags(),
          system.GetStateFlags(),
          0xFF,
          0xFF,
          0xFF,
          0xFF,
          0,
          0,
          0,
          0,
          1,
          0x22,
          0x02,
          0x0D,
          0x0C,
          0x0B,
          0x0A,
          0,
          0,
          0,
          0,
          0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Alarm::PackedAlarm packed = Alarm::PackAlarm(c.record);
        EXPECT_EQ(Written(packed), c.wire);
        // Reading starts from the literal bytes and not from what the writer produced, so the same
        // mistake in writer and reader cannot cancel out.
        ReadStream stream(c.wire.data(), c.wire.size());
        Alarm::PackedAlarm read;
        Alarm::ReadWireRecord(stream, read);
        EXPECT_EQ(read, packed);
    }
}

TEST_F(AlarmWireTest, UnpackingGivesBackTheRecordWithItsDefinition)
{
    Alarm::Alarm record(m_Tags.Define(4, true, true), 500, 2);
    record.SetColourClass(1);
    record.SetSequence(9);
    record.SetHistoryIndex(12);
    record.SetExtraValue(42);
    Alarm::Alarm back;
    ASSERT_TRUE(
        Alarm::UnpackAlarm(Alarm::PackAlarm(record), m_Tags.Pool(), AlarmTags::FirstId, back));
    // The packed form carries an id and no pointer. Unpacking looks the id up in the pool, counted
    // from FirstId, and must arrive at the very same tag object.
    EXPECT_EQ(back.GetDefinition(), &m_Tags[4]);
    // Comparing the packed forms covers colour class, sequence, index and extra value in one step.
    EXPECT_EQ(Alarm::PackAlarm(back), Alarm::PackAlarm(record));

    // The target still holds the definition and the extra value 42 from the first half. Unpacking
    // a system record over it has to clear both, which the checks for nullptr and for no extra
    // value show.
    const Alarm::Alarm system = Alarm::Alarm::MakeSystemAlarm(1, 300, 600);
    ASSERT_TRUE(
        Alarm::UnpackAlarm(Alarm::PackAlarm(system), m_Tags.Pool(), AlarmTags::FirstId, back));
    EXPECT_EQ(back.GetDefinition(), nullptr);
    EXPECT_EQ(back.GetId(), 300);
    EXPECT_TRUE(back.IsSystemAlarm());
    EXPECT_FALSE(back.HasExtraValue());
}

TEST_F(AlarmWireTest, ARecordWithoutDefinitionDoesNotUnpackAndIsLeftOutOfAList)
{
    Alarm::PackedAlarmList list;
    for (std::uint16_t id : {1, 40, 2, 41}) {
        // The record is built on a tag that exists (40 % 8 = 0, 41 % 8 = 1) and gets its foreign
        // id after packing, so the id is the sole reason for the refusal.
        Alarm::Alarm record(m_Tags.Define(id % 8, false, true), 100u + id, 2);
        Alarm::PackedAlarm packed = Alarm::PackAlarm(record);
        packed.id = id; // 40 and 41: no tag in this pool
        list.push_back(packed);
    }
    // Prefilled with recognisable values: a refused unpack returns false and must leave the
    // target's id 7 and time 70 alone.
    Alarm::Alarm untouched = Alarm::Alarm::MakeSystemAlarm(0, 7, 70);
    EXPECT_FALSE(Alarm::UnpackAlarm(list[1], m_Tags.Pool(), AlarmTags::FirstId, untouched));
    EXPECT_EQ(untouched.GetId(), 7);
    EXPECT_EQ(untouched.GetTime(), 70u);

    Halyard::Test::LogCapture capture;
    OpenLogOutput(capture.FileName());
    Alarm::AlarmContainer container;
    // The return value counts the records skipped, not those unpacked. Here both happen to be 2 of
    // 4, so the container is checked separately.
    EXPECT_EQ(Alarm::UnpackAlarmList(list, m_Tags.Pool(), AlarmTags::FirstId, container), 2u);
    // The log is closed before its text is read, so the capture holds what the unpacking wrote and
    // nothing later.
    CloseLogOutput();
    ASSERT_EQ(container.GetCount(), 2u);
    EXPECT_EQ(container[0].GetId(), 1);
    EXPECT_EQ(container[1].GetId(), 2);
    const std::string log = capture.Text();
    const std::string line = "[Alarm]: HWS: 2 alarm records without definition skipped\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The first and the last place where the line occurs are the same, hence it was logged once
    // although two records were skipped.
    EXPECT_EQ(log.find(line), log.rfind(line)) << "one line for the whole list";
}

// Read straight from the wire, a list gives the records that reading it and unpacking it give,
// with repeated definitions and a system record among them; a list that ends early gives none.
TEST_F(AlarmWireTest, AListReadStraightIntoRecordsIsTheListUnpacked)
{
    Alarm::PackedAlarmList list;
    // Of these six, 40 and 41 have no tag; ids 1 and 2 come twice, so a definition already met is
    // needed again. With the system record added below, seven records go on the wire and five come
    // back.
    for (std::uint16_t id : {1, 40, 2, 1, 41, 2}) {
        Alarm::Alarm record(m_Tags.Define(id % 8, false, true), 100u + id, 2);
        Alarm::PackedAlarm packed = Alarm::PackAlarm(record);
        packed.id = id;
        list.push_back(packed);
    }
    list.push_back(Alarm::PackAlarm(Alarm::Alarm::MakeSystemAlarm(1, 300, 600)));
    const Bytes bytes = Written(list);

    Alarm::AlarmContainer unpacked;
    EXPECT_EQ(Alarm::UnpackAlarmList(Read(bytes), m_Tags.Pool(), AlarmTags::FirstId, unpacked), 2u);
    ReadStream stream(bytes.data(), bytes.size());
    Alarm::AlarmContainer direct;
    EXPECT_EQ(Alarm::ReadWireListInto(stream, m_Tags.Pool(), AlarmTags::FirstId, direct), 2u);
    // Skipped records must still consume their 23 bytes, otherwise the records behind them would
    // be read from the wrong offset.
    EXPECT_EQ(stream.left, 0u);
    ASSERT_EQ(direct.GetCount(), 5u);
    ASSERT_EQ(direct.GetCount(), unpacked.GetCount());
    for (std::size_t i = 0; i < direct.GetCount(); ++i) {
        EXPECT_EQ(Alarm::PackAlarm(direct[i]), Alarm::PackAlarm(unpacked[i])) << i;
        // Packed forms show no pointer, so the definitions are compared on their own.
        EXPECT_EQ(direct[i].GetDefinition(), unpacked[i].GetDefinition()) << i;
    }
    // The system record was appended last and stays last: leaving out two records keeps the order
    // of the others.
    EXPECT_EQ(direct[4].GetDefinition(), nullptr);

    // The count still says seven, which needs 2 + 7 * 23 = 163 bytes, but 162 are there. The six
    // complete records must not end up in the container either.
    const Bytes cut(bytes.begin(), bytes.end() - 1);
    ReadStream shortStream(cut.data(), cut.size());
    Alarm::AlarmContainer none;
    EXPECT_THROW(Alarm::ReadWireListInto(shortStream, m_Tags.Pool(), AlarmTags::FirstId, none),
                 MarshallReadBufferUnderflow);
    EXPECT_EQ(none.GetCount(), 0u);
}

// A container goes on the wire as the list of its records packed one by one would, and a stream
// too short for it all, or a container too long for the count, gets nothing written.
TEST_F(AlarmWireTest, AContainerIsWrittenAsTheListOfItsPackedRecords)
{
    Alarm::AlarmContainer container;
    Alarm::Alarm persistent(m_Tags.Define(3, true, true), 0x11223344, 2);
    persistent.SetColourClass(2);
    // A negative index on a persistent record is kept and goes out as FB FF FF FF, unlike the -1
    // that stands for a record that is not persistent.
    persistent.SetHistoryIndex(-5);
    persistent.SetSequence(0xA1B2C3D4);
    persistent.SetExtraValue(0xCAFEBABE);
    container.Append(persistent);
    container.Append(Alarm::Alarm::MakeSystemAlarm(0, 0x0222, 0x0A0B0C0D));
    Alarm::Alarm plain(m_Tags.Define(5, false, false), 0x01020304, 1);
    plain.SetHistoryIndex(77);
    container.Append(plain);
    // The two-step way, packing and then writing the list, gives the reference for the direct
    // writer, so both have to change together.
    const Bytes expected = Written(Alarm::PackAlarmList(container));

    Bytes bytes(expected.size());
    WriteStream stream(bytes.data(), bytes.size());
    Alarm::WriteWireContainer(stream, container);
    EXPECT_EQ(stream.left, 0u);
    EXPECT_EQ(bytes, expected);
    ReadStream back(bytes.data(), bytes.size());
    Alarm::AlarmContainer read;
    // Zero means that no record was skipped: ids 3 and 5 are in the pool and the system record
    // needs no definition.
    EXPECT_EQ(Alarm::ReadWireListInto(back, m_Tags.Pool(), AlarmTags::FirstId, read), 0u);
    ASSERT_EQ(read.GetCount(), container.GetCount());
    for (std::size_t i = 0; i < read.GetCount(); ++i) {
        EXPECT_EQ(Alarm::PackAlarm(read[i]), Alarm::PackAlarm(container[i])) << i;
    }

    // Three records need 2 + 3 * 23 = 71 bytes and 70 are offered. The 0xEE filling betrays a
    // writer that starts before it has checked the room for the whole list.
    Bytes shortRoom(expected.size() - 1, 0xEE);
    WriteStream shortStream(shortRoom.data(), shortRoom.size());
    EXPECT_THROW(Alarm::WriteWireContainer(shortStream, container), MarshallWriteBufferOverflow);
    EXPECT_EQ(shortRoom, Bytes(expected.size() - 1, 0xEE)) << "nothing written";

    Alarm::AlarmContainer tooLong;
    // The loop includes the limit itself, so the container ends up one record above the largest
    // permitted count.
    for (std::size_t i = 0; i <= Alarm::MaxWireListCount; ++i) {
        tooLong.Append(plain);
    }
    // There is room for every record here, so the exception can come from the count alone and not
    // from a short buffer.
    Bytes room(Alarm::WireListSize(tooLong.GetCount()));
    WriteStream longStream(room.data(), room.size());
    EXPECT_THROW(Alarm::WriteWireContainer(longStream, tooLong), MarshallWriteBufferOverflow);
}

TEST_F(AlarmWireTest, ListsCountTheirRecords)
{
    // An empty list is still two bytes long: the count goes out even when it is zero.
    EXPECT_EQ(Written(Alarm::PackedAlarmList{}), (Bytes{0, 0}));
    Alarm::PackedAlarmList three(3);
    for (std::size_t i = 0; i < three.size(); ++i) {
        three[i].id = static_cast<std::uint16_t>(i);
        three[i].time = static_cast<std::uint32_t>(1000 + i);
    }
    const Bytes bytes = Written(three);
    // The 23 is written out on purpose, so a change of WireRecordSize fails here even when writer
    // and reader follow it.
    ASSERT_EQ(bytes.size(), 2u + 3 * 23);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(Read(bytes), three);
}

TEST_F(AlarmWireTest, PayloadsThatEndEarlyOrCountMoreThanTheyHoldAreRefused)
{
    Alarm::PackedAlarmList two(2);
    const Bytes whole = Written(two);
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // The absurd count announces 65535 * 23 = 1507305 bytes with three behind it. It has to end as
    // a buffer underflow, the same as a payload that merely lacks its last byte.
    const std::vector<Case> cases = {
        {"no count", {}},
        {"half a count", {1}},
        {"one byte short", Bytes(whole.begin(), whole.end() - 1)},
        {"count 65535 over three bytes", {0xFF, 0xFF, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadStream stream(c.bytes.data(), c.bytes.size());
        // One element is put in beforehand to show that a failed read neither clears nor resizes
        // the caller's list.
        Alarm::PackedAlarmList list(1);
        EXPECT_THROW(Alarm::ReadWireList(stream, list), MarshallReadBufferUnderflow);
        EXPECT_EQ(list.size(), 1u) << "the list is kept as it was";
    }
    Alarm::PackedAlarm record;
    // Skips the two count bytes and offers 22 of the 23 that a record takes. More bytes do follow
    // in memory, so the refusal has to come from the length given to the stream.
    ReadStream shortRecord(whole.data() + 2, 22);
    EXPECT_THROW(Alarm::ReadWireRecord(shortRecord, record), MarshallReadBufferUnderflow);
    Bytes shortRoom(Alarm::WireRecordSize - 1, 0xEE);
    WriteStream shortStream(shortRoom.data(), shortRoom.size());
    EXPECT_THROW(Alarm::WriteWireRecord(shortStream, record), MarshallWriteBufferOverflow);
    EXPECT_EQ(shortRoom, Bytes(Alarm::WireRecordSize - 1, 0xEE)) << "nothing written";

    // 0x10000 is the first count that does not fit into two bytes; cut to 16 bits it would read as
    // an empty list. The buffer is large enough, so the count has to be what is refused.
    Bytes room(Alarm::WireListSize(0x10000));
    WriteStream stream(room.data(), room.size());
    EXPECT_THROW(Alarm::WriteWireList(stream, Alarm::PackedAlarmList(0x10000)),
                 MarshallWriteBufferOverflow);
}

} // namespace
