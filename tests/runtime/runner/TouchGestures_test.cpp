// Two-finger gestures: which receiver a zoom begins at, what ends it, and that the window message
// carries no address.
#include <runner/TouchGestures.h>

#include <kit/GUICompositeObject.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes its calls into the fixture's log under its own name, so the tests can check both which
// receiver was called and in what order. The log is held by reference and the object pointer is
// not owned.
class Receiver final : public TouchGestureReceiverAbs
{
public:
    Receiver(CGUIObject* object, std::string name, std::vector<std::string>& log)
        : m_Object(object), m_Name(std::move(name)), m_Log(log)
    {}
    CGUIObject* GetGestureObject() override { return m_Object; }
    void GestureBegin() override { m_Log.push_back("begin " + m_Name); }
    void GestureEnd() override { m_Log.push_back("end " + m_Name); }

private:
    CGUIObject* m_Object;
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

class TouchGesturesTest : public ::testing::Test
{
protected:
    TouchGesturesTest()
    {
        // The message singleton outlives a single test, while receivers live on a test's stack.
        // Dropping it before and after keeps a pointer from an earlier test from being called.
        TouchGestureMessages::DestroyInstance();
        chart = new CGUICompositeObject(&root, 0, 0, 400, 300);
        // The plot sits inside the chart and the other object beside it. A hit on the plot must
        // therefore find the receiver that holds its parent.
        plot = new CGUIObject(chart, 10, 10, 100, 100);
        other = new CGUIObject(&root, 500, 0, 100, 100);
    }
    ~TouchGesturesTest() override { TouchGestureMessages::DestroyInstance(); }

    CGUICompositeObject root{nullptr, 0, 0, 800, 480};
    CGUICompositeObject* chart;
    CGUIObject* plot;
    CGUIObject* other;
    std::vector<std::string> log;
    Platform::MessageQueue queue;
};

} // namespace

TEST_F(TouchGesturesTest, ZoomBeginsAtTheReceiverHoldingTheObjectAndOtherGesturesEndIt)
{
    Receiver otherReceiver(other, "other", log);
    Receiver chartReceiver(chart, "chart", log);
    TouchGestureMessages& messages = TouchGestureMessages::Instance();
    // Registered first on purpose: a lookup that took the first receiver without comparing objects
    // would log "begin other".
    messages.Register(&otherReceiver);
    messages.Register(&chartReceiver);
    messages.SetHitTest([&](float x, float) -> CGUIObject* { return x < 400 ? plot : nullptr; });

    TouchGestureHandler handler(queue, 7);
    // The last argument is the finger distance, which is stored halved in whole numbers: 81 gives
    // 40 and 90 gives 45.
    handler.OnZoom(50, 60, 81);
    handler.OnZoom(52, 60, 90);
    EXPECT_EQ(std::vector<std::string>{"begin chart"}, log) << "one begin per gesture";
    EXPECT_EQ(&chartReceiver, messages.GetActiveReceiver());

    Platform::Message message;
    ASSERT_TRUE(queue.Peek(message, 0, 0, 0, Platform::PeekMode::Remove));
    EXPECT_EQ(TouchGestureMessages::GestureMessage, message.message);
    // The message only announces a gesture. Its data waits inside the singleton, and TakeZoom
    // hands it out oldest first until nothing is left.
    EXPECT_EQ(0, message.lParam);
    TouchGestureMessages::Gesture zoom;
    ASSERT_TRUE(messages.TakeZoom(zoom));
    EXPECT_EQ(50, zoom.x);
    EXPECT_EQ(60, zoom.y);
    EXPECT_EQ(40u, zoom.halfDistance);
    EXPECT_TRUE(zoom.dataValid);
    ASSERT_TRUE(messages.TakeZoom(zoom));
    EXPECT_EQ(45u, zoom.halfDistance);
    EXPECT_FALSE(messages.TakeZoom(zoom));

    // Another gesture ends the running zoom first and then posts a button release at its own
    // point.
    handler.OnOtherGesture(70, 80);
    EXPECT_EQ((std::vector<std::string>{"begin chart", "end chart"}), log);
    EXPECT_FALSE(messages.IsActive());
    ASSERT_TRUE(queue.Peek(message, 0, 0, 0, Platform::PeekMode::Remove)); // the second zoom
    ASSERT_TRUE(queue.Peek(message, 0, 0, 0, Platform::PeekMode::Remove));
    EXPECT_EQ(Platform::Msg::LButtonUp, message.message);
    EXPECT_EQ(Platform::MakePointParam(70, 80), message.lParam);
}

TEST_F(TouchGesturesTest, ZoomOutsideEveryReceiverIsActiveWithoutReceiver)
{
    Receiver chartReceiver(chart, "chart", log);
    TouchGestureMessages& messages = TouchGestureMessages::Instance();
    messages.Register(&chartReceiver);
    // This object is not below the chart, so the zoom becomes active with no receiver and its end
    // logs nothing.
    messages.SetHitTest([&](float, float) -> CGUIObject* { return other; });
    messages.SetActive(true, nullptr, nullptr);
    EXPECT_FALSE(messages.IsActive()) << "a begin without a point changes nothing";
    const float x = 550;
    const float y = 10;
    messages.SetActive(true, &x, &y);
    EXPECT_TRUE(messages.IsActive());
    EXPECT_EQ(nullptr, messages.GetActiveReceiver());
    messages.SetActive(false, nullptr, nullptr);
    EXPECT_TRUE(log.empty());

    // A receiver that goes away during its gesture is never called again.
    messages.SetHitTest([&](float, float) -> CGUIObject* { return plot; });
    // The point is still (550, 10), but the new hit test ignores it and returns the plot, so the
    // chart begins.
    messages.SetActive(true, &x, &y);
    messages.Unregister(&chartReceiver);
    messages.SetActive(false, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"begin chart"}, log);
}

TEST_F(TouchGesturesTest, WindowGestureMessagesDriveTheHandler)
{
    Receiver chartReceiver(chart, "chart", log);
    TouchGestureMessages::Instance().Register(&chartReceiver);
    TouchGestureMessages::Instance().SetHitTest([&](float, float) -> CGUIObject* { return plot; });
    TouchGestureHandler handler(queue, 7);
    Platform::Message message;
    message.message = Platform::Msg::Gesture;
    // The low byte 3 selects the zoom and the bits from 8 up carry the distance: 120 is stored as
    // 60.
    message.wParam = 120 << 8 | 3;
    message.lParam = Platform::MakePointParam(30, 40);
    EXPECT_TRUE(handler.HandleMessage(message));
    EXPECT_EQ(60u, TouchGestureMessages::Instance().GetLast().halfDistance);
    // Low byte 2 is treated as another gesture, which ends the zoom begun above.
    message.wParam = 2;
    EXPECT_TRUE(handler.HandleMessage(message));
    EXPECT_EQ((std::vector<std::string>{"begin chart", "end chart"}), log);
    message.message = Platform::Msg::LButtonDown;
    EXPECT_FALSE(handler.HandleMessage(message));
}
