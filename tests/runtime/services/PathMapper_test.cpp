#include <util/PathMapper.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <platform/Settings.h>

#include <filesystem>
#include <fstream>

namespace {

using Tiller::Utility::PathMapper;

class PathMapperTest : public testing::Test
{
protected:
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
    EXPECT_EQ(mapper.ToNative("d:"), root + "/drive-d/");
    EXPECT_EQ(mapper.ToNative("C:\\log.txt"), root + "/data/log.txt") << "a drive without entry";
    EXPECT_EQ(mapper.ToNative("c:log.txt"), root + "/data/log.txt");
    EXPECT_EQ(mapper.ToNative("\\\\server\\data\\exports\\a.csv"), root + "/share/exports/a.csv");
    EXPECT_EQ(mapper.ToNative("//SERVER/DATA"), root + "/share/");
    EXPECT_EQ(mapper.ToNative("\\\\other\\x\\a"), "") << "an unknown share maps nowhere";
    EXPECT_EQ(mapper.ToNative("\\\\server"), "");
    EXPECT_EQ(mapper.ToNative("appl\\bmp\\a.bmp"), "appl/bmp/a.bmp");
    EXPECT_EQ(mapper.ToNative("/etc/halyard"), "/etc/halyard");
}

TEST_F(PathMapperTest, FindsExistingNamesWhateverTheirCase)
{
    const PathMapper mapper = Make();
    std::filesystem::create_directories(m_Dir.Path() / "data" / "Appl" / "Lang");
    std::ofstream(m_Dir.File("data/Appl/Lang/English.XML")) << "x";
    const std::string root = m_Dir.Path().string();
    EXPECT_EQ(mapper.Resolve("C:\\appl\\lang\\english.xml"), root + "/data/Appl/Lang/English.XML");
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
    std::ofstream(m_Dir.File("data/File.txt")) << "2";
    const std::string root = m_Dir.Path().string();
    EXPECT_EQ(mapper.Resolve("C:/file.TXT"), root + "/data/file.TXT");
    EXPECT_EQ(mapper.Resolve("C:/FILE.txt"), root + "/data/File.txt")
        << "the first in sorted order";
}

} // namespace
