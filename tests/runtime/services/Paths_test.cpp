/*
 * Checks the path helpers of FileSystem, which work on Windows and native spellings alike and
 * mostly just rewrite text. NormalizePath folds "." and ".." and ends its result with a slash,
 * ResolvePath folds without adding one, and the others test, split or join names. AbsolutePath
 * also depends on shared state: relative names are anchored at the project directory only while a
 * runner runtime is installed.
 */
#include <services/Paths.h>

#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <platform/Path.h>

#include <string>

namespace {

namespace FileSystem = Tiller::Utility::FileSystem;

struct PathCase
{
    const char* input;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c)
{
    return out << '"' << c.input << '"';
}

class NormalizePathTable : public testing::TestWithParam<PathCase>
{
};

TEST_P(NormalizePathTable, FoldsPartsAndUsesForwardSlashes)
{
    EXPECT_EQ(FileSystem::NormalizePath(GetParam().input), GetParam().expected) << GetParam().input;
}

// A ".." that would climb above the start is dropped, not refused: "a/../../b" gives "b/" and
// "C:\..\x" gives "C:/x/". For a network path the server and share together are the root and
// cannot be removed. An empty result gets no closing slash, since "/" would mean the root.
INSTANTIATE_TEST_SUITE_P(
    Paths, NormalizePathTable,
    testing::Values(PathCase{"C:/a/./b/../c", "C:/a/c/"}, PathCase{"C:\\a\\.\\b\\..\\c", "C:/a/c/"},
                    PathCase{"\\\\srv\\share\\a\\..\\b", "//srv/share/b/"},
                    PathCase{"//srv/share", "//srv/share/"}, PathCase{"/x/y", "/x/y/"},
                    PathCase{"\\x\\\\y\\", "/x/y/"}, PathCase{"a/../../b", "b/"},
                    PathCase{"..", ""}, PathCase{"C:\\..\\x", "C:/x/"}, PathCase{"c:..\\..", "c:/"},
                    PathCase{"\\\\srv\\share\\..\\..\\x", "//srv/share/x/"}, PathCase{"/", "/"},
                    PathCase{"", ""}));

TEST(PathForms, TestsOfPaths)
{
    EXPECT_TRUE(FileSystem::IsUncPath("\\\\host\\share"));
    EXPECT_TRUE(FileSystem::IsUncPath("//host/share"));
    // A network path needs a host name right after exactly two separators, so two alone or three
    // in a row do not qualify.
    EXPECT_FALSE(FileSystem::IsUncPath("\\\\"));
    EXPECT_FALSE(FileSystem::IsUncPath("\\\\\\x"));
    EXPECT_TRUE(FileSystem::IsRootedPath("/etc"));
    EXPECT_TRUE(FileSystem::IsRootedPath("\\etc"));
    EXPECT_FALSE(FileSystem::IsRootedPath(""));
    EXPECT_TRUE(FileSystem::IsAbsolutePath("d:"));
    EXPECT_TRUE(FileSystem::IsAbsolutePath("/x"));
    // The drive must be a letter, so "1:" is no drive.
    EXPECT_FALSE(FileSystem::IsAbsolutePath("1:/x"));
    EXPECT_FALSE(FileSystem::IsAbsolutePath("appl/x"));
}

TEST(PathForms, ParentJoinAndDirectory)
{
    EXPECT_EQ(FileSystem::ParentPath("a/b\\c"), "a/b");
    EXPECT_EQ(FileSystem::ParentPath("name"), "");
    // Slashes on both sides of the joint merge into one, so a leading slash on the second part
    // does not make it replace the first.
    EXPECT_EQ(FileSystem::JoinPath("a/", "/b"), "a/b");
    EXPECT_EQ(FileSystem::JoinPath("a\\", "b"), "a/b");
    // An empty part adds no separator; otherwise "b" would turn into the rooted "/b".
    EXPECT_EQ(FileSystem::JoinPath("", "b"), "b");
    EXPECT_EQ(FileSystem::JoinPath("a", ""), "a");
    EXPECT_EQ(FileSystem::DirectoryOf("C:\\data\\x.txt"), "C:/data");
    EXPECT_EQ(FileSystem::DirectoryOf("C:\\"), "C:");
    // A file directly in the root keeps "/" as its directory, so it stays distinct from a bare
    // name, which has none.
    EXPECT_EQ(FileSystem::DirectoryOf("/x.txt"), "/");
    EXPECT_EQ(FileSystem::DirectoryOf("x.txt"), "");
}

TEST(PathForms, RootsAndTheExecutableDrive)
{
    EXPECT_EQ(FileSystem::PathRoot("C:\\x\\y"), "C:");
    EXPECT_EQ(FileSystem::PathRoot("\\\\srv\\share\\dir\\f"), "//srv/share");
    EXPECT_EQ(FileSystem::PathRoot("\\\\srv"), "//srv");
    EXPECT_EQ(FileSystem::PathRoot("/home/x"), "/");
    // Only names without a drive or server are changed, gaining forward slashes and a leading one.
    // The last two cases come back untouched, backslashes included.
    EXPECT_EQ(FileSystem::OnExecutableDrive("\\custom\\run.sh"), "/custom/run.sh");
    EXPECT_EQ(FileSystem::OnExecutableDrive("custom/run.sh"), "/custom/run.sh");
    EXPECT_EQ(FileSystem::OnExecutableDrive("D:\\x"), "D:\\x");
    EXPECT_EQ(FileSystem::OnExecutableDrive("\\\\srv\\s\\x"), "\\\\srv\\s\\x");
}

TEST(PathForms, AbsolutePathUsesTheProjectOnceTheRunnerExists)
{
    // Must run before the runner is installed: without one, a relative name stays relative.
    EXPECT_EQ(FileSystem::AbsolutePath("appl\\bmp"), "appl/bmp/");
    Halyard::Test::FakeRuntime runtime;
    runtime.projectDirectory = "/srv/project/";
    // Declared after runtime, which it is given, so it is destroyed first.
    Halyard::Test::ScopedRunnerRuntime runner(runtime);
    EXPECT_EQ(FileSystem::AbsolutePath("appl\\bmp\\..\\lang"), "/srv/project/appl/lang/");
    EXPECT_EQ(FileSystem::AbsolutePath("/etc/x"), "/etc/x/");
    EXPECT_EQ(FileSystem::AbsolutePath("C:\\x"), "C:/x/");
}

TEST(PathForms, ResolvePathFoldsAndAnchors)
{
    EXPECT_EQ(FileSystem::ResolvePath("C:\\a\\..\\b.txt"), "C:/b.txt");
    EXPECT_EQ(FileSystem::ResolvePath("/a/./b/../c"), "/a/c");
    // A relative name is anchored the way Platform::AbsolutePath does it, so the expected value is
    // computed and not written out.
    EXPECT_EQ(FileSystem::ResolvePath("rel\\f"), Platform::AbsolutePath("rel/f"));
}

} // namespace
