/*
 * Checks how ReadSpecialFunctionPermissions turns four-byte records into a Permissions table. The
 * tests build the file bytes with Section, open them through StreamFixture and read with a
 * SectionRef of byte offset and record count. The recorder shows whether a read was silent or
 * reported a refusal.
 */
#include "runtime/project/ProjectFixture.h"

#include <project/ProjectDeserializer.h>
#include <project/SectionStream.h>
#include <sf/Permissions.h>

#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

using Project::ProjectDeserializer;
using Project::SectionRef;
using SF::Caller;

namespace {

// Eight bytes of something else, then records {id, mask, unused}.
std::vector<uint8_t> Section(std::initializer_list<std::pair<uint16_t, uint8_t>> records)
{
    std::vector<uint8_t> bytes(8, 0xAA);
    for (const auto& [id, mask] : records) {
        bytes.push_back(static_cast<uint8_t>(id & 0xFF));
        bytes.push_back(static_cast<uint8_t>(id >> 8));
        bytes.push_back(mask);
        bytes.push_back(0xEE);
    }
    return bytes;
}

} // namespace

TEST(PermissionSectionTest, RecordsFillTheTableAndTheFirstOfAnIdStays)
{
    Halyard::Test::SystemMessageRecorder messages;
    Halyard::Test::StreamFixture fixture(Section({{0x0123, 0x01}, {4096, 0x08}, {0x0123, 0x0F}}));
    ASSERT_TRUE(fixture.IsOpen());
    Project::SectionStream stream(fixture.File());
    SF::detail::Permissions table;
    ASSERT_TRUE(
        ProjectDeserializer::ReadSpecialFunctionPermissions(stream, SectionRef{8, 3}, table));
    // The third record repeats 0x0123 with mask 0x0F; had it replaced the first mask, 0x01, Plc
    // would be allowed below.
    EXPECT_EQ(2u, table.Size());
    EXPECT_TRUE(table.IsAllowed(0x0123, Caller::Screen));
    EXPECT_FALSE(table.IsAllowed(0x0123, Caller::Plc));
    EXPECT_TRUE(table.IsAllowed(4096, Caller::Plc));
    EXPECT_TRUE(messages.All().empty());
}

TEST(PermissionSectionTest, ASectionBeyondTheFileIsRefusedWithoutReadingIt)
{
    Halyard::Test::SystemMessageRecorder messages;
    Halyard::Test::StreamFixture fixture(Section({{1, 1}, {2, 1}}));
    ASSERT_TRUE(fixture.IsOpen());
    Project::SectionStream stream(fixture.File());
    SF::detail::Permissions table;
    EXPECT_TRUE(
        ProjectDeserializer::ReadSpecialFunctionPermissions(stream, SectionRef{8, 0}, table));
    // The file ends at byte 16, while three records from offset 8 would need 20.
    EXPECT_FALSE(
        ProjectDeserializer::ReadSpecialFunctionPermissions(stream, SectionRef{8, 3}, table));
    // 0x40000000 records of 4 bytes are 2^32 bytes, which is 0 in 32-bit arithmetic, so a bounds
    // check on a wrapped size would accept it.
    EXPECT_FALSE(ProjectDeserializer::ReadSpecialFunctionPermissions(
        stream, SectionRef{10, 0x40000000}, table));
    EXPECT_FALSE(ProjectDeserializer::ReadSpecialFunctionPermissions(
        stream, SectionRef{0xFFFFFFF0, 1}, table));
    EXPECT_TRUE(table.Empty());
    // One message for each refusal; the read with count 0 added none.
    ASSERT_EQ(3u, messages.All().size());
    EXPECT_NE(std::string::npos, messages.All()[0].text.find("special-function permissions"));
}
