// The system-message banner: messages in turn for a full display time each, taps and holds, the
// removal through the deferred calls and a new message racing it, the replaced screen content
// and the fatal error dialog of a shut-down message.
#include "ButtonFixture.h"

#include <controls/Dialogs.h>
#include <controls/SystemMessageBanner.h>
#include <controls/SystemMessageDisplay.h>
#include <controls/TextObject.h>
#include <services/DeferredCallQueue.h>

#include <kit/GUICommand.h>

#include <atomic>
#include <thread>

namespace Halyard::Test {
namespace {

using Tiller::Utility::DeferredCallQueue;

std::vector<std::pair<int, void*>> g_Restored;

void RecordRestore(void* screen, int handler)
{
    g_Restored.emplace_back(handler, screen);
}

class SystemMessageBannerTest : public ButtonTest
{
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        g_Restored.clear();
        SystemMessageView::Destroy();
        table.SetDisplayTime(3);
        table.Set(1, {-1, SystemMessageTable::Entry::ListEntry});
        SystemMessageView::Services viewServices;
        viewServices.table = [this] { return &table; };
        View().SetServices(viewServices);
        DeferredCallQueue::HandlerTable handlers = DeferredCallQueue::DefaultHandlers();
        handlers[Controls::SystemMessageBanner::RemovalHandler] =
            &Controls::SystemMessageBanner::RunRemoval;
        // The argument says which restoring ran.
        handlers[Controls::OverlayGuard::RestoreVideoHandler] = [](void* screen, int) {
            RecordRestore(screen, Controls::OverlayGuard::RestoreVideoHandler);
        };
        handlers[Controls::OverlayGuard::RestoreContentHandler] = [](void* screen, int) {
            RecordRestore(screen, Controls::OverlayGuard::RestoreContentHandler);
        };
        calls = std::make_unique<DeferredCallQueue>([] { return true; }, handlers);
        display = std::make_unique<Controls::KitSystemMessageDisplay>(root, calls.get());
        View().Init(display.get(), -1, 12, 0);
    }
    void TearDown() override
    {
        display.reset();
        calls.reset();
        SystemMessageView::Destroy();
        ButtonTest::TearDown();
    }

    static SystemMessageView& View() { return SystemMessageView::Instance(); }
    static void Post(const std::string& text, bool informational = false,
                     SystemMessage::Action action = SystemMessage::Action::Continue)
    {
        View().Post(1, text, informational, action);
    }
    // One pass of the main loop: the kit's commands, then the deferred calls.
    void RunLoop()
    {
        CGUICommandHandler::Instance().Execute();
        calls->Dispatch();
    }
    Controls::SystemMessageBanner* Banner() const { return display->GetBanner(); }
    std::string Shown() const { return Banner() != nullptr ? Banner()->GetText() : "(none)"; }
    // Runs the timers and, after each step, the main loop.
    void RunFor(uint32_t ms)
    {
        RunTimersFor(ms, [this] { RunLoop(); });
    }
    void Tap()
    {
        Down(400, 240);
        Up(400, 240);
        RunLoop();
    }

    SystemMessageTable table;
    std::unique_ptr<DeferredCallQueue> calls;
    std::unique_ptr<Controls::KitSystemMessageDisplay> display;
};

TEST_F(SystemMessageBannerTest, ShowsWaitingMessagesInTurnEachForAFullDisplayTime)
{
    Post("first", true);
    Post("second");
    Post("third");
    EXPECT_EQ(nullptr, Banner()) << "the banner is made on the GUI thread";
    RunLoop();
    ASSERT_NE(nullptr, Banner());
    EXPECT_EQ("first", Shown());
    EXPECT_TRUE(Banner()->IsInformational());
    EXPECT_EQ(1u, root.GetNumberOfChildren());

    // Across the parent's width, 4 x the font size high, in the middle; the text inset by 4.
    EXPECT_EQ(CGUIRect(0, 216, 800, 264), Banner()->GetAbsRect());
    EXPECT_EQ(792, Banner()->GetTextObject().GetWidth());
    EXPECT_EQ(40, Banner()->GetTextObject().GetHeight());

    RunFor(2999);
    EXPECT_EQ("first", Shown());
    RunFor(1);
    EXPECT_EQ("second", Shown());
    EXPECT_FALSE(Banner()->IsInformational());
    RunFor(2999);
    EXPECT_EQ("second", Shown());
    RunFor(1);
    EXPECT_EQ("third", Shown());
    RunFor(3000);
    EXPECT_EQ(nullptr, Banner()) << "removed after the last message";
    EXPECT_EQ(0u, root.GetNumberOfChildren());
    EXPECT_EQ(0u, View().GetPendingCount());
    EXPECT_EQ(3u, View().GetEntryCount()) << "every shown message entered the list";
    calls->Dispatch(); // the restoring that the removal queued
    EXPECT_EQ((std::vector<std::pair<int, void*>>{{6, nullptr}, {7, nullptr}}), g_Restored)
        << "the banner's end restores the front screen";
}

TEST_F(SystemMessageBannerTest, DisplayTimesAbove65SecondsLastTheirFullLength)
{
    table.SetDisplayTime(70);
    Post("long");
    Post("next");
    RunLoop();
    ASSERT_NE(nullptr, Banner());
    EXPECT_EQ(70'000u, Banner()->GetDisplayTimeMs());
    RunFor(69'999);
    EXPECT_EQ("long", Shown());
    RunFor(1);
    EXPECT_EQ("next", Shown());
}

TEST_F(SystemMessageBannerTest, ATapMovesOnAtOnceAndHoldingKeepsTheMessage)
{
    Post("first");
    Post("second");
    Post("third");
    RunLoop();
    RunFor(1000);
    Tap();
    EXPECT_EQ("second", Shown());

    // Held past the display time: the message stays; the release moves on at once.
    Down(400, 240);
    EXPECT_TRUE(Banner()->IsPressed());
    RunFor(10'000);
    EXPECT_EQ("second", Shown());
    Up(10, 10); // released outside the banner: a button-up, not a click
    RunLoop();
    EXPECT_EQ("third", Shown());
    EXPECT_FALSE(Banner()->IsPressed());

    // The third message got its full time from the release.
    RunFor(2999);
    EXPECT_EQ("third", Shown());
    Tap();
    EXPECT_EQ(nullptr, Banner()) << "a tap on the last message removes the banner";
}

TEST_F(SystemMessageBannerTest, AMessageArrivingBeforeTheRemovalRanReplacesTheBanner)
{
    Post("only");
    RunLoop();
    Controls::SystemMessageBanner* first = Banner();
    Down(400, 240);
    Up(400, 240);
    ASSERT_TRUE(first->IsRemovalPending());
    // The queue is empty again, so this message brings a new banner, and the old one's queued
    // removal must never reach it once it is destroyed.
    Post("late");
    CGUICommandHandler::Instance().Execute();
    ASSERT_NE(nullptr, Banner());
    EXPECT_NE(first, Banner());
    EXPECT_EQ("late", Shown());
    calls->Dispatch();
    ASSERT_NE(nullptr, Banner());
    EXPECT_EQ(1u, root.GetNumberOfChildren());
    RunFor(3000);
    EXPECT_EQ(nullptr, Banner());
}

TEST_F(SystemMessageBannerTest, ReplacedContentEndsTheBannerWithoutRestoring)
{
    Post("first");
    Post("second");
    RunLoop();
    View().ReplaceContent();
    EXPECT_TRUE(Banner()->GetOverlayGuard().IsDetached());
    EXPECT_EQ(0u, View().GetPendingCount());
    RunLoop();
    EXPECT_EQ(nullptr, Banner());
    calls->Dispatch();
    EXPECT_TRUE(g_Restored.empty());
}

TEST_F(SystemMessageBannerTest, WithoutTheRemovalHandlerTheKitCommandRemovesIt)
{
    display.reset();
    display = std::make_unique<Controls::KitSystemMessageDisplay>(root, nullptr);
    View().Init(display.get(), -1, 12, 0);
    Post("only");
    CGUICommandHandler::Instance().Execute();
    Tap();
    EXPECT_EQ(nullptr, Banner());
    EXPECT_EQ(0u, root.GetNumberOfChildren());
}

TEST_F(SystemMessageBannerTest, MoreThanTwentyWaitingMessagesShowTheFirstTwenty)
{
    for (int i = 0; i < 25; ++i)
        Post("message " + std::to_string(i));
    RunLoop();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ("message " + std::to_string(i), Shown());
        Tap();
    }
    EXPECT_EQ(nullptr, Banner());
}

TEST_F(SystemMessageBannerTest, MessagesFromManyThreadsWhileTheBannerMovesOnAllSettle)
{
    std::atomic<bool> posting = true;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                Post("thread " + std::to_string(t) + " message " + std::to_string(i), i % 2 == 0);
        });
    std::thread joiner([&] {
        for (auto& poster : posters)
            poster.join();
        posting = false;
    });
    // The GUI thread keeps tapping whatever banner is up while the messages arrive.
    int shown = 0;
    while (posting || Banner() != nullptr || View().GetPendingCount() != 0) {
        RunLoop();
        if (Banner() != nullptr) {
            ++shown;
            Tap();
        }
    }
    joiner.join();
    RunLoop();
    EXPECT_EQ(nullptr, Banner());
    EXPECT_EQ(0u, View().GetPendingCount());
    EXPECT_EQ(0u, root.GetNumberOfChildren());
    EXPECT_GT(shown, 0);
}

TEST_F(SystemMessageBannerTest, TheRootDeletingItsChildrenTakesTheBannerAlong)
{
    Post("first");
    Post("second");
    RunLoop();
    root.RemoveAllObjects();
    EXPECT_EQ(nullptr, Banner());
    View().ReplaceContent();
    display.reset(); // must not delete the banner again
}

TEST_F(SystemMessageBannerTest, AShutDownMessageOpensOneFatalErrorDialog)
{
    Post("first");
    RunLoop();
    Post("broken", false, SystemMessage::Action::ShutDown);
    Post("again", false, SystemMessage::Action::ShutDown);
    RunLoop();
    Controls::FatalErrorDialog* dialog = display->GetFatalErrorDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("broken", dialog->GetText());
    EXPECT_EQ(nullptr, Banner()) << "the banner moved on to its removal";
    EXPECT_EQ(1u, root.GetNumberOfChildren());
}

TEST_F(SystemMessageBannerTest, CommandsQueuedForADestroyedDisplayDoNothing)
{
    Post("first");
    display.reset();
    View().Init(nullptr, -1, 12, 0);
    RunLoop();
    EXPECT_EQ(0u, root.GetNumberOfChildren());
}

} // namespace
} // namespace Halyard::Test
