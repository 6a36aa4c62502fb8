#include <app/Hwapi.h>
#include <app/RuntimeDataDirectory.h>

#include <support/ScopedTmpDir.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A registry file and a temporary directory of the test's own, named through the environment.
class RuntimeDataDirectoryTest : public testing::Test
{
protected:
    RuntimeDataDirectoryTest()
    {
        m_Registry = m_Dir.File("registry.ini");
        fs::create_directory(m_Dir.Path() / "tmp");
        setenv("HALYARD_REGISTRY", m_Registry.c_str(), 1);
        WriteRegistry("");
    }
    ~RuntimeDataDirectoryTest() override { unsetenv("HALYARD_REGISTRY"); }

    void WriteRegistry(const std::string& dataPath)
    {
        std::ofstream out(m_Registry, std::ios::trunc);
        out << "[Software\\Vossberg\\Corvin]\n";
        if (!dataPath.empty()) {
            out << "RuntimeDataPath=" << dataPath << "\n";
        }
    }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::ScopedTmpDir m_Tmp{(m_Dir.Path() / "tmp").string()};
    std::string m_Registry;
};

TEST_F(RuntimeDataDirectoryTest, RegistryValueIsCreatedAndEndsInSlash)
{
    WriteRegistry((m_Dir.Path() / "site").string() + "\\data");
    {
        RuntimeDataDirectory directory(true, "/fallback/");
        EXPECT_EQ(directory.GetPath(), (m_Dir.Path() / "site").string() + "/data/");
        EXPECT_TRUE(fs::is_directory(m_Dir.Path() / "site" / "data"));
        EXPECT_FALSE(directory.WillRemoveAtEnd());
    }
    // The configured directory survives the end of a simulation run.
    EXPECT_TRUE(fs::is_directory(m_Dir.Path() / "site" / "data"));
}

TEST_F(RuntimeDataDirectoryTest, EmptyRegistryValueFallsBack)
{
    WriteRegistry("");
    std::ofstream(m_Registry, std::ios::app) << "RuntimeDataPath=\n";
    RuntimeDataDirectory directory(false, "/fallback/data/");
    EXPECT_EQ(directory.GetPath(), "/fallback/data/");
}

TEST_F(RuntimeDataDirectoryTest, MissingRegistryFileFallsBack)
{
    fs::remove(m_Registry);
    RuntimeDataDirectory directory(false, "/fallback/data");
    EXPECT_EQ(directory.GetPath(), "/fallback/data/");
}

TEST_F(RuntimeDataDirectoryTest, SimulationDirectoryIsRemovedAtTheEnd)
{
    std::string path;
    {
        RuntimeDataDirectory directory(true, "/fallback/");
        path = directory.GetPath();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path, directory.GetSimulationPath());
        EXPECT_NE(path.find("Halyard_TEMP_"), std::string::npos);
        ASSERT_TRUE(fs::is_directory(path));
        std::ofstream(path + "state.bin") << "x";
        EXPECT_TRUE(directory.WillRemoveAtEnd());
    }
    EXPECT_FALSE(fs::exists(path));
}

// Links planted in the shared temporary directory under the names a run could be expected to
// take (its process id and the ones after it) lead nowhere: the run's folder is new, private
// and of a name nobody knew, and the memory regions are made in it.
TEST_F(RuntimeDataDirectoryTest, LinksPlantedAtPredictableNamesAreNeverWrittenThrough)
{
    const fs::path victim = m_Dir.Path() / "victim";
    fs::create_directory(victim);
    const fs::path shared = m_Dir.Path() / "tmp";
    for (pid_t pid = getpid(); pid < getpid() + 4; ++pid) {
        for (const std::string& name : {"Halyard_TEMP_" + std::to_string(pid),
                                        "Halyard_TEMP_" + std::to_string(pid) + "-000000"}) {
            fs::create_directory_symlink(victim, shared / name);
        }
    }
    const fs::path before = fs::current_path();
    std::string path;
    {
        RuntimeDataDirectory first(true, "/fallback/");
        RuntimeDataDirectory second(true, "/fallback/");
        path = first.GetPath();
        ASSERT_FALSE(path.empty());
        EXPECT_NE(path, second.GetPath()) << "every run has a folder of its own";
        const fs::path own(path.substr(0, path.size() - 1));
        EXPECT_EQ(own.parent_path(), shared);
        EXPECT_FALSE(fs::is_symlink(own));
        struct stat info
        {
        };
        ASSERT_EQ(lstat(own.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_TRUE(fs::is_directory(own / "Eeprom"));
        EXPECT_TRUE(first.WillRemoveAtEnd());
    }
    EXPECT_TRUE(fs::is_empty(victim));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(RuntimeDataDirectoryTest, WithoutAUsableTemporaryDirectoryNoFolderIsUsed)
{
    // The temporary directory named is a plain file: nothing can be made below it.
    const fs::path notAFolder = m_Dir.Path() / "file";
    std::ofstream(notAFolder) << "x";
    Halyard::Test::ScopedTmpDir tmp{notAFolder.string()};
    const fs::path cwd = m_Dir.Path() / "cwd";
    fs::create_directory(cwd);
    const fs::path before = fs::current_path();
    fs::current_path(cwd);
    {
        RuntimeDataDirectory directory(true, "/fallback/");
        EXPECT_EQ(directory.GetPath(), "");
        EXPECT_FALSE(directory.WillRemoveAtEnd());
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(cwd)) << "nothing lands in the working directory";
}

TEST_F(RuntimeDataDirectoryTest, SymlinkInPlaceOfTheDirectoryIsNotFollowed)
{
    const fs::path victim = m_Dir.Path() / "victim";
    fs::create_directory(victim);
    std::ofstream(victim / "keep.txt") << "x";
    {
        RuntimeDataDirectory directory(true, "/fallback/");
        const std::string path = directory.GetPath();
        fs::path own(path.substr(0, path.size() - 1));
        fs::remove_all(own);
        fs::create_directory_symlink(victim, own);
    }
    EXPECT_TRUE(fs::exists(victim / "keep.txt"));
}

TEST_F(RuntimeDataDirectoryTest, LinksInsideAreRemovedNotFollowed)
{
    const fs::path victim = m_Dir.Path() / "victim";
    fs::create_directory(victim);
    std::ofstream(victim / "keep.txt") << "x";
    {
        RuntimeDataDirectory directory(true, "/fallback/");
        fs::create_directory_symlink(victim, fs::path(directory.GetPath()) / "link");
    }
    EXPECT_TRUE(fs::exists(victim / "keep.txt"));
}

TEST_F(RuntimeDataDirectoryTest, NonVolatileMemoryRegionsLiveInTheDataDirectory)
{
    const fs::path site = m_Dir.Path() / "site";
    WriteRegistry(site.string());
    RuntimeDataDirectory directory(false, "/fallback/");
    ASSERT_EQ(directory.GetPath(), site.string() + "/");
    for (const char* folder : {"Flash", "Eeprom", "Nvram"}) {
        EXPECT_TRUE(fs::is_directory(site / folder)) << folder;
    }
    Hwapi::Guid guid;
    guid.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Hwapi::NonVolatileMemoryAccess* region = nullptr;
    ASSERT_EQ(Hwapi::NvmOpen(&guid, Hwapi::MemoryKind::Eeprom, 64, u"cal", &region),
              Hwapi::Success);
    Hwapi::NvmClose(&region);
    EXPECT_TRUE(fs::exists(site / "Eeprom" / (guid.ToString() + ".dat")));
}

} // namespace
