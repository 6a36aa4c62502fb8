#include "ProjectFixture.h"

#include <plc/AddressRecords.h>

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>

#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Halyard::Test::PutU16;
using Halyard::Test::PutU32;

// Two records at 8: a numeric one and a symbolic one.
std::vector<std::uint8_t> TwoRecords()
{
    std::vector<std::uint8_t> bytes(8 + 48, 0);
    for (std::size_t k = 0; k < 4; ++k) {
        PutU16(bytes, 8 + 2 * k, static_cast<std::uint16_t>(0x100 + k));
    }
    bytes[16] = 7;
    bytes[17] = 2;
    PutU32(bytes, 20, 33);
    PutU32(bytes, 24, 1);
    for (std::size_t k = 0; k < 4; ++k) {
        PutU32(bytes, 32 + 4 * k, static_cast<std::uint32_t>(40 + k));
    }
    PutU32(bytes, 48, 0xFFFFFFFE);
    PutU32(bytes, 52, 3);
    return bytes;
}

bool Read(const std::vector<std::uint8_t>& bytes, std::uint32_t count,
          std::vector<Plc::AddressRecord>& records)
{
    Halyard::Test::StreamFixture fixture(bytes);
    EXPECT_TRUE(fixture.IsOpen());
    Project::SectionStream stream(fixture.File());
    Project::ProjectHeader header;
    header.SetU32(280, count);
    header.SetU32(284, 8);
    return Plc::ReadProjectAddresses(stream, header, records);
}

TEST(AddressRecordsTest, EachRecordHoldsBothForms)
{
    Halyard::Test::SystemMessageRecorder messages;
    std::vector<Plc::AddressRecord> records;
    ASSERT_TRUE(Read(TwoRecords(), 2, records));
    ASSERT_EQ(records.size(), 2u);
    const Plc::NumericAddress& numeric = records[0].numeric;
    EXPECT_EQ(numeric.words, (std::array<std::uint16_t, 4>{0x100, 0x101, 0x102, 0x103}));
    EXPECT_EQ(numeric.bit, 7u);
    EXPECT_EQ(numeric.area, 2u);
    EXPECT_EQ(numeric.textId, 33u);
    EXPECT_TRUE(records[0].IsActive(true));
    const Plc::SymbolicAddress& symbolic = records[1].symbolic;
    EXPECT_EQ(symbolic.deviceId, 40u);
    EXPECT_EQ(symbolic.tagId, 43u);
    EXPECT_EQ(symbolic.arrayIndex, -2);
    EXPECT_TRUE(records[1].IsActive(false));
    EXPECT_FALSE(records[1].IsActive(true));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(AddressRecordsTest, RecordsBeyondTheFileFailWithTheirMessage)
{
    for (const std::uint32_t count : {3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        Halyard::Test::SystemMessageRecorder messages;
        std::vector<Plc::AddressRecord> records(1);
        EXPECT_FALSE(Read(TwoRecords(), count, records));
        EXPECT_TRUE(records.empty());
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Wrong file structure (tag addresses)"});
    }
}

} // namespace
