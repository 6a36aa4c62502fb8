// The system-message banner as the OpenGL renderer draws it in an offscreen window: green for an
// informational message, red for an error, each with the silver 2-pixel frame and the two black
// 1-pixel frames inside it and the text centred in black.
//
// Golden images are PNGs in tests/runtime/controls/golden/; HALYARD_REGENERATE_GOLDEN=1 writes
// them again (look at every image before keeping it).
#include "GuiFixture.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"

#include <controls/SystemMessageBanner.h>

#include <kit/GUICompositeObject.h>

using namespace Halyard::Test;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class BannerGui : public OffscreenGui<BannerGui, kWidth, kHeight>
{
protected:
    void TearDown() override
    {
        screen.RemoveAllObjects();
        OffscreenGui::TearDown();
    }

    CGUIImageData Draw(bool informational, const std::string& text = "Pump 3 has stopped")
    {
        FontSpec font;
        font.size = 12;
        auto banner = std::make_unique<Controls::SystemMessageBanner>(
            &screen, Controls::BannerContext{}, font, 1, text, informational);
        drawing.gfx->Clear(0xFFFFFFFFu);
        banner->DoDraw();
        return drawing.gfx->ReadFrame();
    }
    static uint32_t Rgb(const CGUIImageData& image, uint32_t x, uint32_t y)
    {
        return image.GetPixel(x, y) & 0x00FFFFFFu;
    }

    CGUICompositeObject screen{nullptr, CGUIRect(0, 0, kWidth, kHeight)};
};

TEST_F(BannerGui, InformationalAndErrorMessages)
{
    const struct
    {
        bool informational;
        uint32_t fill;
        const char* golden;
    } cases[] = {
        {true, 0x00FF00u, "banner_informational"},
        {false, 0xFF0000u, "banner_error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const CGUIImageData frame = Draw(c.informational);
        // The strip is 48 pixels high in the middle of the window: white above and below it,
        // its colour inside the frames, away from the text.
        EXPECT_TRUE(NearColour(0xFFFFFFu, Rgb(frame, 20, 90), 8));
        EXPECT_TRUE(NearColour(0xFFFFFFu, Rgb(frame, 20, 150), 8));
        EXPECT_TRUE(NearColour(c.fill, Rgb(frame, 10, 120), 8));
        EXPECT_TRUE(NearColour(c.fill, Rgb(frame, 310, 105), 8));
        ExpectGoldenImage(frame, CONTROLS_GOLDEN_DIR, c.golden);
    }
}

// A message longer than the banner is wide is wrapped onto lines of their own, from its first
// word to its last, instead of one centred line cut at both ends.
TEST_F(BannerGui, ALongMessageIsWrappedWhole)
{
    const CGUIImageData frame =
        Draw(false, "Communication disturbed: DemoPLC: Socket: Connect to 127.0.0.1:39063 "
                    "failed: Connection refused (the PLC does not answer on its port)");
    // Rows of the frame's middle column band that carry black text, counted as separate bands.
    int bands = 0;
    bool inBand = false;
    for (uint32_t y = 0; y < kHeight; ++y) {
        bool ink = false;
        for (uint32_t x = 8; x < kWidth - 8 && !ink; ++x) {
            ink = NearColour(0x000000u, Rgb(frame, x, y), 60) &&
                  !NearColour(0x000000u, Rgb(frame, 6, y), 60);
        }
        bands += ink && !inBand ? 1 : 0;
        inBand = ink;
    }
    EXPECT_GE(bands, 3) << "the text stands on one line";
    ExpectGoldenImage(frame, CONTROLS_GOLDEN_DIR, "banner_long_message");
}

} // namespace
