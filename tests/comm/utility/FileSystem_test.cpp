#include <util/FileSystem.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
namespace FileSystem = Tiller::Utility::FileSystem;
using FileSystem::FileAccess;
using FileSystem::FileDisposition;

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct DispositionCase
{
    const char* name;
    FileDisposition disposition;
    bool existsBefore;
    bool opens;
    const char* contentAfter; // null: no file afterwards
};

std::ostream& operator<<(std::ostream& out, const DispositionCase& c)
{
    return out << c.name;
}

class CreateFileDisposition : public testing::TestWithParam<DispositionCase>
{
};

TEST_P(CreateFileDisposition, OpensCreatesOrTruncatesAsAsked)
{
    Halyard::Test::TempDir dir;
    const std::string path = dir.File("file");
    if (GetParam().existsBefore) {
        std::ofstream(path) << "old";
    }
    int fd = -1;
    {
        auto handle = FileSystem::CreateFile(path, FileAccess::ReadWrite, GetParam().disposition);
        EXPECT_EQ(handle.IsValid(), GetParam().opens);
        fd = static_cast<int>(handle.Get());
        if (handle.IsValid()) {
            EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        }
    }
    if (GetParam().opens) {
        EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the owner closes the descriptor";
    }
    if (GetParam().contentAfter == nullptr) {
        EXPECT_FALSE(fs::exists(path));
    } else {
        EXPECT_EQ(Read(path), GetParam().contentAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateFileDisposition,
    testing::Values(
        DispositionCase{"CreateNewOverExisting", FileDisposition::CreateNew, true, false, "old"},
        DispositionCase{"CreateNew", FileDisposition::CreateNew, false, true, ""},
        DispositionCase{"CreateAlwaysEmpties", FileDisposition::CreateAlways, true, true, ""},
        DispositionCase{"OpenExistingMissing", FileDisposition::OpenExisting, false, false,
                        nullptr},
        DispositionCase{"OpenExisting", FileDisposition::OpenExisting, true, true, "old"},
        DispositionCase{"OpenAlwaysCreates", FileDisposition::OpenAlways, false, true, ""},
        DispositionCase{"OpenAlwaysKeeps", FileDisposition::OpenAlways, true, true, "old"},
        DispositionCase{"TruncateMissing", FileDisposition::TruncateExisting, false, false,
                        nullptr},
        DispositionCase{"TruncateExisting", FileDisposition::TruncateExisting, true, true, ""}),
    [](const auto& info) { return info.param.name; });

TEST(CreateFile, ReadAccessCannotWrite)
{
    Halyard::Test::TempDir dir;
    std::ofstream(dir.File("file")) << "old";
    auto handle =
        FileSystem::CreateFile(dir.File("file"), FileAccess::Read, FileDisposition::OpenExisting);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(write(static_cast<int>(handle.Get()), "x", 1), -1);
}

TEST(DeleteFile, RemovesFilesOnly)
{
    Halyard::Test::TempDir dir;
    std::ofstream(dir.File("file")) << "x";
    fs::create_directory(dir.File("sub"));
    fs::create_symlink(dir.File("gone"), dir.File("dangling"));

    EXPECT_FALSE(FileSystem::DeleteFile(dir.File("sub")));
    EXPECT_TRUE(FileSystem::PathExists(dir.File("sub")));
    EXPECT_TRUE(FileSystem::DeleteFile(dir.File("file")));
    EXPECT_FALSE(FileSystem::PathExists(dir.File("file")));
    EXPECT_FALSE(FileSystem::DeleteFile(dir.File("file")));
    EXPECT_FALSE(FileSystem::PathExists(dir.File("dangling")));
}

// A directory whose path text has exactly the length, made of parts short enough for names.
std::string DirectoryOfLength(const fs::path& base, size_t length)
{
    std::string path = base.string();
    while (path.size() < length) {
        const size_t room = length - path.size() - 1;
        const size_t part = room > 200 ? 100 : room;
        path += "/" + std::string(std::max<size_t>(part, 1), 'd');
    }
    fs::create_directories(path);
    return path;
}

TEST(ListFiles, EmptyDirectoryHoldsTheDotEntries)
{
    Halyard::Test::TempDir dir;
    std::vector<std::string> names{"kept"};
    ASSERT_TRUE(FileSystem::ListFiles(dir.Path().string(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"kept", ".", ".."}));
}

TEST(ListFiles, ListsFilesAndDirectoriesAfterTheDotEntries)
{
    Halyard::Test::TempDir dir;
    std::ofstream(dir.File("a.txt")) << "a";
    fs::create_directory(dir.File("sub"));
    std::vector<std::string> names;
    ASSERT_TRUE(FileSystem::ListFiles(dir.Path().string() + "/", names));
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], ".");
    EXPECT_EQ(names[1], "..");
    std::sort(names.begin() + 2, names.end());
    EXPECT_EQ(names[2], "a.txt");
    EXPECT_EQ(names[3], "sub");
}

TEST(ListFiles, RefusesLongTextsAndWhatIsNoDirectory)
{
    Halyard::Test::TempDir dir;
    if (dir.Path().string().size() > 240) {
        GTEST_SKIP() << "temporary directory path too long to build the case";
    }
    std::vector<std::string> names;
    EXPECT_TRUE(FileSystem::ListFiles(DirectoryOfLength(dir.Path(), 256), names));
    names.clear();
    EXPECT_FALSE(FileSystem::ListFiles(DirectoryOfLength(dir.Path() / "x", 257), names));
    EXPECT_FALSE(FileSystem::ListFiles(dir.File("missing"), names));
    std::ofstream(dir.File("file")) << "x";
    EXPECT_FALSE(FileSystem::ListFiles(dir.File("file"), names));
    EXPECT_TRUE(names.empty());
}

struct FlushCase
{
    const char* name;
    const char* path; // "%" stands for a fresh temporary directory
    bool flushed;
};

std::ostream& operator<<(std::ostream& out, const FlushCase& c)
{
    return out << c.name;
}

class FlushVolume : public testing::TestWithParam<FlushCase>
{
};

TEST_P(FlushVolume, SyncsLocalPathsOnly)
{
    Halyard::Test::TempDir dir;
    std::string path = GetParam().path;
    if (size_t mark = path.find('%'); mark != std::string::npos) {
        path.replace(mark, 1, dir.Path().string());
    }
    EXPECT_EQ(FileSystem::FlushVolume(path), GetParam().flushed) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlushVolume,
    testing::Values(FlushCase{"Root", "/", true}, FlushCase{"Directory", "%", true},
                    FlushCase{"MissingFile", "%/missing/deeper/file.ini", true},
                    FlushCase{"DriveLetter", "C:\\data\\a.ini", true},
                    FlushCase{"Unc", "\\\\server\\share\\a.ini", false},
                    FlushCase{"Relative", "relative/a.ini", false},
                    FlushCase{"DigitBeforeColon", "1:\\a.ini", false},
                    FlushCase{"Empty", "", false}),
    [](const auto& info) { return info.param.name; });

TEST(OpenStdioFile, OpensWithCloseOnExecAndFailsOnMissingFiles)
{
    Halyard::Test::TempDir dir;
    EXPECT_EQ(FileSystem::OpenStdioFile(dir.File("missing"), "rb"), nullptr);
    FILE* file = FileSystem::OpenStdioFile(dir.File("new"), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(fcntl(fileno(file), F_GETFD) & FD_CLOEXEC);
    std::fclose(file);
}

class TmpDirPathTest : public testing::Test
{
protected:
    TmpDirPathTest()
    {
        if (const char* previous = std::getenv("TMPDIR")) {
            m_Previous = previous;
        }
    }
    ~TmpDirPathTest() override
    {
        if (m_Previous) {
            setenv("TMPDIR", m_Previous->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

private:
    std::optional<std::string> m_Previous;
};

TEST_F(TmpDirPathTest, EndsInASlash)
{
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(Tiller::Utility::TmpDirPath(), "/var/tmp/");
    setenv("TMPDIR", "/var/tmp/", 1);
    EXPECT_EQ(Tiller::Utility::TmpDirPath(), "/var/tmp/");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(Tiller::Utility::TmpDirPath(), "/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(Tiller::Utility::TmpDirPath(), "/tmp/");
}

TEST_F(TmpDirPathTest, RefusesPathsBeyondTheLimit)
{
    setenv("TMPDIR", ("/" + std::string(4094, 't')).c_str(), 1);
    EXPECT_EQ(Tiller::Utility::TmpDirPath().size(), 4096u);
    setenv("TMPDIR", ("/" + std::string(4095, 't')).c_str(), 1);
    try {
        Tiller::Utility::TmpDirPath();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TmpDirPath: length too large");
    }
}

TEST(BinaryFile, CreateNewNeverOpensWhatExists)
{
    Halyard::Test::TempDir dir;
    std::ofstream(dir.File("existing")) << "keep";
    fs::create_symlink(dir.File("target"), dir.File("dangling"));

    namespace BinaryFile = Tiller::Utility::BinaryFile;
    const auto mode = std::ios::out | std::ios::binary;
    std::fstream stream;
    EXPECT_FALSE(BinaryFile::CreateNew(stream, dir.File("existing"), mode));
    EXPECT_FALSE(stream.is_open());
    EXPECT_EQ(Read(dir.File("existing")), "keep");
    EXPECT_FALSE(BinaryFile::CreateNew(stream, dir.File("dangling"), mode));
    EXPECT_FALSE(fs::exists(dir.File("target")));

    ASSERT_TRUE(BinaryFile::CreateNew(stream, dir.File("fresh"), mode));
    ASSERT_TRUE(stream.is_open());
    stream << "data";
    stream.close();
    EXPECT_EQ(Read(dir.File("fresh")), "data");
}

TEST(BinaryFile, OpenSetsTheFailStateOnFailure)
{
    Halyard::Test::TempDir dir;
    std::fstream stream;
    Tiller::Utility::BinaryFile::Open(stream, dir.File("missing"), std::ios::in | std::ios::binary);
    EXPECT_TRUE(stream.fail());
}

} // namespace
