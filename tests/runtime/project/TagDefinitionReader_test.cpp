/*
 * Checks how the tag section of a project file becomes calls on a sink, and how conversions get
 * their ids. A JSON description is built into file bytes, which a test may patch or cut before
 * Read runs the deserializer over them. The sink logs its calls as text, so one comparison covers
 * both order and arguments. A failure shows as a false result with a recorded system message or,
 * for two bad payload values, as an exception. The conversion test lays out its bytes by hand and
 * needs no project file.
 */
#include "ProjectFixture.h"

#include <project/ConversionReader.h>
#include <project/SectionStream.h>
#include <project/TagDefinitionContainerDeserializer.h>
#include <project/TagDefinitionSinkAbs.h>

#include <support/SystemMessageRecorder.h>

#include <util/StringMap.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Halyard::Test::PutU16;
using Halyard::Test::PutU32;
using Tag::TagDefinition;

// Logs calls in the order they arrive, "type 5 0" being type code 5 for tag 0, and keeps copies of
// the added definitions so that fields can be checked after the reader is gone.
class RecordingSink final : public Tag::TagDefinitionSinkAbs
{
public:
    void InsertBucket(uint32_t count) override
    {
        calls.push_back("bucket " + std::to_string(count));
    }
    void CountType(uint8_t code, uint32_t id) override
    {
        calls.push_back("type " + std::to_string(code) + " " + std::to_string(id));
    }
    void AddDefinition(const TagDefinition& definition) override
    {
        calls.push_back("add " + std::to_string(definition.id));
        added.push_back(definition);
    }
    void ResetLimits(const TagDefinition& definition) override
    {
        calls.push_back("reset " + std::to_string(definition.id));
    }
    void BindLimits(const TagDefinition& definition) override
    {
        calls.push_back("bind " + std::to_string(definition.id));
    }

    std::vector<std::string> calls;
    std::vector<TagDefinition> added;
};

// Filled through a reference, because Read uses fatal assertions and these need a function that
// returns void.
struct Result
{
    bool ok = false;
    RecordingSink sink;
};

class TagDefinitionReaderTest : public ::testing::Test
{
protected:
    static std::vector<uint8_t> Build(const std::string& json)
    {
        return PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail(json));
    }

    // Reads the tag section that the header of the bytes names, with their project texts.
    void Read(const std::vector<uint8_t>& bytes, Result& result)
    {
        // The stream works on the fixture's file, so the fixture is declared first and destroyed
        // last.
        Halyard::Test::StreamFixture fixture(bytes);
        ASSERT_TRUE(fixture.IsOpen());
        Project::SectionStream stream(fixture.File());
        Tiller::Utility::StringMap texts;
        texts.Insert(3, "initial text");
        // The header holds the record count at 236 and the section offset at 240. Taking both from
        // the bytes lets a test change them with PutU32 before the read.
        Tag::TagDefinitionContainerDeserializer reader(Halyard::Test::GetU32(bytes, 236), stream,
                                                       Halyard::Test::GetU32(bytes, 240), texts,
                                                       result.sink);
        result.ok = reader.Deserialize();
    }

    Halyard::Test::SystemMessageRecorder m_Messages;
};

// A count of zero is a success, and the sink is not even told of a bucket of size 0.
TEST_F(TagDefinitionReaderTest, NoTagsInsertsNoBucket)
{
    Result result;
    Read(Build("{}"), result);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.sink.calls.empty());
}

TEST_F(TagDefinitionReaderTest, ReadsEveryKindThenBindsLimitsInTagOrder)
{
    Result result;
    Read(Build(R"({"tags": [
        {"type": "int16", "flags": "5", "help": "12", "nameIndex": "2", "word0": "77",
         "limitFlags": "16", "initial": "-5", "maximum": "3", "highLimit": "90", "lowLimit": "-90",
         "minimum": "-100"},
        {"type": "alarm", "alarmNumber": "9", "startupRead": "4", "alarmFlags": "5", "alarmCode": "7"},
        {"type": "float", "limitFlags": "1", "initial": "2.5"},
        {"type": "string", "termination": "2", "encoding": "14", "bufferSize": "40", "textId": "3"},
        {"type": "alarm"},
        {"type": "systemText", "systemId": "136"},
        {"type": "internalDouble"},
        {"type": "bool", "initial": "1"},
        {"type": "duration"}
    ]})"),
         result);
    ASSERT_TRUE(result.ok);
    // The bucket for nine tags comes first, then a type and an add per tag, and the limits only
    // after the last tag. Tag 0 with limit flags 16 is bound, tag 2 with limit flags 1 is reset,
    // and tags without limit flags get neither call.
    const std::vector<std::string> expected = {
        "bucket 9",  "type 5 0", "add 0",    "type 1 1",  "add 1",     "type 10 2", "add 2",
        "type 12 3", "add 3",    "type 1 4", "add 4",     "type 34 5", "add 5",     "type 54 6",
        "add 6",     "type 0 7", "add 7",    "type 13 8", "add 8",     "bind 0",    "reset 2"};
    EXPECT_EQ(result.sink.calls, expected);

    const auto& tags = result.sink.added;
    ASSERT_EQ(tags.size(), 9u);
    EXPECT_EQ(tags[0].flags, Tag::FlagArray | Tag::FlagShared);
    EXPECT_EQ(tags[0].helpId, 12u);
    EXPECT_EQ(tags[0].nameIndex, 2u);
    EXPECT_EQ(tags[0].record[0], 77u);
    // Only the low 16 bits are compared for an int16: -5 becomes 65536 - 5 = 65531 = 0xFFFB.
    EXPECT_EQ(tags[0].numeric.initial & 0xFFFF, 0xFFFBu);
    EXPECT_EQ(tags[0].numeric.maximum, 3u);
    EXPECT_EQ(tags[0].numeric.minimum & 0xFFFF, static_cast<uint16_t>(-100));
    EXPECT_EQ(tags[1].alarm.alarmNumber, 9u);
    EXPECT_EQ(tags[1].alarm.startupReadRef, 4u);
    EXPECT_EQ(tags[1].alarm.alarmFlags, 5u);
    EXPECT_EQ(tags[1].alarm.alarmCode, 7u);
    EXPECT_EQ(tags[1].alarm.alarmOrdinal, 0u);
    // The second alarm has ordinal 3, not 1, so the ordinal is no plain count of the alarm tags.
    EXPECT_EQ(tags[4].alarm.alarmOrdinal, 3u);
    EXPECT_EQ(tags[4].alarm.startupReadRef, 0xFFFFFFFFu);
    // Termination 2 of the description arrives as kind 5, while encoding 14 comes through
    // unchanged.
    EXPECT_EQ(tags[3].string.terminationKind, 5u);
    EXPECT_EQ(tags[3].string.encoding, 14u);
    EXPECT_EQ(tags[3].string.bufferSize, 40u);
    EXPECT_EQ(tags[3].string.initialText, "initial text");
    EXPECT_EQ(tags[5].systemValueId, 136u);
    EXPECT_TRUE(tags[7].initialBool);
    EXPECT_TRUE(m_Messages.All().empty());
}

TEST_F(TagDefinitionReaderTest, UnknownTypeCodeIsReportedWithItsRecordNumber)
{
    for (const int code : {8, 9, 11, 35, 255}) {
        SCOPED_TRACE(code);
        Result result;
        Read(Build(R"({"tags": [{"type": "int32"}, {"code": ")" + std::to_string(code) +
                   R"("}, {"type": "bool"}]})"),
             result);
        EXPECT_FALSE(result.ok);
        // Record numbers start at 0, so the int32 before the fault was still delivered. The sink
        // also hears of the unknown code, because the type is counted before the code is refused.
        ASSERT_EQ(result.sink.added.size(), 1u);
        // Limits are not bound in a section that failed.
        EXPECT_EQ(result.sink.calls.back(), "type " + std::to_string(code) + " 1");
        EXPECT_EQ(m_Messages.All().back().text,
                  "Wrong file structure (tag definitions: record 1 has the unknown type code " +
                      std::to_string(code) + ")");
    }
}

TEST_F(TagDefinitionReaderTest, TruncatedSectionsAndHugeCountsFailWithoutReadingPastTheEnd)
{
    const std::vector<uint8_t> valid =
        Build(R"({"tags": [{"type": "uint8"}, {"type": "uint32"}, {"type": "string"}]})");
    const uint32_t offset = Halyard::Test::GetU32(valid, 240);
    struct Case
    {
        const char* what;
        std::size_t keep;
        uint32_t count;
        const char* message;
    };
    // Records here take 44 bytes, 20 of them before the payload. Keeping offset + 44 + 20 + 10
    // bytes leaves record 1 its first 20 bytes and 10 of its payload; offset + 88 + 5 leaves
    // record 2 only 5 bytes.
    const Case cases[] = {
        {"cut in a payload", offset + 44 + 20 + 10, 3,
         "Wrong file structure (tag definitions: record 1 has a payload cut off by the end of the "
         "file)"},
        {"cut in a record", offset + 88 + 5, 3,
         "Wrong file structure (tag definitions: record 2 is cut off by the end of the file)"},
        {"huge count", valid.size(), 0xFFFFFFFF,
         "Wrong file structure (tag definitions: 4294967295 records do not fit in the file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(valid.begin(), valid.begin() + static_cast<long>(c.keep));
        PutU32(bytes, 236, c.count);
        Result result;
        Read(bytes, result);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(m_Messages.All().back().text, c.message);
    }
    // A count that cannot fit is refused before the first record, so the sink does not get a
    // bucket call with 4294967295 either.
    Result huge;
    std::vector<uint8_t> bytes = valid;
    PutU32(bytes, 236, 0xFFFFFFFF);
    Read(bytes, huge);
    EXPECT_TRUE(huge.sink.calls.empty());
}

TEST_F(TagDefinitionReaderTest, BadStringEncodingAndDurationFormatThrow)
{
    EXPECT_THROW(
        {
            Result result;
            Read(Build(R"({"tags": [{"type": "string", "encoding": "15"}]})"), result);
        },
        std::runtime_error);
    std::vector<uint8_t> bytes = Build(R"({"tags": [{"type": "duration"}]})");
    // Offset 20 is the first payload byte of the only record. A duration left as built is read
    // without a fault in the test of the kinds above.
    bytes.at(Halyard::Test::GetU32(bytes, 240) + 20) = 1;
    try {
        Result result;
        Read(bytes, result);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "TagDefinitionContainerDeserializer::DeserializeDuration() invalid format");
    }
}

class FixedPositions final : public Tag::CurrentConversionSourceAbs
{
public:
    // The position depends on the id, so the result shows which id was asked for: id 1 gives 11.
    uint16_t GetCurrentConversion(uint16_t id) const override
    {
        return static_cast<uint16_t>(10 + id);
    }
};

TEST_F(TagDefinitionReaderTest, ConversionsAreNumberedBySwitchableOnes)
{
    // Conversions of 3, 1 and 2 entries: ids 0, 0xFFFF and 1.
    std::vector<uint8_t> bytes;
    // A conversion is 8 bytes with the entry count in byte 6, followed by two bytes per entry.
    for (const uint8_t n : {3, 1, 2}) {
        const std::size_t head = bytes.size();
        bytes.resize(head + 8 + 2u * n, 0);
        bytes[head + 6] = n;
        for (uint8_t i = 0; i < n; ++i) {
            PutU16(bytes, head + 8 + 2u * i, static_cast<uint16_t>(100 * n + i));
        }
    }
    Halyard::Test::StreamFixture fixture(bytes);
    Project::SectionStream stream(fixture.File());
    FixedPositions positions;
    Tag::ConversionReader reader(stream, positions);
    Tag::ConversionDefinition c;
    // The first argument is the id that the next switchable conversion gets. The one-entry
    // conversion does not use up id 1, so 1 is passed twice while the stream moves on.
    ASSERT_TRUE(reader.Read(0, c));
    EXPECT_EQ(c.entries, (std::vector<uint16_t>{300, 301, 302}));
    EXPECT_EQ(c.conversionId, 0u);
    EXPECT_EQ(c.currentPosition, 10u);
    ASSERT_TRUE(reader.Read(1, c));
    EXPECT_EQ(c.conversionId, Tag::ConversionDefinition::NotSwitchable);
    // For id 0xFFFF the source would give 10 + 65535, which is 9 in 16 bits; the 0 shows that its
    // answer is not used.
    EXPECT_EQ(c.currentPosition, 0u);
    ASSERT_TRUE(reader.Read(1, c));
    EXPECT_EQ(c.conversionId, 1u);
    EXPECT_EQ(c.currentPosition, 11u);
    EXPECT_FALSE(reader.Read(2, c));
    EXPECT_EQ(m_Messages.All().back().text, "Wrong file structure (conversions)");
}

} // namespace
