/*
 * Drives the runner's input media in its three modes over a headless window and a fake set of
 * services, and checks what single turns of the message loop do. A test posts raw messages into
 * the queue, takes turns with WaitForMessage, GetNextMessage or GetEvent, and then reads the
 * returned message or event, the counters of the fake and the recorded sleeps. Time comes from a
 * clock that stands still between sleeps and explicit advances, so limits can be checked to the
 * millisecond. The clock, the task queue and the lock holder are process-wide, so they are put
 * back after use.
 */
#include <runner/InputMedia.h>

#include <runner/RootVisualizationAbs.h>

#include <support/FakeRunnerServices.h>

#include <kit/GUITimer.h>
#include <platform/Clock.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>
#include <services/TaskQueue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

using Halyard::Test::FakeRunnerServices;
namespace M = Platform::Msg;

namespace {

// A process clock that moves only when slept on, and records every sleep.
class SleepRecordingClock final : public Platform::ClockAbs
{
public:
    uint32_t TickMs() override { return static_cast<uint32_t>(m_Ns.load() / 1'000'000); }
    int64_t MonotonicNs() override { return m_Ns.load(); }
    int64_t RealtimeNs() override { return m_Ns.load(); }
    void SleepMs(uint32_t ms) override
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Sleeps.push_back(ms);
        }
        // The time is atomic, so it is moved outside the lock; the mutex guards just the list of
        // sleeps.
        AdvanceMs(ms);
    }
    // Lets time pass without recording a sleep, so that the sleep lists hold only what the tested
    // code asked for.
    void AdvanceMs(int64_t ms) { m_Ns += ms * 1'000'000; }
    // Hands over the sleeps since the last call and leaves the list empty, so each check sees only
    // the step before it.
    std::vector<uint32_t> TakeSleeps()
    {
        std::lock_guard lock(m_Mutex);
        return std::exchange(m_Sleeps, {});
    }

private:
    // Starts at 100000 ms, not at zero, so a time stamp of 0 reads as 100 s ago and not as now.
    std::atomic<int64_t> m_Ns{int64_t{100000} * 1'000'000};
    std::mutex m_Mutex;
    std::vector<uint32_t> m_Sleeps;
};

class InputMediaTest : public ::testing::Test
{
protected:
    InputMediaTest()
        : window(Platform::Gui::CreateHeadlessWindow(queue, {"test", 320, 240, true, false}))
    {
        // The clock is installed after the members are built; creating the window still runs on
        // the clock set before.
        Platform::SetClock(&clock);
    }
    ~InputMediaTest() override
    {
        // The queue is a singleton and the tests post tasks that refer to their own locals, so a
        // task left over must not live on into the next test.
        Tiller::Utility::TaskQueue::Destroy();
        // The process would otherwise keep a pointer to the clock member, which dies right after
        // this body.
        Platform::SetClock(nullptr);
    }

    // Addresses the message to the fixture's window; it waits in the queue until a turn of a media
    // or a direct Peek takes it out.
    void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        queue.Post(window->Handle(), message, wParam, lParam);
    }
    static intptr_t At(int x, int y) { return Platform::MakePointParam(x, y); }

    // The types of the events of `turns` turns, none included as -1.
    template <class Media> std::vector<int> Events(Media& media, int turns)
    {
        std::vector<int> types;
        for (int i = 0; i < turns; ++i) {
            // A wait of 0 lets a turn without input come back at once with a null event.
            auto event = media.GetEvent(0);
            types.push_back(event ? int(event->GetType()) : -1);
        }
        return types;
    }

    SleepRecordingClock clock;
    // Must stand above the window, which is created with a reference to it and, as the later
    // member, is destroyed first.
    Platform::MessageQueue queue;
    std::unique_ptr<Platform::Gui::RuntimeWindowAbs> window;
    FakeRunnerServices services;
};

} // namespace

// Checks the limits on both sides: above 50 ms a timer message ends the wait, below that at most
// one sleep of 10 ms is made. The two implementations differ at exactly 20 ms, where ModelGUI
// still sleeps and the kit's own version does not.
TEST_F(InputMediaTest, TheWaitDependsOnItsLength)
{
    ET::ModelGUI gui(services, *window);
    const struct
    {
        uint32_t wait;
        bool timer;
        std::vector<uint32_t> guiSleeps;
        std::vector<uint32_t> kitSleeps;
    } cases[] = {
        {51, true, {}, {}},    {50, false, {10}, {10}}, {21, false, {10}, {10}},
        {20, false, {10}, {}}, {19, false, {}, {}},
    };
    for (const auto& c : cases) {
        Platform::Message msg;
        const bool own = gui.WaitForMessage(msg, c.wait);
        // Taken right after the call, also in the timer case where they are not compared, so they
        // cannot leak into the kit's list below.
        const std::vector<uint32_t> ownSleeps = clock.TakeSleeps();
        EXPECT_EQ(c.timer, own) << c.wait;
        if (c.timer) {
            EXPECT_EQ(M::Timer, msg.message);
            EXPECT_EQ(CGUIInputWindows::WAIT_TIMER_ID, msg.wParam);
        } else {
            EXPECT_EQ(c.guiSleeps, ownSleeps) << c.wait;
        }
        // The qualified name calls the kit's own version instead of the one ModelGUI provides.
        const bool kit = gui.CGUIInputWindows::GetNextMessage(msg, c.wait);
        const std::vector<uint32_t> kitSleeps = clock.TakeSleeps();
        EXPECT_EQ(c.timer, kit) << c.wait;
        if (!c.timer) {
            EXPECT_EQ(c.kitSleeps, kitSleeps) << c.wait;
        }
    }
}

// Of the two equal touch messages only the first becomes a release. It carries the place of the
// press, (10, 20), not that of the touch, (90, 90), and no button in wParam. With the press
// closed, the second touch comes through unchanged.
TEST_F(InputMediaTest, ATouchLiftAfterAPressIsThatPressesRelease)
{
    ET::ModelGUI gui(services, *window);
    Post(M::LButtonDown, Platform::MouseKey::Left, At(10, 20));
    Post(M::Touch, 2, At(90, 90));
    Post(M::Touch, 2, At(90, 90));
    Platform::Message msg;
    ASSERT_TRUE(gui.WaitForMessage(msg, 100));
    EXPECT_EQ(M::LButtonDown, msg.message);
    ASSERT_TRUE(gui.WaitForMessage(msg, 100));
    EXPECT_EQ(M::LButtonUp, msg.message);
    EXPECT_EQ(At(10, 20), msg.lParam);
    EXPECT_EQ(0u, msg.wParam);
    ASSERT_TRUE(gui.WaitForMessage(msg, 100));
    EXPECT_EQ(M::Touch, msg.message);
    EXPECT_EQ(At(90, 90), msg.lParam);
}

// Nothing has run before the first turn, so each tick is due at once whatever its period. Every
// mode gets its own fake, which keeps the counts apart.
TEST_F(InputMediaTest, EveryTickRunsInTheFirstTurn)
{
    int tasks = 0;
    // The task is posted before any media exists; it is the turn that runs it.
    Tiller::Utility::TaskQueue::Instance().Post([&] { ++tasks; });
    {
        ET::ModelGUI gui(services, *window);
        Platform::Message msg;
        gui.GetNextMessage(msg, 0);
        EXPECT_EQ(1, services.scriptCycles);
        EXPECT_EQ(1, services.logFlushes);
        EXPECT_EQ(1, services.resourceRefreshes);
        EXPECT_EQ(1, services.persistedSaves);
        EXPECT_EQ(1, services.deferredDispatches);
        EXPECT_EQ(1, tasks);
    }
    {
        // Every turn of a short wait sleeps 1 ms when idle: the script cycle comes 100 ms on.
        FakeRunnerServices daemon;
        ET::ModelNoGUI model(daemon, *window);
        Platform::Message msg;
        model.GetNextMessage(msg, 0);
        // With the 1 ms sleep of each idle turn, the second turn comes 99 ms after the first, too
        // early for the script cycle, and the third comes at 100 ms. The log flush has a longer
        // period and stays at one.
        clock.AdvanceMs(98);
        model.GetNextMessage(msg, 0);
        EXPECT_EQ(1, daemon.scriptCycles);
        model.GetNextMessage(msg, 0);
        EXPECT_EQ(2, daemon.scriptCycles);
        EXPECT_EQ(1, daemon.logFlushes);
    }
    FakeRunnerServices web;
    ET::ModelWeb model(web, *window);
    Platform::Message msg;
    model.GetNextMessage(msg, 0);
    EXPECT_EQ(1, web.logFlushes);
    EXPECT_EQ(0, web.persistedSaves); // no 10 s tick in the web-server process
}

// The wait starts at 100 ms, drops to 10 ms while prefetch work is left and then follows the wait
// the kit asks for, up to 100 ms. With two pieces of work, the turns asking for 80, 80, 80 and 500
// ms give 10, 10, 80 and 100.
TEST_F(InputMediaTest, TheNextWaitFollowsThePrefetchAndTheKitsWish)
{
    services.prefetchWork = 2;
    ET::ModelGUI gui(services, *window);
    EXPECT_EQ(100u, gui.GetNextWait());
    Platform::Message msg;
    gui.GetNextMessage(msg, 80); // the first wait: timer 666 ends it
    EXPECT_EQ(10u, gui.GetNextWait());
    gui.GetNextMessage(msg, 80);
    EXPECT_EQ(10u, gui.GetNextWait());
    gui.GetNextMessage(msg, 80);
    EXPECT_EQ(80u, gui.GetNextWait());
    gui.GetNextMessage(msg, 500);
    EXPECT_EQ(100u, gui.GetNextWait());
    // A message other than a timer keeps the wait.
    Post(M::KeyDown, 'A');
    ASSERT_TRUE(gui.GetNextMessage(msg, 30));
    EXPECT_EQ(M::KeyDown, msg.message);
    EXPECT_EQ(100u, gui.GetNextWait());
    // Five turns were made but four steps are expected: the turn that returned the key press takes
    // none.
    EXPECT_EQ(4, services.prefetchSteps);

    // Prefetching waits for the data sync when asked to.
    FakeRunnerServices waiting;
    waiting.prefetchAfterDataSync = true;
    waiting.dataSyncDone = false;
    waiting.prefetchWork = 5;
    ET::ModelGUI later(waiting, *window);
    // There are five pieces of work, but as long as the data sync is not done no turn may touch
    // them.
    later.GetNextMessage(msg, 0);
    later.GetNextMessage(msg, 0);
    EXPECT_EQ(0, waiting.prefetchSteps);
}

// A wait of 100 ms would end with a timer message in ModelGUI. Cut to 25 ms it falls into the
// range of the single 10 ms sleep, so the turn returns without a message.
TEST_F(InputMediaTest, TheWebServerCapsTheWaitAt25Milliseconds)
{
    ET::ModelWeb web(services, *window);
    Platform::Message msg;
    // Throws away whatever was recorded before the turn under test.
    clock.TakeSleeps();
    EXPECT_FALSE(web.GetNextMessage(msg, 100));
    EXPECT_EQ(std::vector<uint32_t>{10}, clock.TakeSleeps());
}

// Blocks are counted, but the window is enabled again at the first release, while one block is
// still held. Pending mouse input is removed when the count reaches zero.
TEST_F(InputMediaTest, NestedBlocksEnableTheWindowAtEveryReleaseAndDropInputAtTheLast)
{
    ET::ModelGUI gui(services, *window);
    InputLockToken outer = gui.Block();
    InputLockToken inner = gui.Block();
    EXPECT_FALSE(window->IsEnabled());
    Post(M::LButtonDown, 1, At(5, 5));
    Post(M::KeyDown, 'A');
    // Puts the releases at a later tick than the two posted messages.
    clock.AdvanceMs(1);
    inner.Release();
    EXPECT_TRUE(window->IsEnabled());
    EXPECT_EQ(1u, gui.BlockCount());
    inner.Release(); // twice: nothing
    EXPECT_EQ(1u, gui.BlockCount());
    outer.Release();
    EXPECT_EQ(0u, gui.BlockCount());
    Platform::Message msg;
    // Reads the queue directly, because a turn of the media could itself drop or translate
    // messages.
    ASSERT_TRUE(queue.Peek(msg, 0, 0, 0, Platform::PeekMode::Remove));
    EXPECT_EQ(M::KeyDown, msg.message); // the press went, the key stays
    EXPECT_FALSE(queue.Peek(msg, 0, 0, 0, Platform::PeekMode::Remove));
}

// A blocked turn still runs the script cycle but holds back the log flush, the deferred dispatches
// and the posted tasks. These are only delayed: the first turn after the block runs the task.
TEST_F(InputMediaTest, WhileBlockedMouseInputIsDroppedAndTheTicksWait)
{
    ET::ModelGUI gui(services, *window);
    int tasks = 0;
    Tiller::Utility::TaskQueue::Instance().Post([&] { ++tasks; });
    {
        InputLockToken block = gui.Block();
        Post(M::MouseMove, 0, At(1, 1));
        Post(M::LButtonDown, 1, At(1, 1));
        Platform::Message msg;
        EXPECT_FALSE(gui.GetNextMessage(msg, 0));
        EXPECT_EQ(1, services.scriptCycles);
        EXPECT_EQ(0, services.logFlushes);
        EXPECT_EQ(0, services.deferredDispatches);
        EXPECT_EQ(0, tasks);
    }
    Platform::Message msg;
    gui.GetNextMessage(msg, 0);
    EXPECT_EQ(1, tasks);
}

TEST_F(InputMediaTest, ABlockEndsWithItsTokenOnAnExceptionAndAfterTheSafetyTime)
{
    ET::ModelGUI gui(services, *window);
    // The token's destructor gives the block back during stack unwinding, before the handler is
    // entered.
    try {
        InputLockToken block = gui.Block();
        throw std::runtime_error("screen change failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(0u, gui.BlockCount());
    EXPECT_TRUE(window->IsEnabled());

    // A token handed on (to a deferred script, say) keeps the block.
    InputLockToken moved;
    {
        InputLockToken block = gui.Block();
        // The moved-from token no longer owns the block, so its destructor at the end of this
        // scope must not lower the count.
        moved = std::move(block);
    }
    EXPECT_EQ(1u, gui.BlockCount());
    // The argument marks a block that the safety time does not end.
    InputLockToken shutdown = gui.Block(true);
    Platform::Message msg;
    // Both blocks were taken at the same tick. The first turn ends 9999 ms later and the second
    // 10000 ms later, when the ordinary block is ended by force.
    clock.AdvanceMs(9998); // each idle turn sleeps 1 ms
    gui.GetNextMessage(msg, 0);
    EXPECT_EQ(2u, gui.BlockCount());
    gui.GetNextMessage(msg, 0);
    EXPECT_EQ(1u, gui.BlockCount()); // only the shut-down's own block stays
    // The block of this token is already gone, so releasing it late must not take the shut-down's
    // block instead.
    moved.Release();
    EXPECT_EQ(1u, gui.BlockCount());
}

// The second press comes 400 ms after the first click. A shift of 10 and 5 pixels still counts as
// the same place and gives a double click; a shift of 30 pixels gives an ordinary press.
TEST_F(InputMediaTest, TwoPressesCloseInPlaceAndTimeMakeADoubleClick)
{
    ET::ModelGUI gui(services, *window);
    const struct
    {
        int secondX, secondY;
        int secondType;
    } cases[] = {{110, 95, ET_LBUTTONDBLCLK}, {130, 100, ET_LBUTTONDOWN}};
    for (const auto& c : cases) {
        Post(M::LButtonDown, Platform::MouseKey::Left, At(100, 100));
        Post(M::LButtonUp, 0, At(100, 100));
        EXPECT_EQ((std::vector<int>{ET_LBUTTONDOWN, ET_LBUTTONUP}), Events(gui, 2));
        clock.AdvanceMs(400);
        Post(M::LButtonDown, Platform::MouseKey::Left, At(c.secondX, c.secondY));
        auto event = gui.GetEvent(0);
        // Stops the test here, since the event is dereferenced below.
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(c.secondType, event->GetType()) << c.secondX;
        const auto& mouse = static_cast<const CGUIMouseEvent&>(*event);
        EXPECT_EQ(c.secondX, int(mouse.GetX()));
        EXPECT_EQ(c.secondY, int(mouse.GetY()));
        Post(M::LButtonUp, 0, At(c.secondX, c.secondY));
        Events(gui, 1);
        // Lets enough time pass that the first press of the next case does not pair with this one.
        clock.AdvanceMs(1000);
    }
    // The pointer position went to system values 133 and 134, (-1, -1) on every release.
    ASSERT_GE(services.pointer.size(), 2u);
    EXPECT_EQ((std::pair<int32_t, int32_t>{100, 100}), services.pointer[0]);
    EXPECT_EQ((std::pair<int32_t, int32_t>{-1, -1}), services.pointer[1]);
}

// 40 turns of 50 ms hold the button for two seconds, and the long press must come once and not
// repeat. Moving away cancels it and leaves only the move event.
TEST_F(InputMediaTest, APressHeldInPlaceGivesOneLongPress)
{
    ET::ModelGUI gui(services, *window);
    // Turns of 50 ms for two seconds; the type of every event and when it came.
    const auto run = [&](int turns) {
        std::vector<std::pair<int, uint32_t>> events;
        for (int i = 0; i < turns; ++i) {
            // The time is read after the turn, so it includes the turn's own sleep.
            if (auto event = gui.GetEvent(0))
                events.emplace_back(event->GetType(), clock.TickMs());
            clock.AdvanceMs(50);
        }
        return events;
    };
    const uint32_t pressed = clock.TickMs();
    Post(M::LButtonDown, Platform::MouseKey::Left, At(50, 50));
    const auto held = run(40);
    ASSERT_EQ(2u, held.size());
    EXPECT_EQ(ET_LBUTTONDOWN, held[0].first);
    EXPECT_EQ(ET_LONGPRESS, held[1].first);
    EXPECT_GE(held[1].second - pressed, services.longPressTime);
    Post(M::LButtonUp, 0, At(50, 50));
    // at() throws when no event came, which fails the test instead of reading past the end.
    EXPECT_EQ(ET_LBUTTONUP, run(1).at(0).first);

    // Moved 20 pixels away before the time: no long press.
    Post(M::LButtonDown, Platform::MouseKey::Left, At(50, 50));
    Post(M::MouseMove, Platform::MouseKey::Left, At(70, 50));
    const auto moved = run(40);
    ASSERT_EQ(2u, moved.size());
    EXPECT_EQ(ET_LBUTTONDOWN, moved[0].first);
    EXPECT_EQ(ET_MOUSEMOVE_ARMED, moved[1].first);
}

// A gesture message arrives as a user event that carries its lParam. A touch gives no event, and
// neither does a key press while the touch manager takes the input; that one is counted as a drop.
TEST_F(InputMediaTest, GesturesAndTouchesAndTheTouchManager)
{
    ET::ModelGUI gui(services, *window);
    Post(ET::InputMediaBase::GestureMessage(), 0, 0x1234);
    Post(M::Touch, 1, At(3, 3));
    auto gesture = gui.GetEvent(0);
    ASSERT_NE(nullptr, gesture);
    // The type is checked before the cast below, which relies on it.
    ASSERT_EQ(ET_USER, gesture->GetType());
    EXPECT_EQ(0x1234, static_cast<const CGUIUserEvent&>(*gesture).GetValue());
    EXPECT_EQ(nullptr, gui.GetEvent(0)); // a touch is the window procedure's

    services.touchTakesInput = true;
    Post(M::KeyDown, 'A');
    EXPECT_EQ(nullptr, gui.GetEvent(0));
    EXPECT_EQ(1, services.touchDrops);
}

// Creating a second media must replace neither the kit's instance nor the lock holder, so a block
// taken through the holder goes to the first one.
TEST_F(InputMediaTest, TheFirstMediaCreatedHoldsTheProcessWideLock)
{
    // The holder is process-wide and may still be filled from earlier code; a filled holder would
    // keep the first media here from taking the place.
    InputLockHolder::Clear();
    auto first = ET::CreateInputMedia(ET::Mode::NoGui, services, *window);
    auto second = ET::CreateInputMedia(ET::Mode::WebServer, services, *window);
    EXPECT_EQ(first.get(), CGUIInputWindows::Instance());
    ASSERT_EQ(first, InputLockHolder::Get());
    {
        InputLockToken token = InputLockHolder::Get()->Block();
        EXPECT_FALSE(window->IsEnabled());
    }
    EXPECT_TRUE(window->IsEnabled());
    // The media works on the fixture's window and services, so the holder must not keep it beyond
    // this test.
    InputLockHolder::Clear();
}
