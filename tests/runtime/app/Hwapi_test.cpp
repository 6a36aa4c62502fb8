#include <app/Hwapi.h>

#include <support/TempDir.h>

#include <services/PathMapper.h>

#include <platform/Settings.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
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
    EXPECT_EQ(Hwapi::NvmSetEmulationPath("\\\\nohost\\x\\nvm"), Hwapi::InvalidEmulationDrive)
        << "a share without a mapping";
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

// A panel PC's data directory is a drive path ("d:/data/"), a settings file may name one in
// backslash form: both are mapped like any path from project data, not refused.
TEST(HwapiTest, WindowsFormEmulationPathIsMapped)
{
    Halyard::Test::TempDir dir;
    Platform::Settings settings;
    ASSERT_TRUE(settings.SetString("Drives", "D", dir.File("drive-d")));
    ASSERT_TRUE(settings.SetString("Shares", "\\\\panel\\store", dir.File("share")));
    Tiller::Utility::PathMapper::Install(
        std::make_shared<Tiller::Utility::PathMapper>(std::move(settings), dir.File("default")));
    for (const char* root : {"drive-d", "default/site", "share"}) {
        fs::create_directories(dir.Path() / root);
    }
    struct Case
    {
        const char* path;
        const char* folder;
    };
    for (const Case& c :
         {Case{"d:/data/", "drive-d/data"}, Case{"e:\\site\\data", "default/site/data"},
          Case{"\\\\panel\\store\\nvm", "share/nvm"}}) {
        EXPECT_EQ(Hwapi::NvmSetEmulationPath(c.path), Hwapi::Success) << c.path;
        EXPECT_TRUE(fs::is_directory(dir.Path() / c.folder / "Flash")) << c.path;
    }
    Hwapi::Guid guid;
    guid.bytes[0] = 7;
    Hwapi::NonVolatileMemoryAccess* region = nullptr;
    ASSERT_EQ(Hwapi::NvmOpen(&guid, Hwapi::MemoryKind::Flash, 8, u"n", &region), Hwapi::Success);
    Hwapi::NvmClose(&region);
    EXPECT_TRUE(fs::exists(dir.Path() / "share/nvm/Flash" / (guid.ToString() + ".dat")));
    Tiller::Utility::PathMapper::Install(nullptr);
}

// A region larger than the volume (here: than the file size limit) is result 9, with nothing
// left behind, and no region-sized buffer is ever made for it.
TEST_F(NvmTest, ARegionWithoutRoomIsAnAllocationFailure)
{
    struct rlimit old
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const struct rlimit small = {1 << 20, old.rlim_max};
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Open(64u << 20, u"big", Hwapi::AllocationFailure);
    // The largest size the interface can name.
    Open(0xFFFFFFFFu, u"huge", Hwapi::AllocationFailure);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(fs::is_empty(m_Dir.Path() / "Flash")) << "no region file, no temporary file";
}

// Writes land in place: the file keeps its inode and an unsynced write is in the file when the
// call returns, synced by the layer's own thread and by the last close.
TEST_F(NvmTest, UnsyncedWritesAreInTheFileAtOnce)
{
    auto* region = Open(16, u"ring");
    ASSERT_NE(region, nullptr);
    struct stat before
    {
    };
    ASSERT_EQ(stat(FilePath().c_str(), &before), 0);
    const uint8_t entry[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Hwapi::NvmWriteUnsynced(region, 8, entry, 8), Hwapi::Success);
    EXPECT_EQ(FileBytes()[24 + 8 + 8], 1);
    EXPECT_EQ(Hwapi::NvmWriteUnsynced(region, 9, entry, 8), Hwapi::InvalidArgument);
    EXPECT_EQ(Hwapi::NvmSync(region), Hwapi::Success);
    EXPECT_EQ(Hwapi::NvmWrite(region, 0, entry, 2), Hwapi::Success);
    struct stat after
    {
    };
    ASSERT_EQ(stat(FilePath().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(fs::exists(FilePath() + ".journal"));
}

// A journal left by a writer killed after it was complete is applied by the next open; a
// partial one is dropped and the old content stands.
TEST_F(NvmTest, AnInterruptedWriteIsCompletedOrDropped)
{
    auto* region = Open(8, u"j");
    ASSERT_NE(region, nullptr);
    const uint8_t data[] = {0xA1, 0xA2};
    ASSERT_EQ(Hwapi::NvmWrite(region, 3, data, 2), Hwapi::Success);
    for (auto*& open : m_Open) {
        Hwapi::NvmClose(&open);
    }
    m_Open.clear();
    // A complete journal of a write of 2 bytes 0xB1 0xB2 at offset 0, as a killed writer leaves.
    auto journal = [&](bool complete) {
        std::vector<uint8_t> bytes = {'H', 'N', 'V', 'J', 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
        uint32_t hash = 2166136261u;
        for (std::size_t i = 4; i < 16; ++i) {
            hash = (hash ^ bytes[i]) * 16777619u;
        }
        for (uint8_t b : {0xB1, 0xB2}) {
            hash = (hash ^ b) * 16777619u;
        }
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(hash >> (8 * i)));
        }
        bytes.push_back(0xB1);
        if (complete) {
            bytes.push_back(0xB2);
        }
        std::ofstream(FilePath() + ".journal", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    };
    journal(false);
    uint8_t buffer[8] = {};
    auto* reopened = Open(8, u"j");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Hwapi::NvmRead(reopened, 0, buffer, 8), Hwapi::Success);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[3], 0xA1);
    EXPECT_FALSE(fs::exists(FilePath() + ".journal"));
    for (auto*& open : m_Open) {
        Hwapi::NvmClose(&open);
    }
    m_Open.clear();
    journal(true);
    reopened = Open(8, u"j");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Hwapi::NvmRead(reopened, 0, buffer, 8), Hwapi::Success);
    EXPECT_EQ(buffer[0], 0xB1);
    EXPECT_EQ(buffer[1], 0xB2);
    EXPECT_EQ(buffer[3], 0xA1);
    EXPECT_FALSE(fs::exists(FilePath() + ".journal"));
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

// A region's creation killed before its rename left its temporary file behind, under any
// process id (the same one as now, after a restart in a container): the next creation removes
// it.
TEST_F(NvmTest, ACreationCutShortLeavesNothingForTheNext)
{
    const std::string name = m_Guid.ToString() + ".dat";
    const fs::path folder = m_Dir.Path() / "Flash";
    fs::create_directories(folder);
    for (const std::string& pid : {std::string("1"), std::to_string(getpid())}) {
        std::ofstream(folder / (name + ".tmp" + pid + "-Ab12Cd")) << "half a region";
    }
    auto* region = Open(16, u"ring");
    ASSERT_NE(region, nullptr);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{name});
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

// The ring's erase does not wait for the disk: every reader sees the region erased at once, the
// writes behind it land on the erased bytes, and a sync (the layer's thread, a close, or a
// durable write that must come after it) brings both to the file.
TEST_F(NvmTest, AnUnsyncedEraseIsSeenAtOnceAndReachesTheFileWithTheWritesBehindIt)
{
    auto* region = Open(16, u"ring");
    ASSERT_NE(region, nullptr);
    const uint8_t old[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(Hwapi::NvmWriteUnsynced(region, 0, old, 8), Hwapi::Success);
    ASSERT_EQ(Hwapi::NvmWriteUnsynced(region, 8, old, 8), Hwapi::Success);
    auto regionBytes = [&] {
        std::vector<uint8_t> bytes(16);
        EXPECT_EQ(Hwapi::NvmRead(region, 0, bytes.data(), 16), Hwapi::Success);
        return bytes;
    };
    auto fileData = [&] {
        const std::vector<uint8_t> file = FileBytes();
        return std::vector<uint8_t>(file.end() - 16, file.end());
    };

    ASSERT_EQ(Hwapi::NvmEraseUnsynced(region), Hwapi::Success);
    const uint8_t entry[] = {9, 9};
    ASSERT_EQ(Hwapi::NvmWriteUnsynced(region, 4, entry, 2), Hwapi::Success);
    std::vector<uint8_t> expected(16, 0xFF);
    expected[4] = expected[5] = 9;
    EXPECT_EQ(regionBytes(), expected);
    EXPECT_EQ(Hwapi::NvmSync(region), Hwapi::Success);
    EXPECT_EQ(fileData(), expected);
    EXPECT_FALSE(fs::exists(FilePath() + ".journal"));

    // A durable write after an erase that is not yet on the disk comes after it in the file.
    ASSERT_EQ(Hwapi::NvmEraseUnsynced(region), Hwapi::Success);
    ASSERT_EQ(Hwapi::NvmWrite(region, 0, entry, 1), Hwapi::Success);
    expected.assign(16, 0xFF);
    expected[0] = 9;
    EXPECT_EQ(fileData(), expected);
    EXPECT_EQ(regionBytes(), expected);
    EXPECT_FALSE(fs::exists(FilePath() + ".journal"));

    // The last close brings an erase still in memory to the file.
    ASSERT_EQ(Hwapi::NvmEraseUnsynced(region), Hwapi::Success);
    Hwapi::NvmClose(&m_Open.back());
    m_Open.clear();
    EXPECT_EQ(fileData(), std::vector<uint8_t>(16, 0xFF));
    EXPECT_FALSE(fs::exists(FilePath() + ".journal"));
}

// A writer killed before its erase reached the disk leaves the journal of the erase and of the
// writes behind it; the next open replays its complete records in order and stops at a torn one.
TEST_F(NvmTest, TheJournalOfAnUnsyncedEraseIsReplayedUpToItsFirstTornRecord)
{
    auto* region = Open(16, u"ring");
    ASSERT_NE(region, nullptr);
    const uint8_t old[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(Hwapi::NvmWrite(region, 0, old, 16), Hwapi::Success);
    Hwapi::NvmClose(&m_Open.back());
    m_Open.clear();

    auto record = [](uint32_t kind, uint32_t offset, std::vector<uint8_t> data, uint32_t length) {
        std::vector<uint8_t> bytes = {'H', 'N', 'V', 'J'};
        for (uint32_t value : {kind, offset, length}) {
            for (int i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
            }
        }
        uint32_t hash = 2166136261u;
        for (std::size_t i = 4; i < 16; ++i) {
            hash = (hash ^ bytes[i]) * 16777619u;
        }
        for (uint8_t b : data) {
            hash = (hash ^ b) * 16777619u;
        }
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(hash >> (8 * i)));
        }
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    };
    std::vector<uint8_t> journal = record(1, 0, {}, 16);
    for (const auto& more : {record(0, 2, {0xC1, 0xC2}, 2), record(0, 8, {0xD1}, 1)}) {
        journal.insert(journal.end(), more.begin(), more.end());
    }
    // The last record's byte never reached the file.
    journal.pop_back();
    std::ofstream(FilePath() + ".journal", std::ios::binary)
        .write(reinterpret_cast<const char*>(journal.data()), static_cast<long>(journal.size()));

    auto* reopened = Open(16, u"ring");
    ASSERT_NE(reopened, nullptr);
    std::vector<uint8_t> bytes(16);
    ASSERT_EQ(Hwapi::NvmRead(reopened, 0, bytes.data(), 16), Hwapi::Success);
    std::vector<uint8_t> expected(16, 0xFF);
    expected[2] = 0xC1;
    expected[3] = 0xC2;
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(fs::exists(FilePath() + ".journal"));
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

TEST_F(NvmTest, RegionFilesAreFoundWhateverTheCaseOfTheirNames)
{
    // A region copied from a panel whose file system ignores case: folder and GUID in capitals.
    Hwapi::NonVolatileMemoryAccess* handle = Open(12, u"log");
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->Write(0, "kept", 4), Hwapi::Success);
    Hwapi::NvmClose(&handle);
    m_Open.clear();
    const fs::path upper = m_Dir.Path() / "FLASH";
    fs::rename(m_Dir.Path() / "Flash", upper);
    fs::rename(upper / "12345678-9abc-def0-0102-030405060708.dat",
               upper / "12345678-9ABC-DEF0-0102-030405060708.DAT");
    // A new start makes no second folder beside it and opens the region in it.
    ASSERT_EQ(Hwapi::NvmSetEmulationPath(m_Dir.Path().string()), Hwapi::Success);
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "Flash"));
    for (const bool existing : {true, false}) {
        Hwapi::NonVolatileMemoryAccess* region = nullptr;
        ASSERT_EQ(existing ? Hwapi::NvmOpenExisting(&m_Guid, Hwapi::MemoryKind::Flash, &region)
                           : Hwapi::NvmOpen(&m_Guid, Hwapi::MemoryKind::Flash, 12, u"log", &region),
                  Hwapi::Success)
            << existing;
        char text[4] = {};
        EXPECT_EQ(region->Read(0, text, 4), Hwapi::Success);
        EXPECT_EQ(std::string(text, 4), "kept") << existing;
        Hwapi::NvmClose(&region);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(upper), fs::directory_iterator()), 1);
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
