// The script area of the project file: tables, in-memory code, id map and parameter lists, and
// damaged areas that must fail with the file-read message instead of reading or reserving.
#include <support/ScriptCode.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>
#include <scripts/ScriptTables.h>
#include <services/TextFile.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

using Halyard::Test::ScriptCode;
using Halyard::Test::SystemMessageRecorder;
using Scripting::ScriptTables;

namespace {

// The bytes as an open project file.
class StreamFixture
{
public:
    explicit StreamFixture(const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = m_Dir.File("demo.gfx");
        // The unnamed stream dies at the end of this statement, which flushes and closes the file.
        // The Open below therefore finds the complete bytes.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        m_Open = m_File.Open(path, Tiller::Utility::TextFile::ModeRead,
                             Tiller::Utility::TextFile::NoMark);
    }
    bool IsOpen() const { return m_Open; }
    Tiller::Utility::TextFile& File() { return m_File; }

private:
    // Declared before m_File so that it is destroyed after it: the directory outlives the file
    // object that was opened inside it.
    Halyard::Test::TempDir m_Dir;
    Tiller::Utility::TextFile m_File;
    bool m_Open = false;
};

// A file of one cyclic script, one resident script, two main scripts (the second with a tag
// list), an id map and two parameter lists.
struct Area
{
    Project::ProjectHeader header;
    std::vector<std::uint8_t> file;

    // The offset at which the next Put lands. Header offsets must be taken from it before the
    // matching Put, because appending moves it.
    std::uint32_t Here() const { return static_cast<std::uint32_t>(file.size()); }
    void Put(const std::vector<std::uint8_t>& bytes)
    {
        file.insert(file.end(), bytes.begin(), bytes.end());
    }

    // Builds the file front to back. The header is kept apart from the bytes and handed to Read
    // directly, so a test can change a count or an offset without touching the file.
    Area()
    {
        // Sixteen leading bytes keep the first table away from offset 0; it starts at 16.
        file.assign(16, 0);
        const std::vector<std::uint8_t> cyclic = ScriptCode().Op(2, 2).Tag(1).End();
        const std::vector<std::uint8_t> resident = ScriptCode().End();
        header.SetU16(400, 1);
        header.SetU16(402, 1);
        header.SetU32(404, Here());
        Put(ScriptCode().U32(static_cast<std::uint32_t>(cyclic.size())).U32(0));
        Put(cyclic);
        header.SetU32(412, Here());
        Put(ScriptCode().U32(static_cast<std::uint32_t>(resident.size())).U32(0xFFFFFFFF));
        Put(resident);

        const std::uint32_t mainCode = Here();
        // Both main scripts share these four bytes, 0 0 0 1. Their table comes after the code, so
        // mainCode has to be remembered first.
        Put(ScriptCode().Op(0, 0).End());
        header.SetU16(420, 2);
        header.SetU32(424, Here());
        // Each entry is a length and then a file offset. Script 0 takes two bytes from mainCode +
        // 2, which gives 0 1; script 1 takes all four from mainCode.
        Put(ScriptCode().U32(2).U32(mainCode + 2).U32(4).U32(mainCode));
        header.SetU32(444, Here());
        // One pair for each main script, then the tag ids themselves. Script 0 has a count of 0;
        // script 1 has a count of 2 and starts at 0, which yields 11 and 12.
        Put(ScriptCode().U32(0).U32(0).U32(2).U32(0).U32(11).U32(12));
        header.SetU32(428, Here());
        Put(ScriptCode().U32(70).U32(71));

        header.SetU16(456, 2);
        header.SetU32(452, Here());
        // Each pair holds the script index first and the id second, so id 500 leads to script 1
        // and id 501 to script 0.
        Put(ScriptCode().U16(1).U16(500).U16(0).U16(501));

        header.SetU16(458, 1);
        header.SetU32(460, Here());
        Put(ScriptCode().U16(1).U16(0)); // one list, padded
        // The list opens with its entry count, 2, followed by three words for each entry. The
        // second word is read back as argumentTag and the third as writeBack.
        Put(ScriptCode().U32(2).U32(11).U32(21).U32(1).U32(12).U32(22).U32(0));
        header.SetU16(468, 3);
    }
};

TEST(ScriptTables, ReadsTheWholeArea)
{
    Area area;
    StreamFixture fixture(area.file);
    ASSERT_TRUE(fixture.IsOpen());
    Project::SectionStream stream(fixture.File());
    ScriptTables tables;
    ASSERT_TRUE(tables.Read(stream, area.header, "demo.gfx", true));
    ASSERT_EQ(tables.CyclicCode().size(), 1U);
    EXPECT_EQ(tables.CyclicCode()[0],
              std::vector<std::uint8_t>(ScriptCode().Op(2, 2).Tag(1).End()));
    ASSERT_EQ(tables.ResidentCode().size(), 1U);
    EXPECT_EQ(tables.ResidentCode()[0], (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(tables.MapScriptId(500), 1);
    EXPECT_EQ(tables.MapScriptId(501), 0);
    // Index 0 is a valid result, as id 501 shows, so an id without an entry needs the separate
    // value NoScript.
    EXPECT_EQ(tables.MapScriptId(502), ScriptTables::NoScript);
    ASSERT_EQ(tables.ParameterLists().size(), 1U);
    ASSERT_EQ(tables.ParameterLists()[0].size(), 2U);
    EXPECT_EQ(tables.ParameterLists()[0][1].argumentTag, 22U);
    EXPECT_EQ(tables.ParameterLists()[0][0].writeBack, 1U);
    EXPECT_EQ(tables.ParameterIndex(), std::vector<std::uint16_t>{1});
    EXPECT_EQ(tables.GetLayout().slotCount, 3);

    Scripting::LoadedScript script;
    // Main scripts are not kept by Read. LoadScript fetches the code through the stream at each
    // call, using the table positions found earlier.
    ASSERT_TRUE(tables.LoadScript(stream, false, 1, "demo.gfx", script));
    EXPECT_EQ(script.code, (std::vector<std::uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(script.tagIds, (std::vector<std::uint32_t>{11, 12}));
    // The same object is filled again on purpose: the ids 11 and 12 of the previous load must not
    // survive in a script that has no tags.
    ASSERT_TRUE(tables.LoadScript(stream, false, 0, "demo.gfx", script));
    EXPECT_EQ(script.code, (std::vector<std::uint8_t>{0, 1}));
    EXPECT_TRUE(script.tagIds.empty());
    std::uint32_t textId = 0;
    ASSERT_TRUE(tables.ReadNameId(stream, false, false, 1, textId));
    EXPECT_EQ(textId, 71U);
    // Two main scripts allow the indexes 0 and 1, so 2 is the first one refused.
    EXPECT_FALSE(tables.ReadNameId(stream, false, false, 2, textId));
}

TEST(ScriptTables, WebServerProcessReadsMapAndListsOnly)
{
    Area area;
    // The code tables would not fit: the web side never reads them.
    area.header.SetU32(404, 0xFFFFFF00);
    StreamFixture fixture(area.file);
    Project::SectionStream stream(fixture.File());
    ScriptTables tables;
    ASSERT_TRUE(tables.Read(stream, area.header, "demo.gfx", false));
    EXPECT_TRUE(tables.CyclicCode().empty());
    EXPECT_EQ(tables.MapScriptId(500), 1);
}

TEST(ScriptTables, DamagedAreasFailWithTheFileMessage)
{
    // A plain function pointer is enough because the lambdas capture nothing; each one receives
    // the Area it changes.
    struct Case
    {
        const char* name;
        void (*damage)(Area&);
    };
    const std::vector<Case> cases = {
        {"cyclic table past the file", [](Area& a) { a.header.SetU32(404, 0xFFFFFFF0); }},
        {"cyclic code length past the file", [](Area& a) { a.file[a.header.U32(404) + 3] = 0x7F; }},
        {"huge resident count", [](Area& a) { a.header.SetU16(402, 0xFFFF); }},
        {"id map past the file", [](Area& a) { a.header.SetU16(456, 0xFFFF); }},
        {"parameter entry count huge", [](Area& a) { a.file[a.header.U32(460) + 4 + 3] = 0x40; }},
        {"cyclic tag list past the file",
         [](Area& a) {
             // A count of 1000 at offset 8 cannot fit, since the whole file is far shorter than
             // 1000 bytes.
             a.header.SetU16(158, 1000);
             a.header.SetU32(160, 8);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an intact Area, so one damage cannot hide behind another.
        Area area;
        c.damage(area);
        // A new recorder for each case, in place before Read, makes the count below cover this
        // case alone.
        SystemMessageRecorder messages;
        StreamFixture fixture(area.file);
        Project::SectionStream stream(fixture.File());
        ScriptTables tables;
        EXPECT_FALSE(tables.Read(stream, area.header, "demo.gfx", true));
        // Exactly one message: a failed Read must neither stay silent nor report the same damage
        // twice. The assertion also guards the index 0 used next.
        ASSERT_EQ(messages.All().size(), 1U);
        EXPECT_EQ(messages.All()[0].number, 2);
        EXPECT_NE(messages.Texts()[0].find("demo.gfx"), std::string::npos);
    }
}

TEST(ScriptTables, MainScriptOutsideTheFile)
{
    Area area;
    StreamFixture fixture(area.file);
    Project::SectionStream stream(fixture.File());
    ScriptTables tables;
    ASSERT_TRUE(tables.Read(stream, area.header, "demo.gfx", true));
    // Damage the second entry's code length after the read: a call reads it again.
    Area damaged;
    // Entries take eight bytes, so + 8 reaches script 1 and + 3 the last byte of its length. Area
    // builds the same layout each time, so the positions that tables took from the first file also
    // fit this one.
    damaged.file[damaged.header.U32(424) + 8 + 3] = 0x7F;
    StreamFixture second(damaged.file);
    Project::SectionStream secondStream(second.File());
    SystemMessageRecorder messages;
    Scripting::LoadedScript script;
    EXPECT_FALSE(tables.LoadScript(secondStream, false, 1, "demo.gfx", script));
    EXPECT_EQ(messages.All().size(), 1U);
    // Index 2 lies beyond the two entries and must be refused as well. The message count was taken
    // before this call, so it says nothing about a message here.
    EXPECT_FALSE(tables.LoadScript(secondStream, false, 2, "demo.gfx", script));
}

} // namespace
