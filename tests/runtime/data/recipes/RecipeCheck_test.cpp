// The start-up check on fixture projects: delivered files moved, definitions compared, data
// bases verified and converted, and the errors that end the start.
#include "RecipesFixture.h"

#include <support/ScopedPathMapper.h>

#include <services/RuntimeExceptions.h>

#include <sys/stat.h>

namespace {

using Halyard::Test::DataBaseLines;
using Halyard::Test::OvenRecipe;
using Halyard::Test::ReadFileText;
using Halyard::Test::RecipeOrFail;
using Halyard::Test::RecipesFixture;
using Halyard::Test::StandardProject;
namespace RecipeTags = Halyard::Test::RecipeTags;

// The Oven data base before a download: Temp, Speed and Note, three entries.
std::string OldOven()
{
    return R"({"name": "Oven", "version": "6", "entries": "3", "nameWidth": "10",
    "columns": [
        {"name": "Temp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"},
        {"name": "Speed", "tag": "1", "type": "11", "id": "2", "dataType": "float"},
        {"name": "Note", "tag": "2", "type": "12", "id": "3", "dataType": "string", "length": "12"}
    ],
    "rows": [
        {"name": "Alpha", "values": ["42", "1.500000e+003", "hot"]},
        {"name": "Beta", "protected": "1", "values": ["-7", "2.000000e+000", "cold"]},
        {"name": "Gamma", "values": ["100", "3.000000e+000", "dry"]}
    ]})";
}

class RecipeCheck : public RecipesFixture
{
protected:
    std::string Base() const { return DataDir() + "Oven.tab"; }
    std::string Marker() const { return DataDir() + "Oven.rmod"; }
    // Entry i's fields after the protection and name fields, trimmed.
    std::vector<std::string> Values(std::size_t entry) const
    {
        const std::string line = DataBaseLines(Base()).at(entry + 1);
        std::vector<std::string> fields;
        std::size_t at = 0;
        for (std::size_t tab = line.find('\t'); tab != std::string::npos;
             at = tab + 1, tab = line.find('\t', at)) {
            std::string field = line.substr(at, tab - at);
            field.erase(0, field.find_first_not_of(' '));
            field.erase(field.find_last_not_of(' ') + 1);
            fields.push_back(field);
        }
        return fields;
    }
    void ExpectWellFormed(const std::string& recipe = "Oven")
    {
        RecipeDefinition definition(m_LoadServices->values);
        ASSERT_TRUE(
            definition.Load(ProjectDir() + "appl/" + recipe + ".ref", RecipeDefinition::Reference));
        definition.BuildFields(true);
        EXPECT_FALSE(
            Manager()->DataBaseNeedsConversion(Manager()->DataFilePath(recipe), definition));
        EXPECT_EQ(ReadFileText(ProjectDir() + "appl/" + recipe + ".ref"),
                  ReadFileText(Manager()->BuildFilePath(RecipeManager::ActiveFile, recipe)))
            << "the active definition is the delivered one";
    }
};

TEST_F(RecipeCheck, IdenticalFilesWriteNothing)
{
    WriteProject();
    WriteRecipe(OvenRecipe());
    const std::string before = ReadFileText(Base());
    struct stat info
    {
    };
    ASSERT_EQ(stat(Base().c_str(), &info), 0);
    const ino_t inode = info.st_ino;
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    EXPECT_EQ(ReadFileText(Base()), before);
    ASSERT_EQ(stat(Base().c_str(), &info), 0);
    EXPECT_EQ(info.st_ino, inode) << "not even rewritten";
    EXPECT_FALSE(std::filesystem::exists(Marker()));
    EXPECT_EQ(m_Services->splash, std::vector<std::string>{"Checking recipe Oven"});
}

TEST_F(RecipeCheck, ARefWithoutRecordIsSkipped)
{
    WriteProject();
    WriteRecipe(OvenRecipe());
    WriteRecipe(R"({"name": "Extra", "entries": "2"})", RecipeGen::Reference);
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "Extra.tab"));
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "Extra.act"));
}

TEST_F(RecipeCheck, ALineOneCharacterShortIsConverted)
{
    WriteProject();
    WriteRecipe(OvenRecipe());
    std::string bytes = ReadFileText(Base());
    // One blank of Alpha's name padding goes.
    const std::string alpha("A\0l\0p\0h\0a\0 \0", 12);
    const std::size_t at = bytes.find(alpha);
    ASSERT_NE(at, std::string::npos);
    bytes.erase(at + 10, 2);
    std::ofstream(Base(), std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    EXPECT_TRUE(std::filesystem::exists(Marker()));
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "Oven.SAV"));
    ExpectWellFormed();
    EXPECT_EQ(Values(0),
              (std::vector<std::string>{"", "Alpha", "42", "1.500000e+003", "hot", "1"}));
    EXPECT_EQ(Values(1)[0], "*");
    EXPECT_EQ(Values(1)[1], "Beta");
}

TEST_F(RecipeCheck, AnInsertedColumnKeepsTheOldValues)
{
    WriteProject();
    WriteRecipe(OldOven(), RecipeGen::Active | RecipeGen::DataBase);
    // Flag is inserted between Temp and Speed; two more entries.
    WriteRecipe(R"({"name": "Oven", "version": "6", "entries": "5", "nameWidth": "10",
    "columns": [
        {"name": "Temp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"},
        {"name": "Flag", "tag": "3", "type": "0", "id": "9", "dataType": "bool"},
        {"name": "Speed", "tag": "1", "type": "11", "id": "2", "dataType": "float"},
        {"name": "Note", "tag": "2", "type": "12", "id": "3", "dataType": "string", "length": "12"}
    ]})",
                RecipeGen::Reference);
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    ExpectWellFormed();
    EXPECT_EQ(Values(0),
              (std::vector<std::string>{"", "Alpha", "42", "0", "1.500000e+003", "hot"}));
    EXPECT_EQ(Values(1),
              (std::vector<std::string>{"*", "Beta", "-7", "0", "2.000000e+000", "cold"}));
    EXPECT_EQ(Values(2)[4], "3.000000e+000");
    EXPECT_EQ(Values(4), (std::vector<std::string>{"", "", "5", "0", "0.000000e+000", ""}))
        << "new entries hold the initial values";
    EXPECT_TRUE(std::filesystem::exists(Marker()));
}

TEST_F(RecipeCheck, AVanishedIdentifierDropsItsValues)
{
    WriteProject();
    WriteRecipe(OldOven(), RecipeGen::Active | RecipeGen::DataBase);
    WriteRecipe(R"({"name": "Oven", "version": "6", "entries": "2", "nameWidth": "10",
    "columns": [
        {"name": "Note", "tag": "2", "type": "12", "id": "3", "dataType": "string", "length": "12"},
        {"name": "Temp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"}
    ]})",
                RecipeGen::Reference);
    ASSERT_TRUE(Read());
    ExpectWellFormed();
    EXPECT_EQ(DataBaseLines(Base()).size(), 3u) << "old entries beyond the new count are dropped";
    EXPECT_EQ(Values(0), (std::vector<std::string>{"", "Alpha", "hot", "42"}));
    EXPECT_EQ(Values(1), (std::vector<std::string>{"*", "Beta", "cold", "-7"}));
}

TEST_F(RecipeCheck, AnUpgradeWhoseNamesMatchNeitherWayLosesTheValues)
{
    WriteProject();
    WriteRecipe(R"({"name": "Oven", "version": "5", "entries": "2", "nameWidth": "10",
    "columns": [
        {"name": "Temp", "tag": "0", "oldType": "3", "dataType": "int16"},
        {"name": "Oven.Speed", "tag": "1", "oldType": "54", "dataType": "float"}
    ],
    "rows": [{"name": "Alpha", "values": ["42", "1.500000e+003"]},
             {"name": "Beta", "values": ["-7", "2.000000e+000"]}]})",
                RecipeGen::Active | RecipeGen::DataBase);
    WriteRecipe(R"({"name": "Oven", "version": "6", "entries": "2", "nameWidth": "10",
    "columns": [
        {"name": "TTSpeed", "tag": "1", "type": "11", "id": "2", "dataType": "float"},
        {"name": "TTTemp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"}
    ]})",
                RecipeGen::Reference);
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    ExpectWellFormed();
    // Position by position the names do not follow the rule, and no old name equals a new one:
    // the old columns find no match and the entries get the initial values.
    EXPECT_EQ(Values(0), (std::vector<std::string>{"", "Alpha", "0.000000e+000", "5"}));
}

TEST_F(RecipeCheck, TheUpgradeWithRenamedColumnsInPlace)
{
    WriteProject();
    WriteRecipe(R"({"name": "Oven", "version": "5", "entries": "2", "nameWidth": "10",
    "columns": [
        {"name": "Temp", "tag": "0", "oldType": "3", "dataType": "int16"},
        {"name": "Oven.Speed", "tag": "1", "oldType": "54", "dataType": "float"}
    ],
    "rows": [{"name": "Alpha", "values": ["42", "1.500000e+003"]},
             {"name": "Beta", "values": ["-7", "2.000000e+000"]}]})",
                RecipeGen::Active | RecipeGen::DataBase);
    WriteRecipe(R"({"name": "Oven", "version": "6", "entries": "2", "nameWidth": "10",
    "columns": [
        {"name": "TTTemp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"},
        {"name": "TTSpeed", "tag": "1", "type": "11", "id": "2", "dataType": "float"}
    ]})",
                RecipeGen::Reference);
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    ExpectWellFormed();
    EXPECT_EQ(Values(0), (std::vector<std::string>{"", "Alpha", "42", "1.500000e+003"}));
    EXPECT_EQ(Values(1), (std::vector<std::string>{"", "Beta", "-7", "2.000000e+000"}));
    EXPECT_EQ(DataBaseLines(Base()).at(0).substr(0, 20), "*\tOven      \tTTTemp\t");
}

TEST_F(RecipeCheck, VersionFiveColumnsWithoutIdentifiersKeepTheirValues)
{
    const std::string old = R"({"name": "Oven", "version": "5", "entries": "2", "nameWidth": "10",
    "columns": [
        {"name": "Temp", "tag": "0", "oldType": "3", "dataType": "int16"},
        {"name": "Speed", "tag": "1", "oldType": "54", "dataType": "float"}
    ],
    "rows": [{"name": "Alpha", "values": ["42", "1.500000e+003"]},
             {"name": "Beta", "values": ["-7", "2.000000e+000"]}]})";
    WriteProject();
    WriteRecipe(old, RecipeGen::Active | RecipeGen::DataBase);
    auto fresh = RecipeOrFail(old);
    fresh.entries = 3;
    std::string error;
    ASSERT_TRUE(RecipeGen::WriteFiles(fresh, m_Dir.File("project"), RecipeGen::Reference, error));
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    ExpectWellFormed();
    EXPECT_EQ(Values(0), (std::vector<std::string>{"", "Alpha", "42", "1.500000e+003"}));
    EXPECT_EQ(Values(1), (std::vector<std::string>{"", "Beta", "-7", "2.000000e+000"}));
    EXPECT_EQ(Values(2), (std::vector<std::string>{"", "", "5", "0.000000e+000"}));
}

TEST_F(RecipeCheck, ADamagedLineDoesNotStopTheConversion)
{
    WriteProject();
    WriteRecipe(OvenRecipe());
    std::string bytes = ReadFileText(Base());
    // Gamma's line loses every TAB: its fields cannot be told apart.
    const std::string gamma("G\0a\0m\0m\0a\0", 10);
    const std::size_t start = bytes.find(gamma);
    ASSERT_NE(start, std::string::npos);
    for (std::size_t at = start; bytes.compare(at, 2, std::string("\r\0", 2)) != 0; at += 2) {
        if (bytes[at] == '\t') {
            bytes[at] = ' ';
        }
    }
    std::ofstream(Base(), std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    ExpectWellFormed();
    EXPECT_EQ(Values(1)[1], "Beta");
    EXPECT_EQ(Values(2), (std::vector<std::string>{"", "", "5", "0.000000e+000", "", "0"}));
    EXPECT_EQ(Values(3)[0], "*") << "the lines after it are carried over";
}

// A data base cut in Gamma's line, as a power loss or a full disk leaves it: the start goes on
// with Alpha and Beta whole, the file is named in a message, and no work file is left.
TEST_F(RecipeCheck, ADataBaseCutInTheMiddleKeepsItsWholeLinesAndTheStartGoesOn)
{
    WriteProject();
    WriteRecipe(OvenRecipe());
    const std::string bytes = ReadFileText(Base());
    const std::size_t gamma = bytes.find(std::string("G\0a\0m\0m\0a\0", 10));
    ASSERT_NE(gamma, std::string::npos);
    std::ofstream(Base(), std::ios::binary | std::ios::trunc) << bytes.substr(0, gamma);
    ASSERT_TRUE(Read());
    ASSERT_EQ(Texts(), std::vector<std::string>{"Error read Recipe data base (" + Base() + ")!"});
    EXPECT_EQ(m_Messages.All().back().action, SystemMessage::Action::Continue);
    ExpectWellFormed();
    const std::vector<std::string> before = DataBaseLines(Base());
    EXPECT_EQ(Values(0)[1], "Alpha");
    EXPECT_EQ(Values(0)[2], "42");
    EXPECT_EQ(Values(1)[1], "Beta");
    EXPECT_EQ(Values(1)[2], "-7");
    EXPECT_EQ(Values(2)[1], "") << "Gamma's name did not survive the cut";
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "Oven.SAV"));

    // The converted data base is sound: the next start reads it as it is.
    m_Messages.Clear();
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());
    EXPECT_EQ(DataBaseLines(Base()), before);
}

TEST(RecipeUpgradeNames, NewNameWithoutItsPrefix)
{
    const struct
    {
        const char* fresh;
        const char* old;
        bool matches;
    } cases[] = {
        {"TTPressure", "pressure", true},
        {"TTPressure", "Oven.Pressure", true},
        {"TTPressure", "A.B.Pressure", false},
        {"TTPressure", "XPressure", false},
        {"TTPressure", "Pressure2", false},
        {"T", "", false},
        {"TT", "", true},
        {"XXÄrger", "ärger", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecipeUpgradeNameMatches(c.fresh, c.old), c.matches) << c.fresh << " " << c.old;
    }
}

TEST_F(RecipeCheck, TheSplashCountsTheConvertedEntries)
{
    WriteProject();
    WriteRecipe(OldOven(), RecipeGen::Active | RecipeGen::DataBase);
    auto fresh = RecipeOrFail(OldOven());
    fresh.entries = 7;
    std::string error;
    ASSERT_TRUE(RecipeGen::WriteFiles(fresh, m_Dir.File("project"), RecipeGen::Reference, error));
    ASSERT_TRUE(Read());
    EXPECT_EQ(m_Services->splash,
              (std::vector<std::string>{"Checking recipe Oven", "Converting Recipes ( 14% )",
                                        "Converting Recipes ( 28% )", "Converting Recipes ( 42% )",
                                        "Converting Recipes ( 57% )", "Converting Recipes ( 71% )",
                                        "Converting Recipes ( 85% )", "Converting Recipes ( 100% )",
                                        "Converting Recipes done"}));
    ExpectWellFormed();
}

TEST_F(RecipeCheck, NoEntriesLeaveTheHeaderLine)
{
    WriteProject();
    WriteRecipe(OldOven(), RecipeGen::Active | RecipeGen::DataBase);
    auto fresh = RecipeOrFail(OldOven());
    fresh.entries = 0;
    std::string error;
    ASSERT_TRUE(RecipeGen::WriteFiles(fresh, m_Dir.File("project"), RecipeGen::Reference, error));
    ASSERT_TRUE(Read());
    EXPECT_EQ(DataBaseLines(Base()).size(), 1u);
    ExpectWellFormed();
}

TEST_F(RecipeCheck, DeliveredFilesMoveToTheStorageDirectory)
{
    Halyard::Test::ScopedPathMapper drives;
    WriteProject(StandardProject("D:/Recipes"));
    WriteRecipe(OvenRecipe());
    const std::string delivered = ReadFileText(Base());
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    const std::string stored = drives.DriveD() + "Recipes/Oven.tab";
    EXPECT_EQ(Manager()->DataFilePath("Oven"), stored);
    EXPECT_EQ(ReadFileText(stored), delivered);
    EXPECT_TRUE(std::filesystem::exists(drives.DriveD() + "Recipes/Oven.act"));
    EXPECT_FALSE(std::filesystem::exists(Base()));
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "Oven.act"));

    // The next start finds them there; a fresh delivery replaces the stored data base.
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
    Recipe recipe(*Manager(), 0);
    EXPECT_EQ(recipe.GetEntryName(0), "Alpha");
}

TEST_F(RecipeCheck, FilePathsByStorageDirectory)
{
    Halyard::Test::ScopedPathMapper drives;
    const struct
    {
        const char* storage;
        bool simulation;
        std::string expected;
    } cases[] = {
        {"D:/Recipes", false, drives.DriveD() + "Recipes/Oven.tab"},
        {"Recipes", false, "Recipes/Oven.tab"},
        {"", false, "Oven.tab"},
        {"D:/Recipes", true, "data/Oven.tab"},
    };
    for (const auto& c : cases) {
        m_Simulation = c.simulation;
        WriteProject(StandardProject(c.storage));
        WriteRecipe(OvenRecipe(), RecipeGen::Reference);
        Read();
        ASSERT_NE(Manager(), nullptr);
        const std::string expected =
            c.expected.front() == '/' ? c.expected : ProjectDir() + c.expected;
        EXPECT_EQ(Manager()->DataFilePath("Oven"), expected) << c.storage;
        EXPECT_EQ(Manager()->DefinitionFilePath("Oven"), ProjectDir() + "appl/Oven.ref");
        EXPECT_EQ(Manager()->MarkerFilePath("Oven"), ProjectDir() + "data/Oven.rmod");
        EXPECT_EQ(Manager()->BuildFilePath(RecipeManager::ConversionFile, "Oven"),
                  expected.substr(0, expected.size() - 3) + "SAV");
        EXPECT_EQ(Manager()->DataFilePath("../Oven"), "");
        EXPECT_EQ(Manager()->DataFilePath("a\\b"), "");
    }
}

TEST_F(RecipeCheck, MissingDataFilesLeaveTheRecipeUnusable)
{
    WriteProject();
    WriteRecipe(OvenRecipe(), RecipeGen::Reference);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Can't find or read from file '" + Base() + "' !"});
    Recipe recipe(*Manager(), 0);
    EXPECT_FALSE(recipe.IsUsable());
    EXPECT_FALSE(recipe.LoadEntry(0, false));
}

TEST_F(RecipeCheck, AMissingActiveDefinitionIsReported)
{
    WriteProject();
    WriteRecipe(OvenRecipe(), RecipeGen::Reference | RecipeGen::DataBase);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Can't find or read from file '" + DataDir() +
                                                "Oven.act' !"});
}

TEST_F(RecipeCheck, DamagedDefinitionsAreReportedAndTheStartGoesOn)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    const Case cases[] = {
        {"version 4", [&](auto& b) { put32(b, 20, 4); }},
        {"version 7", [&](auto& b) { put32(b, 20, 7); }},
        {"huge column count", [](auto& b) { b[38] = 0xFF, b[39] = 0xFF; }},
        {"names offset past the end", [&](auto& b) { put32(b, 40, 0x7FFFFFFF); }},
        {"names cut short",
         [&](auto& b) {
             b.resize(b.size() - 3);
             put32(b, 8, static_cast<std::uint32_t>(b.size()));
         }},
    };
    for (const Case& c : cases) {
        WriteProject();
        WriteRecipe(OvenRecipe());
        const std::string path = ProjectDir() + "appl/Oven.ref";
        std::vector<std::uint8_t> bytes = RecipeGen::BuildDefinition(RecipeOrFail(OvenRecipe()));
        c.damage(bytes);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const std::size_t before = Texts().size();
        ASSERT_TRUE(Read()) << c.what;
        ASSERT_EQ(Texts().size(), before + 1) << c.what;
        EXPECT_EQ(Texts().back(), "Error load Recipe description - read file (" + path + ")!")
            << c.what;
        EXPECT_FALSE(std::filesystem::exists(Marker())) << c.what;
    }
}

TEST_F(RecipeCheck, FatalErrorsEndTheStartWithTheirText)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        std::function<std::string()> text;
    };
    const Case cases[] = {
        {"a wrong signature",
         [&] {
             std::fstream ref(ProjectDir() + "appl/Oven.ref",
                              std::ios::binary | std::ios::in | std::ios::out);
             ref.write("XXXXXX", 6);
         },
         [] { return std::string("Header information in file is invalid (Signature) !"); }},
        {"a data base that does not open",
         [&] {
             std::filesystem::remove(Base());
             Halyard::Test::MakeUnopenable(Base());
         },
         [&] { return "Error create Recipe data base (" + Base() + ")!"; }},
        {"a work file that cannot be made",
         [&] {
             std::ofstream(Base(), std::ios::app) << "x";
             std::filesystem::create_directories(DataDir() + "Oven.SAV/inside");
         },
         [&] { return "Error create Recipe data base (" + DataDir() + "Oven.SAV)!"; }},
        {"a storage folder that cannot be made",
         [&] {
             WriteProject(StandardProject("blocker/sub"));
             std::ofstream(ProjectDir() + "blocker") << "a file";
         },
         [&] {
             return "Error can't copy file (" + Base() + " to " + ProjectDir() +
                    "blocker/sub/Oven.tab)!";
         }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(ProjectDir());
        WriteProject();
        WriteRecipe(OvenRecipe());
        c.prepare();
        const std::string before = ReadFileText(Base());
        EXPECT_THROW(Read(), ShutDownError) << c.what;
        ASSERT_FALSE(Texts().empty()) << c.what;
        EXPECT_EQ(Texts().back(), c.text()) << c.what;
        EXPECT_EQ(m_Messages.All().back().action, SystemMessage::Action::ShutDown) << c.what;
        EXPECT_FALSE(std::filesystem::is_regular_file(DataDir() + "Oven.SAV"))
            << c.what << ": no work file piles up";
    }
}

} // namespace
