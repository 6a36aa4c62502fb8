/*
 * Checks the readers of the text, project name and screen info sections against small files built
 * in memory. A section is given as an offset and an entry count, and both the entry table and the
 * texts it points to must lie inside the file. A section that does not fit gives false and a
 * system message that names it. Each test keeps its stream fixture alive for as long as a
 * SectionStream reads from it.
 */
#include "ProjectFixture.h"

#include <project/ScreenInfoTable.h>
#include <project/SectionStream.h>
#include <project/TextSection.h>

#include <support/SystemMessageRecorder.h>

#include <util/StringMap.h>

#include <gtest/gtest.h>

namespace {

using Halyard::Test::PutU16;
using Halyard::Test::PutU32;
using Project::SectionRef;
using Project::SectionStream;

// Bytes at the given offsets of a zero file: entries of (id, offset, length) and texts.
struct SectionBuilder
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64, 0);

    // An entry takes 12 bytes, of which the last two stay zero, so entry n starts at 12 * n.
    void Entry(std::size_t at, uint32_t id, uint32_t offset, uint16_t length)
    {
        PutU32(bytes, at, id);
        PutU32(bytes, at + 4, offset);
        PutU16(bytes, at + 8, length);
    }
    // Overwrites bytes in place and does not grow the vector: at plus the text's size must stay
    // within the 64 bytes. The zero byte after a text comes from the initial fill.
    void Text(std::size_t at, const std::string& text)
    {
        std::copy(text.begin(), text.end(), bytes.begin() + static_cast<long>(at));
    }
};

class TextSectionTest : public ::testing::Test
{
protected:
    Halyard::Test::SystemMessageRecorder m_Messages;
};

TEST_F(TextSectionTest, ReadsTextsKeepsTheFirstOfAnIdAndTakesLengthsZeroAndOneAsEmpty)
{
    SectionBuilder b;
    // Four entries fill bytes 0 to 47, so the texts start at 48. The length counts the zero byte:
    // "abc" has 4.
    b.Entry(0, 7, 48, 4);  // "abc" and its zero byte
    b.Entry(12, 8, 60, 1); // only the zero byte
    b.Entry(24, 9, 0, 0);  // no byte at all
    b.Entry(36, 7, 52, 3); // a second text of id 7
    b.Text(48, "abc");
    b.Text(52, "zz");
    Halyard::Test::StreamFixture fixture(b.bytes);
    ASSERT_TRUE(fixture.IsOpen());
    SectionStream stream(fixture.File());
    Tiller::Utility::StringMap texts;
    ASSERT_TRUE(Project::TextSection::Read(stream, SectionRef{0, 4}, texts, "texts"));
    // Four entries leave three texts, since the second one of id 7 is dropped.
    EXPECT_EQ(texts.Size(), 3u);
    EXPECT_EQ(texts.Get(7), "abc");
    EXPECT_EQ(texts.Get(8), "");
    EXPECT_EQ(texts.Get(9), "");
    EXPECT_TRUE(m_Messages.All().empty());
}

TEST_F(TextSectionTest, SectionsOutsideTheFileFailWithTheLoadersMessage)
{
    struct Case
    {
        const char* what;
        SectionRef ref;
        uint32_t textOffset;
        uint16_t length;
    };
    // The file has 64 bytes. An entry at 60 would end at 72, and a text of 10 bytes at 60 would
    // end at 70. Two entries from 0xFFFFFFF0 would end at 8 if the sum were taken in 32 bits, so
    // the bounds check must not wrap.
    const Case cases[] = {
        {"entry table past the end", {60, 1}, 0, 1},          {"huge count", {0, 0xFFFFFFFF}, 0, 1},
        {"offset past the end", {0xFFFFFFF0, 2}, 0, 1},       {"text past the end", {0, 1}, 60, 10},
        {"text offset far away", {0, 1}, 0xFFFFFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionBuilder b;
        b.Entry(0, 5, c.textOffset, c.length);
        Halyard::Test::StreamFixture fixture(b.bytes);
        SectionStream stream(fixture.File());
        Tiller::Utility::StringMap texts;
        texts.Insert(1, "kept");
        EXPECT_FALSE(Project::TextSection::Read(stream, c.ref, texts, "project texts"));
        // A failed read leaves earlier texts in the map and adds none for the faulty entry.
        EXPECT_EQ(texts.Get(1), "kept");
        EXPECT_EQ(texts.Get(5), "");
        ASSERT_FALSE(m_Messages.All().empty());
        EXPECT_EQ(m_Messages.All().back().number, 1);
        EXPECT_EQ(m_Messages.All().back().text, "Wrong file structure (project texts)");
        EXPECT_EQ(m_Messages.All().back().action, SystemMessage::Action::Continue);
    }
}

TEST_F(TextSectionTest, EmptySectionReadsNothing)
{
    Halyard::Test::StreamFixture fixture({});
    SectionStream stream(fixture.File());
    Tiller::Utility::StringMap texts;
    // Offset 999 lies outside the empty file, but with no entries it is not an error.
    EXPECT_TRUE(Project::TextSection::Read(stream, SectionRef{999, 0}, texts, "texts"));
    EXPECT_EQ(texts.Size(), 0u);
}

TEST_F(TextSectionTest, ProjectNameEndsAtItsFirstZeroByte)
{
    std::vector<uint8_t> bytes =
        PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail(R"({"projectName": "Demo.prj"})"));
    Project::ProjectHeader header;
    // The header is a copy, so the change below affects only what the reader is told; the bytes in
    // the stream stay as built.
    std::copy(bytes.begin(), bytes.begin() + Project::ProjectHeader::Size, header.Data());
    Halyard::Test::StreamFixture fixture(bytes);
    SectionStream stream(fixture.File());
    std::string name;
    ASSERT_TRUE(Project::ReadProjectName(stream, header, name));
    EXPECT_EQ(name, "Demo.prj");

    header.SetU16(228, 200);
    EXPECT_FALSE(Project::ReadProjectName(stream, header, name));
    EXPECT_EQ(m_Messages.All().back().text, "Wrong file structure (project name)");
}

TEST_F(TextSectionTest, ScreenInfoRecordsExpandIntoEntries)
{
    // Four leading bytes and two records of 44. The Put calls use file offsets, while r counts
    // from the start of record 0: the screen id at file offset 16 is at 12 in the record.
    std::vector<uint8_t> bytes(4 + 2 * 44, 0);
    uint8_t* r = bytes.data() + 4;
    PutU32(bytes, 4, 0xA1);
    PutU32(bytes, 8, 0xB2);
    PutU16(bytes, 14, 0xC3);
    PutU16(bytes, 16, 17);    // screen id
    PutU16(bytes, 18, 5);     // font id
    PutU16(bytes, 20, 640);   // x
    PutU16(bytes, 22, 65535); // y
    PutU32(bytes, 28, 0xFF112233);
    r[29] = 9;
    r[31] = 200;
    PutU16(bytes, 4 + 42, 33);
    // Offset 12 of record 1 is its screen id, and 0xFFFF there is read as NoScreen.
    PutU16(bytes, 4 + 44 + 12, 0xFFFF);
    Halyard::Test::StreamFixture fixture(bytes);
    SectionStream stream(fixture.File());
    Project::ScreenInfoTable table;
    ASSERT_TRUE(table.Read(stream, SectionRef{4, 2}));
    ASSERT_EQ(table.Size(), 2u);
    const Project::ScreenInfoEntry* first = table.GetEntry(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fieldA, 0xA1u);
    EXPECT_EQ(first->fieldB, 0xB2u);
    EXPECT_EQ(first->fieldC, 0xC3u);
    EXPECT_EQ(first->screenId, 17u);
    EXPECT_EQ(first->fontId, 5u);
    EXPECT_FLOAT_EQ(first->x, 640.0f);
    // The coordinate is taken as unsigned: 65535 stays 65535 and does not become -1.
    EXPECT_FLOAT_EQ(first->y, 65535.0f);
    EXPECT_EQ(first->colour, 0xFF112233u);
    EXPECT_EQ(first->fieldH, 9u);
    EXPECT_FLOAT_EQ(first->fieldJ, 200.0f);
    EXPECT_FLOAT_EQ(first->fieldO, 33.0f);
    EXPECT_EQ(table.GetEntry(1)->screenId, Project::ScreenInfoTable::NoScreen);
    EXPECT_EQ(table.GetEntry(2), nullptr);

    Project::ScreenInfoTable cut;
    // Three records would need 4 + 132 = 136 bytes, but the file has 92. The table then stays
    // empty rather than keeping the two that fit.
    EXPECT_FALSE(cut.Read(stream, SectionRef{4, 3}));
    EXPECT_EQ(cut.Size(), 0u);
    EXPECT_EQ(m_Messages.All().back().text, "Wrong file structure (screen info)");
    EXPECT_TRUE(cut.Read(stream, SectionRef{4, 0}));
}

} // namespace
