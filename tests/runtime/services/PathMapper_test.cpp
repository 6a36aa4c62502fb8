/*
 * Checks how PathMapper turns Windows-style names into native paths below a temporary directory.
 * ToNative maps by text alone, Resolve also matches the case of names that exist on disk, and
 * ConfinedPath does both while keeping relative names under a given root. The mapper comes from
 * Make, which knows one drive, one share and a default root for other drives. Names that climb out
 * of their root or belong to an unknown share give an empty string from ToNative and nullopt from
 * ConfinedPath.
 */
#include <services/PathMapper.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <platform/Settings.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using Tiller::Utility::PathMapper;

class PathMapperTest : public testing::Test
{
protected:
    // Only sets up the mapping and creates no directories; tests that depend on existing names
    // make them themselves. Drive D and the share have entries, and the last argument is the root
    // for drives without one.
    PathMapper Make()
    {
        Platform::Settings settings;
        EXPECT_TRUE(settings.SetString("Drives", "D", m_Dir.File("drive-d")));
        EXPECT_TRUE(settings.SetString("Shares", "\\\\Server\\Data", m_Dir.File("share")));
        return PathMapper(std::move(settings), m_Dir.File("data"));
    }

    Halyard::Test::TempDir m_Dir;
};

TEST_F(PathMapperTest, MapsDrivesSharesAndSeparators)
{
    const PathMapper mapper = Make();
    const std::string root = m_Dir.Path().string();
    EXPECT_EQ(mapper.ToNative("D:\\recipes\\r1.rcp"), root + "/drive-d/recipes/r1.rcp");
    // A bare drive maps to its root with a closing slash, and the letter's case does not matter.
    EXPECT_EQ(mapper.ToNative("d:"), root + "/drive-d/");
    EXPECT_EQ(mapper.ToNative("C:\\log.txt"), root + "/data/log.txt") << "a drive without entry";
    // Windows would read this as relative to the current directory of the drive; here it counts
    // from the drive's root.
    EXPECT_EQ(mapper.ToNative("c:log.txt"), root + "/data/log.txt");
    EXPECT_EQ(mapper.ToNative("\\\\server\\data\\exports\\a.csv"), root + "/share/exports/a.csv");
    // The entry was stored as \\Server\Data, so shares are matched without regard to case or to
    // the kind of slash.
    EXPECT_EQ(mapper.ToNative("//SERVER/DATA"), root + "/share/");
    EXPECT_EQ(mapper.ToNative("\\\\other\\x\\a"), "") << "an unknown share maps nowhere";
    // A server without a share name is not a complete share, so it maps nowhere.
    EXPECT_EQ(mapper.ToNative("\\\\server"), "");
    // A relative name only has its separators changed and gets no root.
    EXPECT_EQ(mapper.ToNative("appl\\bmp\\a.bmp"), "appl/bmp/a.bmp");
    EXPECT_EQ(mapper.ToNative("/etc/halyard"), "/etc/halyard");
    // A ".." is fine as long as it stays below the drive's root, here removing "a". The next line
    // climbs past the root and is refused.
    EXPECT_EQ(mapper.ToNative("D:\\a\\..\\b\\.\\c"), root + "/drive-d/b/c");
    EXPECT_EQ(mapper.ToNative("C:\\..\\..\\etc\\passwd"), "") << "leaves the drive";
    EXPECT_EQ(mapper.ToNative("\\\\srv\\share\\..\\..\\..\\etc\\passwd"), "");
    EXPECT_EQ(mapper.ToNative("\\\\server\\data\\..\\..\\etc\\passwd"), "") << "leaves the share";
}

// Without a default root (the simulation folder refused) a drive without an entry maps
// nowhere, never below the working directory.
TEST_F(PathMapperTest, ADriveWithoutARootMapsNowhere)
{
    Platform::Settings settings;
    EXPECT_TRUE(settings.SetString("Drives", "D", m_Dir.File("drive-d")));
    const PathMapper mapper(std::move(settings), "");
    EXPECT_EQ(mapper.ToNative("C:\\data\\AppState"), "");
    EXPECT_EQ(mapper.ConfinedPath("C:\\data", m_Dir.File("data")), std::nullopt);
    // A rooted name without a drive belongs to the default root, so it is refused too, although
    // the confining root itself is valid.
    EXPECT_EQ(mapper.ConfinedPath("\\data", m_Dir.File("data")), std::nullopt);
    EXPECT_EQ(mapper.ToNative("D:\\x"), m_Dir.File("drive-d") + "/x");
}

struct ConfinedCase
{
    const char* name;
    // Below the temporary directory; nullptr: refused.
    const char* expected;
};

// Makes gtest print the name in its messages in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ConfinedCase& c)
{
    return out << '"' << c.name << '"';
}

// Uses WithParamInterface because PathMapperTest already derives from testing::Test; TestWithParam
// would add a second Test base.
class ConfinedPathTable : public PathMapperTest, public testing::WithParamInterface<ConfinedCase>
{
};

TEST_P(ConfinedPathTable, KeepsEveryNameInsideItsRoot)
{
    const PathMapper mapper = Make();
    const ConfinedCase& c = GetParam();
    const std::optional<std::string> confined = mapper.ConfinedPath(c.name, m_Dir.File("project"));
    if (c.expected == nullptr) {
        EXPECT_EQ(confined, std::nullopt);
    } else {
        EXPECT_EQ(confined, m_Dir.Path().string() + "/" + c.expected);
    }
}

// Relative names land in project, drives and shares in their own roots, and rooted names or drives
// without an entry in data, so "\data\x.txt" becomes data/data/x.txt. "a/../../project/x" is
// refused although it would end up inside project again: leaving the root on the way is enough.
// "." means the root itself, but an empty name is refused.
INSTANTIATE_TEST_SUITE_P(
    PathMapper, ConfinedPathTable,
    testing::Values(
        ConfinedCase{"recipes\\r1.rcp", "project/recipes/r1.rcp"},
        ConfinedCase{"a/./b/../c.txt", "project/a/c.txt"}, ConfinedCase{"logs\\", "project/logs/"},
        ConfinedCase{".", "project/"}, ConfinedCase{"a/..", "project/"},
        ConfinedCase{"..\\..\\etc\\passwd", nullptr}, ConfinedCase{"a/../../project/x", nullptr},
        ConfinedCase{"..", nullptr}, ConfinedCase{"D:\\recipes\\r1.rcp", "drive-d/recipes/r1.rcp"},
        ConfinedCase{"d:x\\..\\y", "drive-d/y"}, ConfinedCase{"D:", "drive-d/"},
        ConfinedCase{"D:\\..\\x", nullptr}, ConfinedCase{"C:\\..\\..\\etc\\passwd", nullptr},
        ConfinedCase{"E:\\x.txt", "data/x.txt"}, ConfinedCase{"\\data\\x.txt", "data/data/x.txt"},
        ConfinedCase{"/etc/passwd", "data/etc/passwd"}, ConfinedCase{"/../etc/passwd", nullptr},
        ConfinedCase{"\\\\server\\data\\exports\\a.csv", "share/exports/a.csv"},
        ConfinedCase{"//Server/Data", "share/"},
        ConfinedCase{"\\\\server\\data\\..\\..\\..\\etc\\passwd", nullptr},
        ConfinedCase{"\\\\srv\\share\\x", nullptr}, ConfinedCase{"\\\\server", nullptr},
        ConfinedCase{"", nullptr}));

TEST_F(PathMapperTest, ConfinedPathRefusesRelativeNamesWithoutARootAndMapsAWindowsRoot)
{
    const PathMapper mapper = Make();
    EXPECT_EQ(mapper.ConfinedPath("x.txt", ""), std::nullopt);
    // The root may itself be a Windows name and is mapped first, so D:\project becomes
    // drive-d/project. A root on an unknown share refuses the name.
    EXPECT_EQ(mapper.ConfinedPath("x.txt", "D:\\project"),
              m_Dir.Path().string() + "/drive-d/project/x.txt");
    EXPECT_EQ(mapper.ConfinedPath("x.txt", "\\\\nowhere\\share"), std::nullopt);
}

TEST_F(PathMapperTest, ConfinedPathFindsExistingNamesWhateverTheirCase)
{
    const PathMapper mapper = Make();
    std::filesystem::create_directories(m_Dir.Path() / "project" / "Recipes");
    std::ofstream(m_Dir.File("project/Recipes/R1.rcp")) << "x";
    EXPECT_EQ(mapper.ConfinedPath("recipes\\r1.RCP", m_Dir.File("project")),
              m_Dir.File("project/Recipes/R1.rcp"));
    // Only the existing directory takes its spelling from disk; the new file keeps the one it was
    // given.
    EXPECT_EQ(mapper.ConfinedPath("RECIPES/new.rcp", m_Dir.File("project")),
              m_Dir.File("project/Recipes/new.rcp"));
}

TEST_F(PathMapperTest, FindsExistingNamesWhateverTheirCase)
{
    const PathMapper mapper = Make();
    std::filesystem::create_directories(m_Dir.Path() / "data" / "Appl" / "Lang");
    std::ofstream(m_Dir.File("data/Appl/Lang/English.XML")) << "x";
    const std::string root = m_Dir.Path().string();
    EXPECT_EQ(mapper.Resolve("C:\\appl\\lang\\english.xml"), root + "/data/Appl/Lang/English.XML");
    // The closing slash survives the search for existing names.
    EXPECT_EQ(mapper.Resolve("c:/APPL/lang/"), root + "/data/Appl/Lang/");
    // A missing name keeps its spelling; its existing parents are found.
    EXPECT_EQ(mapper.Resolve("C:/appl/LANG/New.xml"), root + "/data/Appl/Lang/New.xml");
    EXPECT_EQ(mapper.Resolve("C:/nothing/here"), root + "/data/nothing/here");
}

TEST_F(PathMapperTest, PrefersAnExactNameAndIsStableBetweenCaseVariants)
{
    const PathMapper mapper = Make();
    std::filesystem::create_directories(m_Dir.Path() / "data");
    std::ofstream(m_Dir.File("data/file.TXT")) << "1";
    // The two names differ only in case, so the test needs a file system that keeps them apart.
    std::ofstream(m_Dir.File("data/File.txt")) << "2";
    const std::string root = m_Dir.Path().string();
    EXPECT_EQ(mapper.Resolve("C:/file.TXT"), root + "/data/file.TXT");
    // Neither file matches exactly. Directory order is not fixed, so the choice goes by sorted
    // names, where "F" comes before "f".
    EXPECT_EQ(mapper.Resolve("C:/FILE.txt"), root + "/data/File.txt")
        << "the first in sorted order";
}

} // namespace
