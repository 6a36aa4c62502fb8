#include <services/FileOperations.h>

#include "support/ScopedTimeZone.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <services/DateTime.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// While set, fsync fails with EIO; every call is counted.
std::atomic<bool> g_FailSyncs{false};
std::atomic<int> g_Syncs{0};

} // namespace

// Stands in for the C library's fsync in this test program, so that a sync can be seen and made
// to fail; otherwise it passes the call on.
extern "C" int fsync(int fd)
{
    ++g_Syncs;
    if (g_FailSyncs) {
        errno = EIO;
        return -1;
    }
    using Sync = int (*)(int);
    static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

namespace fs = std::filesystem;
namespace FileSystem = Tiller::Utility::FileSystem;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FileOperationsTest : public testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = m_Dir.File(name);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::SystemMessageRecorder m_Messages;
};

TEST_F(FileOperationsTest, CreatesDirectoryChainsWithEitherSeparator)
{
    const std::string root = m_Dir.Path().string();
    EXPECT_TRUE(FileSystem::CreateDirectories(root + "\\a\\b\\c\\"));
    EXPECT_TRUE(fs::is_directory(root + "/a/b/c"));
    EXPECT_TRUE(FileSystem::CreateDirectories(root + "/x/y"));
    EXPECT_TRUE(fs::is_directory(root + "/x/y"));
    EXPECT_TRUE(FileSystem::CreateDirectories(root + "/x/y")) << "an existing chain";
    EXPECT_TRUE(FileSystem::CreateDirectories(""));
    Write("file", "f");
    EXPECT_FALSE(FileSystem::CreateDirectories(root + "/file/sub")) << "a file in the way";
    EXPECT_TRUE(FileSystem::CreatePathUnder("p/q", "", root));
    EXPECT_TRUE(fs::is_directory(root + "/p/q"));
    EXPECT_TRUE(FileSystem::CreatePathUnder("", "", root));
}

TEST_F(FileOperationsTest, FindsExistingFilesWhateverTheirCase)
{
    const std::string path = Write("Appl/Halyard.INI", "x");
    const std::string root = m_Dir.Path().string();
    EXPECT_TRUE(FileSystem::FileExists(root + "/appl/halyard.ini"));
    EXPECT_TRUE(FileSystem::IsDirectory(root + "\\APPL"));
    EXPECT_FALSE(FileSystem::IsDirectory(path));
    EXPECT_EQ(FileSystem::FileSize(root + "/appl/HALYARD.ini"), 1);
    EXPECT_EQ(FileSystem::FileSize(root + "/appl"), -1);
    EXPECT_EQ(FileSystem::FileSize(root + "/missing"), -1);
}

TEST_F(FileOperationsTest, CopyCreatesTheTargetPathAndReplacesWhole)
{
    const std::string source = Write("src.txt", "new content");
    const std::string target = m_Dir.File("deep/er/dst.txt");
    ASSERT_TRUE(FileSystem::CopyFileCreatingPath(source, target));
    EXPECT_EQ(ReadAll(target), "new content");
    Write("old.txt", "an older and longer content");
    ASSERT_TRUE(FileSystem::CopyFile(source, m_Dir.File("old.txt")));
    EXPECT_EQ(ReadAll(m_Dir.File("old.txt")), "new content");
    EXPECT_FALSE(FileSystem::CopyFileCreatingPath(m_Dir.File("none"), target));
    EXPECT_TRUE(m_Messages.All().empty());
}

TEST_F(FileOperationsTest, ACopyIsSyncedBeforeItReplacesTheTarget)
{
    const std::string source = Write("src.txt", "new content");
    const std::string target = Write("dst.txt", "old content");
    g_FailSyncs = true;
    const bool copied = FileSystem::CopyFile(source, target);
    g_FailSyncs = false;
    EXPECT_FALSE(copied) << "a copy that cannot be synced is not reported as done";
    EXPECT_EQ(ReadAll(target), "old content");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_Dir.Path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dst.txt", "src.txt"})) << "no temporary left";

    const int before = g_Syncs;
    ASSERT_TRUE(FileSystem::CopyFile(source, target));
    EXPECT_EQ(ReadAll(target), "new content");
    EXPECT_GE(g_Syncs - before, 1);
}

TEST_F(FileOperationsTest, TheSameFileUnderAnotherNameIsLeftAlone)
{
    const std::string source = Write("data/Report.csv", "keep me");
    // Same text in another case names another file on Linux, not the same one.
    const std::string other = Write("data/REPORT.csv", "other");
    fs::create_hard_link(source, m_Dir.File("data/link.csv"));
    EXPECT_TRUE(FileSystem::IsSameFile(source, m_Dir.File("data/link.csv")));
    EXPECT_FALSE(FileSystem::IsSameFile(source, other));
    EXPECT_TRUE(FileSystem::CopyFileCreatingPath(source, m_Dir.File("data/link.csv")));
    EXPECT_TRUE(FileSystem::MoveFile(source, m_Dir.File("data/./Report.csv")));
    EXPECT_EQ(ReadAll(source), "keep me");
    ASSERT_TRUE(FileSystem::CopyFile(other, source));
    EXPECT_EQ(ReadAll(source), "other");
}

TEST_F(FileOperationsTest, MoveCopiesThenRemovesTheSource)
{
    const std::string source = Write("a.txt", "moving");
    ASSERT_TRUE(FileSystem::MoveFile(source, m_Dir.File("b/c.txt")));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(ReadAll(m_Dir.File("b/c.txt")), "moving");
    EXPECT_FALSE(FileSystem::MoveFile(source, m_Dir.File("d.txt")));
}

TEST_F(FileOperationsTest, CopyReportsAPathItCannotCreate)
{
    const std::string source = Write("src", "s");
    Write("blocker", "b");
    EXPECT_FALSE(FileSystem::CopyFileCreatingPath(source, m_Dir.File("blocker/x/target")));
    const auto messages = m_Messages.All();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, 1);
    EXPECT_EQ(messages[0].text, "Cannot create path '" + m_Dir.File("blocker/x") + "'!");
    EXPECT_EQ(messages[0].action, SystemMessage::Action::Continue);
}

TEST_F(FileOperationsTest, RemoveAndCreateEmpty)
{
    const std::string path = Write("gone.txt", "x");
    EXPECT_TRUE(FileSystem::RemoveFile(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(FileSystem::RemoveFile(path));
    Write("full.txt", "content");
    FileSystem::CreateEmptyFile(m_Dir.File("full.txt"));
    FileSystem::CreateEmptyFile(m_Dir.File("new.txt"));
    EXPECT_EQ(fs::file_size(m_Dir.File("full.txt")), 0u);
    EXPECT_TRUE(fs::exists(m_Dir.File("new.txt")));
}

TEST_F(FileOperationsTest, ModificationTimeInLocalTime)
{
    Halyard::Test::ScopedTimeZone zone("UTC");
    const std::string path = Write("stamped", "x");
    // 2021-03-04 05:06:07 UTC
    const struct timespec times[2] = {{1614834367, 0}, {1614834367, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    Tiller::Utility::DateTime time(0, 0, 0, 1, 1, 2000);
    ASSERT_TRUE(FileSystem::GetModificationTime(path, time));
    EXPECT_EQ(time.GetYear(), 2021);
    EXPECT_EQ(time.GetMonth(), 3);
    EXPECT_EQ(time.GetDay(), 4);
    EXPECT_EQ(time.GetHour(), 5);
    EXPECT_EQ(time.GetMinute(), 6);
    EXPECT_EQ(time.GetSecond(), 7);
    EXPECT_EQ(time.GetMillisecond(), 0);
    EXPECT_FALSE(FileSystem::GetModificationTime(m_Dir.File("missing"), time));
}

TEST_F(FileOperationsTest, ReachabilityOfTargets)
{
    EXPECT_TRUE(FileSystem::IsPathReachable(m_Dir.File("export/today"), 100));
    EXPECT_TRUE(fs::is_directory(m_Dir.File("export/today")));
    EXPECT_FALSE(FileSystem::IsNetworkShareReachable(m_Dir.File("x"), 100)) << "not a UNC path";
    // Nothing listens on port 445 of the loopback address.
    EXPECT_FALSE(FileSystem::IsPathReachable("\\\\127.0.0.1\\share", 200));
}

} // namespace
