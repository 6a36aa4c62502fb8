#include <services/ProgramLauncher.h>

#include <services/MessageBox.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

    // The opener writes the one argument it was given into the file "opened".
    void InstallDocumentOpener()
    {
        const fs::path opener = m_Dir.Path() / "bin" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s' \"$1\" > '"
                              << m_Dir.File("opened.new") << "' && mv '" << m_Dir.File("opened.new")
                              << "' '" << m_Dir.File("opened") << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
    }

    // What the opener was given, once it ran; empty when it did not run within the wait.
    std::string Opened()
    {
        if (!WaitForFile(m_Dir.File("opened"))) {
            return {};
        }
        std::ifstream in(m_Dir.File("opened"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(m_Dir.File("opened"));
        return text;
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

TEST_F(ProgramLauncherTest, OpensADocumentWithThePathAsOneArgument)
{
    InstallDocumentOpener();
    const std::string document = m_Dir.File("my report; $(x).pdf");
    std::ofstream(document) << "x";
    // A file that exists but cannot be executed, a folder and an address are documents too.
    const std::string folder = m_Dir.File("reports");
    fs::create_directory(folder);
    for (const std::string& name : {document, folder, std::string("https://plant.example/a b")}) {
        EXPECT_TRUE(ProgramLauncher(name, "ignored", false).Run()) << name;
        EXPECT_EQ(Opened(), name);
    }
}

// A name that is no program, no existing file and no address fails at once, as the caller must
// learn of it; the opener, once started, would only fail on its own.
TEST_F(ProgramLauncherTest, AMissingDocumentIsNotHandedToTheOpener)
{
    InstallDocumentOpener();
    for (const std::string& name : {m_Dir.File("nothing.pdf"), std::string("C:nothing.pdf")}) {
        EXPECT_FALSE(ProgramLauncher(name, "", false).Run()) << name;
    }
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
