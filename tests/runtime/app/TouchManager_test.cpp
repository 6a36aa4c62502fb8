// The touch manager: counted and plain touch locks with their symbol, the lock screen, and the
// backlight bands against a backlight folder of our own.
#include <app/TouchManagerImpl.h>

#include <support/FakeTouchController.h>
#include <support/LogCapture.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <services/LogSetup.h>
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
#include <utility>
#include <vector>

using Tiller::Touch::Manager;

namespace {

// Stands in for the popup windows: it remembers which are open and writes each action as a line,
// so tests can compare both the final state and the order of calls.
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
    // An index never opened reads as closed, since the map creates a false entry for it.
    bool IsOpen(uint16_t index) override { return open[index]; }
    unsigned GetStateCount(uint16_t) override { return 1; }
    void StartAnimation(uint16_t index, uint32_t image) override
    {
        Log("animate " + std::to_string(index) + " " + std::to_string(image));
    }
    void SelectState(uint16_t index, uint16_t state) override
    {
        Log("state " + std::to_string(index) + " " + std::to_string(state));
    }
    void CancelPresses() override { Log("cancel presses"); }
    // Without an image the lock screen cannot be created, which is how the tests bring about the
    // failure.
    bool CreateLockScreen() override
    {
        lockScreenExists = hasImage;
        return hasImage;
    }
    // Open means created and shown; either one alone is not enough.
    bool IsLockScreenOpen() override { return lockScreenExists && lockScreenShown; }
    // Has no effect before the screen is created, so a show request cannot open a screen that
    // failed to be made.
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
    // The pool is shared by the whole process, so what an earlier test left is released before the
    // internal values are made again.
    TouchValues()
    {
        Tag::ValueManager::Release();
        Tag::SystemValue::CreateInternalValues();
    }
    ~TouchValues() { Tag::ValueManager::Release(); }

    // The function refers to this object and hands out pointers it still owns, so this object must
    // outlive every manager that uses it. Ids other than 25 and 131 give null, as in a project
    // without those values.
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
    // Returns the one band that is set, -1 if none is, and 99 if several are. With bands 1 and 3
    // set, `found` goes from 1 to 99 and stays there, so a band that was not cleared fails the
    // comparison.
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

// Tests the locks without a controller. The manager is the last member, so it is built after the
// values and popups it uses and destroyed before them.
class TouchLockTest : public ::testing::Test
{
protected:
    TouchLockTest()
        : manager(values.Source(), std::make_shared<Tiller::Touch::detail::BacklightHWS>())
    {
        // The symbol is centred on this size.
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
    // Builds the folder and points the environment variable to it. It has to exist before the
    // manager is made, because the manager reads the level when it starts.
    explicit BacklightFolder(const std::string& brightness)
    {
        std::filesystem::create_directories(Device());
        std::ofstream(Device() + "/max_brightness") << "255\n";
        std::ofstream(Device() + "/brightness") << brightness;
        // Copied into a string before `setenv`, which may invalidate the pointer `getenv`
        // returned.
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
    // Returns the raw content, blanks and line ends included, so a test can see whether the file
    // was written again.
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

// Two locks need two releases. The system value, the symbol and the worker all follow the real
// lock state, not the single calls.
TEST_F(TouchLockTest, CountedLocksUnlockOnlyWhenTheCountReturnsToZero)
{
    manager.LockCounted();
    manager.LockCounted();
    EXPECT_TRUE(manager.IsLocked());
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(manager.IsLockWorkerRunning());
    EXPECT_TRUE(popups.open[Manager::LockSymbol]);
    EXPECT_EQ("open 2 0,0 110x110 modal", popups.log.front());
    // The symbol is opened at 0,0 and then moved to the centre: (800 - 110) / 2 = 345 and (480 -
    // 110) / 2 = 185.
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

    // A release with nothing held reports false and leaves the unsigned count at 0 instead of
    // wrapping round.
    EXPECT_FALSE(manager.ReleaseCounted());
    EXPECT_EQ(0u, manager.GetLockCount());
}

// A plain unlock overrules all counted locks at once, so a late release by one of their holders
// finds nothing and must not unlock anything.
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
    // Hiding the symbols ends the worker as well, even while the lock is held.
    manager.HideSymbols();
    EXPECT_FALSE(manager.IsLockWorkerRunning());
}

// The lock screen sets both the touch-locked system value and the internal value for the lock
// screen, and clearing the touch status resets both.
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
    // Ending the modal state is a step of its own, separate from hiding the screen.
    manager.EndLockScreen();
    EXPECT_EQ("end modal", popups.log.back());

    popups.hasImage = false;
    Halyard::Test::SystemMessageRecorder messages;
    // The request still returns true without an image. The failure shows in the message and in the
    // touch staying unlocked.
    EXPECT_TRUE(manager.TouchLockRequest());
    ASSERT_EQ(1u, messages.Texts().size());
    EXPECT_EQ("Touchscreen: Failed to lock touchscreen due to HWAPI_NotSupported",
              messages.Texts()[0]);
    EXPECT_FALSE(Locked());
}

// The levels are pairs on either side of each limit: band 0 ends at 9, band 1 at 49, band 2 at 69,
// band 3 at 89, and band 4 covers the rest up to 100.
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
        // The level is scaled to the device's maximum of 255 and cut to a whole number: 50 gives
        // 12750 / 100 = 127. Level 0 is written as level 1, which gives 2, so the panel never goes
        // fully dark this way.
        EXPECT_EQ(std::to_string(std::max<uint32_t>(c.level, 1) * 255 / 100), folder.Brightness())
            << c.level;
        EXPECT_EQ(c.band, values.Band()) << c.level;
        uint32_t read = 0;
        ASSERT_TRUE(manager->BacklightGetValue(read));
        // The system value is compared with the level read back, not with the one requested,
        // because the device does not hold every level exactly.
        EXPECT_EQ(read, values.backlight->AsUInt32()) << c.level;
        EXPECT_TRUE(messages.Texts().empty()) << c.level;
    }
    // 100 is the highest level accepted.
    EXPECT_FALSE(manager->BacklightSetValue(101));
}

TEST(TouchBacklight, SameLevelWritesNothingAndStaticFlagShowsOnTheNextUpdate)
{
    // 127 reads back as 50; the blank shows whether the file was written again.
    BacklightFolder folder(" 127");
    TouchValues values;
    auto manager = Tiller::Touch::CreateTouchManagerHalyard(values.Source());
    // The band is right before any level is set, so the manager takes it from the device when it
    // is created.
    EXPECT_EQ(2, values.Band());
    // The device already stands at this level, so nothing may be written and the leading blank
    // survives.
    manager->BacklightSetValue(50);
    EXPECT_EQ(" 127", folder.Brightness());

    // A static level must lie between 1 and 100. Though both calls are refused, the static flag
    // shows with the next level set and goes with the one after.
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

// Each block has its own scope, so the first manager, its values and its backlight folder are gone
// before the second begins.
TEST(TouchBacklight, FailuresPostTheirTexts)
{
    {
        BacklightFolder folder("10");
        std::filesystem::remove(folder.Device() + "/brightness");
        // A directory in place of the file makes writing fail whatever rights the test runs with;
        // removing write permission would not stop a root user.
        std::filesystem::create_directory(folder.Device() + "/brightness");
        TouchValues values;
        Halyard::Test::SystemMessageRecorder messages;
        auto manager = Tiller::Touch::CreateTouchManagerHalyard(values.Source());
        manager->BacklightSetValue(70);
        const std::vector<std::string> texts = messages.Texts();
        // Searched for anywhere in the list, as other messages may be posted too.
        EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(),
                                         "Touchscreen: Failed to set backlight value due to "
                                         "HWAPI_SystemCallFailed"));
        EXPECT_FALSE(manager->BacklightTurnOn());
    }
    {
        TouchValues values;
        Halyard::Test::SystemMessageRecorder messages;
        // This manager has no backlight support: setting a level posts one message, and the
        // backlight does not count as off.
        auto manager = Tiller::Touch::CreateTouchManagerHWS(values.Source());
        manager->BacklightSetValue(50);
        ASSERT_EQ(1u, messages.Texts().size());
        EXPECT_EQ("Backlight functions are not supported", messages.Texts()[0]);
        EXPECT_FALSE(manager->BacklightIsOff());
    }
}

namespace {

// A backlight that is off until it is turned on; whether it is supported is the test's.
class SwitchedBacklight final : public Tiller::Touch::detail::Backlight
{
public:
    bool Dim() override { return true; }
    bool Undim(uint8_t) override { return true; }
    bool LearnDim() override { return true; }
    // Counts the calls, so a test can tell a backlight that was turned on from one that was on
    // already.
    bool TurnOn() override
    {
        ++turnedOn;
        off = false;
        return true;
    }
    bool TurnOff() override
    {
        off = true;
        return true;
    }
    void SetValue(uint8_t) override {}
    bool SetDynamic(uint8_t) override { return true; }
    bool SetStatic(uint8_t) override { return true; }
    bool IsSupported() override { return supported; }
    // A fixed middle level, so reading always succeeds and failures in these tests come from the
    // controller.
    bool GetValue(uint8_t& level) override
    {
        level = 50;
        return true;
    }
    bool IsOff() override { return off; }
    bool IsOn() override { return !off; }

    bool supported = true;
    bool off = false;
    int turnedOn = 0;
};

// Drives the manager through a fake controller. The popups are not attached here, so a test can
// first set what the controller refuses or reports.
class TouchControllerTest : public ::testing::Test
{
protected:
    TouchControllerTest()
    {
        manager.SetScreenSize(800, 480);
        // Turns the project's touch symbols on and names the tag that shows the dirty or faulty
        // state.
        manager.ApplyTouchSetting(true, statusTag.Get());
    }
    // Inside the tests this name hides the touch event `Locked`, so that event has to be written
    // with its full namespace.
    bool Locked() { return values.touchLocked->AsBool(); }
    // Delivers the event through the callback the controller was given.
    void Deliver(uint32_t event) { ASSERT_TRUE(controller->Deliver(event)) << event; }
    // Empties the log as it returns it, so each check sees only the lines since the one before.
    std::vector<std::string> TakeLog() { return std::exchange(popups.log, {}); }

    TouchValues values;
    FakePopups popups;
    std::shared_ptr<Halyard::Test::FakeTouchController> controller =
        std::make_shared<Halyard::Test::FakeTouchController>();
    std::shared_ptr<SwitchedBacklight> backlight = std::make_shared<SwitchedBacklight>();
    Tag::Value::OwnedPtr statusTag = Tag::Value::Create<bool>(false);
    // Declared last because it is built from the members above and has to be destroyed before
    // them.
    Manager manager{values.Source(), backlight, controller};
};

using Tiller::Touch::TouchEvent::Cancel;
using Tiller::Touch::TouchEvent::Dirty;
using Tiller::Touch::TouchEvent::Disable;
using Tiller::Touch::TouchEvent::Enable;
using Tiller::Touch::TouchEvent::Faulty;
using Tiller::Touch::TouchEvent::Ok;
using Tiller::Touch::TouchEvent::Unlocking;

} // namespace

TEST_F(TouchControllerTest, AttachingRegistersTheEightCallbacksOnceAndTheManagerTakesThemBack)
{
    manager.AttachVisualization(&popups);
    // The order matters to the comparison: 0x08 is registered last, not by its value.
    const std::vector<uint32_t> order{0x01, 0x02, 0x04, 0x10, 0x20, 0x40, 0x80, 0x08};
    EXPECT_EQ(order, controller->added);
    // A second root (the runner GUI made again) keeps the registrations.
    FakePopups other;
    manager.AttachVisualization(&other);
    EXPECT_EQ(order, controller->added);
    Deliver(Disable);
    EXPECT_TRUE(other.open[Manager::LockSymbol]) << "the events reach the last root attached";
    EXPECT_FALSE(popups.open[Manager::LockSymbol]);
    // Done while `other` still exists, as the manager uses these popups to close the symbol.
    manager.Unlock();
    {
        // Lives in its own block so that its destructor runs before the check. The fixture's
        // manager still holds its registrations, so what was removed is the second one's alone.
        Manager second(values.Source(), backlight, controller);
        second.AttachVisualization(&popups);
    }
    EXPECT_EQ(order, controller->removed);
}

// Refusing two callbacks may not stop the registration of the other six.
TEST_F(TouchControllerTest, ARefusedRegistrationIsLoggedAndTheOthersStillWork)
{
    Halyard::Test::LogCapture capture;
    OpenLogOutput(capture.FileName());
    controller->refused = {Ok, Cancel};
    manager.AttachVisualization(&popups);
    // The log is closed before it is read, so the lines are in the file by then.
    CloseLogOutput();
    std::vector<std::string> refusals;
    for (const std::string& line : capture.Lines())
        if (line.find("Failed to add touch") != std::string::npos)
            refusals.push_back(line);
    ASSERT_EQ(2u, refusals.size()) << capture.Text();
    EXPECT_NE(std::string::npos, refusals[0].find("Touchscreen"));
    EXPECT_NE(std::string::npos, refusals[0].find("Failed to add touch OK callback"));
    EXPECT_NE(std::string::npos, refusals[1].find("Failed to add touch cancel callback"));
    // Called directly because the fixture's `Deliver` asserts success, and a refused event has no
    // callback to reach.
    EXPECT_FALSE(controller->Deliver(Ok));
    Deliver(Disable);
    EXPECT_TRUE(manager.IsLocked());
    manager.Unlock();
}

// A message appears only for result 1 on a supported backlight. Result 2, or a backlight without
// support, ends the attachment silently.
TEST_F(TouchControllerTest, AFailedStatusReadEndsTheAttachmentAndIsReportedOnlyForAController)
{
    struct Case
    {
        bool backlightSupported;
        uint32_t result;
        const char* message; // empty: none
    };
    for (const Case c : {Case{true, 1, "Touchscreen: Failed to read status due to HWAPI_Failure"},
                         Case{false, 1, ""}, Case{true, 2, ""}}) {
        auto failing = std::make_shared<Halyard::Test::FakeTouchController>();
        failing->statusResult = c.result;
        backlight->supported = c.backlightSupported;
        Halyard::Test::SystemMessageRecorder messages;
        Manager attached(values.Source(), backlight, failing);
        attached.AttachVisualization(&popups);
        // No callback was added, so the status is read before any registration.
        EXPECT_TRUE(failing->added.empty()) << c.result;
        const std::vector<std::string> expected =
            *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
        EXPECT_EQ(expected, messages.Texts()) << c.backlightSupported << " " << c.result;
    }
    // The layer of this platform has no controller: nothing registered, nothing said.
    Halyard::Test::SystemMessageRecorder messages;
    // The last case left the backlight supported, so the silence here comes from the missing
    // controller alone.
    Manager panel(values.Source(), backlight);
    panel.AttachVisualization(&popups);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(TouchControllerTest, DirtyAndFaultyShowTheirSymbolInTurnAndOkClearsThem)
{
    manager.AttachVisualization(&popups);
    // Drops whatever the attachment itself logged.
    TakeLog();
    Halyard::Test::SystemMessageRecorder messages;
    Deliver(Dirty);
    EXPECT_EQ(std::vector<std::string>{"open 3 0,0 60x60"}, TakeLog());
    EXPECT_TRUE(statusTag->AsBool());
    Deliver(Faulty);
    // The old symbol closes before the new one opens, so the two are never shown together.
    EXPECT_EQ((std::vector<std::string>{"close 3", "open 4 0,0 60x60"}), TakeLog());
    Deliver(Faulty);
    EXPECT_TRUE(TakeLog().empty()) << "a symbol shown is not opened again";
    // Each event raises a message, the repeated one too, although its symbol is not opened again.
    ASSERT_EQ(3u, messages.All().size());
    for (const Halyard::Test::RaisedMessage& message : messages.All())
        EXPECT_EQ(10, message.number);
    Deliver(Ok);
    EXPECT_EQ(std::vector<std::string>{"close 4"}, TakeLog());
    EXPECT_FALSE(statusTag->AsBool());

    // Without the project's symbols only the message is raised.
    manager.ApplyTouchSetting(false, statusTag.Get());
    Deliver(Dirty);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(statusTag->AsBool());
    EXPECT_EQ(4u, messages.All().size());
}

TEST_F(TouchControllerTest, DisableLocksEnableUnlocksAndTurnsTheBacklightOn)
{
    manager.AttachVisualization(&popups);
    Deliver(Disable);
    EXPECT_TRUE(manager.IsLocked());
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(popups.open[Manager::LockSymbol]);
    // Switched off by hand after the lock, so the enable event is what has to turn it on.
    backlight->off = true;
    Deliver(Enable);
    EXPECT_FALSE(manager.IsLocked());
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(popups.open[Manager::LockSymbol]);
    EXPECT_EQ(1, backlight->turnedOn);

    // The controller's lock shows the lock screen; enable ends it.
    Deliver(Tiller::Touch::TouchEvent::Locked);
    EXPECT_TRUE(manager.IsLockScreenActive());
    EXPECT_TRUE(Locked());
    Deliver(Enable);
    EXPECT_FALSE(manager.IsLockScreenActive());
    EXPECT_FALSE(Locked());
    EXPECT_EQ(1, backlight->turnedOn) << "the backlight was on";
}

TEST_F(TouchControllerTest, UnlockingAnimatesTheTouchStateAndCancelEndsThePresses)
{
    manager.AttachVisualization(&popups);
    // Marked open by hand, since the animation applies to a touch state popup that is already
    // shown.
    popups.open[Manager::TouchState] = true;
    TakeLog();
    Deliver(Unlocking);
    EXPECT_EQ((std::vector<std::string>{"animate 1 0", "state 1 1"}), TakeLog());
    // The cancel event alone does not say what to do; the controller's status decides. With this
    // status the presses are cancelled, and with 0 the popup returns to state 0.
    controller->status = Manager::CancelPressesStatus;
    Deliver(Cancel);
    EXPECT_EQ(std::vector<std::string>{"cancel presses"}, TakeLog());
    controller->status = 0;
    Deliver(Cancel);
    EXPECT_EQ(std::vector<std::string>{"state 1 0"}, TakeLog());
}

// The PLC's status bit follows the lock through the report, also in a project without the
// touch-locked system value; with it, the value follows as well.
TEST(TouchLockReport, TheLockIsReportedWithAndWithoutTheSystemValue)
{
    // Both passes run the same lock and release; only the source of system values differs.
    for (const bool projectHasIt : {false, true}) {
        SCOPED_TRACE(projectHasIt);
        TouchValues values;
        Manager::SystemValueSource source = values.Source();
        // The second source hides id 131 and passes on every other id, so the manager sees a
        // project without the touch-locked value.
        Manager manager(
            projectHasIt ? source : [&](uint32_t id) { return id == 131 ? nullptr : source(id); },
            std::make_shared<Tiller::Touch::detail::BacklightHWS>());
        FakePopups popups;
        manager.SetScreenSize(800, 480);
        manager.Init(&popups);
        // Keeps every report in order. The checks use the last one, so repeated reports of the
        // same state do no harm.
        std::vector<bool> reported;
        manager.SetLockedReport([&](bool locked) { reported.push_back(locked); });

        manager.LockCounted();
        // Stops the test here if nothing was reported, as `back` on an empty vector is undefined.
        ASSERT_FALSE(reported.empty());
        EXPECT_TRUE(reported.back());
        EXPECT_TRUE(popups.open[Manager::LockSymbol]);
        // The value follows the lock only where the project has it. In the other pass it keeps its
        // initial false while the report still says locked.
        EXPECT_EQ(projectHasIt, values.touchLocked->AsBool());
        EXPECT_TRUE(manager.ReleaseCounted());
        EXPECT_FALSE(reported.back());
        EXPECT_FALSE(values.touchLocked->AsBool());
    }
}
