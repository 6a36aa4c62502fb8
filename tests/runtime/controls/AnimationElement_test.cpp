// The animation element: frames from the project's animation table, the shortest frame time,
// runs counted against the repeat count, the start/stop tag, and hiding.
#include "ControlFixture.h"
#include "support/FakeRunnerGUI.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/SystemMessageRecorder.h"

#include <controls/AnimationElement.h>

#include <tags/Value.h>

#include <kit/GUIResourceManager.h>

using namespace Halyard::Test;
using Controls::AnimationSettings;

namespace {

// Elements are locals of the tests, so they are destroyed before the control, the graphics and the
// runner they work with.
class AnimationTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Three frames; 20 ms is below the shortest frame time.
        runner.animations[5].frames = {{1, 20}, {2, 100}, {3, 200}};
    }
    // With these defaults the element follows no tag and runs once it is enabled and drawn. The
    // flags are added to IsAnimation, which is set in each case.
    AnimationSettings Settings(uint16_t repeat = 0, int32_t tag = -1, uint8_t flags = 0)
    {
        AnimationSettings settings;
        settings.animationId = 5;
        settings.animationFlags = static_cast<uint8_t>(AnimationSettings::IsAnimation | flags);
        settings.repeatCount = repeat;
        settings.startStopTag = tag;
        return settings;
    }
    // Delivers a start/stop tag change to the element's own observer.
    void ChangeStartStop(uint32_t index, int32_t value)
    {
        // The value is stored before the observers are called, so they see the new state. The loop
        // leaves out the control's own observer, and only the element is told.
        TagAt(index)->Set(value);
        for (const auto& [subscribed, observer] : host.subscriptions)
            if (subscribed == TagAt(index) && observer != &control)
                observer->OnUpdate(TagAt(index)->GetData());
    }

    FakeRunnerGUI runner;
    ScopedRecordingGraphics graphics;
    Controls::ObjectControl control{nullptr, &host, CGUIRect(0, 0, 200, 100), false, false, false};
};

} // namespace

TEST_F(AnimationTest, FramesComeFromTheTableWithTheShortestFrameTime)
{
    Controls::AnimationElement element(&control, nullptr, Settings());
    // The image ids are the table's ids plus 1000, so frame image 1 becomes 1001.
    EXPECT_EQ((std::vector<uint32_t>{1001, 1002, 1003}), element.GetFrameImages());
    // Only the 20 ms frame is raised, to 50; the longer times stay as the table has them.
    EXPECT_EQ((std::vector<uint32_t>{50, 100, 200}), element.GetDurations());
    EXPECT_EQ(50u, element.GetInterval());
    EXPECT_EQ(0, runner.requests) << "frames are loaded when drawn, not when looked up";

    element.SetEnabled(true);
    // Enabling alone is not enough: the first Draw loads the frames and only then does the
    // animation start.
    EXPECT_FALSE(element.IsAnimating()) << "nothing runs before the frames are loaded";
    EXPECT_TRUE(element.Draw());
    EXPECT_TRUE(element.IsLoaded());
    EXPECT_TRUE(element.IsAnimating());
    // One call is one step to the next frame; the other tests pass 0 and still advance. The
    // interval then follows the new frame, here 100 ms.
    element.DoAnimate(50);
    EXPECT_EQ(1u, element.GetFrame());
    EXPECT_EQ(100u, element.GetInterval());
}

TEST_F(AnimationTest, AnUnknownAnimationIsReportedAndDrawsNothing)
{
    // The recorder has to exist before the element, since the message is raised while the element
    // is constructed.
    SystemMessageRecorder messages;
    AnimationSettings settings = Settings();
    settings.animationId = 77;
    Controls::AnimationElement element(&control, nullptr, settings);
    const auto all = messages.All();
    ASSERT_EQ(1u, all.size());
    EXPECT_NE(std::string::npos, all[0].text.find("Animation not found. ID:"));
    EXPECT_NE(std::string::npos, all[0].text.find("77"));
    // Emptied so that the check below counts only what Draw itself records.
    graphics.adaptor->calls.clear();
    EXPECT_FALSE(element.Draw());
    EXPECT_TRUE(graphics.adaptor->calls.empty());
}

TEST_F(AnimationTest, ARepeatCountStopsOnTheFirstFrameAndALaterStartRunsAgain)
{
    Controls::AnimationElement element(&control, nullptr, Settings(3));
    element.SetEnabled(true);
    ASSERT_TRUE(element.Draw());
    // Three runs of three frames are nine steps. The animation must still be running before each
    // of them, and the ninth wraps to frame 0 and stops.
    for (int run = 0; run < 3; ++run) {
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(element.IsAnimating()) << "run " << run << " frame " << frame;
            element.DoAnimate(0);
        }
    }
    EXPECT_FALSE(element.IsAnimating());
    EXPECT_EQ(0u, element.GetFrame());
    element.Run(true);
    // Eight steps leave the third run unfinished and the ninth ends it. A counter kept from the
    // first round would have stopped the animation earlier.
    for (int tick = 0; tick < 8; ++tick)
        element.DoAnimate(0);
    EXPECT_TRUE(element.IsAnimating()) << "the counter started again from 0";
    element.DoAnimate(0);
    EXPECT_FALSE(element.IsAnimating());
}

TEST_F(AnimationTest, TheStartStopTagRunsAndRewindsTheAnimation)
{
    Controls::AnimationElement element(&control, nullptr,
                                       Settings(0, IdOf(2), AnimationSettings::RunsWhenTagTrue));
    EXPECT_EQ(2u, host.CountFor(TagAt(2))) << "observed by the control and by the element";
    element.SetEnabled(true);
    ASSERT_TRUE(element.Draw());
    EXPECT_FALSE(element.IsAnimating()) << "the tag is false";
    ChangeStartStop(2, 1);
    EXPECT_TRUE(element.IsAnimating());
    // Moves to frame 1 with its 100 ms interval; without this step the rewind to frame 0 and 50 ms
    // would not be visible.
    element.DoAnimate(0);
    ChangeStartStop(2, 0);
    EXPECT_FALSE(element.IsAnimating());
    EXPECT_EQ(0u, element.GetFrame());
    EXPECT_EQ(50u, element.GetInterval());
}

TEST_F(AnimationTest, HidingReleasesTheFramesAndTheNextDrawingLoadsThemAgain)
{
    {
        // The inner block destroys the element before the subscriptions are checked at the end of
        // the test.
        Controls::AnimationElement element(&control, nullptr, Settings(0, IdOf(3)));
        element.SetEnabled(true);
        ASSERT_TRUE(element.Draw());
        EXPECT_TRUE(element.IsAnimating()) << "without the bit the tag runs it while false";
        // Leaves frame 0, so that the check after hiding proves a reset.
        element.DoAnimate(0);
        element.OnScreenHidden();
        EXPECT_FALSE(element.IsLoaded());
        EXPECT_FALSE(element.IsAnimating());
        EXPECT_EQ(0u, element.GetFrame());
        // The element is still enabled, so drawing alone loads the frames and starts the animation
        // again; no second SetEnabled is needed.
        ASSERT_TRUE(element.Draw());
        EXPECT_TRUE(element.IsAnimating());
    }
    for (const auto& [subscribed, observer] : host.subscriptions)
        EXPECT_TRUE(subscribed != TagAt(3) || observer == &control)
            << "the element's own observation ends with it";
}

TEST_F(AnimationTest, AnotherAnimationReleasesTheFramesOfTheFirst)
{
    // Kit images of their own, so that the use counts belong to this test.
    runner.animations[7].frames = {{9001, 100}, {9002, 100}};
    runner.animations[8].frames = {{9004, 100}};
    auto& manager = CGUIResourceManager::Instance();
    // These are the table's ids plus 1000: 9001, 9002 and 9004 become 10001, 10002 and 10004. They
    // must be known to the manager before the first Draw, and no other test here uses them.
    for (ImageResource_t id : {10001, 10002, 10004})
        manager.RegisterImageResource(id, "missing-frame-" + std::to_string(id) + ".png");
    AnimationSettings first = Settings();
    first.animationId = 7;
    Controls::AnimationElement element(&control, nullptr, first);
    element.SetEnabled(true);
    ASSERT_TRUE(element.Draw());
    element.DoAnimate(0);
    // Frame 1 is showing by now, yet the image of frame 0 is still in use: the element holds its
    // loaded frames and not just the current one.
    ASSERT_EQ(1u, manager.GetImageUserCount(10001));
    AnimationSettings second = Settings();
    second.animationId = 8;
    // The change drops the old frames at once, stops the animation and goes back to frame 0. The
    // new frame is taken into use only by the next Draw.
    element.SetAnimation(second);
    EXPECT_EQ(0u, manager.GetImageUserCount(10001));
    EXPECT_EQ(0u, manager.GetImageUserCount(10002));
    EXPECT_FALSE(element.IsAnimating());
    EXPECT_EQ(0u, element.GetFrame());
    ASSERT_TRUE(element.Draw());
    EXPECT_EQ(1u, manager.GetImageUserCount(10004));
}
