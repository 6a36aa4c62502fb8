// The image bytes a browser gets: only files inside the image folder, none above the limit.
#include <hws/ProjectImageFile.h>

#include <support/ScopedPathMapper.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using WebInterface::ReadProjectImage;

namespace {

// The content is plain 'x', not an image, so the reader is tested on place and size alone. The
// folder must exist already; a stream does not create it.
void Write(const std::string& path, size_t size)
{
    std::ofstream file(path, std::ios::binary);
    file << std::string(size, 'x');
}

} // namespace

TEST(ProjectImageFile, OnlyFilesInsideTheFolderUpToTheLimit)
{
    Halyard::Test::ScopedPathMapper mapper;
    const std::string folder = mapper.DriveC() + "project/appl/bmp/";
    std::filesystem::create_directories(folder);
    Write(folder + "Pump.png", 100);
    Write(folder + "empty.png", 0);
    Write(folder + "big.png", 1001);
    // This is where "../../secret.txt" leads from the image folder. The file has to exist, or the
    // refusal would merely show that it is missing.
    Write(mapper.DriveC() + "project/secret.txt", 10);

    const auto pump = ReadProjectImage(folder, "Pump.png", 1000);
    ASSERT_TRUE(pump);
    EXPECT_EQ(100u, pump->size());
    EXPECT_TRUE(ReadProjectImage(folder, "pump.PNG", 1000)) << "letter case as in project data";
    struct Refused
    {
        const char* name;
        const char* why;
    };
    // The limit passed is 1000 bytes, so big.png is over it by a single byte. An empty name and
    // "." both lead to the folder itself, which is no file to read.
    for (const Refused& r : std::vector<Refused>{{"empty.png", "an empty file"},
                                                 {"big.png", "above the limit"},
                                                 {"missing.png", "no such file"},
                                                 {"../../secret.txt", "outside the folder"},
                                                 {"", "no name"},
                                                 {".", "a directory"}})
        EXPECT_FALSE(ReadProjectImage(folder, r.name, 1000)) << r.why;
    EXPECT_EQ(32u * 1024 * 1024, WebInterface::MaxImageFileSize);
}
