// The image element: loading on the first drawing, the layout by fit mode, the background and
// blink variants, and the check target's error pictures.
#include "ControlFixture.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/HalfSecondTicker.h>
#include <controls/ImageElement.h>

#include <kit/GUIResourceManager.h>

using namespace Halyard::Test;
using Controls::ImageSettings;

namespace {

// Each test draws into the same 200 by 100 control and compares the recorded calls, so every
// expected rectangle follows from that size and the image's.
class ImageElementTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The ticker is shared by the whole process, so controls registered by another test would
        // otherwise still be in it.
        Controls::HalfSecondTicker::Shared().Clear();
        // Image 7 exceeds the control in both directions and image 8 fits inside it; both have the
        // ratio 4:3.
        graphics.adaptor->imageSizes[7] = {400, 300};
        graphics.adaptor->imageSizes[8] = {40, 30};
    }
    void TearDown() override
    {
        Controls::HalfSecondTicker::Shared().Clear();
        ControlTest::TearDown();
    }
    std::vector<std::string> DrawCalls(Controls::Element& element)
    {
        // Dropping earlier calls first makes the result exactly what this one drawing issued.
        graphics.adaptor->calls.clear();
        element.Draw();
        return graphics.adaptor->calls;
    }

    ScopedRecordingGraphics graphics;
    // Declared after the recording graphics, so it is built once they are in place and destroyed
    // before they go.
    Controls::ObjectControl control{nullptr, &host, CGUIRect(0, 0, 200, 100), false, false, false};
};

} // namespace

TEST_F(ImageElementTest, NaturalSizeIsCutToTheControlFromTheTopLeft)
{
    ImageSettings settings;
    settings.imageId = 7;
    settings.options = ImageSettings::NoBackground;
    Controls::ImageElement element(&control, nullptr, settings);
    EXPECT_EQ((std::vector<std::string>{"Image 7 0,0,200,100 to 0,0,200,100 alpha 255"}),
              DrawCalls(element));
    // An image that is cut counts as zoomed, even though it is drawn one to one and GetZoom gives
    // 1.
    EXPECT_TRUE(element.IsZoomed());
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), element.GetView());
    EXPECT_EQ(400u, element.GetNaturalWidth(7));
    EXPECT_FLOAT_EQ(1, element.GetZoom());
}

TEST_F(ImageElementTest, AnyOtherFitModeFitsTheWholeImage)
{
    ImageSettings settings;
    settings.imageId = 7;
    settings.fitMode = 1;
    settings.background = 0xFF102030u;
    Controls::ImageElement element(&control, nullptr, settings);
    const auto calls = DrawCalls(element);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("FilledRect 0,0,200,100 ff102030 w1", calls[0]);
    // The height decides: 100/300 is smaller than 200/400, so the width becomes 400/3 = 133.333
    // and the left edge (200 - 133.333)/2, recorded as 33.
    EXPECT_EQ("Image 7 0,0,400,300 to 33,0,133.333,100 alpha 255", calls[1]);
    EXPECT_FALSE(element.IsZoomed());
    EXPECT_NEAR(133.33, element.GetDisplayedWidthF(), 0.01);
    EXPECT_EQ(133u, element.GetDisplayedWidth());
    EXPECT_EQ(100u, element.GetDisplayedHeight());
    // Zoom counts image pixels per control pixel, here 300/100, so a larger value means a smaller
    // picture.
    EXPECT_FLOAT_EQ(3, element.GetZoom());
}

TEST_F(ImageElementTest, ASmallImageIsCentredAtItsNaturalSize)
{
    ImageSettings settings;
    settings.imageId = 8;
    settings.options = ImageSettings::NoBackground;
    Controls::ImageElement element(&control, nullptr, settings);
    // Centring gives (200 - 40)/2 = 80 and (100 - 30)/2 = 35; with this fit mode the image is not
    // enlarged.
    EXPECT_EQ((std::vector<std::string>{"Image 8 0,0,40,30 to 80,35,40,30 alpha 255"}),
              DrawCalls(element));
    EXPECT_TRUE(element.IsSmallImage());
    EXPECT_FALSE(element.IsZoomed());
}

TEST_F(ImageElementTest, BlinkVariantsAndNoImage)
{
    ImageSettings settings;
    settings.imageId = 7;
    settings.blinkImageId = 8;
    settings.options = ImageSettings::BlinkImage | ImageSettings::BlinkBackground;
    settings.background = 0xFF000001u;
    settings.blinkBackground = 0x00000002u; // no alpha: not drawn
    settings.fitMode = 1;
    auto element = std::make_unique<Controls::ImageElement>(&control, nullptr, settings);
    // The control takes ownership below, so the test keeps a plain pointer, valid as long as the
    // control holds the element.
    Controls::ImageElement* image = element.get();
    control.AddStateElement(std::move(element));
    // Adding an element that blinks is enough to register its control with the ticker.
    EXPECT_TRUE(Controls::HalfSecondTicker::Shared().Contains(&control));
    Controls::HalfSecondTicker::Shared().Tick();
    // Unlike the default mode, this one enlarges a small image: 30 rows become 100, and 40 columns
    // become 133.333.
    EXPECT_EQ((std::vector<std::string>{"Image 8 0,0,40,30 to 33,0,133.333,100 alpha 255"}),
              DrawCalls(*image));

    // The second tick returns to the normal variant, whose opaque background is drawn even with
    // image number 0.
    Controls::HalfSecondTicker::Shared().Tick();
    image->SetImage(0, false);
    EXPECT_EQ((std::vector<std::string>{"FilledRect 0,0,200,100 ff000001 w1"}), DrawCalls(*image));
    EXPECT_FALSE(image->IsBlank());
}

TEST_F(ImageElementTest, TheCheckShowsItsErrorPicture)
{
    ImageSettings settings;
    settings.imageId = 7;
    settings.options = ImageSettings::NoBackground;
    Controls::ImageElement element(&control, nullptr, settings);
    element.SetCheckPending(true);
    EXPECT_TRUE(element.IsCheckPending());
    element.SetImage(Controls::ImageCheckTargetAbs::ColourDepthErrorImage, true);
    // The size can be set after SetImage because it is not needed before the drawing; 20 by 20 is
    // then centred at 90,40.
    graphics.adaptor->imageSizes[2] = {20, 20};
    EXPECT_EQ((std::vector<std::string>{"Image 2 0,0,20,20 to 90,40,20,20 alpha 255"}),
              DrawCalls(element));
}
