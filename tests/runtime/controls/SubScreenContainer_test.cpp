// The sub-screen container: navigation without wrap-around, hiding navigation buttons, buttons
// linked before and gone after their container, hidden sub-screens, swipes, and the position
// kept for the previous-screen function.
#include "ControlFixture.h"
#include "support/FakeSubScreens.h"
#include "support/ManualClock.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/ScreenHistoryPositions.h>
#include <controls/SmallControls.h>
#include <controls/SubScreenContainer.h>

#include <controls/PreviousScreenStack.h>
#include <services/DeferredCallQueue.h>

#include <kit/GUI.h>

using namespace Halyard::Test;
using Controls::SubScreenContainer;
using Controls::SubScreenRecord;
using Tiller::Utility::DeferredCallQueue;

namespace {

// Runs a container of three 200 x 100 pages in a kit root, with fakes for the pages, the clock,
// the graphics and the kept positions. Make builds the container and takes it through the steps of
// a screen being shown. Settling and scrolling are deferred calls, so a test that changes a tag
// reports it with OnValueChanged and calls Dispatch before it checks. Buttons and containers find
// each other by container number in static tables, which are emptied after each test. While no
// page is hidden, page n starts at n x 200, and the expected scroll positions follow from that.
class SubScreenTest : public ControlTest
{
protected:
    // Shared by every container and button here, so a button registered under this number belongs
    // to whatever container the test makes.
    static constexpr uint32_t Number = 77;

    // Members are initialised before this body runs, so scopedClock is already in place when the
    // start time is set.
    SubScreenTest() { clock.SetTickMs(90'000); }
    void TearDown() override
    {
        // The kit objects go first, while the queue, the positions and the clock they were built
        // with still exist as members.
        root.RemoveAllObjects();
        // Both tables are static and outlive the fixture object. Since the tests reuse number 77,
        // an entry left behind would be picked up by the next test's container.
        SubScreenContainer::ClearRegistry();
        SubScreenContainer::ClearPendingButtons();
        ControlTest::TearDown();
    }
    static DeferredCallQueue::HandlerTable Handlers()
    {
        // The default table is kept and two entries are replaced: one settles the pages after a
        // change, the other scrolls to the current page. Dispatch reaches the container through
        // these two entries.
        auto table = DeferredCallQueue::DefaultHandlers();
        table[DeferredCallQueue::UpdateSubScreen] = &SubScreenContainer::SettleHandler;
        table[DeferredCallQueue::SwitchScrolling] = &SubScreenContainer::ScrollToCurrentHandler;
        return table;
    }
    // Swipe paging (mode 2), paging, hiding buttons, horizontal: three pages of 200 x 100.
    static constexpr uint8_t SwipeFlags = 0x02 | 0x10 | 0x40;

    // Builds a container ready for use, already settled and shown. Entry i of tags lists the tags
    // that hide page i while they are 1; a list shorter than three leaves the remaining pages
    // without conditions. Without kept, the fixture's own positions are used.
    SubScreenContainer* Make(uint8_t flags = SwipeFlags,
                             std::vector<std::vector<uint32_t>> tags = {}, uint32_t background = 0,
                             Controls::SubScreenPositionsAbs* kept = nullptr)
    {
        auto head = Controls::ItemHead::FromRect(100, 100, 300, 200, 0, 0);
        head.itemNumber = Number;
        SubScreenRecord record;
        record.flags = flags;
        record.background = background;
        auto* container = new SubScreenContainer(&host, &root, &calls,
                                                 kept != nullptr ? kept : &positions, head, record);
        // Each call refills groups, so after two calls they point to the pages of the later
        // container.
        for (size_t i = 0; i < 3; ++i) {
            std::vector<Controls::SubScreenCondition> conditions;
            if (i < tags.size())
                for (uint32_t tag : tags[i])
                    conditions.push_back({TagAt(tag), 1});
            groups[i] = new FakeSubScreenGroup(&host, 200, 100, conditions);
            container->AddObject(groups[i]);
        }
        // The order follows a screen being opened: measure, evaluate visibility, run what was
        // queued, then report the screen as shown. The second Dispatch runs what the shown step
        // queued, so callers start with an empty queue.
        container->UpdateScrollBars();
        container->EvaluateVisibility(true, nullptr);
        calls.Dispatch();
        container->ElementsScreenShown();
        calls.Dispatch();
        return container;
    }
    // Works before and after Make: with no container under the number yet, the button waits in the
    // pending table.
    CGUIObject* Button(uint16_t function)
    {
        auto* button = new CGUIObject(&root, 0, 0, 10, 10);
        SubScreenContainer::RegisterNavigationButton(Number, button, function);
        return button;
    }

    ManualClock clock;
    // Holds the clock by reference, so the clock must be declared before it.
    ScopedClock scopedClock{clock};
    ScopedRecordingGraphics graphics;
    CGUI root{0, 0, 800, 480};
    DeferredCallQueue calls{[] { return true; }, Handlers()};
    FakeSubScreenPositions positions;
    FakeSubScreenGroup* groups[3] = {};
};

} // namespace

// Walks pages 0, 1, 2 and back. Each move returns whether it happened, and the buttons that lead
// nowhere from the current page are invisible: prev and first on page 0, next and last on page 2.
TEST_F(SubScreenTest, NavigationStopsAtTheEndsAndHidesTheButtonsThere)
{
    // Read before their container: linked when it is made.
    CGUIObject* next = Button(SubScreenContainer::NextFunction);
    CGUIObject* prev = Button(SubScreenContainer::PrevFunction);
    CGUIObject* first = Button(SubScreenContainer::FirstFunction);
    CGUIObject* last = Button(SubScreenContainer::LastFunction);
    SubScreenContainer* container = Make();
    EXPECT_TRUE(groups[0]->isSubScreen);
    EXPECT_EQ(3u, container->GetVisibleCount());
    EXPECT_TRUE(prev->IsInvisible());
    EXPECT_TRUE(first->IsInvisible());
    EXPECT_FALSE(next->IsInvisible());

    EXPECT_FALSE(container->PrevSubScreen());
    EXPECT_TRUE(container->NextSubScreen());
    EXPECT_FLOAT_EQ(200, container->GetScrollPosition());
    EXPECT_FALSE(prev->IsInvisible());
    EXPECT_TRUE(container->NextSubScreen());
    EXPECT_EQ(2, container->GetCurrent());
    EXPECT_TRUE(next->IsInvisible());
    EXPECT_TRUE(last->IsInvisible());
    EXPECT_FALSE(container->NextSubScreen()); // no wrap-around
    EXPECT_EQ(2, container->GetCurrent());

    // Leaving the last page must bring the next button back, not just move the view.
    EXPECT_TRUE(container->GotoSubScreen(1));
    EXPECT_FALSE(next->IsInvisible());
    // Indices start at 0, so with three pages 2 is the highest that can be reached.
    EXPECT_FALSE(container->GotoSubScreen(3));
    EXPECT_TRUE(container->FirstSubScreen(true));
    EXPECT_TRUE(first->IsInvisible());
    EXPECT_FLOAT_EQ(0, container->GetScrollPosition());
    EXPECT_TRUE(container->LastSubScreen());
    // The last page is index 2 and starts at 2 x 200 = 400.
    EXPECT_FLOAT_EQ(400, container->GetScrollPosition());
    EXPECT_TRUE(container->PrevSubScreen());
    EXPECT_TRUE(container->PrevSubScreen());
    EXPECT_FALSE(container->PrevSubScreen());
}

// Covers both lifetimes: a linked button deleted before its container, and a container deleted
// before a button for it is registered.
TEST_F(SubScreenTest, ButtonsAndContainersThatAreGoneAreNotTouched)
{
    // A pop-up's buttons: the pop-up closes before the container is used again.
    CGUIObject* next = Button(SubScreenContainer::NextFunction);
    Button(4610); // not a navigation button
    SubScreenContainer* container = Make();
    // The container was linked to this button by Make. The second step below reaches the last
    // page, where next buttons are hidden, so a stale pointer would be used there.
    delete next;
    EXPECT_TRUE(container->NextSubScreen());
    EXPECT_TRUE(container->NextSubScreen()); // at the end: hides what is left
    // A button read for a container that is never made has no effect.
    auto* orphan = new CGUIObject(&root, 0, 0, 10, 10);
    SubScreenContainer::RegisterNavigationButton(Number + 1, orphan, 4608);
    EXPECT_FALSE(orphan->IsInvisible());

    // Deleting the container must also take it out of the registry, otherwise the registration
    // below would link the button to a deleted object.
    delete container;
    EXPECT_EQ(nullptr, SubScreenContainer::Find(Number));
    // A button registered after its container went waits like any other.
    SubScreenContainer::RegisterNavigationButton(Number, orphan, 4608);
    EXPECT_FALSE(orphan->IsInvisible());
}

// The tag is set before Make, so the container settles for the first time without a visible page.
// Each navigation call must then report false, even a direct jump to index 0.
TEST_F(SubScreenTest, EveryPageHiddenPassesTouchesThroughAndNavigatesNowhere)
{
    TagAt(1)->Set(int32_t{1});
    SubScreenContainer* container = Make(SwipeFlags, {{1}, {1}, {1}});
    EXPECT_EQ(0u, container->GetVisibleCount());
    // Holds because the background is 0 as well; the next test has the same hidden pages but a
    // colour.
    EXPECT_TRUE(container->IsPassThrough());
    EXPECT_FALSE(container->NextSubScreen());
    EXPECT_FALSE(container->PrevSubScreen());
    EXPECT_FALSE(container->FirstSubScreen(true));
    EXPECT_FALSE(container->LastSubScreen());
    EXPECT_FALSE(container->GotoSubScreen(0));

    // Showing one again brings it back.
    TagAt(1)->Set(int32_t{0});
    container->OnValueChanged(TagAt(1)->GetData());
    calls.Dispatch();
    EXPECT_EQ(3u, container->GetVisibleCount());
    EXPECT_FALSE(container->IsPassThrough());
}

// Same hidden pages as above, with a non-zero background: the container still has something to
// show, so it keeps the touches.
TEST_F(SubScreenTest, WithABackgroundColourTouchesStayEvenWithoutPages)
{
    TagAt(1)->Set(int32_t{1});
    SubScreenContainer* container = Make(SwipeFlags, {{1}, {1}, {1}}, 0xFF00FF00u);
    EXPECT_FALSE(container->IsPassThrough());
}

// The group controls of a screen file as pages: their geometry tags no longer move them, and
// their visibility tags (hidden while the tag is set) leave them out of the pages.
TEST_F(SubScreenTest, GroupControlsArePagesThatOnlyTheContainerPlaces)
{
    auto head = Controls::ItemHead::FromRect(100, 100, 300, 200, 0, 0);
    head.itemNumber = Number;
    SubScreenRecord record;
    record.flags = SwipeFlags;
    auto* container = new SubScreenContainer(&host, &root, &calls, &positions, head, record);
    Controls::GroupControl* pages[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        // Made without a parent and handed over by AddObject below, after the type and the block
        // are set.
        pages[i] = new Controls::GroupControl(nullptr, &host, 0, 0, 200, 100, 0);
        pages[i]->SetItemType(SubScreenContainer::SubScreenItemType);
        Controls::ControlBlock block;
        // This tag would normally drive the x position; the change to 55 below must leave the page
        // where the container put it.
        block.xTag = IdOf(2);
        block.visibilityTags[0] = IdOf(1);
        block.flags[0] = 0x80;
        // Both blocks name tag 1, but a count of 0 leaves it unused on page 0, so setting the tag
        // hides page 1 alone.
        block.visibilityCount = i == 1 ? 1 : 0;
        pages[i]->InitFromItem(false, block, {});
        container->AddObject(pages[i]);
    }
    container->UpdateScrollBars();
    container->EvaluateVisibility(true, nullptr);
    calls.Dispatch();
    container->ElementsScreenShown();
    calls.Dispatch();
    ASSERT_TRUE(pages[0]->IsSubScreen());
    EXPECT_EQ(2u, container->GetVisibleCount());

    // Read after the container has settled, so it is the position the container gave the page.
    const float x = pages[1]->GetRelXPos();
    Change(*pages[1], 2, 55);
    EXPECT_EQ(x, pages[1]->GetRelXPos());

    // The group hands its visibility tag over as a condition, where expected is the value that
    // hides the page. Setting tag 1 to 1 therefore takes the count from 2 to 1.
    const auto conditions = pages[1]->GetSubScreenConditions();
    ASSERT_EQ(1u, conditions.size());
    EXPECT_EQ(TagAt(1), conditions[0].tag);
    EXPECT_EQ(1, conditions[0].expected);
    TagAt(1)->Set(int32_t{1});
    container->OnValueChanged(TagAt(1)->GetData());
    calls.Dispatch();
    EXPECT_EQ(1u, container->GetVisibleCount());
}

// Page 1 starts at 200, so scrolling to 250 leaves it 50 pixels off while it stays current. The
// first step back only returns to 200; the second one changes to page 0.
TEST_F(SubScreenTest, PrevOnAPartlyScrolledPageRealignsItFirst)
{
    SubScreenContainer* container = Make(0x01 | 0x10); // free scrolling with paging
    ASSERT_TRUE(container->GotoSubScreen(1));
    container->ScrollTo(250, 0);
    EXPECT_TRUE(container->PrevSubScreen());
    EXPECT_EQ(1, container->GetCurrent());
    EXPECT_FLOAT_EQ(200, container->GetScrollPosition());
    EXPECT_TRUE(container->PrevSubScreen());
    EXPECT_EQ(0, container->GetCurrent());
}

TEST_F(SubScreenTest, HidingPagesKeepsTheOffsetFromTheCurrentOne)
{
    // Tag 4 hides page 0, tag 2 hides page 1, and page 2 is always visible.
    SubScreenContainer* container = Make(0x01, {{4}, {2}, {}}); // free scrolling
    ASSERT_TRUE(container->GotoSubScreen(1));
    container->ScrollTo(190, 0); // 10 pixels before the current page
    TagAt(2)->Set(int32_t{1});
    container->OnValueChanged(TagAt(2)->GetData());
    calls.Dispatch();
    // The page that takes the current place is shown with the same offset.
    EXPECT_EQ(2u, container->GetVisibleCount());
    // With page 1 gone, page 2 moves up to 200. The offset was 190 - 200 = -10, so the view stays
    // at 200 - 10 = 190.
    EXPECT_FLOAT_EQ(190, container->GetScrollPosition());
    EXPECT_FALSE(container->GotoSubScreen(1)); // hidden: not reachable
    // Indices count hidden pages too: page 2 keeps its index although it is now the second visible
    // one.
    EXPECT_TRUE(container->GotoSubScreen(2));

    // A page hidden before the current one moves the view with it.
    TagAt(2)->Set(int32_t{0});
    container->OnValueChanged(TagAt(2)->GetData());
    calls.Dispatch();
    ASSERT_TRUE(container->GotoSubScreen(1));
    container->ScrollTo(210, 0);
    TagAt(4)->Set(int32_t{1});
    container->OnValueChanged(TagAt(4)->GetData());
    calls.Dispatch();
    // The offset was 210 - 200 = 10. Without page 0, page 1 starts at 0, which gives 0 + 10.
    EXPECT_FLOAT_EQ(10, container->GetScrollPosition());
}

// DoDrag takes the movement first and then the new position. A drag to the left leads to the next
// page and one to the right leads back. The clock stands still except where the test advances it,
// so the other drags count as quick.
TEST_F(SubScreenTest, SwipesPageAndOldOrCrossingDragsDoNot)
{
    SubScreenContainer* container = Make();
    container->DoButtonDown(250, 150);
    EXPECT_TRUE(container->DoDrag(-30, 5, 220, 155));
    container->DoButtonUp(220, 155);
    EXPECT_EQ(1, container->GetCurrent());
    // Equal deltas are vertical: ignored on a horizontal container.
    container->DoDrag(-20, -20, 200, 130);
    container->DoButtonUp(200, 130);
    EXPECT_EQ(1, container->GetCurrent());
    // A finger that rested 100 ms is no swipe.
    container->DoDrag(-30, 0, 200, 130);
    clock.AdvanceMs(100);
    container->DoButtonUp(200, 130);
    EXPECT_EQ(1, container->GetCurrent());
    container->DoDrag(30, 0, 230, 130);
    // A click ends the drag just as a button-up does, so this swipe pages as well.
    container->DoClick(230, 130);
    EXPECT_EQ(0, container->GetCurrent());
}

TEST_F(SubScreenTest, ThePositionIsRestoredOnReturn)
{
    SubScreenContainer* container = Make();
    EXPECT_EQ(0, container->GetSlotIndex());
    ASSERT_TRUE(container->GotoSubScreen(2));
    // The position is written when the screen is hidden, not when the page changes.
    container->ElementsScreenHidden();
    ASSERT_EQ(1u, positions.slots.size());
    EXPECT_EQ(2, positions.slots[0].subScreen);
    EXPECT_EQ(400, positions.slots[0].scrollPosition);
    delete container;

    // Make now reads the saved slot instead of starting at page 0. Since it also refills groups,
    // the focus check below is about the new container's page.
    positions.returning = true;
    container = Make();
    EXPECT_EQ(2, container->GetCurrent());
    EXPECT_FLOAT_EQ(400, container->GetScrollPosition());
    EXPECT_EQ(groups[2], root.GetFocusedObject());
    delete container;

    // No slot left: the first page.
    container = Make();
    EXPECT_EQ(-1, container->GetSlotIndex());
    EXPECT_EQ(0, container->GetCurrent());
}

// The way the root visualization moves its stack: a forward change pushes the screen being left
// before it goes, the previous-screen function returns to it and pops.
TEST_F(SubScreenTest, TheScreenHistoryKeepsEachContainersPageForTheWayBack)
{
    PreviousScreenStack stack;
    Controls::ScreenHistoryPositions history(stack);
    SubScreenContainer* upper = Make(SwipeFlags, {}, 0, &history);
    SubScreenContainer* lower = Make(SwipeFlags, {}, 0, &history);
    EXPECT_EQ(1, lower->GetSlotIndex());
    ASSERT_TRUE(upper->GotoSubScreen(2));
    ASSERT_TRUE(lower->GotoSubScreen(1));

    // The push comes before the two hide calls, so pages 2 and 1 are kept in the entry for the
    // screen being left.
    stack.Push(10);
    upper->ElementsScreenHidden();
    lower->ElementsScreenHidden();
    delete upper;
    delete lower;
    // The screen entered: its own container starts at the first page in a new entry.
    SubScreenContainer* other = Make(SwipeFlags, {}, 0, &history);
    ASSERT_TRUE(other->GotoSubScreen(2));
    EXPECT_EQ(0, other->GetSlotIndex());

    // The return state is set before the entered screen is hidden, and the read cursor goes back
    // to 0 so that upper reads the first slot and lower the second.
    stack.returning = true;
    stack.recording = false;
    stack.GetPrevious().readCursor = 0;
    other->ElementsScreenHidden();
    delete other;
    upper = Make(SwipeFlags, {}, 0, &history);
    lower = Make(SwipeFlags, {}, 0, &history);
    // Popped only after both containers have read their slots from the entry.
    stack.Pop();
    EXPECT_EQ(2, upper->GetCurrent());
    EXPECT_FLOAT_EQ(400, upper->GetScrollPosition());
    EXPECT_EQ(1, lower->GetCurrent());
    EXPECT_FLOAT_EQ(200, lower->GetScrollPosition());
}

// The slot is filled by hand with page 1 at 200, and tag 3 hides that page. Neither part of the
// slot may survive: the container shows page 0 and scrolls to 0, not to 200.
TEST_F(SubScreenTest, ASavedPageHiddenSinceGivesTheFirstVisible)
{
    positions.slots.push_back({1, 200});
    positions.returning = true;
    TagAt(3)->Set(int32_t{1});
    SubScreenContainer* container = Make(SwipeFlags, {{}, {3}, {}});
    EXPECT_EQ(0, container->GetCurrent());
    EXPECT_FLOAT_EQ(0, container->GetScrollPosition());
}

TEST_F(SubScreenTest, TheRecordReadsItsFields)
{
    // The colour is stored lowest byte first, so 10 20 30 FF reads as 0xFF302010. The low two bits
    // of 0xD6 are 10, which gives scroll mode 2, and the final 3 is the child count.
    const uint8_t bytes[SubScreenRecord::Size] = {0x10, 0x20, 0x30, 0xFF, 0xD6, 0, 0, 3};
    const SubScreenRecord record = SubScreenRecord::Parse(std::span<const uint8_t, 8>(bytes));
    EXPECT_EQ(0xFF302010u, record.background);
    EXPECT_EQ(2, record.ScrollMode());
    EXPECT_EQ(2, record.ButtonMode());
    EXPECT_EQ(3, record.childCount);
}

// Goes through the same steps as Make but adds no page, so there is no current page to work on.
// The calls without a check only have to return.
TEST_F(SubScreenTest, AContainerWithoutSubScreensDoesNothing)
{
    auto head = Controls::ItemHead::FromRect(0, 0, 200, 100, 0, 0);
    head.itemNumber = Number;
    auto* container = new SubScreenContainer(&host, &root, &calls, &positions, head, {});
    container->UpdateScrollBars();
    container->EvaluateVisibility(true, nullptr);
    calls.Dispatch();
    container->ElementsScreenShown();
    calls.Dispatch();
    EXPECT_FALSE(container->NextSubScreen());
    EXPECT_FALSE(container->PrevSubScreen());
    EXPECT_FALSE(container->LastSubScreen());
    container->FocusCurrent();
    container->Settle();
    container->ElementsScreenHidden();
    EXPECT_FALSE(container->OnGestureFlick(0, 0, 4, 100));
}
