#include <services/ProgramLauncher.h>

#include <services/MessageBox.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Halyard::Test::TempDir;
using Tiller::Utility::ProgramLauncher;

bool WaitForFile(const fs::path& path)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// PATH points at a folder of the test's own; the document opener there is a copy of touch, so
// an opened document shows up as a created file.
class ProgramLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("PATH")) {
            m_OldPath = old;
        }
        fs::create_directory(m_Dir.Path() / "bin");
        setenv("PATH", (m_Dir.Path() / "bin").c_str(), 1);
        SystemMessage::SetConsoleMode(true);
    }
    void TearDown() override
    {
        SystemMessage::SetConsoleMode(false);
        if (m_OldPath) {
            setenv("PATH", m_OldPath->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }

    void InstallDocumentOpener()
    {
        fs::copy_file("/usr/bin/touch", m_Dir.Path() / "bin" / "xdg-open");
    }

    TempDir m_Dir;
    std::optional<std::string> m_OldPath;
};

TEST_F(ProgramLauncherTest, StartsAProgramByPathOrNameWithItsParameters)
{
    EXPECT_TRUE(
        ProgramLauncher("/usr/bin/touch", m_Dir.File("a") + " \"" + m_Dir.File("b c") + "\"", false)
            .Run());
    EXPECT_TRUE(WaitForFile(m_Dir.File("a")));
    EXPECT_TRUE(WaitForFile(m_Dir.File("b c")));

    fs::copy_file("/usr/bin/touch", m_Dir.Path() / "bin" / "maker");
    EXPECT_TRUE(ProgramLauncher("maker", m_Dir.File("d;e"), false).Run());
    EXPECT_TRUE(WaitForFile(m_Dir.File("d;e")));
}

// True once the opener (touch) has touched the file, which was written a day ago.
bool WaitForTouch(const std::string& file, fs::file_time_type before)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fs::last_write_time(file) == before && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return fs::last_write_time(file) != before;
}

TEST_F(ProgramLauncherTest, OpensADocumentWithThePathAsOneArgument)
{
    InstallDocumentOpener();
    // Files that exist but cannot be executed, one with a name a shell would read.
    for (const char* name : {"my report; $(x).pdf", "notes.txt"}) {
        SCOPED_TRACE(name);
        const std::string document = m_Dir.File(name);
        std::ofstream(document) << "x";
        fs::last_write_time(document, fs::file_time_type::clock::now() - std::chrono::hours(24));
        const auto before = fs::last_write_time(document);
        EXPECT_TRUE(ProgramLauncher(document, "", false).Run());
        EXPECT_TRUE(WaitForTouch(document, before));
    }
}

// A name that is neither a program nor a file is not handed to the opener, which would start
// and then fail on its own: the launch fails at once. An address goes to the opener.
TEST_F(ProgramLauncherTest, OnlyFilesThatExistAndAddressesGoToTheDocumentOpener)
{
    InstallDocumentOpener();
    const std::string missing = m_Dir.File("nothing.pdf");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(ProgramLauncher(missing, "", true).Run());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error: Cannot open '" + missing + "': No such file or directory\n");
    EXPECT_FALSE(fs::exists(missing)) << "the opener was started";

    // touch takes the address as a path below the working directory: "https:/host/page".
    EXPECT_TRUE(ProgramLauncher("https://host/page", "", false).Run());
}

TEST_F(ProgramLauncherTest, FailureIsReportedAndShownOnlyWhenDialogsAreAllowed)
{
    const std::string document = m_Dir.File("nothing.pdf");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(ProgramLauncher(document, "", false).Run());
    EXPECT_FALSE(ProgramLauncher("", "", false).Run());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(ProgramLauncher(document, "", true).Run());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error: Cannot open '" + document + "': No such file or directory\n");
}

} // namespace
