// Screen links read from the screen prefetch file.
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <resources/Prefetch.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

using Resource::LinkTable;
using Resource::PrefetchCandidate;

namespace {

// One link entry as Write stores it: four bytes, with the id low byte first, so 5 becomes 05 00.
struct Entry
{
    uint16_t id;
    uint8_t code;
    uint8_t weight;
};

class LinkTableTest : public ::testing::Test
{
protected:
    // The 32-byte prefetch file header, then the entries from offset 32.
    std::string Write(const std::vector<Entry>& entries, const char* signature = "SPFETCH")
    {
        std::vector<uint8_t> bytes(32, 0);
        // No terminator is copied; the zeroed buffer supplies it. The signature has to fit in the
        // first 8 bytes, because the file size is written at offset 8 afterwards.
        std::memcpy(bytes.data(), signature, std::strlen(signature));
        for (const Entry& e : entries)
            bytes.insert(bytes.end(), {uint8_t(e.id), uint8_t(e.id >> 8), e.code, e.weight});
        const auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = uint8_t(v >> (8 * i));
        };
        // The size covers header and entries: four entries give 32 + 4 * 4 = 48.
        put32(8, uint32_t(bytes.size()));
        put32(12, 373);
        const std::string path = dir.File("screens.spf");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    Halyard::Test::TempDir dir;
    Halyard::Test::SystemMessageRecorder messages;
};

TEST_F(LinkTableTest, ALeadingNoScreenEntryCarriesTheBackWeight)
{
    const std::string path = Write({{0xFFFF, 0, 40}, {5, 255, 100}, {6, 0, 30}, {7, 12, 20}});
    LinkTable table;
    ASSERT_TRUE(Resource::ReadLinkTable(path, 4, 32, 0xFFFFFFFF, table));
    EXPECT_EQ(40, table.backWeight);
    EXPECT_EQ((std::vector<PrefetchCandidate>{{5, 255, 100}, {6, 2, 30}, {7, 13, 20}}), table.links)
        << "kind codes become tag data types";

    // Four entries from offset 36 would end at 52, past the 48 bytes of the file; three end
    // exactly at 48 and are accepted below.
    ASSERT_TRUE(Resource::ReadLinkTable(path, 4, 36, 0xFFFFFFFF, table) == false)
        << "a table running past the end of the file";
    ASSERT_TRUE(Resource::ReadLinkTable(path, 3, 36, 0xFFFFFFFF, table));
    EXPECT_EQ(0, table.backWeight) << "no leading entry";
    EXPECT_EQ(3u, table.links.size());
}

TEST_F(LinkTableTest, TheLimitCountsTheLeadingEntry)
{
    const std::string path = Write({{0xFFFF, 0, 40}, {5, 255, 100}, {6, 0, 30}});
    LinkTable table;
    // A limit of 2 is used up by the leading entry and the link to 5, so the link to 6 is left
    // out.
    ASSERT_TRUE(Resource::ReadLinkTable(path, 3, 32, 2, table));
    EXPECT_EQ(40, table.backWeight);
    EXPECT_EQ(1u, table.links.size());
    // The table still holds 40 and one link from the call before, so this also shows that a read
    // replaces old contents.
    ASSERT_TRUE(Resource::ReadLinkTable(path, 3, 32, 0, table));
    EXPECT_EQ(0, table.backWeight) << "nothing read, not even the back weight";
    EXPECT_TRUE(table.links.empty());
}

TEST_F(LinkTableTest, OffsetsAndCountsOutsideTheFileAndBadHeadersFail)
{
    const std::string path = Write({{5, 255, 100}});
    LinkTable table;
    EXPECT_FALSE(Resource::ReadLinkTable(path, 1, 0xFFFFFFF0u, 0xFFFFFFFF, table));
    // The file is 36 bytes long, while 0xFFFF entries would need 262140 bytes after the header.
    EXPECT_FALSE(Resource::ReadLinkTable(path, 0xFFFF, 32, 0xFFFFFFFF, table));
    EXPECT_FALSE(Resource::ReadLinkTable(dir.File("missing.spf"), 1, 32, 50, table));
    EXPECT_TRUE(messages.All().empty());
    // Write uses the same file name each time, so this replaces the good file.
    const std::string damaged = Write({{5, 255, 100}}, "PRJGF1");
    EXPECT_FALSE(Resource::ReadLinkTable(damaged, 1, 32, 50, table));
    ASSERT_EQ(1u, messages.All().size()) << "the header's own message";
    EXPECT_EQ(SystemMessage::Action::Continue, messages.All()[0].action)
        << "a damaged prefetch file costs the prefetch, not the run";
    EXPECT_TRUE(table.links.empty());
}

} // namespace
