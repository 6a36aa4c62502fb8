/*
 * Checks that AbsolutePath works on the text of a path alone: it folds dots and repeated slashes,
 * puts the working directory before a relative path and leaves symbolic links unresolved.
 */
#include <platform/Path.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct LexicalCase
{
    const char* name;
    const char* input;
    const char* expected;
};

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const LexicalCase& c)
{
    return out << c.name;
}

class AbsolutePathLexical : public testing::TestWithParam<LexicalCase>
{
};

TEST_P(AbsolutePathLexical, FoldsDotsAndSlashes)
{
    EXPECT_EQ(Platform::AbsolutePath(GetParam().input), GetParam().expected);
}

// A trailing slash is kept, but folding a final ".." leaves none. Climbing above the root stays at
// the root, and an empty path stays empty instead of becoming the working directory.
INSTANTIATE_TEST_SUITE_P(Cases, AbsolutePathLexical,
                         testing::Values(LexicalCase{"DotAndDotDot", "/a/./b/../c", "/a/c"},
                                         LexicalCase{"AboveRoot", "/../..", "/"},
                                         LexicalCase{"RepeatedSlashes", "//a//b/", "/a/b/"},
                                         LexicalCase{"EndsInDotDot", "/a/b/..", "/a"},
                                         LexicalCase{"ClimbsPastTheTop", "/a/../../b", "/b"},
                                         LexicalCase{"Root", "/", "/"},
                                         LexicalCase{"Empty", "", ""}),
                         [](const auto& info) { return info.param.name; });

TEST(AbsolutePath, JoinsRelativePathsToTheWorkingDirectory)
{
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(Platform::AbsolutePath("x/./y"), cwd + "/x/y");
    EXPECT_EQ(Platform::AbsolutePath("."), cwd);
}

TEST(AbsolutePath, DoesNotResolveLinks)
{
    Halyard::Test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "real" / "inner");
    // Removing ".." as text drops "link" itself and so ends beside it, in the top directory.
    std::filesystem::create_directory_symlink(dir.Path() / "real" / "inner", dir.Path() / "link");

    // Resolving the link first would give real/x instead.
    EXPECT_EQ(Platform::AbsolutePath(dir.File("link") + "/../x"), dir.File("x"));
}

} // namespace
