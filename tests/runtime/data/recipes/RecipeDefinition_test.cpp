// The definition's field row on values of its own pool: line parsing and writing, sizes, the
// number prefix, the flagged test, the float form and the layout check.
#include "RecipesFixture.h"

#include <tags/NumericValue.h>

#include <cmath>

namespace {

using Halyard::Test::RecipeOrFail;
using Halyard::Test::TempDir;

// Gives the tests a small value pool and builds definitions in memory, without a recipe file.
// Derived fixtures add files on top.
class RecipeDefinitionTest : public ::testing::Test
{
protected:
    RecipeDefinitionTest()
    {
        // Tag 0 is an int16 of 5, tag 1 a float and tag 2 a string. Tag 7 gets no value, which the
        // column "Gone" relies on below.
        m_Values.AddBucket(0, 8);
        m_Values.SetValue(0, Tag::Value::Create<std::int16_t>(5));
        m_Values.SetValue(1, Tag::Value::Create<float>(0.0f));
        m_Values.SetValue(2, Tag::Value::CreateString(std::string(), 8));
    }

    // Name width 10 and the int16 column "Temp" of tag 0, plus the given columns.
    void Build(RecipeDefinition& definition, std::vector<RecipeColumn> more = {},
               std::int32_t entries = 10)
    {
        definition.SetLayout(entries, 10, 6, "Oven");
        definition.Columns().push_back(Column("Temp", 0));
        for (RecipeColumn& column : more) {
            definition.Columns().push_back(column);
        }
        // Fields are made from the columns, so the columns must be complete before this call.
        // Field 0 is then the protection, 1 the name, 2 Temp, and added columns start at 3.
        definition.BuildFields(true);
    }
    static RecipeColumn Column(const std::string& name, std::int32_t tag)
    {
        RecipeColumn column;
        column.name = name;
        column.tagId = tag;
        // Tag 0 gives 1 and tag 1 gives 2, while tag -1 gives 0, so a column without a tag keeps
        // an id of zeros.
        column.id[0] = static_cast<std::uint8_t>(tag + 1);
        return column;
    }

    Tag::ValueManagerImpl m_Values;
    Halyard::Test::SystemMessageRecorder m_Messages;
};

TEST_F(RecipeDefinitionTest, ParsesADataLine)
{
    RecipeDefinition definition(m_Values);
    Build(definition);
    ASSERT_TRUE(definition.ParseLine(u"*\tRecipe 7  \t    42\t", RecipeDefinition::AllFields));
    std::string name;
    ASSERT_TRUE(definition.GetEntryName(name, true));
    EXPECT_TRUE(definition.IsProtected());
    EXPECT_EQ(name, "Recipe 7");
    EXPECT_EQ(definition.Fields()[2]->ValueCopy()->AsInt32(), 42);
    EXPECT_TRUE(definition.CheckLineLayout(1, u"*\tRecipe 7  \t    42\t"));
    // One blank less after the name moves the later TABs one place to the left, which the layout
    // check must notice although the values could still be split at the TABs.
    EXPECT_FALSE(definition.CheckLineLayout(1, u"*\tRecipe 7 \t    42\t"));

    // A text that is no number resets that copy; a missing TAB stops before the gap.
    ASSERT_TRUE(definition.ParseLine(u" \tX         \tabc\t", RecipeDefinition::AllFields));
    // The copy goes from 42 back to 5, the value that tag 0 holds, and the line still counts as
    // parsed.
    EXPECT_EQ(definition.Fields()[2]->ValueCopy()->AsInt32(), 5);
    EXPECT_FALSE(definition.ParseLine(u"*\tNoTab", RecipeDefinition::AllFields));
}

TEST_F(RecipeDefinitionTest, SizesFollowTheFields)
{
    RecipeDefinition definition(m_Values);
    Build(definition);
    // Header widths 1 + 10 + 4: H = 2 + 11 + 5 + 2 = 20; data widths 1 + 10 + 6.
    EXPECT_EQ(definition.HeaderLength(), 20);
    // Each field takes its width and one TAB, and the line ends with CR LF: 2 + 11 + 7 + 2 = 22
    // units.
    EXPECT_EQ(definition.DataLength(), 22);
    // Ten entries of two-byte units: 2 * (20 + 10 * 22) = 480. The two bytes of the byte order
    // mark are not part of this size.
    EXPECT_EQ(definition.ExpectedSize(), 480u);
    EXPECT_EQ(definition.HeaderLine(), u"*\tOven      \tTemp\t\r\n");
    EXPECT_EQ(definition.EntryLine(), u" \t          \t     5\t\r\n");
}

TEST_F(RecipeDefinitionTest, ColumnsWithoutTagAreLeftOutOrHeld)
{
    RecipeDefinition skip(m_Values);
    // With true, "None" with tag -1 gets no field at all. "Gone" names a tag without a value and
    // keeps its place, so that the columns after it would not shift.
    Build(skip, {Column("None", -1), Column("Gone", 7)});
    EXPECT_EQ(skip.Fields().size(), 4u) << "protection, name, Temp, the placeholder of Gone";
    EXPECT_EQ(skip.EntryLine(), u" \t          \t     5\t\t\r\n")
        << "a placeholder writes an empty field";
    RecipeDefinition keep(m_Values);
    keep.SetLayout(1, 10, 6, "Oven");
    keep.Columns() = {Column("None", -1), Column("Gone", 7)};
    // With false the column without a tag is held too, so the four fields are protection, name,
    // None and Gone.
    keep.BuildFields(false);
    EXPECT_EQ(keep.Fields().size(), 4u);
    EXPECT_FALSE(keep.Fields()[2]->IsTagField());
}

TEST_F(RecipeDefinitionTest, PrefixEntryNumber)
{
    // The number 7 is written as 07. Width 20 has room for the number, the underscore and the
    // name, width 3 leaves just the number, and width 1 cannot hold the number, so the name stays
    // unchanged.
    const struct
    {
        std::uint16_t width;
        const char* expected;
    } cases[] = {{20, "07_Oven"}, {3, "07"}, {1, "Oven"}};
    for (const auto& c : cases) {
        RecipeDefinition definition(m_Values);
        definition.SetLayout(100, c.width, 6, "R");
        definition.BuildFields(true);
        definition.SetEntryName(" Oven ");
        definition.PrefixEntryNumber(true, 7);
        std::string name;
        definition.GetEntryName(name, true);
        EXPECT_EQ(name, c.expected) << c.width;
        // A different number is passed here, so a prefix added in spite of the false would show up
        // as 08.
        definition.PrefixEntryNumber(false, 8);
        definition.GetEntryName(name, true);
        EXPECT_EQ(name, c.expected) << "not enabled";
    }
}

TEST_F(RecipeDefinitionTest, ANotANumberCopyIsFlagged)
{
    RecipeDefinition definition(m_Values);
    RecipeColumn speed = Column("Speed", 1);
    Build(definition, {speed});
    // The copies are first taken from the tags, so that copy and tag agree and nothing is flagged
    // before the not-a-number value goes in.
    definition.TakeAllFromTags();
    EXPECT_FALSE(definition.AnyTagFlagged());
    definition.Fields()[3]->ValueCopy()->Set(std::nan(""));
    EXPECT_TRUE(definition.AnyTagFlagged());
    m_Values.Find(1)->Set(std::nan(""));
    EXPECT_TRUE(definition.AnyTagFlagged()) << "not-a-number never equals";
}

TEST_F(RecipeDefinitionTest, FloatTexts)
{
    const struct
    {
        double value;
        const char16_t* field;
    } cases[] = {
        {1500.0, u" 1.500000e+003"},
        {-1234.56, u"-1.234560e+003"},
        {0.0, u" 0.000000e+000"},
        {1e-300, u" 1.000000e-300"},
    };
    RecipeDefinition definition(m_Values);
    Build(definition, {Column("Speed", 1)});
    // With the tag at 0, a text that failed to parse would reset the copy to 0 and could not pass
    // for -1234.56 below.
    m_Values.Find(1)->Set(0.0f);
    for (const auto& c : cases) {
        std::u16string line;
        // The text has a three-digit exponent and is right-aligned. 1.500000e+003 has 13
        // characters, so in a width of 14 a blank stands where a negative value has its minus.
        RecipeAppendPadded(line, RecipeFieldText(RecipeFloatText(c.value)), 14, true);
        EXPECT_EQ(line, c.field) << c.value;
    }
    // Exponents of two digits, as the C library prints them, must be read as well as the
    // three-digit form written above.
    ASSERT_TRUE(definition.ParseLine(u" \tA         \t     1\t-1.234560e+03\t", 0xFFFF));
    EXPECT_FLOAT_EQ(definition.Fields()[3]->ValueCopy()->AsFloat(), -1234.56f);
    ASSERT_TRUE(definition.ParseLine(u" \tA         \t     1\t-1.234560e+003\t", 0xFFFF));
    EXPECT_FLOAT_EQ(definition.Fields()[3]->ValueCopy()->AsFloat(), -1234.56f);
}

TEST_F(RecipeDefinitionTest, TextsAreCutInUnitsAndKeepTheirPairs)
{
    std::u16string line;
    // The last character takes two UTF-16 units, the third and fourth of the text, so a cut at
    // width 3 falls between them. A lone surrogate would not be valid text.
    RecipeAppendPadded(line, RecipeFieldText("ab\xF0\x9F\x98\x80"), 3, false);
    EXPECT_EQ(line, u"ab ") << "half a pair becomes a blank";
    line.clear();
    // A TAB inside a value would look like the end of the field, and a CR LF like the end of the
    // line, so neither may reach the written line.
    RecipeAppendPadded(line, RecipeFieldText("a\tb\r\n"), 6, false);
    EXPECT_EQ(line, u"a b   ");
    // A two-byte and a four-byte UTF-8 character survive the way to UTF-16 and back.
    EXPECT_EQ(RecipeUtf8(RecipeFieldText("Ärger \xF0\x9F\x98\x80")), "Ärger \xF0\x9F\x98\x80");
}

class RecipeFiles : public RecipeDefinitionTest
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_Dir.File(name);
        // Binary mode keeps the bytes exactly as given. The unnamed stream is closed at the end of
        // this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    TempDir m_Dir;
};

TEST_F(RecipeFiles, ReadsTheColumnsOfBothVersions)
{
    auto v5 = RecipeOrFail(R"({"name": "Oven", "version": "5", "entries": "3", "nameWidth": "4",
        "columns": [{"name": "A", "tag": "0", "oldType": "3"}, {"name": "Bee", "tag": "2",
        "oldType": "12", "dataType": "string", "length": "8"}]})");
    const std::vector<std::uint8_t> bytes5 = RecipeGen::BuildDefinition(v5);
    RecipeDefinition definition(m_Values);
    ASSERT_TRUE(definition.Load(Write("Oven.ref", std::string(bytes5.begin(), bytes5.end())),
                                RecipeDefinition::Reference));
    ASSERT_EQ(definition.Columns().size(), 2u);
    EXPECT_EQ(definition.Columns()[1].name, "Bee");
    EXPECT_EQ(definition.Columns()[1].oldTypeCode, 12);
    // The version 5 columns carry the old type code, so typeCode stays at 255 and no id is set.
    EXPECT_EQ(definition.Columns()[1].typeCode, 255);
    EXPECT_FALSE(definition.Columns()[1].HasId());
    EXPECT_EQ(definition.EntryCount(), 3);
    EXPECT_EQ(definition.FileSize(), static_cast<std::int32_t>(bytes5.size()));
    EXPECT_EQ(definition.RecipeName(), "Oven");

    auto v6 = RecipeOrFail(R"({"name": "Oven", "columns": [{"name": "", "tag": "1", "type": "11"},
        {"name": "Z", "tag": "0", "type": "5"}]})");
    const std::vector<std::uint8_t> bytes6 = RecipeGen::BuildDefinition(v6);
    // The same object loads a second file, so the columns of the first one must be replaced: index
    // 0 was "A" and is now the unnamed column.
    ASSERT_TRUE(definition.Load(Write("Oven.act", std::string(bytes6.begin(), bytes6.end())),
                                RecipeDefinition::Active));
    EXPECT_EQ(definition.Columns()[0].name, "") << "a name of length 0";
    // Finding "Z" shows that reading goes on at the right place after a name without characters.
    EXPECT_EQ(definition.Columns()[1].name, "Z");
    EXPECT_TRUE(definition.Columns()[1].HasId());
    EXPECT_EQ(definition.Columns()[0].typeCode, 11);
}

TEST_F(RecipeFiles, UnknownVersionsWithColumnsAreUnreadable)
{
    for (const std::uint32_t version : {4u, 7u}) {
        auto description =
            RecipeOrFail(R"({"name": "Oven", "columns": [{"name": "A", "tag": "0"}]})");
        // The version is replaced after the description was read, so the builder writes a file
        // with 4 or 7, the neighbours of the versions 5 and 6 that load above.
        description.version = version;
        std::vector<std::uint8_t> bytes = RecipeGen::BuildDefinition(description);
        RecipeDefinition definition(m_Values);
        EXPECT_FALSE(definition.Load(Write("Oven.ref", std::string(bytes.begin(), bytes.end())),
                                     RecipeDefinition::Reference))
            << version;
        // The version alone does not make a file unreadable: with no columns to read, the same
        // numbers are accepted.
        description.columns.clear();
        bytes = RecipeGen::BuildDefinition(description);
        EXPECT_TRUE(definition.Load(Write("Oven.ref", std::string(bytes.begin(), bytes.end())),
                                    RecipeDefinition::Reference))
            << version << " without columns";
    }
    EXPECT_TRUE(m_Messages.All().empty());
}

TEST_F(RecipeFiles, ADataBaseOneByteOffNeedsConversion)
{
    TempDir project;
    RuntimeImpl runtime(false, false, false, false);
    runtime.SetProjectDirectory(project.Path().string() + "/");
    RecipeManager manager(runtime, m_Values);
    RecipeDefinition definition(m_Values);
    Build(definition, {}, 2);
    // A data base that fits: the UTF-16 little-endian mark, the header line and two entries, which
    // makes 2 + 2 * (20 + 2 * 22) = 130 bytes.
    const std::string good =
        "\xFF\xFE" +
        RecipeUnitBytes(definition.HeaderLine() + definition.EntryLine() + definition.EntryLine());
    EXPECT_FALSE(manager.DataBaseNeedsConversion(Write("good.tab", good), definition));
    EXPECT_TRUE(manager.DataBaseNeedsConversion(Write("long.tab", good + "x"), definition));
    EXPECT_TRUE(manager.DataBaseNeedsConversion(Write("short.tab", good.substr(0, good.size() - 1)),
                                                definition));
    std::string shifted = good;
    // The file ends with the units 5, TAB, CR and LF. Their low bytes lie 8, 6, 4 and 2 bytes
    // before the end, so this swaps the 5 and the TAB. The size stays right and only the TAB
    // position can give the file away.
    std::swap(shifted[shifted.size() - 6], shifted[shifted.size() - 8]);
    EXPECT_TRUE(manager.DataBaseNeedsConversion(Write("shifted.tab", shifted), definition))
        << "a TAB one place off";
    // Two bytes are appended for the two removed, so the size is still 130 and the missing mark
    // has to be noticed by itself.
    EXPECT_TRUE(
        manager.DataBaseNeedsConversion(Write("nomark.tab", good.substr(2) + "xx"), definition));

    // A missing data base is created, with its mark, and then counts as needing conversion.
    const std::string created = m_Dir.File("sub/created.tab");
    // The folder "sub" does not exist yet either, so creating the data base includes its folder.
    EXPECT_TRUE(manager.DataBaseNeedsConversion(created, definition));
    // The new file has a default line for both entries, byte for byte the same as the fitting one
    // above.
    EXPECT_EQ(Halyard::Test::ReadFileText(created), good);
    EXPECT_EQ(manager.GetErrorCode(), RecipeManager::NoError);
}

} // namespace
