// The image element's pan and zoom: the view stays on the image, zoom-in stops at five times
// magnified, a small image is never drawn below its natural size, and the two timed zoom
// animations on the kit timer.
#include "ControlFixture.h"
#include "support/ManualClock.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/HalfSecondTicker.h>
#include <controls/ImageElement.h>

#include <kit/GUITimer.h>

#include <cmath>

using namespace Halyard::Test;
using Controls::ImageElement;
using Controls::ImageSettings;

namespace {

// The control is 200 x 100. Image 7 (400 x 300) is larger than that and can be panned, while image
// 8 (100 x 50) fits inside it and counts as small.
class ImagePanZoomTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The ticker is shared between tests, so it is emptied before and after each one; entries
        // of an earlier test could otherwise still be called.
        Controls::HalfSecondTicker::Shared().Clear();
        graphics.adaptor->imageSizes[7] = {400, 300};
        graphics.adaptor->imageSizes[8] = {100, 50};
        clock.SetTickMs(50'000);
    }
    void TearDown() override
    {
        Controls::HalfSecondTicker::Shared().Clear();
        ControlTest::TearDown();
    }
    std::unique_ptr<ImageElement> Shown(int32_t imageId, uint8_t fitMode = 0)
    {
        ImageSettings settings;
        settings.imageId = imageId;
        settings.options = ImageSettings::NoBackground;
        settings.fitMode = fitMode;
        auto element = std::make_unique<ImageElement>(&control, nullptr, settings);
        // Pan and Zoom refuse an element that has not been drawn, so the helper draws once before
        // handing it out.
        element->Draw();
        return element;
    }
    // Moves the clock by exactly one animation period before the kit looks for due timers, which
    // makes one call equal one animation step.
    void Tick()
    {
        clock.AdvanceMs(ImageElement::ZoomAnimationPeriodMs);
        CGUITimer::Instance().Process();
    }

    // The order of these members matters: `scopedClock` refers to `clock`, so `clock` must be
    // built first and destroyed last. Elements point to `control`, but they are locals of the test
    // bodies and are gone before it.
    ManualClock clock;
    ScopedClock scopedClock{clock};
    ScopedRecordingGraphics graphics;
    Controls::ObjectControl control{nullptr, &host, CGUIRect(0, 0, 200, 100), false, false, false};
};

} // namespace

TEST_F(ImagePanZoomTest, PanningStopsOnTheImagesEdges)
{
    auto element = Shown(7);
    // Bit 0 moves the view right, bit 1 left, bit 2 down and bit 3 up. The left edge can reach 400
    // - 200 = 200 at most, so a request for 500 ends there. The result tells whether the view
    // moved.
    EXPECT_TRUE(element->Pan(1, 500, 0));
    EXPECT_EQ(CGUIRect(200, 0, 400, 100), element->GetView());
    EXPECT_FALSE(element->Pan(1, 10, 0)); // already on the right edge
    // Left by 50 and down by 30 from (200, 0) gives (150, 30).
    EXPECT_TRUE(element->Pan(2 | 4, 50, 30));
    EXPECT_EQ(CGUIRect(150, 30, 350, 130), element->GetView());
    EXPECT_TRUE(element->Pan(2 | 8, 500, 500));
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), element->GetView());
    EXPECT_FALSE(element->Pan(2 | 8, 1, 1));
    // Bit 0 wins over bit 1, bit 2 over bit 3.
    EXPECT_TRUE(element->Pan(1 | 2 | 4 | 8, 10, 10));
    EXPECT_EQ(CGUIRect(10, 10, 210, 110), element->GetView());
}

TEST_F(ImagePanZoomTest, ZoomInStopsAtFiveTimesMagnified)
{
    auto element = Shown(7);
    int steps = 0;
    // A factor below 1 magnifies, because the zoom is the share of the image that fills the
    // control. The bound of 100 keeps a missing limit from looping forever.
    while (element->Zoom(100, 50, 0.85f) && steps < 100)
        ++steps;
    // After nine steps the zoom is 0.232, still above 0.2, so the tenth is allowed and lands below
    // the limit. The eleventh is refused.
    EXPECT_EQ(10, steps); // 0.85^10 = 0.197
    EXPECT_TRUE(element->IsZoomInLimit());
    EXPECT_LE(element->GetZoom(), 0.2f);
    EXPECT_GT(element->GetZoom(), 0.19f);
    // At the limit even a factor that changes nothing is refused.
    EXPECT_FALSE(element->Zoom(100, 50, 1.0f));
    // Zooming out works again and clears the limit.
    EXPECT_TRUE(element->Zoom(100, 50, 1.15f));
    EXPECT_FALSE(element->IsZoomInLimit());
}

TEST_F(ImagePanZoomTest, ZoomKeepsThePointAndTheViewOnTheImage)
{
    auto element = Shown(7);
    ASSERT_TRUE(element->Pan(1 | 4, 100, 100));
    const CGUIRect before = element->GetView(); // (100, 100, 300, 200)
    ASSERT_TRUE(element->Zoom(100, 50, 0.5f));
    // The centre of the control shows the same image point as before.
    const CGUIRect after = element->GetView();
    // The fixed image point is (200, 150). At half the zoom the control's centre is 50 image
    // pixels from the left edge, so the edge moves from 100 to 150.
    EXPECT_FLOAT_EQ(before.GetX1() + 100 * 0.5f, after.GetX1());
    EXPECT_FLOAT_EQ(before.GetY1() + 50 * 0.5f, after.GetY1());
    EXPECT_FLOAT_EQ(100, after.GetWidth());
    EXPECT_TRUE(element->IsZoomed());
    // Zooming out beyond the whole image reaches the limit and ignores further requests.
    while (element->Zoom(0, 0, 1.15f)) {
        const CGUIRect view = element->GetView();
        EXPECT_GE(view.GetX1(), 0);
        // The small margin allows for float rounding at the right edge.
        EXPECT_LE(view.GetX2(), 400.01f);
    }
    EXPECT_TRUE(element->IsZoomOutLimit());
}

TEST_F(ImagePanZoomTest, ASmallImageIsNeverDrawnBelowItsSize)
{
    auto element = Shown(8);
    ASSERT_TRUE(element->IsSmallImage());
    EXPECT_TRUE(element->Zoom(100, 50, 0.85f));
    // 0.85 x 1.15 = 0.978 is still slightly magnified, but the next step would give 1.12 and
    // shrink the image below 100 pixels. From there on the width has to be held.
    for (int i = 0; i < 20; ++i) {
        element->Zoom(100, 50, 1.15f);
        EXPECT_GE(element->GetDisplayedWidthF(), 100) << i;
    }
    EXPECT_FLOAT_EQ(100, element->GetDisplayedWidthF());
}

TEST_F(ImagePanZoomTest, TheZoomInAnimationTakesFourStepsAndStops)
{
    auto element = Shown(7);
    EXPECT_TRUE(element->AnimateZoomIn(100, 50));
    std::vector<float> zooms;
    for (int i = 0; i < 5; ++i) {
        Tick();
        zooms.push_back(element->GetZoom());
    }
    // An animation that runs to its end resets the mode itself, unlike one ended by StopAnimation.
    EXPECT_EQ(ImageElement::NoZoomAnimation, element->GetAnimationMode());
    EXPECT_FALSE(element->IsAnimating());
    EXPECT_NEAR(0.85f * 0.85f * 0.85f * 0.85f, zooms[3], 1e-5);
    EXPECT_FLOAT_EQ(zooms[3], zooms[4]); // the fifth tick only ends it
    // Another animation starts from a fresh decay.
    element->AnimateZoomIn(100, 50);
    for (int i = 0; i < 5; ++i)
        Tick();
    // Four steps from each run: 0.85^8 = 0.27, which is still above the zoom-in limit of 0.2, so
    // the limit does not cut the second run short.
    EXPECT_NEAR(std::pow(0.85f, 8), element->GetZoom(), 1e-5);
}

TEST_F(ImagePanZoomTest, TheZoomOutAnimationReturnsToTheInitialView)
{
    auto element = Shown(7);
    // Two halvings give a zoom of 0.25, close to the limit but not on it.
    element->Zoom(100, 50, 0.5f);
    element->Zoom(100, 50, 0.5f);
    ASSERT_TRUE(element->IsZoomed());
    element->AnimateZoomOut(100, 50);
    // The bound ends the test with a failure below if the animation does not stop by itself.
    for (int i = 0; i < 40 && element->IsAnimating(); ++i)
        Tick();
    EXPECT_FALSE(element->IsAnimating());
    EXPECT_EQ(ImageElement::NoZoomAnimation, element->GetAnimationMode());
    // Multiplied steps would rarely hit 1, so the last one has to land on the initial zoom.
    EXPECT_FLOAT_EQ(1, element->GetZoom());
    EXPECT_FLOAT_EQ(200, element->GetView().GetWidth());
    EXPECT_FLOAT_EQ(100, element->GetView().GetHeight());
    EXPECT_FALSE(element->IsZoomed());
}

TEST_F(ImagePanZoomTest, StoppingAnAnimationKeepsItsMode)
{
    auto element = Shown(7);
    element->AnimateZoomIn(100, 50);
    Tick();
    element->StopAnimation();
    EXPECT_FALSE(element->IsAnimating());
    // The mode still names the stopped animation; to learn whether one is running, ask
    // IsAnimating.
    EXPECT_EQ(ImageElement::ZoomingIn, element->GetAnimationMode());
}

TEST_F(ImagePanZoomTest, NothingDrawnGivesNoZoom)
{
    ImageSettings settings;
    settings.imageId = 7;
    // Built directly instead of through Shown, which would draw it.
    ImageElement element(&control, nullptr, settings);
    EXPECT_FALSE(element.Zoom(10, 10, 0.85f));
    EXPECT_FALSE(element.Pan(1, 10, 10));
}
