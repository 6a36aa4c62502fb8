// The kit's input media: message translation, double click and long press by the injected
// clock, the kit's wait, and quitting.
#include "KitHarness.h"

#include <gtest/gtest.h>

using namespace KitTest;
namespace Msg = Platform::Msg;

namespace {

// Each test gets a fresh harness, so press state and clock start anew. Tests calling Translate or
// TypeOf feed the translator directly; those using Press, Post or RunFor go through the queue and
// the loop, where objects react too.
class InputWindows : public ::testing::Test
{
protected:
    Harness h;

    // Translates one message at the current time.
    std::unique_ptr<CGUIEvent> Translate(uint32_t message, int x, int y, uintptr_t wParam = 0)
    {
        // The message is stamped from the manual clock, so only AdvanceMs between two calls puts
        // time between two presses.
        Platform::Message msg{ScriptedInput::Window, message, wParam,
                              Platform::MakePointParam(x, y), h.clock.TickMs()};
        return h.input.TranslateEvent(msg);
    }
    // A message without an event gives -1, so a comparison fails instead of dereferencing null.
    // The translation still changes the press state, which is why some callers ignore the result.
    EventType_t TypeOf(uint32_t message, int x, int y)
    {
        auto event = Translate(message, x, y);
        return event ? event->GetType() : EventType_t(-1);
    }
};

TEST_F(InputWindows, TranslatesWindowMessagesToKitEvents)
{
    struct Case
    {
        uint32_t message;
        uintptr_t wParam;
        EventType_t type;
    };
    // The order matters because all cases share one input: the move after the left press is
    // expected as armed, the move after the release as plain again. The wheel case packs -240 as
    // 0xFF10 into the high word; at 120 per notch that makes -2.
    const Case cases[] = {
        {Msg::MouseMove, 0, ET_MOUSEMOVE},
        {Msg::LButtonDown, Platform::MouseKey::Left, ET_LBUTTONDOWN},
        {Msg::MouseMove, Platform::MouseKey::Left, ET_MOUSEMOVE_ARMED},
        {Msg::LButtonUp, 0, ET_LBUTTONUP},
        {Msg::MouseMove, 0, ET_MOUSEMOVE},
        {Msg::RButtonDown, Platform::MouseKey::Right, ET_RBUTTONDOWN},
        {Msg::RButtonUp, 0, ET_RBUTTONUP},
        {Msg::MouseWheel, uintptr_t(uint16_t(-240)) << 16, ET_MOUSEWHEEL},
        {Msg::KeyDown, 0x25, ET_KEYDOWN},
        {Msg::KeyUp, 0x25, ET_KEYUP},
        {Msg::Char, U'ß', ET_CHAR},
    };
    for (const Case& c : cases) {
        h.clock.AdvanceMs(1000); // never a double click
        auto event = Translate(c.message, 300, -20, c.wParam);
        ASSERT_TRUE(event) << std::hex << c.message;
        EXPECT_EQ(event->GetType(), c.type) << std::hex << c.message;
        // Keyboard events fail this cast and skip the coordinate checks.
        if (auto* mouse = dynamic_cast<CGUIMouseEvent*>(event.get())) {
            EXPECT_EQ(mouse->GetX(), 300);
            EXPECT_EQ(mouse->GetY(), -20); // signed 16-bit coordinates
            if (c.type == ET_MOUSEWHEEL) {
                EXPECT_EQ(mouse->GetWheelDelta(), -2);
            }
        }
        if (c.type == ET_CHAR) {
            EXPECT_EQ(static_cast<CGUIKeyboardEvent&>(*event).GetCharacter(), U'ß');
        }
    }
    EXPECT_FALSE(Translate(Msg::Touch, 0, 0));
    EXPECT_FALSE(Translate(Msg::Timer, 0, 0));
}

TEST_F(InputWindows, PressStateIsKeptForTheRuntimesClickHandling)
{
    // The position and time must outlive the call, since they are read from the input afterwards
    // and not from the returned event.
    Translate(Msg::LButtonDown, 120, 80);
    EXPECT_TRUE(h.input.Armed());
    EXPECT_EQ(h.input.LastPressX(), 120);
    EXPECT_EQ(h.input.LastPressY(), 80);
    EXPECT_EQ(h.input.LastPressTime(), h.clock.TickMs());
    Translate(Msg::LButtonUp, 120, 80);
    EXPECT_FALSE(h.input.Armed());
}

TEST_F(InputWindows, DoubleClickByTimeAndDistance)
{
    // Double-click time 500 ms, distance 20 px.
    struct Case
    {
        const char* what;
        uint32_t gapMs;
        int x, y;
        EventType_t second;
    };
    // The first case stays under both limits with 400 ms and an offset of 10 and 5 px. The second
    // shows that the time limit is exclusive: exactly 500 ms is already too late. The third is
    // quick enough but 30 px away.
    const Case cases[] = {
        {"within time, near", 400, 110, 95, ET_LBUTTONDBLCLK},
        {"too late", 500, 100, 100, ET_LBUTTONDOWN},
        {"too far", 100, 130, 100, ET_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        // Five seconds keep the first press of a case from pairing with the last press of the case
        // before.
        h.clock.AdvanceMs(5000);
        EXPECT_EQ(TypeOf(Msg::LButtonDown, 100, 100), ET_LBUTTONDOWN) << c.what;
        TypeOf(Msg::LButtonUp, 100, 100);
        h.clock.AdvanceMs(c.gapMs);
        EXPECT_EQ(TypeOf(Msg::LButtonDown, c.x, c.y), c.second) << c.what;
        TypeOf(Msg::LButtonUp, c.x, c.y);
    }
    // A third quick press starts a new pair.
    h.clock.AdvanceMs(5000);
    TypeOf(Msg::LButtonDown, 100, 100);
    h.clock.AdvanceMs(100);
    EXPECT_EQ(TypeOf(Msg::LButtonDown, 100, 100), ET_LBUTTONDBLCLK);
    h.clock.AdvanceMs(100);
    // The double click used up the first two presses, so this one counts as a first press although
    // only 100 ms have passed.
    EXPECT_EQ(TypeOf(Msg::LButtonDown, 100, 100), ET_LBUTTONDOWN);
    // Clearing the time of the last press switches the kit's own double click off.
    h.clock.AdvanceMs(100);
    // The accessor returns a reference, so this overwrites the stored time. Without it the next
    // press, 100 ms after the third, would complete a pair.
    h.input.LastLeftPressTime() = 0;
    EXPECT_EQ(TypeOf(Msg::LButtonDown, 100, 100), ET_LBUTTONDOWN);
}

TEST_F(InputWindows, DoubleClickReachesTheObjectUnderThePointer)
{
    std::vector<std::string> log;
    new Probe(&h.root, CGUIRect(0, 0, 200, 200), "b", log);
    // Click() can't be used here: it advances the clock by 1000 ms, past the double-click time.
    // The second press comes 300 ms later and 5 px away, so DoDoubleClick replaces DoButtonDown,
    // while its release is still a click.
    h.Press(100, 100);
    h.Release(100, 100);
    h.clock.AdvanceMs(300);
    h.Press(105, 100);
    h.Release(105, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"b:down(100,100)", "b:click(100,100)",
                                             "b:double(105,100)", "b:click(105,100)"}));
}

TEST_F(InputWindows, LosingTheFocusOrThePointerEndsThePress)
{
    std::vector<std::string> log;
    new Probe(&h.root, CGUIRect(0, 0, 200, 200), "b", log);
    // Both messages must end the press with one button-up at (-1,-1), a position that is not the
    // pointer's. The later release then finds no pressed object and adds neither a click nor a
    // second button-up.
    for (const uint32_t message : {Msg::KillFocus, Msg::CaptureChanged}) {
        log.clear();
        h.Press(100, 100);
        h.Post(message, 0, 0);
        EXPECT_EQ(h.root.GetPressedObject(), nullptr);
        h.Release(100, 100);
        EXPECT_EQ(log, (std::vector<std::string>{"b:down(100,100)", "b:up(-1,-1)"}));
        // Keeps the press of the next round from becoming a double click.
        h.clock.AdvanceMs(1000);
    }
    // Without a press nothing happens.
    log.clear();
    h.Post(Msg::KillFocus, 0, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(InputWindows, LongPressOnceWhenHeldInPlace)
{
    std::vector<std::string> log;
    new Probe(&h.root, CGUIRect(0, 0, 400, 400), "b", log);
    h.Press(100, 100);
    // The press is 495 ms old here, just short of the 500 ms limit. The 10 ms after the move cross
    // it, and the further 1000 ms prove that the long press does not repeat. It reports the press
    // position (100,100), not the pointer's (115,110).
    h.RunFor(495);
    h.Move(115, 110); // still within 20 px
    EXPECT_EQ(log.back(), "b:drag(15,10)");
    h.RunFor(10);
    h.RunFor(1000);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:long(100,100)"), 1);
    h.Release(115, 110);

    // Moved 20 px or more before the time: no long press.
    log.clear();
    h.Press(100, 100);
    // Exactly 20 px already counts as moved, so the distance limit is exclusive.
    h.Move(120, 100);
    h.RunFor(1000);
    h.Release(120, 100);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:long(100,100)"), 0);

    // Released before the time: none either.
    log.clear();
    h.Press(100, 100);
    h.RunFor(300);
    h.Release(100, 100);
    h.RunFor(1000);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:long(100,100)"), 0);
}

TEST_F(InputWindows, LongPressTimeAndDistanceComeFromTheSettings)
{
    std::vector<std::string> log;
    new Probe(&h.root, CGUIRect(0, 0, 400, 400), "b", log);
    // The settings are changed in place before the press. A move of 4 px stays below the new
    // distance of 5, and 1195 ms stay below the new 1200; the next 10 ms reach 1205 and trigger
    // it.
    h.input.GetSettings().longPressTimeMs = 1200;
    h.input.GetSettings().longPressDistance = 5;
    h.Press(100, 100);
    h.Move(104, 100);
    h.RunFor(1195);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:long(100,100)"), 0);
    h.RunFor(10);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:long(100,100)"), 1);
    h.Release(104, 100);

    log.clear();
    h.Press(100, 100);
    h.Move(100, 95); // 5 px: no longer in place
    // Runs well past the 1200 ms, so only the distance can have prevented the long press.
    h.RunFor(1500);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:long(100,100)"), 0);
}

TEST_F(InputWindows, ArmedPressShortensTheWaitToTheLongPress)
{
    h.Press(10, 10);
    // 460 of the 500 ms are used up, which leaves 40 ms as the wait the loop asks for.
    // ScriptedInput records that wait without spending it.
    h.clock.AdvanceMs(460);
    h.Turn();
    EXPECT_EQ(h.input.Waits().back(), 40u); // below the loop's longest wait of 100 ms
}

TEST_F(InputWindows, QuitEndsTheLoopForGood)
{
    std::vector<std::string> log;
    new Probe(&h.root, CGUIRect(0, 0, 100, 100), "b", log);
    // Both messages are queued before the first turn, so the press is already waiting behind the
    // quit. The second turn must return false as well: the quit is remembered, not reported once.
    h.queue.Post(ScriptedInput::Window, Msg::Quit);
    h.queue.Post(ScriptedInput::Window, Msg::LButtonDown, 0, Platform::MakePointParam(5, 5));
    EXPECT_FALSE(h.Turn());
    EXPECT_FALSE(h.Turn());
    EXPECT_TRUE(log.empty()); // nothing is handled after the quit
}

TEST_F(InputWindows, CloseIsTheWindowProceduresDecision)
{
    // Without a procedure a close changes nothing: the kit quits only when told to.
    h.queue.Post(ScriptedInput::Window, Msg::Close);
    // The second turn would reveal a quit that takes effect one turn late.
    EXPECT_TRUE(h.Turn());
    EXPECT_TRUE(h.Turn());

    // A procedure that ignores it (a web-server window) keeps the loop running; one that runs
    // the ordered shutdown ends it with the kit's quit command.
    std::vector<uint32_t> seen;
    bool shutDown = false;
    // Returning true marks the message as taken. The close alone does not stop the loop; the quit
    // command does, and it has to be carried out within the same turn for the last Turn() to
    // return false.
    h.input.SetWindowProc([&](const Platform::Message& msg) {
        seen.push_back(msg.message);
        if (msg.message == Msg::Close && shutDown)
            CGUICommandHandler::Instance().AddCommand(std::make_shared<CGUIQuitCmd>());
        return msg.message == Msg::Close;
    });
    h.queue.Post(ScriptedInput::Window, Msg::Close);
    EXPECT_TRUE(h.Turn());
    shutDown = true;
    h.queue.Post(ScriptedInput::Window, Msg::Close);
    EXPECT_FALSE(h.Turn());
    EXPECT_EQ(seen, (std::vector<uint32_t>{Msg::Close, Msg::Close}));
}

TEST_F(InputWindows, PaintRedrawsTheWholeRootUnlessTheProcedureTookIt)
{
    std::vector<std::string> log;
    new Probe(&h.root, CGUIRect(0, 0, 100, 100), "a", log);
    new Probe(&h.root, CGUIRect(600, 300, 700, 400), "b", log);
    // Uses up the initial drawing while logging is still off, so that the next turn shows an idle
    // frame draws nothing.
    h.Turn(); // the first frame
    Probe::s_LogDraws = true;
    h.Turn();
    EXPECT_TRUE(log.empty());

    h.queue.Post(ScriptedInput::Window, Msg::Paint);
    h.Turn();
    // The two objects lie far apart, so seeing both drawn shows that the whole root was
    // invalidated.
    EXPECT_EQ(log, (std::vector<std::string>{"a:draw", "b:draw"}));

    log.clear();
    h.input.SetWindowProc([](const Platform::Message& msg) { return msg.message == Msg::Paint; });
    h.queue.Post(ScriptedInput::Window, Msg::Paint);
    h.Turn();
    // The flag is static and outlives the fixture; left set, it would put draw entries into the
    // logs of later tests.
    Probe::s_LogDraws = false;
    EXPECT_TRUE(log.empty());
}

TEST_F(InputWindows, TimerMessagesRunTheirProceduresFirst)
{
    // Two kinds of timer are compared: 10000 has its own procedure and must not reach the window
    // procedure, while 77 is a plain queue timer that must.
    std::vector<uintptr_t> ran, toProcedure;
    h.input.SetWindowProc([&](const Platform::Message& msg) {
        if (msg.message == Msg::Timer)
            toProcedure.push_back(msg.wParam);
        return false;
    });
    ASSERT_NE(h.input.GetTimers().SetTimer(ScriptedInput::Window, 10000, 0,
                                           [&](Platform::WindowHandle window, uintptr_t id) {
                                               ran.push_back(id);
                                               // The timer ends itself from inside its own
                                               // procedure, so the 20 ms run may record it only
                                               // once.
                                               h.input.GetTimers().KillTimer(window, id);
                                           }),
              0u);
    ASSERT_TRUE(h.queue.SetTimer(ScriptedInput::Window, 77, 10));
    h.RunFor(20);
    h.queue.KillTimer(ScriptedInput::Window, 77);
    EXPECT_EQ(ran, (std::vector<uintptr_t>{10000}));
    ASSERT_FALSE(toProcedure.empty());
    EXPECT_EQ(std::count(toProcedure.begin(), toProcedure.end(), 10000u), 0);
    EXPECT_EQ(toProcedure.front(), 77u);
}

// The kit's own wait (no scripted input): how long it sleeps or blocks.
class KitWait : public ::testing::Test
{
protected:
    // The declaration order matters: scoped refers to clock and input to queue, so each must be
    // built after what it uses and destroyed before it.
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped{clock};
    Platform::MessageQueue queue;
    CGUIInputWindows input{queue, 7};
};

TEST_F(KitWait, ShortWaitsSleepOrNotLongWaitsBlockInTheQueue)
{
    Platform::Message msg;
    clock.SetTickMs(1000);
    EXPECT_FALSE(input.GetNextMessage(msg, 20)); // no sleep at all
    EXPECT_EQ(clock.TickMs(), 1000u);
    // 50 ms is still a short wait, and the manual clock shows the sleep as 10 ms, not the full
    // wait. The next call uses 51, the first value over the limit.
    EXPECT_FALSE(input.GetNextMessage(msg, 50)); // sleeps 10 ms
    EXPECT_EQ(clock.TickMs(), 1010u);

    // Over 50 ms the queue is asked with the wait timer armed; a posted message returns at once.
    queue.Post(7, Msg::KeyDown, 0x41);
    ASSERT_TRUE(input.GetNextMessage(msg, 51));
    EXPECT_EQ(msg.message, Msg::KeyDown);
    // KillTimer returns false when no such timer exists, so this proves that the early return also
    // disarmed the wait timer.
    EXPECT_FALSE(queue.KillTimer(7, CGUIInputWindows::WAIT_TIMER_ID)); // not left armed
}

} // namespace
