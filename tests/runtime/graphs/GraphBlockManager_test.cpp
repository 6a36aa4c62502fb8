/*
 * Builds project-file sections byte by byte and has GraphBlockManager load them from a string
 * stream, while FakeGraphHost supplies the tags and collects the errors. CreateFromProject gets
 * the stream, the offset of the first record and the number of records.
 */
#include <graphs/GraphBlockManager.h>

#include <support/FakeGraphHost.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One definition record with its tag entries, as the project file holds it.
std::string Definition(std::uint16_t id, std::uint32_t samples,
                       const std::vector<std::uint32_t>& tags)
{
    std::string record(68, '\0');
    record[0] = static_cast<char>(id & 0xFF);
    record[1] = static_cast<char>(id >> 8);
    record[2] = static_cast<char>(tags.size());
    // Low byte first, whatever the machine's byte order: 9 samples give 09 00 00 00 in bytes 4 to
    // 7.
    for (int i = 0; i < 4; ++i) {
        record[4 + i] = static_cast<char>(samples >> (8 * i));
    }
    record[8] = 1;
    for (int b : {12, 13, 14, 15, 24, 25, 26, 27}) {
        record[b] = '\xFF';
    }
    for (std::uint32_t tag : tags) {
        std::string entry(8, '\0');
        for (int i = 0; i < 4; ++i) {
            entry[i] = static_cast<char>(tag >> (8 * i));
        }
        record += entry;
    }
    return record;
}

TEST(GraphBlockManagerTest, ReadsBlocksAndRefusesADuplicateId)
{
    Halyard::Test::FakeGraphHost host;
    host.AddTag<float>(1, 0.0f);
    // The refused second record still carries a tag entry, which the load must pass over to find
    // block 8 at 6 + 76 + 76 = 158.
    std::string project =
        "HEADER" + Definition(3, 9, {1}) + Definition(3, 5, {1}) + Definition(8, 0, {1, 1});
    std::istringstream stream(project);
    Graphs::GraphBlockManager manager(host, false);
    ASSERT_TRUE(manager.CreateFromProject(stream, 6, 3));
    EXPECT_EQ(manager.Count(), 2u);
    ASSERT_NE(manager.Find(3), nullptr);
    EXPECT_EQ(manager.Find(3)->GetCapacity(), 10u); // the first one
    ASSERT_NE(manager.Find(8), nullptr);
    // A refused duplicate takes no index, so the third record gets index 1.
    EXPECT_EQ(manager.Find(8)->GetIndex(), 1);
    EXPECT_EQ(manager.Find(8)->GetCapacity(), 1u);
    EXPECT_EQ(manager.Find(5), nullptr);
    EXPECT_EQ(host.errors,
              std::vector<std::string>{
                  "GraphBlock with ID 3 already defined. Please check configuration."});
}

TEST(GraphBlockManagerTest, ShortSectionsFailTheLoad)
{
    Halyard::Test::FakeGraphHost host;
    host.AddTag<float>(1, 0.0f);
    std::string whole = Definition(3, 9, {1, 1});
    // Of 84 bytes, 0 leaves nothing, 40 cuts the fixed 68-byte part, and 83 takes the last byte of
    // the second tag entry.
    for (std::size_t size : {std::size_t{0}, std::size_t{40}, whole.size() - 1}) {
        std::istringstream stream(whole.substr(0, size));
        Graphs::GraphBlockManager manager(host, false);
        EXPECT_FALSE(manager.CreateFromProject(stream, 0, 1)) << size;
    }
    std::istringstream empty;
    Graphs::GraphBlockManager manager(host, false);
    EXPECT_TRUE(manager.CreateFromProject(empty, 0, 0));
}

} // namespace
