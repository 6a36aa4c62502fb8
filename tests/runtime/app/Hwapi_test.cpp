#include <app/Hwapi.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

class NvmTest : public testing::Test
{
protected:
    NvmTest()
    {
        m_Guid.bytes = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_EQ(Hwapi::NvmSetEmulationPath(m_Dir.Path().string()), Hwapi::Success);
    }
    ~NvmTest() override
    {
        for (auto*& region : m_Open) {
            Hwapi::NvmClose(&region);
        }
    }

    Hwapi::NonVolatileMemoryAccess* Open(uint32_t size, const std::u16string& name,
                                         uint32_t expected = Hwapi::Success)
    {
        Hwapi::NonVolatileMemoryAccess* region = nullptr;
        EXPECT_EQ(Hwapi::NvmOpen(&m_Guid, Hwapi::MemoryKind::Flash, size, name, &region), expected);
        if (region) {
            m_Open.push_back(region);
        }
        return region;
    }

    std::vector<uint8_t> FileBytes() const
    {
        std::ifstream in(FilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string FilePath() const
    {
        return (m_Dir.Path() / "Flash" / "12345678-9abc-def0-0102-030405060708.dat").string();
    }

    Halyard::Test::TempDir m_Dir;
    Hwapi::Guid m_Guid;
    std::vector<Hwapi::NonVolatileMemoryAccess*> m_Open;
};

TEST(HwapiTest, ResultCodeNames)
{
    EXPECT_EQ(Hwapi::ResultCodeText(0), "HWAPI_Success");
    EXPECT_EQ(Hwapi::ResultCodeText(16), "HWAPI_InvalidEmulationDrive");
    EXPECT_EQ(Hwapi::ResultCodeText(24), "HWAPI_LastResultCode");
    EXPECT_EQ(Hwapi::ResultCodeText(25), "HWAPI_LastResultCode");
    EXPECT_EQ(Hwapi::ResultCodeText(0xFFFFFFFF), "HWAPI_LastResultCode");
    EXPECT_EQ(Hwapi::ResultCodeName(2), u"HWAPI_NotSupported");
    EXPECT_EQ(Hwapi::NotSupported(), Hwapi::NotSupportedResult);
    EXPECT_EQ(Hwapi::RegisterThread(), Hwapi::Success);
    EXPECT_EQ(Hwapi::UnregisterThread(), Hwapi::Success);
}

TEST(HwapiTest, GuidText)
{
    Hwapi::Guid guid;
    ASSERT_TRUE(Hwapi::Guid::Parse("12345678-9ABC-def0-0102-030405060708", guid));
    EXPECT_EQ(guid.ToString(), "12345678-9abc-def0-0102-030405060708");
    for (const char* bad :
         {"", "12345678-9abc-def0-0102-03040506070", "12345678x9abc-def0-0102-030405060708",
          "12345678-9abc-def0-0102-0304050607080", "g2345678-9abc-def0-0102-030405060708"}) {
        EXPECT_FALSE(Hwapi::Guid::Parse(bad, guid)) << bad;
    }
}

TEST(HwapiTest, EmulationPathChecks)
{
    Halyard::Test::TempDir dir;
    EXPECT_EQ(Hwapi::NvmSetEmulationPath(""), Hwapi::InvalidArgument);
    EXPECT_EQ(Hwapi::NvmSetEmulationPath("Q:\\nvm"), Hwapi::InvalidEmulationDrive);
    EXPECT_EQ(Hwapi::NvmSetEmulationPath("relative/nvm"), Hwapi::InvalidEmulationDrive);
    const std::string blocker = dir.File("file");
    std::ofstream(blocker) << "x";
    EXPECT_EQ(Hwapi::NvmSetEmulationPath(blocker + "/nvm"), Hwapi::Failure);
    // A plain file where a region folder belongs is no region folder.
    fs::create_directory(dir.Path() / "taken");
    std::ofstream((dir.Path() / "taken" / "Nvram").string()) << "x";
    EXPECT_EQ(Hwapi::NvmSetEmulationPath(dir.File("taken")), Hwapi::Failure);
    // Not initialised after a failure: opens fail.
    Hwapi::Guid guid;
    Hwapi::NonVolatileMemoryAccess* region = nullptr;
    EXPECT_EQ(Hwapi::NvmOpen(&guid, Hwapi::MemoryKind::Flash, 4, u"n", &region), Hwapi::Failure);
    EXPECT_EQ(Hwapi::NvmSetEmulationPath(dir.File("nvm")), Hwapi::Success);
    EXPECT_TRUE(fs::is_directory(dir.Path() / "nvm" / "Eeprom"));
}

TEST_F(NvmTest, NewRegionFileHasHeaderNameAndErasedData)
{
    auto* region = Open(300, u"ten chars!");
    ASSERT_NE(region, nullptr);
    const auto bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 344u);
    EXPECT_TRUE(std::equal(m_Guid.bytes.begin(), m_Guid.bytes.end(), bytes.begin()));
    EXPECT_EQ(bytes[16] | (bytes[17] << 8), 300);
    EXPECT_EQ(bytes[20], 20);
    EXPECT_EQ(bytes[24], 't');
    EXPECT_EQ(bytes[25], 0);
    EXPECT_TRUE(std::all_of(bytes.begin() + 44, bytes.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(NvmTest, ReferencesAndMismatchingReopen)
{
    auto* first = Open(16, u"alarms");
    auto* second = Open(16, u"alarms");
    EXPECT_EQ(first, second);
    Open(17, u"alarms", Hwapi::Incompatible);
    Hwapi::NonVolatileMemoryAccess* handle = first;
    EXPECT_EQ(Hwapi::NvmClose(&handle), Hwapi::Success);
    EXPECT_EQ(handle, nullptr);
    uint32_t size = 0;
    EXPECT_EQ(Hwapi::NvmGetSize(second, &size), Hwapi::Success); // still open
    EXPECT_EQ(size, 16u);
    m_Open.clear();
    handle = second;
    Hwapi::NvmClose(&handle);
    EXPECT_EQ(Hwapi::NvmClose(&handle), Hwapi::Success);
    EXPECT_EQ(Hwapi::NvmClose(nullptr), Hwapi::InvalidArgument);

    // Closed: the file of another size or name is left alone.
    const auto before = FileBytes();
    Open(32, u"alarms", Hwapi::Incompatible);
    Open(16, u"other", Hwapi::Incompatible);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(NvmTest, ReadWriteBoundsAndErase)
{
    auto* region = Open(8, u"r");
    ASSERT_NE(region, nullptr);
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(Hwapi::NvmWrite(region, 5, data, 3), Hwapi::Success);
    EXPECT_EQ(Hwapi::NvmWrite(region, 6, data, 3), Hwapi::InvalidArgument);
    EXPECT_EQ(Hwapi::NvmWrite(region, 0xFFFFFFFF, data, 2), Hwapi::InvalidArgument);
    EXPECT_EQ(Hwapi::NvmWrite(region, 0, nullptr, 1), Hwapi::InvalidArgument);
    uint8_t buffer[9] = {};
    EXPECT_EQ(Hwapi::NvmRead(region, 0, buffer, 8), Hwapi::Success);
    EXPECT_EQ(buffer[4], 0xFF);
    EXPECT_EQ(buffer[7], 3);
    EXPECT_EQ(Hwapi::NvmRead(region, 0, buffer, 9), Hwapi::InvalidArgument);
    EXPECT_EQ(Hwapi::NvmRead(region, 2, buffer, 0xFFFFFFFF), Hwapi::InvalidArgument);
    EXPECT_EQ(Hwapi::NvmRead(nullptr, 0, buffer, 1), Hwapi::InvalidArgument);

    EXPECT_EQ(Hwapi::NvmErase(region), Hwapi::Success);
    EXPECT_EQ(Hwapi::NvmRead(region, 0, buffer, 8), Hwapi::Success);
    EXPECT_TRUE(std::all_of(buffer, buffer + 8, [](uint8_t b) { return b == 0xFF; }));

    // A file cut short is a failure, never zero-filled data.
    fs::resize_file(FilePath(), 30);
    EXPECT_EQ(Hwapi::NvmRead(region, 0, buffer, 8), Hwapi::Failure);
    EXPECT_EQ(Hwapi::NvmWrite(region, 0, data, 1), Hwapi::Failure);
}

TEST_F(NvmTest, OpenExistingTakesSizeAndNameFromTheFile)
{
    Hwapi::NonVolatileMemoryAccess* region = nullptr;
    EXPECT_EQ(Hwapi::NvmOpenExisting(&m_Guid, Hwapi::MemoryKind::Flash, &region), Hwapi::Failure);
    auto* created = Open(12, u"log");
    Hwapi::NonVolatileMemoryAccess* handle = created;
    Hwapi::NvmClose(&handle);
    m_Open.clear();
    ASSERT_EQ(Hwapi::NvmOpenExisting(&m_Guid, Hwapi::MemoryKind::Flash, &region), Hwapi::Success);
    m_Open.push_back(region);
    uint32_t size = 0;
    Hwapi::NvmGetSize(region, &size);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(region->Erase(), Hwapi::Success);
    EXPECT_EQ(region->ReadDirect(0, &size, 1), Hwapi::NotSupportedResult);
}

TEST_F(NvmTest, ShortHeaderIsAFailure)
{
    fs::create_directories(fs::path(FilePath()).parent_path());
    std::ofstream(FilePath(), std::ios::binary) << "short";
    Open(8, u"r", Hwapi::Failure);
    Hwapi::NonVolatileMemoryAccess* region = nullptr;
    EXPECT_EQ(Hwapi::NvmOpenExisting(&m_Guid, Hwapi::MemoryKind::Flash, &region), Hwapi::Failure);
}

class BacklightTest : public testing::Test
{
protected:
    BacklightTest()
    {
        fs::create_directories(m_Dir.Path() / "panel0");
        std::ofstream(m_Dir.Path() / "panel0" / "max_brightness") << "255\n";
        std::ofstream(m_Dir.Path() / "panel0" / "brightness") << "127\n";
        setenv("HALYARD_BACKLIGHT_DIR", m_Dir.Path().c_str(), 1);
    }
    ~BacklightTest() override { unsetenv("HALYARD_BACKLIGHT_DIR"); }

    long Level() const
    {
        long value = -1;
        std::ifstream(m_Dir.Path() / "panel0" / "brightness") >> value;
        return value;
    }

    Halyard::Test::TempDir m_Dir;
};

TEST_F(BacklightTest, LevelsInPercent)
{
    uint8_t percent = 0;
    ASSERT_EQ(Hwapi::GetBacklight(&percent), Hwapi::Success);
    EXPECT_EQ(percent, 50);
    EXPECT_EQ(Hwapi::SetBacklight(0), Hwapi::Success);
    EXPECT_EQ(Level(), 2);
    EXPECT_EQ(Hwapi::SetBacklight(100), Hwapi::Success);
    EXPECT_EQ(Level(), 255);
    EXPECT_EQ(Hwapi::SetBacklight(101), Hwapi::InvalidArgument);
    EXPECT_EQ(Hwapi::GetBacklight(nullptr), Hwapi::InvalidArgument);
}

TEST_F(BacklightTest, NoDeviceIsNotSupported)
{
    fs::remove_all(m_Dir.Path() / "panel0");
    uint8_t percent = 0;
    EXPECT_EQ(Hwapi::GetBacklight(&percent), Hwapi::NotSupportedResult);
    EXPECT_EQ(Hwapi::SetBacklight(10), Hwapi::NotSupportedResult);
}

} // namespace
