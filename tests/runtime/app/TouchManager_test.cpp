// The touch manager: counted and plain touch locks with their symbol, the lock screen, and the
// backlight bands against a backlight folder of our own.
#include <app/TouchManagerImpl.h>

#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <tags/InternalValues.h>
#include <tags/NumericValue.h>
#include <tags/ValueManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using Tiller::Touch::Manager;

namespace {

class FakePopups final : public Tiller::Touch::SystemPopupsAbs
{
public:
    void Open(uint16_t index, int x, int y, int w, int h, bool modal) override
    {
        open[index] = true;
        Log("open " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y) +
            " " + std::to_string(w) + "x" + std::to_string(h) + (modal ? " modal" : ""));
    }
    void Move(uint16_t index, int x, int y) override
    {
        Log("move " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void Close(uint16_t index) override
    {
        open[index] = false;
        Log("close " + std::to_string(index));
    }
    bool IsOpen(uint16_t index) override { return open[index]; }
    unsigned GetStateCount(uint16_t) override { return 1; }
    void StartAnimation(uint16_t, uint32_t) override {}
    void SelectState(uint16_t, uint16_t) override {}
    bool CreateLockScreen() override
    {
        lockScreenExists = hasImage;
        return hasImage;
    }
    bool IsLockScreenOpen() override { return lockScreenExists && lockScreenShown; }
    void SetLockScreenShown(bool shown) override { lockScreenShown = shown && lockScreenExists; }
    void EndLockScreenModal() override { Log("end modal"); }

    void Log(std::string line) { log.push_back(std::move(line)); }

    std::map<uint16_t, bool> open;
    std::vector<std::string> log;
    bool hasImage = true;
    bool lockScreenExists = false;
    bool lockScreenShown = false;
};

// The process-wide pool with the internal values, and the two system values the manager uses.
class TouchValues
{
public:
    TouchValues()
    {
        Tag::ValueManager::Release();
        Tag::SystemValue::CreateInternalValues();
    }
    ~TouchValues() { Tag::ValueManager::Release(); }

    Manager::SystemValueSource Source()
    {
        return [this](uint32_t id) -> Tag::Value* {
            if (id == 25)
                return backlight.Get();
            if (id == 131)
                return touchLocked.Get();
            return nullptr;
        };
    }
    bool Internal(uint32_t id) { return Tag::ValueManager::Instance()->Find(id)->AsBool(); }
    int Band()
    {
        int found = -1;
        for (int i = 0; i < 5; ++i)
            if (Internal(Tag::InternalId::BacklightBand + static_cast<uint32_t>(i)))
                found = found == -1 ? i : 99;
        return found;
    }

    Tag::Value::OwnedPtr backlight = Tag::Value::Create<uint8_t>(0);
    Tag::Value::OwnedPtr touchLocked = Tag::Value::Create<bool>(false);
};

class TouchLockTest : public ::testing::Test
{
protected:
    TouchLockTest()
        : manager(values.Source(), std::make_shared<Tiller::Touch::detail::BacklightHWS>())
    {
        manager.SetScreenSize(800, 480);
        manager.Init(&popups);
    }
    bool Locked() { return values.touchLocked->AsBool(); }

    TouchValues values;
    FakePopups popups;
    Manager manager;
};

// A backlight device folder: max_brightness 255 and the given brightness.
class BacklightFolder
{
public:
    explicit BacklightFolder(const std::string& brightness)
    {
        std::filesystem::create_directories(Device());
        std::ofstream(Device() + "/max_brightness") << "255\n";
        std::ofstream(Device() + "/brightness") << brightness;
        const char* old = std::getenv("HALYARD_BACKLIGHT_DIR");
        if (old)
            m_Previous = old;
        setenv("HALYARD_BACKLIGHT_DIR", m_Dir.Path().c_str(), 1);
    }
    ~BacklightFolder()
    {
        if (m_Previous.empty())
            unsetenv("HALYARD_BACKLIGHT_DIR");
        else
            setenv("HALYARD_BACKLIGHT_DIR", m_Previous.c_str(), 1);
    }
    std::string Device() const { return m_Dir.File("panel"); }
    std::string Brightness() const
    {
        std::ifstream in(Device() + "/brightness");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    Halyard::Test::TempDir m_Dir;
    std::string m_Previous;
};

} // namespace

TEST_F(TouchLockTest, CountedLocksUnlockOnlyWhenTheCountReturnsToZero)
{
    manager.LockCounted();
    manager.LockCounted();
    EXPECT_TRUE(manager.IsLocked());
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(manager.IsLockWorkerRunning());
    EXPECT_TRUE(popups.open[Manager::LockSymbol]);
    EXPECT_EQ("open 2 0,0 110x110 modal", popups.log.front());
    EXPECT_EQ("move 2 345,185", popups.log.back());

    EXPECT_TRUE(manager.ReleaseCounted());
    EXPECT_TRUE(manager.IsLocked()) << "one counted lock is still held";
    EXPECT_TRUE(Locked());
    EXPECT_EQ(1u, manager.GetLockCount());

    EXPECT_TRUE(manager.ReleaseCounted());
    EXPECT_FALSE(manager.IsLocked());
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(popups.open[Manager::LockSymbol]);
    EXPECT_FALSE(manager.IsLockWorkerRunning());
    EXPECT_EQ(0u, manager.GetLockCount());

    EXPECT_FALSE(manager.ReleaseCounted());
    EXPECT_EQ(0u, manager.GetLockCount());
}

TEST_F(TouchLockTest, AnyOtherUnlockResetsTheCount)
{
    manager.LockCounted();
    manager.LockCounted();
    manager.Unlock();
    EXPECT_FALSE(manager.IsLocked());
    EXPECT_EQ(0u, manager.GetLockCount());
    EXPECT_FALSE(manager.ReleaseCounted());

    manager.LockCounted();
    manager.LockCounted();
    manager.LockCounted();
    manager.UnlockAll();
    EXPECT_FALSE(manager.IsLocked());
    EXPECT_FALSE(Locked());
    EXPECT_EQ(0u, manager.GetLockCount());

    // A plain lock is not counted: releasing a counted one finds nothing to release.
    manager.Lock();
    EXPECT_FALSE(manager.ReleaseCounted());
    EXPECT_TRUE(manager.IsLocked());
    manager.Unlock();
    // The worker starts again with the next lock.
    manager.Lock();
    EXPECT_TRUE(manager.IsLockWorkerRunning());
    manager.HideSymbols();
    EXPECT_FALSE(manager.IsLockWorkerRunning());
}

TEST_F(TouchLockTest, LockScreenAndItsMissingImage)
{
    EXPECT_TRUE(manager.TouchLockRequest());
    EXPECT_TRUE(manager.IsLockScreenActive());
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(values.Internal(Tag::InternalId::TouchLockScreen));
    EXPECT_TRUE(manager.ClearTouchStatus());
    EXPECT_FALSE(manager.IsLockScreenActive());
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(values.Internal(Tag::InternalId::TouchLockScreen));
    manager.EndLockScreen();
    EXPECT_EQ("end modal", popups.log.back());

    popups.hasImage = false;
    Halyard::Test::SystemMessageRecorder messages;
    EXPECT_TRUE(manager.TouchLockRequest());
    ASSERT_EQ(1u, messages.Texts().size());
    EXPECT_EQ("Touchscreen: Failed to lock touchscreen due to HWAPI_NotSupported",
              messages.Texts()[0]);
    EXPECT_FALSE(Locked());
}

TEST(TouchBacklight, LevelBandsFollowTheLevelWrittenToTheDevice)
{
    BacklightFolder folder("25\n");
    TouchValues values;
    auto manager = Tiller::Touch::CreateTouchManagerHalyard(values.Source());
    struct Case
    {
        uint32_t level;
        int band;
    };
    for (const Case c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{49, 1}, Case{50, 2}, Case{69, 2},
                         Case{70, 3}, Case{89, 3}, Case{90, 4}, Case{100, 4}}) {
        Halyard::Test::SystemMessageRecorder messages;
        ASSERT_TRUE(manager->BacklightSetValue(c.level));
        EXPECT_EQ(std::to_string(std::max<uint32_t>(c.level, 1) * 255 / 100), folder.Brightness())
            << c.level;
        EXPECT_EQ(c.band, values.Band()) << c.level;
        uint32_t read = 0;
        ASSERT_TRUE(manager->BacklightGetValue(read));
        EXPECT_EQ(read, values.backlight->AsUInt32()) << c.level;
        EXPECT_TRUE(messages.Texts().empty()) << c.level;
    }
    EXPECT_FALSE(manager->BacklightSetValue(101));
}

TEST(TouchBacklight, SameLevelWritesNothingAndStaticFlagShowsOnTheNextUpdate)
{
    // 127 reads back as 50; the blank shows whether the file was written again.
    BacklightFolder folder(" 127");
    TouchValues values;
    auto manager = Tiller::Touch::CreateTouchManagerHalyard(values.Source());
    EXPECT_EQ(2, values.Band());
    manager->BacklightSetValue(50);
    EXPECT_EQ(" 127", folder.Brightness());

    EXPECT_FALSE(manager->BacklightSetStatic(0));
    EXPECT_FALSE(manager->BacklightSetStatic(101));
    manager->BacklightSetValue(30);
    EXPECT_TRUE(values.Internal(Tag::InternalId::StaticBacklight));
    manager->BacklightSetValue(40);
    EXPECT_FALSE(values.Internal(Tag::InternalId::StaticBacklight));

    // A valid static level goes to system value 25, whose observer drives the hardware.
    EXPECT_TRUE(manager->BacklightSetStatic(60));
    EXPECT_EQ(60u, values.backlight->AsUInt32());
}

TEST(TouchBacklight, FailuresPostTheirTexts)
{
    {
        BacklightFolder folder("10");
        std::filesystem::remove(folder.Device() + "/brightness");
        std::filesystem::create_directory(folder.Device() + "/brightness");
        TouchValues values;
        Halyard::Test::SystemMessageRecorder messages;
        auto manager = Tiller::Touch::CreateTouchManagerHalyard(values.Source());
        manager->BacklightSetValue(70);
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(),
                                         "Touchscreen: Failed to set backlight value due to "
                                         "HWAPI_SystemCallFailed"));
        EXPECT_FALSE(manager->BacklightTurnOn());
    }
    {
        TouchValues values;
        Halyard::Test::SystemMessageRecorder messages;
        auto manager = Tiller::Touch::CreateTouchManagerHWS(values.Source());
        manager->BacklightSetValue(50);
        ASSERT_EQ(1u, messages.Texts().size());
        EXPECT_EQ("Backlight functions are not supported", messages.Texts()[0]);
        EXPECT_FALSE(manager->BacklightIsOff());
    }
}
