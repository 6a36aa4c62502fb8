/*
 * Builds small project files byte by byte and checks how tag rows and address area names are read
 * from them. RowFile and AreaFile lay out the bytes, StreamFixture makes them an open file, and
 * SectionStream feeds the readers. Both sections are also read through a ProjectHeader, which
 * supplies offset and count. The contents start at offset 16 in both layouts, so the offsets
 * passed to the readers and the header have to agree with the builders.
 */
#include "ProjectFixture.h"

#include <plc/TagRowReader.h>

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>

#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Halyard::Test::PutU16;
using Halyard::Test::PutU32;
using Plc::TagRow;

// Rows start at 16; each is (marker, element count, cycle, flags) with element descriptions of
// 40 bytes when the marker is not 48.
struct RowSpec
{
    // The value 48 means that no element descriptions follow. The tests use 7, 128 and 200 as
    // other values, all with the same effect.
    uint16_t marker;
    uint16_t count;
    uint16_t cycle;
    uint8_t flags;
    // Kept apart from count so that a row can promise more than the file holds: count 3 with 2
    // descriptions makes a truncated section.
    std::size_t descriptions; // written after the row
};

std::vector<uint8_t> RowFile(const std::vector<RowSpec>& specs)
{
    std::vector<uint8_t> bytes(16, 0);
    for (const RowSpec& spec : specs) {
        // Taken before the resize, since the new row begins where the file ended so far. The added
        // bytes are zero, so fields not written below read as 0.
        const std::size_t at = bytes.size();
        bytes.resize(at + TagRow::Size + spec.descriptions * Plc::ElementDescription::Size, 0);
        PutU16(bytes, at, spec.marker);
        PutU16(bytes, at + 2, spec.count);
        PutU16(bytes, at + 8, spec.cycle);
        bytes[at + 10] = spec.flags;
        for (std::uint8_t i = 0; i < 8; ++i) {
            // Eight address indices, one per communication, at bytes 16 to 47 of the row.
            // Communication 0 gets 7 and the others 0xFFFFFFFF, which reads back as NoIndex.
            PutU32(bytes, at + 16 + 4 * i, i == 0 ? 7u : 0xFFFFFFFFu);
        }
        for (std::size_t d = 0; d < spec.descriptions; ++d) {
            const std::size_t e = at + TagRow::Size + d * Plc::ElementDescription::Size;
            PutU32(bytes, e, static_cast<uint32_t>(100 + d)); // name on communication 0
            // The level equals the position, so the description at index 1 has name id 101 and
            // level 1. Different values per description reveal a reader that is off by one.
            bytes[e + 32] = static_cast<uint8_t>(d);
            bytes[e + 33] = 0x02;
            PutU32(bytes, e + 36, 2147483647u);
        }
    }
    return bytes;
}

TEST(TagRowReaderTest, OnlyTheMarkerDecidesWhetherElementDescriptionsFollow)
{
    // Array of 5, structure of 2 (80 bytes follow; 128 is not a length), structure of 0 (nothing
    // follows), simple tag: each next row is found right behind the previous one.
    const std::vector<RowSpec> specs = {
        {48, 5, 3, 0x09, 0}, {128, 2, 4, 0x20, 2}, {7, 0, 5, 0, 0}, {48, 1, 6, 0x02, 0}};
    Halyard::Test::StreamFixture fixture(RowFile(specs));
    ASSERT_TRUE(fixture.IsOpen());
    Project::SectionStream stream(fixture.File());
    std::vector<TagRow> rows;
    ASSERT_TRUE(Plc::TagRowReader(stream, 16, 4).ReadAll(rows));
    // Stops the test here, because the loop below indexes specs and expected by the number of rows
    // read.
    ASSERT_EQ(rows.size(), 4u);

    const struct
    {
        bool structure;
        std::size_t elements;
    } expected[] = {{false, 0}, {true, 2}, {true, 0}, {false, 0}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].ElementCount(), specs[i].count);
        EXPECT_EQ(rows[i].Cycle(), specs[i].cycle);
        EXPECT_EQ(rows[i].Flags(), specs[i].flags);
        EXPECT_EQ(rows[i].AddressIndex(0), 7u);
        EXPECT_EQ(rows[i].AddressIndex(7), Plc::NoIndex);
        EXPECT_EQ(rows[i].IsStructure(), expected[i].structure);
        // Rows without descriptions may have no list at all, which counts as 0. The simple tag and
        // the empty structure look alike here and differ in IsStructure.
        EXPECT_EQ(rows[i].elements ? rows[i].elements->size() : 0u, expected[i].elements);
    }
    const Plc::ElementDescription& member = rows[1].elements->at(1);
    EXPECT_EQ(member.NameId(0), 101u);
    EXPECT_EQ(member.Level(), 1);
    EXPECT_TRUE(member.StartsArray());
    EXPECT_EQ(member.ArrayIndex(), 2147483647);
}

TEST(TagRowReaderTest, ShortOrImpossibleSectionsFailWithTheDataCellsMessage)
{
    const std::vector<RowSpec> two = {{48, 1, 1, 0, 0}, {48, 1, 1, 0, 0}};
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t count;
        // Rows still in the result after the failure. A count refused up front leaves 0; otherwise
        // the rows completed before the failing one remain. In the last case row 1 promises three
        // descriptions and has two, so only row 0 is kept.
        std::size_t kept;
    } cases[] = {
        // Refused before anything is reserved or read: the rows alone cannot fit.
        {"a row missing", RowFile(two), 3, 0},
        {"a count no file could hold", RowFile(two), 0xFFFFFFFF, 0},
        // The rows would fit, but the element descriptions ate the room of the last one.
        {"a row cut short by element descriptions", RowFile({{200, 2, 1, 0, 2}, {48, 1, 1, 0, 0}}),
         3, 2},
        {"element descriptions cut short", RowFile({{48, 1, 1, 0, 0}, {200, 3, 1, 0, 2}}), 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the single message expected below belongs to this case.
        Halyard::Test::SystemMessageRecorder messages;
        Halyard::Test::StreamFixture fixture(c.bytes);
        ASSERT_TRUE(fixture.IsOpen());
        Project::SectionStream stream(fixture.File());
        Project::ProjectHeader header;
        // Byte 272 of the header holds the number of rows, byte 276 the offset of the first one.
        header.SetU32(272, c.count);
        header.SetU32(276, 16);
        std::vector<TagRow> rows;
        EXPECT_FALSE(Plc::ReadProjectTagRows(stream, header, rows));
        EXPECT_EQ(rows.size(), c.kept);
        ASSERT_EQ(messages.All().size(), 1u);
        EXPECT_EQ(messages.All()[0].text, "Wrong file structure (data cells)");
    }
}

TEST(TagRowReaderTest, NoRowsReadsNothing)
{
    Halyard::Test::StreamFixture fixture(std::vector<uint8_t>(4, 0));
    ASSERT_TRUE(fixture.IsOpen());
    Project::SectionStream stream(fixture.File());
    std::vector<TagRow> rows;
    // The offset lies far beyond the 4-byte file. With a count of 0 it must not matter, and the
    // read succeeds.
    EXPECT_TRUE(Plc::TagRowReader(stream, 0xFFFFFFFF, 0).ReadAll(rows));
    EXPECT_TRUE(rows.empty());
}

// A table of count offsets at 16, the block of names behind it.
std::vector<uint8_t> AreaFile(const std::vector<uint32_t>& table, const std::string& names)
{
    // The names start behind the table, at 16 + 4 * entries: 20 for one entry, 24 for two, 28 for
    // three. The first table entry in the cases is this number.
    std::vector<uint8_t> bytes(16 + 4 * table.size(), 0);
    for (std::size_t i = 0; i < table.size(); ++i) {
        PutU32(bytes, 16 + 4 * i, table[i]);
    }
    bytes.insert(bytes.end(), names.begin(), names.end());
    return bytes;
}

TEST(AddressAreaNamesTest, NamesComeFromTheBlockInOrderAndTheLastFromItsEntry)
{
    using namespace std::string_literals;
    // In the first case A, B and C lie at 28, 30 and 32. The block from 28 up to 32 yields A and
    // B, and C is read from the last entry. In the second, the x at 31 has no NUL before the block
    // ends and is dropped. The literals need the s suffix, since a plain conversion would stop at
    // the first NUL.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint8_t count;
        bool read;
        std::vector<std::string> names;
    } cases[] = {
        // Entries between the first and the last are not read: the block alone gives A and B.
        {"three names", AreaFile({28, 999, 32}, "A\0B\0C\0"s), 3, true, {"A", "B", "C"}},
        {"an empty name and bytes after the last NUL",
         AreaFile({28, 0, 32}, "\0Q\0x"
                               "Last\0"s),
         3,
         true,
         {"", "Q", "Last"}},
        {"one name", AreaFile({20}, "Only\0"s), 1, true, {"Only"}},
        {"no names", AreaFile({}, ""), 0, true, {}},
        {"a block that ends before it starts", AreaFile({30, 20}, "A\0B\0C\0"s), 2, false, {}},
        {"a last name without its NUL", AreaFile({24, 26}, "A\0BC"s), 2, false, {}},
        {"a table beyond the file", AreaFile({20}, "A\0"s), 9, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Halyard::Test::StreamFixture fixture(c.bytes);
        ASSERT_TRUE(fixture.IsOpen());
        Project::SectionStream stream(fixture.File());
        Plc::AddressAreaNames names;
        EXPECT_EQ(names.Read(stream, 16, c.count), c.read);
        // What a failed Read leaves in the object is not laid down here; the call through the
        // header below does have to return an empty list.
        if (c.read) {
            EXPECT_EQ(names.Names(), c.names);
        }
        // Reads the same stream a second time, so the result must not depend on where the first
        // read left it.
        Project::ProjectHeader header;
        header.SetU32(496, 16);
        header.SetU8(500, c.count);
        EXPECT_EQ(Plc::ReadProjectAreaNames(stream, header), c.names);
    }
}

} // namespace
