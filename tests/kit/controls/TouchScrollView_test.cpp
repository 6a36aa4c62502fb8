// The touch scroll view on the injected clock: drags, flings that decelerate and come to rest
// inside the content, snapping, animated scrolls that end exactly on target, scroll-bar modes
// and views that go away while they move.
#include "KitHarness.h"

#include <kit/GUIAnimation.h>
#include <kit/GUITouchScrollView.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace KitTest;
using View = CGUITouchScrollView;

namespace {

// A 200 x 100 view at (100, 50) over a 200 x 1000 column: vertical scroll range 0 .. 900.
class TouchScroll : public ::testing::Test
{
protected:
    TouchScroll() { view->SetTouchScrolling(true, false); }

    // A quick upward swipe: `moves` steps of `step` pixels, 10 ms apart, released at once.
    void Swipe(int moves, int step = 20, int x = 200, int y = 140)
    {
        h.Press(x, y);
        for (int i = 1; i <= moves; ++i) {
            h.clock.AdvanceMs(10);
            h.Move(x, y - i * step);
        }
        h.Release(x, y - moves * step);
    }
    // Runs until the view is at rest (at most ms); returns the positions seen on the way.
    std::vector<eC_Value> RunToRest(uint32_t ms = 5000)
    {
        std::vector<eC_Value> seen;
        for (uint32_t t = 0; t < ms && view->IsScrolling(); t += 10) {
            h.clock.AdvanceMs(10);
            h.Turn();
            seen.push_back(view->GetScrollPosY());
        }
        return seen;
    }

    Harness h;
    std::vector<std::string> log;
    ProbeComposite* parent =
        new ProbeComposite(&h.root, CGUIRect(0, 0, 800, 480), "parent", log, true);
    View* view = new View(parent, 100, 50, 200, 100);
    CGUIObject* column = new CGUIObject(view, 0, 0, 200, 1000);
};

TEST_F(TouchScroll, ContentTakesTheChildrenAndTheirExtent)
{
    EXPECT_EQ(column->GetParent(), view->GetContent());
    EXPECT_EQ(view->GetMaxScrollPosY(), 900);
    EXPECT_EQ(view->GetMaxScrollPosX(), 0);
    auto* wide = new CGUIObject(view, 150, 20, 300, 10);
    EXPECT_EQ(view->GetMaxScrollPosX(), 250);
    view->ScrollTo(250, 0);
    EXPECT_TRUE(view->RemoveObject(wide));
    delete wide;
    EXPECT_EQ(view->GetMaxScrollPosX(), 0);
    EXPECT_EQ(view->GetScrollPosX(), 0); // kept within the new limits
    EXPECT_FALSE(view->RemoveObject(view->GetContent()));
}

TEST_F(TouchScroll, RemovingAllObjectsEmptiesTheContentAndKeepsTheParts)
{
    view->ScrollTo(0, 600);
    CGUIObjectHandle removed(column);
    view->RemoveAllObjects();
    EXPECT_EQ(removed.Get(), nullptr);
    ASSERT_NE(view->GetContent(), nullptr);
    EXPECT_EQ(view->GetContent()->GetNumberOfChildren(), 0u);
    EXPECT_EQ(view->GetScrollPosY(), 0);
    EXPECT_EQ(view->GetMaxScrollPosY(), 0);
    ASSERT_NE(view->GetVerticalScrollBar(), nullptr);
    // Still usable: new children go into the same content.
    auto* again = new CGUIObject(view, 0, 0, 200, 300);
    EXPECT_EQ(again->GetParent(), view->GetContent());
    EXPECT_EQ(view->GetMaxScrollPosY(), 200);
}

TEST_F(TouchScroll, ScrollToClampsToTheContent)
{
    const struct
    {
        eC_Value x, y, expectX, expectY;
    } cases[] = {{0, 437, 0, 437},
                 {0, -50, 0, 0},
                 {30, 5000, 0, 900},
                 {0, std::nanf(""), 0, 900},
                 {-1e30f, 1e30f, 0, 900}};
    for (const auto& c : cases) {
        view->ScrollTo(c.x, c.y);
        EXPECT_EQ(view->GetScrollPosX(), c.expectX) << c.x << "," << c.y;
        EXPECT_EQ(view->GetScrollPosY(), c.expectY) << c.x << "," << c.y;
        EXPECT_EQ(view->GetContent()->GetRelYPos(), -c.expectY);
    }
}

TEST_F(TouchScroll, DragMovesTheContentWithTheFingerOnEnabledAxesOnly)
{
    h.Press(200, 140);
    h.Move(230, 120);
    h.Move(260, 80);
    EXPECT_EQ(view->GetScrollPosY(), 60);
    EXPECT_EQ(view->GetScrollPosX(), 0);
    h.Move(260, 400); // past the start: stops at 0
    EXPECT_EQ(view->GetScrollPosY(), 0);
    h.clock.AdvanceMs(500);
    h.Release(260, 400);
    // A click after a drag is the view's: the parent hears nothing of it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "parent:click"), 0);
}

TEST_F(TouchScroll, TapWithoutDragGoesOnAndDisabledTouchDoesNotScroll)
{
    h.Click(200, 100);
    EXPECT_EQ(std::count(log.begin(), log.end(), "parent:click"), 1);
    view->SetTouchScrolling(false, false);
    h.Press(200, 140);
    h.Move(200, 60);
    h.Release(200, 60);
    EXPECT_EQ(view->GetScrollPosY(), 0);
    EXPECT_FALSE(view->IsScrolling());
}

TEST_F(TouchScroll, FlingDeceleratesAndComesToRestInsideTheContent)
{
    Swipe(3);
    EXPECT_EQ(view->GetScrollPosY(), 60);
    ASSERT_TRUE(view->IsFlinging());
    const auto seen = RunToRest();
    ASSERT_FALSE(view->IsScrolling());
    EXPECT_FALSE(CGUITimer::Instance().IsAnimating(view));
    ASSERT_GT(seen.size(), 5u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(view->GetScrollPosY(), 200);
    EXPECT_LE(view->GetScrollPosY(), 900);
    // Decelerating: the steps get shorter.
    const eC_Value first = seen[1] - seen[0];
    const eC_Value late = seen[seen.size() - 1] - seen[seen.size() - 2];
    EXPECT_LT(late, first);
}

TEST_F(TouchScroll, FlingStopsExactlyAtTheEndOfTheContent)
{
    view->ScrollTo(0, 800);
    Swipe(4, 25);
    RunToRest();
    EXPECT_EQ(view->GetScrollPosY(), 900);
    // And back past the start.
    h.Press(200, 60);
    for (int i = 1; i <= 4; ++i) {
        h.clock.AdvanceMs(10);
        h.Move(200, 60 + 25 * i);
    }
    h.Release(200, 160);
    RunToRest();
    EXPECT_GE(view->GetScrollPosY(), 0);
    EXPECT_LT(view->GetScrollPosY(), 800);
}

TEST_F(TouchScroll, HigherDecelerationFlingsShorter)
{
    view->SetDeceleration(0.05f);
    Swipe(3);
    RunToRest();
    const eC_Value slowStop = view->GetScrollPosY();
    view->ScrollTo(0, 0);
    view->SetDeceleration(0.3f);
    Swipe(3);
    RunToRest();
    EXPECT_LT(view->GetScrollPosY(), slowStop);
    EXPECT_GT(view->GetScrollPosY(), 60);
    // Nonsense values are kept in bounds instead of flinging forever or backwards.
    view->SetDeceleration(-4);
    EXPECT_EQ(view->GetDeceleration(), 0.01f);
    view->SetDeceleration(std::nanf(""));
    EXPECT_EQ(view->GetDeceleration(), View::DefaultDeceleration);
}

TEST_F(TouchScroll, RestingFingerAndAZeroedVelocityDoNotFling)
{
    h.Press(200, 140);
    h.clock.AdvanceMs(10);
    h.Move(200, 100);
    h.clock.AdvanceMs(View::RestingFingerMs + 50);
    h.Turn();
    h.Release(200, 100);
    EXPECT_FALSE(view->IsScrolling());

    h.Press(200, 140);
    h.clock.AdvanceMs(10);
    h.Move(200, 100);
    EXPECT_NE(view->GetFlingVelocityY(), 0);
    view->SetFlingVelocity(0, 0);
    h.Release(200, 100);
    EXPECT_FALSE(view->IsScrolling());
    EXPECT_EQ(view->GetScrollPosY(), 80);
}

TEST_F(TouchScroll, PressDuringAFlingStopsIt)
{
    Swipe(3);
    h.RunFor(60, 10);
    ASSERT_TRUE(view->IsFlinging());
    h.Press(200, 100);
    const eC_Value stopped = view->GetScrollPosY();
    EXPECT_FALSE(view->IsScrolling());
    h.RunFor(200, 10);
    EXPECT_EQ(view->GetScrollPosY(), stopped);
    h.Release(200, 100);
}

TEST_F(TouchScroll, AnimatedScrollEndsExactlyOnItsTarget)
{
    const struct
    {
        eC_Value target, expect;
    } cases[] = {{437.5f, 437.5f}, {5000, 900}, {12.25f, 12.25f}, {-3, 0}};
    for (const auto& c : cases) {
        const eC_Value from = view->GetScrollPosY();
        view->ScrollTo(0, c.target, true, 300);
        ASSERT_TRUE(view->IsScrolling());
        const auto seen = RunToRest(1000);
        EXPECT_EQ(view->GetScrollPosY(), c.expect) << c.target;
        EXPECT_FALSE(view->IsScrolling());
        EXPECT_LE(seen.size(), 32u); // about 300 ms, not longer
        for (eC_Value y : seen)      // never beyond either end of the move
            EXPECT_TRUE(y >= std::min(from, c.expect) && y <= std::max(from, c.expect)) << y;
    }
    // Scrolling to where it already is starts nothing.
    view->ScrollTo(0, 0, true);
    EXPECT_FALSE(view->IsScrolling());
}

TEST_F(TouchScroll, ScrollToObjectBringsItToTheTopLeft)
{
    auto* row = new CGUIObject(view, 0, 300, 200, 40);
    EXPECT_TRUE(view->ScrollToObject(row, true));
    RunToRest();
    EXPECT_EQ(view->GetScrollPosY(), 300);
    CGUIObject outside(nullptr, 0, 0, 10, 10);
    EXPECT_FALSE(view->ScrollToObject(&outside));
    EXPECT_FALSE(view->ScrollToObject(nullptr));
}

// --- Snapping
// -------------------------------------------------------------------------------------

struct SnapCase
{
    const char* name;
    eC_Value start;
    int fingerMove; // pixels the finger moves right (content scrolls left)
    bool rest;      // the finger rests before the release
    eC_Value expect;
    friend void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.name; }
};

class Snapping : public ::testing::TestWithParam<SnapCase>
{
protected:
    Harness h;
    View* view = new View(&h.root, 100, 50, 200, 100);
};

TEST_P(Snapping, ReleaseComesToRestOnAPage)
{
    const SnapCase& c = GetParam();
    for (int page = 0; page < 5; ++page)
        new CGUIObject(view, eC_Value(page * 200), 0, 200, 100);
    view->SetTouchScrolling(false, true);
    view->SetSnapping(View::SNAP_HORIZONTAL, 100); // pages of 200
    view->ScrollTo(c.start, 0);
    h.Press(200, 100);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        h.clock.AdvanceMs(10);
        h.Move(200 + c.fingerMove * i / steps, 100);
    }
    if (c.rest) {
        h.clock.AdvanceMs(200);
        h.Turn();
    }
    h.Release(200 + c.fingerMove, 100);
    for (int t = 0; t < 100 && view->IsScrolling(); ++t) {
        h.clock.AdvanceMs(10);
        h.Turn();
    }
    EXPECT_FALSE(view->IsScrolling());
    EXPECT_EQ(view->GetScrollPosX(), c.expect) << c.name;
    EXPECT_EQ(view->GetScrollPosY(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Snapping,
                         ::testing::Values(SnapCase{"short drag falls back", 0, -60, true, 0},
                                           SnapCase{"past half a page goes on", 0, -120, true, 200},
                                           SnapCase{"quick short swipe goes to the next", 0, -40,
                                                    false, 200},
                                           SnapCase{"quick swipe back", 400, 40, false, 200},
                                           SnapCase{"no page before the first", 0, 80, false, 0},
                                           SnapCase{"last page is the end", 800, -80, false, 800}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(SnappingSettings, BadValuesSwitchItOff)
{
    Harness h;
    View view(&h.root, 0, 0, 100, 100);
    view.SetSnapping(View::SNAP_VERTICAL, 0);
    EXPECT_EQ(view.GetSnapAxis(), View::SNAP_NONE);
    view.SetSnapping(View::SnapAxis_t(7), 50);
    EXPECT_EQ(view.GetSnapAxis(), View::SNAP_NONE);
    view.SetSnapping(View::SNAP_VERTICAL, std::nanf(""));
    EXPECT_EQ(view.GetSnapAxis(), View::SNAP_NONE);
    view.SetSnapping(View::SNAP_VERTICAL, 50);
    EXPECT_EQ(view.GetSnapAxis(), View::SNAP_VERTICAL);
}

// --- Scroll bars -------------------------------------------------------------------------------

TEST_F(TouchScroll, ScrollBarModesDecideVisibility)
{
    const struct
    {
        View::ScrollBarMode_t mode;
        bool vertical, horizontal; // visible (the content is taller, not wider)
    } cases[] = {{View::SCROLLBAR_SHOWN, true, true},
                 {View::SCROLLBAR_AUTO, true, false},
                 {View::SCROLLBAR_HIDDEN, false, false},
                 {View::ScrollBarMode_t(9), false, false}};
    for (const auto& c : cases) {
        view->SetScrollBarModes(c.mode, c.mode);
        EXPECT_EQ(!view->GetVerticalScrollBar()->IsInvisible(), c.vertical) << c.mode;
        EXPECT_EQ(!view->GetHorizontalScrollBar()->IsInvisible(), c.horizontal) << c.mode;
    }
    view->SetScrollBarModes(View::SCROLLBAR_SHOWN, View::SCROLLBAR_SHOWN);
    // Along the right and the bottom edge, leaving the corner free.
    EXPECT_EQ(view->GetVerticalScrollBar()->GetRelRect(), CGUIRect(184, 0, 200, 84));
    EXPECT_EQ(view->GetHorizontalScrollBar()->GetRelRect(), CGUIRect(0, 84, 184, 100));
}

TEST_F(TouchScroll, ScrollBarsAndContentFollowEachOther)
{
    CGUIScrollBar* bar = view->GetVerticalScrollBar();
    view->ScrollTo(0, 300);
    EXPECT_EQ(bar->GetValue(), 300);
    EXPECT_EQ(bar->GetRange().GetMaxValue(), 900);
    EXPECT_EQ(bar->GetPageSize(), 100);
    bar->SetValue(650);
    EXPECT_EQ(view->GetScrollPosY(), 650);
    // A move animation of the content (as a flick does it) moves the bar too.
    auto* move = new CGUIAnimationMove(view->GetContent(), 0, 0, 0, -650, 0, -200, 100);
    move->SetDeleteAfterFinish(true);
    move->StartAnimation();
    h.RunFor(150, 25);
    EXPECT_EQ(bar->GetValue(), 200);
}

TEST_F(TouchScroll, DraggingTheBarScrollsByTheBarNotByTheFinger)
{
    view->SetScrollBarModes(View::SCROLLBAR_SHOWN, View::SCROLLBAR_HIDDEN);
    CGUIScrollBar* bar = view->GetVerticalScrollBar();
    // Knob 16 (minimum) on a track of 100: 84 pixels of travel for 900.
    ASSERT_EQ(bar->GetKnobLength(), 16);
    h.Press(292, 55);
    h.Move(292, 55 + 42);
    h.Release(292, 55 + 42);
    EXPECT_EQ(view->GetScrollPosY(), 450);
    EXPECT_FALSE(view->IsScrolling());
}

TEST_F(TouchScroll, ReplacedAndRemovedBars)
{
    const CGUIObjectHandle old = view->GetVerticalScrollBar()->GetHandle();
    auto* own = new CGUIScrollBar(view, 0, 0, 10, 10, CGUISlider::SLD_VERTICAL);
    view->SetVerticalScrollBar(own);
    EXPECT_FALSE(old);
    EXPECT_EQ(own->GetParent(), view);
    EXPECT_EQ(view->GetMaxScrollPosY(), 900); // the bar is no content
    view->ScrollTo(0, 123);
    EXPECT_EQ(own->GetValue(), 123);
    own->SetValue(400);
    EXPECT_EQ(view->GetScrollPosY(), 400);

    delete own; // gone behind the view's back
    EXPECT_EQ(view->GetVerticalScrollBar(), nullptr);
    view->ScrollTo(0, 10);
    view->SetHorizontalScrollBar(nullptr);
    EXPECT_EQ(view->GetHorizontalScrollBar(), nullptr);
    Swipe(3);
    RunToRest();
    EXPECT_GT(view->GetScrollPosY(), 10);
}

// --- Bad input and objects that go away
// -------------------------------------------------------------

TEST(TouchScrollBadInput, EmptyContentAndZeroSizesStayAtRest)
{
    Harness h;
    auto* empty = new View(&h.root, 10, 10, 100, 100);
    auto* zero = new View(&h.root, 200, 10, 0, 0);
    new CGUIObject(zero, 0, 0, 50, 50);
    for (View* view : {empty, zero}) {
        view->SetTouchScrolling(true, true);
        view->SetSnapping(View::SNAP_VERTICAL, 20);
        view->SetScrollBarModes(View::SCROLLBAR_SHOWN, View::SCROLLBAR_SHOWN);
        view->ScrollTo(100, 100, true);
        view->ScrollBy(-5, 7);
        view->SetWidth(-3);
    }
    EXPECT_EQ(empty->GetScrollPosX(), 0);
    EXPECT_EQ(empty->GetScrollPosY(), 0);
    EXPECT_EQ(zero->GetScrollPosX(), 0); // the view shrank to 0: 50 of content are scrollable
    EXPECT_EQ(zero->GetScrollPosY(), 7);
    h.Press(50, 50);
    h.Move(40, 10);
    h.Release(40, 10);
    h.RunFor(500, 10);
    EXPECT_FALSE(empty->IsScrolling());
    EXPECT_FALSE(zero->IsScrolling());
    h.root.Redraw();
}

TEST(TouchScrollLifetime, ViewDeletedWhileItMoves)
{
    Harness h;
    const size_t callbacks = CGUITimer::Instance().GetNumberOfCallbacks();
    for (int kind = 0; kind < 2; ++kind) {
        auto* view = new View(&h.root, 0, 0, 200, 100);
        new CGUIObject(view, 0, 0, 200, 1000);
        view->SetTouchScrolling(true, false);
        if (kind == 0) {
            view->ScrollTo(0, 800, true);
        } else {
            h.Press(100, 90);
            for (int i = 1; i <= 3; ++i) {
                h.clock.AdvanceMs(10);
                h.Move(100, 90 - 25 * i);
            }
            h.Release(100, 15);
            ASSERT_TRUE(view->IsFlinging());
        }
        h.RunFor(40, 10);
        delete view;
        h.RunFor(400, 10);
        EXPECT_EQ(CGUITimer::Instance().GetNumberOfCallbacks(), callbacks) << kind;
    }
}

TEST(TouchScrollLifetime, ViewDeletedByItsBarsObserverInTheMiddleOfItsOwnAnimation)
{
    Harness h;
    auto* view = new View(&h.root, 0, 0, 200, 100);
    new CGUIObject(view, 0, 0, 200, 1000);
    struct Deleter : CGUIRangeObserver
    {
        View* view;
        void OnValueChanged(const CGUIRange&, int32_t value) override
        {
            if (value > 300 && view) {
                View* doomed = view;
                view = nullptr;
                delete doomed;
            }
        }
    } deleter;
    deleter.view = view;
    view->GetVerticalScrollBar()->GetRange().AddObserver(&deleter);
    view->ScrollTo(0, 900, true, 300);
    h.RunFor(400, 10);
    EXPECT_EQ(deleter.view, nullptr);
    EXPECT_EQ(h.root.GetNumberOfChildren(), 0u);
}

TEST(TouchScrollLifetime, FlickAnimationOfTheContentStopsWhenTheViewGoes)
{
    Harness h;
    auto* view = new View(&h.root, 0, 0, 200, 100);
    new CGUIObject(view, 0, 0, 200, 1000);
    auto* move = new CGUIAnimationMove(view->GetContent(), 19, 19, 0, 0, 0, -600, 300);
    const AnimationID_t id = move->GetID();
    move->SetDeleteAfterFinish(true);
    move->StartAnimation();
    h.RunFor(100, 25);
    delete view;
    h.RunFor(400, 25);
    EXPECT_EQ(CGUIAnimationHandler::Instance().GetAnimation(id), nullptr);
}

} // namespace
