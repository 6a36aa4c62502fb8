/*
 * Checks how the application state is created, accepted, converted, held back and saved, looking
 * both at the object in memory and at the bytes on disk. WriteState puts a file in place
 * beforehand, and Loaded opens it against a fake project header that a test may adjust first.
 * Loading can itself write the file and the destructor saves what is still pending, so the place
 * where a state goes out of scope matters to what a later ReadAll finds.
 */
#include "FakeProjectHeader.h"

#include <app/AppStateFile.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Halyard::Test::FakeProjectHeader;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Belongs to the default FakeProjectHeader, whose lists here have two recipes, one conversion and
// two graph blocks. Lines end in CR LF and each list entry is followed by a blank, the last one
// included.
const std::string FreshText =
    "[Project]\r\nName=proj\r\nSignature=2009879978\r\nBuildCount=17\r\n"
    "[General]\r\nLanguage=2\r\nAlarmPriority=1\r\nRecipes=0 0 \r\nCurrentConversions=0 \r\n"
    "GraphsRunning=0 0 \r\nGraphsArchiveNo=0 0 \r\nGraphsActiveCharts=-1 -1 \r\n";

class AppStateTest : public testing::Test
{
protected:
    std::unique_ptr<AppStateFile> Open()
    {
        auto state = std::make_unique<AppStateFile>();
        state->SetPath(m_Dir.Path().string() + "/");
        return state;
    }

    // Load is expected to return true even for a foreign or unreadable file; only reset tells
    // whether the stored state was given up.
    std::unique_ptr<AppStateFile> Loaded(bool& reset, const std::string& name = "proj")
    {
        auto state = Open();
        EXPECT_TRUE(state->Load(name, m_Header, reset));
        return state;
    }

    void WriteState(const std::string& text) const
    {
        std::ofstream(Path(), std::ios::binary) << text;
    }
    std::string Path() const { return m_Dir.File("AppState"); }

    Halyard::Test::TempDir m_Dir;
    // Counts must be set before Loaded, which hands the header to Load.
    FakeProjectHeader m_Header;
};

TEST_F(AppStateTest, AFreshStateHasTheExactText)
{
    bool reset = false;
    // The returned state is dropped at once, so its destructor has run before the file is read.
    Loaded(reset);
    EXPECT_TRUE(reset);
    EXPECT_EQ(ReadAll(Path()), FreshText);
}

TEST_F(AppStateTest, AMatchingStateIsKeptAndItsListsRenewed)
{
    // The project below has two recipes, two graph blocks and three conversions. Recipes and
    // GraphsArchiveNo have fitting lengths and keep their values, GraphsRunning has three entries
    // and is renewed, and the two lists missing here are added.
    WriteState("[Project]\nName=PROJ\nSignature=2009879978\nBuildCount=17\n"
               "[General]\nLanguage=5\nRecipes=3 4 \nGraphsRunning=1 0 1 \nGraphsArchiveNo=7 8 \n"
               "KeyboardPos2=10 20\n");
    m_Header.recipes = 2;
    m_Header.graphBlocks = 2;
    m_Header.conversions = 3;
    bool reset = true;
    auto state = Loaded(reset);
    EXPECT_FALSE(reset) << "the name differs only in case";
    EXPECT_EQ(state->GetUInt("General.Language", 0), 5u);
    EXPECT_EQ(state->GetString("General.Recipes", ""), "3 4")
        << "two entries for two recipes, trimmed by the reader";
    // The blank at the end marks a list built in memory; lists read from the file, such as "7 8",
    // have lost it.
    EXPECT_EQ(state->GetString("General.GraphsRunning", ""), "0 0 ");
    EXPECT_EQ(state->GetString("General.GraphsArchiveNo", ""), "7 8");
    EXPECT_EQ(state->GetString("General.GraphsActiveCharts", ""), "-1 -1 ");
    EXPECT_EQ(state->GetString("General.CurrentConversions", ""), "0 0 0 ");
    EXPECT_EQ(state->GetConversion(2, 9), 0);
    // Indexes start at 0, so 3 is past the three conversions and gives the default.
    EXPECT_EQ(state->GetConversion(3, 9), 9);
    uint16_t x = 0;
    uint16_t y = 0;
    EXPECT_TRUE(state->GetKeyboardPos(2, x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_FALSE(state->IsChanged()) << "loading wrote the state once";
    EXPECT_NE(ReadAll(Path()).find("GraphsRunning=0 0 \r\n"), std::string::npos);
}

TEST_F(AppStateTest, AForeignStateIsReplaced)
{
    // The first three differ from the project in one key each: name, build count, signature.
    const std::vector<std::string> foreign = {
        "[Project]\nName=other\nSignature=2009879978\nBuildCount=17\n",
        "[Project]\nName=proj\nSignature=2009879978\nBuildCount=16\n",
        "[Project]\nName=proj\nSignature=1\nBuildCount=17\n",
        "",
    };
    for (const std::string& text : foreign) {
        WriteState(text);
        bool reset = false;
        Loaded(reset);
        EXPECT_TRUE(reset) << text;
        EXPECT_EQ(ReadAll(Path()), FreshText) << text;
    }
}

TEST_F(AppStateTest, ABadFileGivesDefaultsAndIsLeftAsItWas)
{
    // Unlike a foreign state, text that cannot be parsed is not overwritten: binary data, an
    // unclosed section, a repeated key and a line cut off before its "=". The binary text needs
    // its length of 16 to keep the zero bytes, and its literal is split because the E would
    // otherwise be read as part of the hex escape.
    const std::vector<std::string> bad = {
        std::string("\x7F"
                    "ELF\x02\x01\x01\0\0\0binary",
                    16),
        "[Project\nName=proj\n",
        "[Project]\nName=proj\nName=proj\n",
        "[Project]\nName=proj\nSignature=2009879978\nBuildCo",
    };
    for (const std::string& text : bad) {
        WriteState(text);
        {
            bool reset = false;
            auto state = Loaded(reset);
            EXPECT_TRUE(reset);
            EXPECT_EQ(state->GetUInt("General.Language", 0), 2u) << "the project's defaults";
            state->SetUInt("General.Language", 4, true);
            // The save asked for by the call above was refused, so the change stays pending.
            EXPECT_TRUE(state->IsChanged());
        }
        // Read after the state's scope has ended, so the destructor's save is covered as well.
        EXPECT_EQ(ReadAll(Path()), text);
    }
}

TEST_F(AppStateTest, AnUnreadableFileIsLeftAsItWas)
{
    Halyard::Test::MakeUnopenable(Path());
    {
        bool reset = false;
        auto state = Loaded(reset);
        EXPECT_TRUE(reset);
        state->SetUInt("General.Language", 4, true);
        // Save(true) gets through even while saving is held, yet it is refused here.
        EXPECT_FALSE(state->Save(true));
    }
    EXPECT_TRUE(Halyard::Test::IsStillUnopenable(Path())) << "neither replaced nor written";
}

TEST_F(AppStateTest, ADirectoryInPlaceOfTheFileIsNeitherReadNorWritten)
{
    std::filesystem::create_directory(Path());
    bool reset = false;
    auto state = Loaded(reset);
    EXPECT_TRUE(reset);
    // Neither the forced save nor the destructor may replace the directory.
    EXPECT_FALSE(state->Save(true));
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

// One stored text with what it gives when read as a number and as a flag. An asBool of 1 or 0 must
// win over either default, while -1 means that the caller's default comes back.
struct ValueCase
{
    const char* text;
    uint32_t asUInt; // default 77
    int asBool;      // -1: the default (false)
};

TEST_F(AppStateTest, ValueTextsConvertOnlyWhenWhole)
{
    // Blanks around a value are ignored, but anything else left over gives the default. "-1" wraps
    // to 4294967295, whereas 4294967296 is one too large and gives 77. As a flag only 1, 0 and the
    // lower-case words count, so "2" is a number but no flag.
    const ValueCase cases[] = {
        {"12", 12, -1},
        {" 12 ", 12, -1},
        {"12ab", 77, -1},
        {"-1", 4294967295u, -1},
        {"4294967296", 77, -1},
        {"", 77, -1},
        {"1", 1, 1},
        {" 1 ", 1, 1},
        {"0", 0, 0},
        {"true", 77, 1},
        {"false", 77, 0},
        {"2", 2, -1},
        {"True", 77, -1},
        {"1 2", 77, -1},
    };
    bool reset = false;
    auto state = Loaded(reset);
    for (const ValueCase& c : cases) {
        state->SetString("Test.Value", c.text, false);
        EXPECT_EQ(state->GetUInt("Test.Value", 77), c.asUInt) << "'" << c.text << "'";
        // Asking with both defaults tells a real false from a missing value: "0" gives false
        // twice, while "2" gives false here and true on the next line.
        EXPECT_EQ(state->GetBool("Test.Value", false), c.asBool == 1) << "'" << c.text << "'";
        EXPECT_EQ(state->GetBool("Test.Value", true), c.asBool != 0) << "'" << c.text << "'";
    }
    EXPECT_EQ(state->GetUInt("Absent.Key", 5), 5u);
    EXPECT_EQ(state->GetString("Absent.Key", "d"), "d");
}

TEST_F(AppStateTest, ListsReadUpToTheFirstBadEntryAndRebuildWithoutGrowing)
{
    bool reset = false;
    auto state = Loaded(reset);
    state->SetString("L.U", "5 6 7", false);
    EXPECT_EQ(state->GetListUShort("L.U", 2, 9), 7);
    EXPECT_EQ(state->GetListUShort("L.U", 3, 9), 9);
    state->SetString("L.U", "5 x 7", false);
    // Reading stops at the x, so the 7 behind it is out of reach, although CountListEntries still
    // counts all three words.
    EXPECT_EQ(state->GetListUShort("L.U", 2, 9), 9);
    EXPECT_EQ(state->CountListEntries("L.U"), 3);
    // The list is rebuilt from its readable part, here only the 5, and that entry is then replaced
    // by the largest 16-bit value.
    state->SetListUShort("L.U", 0, 65535);
    EXPECT_EQ(state->GetString("L.U", ""), "65535 ") << "entries after a bad one are dropped";

    state->SetString("L.B", "1 0", false);
    // Index 5 lies outside the two entries, so no flag changes and the list does not grow. It is
    // still written anew, which adds the blank at the end.
    state->SetListBool("L.B", 5, true);
    EXPECT_EQ(state->GetString("L.B", ""), "1 0 ");
    EXPECT_FALSE(state->IsChanged()) << "a list store saves";
    state->SetString("L.B", "1 true 0", false);
    EXPECT_TRUE(state->GetListBool("L.B", 0, false));
    EXPECT_TRUE(state->GetListBool("L.B", 1, true)) << "a word ends a flag list";

    state->SetString("L.C", "4294967295 4294967295", false);
    // The largest 32-bit value is stored as -1 and wraps back to 0xFFFFFFFF when read, so the
    // untouched second entry keeps its value.
    state->SetListUInt("L.C", 0, 3);
    EXPECT_EQ(state->GetString("L.C", ""), "3 -1 ");
    EXPECT_EQ(state->GetListUInt("L.C", 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(AppState::MakeListUInt(2, 0xFFFFFFFF), "-1 -1 ");
    EXPECT_EQ(AppState::MakeListUShort(3, 0), "0 0 0 ");
    EXPECT_EQ(AppState::MakeListBool(0, true), "");
}

TEST_F(AppStateTest, PositionsNeedBothNumbers)
{
    bool reset = false;
    auto state = Loaded(reset);
    uint16_t x = 1;
    uint16_t y = 1;
    EXPECT_FALSE(state->GetKeyboardPos(2, x, y)) << "absent until set";
    state->SetString("General.KeyboardPos3", "10", false);
    // The outputs are overwritten even when the call fails: x takes the 10 and y becomes 0, so a
    // caller cannot count on its earlier values.
    EXPECT_FALSE(state->GetKeyboardPos(3, x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    state->SetDialogPos(1, 640, 480, false);
    EXPECT_TRUE(state->GetDialogPos(1, x, y));
    EXPECT_EQ(state->GetString("General.DialogPos1", ""), "640 480");
    // Window positions are signed, so a place left of the origin survives; the keyboard and dialog
    // positions are unsigned 16-bit numbers.
    state->SetWindowPos(-20, 30, false);
    int32_t wx = 0;
    int32_t wy = 0;
    EXPECT_TRUE(state->GetWindowPos(wx, wy));
    EXPECT_EQ(wx, -20);
    EXPECT_EQ(wy, 30);
}

TEST_F(AppStateTest, HeldSavesOnlyMark)
{
    bool reset = false;
    auto state = Loaded(reset);
    // Taken after loading, because the load has already written the file.
    const std::string before = ReadAll(Path());
    state->HoldSaving();
    // The true asks for a save at once, but while saving is held the change is only marked.
    state->SetUInt("General.Language", 9, true);
    EXPECT_FALSE(state->Save(false));
    EXPECT_TRUE(state->IsChanged());
    // Resuming with false does not catch up on the pending save.
    state->ResumeSaving(false);
    EXPECT_EQ(ReadAll(Path()), before);
    state->HoldSaving();
    // Save(true) writes despite the hold and clears the mark.
    EXPECT_TRUE(state->Save(true));
    EXPECT_FALSE(state->IsChanged());
    EXPECT_NE(ReadAll(Path()).find("Language=9\r\n"), std::string::npos);
}

TEST_F(AppStateTest, ConversionsReachTheFileAtTheNextSave)
{
    m_Header.conversions = 3;
    bool reset = false;
    auto state = Loaded(reset);
    state->SetConversion(1, 42);
    state->SetConversion(3, 1) /* beyond the project's conversions */;
    EXPECT_EQ(state->GetConversion(1, 0), 42);
    EXPECT_TRUE(state->IsChanged());
    // The new conversion is not yet in the list's text: GetConversion gives 42 while the stored
    // list still has 0 at index 1. Saving brings the two together.
    EXPECT_EQ(state->GetListUShort("General.CurrentConversions", 1, 7), 0);
    EXPECT_TRUE(state->Save(false));
    EXPECT_NE(ReadAll(Path()).find("CurrentConversions=0 42 0 \r\n"), std::string::npos);
}

TEST_F(AppStateTest, ConversionCountLengthensAndCuts)
{
    m_Header.conversions = 2;
    bool reset = false;
    auto state = Loaded(reset);
    // The two added entries start at 0.
    state->SetConversionCount(4);
    EXPECT_EQ(state->CountListEntries("General.CurrentConversions"), 4);
    EXPECT_EQ(state->GetConversion(3, 9), 0);
    state->SetString("General.CurrentConversions", "1 2 3 4 ", false);
    // Cutting keeps the leading entries, and GetConversion follows the text set just before: index
    // 1 gives 2.
    state->SetConversionCount(2);
    EXPECT_EQ(state->GetString("General.CurrentConversions", ""), "1 2 ");
    EXPECT_EQ(state->GetConversion(1, 0), 2);
    // A count below the header's two conversions leaves the list as it is.
    state->SetConversionCount(1);
    EXPECT_EQ(state->GetString("General.CurrentConversions", ""), "1 2 ");
    EXPECT_FALSE(state->IsChanged());
}

TEST_F(AppStateTest, ALineBreakInAValueIsRefusedAndTheFileStillReads)
{
    const char* const printer = "General.DefaultPrinter";
    {
        bool reset = false;
        auto state = Loaded(reset);
        state->SetString(printer, "Office", true);
        // Written as it stands, "Office\nLaser" would leave a line "Laser" without "=", and the
        // next load would reject the whole file and fall back to defaults. The length of 3 keeps
        // the zero byte inside its text.
        for (const std::string& text :
             {std::string("Office\nLaser"), std::string("a\r\nb"), std::string("a\rb"),
              std::string("a\0b", 3), std::string("\n")}) {
            state->SetString(printer, text, true);
            EXPECT_EQ(state->GetString(printer, ""), "Office") << text;
        }
        state->SetUInt("General.Language", 4, true);
    }
    // The first state has been destroyed by now, so this load sees only what reached the disk.
    bool reset = true;
    auto state = Loaded(reset);
    EXPECT_FALSE(reset) << "the saved state reads back at the next start";
    EXPECT_EQ(state->GetString(printer, ""), "Office");
    EXPECT_EQ(state->GetUInt("General.Language", 0), 4u);
}

TEST_F(AppStateTest, TemporariesOfAKilledSaveAreRemovedAtTheNextLoad)
{
    // Saves of processes that have ended: their ids are free again.
    std::vector<std::string> stale;
    for (int n = 0; n < 2; ++n) {
        const pid_t gone = fork();
        if (gone == 0) {
            // Leaves without running exit handlers or flushing buffers copied from the test
            // process.
            _exit(0);
        }
        // Reaping the child frees its id, so the temporary named after it belongs to no running
        // process.
        ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
        stale.push_back("AppState.tmp" + std::to_string(gone) + "-" + std::to_string(n * 12));
    }
    for (const std::string& name : stale) {
        std::ofstream(m_Dir.File(name)) << "[Project]\nName=pr";
    }
    // A save of a process that still runs is left to it: it holds a lock on its temporary.
    const std::string running = "AppState.tmp" + std::to_string(getppid()) + "-3";
    std::ofstream(m_Dir.File(running)) << "[Project]\nName=pr";
    // The lock lasts as long as this descriptor is open, so it must not be closed before Loaded
    // has done its cleaning.
    const int held = open(m_Dir.File(running).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // None of these three is a leftover: one has another ending, one another base name, and the
    // last is a directory whose name merely begins like a temporary's.
    std::ofstream(m_Dir.File("AppState.bak")) << "kept";
    std::ofstream(m_Dir.File("Other.tmp1-0")) << "kept";
    std::filesystem::create_directory(m_Dir.File("AppState.tmpdir"));
    bool reset = false;
    Loaded(reset);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path())) {
        left.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so both lists are sorted before they are compared.
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {"AppState", "AppState.bak", "AppState.tmpdir",
                                         "Other.tmp1-0", running};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    close(held);
}

TEST_F(AppStateTest, TheDestructorSavesEvenWhileHeld)
{
    {
        bool reset = false;
        auto state = Loaded(reset);
        state->HoldSaving();
        // No save is requested and saving is held, so the write can come only from the destructor
        // at the end of this block.
        state->SetKeyboardPos(2, 5, 6, false);
    }
    EXPECT_NE(ReadAll(Path()).find("KeyboardPos2=5 6\r\n"), std::string::npos);
}

} // namespace
