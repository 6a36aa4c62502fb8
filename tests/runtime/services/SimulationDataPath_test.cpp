#include <services/SimulationDataPath.h>

#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Tiller::Utility::SimulationDataPath;

// Sets (or with no value unsets) an environment variable for one scope.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : m_Name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_Old = old;
        }
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedVariable() { m_Old ? setenv(m_Name, m_Old->c_str(), 1) : unsetenv(m_Name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

unsigned ModeOf(const fs::path& path)
{
    struct stat info
    {
    };
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class SimulationFolder : public testing::Test
{
protected:
    fs::path Halyard() const { return m_Dir.Path() / "state" / "halyard"; }
    fs::path Data() const { return Halyard() / "Halyard_SIMULATOR_DATA"; }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::SystemMessageRecorder m_Messages;
    ScopedVariable m_State{"XDG_STATE_HOME", (m_Dir.Path() / "state").string()};
};

TEST_F(SimulationFolder, IsAPrivateFolderBelowTheStateHomeThatLastsAcrossRuns)
{
    EXPECT_EQ(SimulationDataPath(false).GetPath(), Data().string() + "/");
    EXPECT_EQ(ModeOf(Halyard()), 0700u);
    EXPECT_EQ(ModeOf(Data()), 0700u);
    std::ofstream(Data() / "AppState") << "kept";
    EXPECT_EQ(SimulationDataPath(false).GetPath(), Data().string() + "/");
    EXPECT_TRUE(fs::exists(Data() / "AppState"));
    EXPECT_TRUE(m_Messages.Texts().empty());
}

TEST_F(SimulationFolder, WithoutAnAbsoluteStateHomeItIsBelowTheHomeFolder)
{
    const ScopedVariable home("HOME", m_Dir.File("home"));
    for (const std::optional<std::string>& state :
         {std::optional<std::string>(), std::optional<std::string>("relative/state")}) {
        const ScopedVariable variable("XDG_STATE_HOME", state);
        EXPECT_EQ(SimulationDataPath(false).GetPath(),
                  m_Dir.File("home") + "/.local/state/halyard/Halyard_SIMULATOR_DATA/");
    }
    EXPECT_EQ(ModeOf(m_Dir.Path() / "home" / ".local" / "state"), 0700u);
}

TEST_F(SimulationFolder, AFolderThatIsNotPrivateIsRefusedWithAMessage)
{
    struct Case
    {
        const char* what;
        std::function<void()> plant;
        std::string reason;
    };
    const fs::path elsewhere = m_Dir.Path() / "elsewhere";
    const Case cases[] = {
        {"a link in place of the data folder",
         [&] {
             fs::create_directories(Halyard());
             fs::permissions(Halyard(), fs::perms::owner_all);
             fs::create_symlink(elsewhere, Data());
         },
         "it is a symbolic link."},
        {"a link in place of the halyard folder", [&] { fs::create_symlink(elsewhere, Halyard()); },
         "it is a symbolic link."},
        {"a data folder open to others",
         [&] {
             fs::create_directories(Data());
             fs::permissions(Halyard(), fs::perms::owner_all);
             fs::permissions(Data(), fs::perms::all);
         },
         "it is open to other users."},
        {"a halyard folder readable by its group",
         [&] {
             fs::create_directories(Halyard());
             fs::permissions(Halyard(), fs::perms::owner_all | fs::perms::group_read);
         },
         "it is open to other users."},
        {"a file in place of the data folder",
         [&] {
             fs::create_directories(Halyard());
             fs::permissions(Halyard(), fs::perms::owner_all);
             std::ofstream(Data()) << "x";
         },
         "it is not a folder."},
    };
    for (const Case& c : cases) {
        fs::remove_all(m_Dir.Path() / "state");
        fs::remove_all(elsewhere);
        fs::create_directories(m_Dir.Path() / "state");
        fs::create_directories(elsewhere);
        c.plant();
        const std::size_t before = m_Messages.Texts().size();
        EXPECT_EQ(SimulationDataPath(false).GetPath(), "") << c.what;
        const std::vector<std::string> texts = m_Messages.Texts();
        ASSERT_EQ(texts.size(), before + 1) << c.what;
        EXPECT_NE(texts.back().find(c.reason), std::string::npos) << c.what << ": " << texts.back();
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what << ": nothing made through the link";
    }
}

TEST_F(SimulationFolder, AFolderOfAnotherOwnerIsRefused)
{
    fs::create_directories(Data());
    fs::permissions(Data(), fs::perms::owner_all);
    // The owner asked for differs from the folder's: as for a folder another user made.
    EXPECT_NE(Tiller::Utility::PrivateFolder(Data().string(), geteuid() + 1)
                  .find("it belongs to another user."),
              std::string::npos);
    EXPECT_EQ(Tiller::Utility::PrivateFolder(Data().string(), geteuid()), "");
}

} // namespace
