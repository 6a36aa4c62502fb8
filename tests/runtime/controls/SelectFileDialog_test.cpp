/*
 * Checks which files the selection list offers, using real files under mapped drives. The fixture
 * builds a project and a data directory, plus matching files outside both. Rows opens a list for
 * one directory and pattern set and returns its texts sorted, which the tests compare with the
 * expected names. The directory may be relative to the project or absolute.
 */
#include <controls/SelectFileDialog.h>

#include "support/ScopedPathMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class SelectFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = paths.DriveC() + "proj";
        data = paths.DriveC() + "data";
        for (const char* name : {"a.bmp", "B.PNG", "c.Bmp", "d.jpg", "e.png.txt"})
            Touch(project + "/images/" + name);
        // A directory whose name matches *.bmp; it must not show up as a file.
        fs::create_directories(project + "/images/dir.bmp");
        Touch(data + "/shots/s1.bmp");
        // This file and the next match *.bmp, so an empty list for their directories comes from
        // the refusal, not from a lack of files.
        Touch(paths.DriveC() + "other/o.bmp");
        Touch(paths.DriveD() + "imgs/x.bmp");
    }
    static void Touch(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
    }
    std::vector<std::string> Rows(const std::string& directory, const std::string& patterns,
                                  bool withoutExtension = false) const
    {
        Controls::SelectFileDialog list(nullptr, directory, patterns, withoutExtension, project,
                                        data);
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < list.GetRowCount(); ++row)
            rows.push_back(list.GetRowText(row));
        // The row just past the end gives an empty text.
        EXPECT_EQ(list.GetRowText(list.GetRowCount()), "");
        // Sorting makes the result independent of the directory's order. It goes by character
        // code, so "B.PNG" comes before "a.bmp".
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Declared first, so the mapping outlives the other members.
    Halyard::Test::ScopedPathMapper paths;
    std::string project;
    std::string data;
};

using Names = std::vector<std::string>;

TEST_F(SelectFileDialogTest, ListsMatchingFilesWithoutRegardToCase)
{
    EXPECT_EQ(Rows("images", "*.bmp;*.PNG"), (Names{"B.PNG", "a.bmp", "c.Bmp"}));
    EXPECT_EQ(Rows("images\\", "*.bmp;*.PNG", true), (Names{"B", "a", "c"}));
    // Only the last extension is cut: e.png.txt becomes e.png.
    EXPECT_EQ(Rows("images/", "*.txt", true), (Names{"e.png"}));
    EXPECT_EQ(Rows(data + "/shots", "*.bmp"), (Names{"s1.bmp"}));
}

TEST_F(SelectFileDialogTest, OutsideTheProjectAndDataOrMissingGivesAnEmptyList)
{
    struct Case
    {
        std::string directory;
        std::string patterns;
    };
    const std::vector<Case> cases = {
        {"../other", "*.bmp"}, // leaves the project
        {"D:\\imgs", "*.bmp"}, // another drive
        {paths.DriveD() + "imgs", "*.bmp"},
        {project + "/../other", "*.bmp"},
        {"missing", "*.bmp"},
        {"images", "../other/*.bmp"}, // patterns name files, never paths
        {"images", ""},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Rows(c.directory, c.patterns).empty()) << c.directory << " " << c.patterns;
}

} // namespace
