/*
 * Tests the file system helpers against real files in a temporary directory. Name patterns are
 * checked alone from a table, then through listings, tree sizes and tree deletion, which are
 * expected to treat symbolic links as entries and not as directories to enter. The last tests
 * compare free space with what statvfs reports and check the message raised when space runs short.
 * Each directory test builds its own files with Write and looks at the disk afterwards, not just
 * at return values.
 */
#include <services/DirectoryListing.h>
#include <services/DirectoryTree.h>
#include <services/DiskSpace.h>
#include <services/Wildcard.h>

#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace FileSystem = Tiller::Utility::FileSystem;
using Tiller::Utility::DirectoryListing;

struct WildcardCase
{
    const char* pattern;
    const char* name;
    bool matches;
};

// GoogleTest prints a failing parameter through this; without it the struct would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const WildcardCase& c)
{
    return out << c.pattern << " ~ " << c.name;
}

class WildcardTable : public testing::TestWithParam<WildcardCase>
{
};

TEST_P(WildcardTable, MatchesLikeWindows)
{
    const WildcardCase& c = GetParam();
    EXPECT_EQ(FileSystem::MatchesWildcard(c.pattern, c.name), c.matches)
        << c.pattern << " " << c.name;
}

// The pattern *.* matches names without a dot as well, letter case is ignored, and each ? stands
// for exactly one character. A character may take several bytes: the two bytes \xC3\xA4 are one
// letter in UTF-8 and match a single question mark.
INSTANTIATE_TEST_SUITE_P(
    Patterns, WildcardTable,
    testing::Values(WildcardCase{"*.*", "README", true}, WildcardCase{"*.*", ".hidden", true},
                    WildcardCase{"*", "a.b.c", true}, WildcardCase{"*.gfx", "Proj@Local.GFX", true},
                    WildcardCase{"*.gfx", "proj.gfx.bak", false},
                    WildcardCase{"*@Local.gfx", "x@local.gfx", true},
                    WildcardCase{"rec??.rcp", "REC01.rcp", true},
                    WildcardCase{"rec??.rcp", "rec1.rcp", false},
                    WildcardCase{"?.txt", "\xC3\xA4.txt", true},
                    WildcardCase{"a*b*c", "aXbYbZc", true}, WildcardCase{"a*b*c", "aXbYbZ", false},
                    WildcardCase{"", "", true}, WildcardCase{"x", "", false}));

class DirectoryTest : public testing::Test
{
protected:
    // Creates missing parent directories first, since opening an output stream does not. The file
    // gets exactly size bytes, which the size tests add up.
    void Write(const std::string& name, size_t size)
    {
        const fs::path path = m_Dir.Path() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    }

    // Directory entries come in no fixed order, so names are sorted before comparing. The sort
    // goes by byte value, which puts B.TXT before a.txt.
    static std::vector<std::string> Sorted(const DirectoryListing& listing)
    {
        std::vector<std::string> names;
        EXPECT_TRUE(listing.GetNames(names));
        std::sort(names.begin(), names.end());
        return names;
    }

    Halyard::Test::TempDir m_Dir;
    // Initialised from m_Dir, so it has to stay declared after it.
    std::string m_Root = m_Dir.Path().string();
};

TEST_F(DirectoryTest, ListsMatchesOnceAndDirectoriesOnlyWhenAsked)
{
    Write("a.txt", 3);
    Write("B.TXT", 5);
    Write("c.log", 7);
    Write(".profile", 1);
    fs::create_directories(m_Dir.Path() / "sub.txt");
    DirectoryListing listing;
    // The name a.txt fits two patterns but may appear once. The directory sub.txt fits as well and
    // is left out because the last argument is false.
    ASSERT_TRUE(listing.Open(m_Root, {"*.txt", "a.*", "*.none"}, false));
    EXPECT_EQ(Sorted(listing), (std::vector<std::string>{"B.TXT", "a.txt"}));
    for (const auto& entry : listing.GetEntries()) {
        EXPECT_EQ(entry.size, entry.name == "a.txt" ? 3u : 5u);
        EXPECT_FALSE(entry.isDirectory);
    }
    ASSERT_TRUE(listing.Open(m_Root, {"*.*"}, true));
    EXPECT_EQ(Sorted(listing),
              (std::vector<std::string>{".profile", "B.TXT", "a.txt", "c.log", "sub.txt"}));
    // Patterns ignore case, but Contains compares names exactly.
    EXPECT_TRUE(listing.Contains("c.log"));
    EXPECT_FALSE(listing.Contains("C.LOG"));
    // Finding no match is a successful Open with an empty list. It fails for a missing directory
    // and for a path that names a file.
    ASSERT_TRUE(listing.Open(m_Root, {"*.none"}, true));
    EXPECT_TRUE(listing.GetEntries().empty());
    EXPECT_FALSE(listing.Open(m_Root + "/missing", {"*"}, true));
    EXPECT_FALSE(listing.Open(m_Root + "/a.txt"));
}

TEST_F(DirectoryTest, DeletesThroughTheListing)
{
    Write("one.rcp", 1);
    Write("two.rcp", 1);
    DirectoryListing listing;
    ASSERT_TRUE(listing.Open(m_Root, {"*.rcp"}, false));
    // Removes both the file and its entry, so the list is current without another Open and a
    // second delete of the same name fails.
    EXPECT_TRUE(listing.DeleteFile("one.rcp"));
    EXPECT_EQ(Sorted(listing), (std::vector<std::string>{"two.rcp"}));
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "one.rcp"));
    EXPECT_FALSE(listing.DeleteFile("one.rcp"));
    ASSERT_TRUE(listing.Open(m_Root));
    EXPECT_TRUE(listing.DeleteFile("two.rcp"));
    EXPECT_TRUE(listing.GetEntries().empty());
    // After a Reset there is no open directory, and deleting through the listing fails.
    listing.Reset();
    EXPECT_FALSE(listing.DeleteFile("x"));
}

TEST_F(DirectoryTest, SizeOfATreeCountsMatchingEntries)
{
    Write("appl/a.bin", 100);
    Write("appl/bmp/b.bmp", 20);
    Write("appl/bmp/deeper/c", 3);
    // Sums files at all depths, 100 + 20 + 3 = 123. A backslash in the path and a slash at its end
    // are both accepted.
    EXPECT_EQ(FileSystem::DirectorySize(m_Root + "\\appl", "*.*"), 123u);
    EXPECT_EQ(FileSystem::DirectorySize(m_Root + "/appl/", "*.bin"), 100u);
    EXPECT_EQ(FileSystem::DirectorySize("", "*.*"), 0u);
    // The link leads back to its own parent, so following it would count the same files again and
    // again.
    fs::create_directory_symlink(m_Dir.Path() / "appl", m_Dir.Path() / "appl" / "loop");
    EXPECT_EQ(FileSystem::DirectorySize(m_Root + "/appl", "*.*"), 123u) << "links are not entered";
}

TEST_F(DirectoryTest, DeletesATree)
{
    Write("tree/f1", 1);
    Write("tree/sub/f2", 1);
    Write("tree/sub/deep/f3", 1);
    EXPECT_EQ(FileSystem::DeleteDirectoryTree(m_Root + "/tree", true), 0);
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "tree"));
    // A tree that does not exist counts as deleted and returns 0.
    EXPECT_EQ(FileSystem::DeleteDirectoryTree(m_Root + "/tree", true), 0) << "nothing to search";
}

TEST_F(DirectoryTest, TreeDeleteWithoutRecursionKeepsSubdirectories)
{
    Write("top/f1", 1);
    Write("top/sub/f2", 1);
    // Without recursion the result is 0 even though the directory remains, because its
    // subdirectory is kept on purpose.
    EXPECT_EQ(FileSystem::DeleteDirectoryTree(m_Root + "/top", false), 0);
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "top/f1"));
    EXPECT_TRUE(fs::exists(m_Dir.Path() / "top/sub/f2"));
}

TEST_F(DirectoryTest, TreeDeleteLeavesDotNamesAndNeverFollowsLinks)
{
    Write("keep/.hidden", 1);
    Write("keep/f", 1);
    Write("outside/precious", 1);
    fs::create_directory_symlink(m_Dir.Path() / "outside", m_Dir.Path() / "keep" / "link");
    // The hidden file is skipped, so the directory cannot be removed and the result is not 0. The
    // link itself is deleted, but its target keeps its contents.
    EXPECT_NE(FileSystem::DeleteDirectoryTree(m_Root + "/keep", true), 0)
        << "the directory is not empty";
    EXPECT_TRUE(fs::exists(m_Dir.Path() / "keep/.hidden"));
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "keep/f"));
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "keep/link"));
    EXPECT_TRUE(fs::exists(m_Dir.Path() / "outside/precious"));
}

TEST_F(DirectoryTest, FreeSpaceOfTheNearestExistingParent)
{
    // The struct keyword is required because a function of the same name hides the type.
    struct statvfs info
    {
    };
    ASSERT_EQ(statvfs(m_Root.c_str(), &info), 0);
    // Neither the file nor its directories exist, so the figure has to come from m_Root, the
    // nearest parent that does.
    const uint64_t free = FileSystem::GetFreeSpace(m_Root + "/not/yet/there.csv");
    // Widened before multiplying, so that the product is formed in 64 bits.
    const uint64_t expected = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    // Other writers on the volume move the figure a little between the two calls.
    EXPECT_NEAR(static_cast<double>(free), static_cast<double>(expected), 64.0 * 1024 * 1024);
    EXPECT_GT(free, 0u);
    uint64_t toCaller = 0;
    uint64_t total = 0;
    uint64_t totalFree = 0;
    EXPECT_TRUE(FileSystem::GetDiskFreeSpace(m_Root, toCaller, total, totalFree));
    EXPECT_GE(total, totalFree);
    // On failure the total is set to 0, so the figure from the successful call above does not
    // survive.
    EXPECT_FALSE(FileSystem::GetDiskFreeSpace(m_Root + "/missing", toCaller, total, totalFree));
    EXPECT_EQ(total, 0u);
    EXPECT_GT(FileSystem::GetDriveCapacity("/"), 0u);
}

TEST_F(DirectoryTest, CheckFreeSpaceWarnsWithTheKilobytesNeeded)
{
    Halyard::Test::SystemMessageRecorder messages;
    EXPECT_TRUE(FileSystem::CheckFreeSpace(m_Root, 1));
    EXPECT_TRUE(messages.All().empty());
    // Adding 2^50 bytes to the free space keeps the request out of reach even if other programs
    // free space meanwhile. The constant is 64 bits wide because shifting a 32-bit int by 50 is
    // undefined.
    const uint64_t needed = FileSystem::GetFreeSpace(m_Root) + (uint64_t{1} << 50) + 3072;
    EXPECT_FALSE(FileSystem::CheckFreeSpace(m_Root + "/file.csv", needed));
    const auto raised = messages.All();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].number, 21);
    EXPECT_EQ(raised[0].text, "Not enough Diskspace available (" +
                                  std::to_string(static_cast<uint32_t>(needed / 1024)) + " kB)");
    EXPECT_EQ(raised[0].action, SystemMessage::Action::Continue);
}

} // namespace
