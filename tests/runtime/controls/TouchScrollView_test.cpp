// The touch scroll view base: swipes from drags, the default flick kept inside the display, the
// gesture receiver's zoom ratios and event filter, and taps that go on to what lies beneath.
#include "ControlFixture.h"
#include "support/FakeGestureDistributor.h"
#include "support/ManualClock.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/TouchScrollViewBase.h>

#include <array>
#include <limits>

#include <kit/GUI.h>
#include <kit/GUIAnimation.h>
#include <kit/GUITimer.h>

using namespace Halyard::Test;
using Controls::GestureMessage;
using Controls::TouchScrollViewBase;

namespace {

struct Flick
{
    int32_t direction;
    float speed;
};

// Records the flicks instead of moving anything; the default flick is reached by OnFlick.
class RecordingView final : public TouchScrollViewBase
{
public:
    using TouchScrollViewBase::TouchScrollViewBase;
    bool OnGestureFlick(float x, float y, int32_t direction, float speed) override
    {
        flicks.push_back({direction, speed});
        return recordOnly ? true : TouchScrollViewBase::OnGestureFlick(x, y, direction, speed);
    }
    bool OnGestureZoom(float x, float y, float ratio, float dx, float dy) override
    {
        zooms.push_back({x, y, ratio, dx, dy});
        return true;
    }
    std::vector<Flick> flicks;
    std::vector<std::array<float, 5>> zooms;
    bool recordOnly = true;
};

class ClickProbe final : public CGUICompositeObject
{
public:
    using CGUICompositeObject::CGUICompositeObject;
    bool DoClick(eC_Value, eC_Value) override
    {
        ++clicks;
        return true;
    }
    int clicks = 0;
};

class TouchScrollViewTest : public ControlTest
{
protected:
    TouchScrollViewTest()
    {
        clock.SetTickMs(10'000);
        view->SetTouchScrollEnabled(true);
        view->SetTouchScrolling(true, false);
    }

    void Drag(float dx, float dy)
    {
        view->DoButtonDown(100, 50);
        view->DoDrag(dx, dy, 100 + dx, 50 + dy);
    }
    void RunAnimations(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 5) {
            clock.AdvanceMs(5);
            CGUITimer::Instance().Process();
        }
    }

    ManualClock clock;
    ScopedClock scopedClock{clock};
    ScopedRecordingGraphics graphics;
    FakeGestureDistributor distributor;
    CGUI root{0, 0, 800, 480};
    ClickProbe* parent = new ClickProbe(&root, CGUIRect(0, 0, 800, 480));
    RecordingView* view = new RecordingView(&host, parent, CGUIRect(0, 0, 200, 100), true);
    CGUIObject* column = new CGUIObject(view, 0, 0, 200, 1000);
};

} // namespace

TEST_F(TouchScrollViewTest, ADragReleasedIsASwipeOfItsLongerAxis)
{
    struct Case
    {
        float dx, dy;
        int32_t direction;
        float speed;
    };
    const Case cases[] = {
        {3, 3, 3, 150},   // equal deltas count as vertical
        {-2, -2, 1, 100}, // also when both point up and left
        {1, -4, 1, 200},  // up
        {5, 1, 2, 250},   // right
        {1, 6, 3, 300},   // down
        {-7, 2, 4, 350},  // left
    };
    for (const Case& c : cases) {
        view->flicks.clear();
        Drag(c.dx, c.dy);
        view->DoButtonUp(100, 50);
        ASSERT_EQ(1u, view->flicks.size()) << c.dx << "," << c.dy;
        EXPECT_EQ(c.direction, view->flicks[0].direction) << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(c.speed, view->flicks[0].speed) << c.dx << "," << c.dy;
    }
    // The swipe is used up: a release without a new drag flicks nothing.
    view->flicks.clear();
    view->DoButtonUp(100, 50);
    EXPECT_TRUE(view->flicks.empty());
}

TEST_F(TouchScrollViewTest, WithoutTouchScrollingDragsAreNotTakenAndTouchesPassThrough)
{
    view->SetTouchScrollEnabled(false);
    EXPECT_TRUE(view->IsPassThrough());
    EXPECT_FALSE(view->DoDrag(0, 20, 100, 70));
    view->DoButtonUp(100, 70);
    EXPECT_TRUE(view->flicks.empty());
    view->SetTouchScrollEnabled(true);
    EXPECT_FALSE(view->IsPassThrough());
}

TEST_F(TouchScrollViewTest, ATapReachesTheParentAndADragDoesNot)
{
    root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, 50, 50, GUIModifier::LeftButton, 0));
    root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, 50, 50, 0, 0));
    EXPECT_EQ(1, parent->clicks);

    root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, 50, 50, GUIModifier::LeftButton, 0));
    root.HandleEvent(CGUIMouseEvent(ET_MOUSEMOVE_ARMED, 50, 40, GUIModifier::LeftButton, 0));
    root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, 50, 40, 0, 0));
    EXPECT_EQ(1, parent->clicks);
    EXPECT_EQ(1u, view->flicks.size());
}

TEST_F(TouchScrollViewTest, TheDefaultFlickIsClampedToTheDisplay)
{
    view->recordOnly = false;
    CGUICompositeObject* content = view->GetContent();
    view->SetSnapping(CGUITouchScrollView::SNAP_VERTICAL, 50);

    // Down from the start would move the content below 0.
    Drag(0, 6);
    EXPECT_TRUE(view->OnFlick(3, 300));
    RunAnimations(500);
    EXPECT_FLOAT_EQ(0, content->GetRelYPos());

    // Up far beyond the end stops where the content's far edge meets the display (480).
    Drag(0, -6);
    EXPECT_TRUE(view->OnFlick(1, 6000));
    EXPECT_NE(NO_ANIMATION, view->GetFlickAnimation());
    RunAnimations(4100);
    EXPECT_FLOAT_EQ(480 - 1000, content->GetRelYPos());
    EXPECT_EQ(NO_ANIMATION, view->GetFlickAnimation());

    // Directions across the snap axis and a drag below the threshold are not flicks.
    Drag(0, 6);
    EXPECT_FALSE(view->OnFlick(2, 300));
    view->DoButtonUp(100, 56);
    Drag(0, 4);
    EXPECT_FALSE(view->OnFlick(1, 300));
}

TEST_F(TouchScrollViewTest, AFlickOnContentSmallerThanTheDisplayKeepsItAtZero)
{
    view->recordOnly = false;
    column->SetHeight(120);
    view->AdjustContentSize();
    view->SetSnapping(CGUITouchScrollView::SNAP_VERTICAL, 50);
    Drag(0, -6);
    EXPECT_TRUE(view->OnFlick(1, 900));
    RunAnimations(700);
    EXPECT_FLOAT_EQ(0, view->GetContent()->GetRelYPos());
}

TEST_F(TouchScrollViewTest, BadFlickSpeedsDoNothingHarmful)
{
    view->SetSnapping(CGUITouchScrollView::SNAP_HORIZONTAL, 50);
    Drag(0, 6);
    EXPECT_TRUE(view->OnFlick(4, 0));
    RunAnimations(50);
    EXPECT_TRUE(view->OnFlick(4, 3.0e38f));
    EXPECT_FALSE(view->OnFlick(4, std::numeric_limits<float>::quiet_NaN()));
    // The huge flick is stopped by the next press; content narrower than the display stays.
    RunAnimations(100);
    view->DoButtonDown(10, 10);
    EXPECT_EQ(NO_ANIMATION, view->GetFlickAnimation());
    EXPECT_FLOAT_EQ(0, view->GetContent()->GetRelXPos());
}

TEST_F(TouchScrollViewTest, FlicksNeedTheFlag)
{
    auto* fixed = new RecordingView(&host, parent, CGUIRect(0, 0, 200, 100), false);
    new CGUIObject(fixed, 0, 0, 200, 1000);
    fixed->SetTouchScrollEnabled(true);
    fixed->SetSnapping(CGUITouchScrollView::SNAP_VERTICAL, 50);
    fixed->DoButtonDown(10, 10);
    fixed->DoDrag(0, 10, 10, 20);
    EXPECT_FALSE(fixed->OnFlick(1, 300));
}

TEST_F(TouchScrollViewTest, ZoomMessagesGiveRatiosOfDistances)
{
    auto& receiver = view->GetGestureReceiver();
    EXPECT_TRUE(distributor.IsRegistered(&receiver));
    // Outside a gesture a message is not taken.
    EXPECT_FALSE(FakeGestureDistributor::Send(receiver, FakeGestureDistributor::Zoom(1, 1, 100)));

    receiver.BeginGesture();
    EXPECT_TRUE(view->IsFocusable());
    EXPECT_EQ(view, root.GetFocusedObject());
    EXPECT_TRUE(FakeGestureDistributor::Send(receiver, FakeGestureDistributor::Zoom(50, 60, 100)));
    EXPECT_TRUE(view->zooms.empty()); // the first message only stores
    FakeGestureDistributor::Send(receiver, FakeGestureDistributor::Zoom(50, 60, 100));
    FakeGestureDistributor::Send(receiver, FakeGestureDistributor::Zoom(54, 57, 50));
    ASSERT_EQ(2u, view->zooms.size());
    EXPECT_EQ((std::array<float, 5>{50, 60, 1.0f, 0, 0}), view->zooms[0]);
    EXPECT_EQ((std::array<float, 5>{54, 57, 2.0f, 4, -3}), view->zooms[1]);
    // A distance of 0 divides nothing.
    FakeGestureDistributor::Send(receiver, FakeGestureDistributor::Zoom(54, 57, 0));
    EXPECT_EQ(2u, view->zooms.size());

    // While zooming the pointer's presses are swallowed; its moves and release are not.
    EXPECT_TRUE(receiver.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, 1, 1, 0, 0)));
    EXPECT_FALSE(receiver.HandleEvent(CGUIMouseEvent(ET_MOUSEMOVE_ARMED, 1, 1, 0, 0)));
    EXPECT_FALSE(receiver.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, 1, 1, 0, 0)));

    GestureMessage unknown;
    unknown.kind = 7;
    EXPECT_FALSE(FakeGestureDistributor::Send(receiver, unknown));

    receiver.EndGesture();
    EXPECT_FALSE(view->IsFocusable());
    EXPECT_FALSE(receiver.IsZooming());
    EXPECT_FALSE(receiver.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, 1, 1, 0, 0)));
    // The next gesture starts over: its first message only stores again.
    receiver.BeginGesture();
    FakeGestureDistributor::Send(receiver, FakeGestureDistributor::Zoom(54, 57, 10));
    EXPECT_EQ(2u, view->zooms.size());
}

TEST_F(TouchScrollViewTest, FlickMessagesAndDestructionUnregister)
{
    auto& receiver = view->GetGestureReceiver();
    receiver.BeginGesture();
    EXPECT_TRUE(FakeGestureDistributor::Send(receiver, FakeGestureDistributor::Flick(5, 6, 2, 70)));
    ASSERT_EQ(1u, view->flicks.size());
    EXPECT_EQ(2, view->flicks[0].direction);
    EXPECT_FLOAT_EQ(70, view->flicks[0].speed);
    delete view;
    view = nullptr;
    EXPECT_TRUE(distributor.receivers.empty());
}
