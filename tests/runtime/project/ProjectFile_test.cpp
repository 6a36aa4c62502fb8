/*
 * Checks how the project file of a visualization is found in the appl folder and how its head is
 * validated on opening. Each test writes files into a temporary folder, calls the static search or
 * Open, and then compares the recorded system messages with the result. Three outcomes are kept
 * apart: success, a posted message followed by ShutDownError, and a plain false from Open. The
 * recorder gathers messages for the whole test, so a test that provokes several looks at the last
 * one or at the growth in number.
 */
#include "ProjectFixture.h"

#include <project/ProjectFile.h>

#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <services/RuntimeExceptions.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Halyard::Test::SystemMessageRecorder;
using Halyard::Test::TempDir;
using Project::ProjectFile;

// The zero duration is deliberate: the header getter turns it into 650, which the first test then
// reads back through an opened file.
std::vector<uint8_t> ValidFile()
{
    return PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail(
        R"({"header": {"BuildCount": "42", "WebMode": "2", "TransitionDuration": "0"}})"));
}

class ProjectFileTest : public ::testing::Test
{
protected:
    // Paths here are joined by plain concatenation, so the trailing slash is required; without it,
    // "appl/" would run into the folder name.
    std::string Dir() const { return m_Dir.Path().string() + "/"; }
    std::string Appl(const std::string& name) const { return Dir() + "appl/" + name; }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        Halyard::Test::WriteBytes(Appl(name), bytes);
    }

    TempDir m_Dir;
    SystemMessageRecorder m_Messages;
};

TEST_F(ProjectFileTest, OpensTheOneFileOfTheVisualizationAndReadsItsHeader)
{
    Write("Plant@Press2.gfx", ValidFile());
    // Three bytes are no valid project file, so picking the wrong visualization would make Open
    // fail instead of passing unnoticed.
    Write("Plant@Local.gfx", {1, 2, 3});
    ProjectFile file(Dir(), "Press2");
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.GetHeader().BuildCount(), 42u);
    EXPECT_EQ(file.GetHeader().WebMode(), 2u);
    EXPECT_EQ(file.GetHeader().TransitionDuration(), 650u);
    EXPECT_EQ(ProjectFile::GetProjectFilePath(Dir(), "Press2"), Appl("Plant@Press2.gfx"));
    EXPECT_TRUE(m_Messages.All().empty());
}

TEST_F(ProjectFileTest, UpperCaseExtensionIsFound)
{
    Write("A@Local.GFX", ValidFile());
    // The search returns the bare file name with its case as on disk, not a path.
    EXPECT_EQ(ProjectFile::FindProjectFile(Dir(), "Local"), "A@Local.GFX");
}

TEST_F(ProjectFileTest, MissingFileFolderAndNamesWithoutAtSignEndTheRun)
{
    // A name without at sign and a folder named like a project do not count.
    Write("Press2.gfx", ValidFile());
    // Creates a directory whose name matches the pattern. Together with the file lacking an at
    // sign it leaves nothing to find, so the message shows the pattern that was searched.
    std::filesystem::create_directories(Appl("X@Press2.gfx"));
    EXPECT_THROW(ProjectFile::FindProjectFile(Dir(), "Press2"), ShutDownError);
    ASSERT_EQ(m_Messages.All().size(), 1u);
    EXPECT_EQ(m_Messages.All()[0].number, 5);
    EXPECT_EQ(m_Messages.All()[0].text, "No matching file found (" + Appl("*@Press2.gfx") + ") !");
    EXPECT_EQ(m_Messages.All()[0].action, SystemMessage::Action::ShutDown);

    EXPECT_THROW(ProjectFile::FindProjectFile(Dir() + "nothing/", "Local"), ShutDownError);
    EXPECT_EQ(m_Messages.All().back().number, 5);
}

TEST_F(ProjectFileTest, SeveralFilesAreReportedAndTheFirstIsUsed)
{
    Write("A@Local.gfx", ValidFile());
    Write("B@Local.gfx", ValidFile());
    Write("C@Local.GFX", ValidFile());
    // Which file comes first isn't fixed by the test, so the expected text is built from the
    // returned name. Searching backwards from position 0 makes rfind a test for the start of the
    // message; the ",.." further on stands in for the names beyond those listed.
    const std::string name = ProjectFile::FindProjectFile(Dir(), "Local");
    const auto messages = m_Messages.All();
    ASSERT_EQ(messages.size(), 1u);
    const auto& message = messages[0];
    EXPECT_EQ(message.number, 1);
    EXPECT_EQ(message.action, SystemMessage::Action::Continue);
    EXPECT_EQ(message.text.rfind(" More than 1 project in directory (" + name + ", ", 0), 0u)
        << message.text;
    EXPECT_NE(message.text.find(",.. )"), std::string::npos);
}

TEST_F(ProjectFileTest, NamesThatAreNotSafeFileNamePartsAreRefused)
{
    Write("A@Local.gfx", ValidFile());
    for (const std::string name : {"", "..", "a/b", "../Local", "Lo*", "x..y", "a b", "Local\\x"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ProjectFile::FindProjectFile(Dir(), name), ShutDownError);
        EXPECT_EQ(m_Messages.All().back().number, 22);
    }
    EXPECT_EQ(ProjectFile::FindProjectFile(Dir(), "Local"), "A@Local.gfx");
}

// The damage member is a plain function pointer, so a lambda stored in it can't capture anything;
// it works on the vector passed in. The reason is the text expected in the parentheses of message
// 12.
struct DamagedHead
{
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    const char* reason;
};

TEST_F(ProjectFileTest, DamagedFileHeadsPostMessage12AndEndTheRun)
{
    const DamagedHead cases[] = {
        {"seventh signature character", [](auto& b) { b[6] = 'X'; }, "Signature"},
        {"other signature", [](auto& b) { b[0] = 'Q'; }, "Signature"},
        {"compiler version 372", [](auto& b) { Halyard::Test::PutU32(b, 12, 372); },
         "Compiler Version"},
        {"compiler version 374", [](auto& b) { Halyard::Test::PutU32(b, 12, 374); },
         "Compiler Version"},
        {"one byte short", [](auto& b) { b.pop_back(); }, "File Size"},
        {"one byte long", [](auto& b) { b.push_back(0); }, "File Size"},
        {"shorter than 32 bytes", [](auto& b) { b.resize(31); }, "File Size"},
        {"empty", [](auto& b) { b.clear(); }, "File Size"},
        // A whole 32-byte head whose length matches, in a file shorter than the project header.
        {"33 bytes",
         [](auto& b) {
             b.resize(33);
             // With the length made to match, the refusal can't come from comparing it with the
             // size field; it has to come from the file being shorter than the project header.
             Halyard::Test::FixSize(b);
         },
         "File Size"},
        {"647 bytes",
         [](auto& b) {
             b.resize(647);
             Halyard::Test::FixSize(b);
         },
         "File Size"},
        {"byte-order mark",
         [](auto& b) {
             // Three bytes in front shift the whole head. The size is then written at byte 8 of
             // the shifted file, so the length agrees and the signature is what gets reported.
             b.insert(b.begin(), {0xEF, 0xBB, 0xBF});
             Halyard::Test::FixSize(b);
         },
         "Signature"},
    };
    for (const DamagedHead& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = ValidFile();
        c.damage(bytes);
        Write("P@Local.gfx", bytes);
        // Messages of earlier cases stay in the recorder, so the test counts from here and expects
        // exactly one more.
        const std::size_t before = m_Messages.All().size();
        ProjectFile file(Dir(), "Local");
        EXPECT_THROW(file.Open(), ShutDownError);
        ASSERT_EQ(m_Messages.All().size(), before + 1);
        EXPECT_EQ(m_Messages.All().back().number, 12);
        EXPECT_EQ(m_Messages.All().back().text,
                  std::string("Header information in file is invalid (") + c.reason + ") !");
    }
}

TEST_F(ProjectFileTest, UnreadableFileFailsTheOpen)
{
    std::filesystem::create_directories(Dir() + "appl");
    Halyard::Test::MakeUnopenable(Appl("P@Local.gfx"));
    ProjectFile file(Dir(), "Local");
    EXPECT_EQ(ProjectFile::FindProjectFile(Dir(), "Local"), "P@Local.gfx") << "found, not read";
    // An unreadable file doesn't throw like a damaged one: Open returns false, and the caller has
    // to check for it.
    EXPECT_FALSE(file.Open());
}

} // namespace
