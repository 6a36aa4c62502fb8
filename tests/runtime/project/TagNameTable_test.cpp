/*
 * Checks how tag name records, read from a file or added by hand, are composed into display names.
 * A record holds an element, a text id and the index of its parent; the path comes from following
 * the parents, and the texts from a string map shared with the fixture.
 */
#include "ProjectFixture.h"

#include <project/SectionStream.h>
#include <project/TagNameTable.h>

#include <util/StringMap.h>

#include <gtest/gtest.h>

namespace {

using Halyard::Test::PutU32;
using Project::TagNameRecord;
using Project::TagNameTable;

class TagNameTableTest : public ::testing::Test
{
protected:
    // The table gets the map while it is still empty and yet finds the texts inserted here, so it
    // looks them up when asked.
    TagNameTableTest() : m_Table(m_Texts)
    {
        m_Texts.Insert(1, "A");
        m_Texts.Insert(2, "B");
        m_Texts.Insert(3, "");
        m_Texts.Insert(4, "Line1");
    }

    // Declared before the table, which is constructed with it.
    Tiller::Utility::StringMap m_Texts;
    TagNameTable m_Table;
};

TEST_F(TagNameTableTest, ReadsRecordsAndComposesPathNameAndSuffix)
{
    std::vector<uint8_t> bytes(40, 0);
    // Records are 12 bytes, so two of them from offset 16 end exactly at byte 40. Parent 9 does
    // not exist, which makes record 0 a root with an empty path.
    PutU32(bytes, 16, 0); // record 0: element 0, name A, parent 9
    PutU32(bytes, 20, 1);
    PutU32(bytes, 24, 9);
    PutU32(bytes, 28, 2); // record 1: element 2, name B, parent 0
    PutU32(bytes, 32, 2);
    PutU32(bytes, 36, 0);
    Halyard::Test::StreamFixture fixture(bytes);
    ASSERT_TRUE(fixture.IsOpen());
    Project::SectionStream stream(fixture.File());
    ASSERT_TRUE(m_Table.Read(stream, 16, 2));

    EXPECT_EQ(m_Table.GetPath(1), "A.");
    EXPECT_EQ(m_Table.GetName(1), "B");
    EXPECT_EQ(m_Table.GetIndexSuffix(true, 1), "[2]");
    EXPECT_EQ(m_Table.GetIndexSuffix(false, 1), "");
    EXPECT_EQ(m_Table.GetDisplayName(1, true), "A.B[2]");
    EXPECT_EQ(m_Table.GetPath(0), "");
    EXPECT_EQ(m_Table.GetDisplayName(0xFFFFFFFF, true), "");
}

TEST_F(TagNameTableTest, SectionOutsideTheFileFailsAndZeroCountKeepsTheTable)
{
    m_Table.Add({5, 1, 0xFFFFFFFF});
    std::vector<uint8_t> bytes(20, 0);
    Halyard::Test::StreamFixture fixture(bytes);
    ASSERT_TRUE(fixture.IsOpen());
    Project::SectionStream stream(fixture.File());
    // With a count of 0 the impossible offset does not matter.
    EXPECT_TRUE(m_Table.Read(stream, 0xFFFFFFFF, 0));
    EXPECT_EQ(m_Table.Size(), 1u);
    // One record from 16 would end at 28, past the 20 bytes.
    EXPECT_FALSE(m_Table.Read(stream, 16, 1));
    EXPECT_FALSE(m_Table.Read(stream, 0, 0xFFFFFFFF));
    EXPECT_EQ(m_Table.Size(), 1u);
}

TEST_F(TagNameTableTest, EmptyAncestorAddsNoDotAndOutOfRangeIsEmpty)
{
    m_Table.Add({0, 4, 0xFFFFFFFF}); // Line1
    m_Table.Add({0, 3, 0});          // empty text
    m_Table.Add({3, 2, 1});          // B
    m_Table.Add({0, -1, 0});         // no name
    EXPECT_EQ(m_Table.GetDisplayName(2, true), "Line1.B[3]");
    EXPECT_EQ(m_Table.GetName(3), "");
    EXPECT_EQ(m_Table.GetName(99), "");
    EXPECT_EQ(m_Table.GetPath(99), "");
    EXPECT_EQ(m_Table.GetIndexSuffix(true, 99), "");
}

TEST_F(TagNameTableTest, CyclicParentChainEnds)
{
    m_Table.Add({0, 1, 1});  // A, parent B
    m_Table.Add({-1, 2, 0}); // B, parent A
    // Two records: two steps at most.
    EXPECT_EQ(m_Table.GetPath(0), "A.B.");
    EXPECT_EQ(m_Table.GetIndexSuffix(true, 1), "[-1]");

    TagNameTable self(m_Texts);
    // A record that is its own parent gets one step, as the table has one record: path "A." and
    // name "A".
    self.Add({0, 1, 0});
    EXPECT_EQ(self.GetDisplayName(0, false), "A.A");
}

} // namespace
