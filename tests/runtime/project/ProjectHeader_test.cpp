/*
 * Checks the in-memory project header: how numbers and single bits are stored in its bytes, and
 * how sections are described by an offset and a count. The tests write through one kind of access
 * and read through another, by raw offset, named field or section id, so that the views must agree
 * on the layout. The last test walks the layout tables themselves.
 */
#include <project/HeaderLayout.h>
#include <project/ProjectHeader.h>

#include <gtest/gtest.h>

#include <set>

namespace {

using Project::ProjectHeader;
using Project::SectionId;

TEST(ProjectHeaderTest, NumbersAreLittleEndianAndBitsReadAlone)
{
    ProjectHeader header;
    header.SetU32(16, 0x01020304);
    EXPECT_EQ(header.Data()[16], 0x04);
    EXPECT_EQ(header.Data()[19], 0x01);
    EXPECT_EQ(header.BuildCount(), 0x01020304u);

    header.SetU8(148, 1);
    EXPECT_EQ(header.Get(*Project::FindHeaderField("ProjectFlag148Bit0")), 1u);
    EXPECT_EQ(header.Get(*Project::FindHeaderField("ProjectFlag148Bit1")), 0u);
    EXPECT_EQ(header.Get(*Project::FindHeaderField("ProjectFlag148Bit2")), 0u);
    // Setting bit 2 must leave bit 0 alone: 1 + 4 gives 5.
    header.Set(*Project::FindHeaderField("ProjectFlag148Bit2"), 1);
    EXPECT_EQ(header.U8(148), 5u);

    // Out of the header: nothing read or written.
    header.SetU32(646, 0xFFFFFFFF);
    EXPECT_EQ(header.U32(646), 0xFFFFu);
}

TEST(ProjectHeaderTest, TransitionDurationZeroMeans650)
{
    ProjectHeader header;
    EXPECT_EQ(header.TransitionDuration(), 650u);
    header.SetU16(214, 120);
    EXPECT_EQ(header.TransitionDuration(), 120u);
}

TEST(ProjectHeaderTest, SectionReferencesUseTheirOwnCountWidths)
{
    ProjectHeader header;
    header.SetSection(SectionId::TagDefinitions, {1000, 70000});
    header.SetSection(SectionId::ProjectTexts, {2000, 3});
    // The class-id count is one byte wide, so 0x1FF is cut to 0xFF, while 70000 survives in the
    // 32-bit tag count.
    header.SetSection(SectionId::ClassIds, {3000, 0x1FF});
    EXPECT_EQ(header.U32(236), 70000u);
    EXPECT_EQ(header.U32(240), 1000u);
    EXPECT_EQ(header.U32(296), 2000u);
    EXPECT_EQ(header.U32(300), 3u);
    EXPECT_EQ(header.Section(SectionId::ClassIds).count, 0xFFu);
    EXPECT_EQ(header.Section(SectionId::TagDefinitions).count, 70000u);
}

TEST(ProjectHeaderTest, LayoutTablesStayInsideTheHeaderAndDoNotOverlap)
{
    std::set<std::pair<int, int>> used; // (byte, bit) with bit -1 for a whole byte
    for (const Project::HeaderField& field : Project::HeaderFields()) {
        SCOPED_TRACE(std::string(field.name));
        ASSERT_LE(field.offset + field.width, ProjectHeader::Size);
        for (int i = 0; i < field.width; ++i) {
            const int byte = field.offset + i;
            // The insert fails when a byte and bit pair is already taken. Flags sharing a byte,
            // such as bits 0 and 2 of byte 148, are different pairs and pass.
            EXPECT_TRUE(used.insert({byte, field.bit}).second);
            if (field.bit >= 0) {
                EXPECT_EQ(used.count({byte, -1}), 0u);
            }
        }
    }
    for (const Project::SectionField& section : Project::SectionFields()) {
        SCOPED_TRACE(std::string(section.name));
        EXPECT_LE(section.countOffset + section.countWidth, ProjectHeader::Size);
        EXPECT_LE(section.offsetOffset + 4u, ProjectHeader::Size);
        EXPECT_EQ(&Project::SectionFieldOf(section.id), &section);
    }
}

} // namespace
