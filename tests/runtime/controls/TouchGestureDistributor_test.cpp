// The controls' gesture receivers on the runtime window's gesture queue: the gesture begins at the
// receiver under its start point, takes the queued zoom steps and ends there; receivers and the
// distributor may go in any order.
#include "ControlFixture.h"

#include <controls/GestureReceiver.h>
#include <controls/TouchGestureDistributor.h>
#include <runner/TouchGestures.h>

#include <kit/GUI.h>

#include <memory>
#include <vector>

using namespace Halyard::Test;

namespace {

// A control with a gesture receiver that notes the ratio and the horizontal shift of each zoom
// step it is handed.
class ZoomProbe final : public Controls::GestureObjectControl
{
public:
    ZoomProbe(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
              const CGUIRect& rect)
        : GestureObjectControl(parent, host, rect, true)
    {}
    bool OnGestureZoom(float, float, float ratio, float dx, float) override
    {
        zooms.push_back({ratio, dx});
        return true;
    }
    std::vector<std::pair<float, float>> zooms;
};

class TouchGestureDistributorTest : public ControlTest
{
protected:
    void TearDown() override
    {
        // Empties the root while the queue and the base fixture's host still exist. Each test's
        // distributor is already gone by then, so receivers here outlive it.
        root.RemoveAllObjects();
        ControlTest::TearDown();
    }
    // A gesture starts with a position, which picks the receiver, and ends without one.
    void Begin(float x, float y) { messages.SetActive(true, &x, &y); }
    void End() { messages.SetActive(false, nullptr, nullptr); }

    CGUI root{0, 0, 800, 480};
    TouchGestureMessages messages;
};

TEST_F(TouchGestureDistributorTest, TheReceiverUnderTheStartPointTakesTheGesture)
{
    Controls::TouchGestureDistributor distributor(messages);
    auto* left = new ZoomProbe(&root, &host, CGUIRect(0, 0, 100, 100));
    auto* right = new ZoomProbe(&root, &host, CGUIRect(200, 0, 100, 100));
    // Stands in for the lookup of the object under a point: x below 100 gives the left probe,
    // anything else the right one.
    messages.SetHitTest([&](float x, float) -> CGUIObject* { return x < 100 ? left : right; });

    Begin(250, 50);
    EXPECT_TRUE(right->GetGestureReceiver().IsInGesture());
    EXPECT_FALSE(left->GetGestureReceiver().IsInGesture());
    messages.PushZoom({250, 50, 100, true});
    messages.PushZoom({260, 50, 50, true});
    // Two steps are taken from the queue but one zoom comes out, because a zoom compares a step
    // with the one before it: ratio 100 / 50 = 2, shift 260 - 250 = 10.
    EXPECT_EQ(2u, distributor.DeliverPendingZooms());
    ASSERT_EQ(1u, right->zooms.size());
    EXPECT_FLOAT_EQ(2.0f, right->zooms[0].first);
    EXPECT_FLOAT_EQ(10.0f, right->zooms[0].second);
    EXPECT_TRUE(left->zooms.empty());
    End();
    EXPECT_FALSE(right->GetGestureReceiver().IsInGesture());

    // Steps without a gesture running reach nobody.
    messages.PushZoom({250, 50, 100, true});
    // The step pushed after the end is not delivered, and the probe keeps its single zoom.
    EXPECT_EQ(0u, distributor.DeliverPendingZooms());
    EXPECT_EQ(1u, right->zooms.size());
}

TEST_F(TouchGestureDistributorTest, ReceiversAndDistributorMayGoInAnyOrder)
{
    auto distributor = std::make_unique<Controls::TouchGestureDistributor>(messages);
    // A living distributor is reachable through the static Get; destroying it resets that to null.
    EXPECT_EQ(distributor.get(), Controls::GestureDistributorAbs::Get());
    auto* gone = new ZoomProbe(&root, &host, CGUIRect(0, 0, 100, 100));
    auto* kept = new ZoomProbe(&root, &host, CGUIRect(200, 0, 100, 100));
    // Taken out of the root before the delete, so the root keeps no pointer to a destroyed child.
    root.RemoveObject(gone);
    delete gone;
    // The queue no longer knows the destroyed one: a gesture over it begins nowhere.
    messages.SetHitTest([&](float, float) -> CGUIObject* { return &root; });
    Begin(50, 50);
    // The hit test now answers with the root, which is not a registered receiver, so the gesture
    // is active but belongs to nobody.
    EXPECT_EQ(nullptr, messages.GetActiveReceiver());
    End();

    // This time the distributor goes first, while a receiver still exists.
    distributor.reset();
    EXPECT_EQ(nullptr, Controls::GestureDistributorAbs::Get());
    messages.SetHitTest([&](float, float) -> CGUIObject* { return kept; });
    Begin(250, 50);
    // The hit test does find the remaining probe, but with the distributor gone the queue no
    // longer accepts it as a receiver.
    EXPECT_EQ(nullptr, messages.GetActiveReceiver());
    EXPECT_FALSE(kept->GetGestureReceiver().IsInGesture());
    End();
}

} // namespace
