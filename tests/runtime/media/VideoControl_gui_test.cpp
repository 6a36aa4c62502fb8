// The video control drawn by OpenGL on the offscreen window: the picture of a red clip fitted
// into the control, the control's colour around it, and the control bar over it.
#include "GuiFixture.h"
#include "support/FakeConfiguration.h"
#include "support/FakeSubscriptionHost.h"
#include "support/MediaFixtures.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <media/VideoBar.h>
#include <media/VideoControl.h>

#include <app/RuntimeImpl.h>
#include <util/StringMap.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

// Draws a real VideoControl through OpenGL and checks single pixels of the frame that is read
// back. The suite writes one red 640 x 480 clip, and SetUp copies it into a fresh project folder
// for the test. Show opens the control and animates it until a picture has been uploaded, so it
// has to run before Draw, which paints the control on a white window and returns the frame.
// ExpectPicture compares that frame with the expected picture rectangle, while the bar test reads
// its pixels itself.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    // AddressSanitizer finds this hook by name at startup, hence the C linkage and default
    // visibility. Leak detection alone is switched off; its other checks keep running.
    return "detect_leaks=0"; // the GL driver and GStreamer's plugins keep allocations until exit
}

namespace {

using namespace Halyard::Test;
using Controls::VideoControl;

constexpr int kWidth = 800;
constexpr int kHeight = 400;
constexpr uint32_t Green = 0xFF00FF00u;

class VideoControlGui : public OffscreenGui<VideoControlGui, kWidth, kHeight>
{
protected:
    // Hides the base class's static function of the same name, so the base version has to be
    // called by hand: first here, last in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        OffscreenGui::SetUpTestSuite();
        s_Clips = new TempDir;
        WriteMjpegAvi(s_Clips->File("red.avi"), 640, 480, 30, 30, "red");
    }
    static void TearDownTestSuite()
    {
        delete s_Clips;
        s_Clips = nullptr;
        OffscreenGui::TearDownTestSuite();
    }
    void SetUp() override
    {
        OffscreenGui::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the rest would go on with a window that was not set up.
        if (HasFatalFailure())
            return;
        project = dir.Path().string() + "/";
        std::filesystem::create_directories(project + "appl/vid");
        std::filesystem::copy_file(s_Clips->File("red.avi"), project + "appl/vid/red.avi");
        runtime.SetProjectDirectory(project);
        runtime.GetVideoNameTable().Insert(0, "red.avi");
        runtime.SetConfiguration(std::make_shared<FakeConfiguration>());
    }
    void TearDown() override
    {
        // The control has uploaded a texture, so it is destroyed before the base fixture is torn
        // down.
        control.reset();
        OffscreenGui::TearDown();
    }

    // A control of the size with no border (appearance kind 5) and the first picture uploaded.
    VideoControl& Show(int16_t width, int16_t height, uint8_t flags = 0)
    {
        auto head = Controls::ItemHead::FromRect(0, 0, width, height, 5, 0);
        Controls::VideoRecord record;
        record.colour = Green;
        record.flags = flags;
        control = std::make_unique<VideoControl>(nullptr, &host, runtime, head, record, true);
        control->ExtraHook();
        control->OnScreenNotifyHook();
        EXPECT_TRUE(control->IsOpened());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Pictures arrive some time after opening, so DoAnimate is polled every 5 ms. The loop
        // ends at the first upload or after 30 seconds; in the second case the count is still 0
        // and the check below fails.
        while (control->GetTextureUploads() == 0 && std::chrono::steady_clock::now() < end) {
            control->DoAnimate(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(control->GetTextureUploads(), 1u);
        return *control;
    }
    CGUIImageData Draw()
    {
        // White remains wherever the control does not paint, which lets ExpectPicture prove that
        // nothing was drawn outside it.
        gfx->Clear(0xFFFFFFFFu);
        Rnd::GraphicsFacade::Gfx().SetCliprect(CGUIRect(0, 0, kWidth, kHeight));
        control->DoDraw();
        return gfx->ReadFrame();
    }
    static bool IsRed(uint32_t argb)
    {
        // The limits are loose because JPEG compression is lossy and does not return pure red.
        return ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) < 60 && (argb & 0xFF) < 60;
    }
    // Red inside the rectangle, green in the control around it (one pixel in from each edge).
    static void ExpectPicture(const CGUIImageData& frame, int x, int y, int w, int h, int width,
                              int height)
    {
        const auto pixel = [&](int px, int py) {
            return frame.GetPixel(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
        };
        for (const auto& [px, py] : {std::pair{x + 1, y + 1},
                                     {x + w - 2, y + 1},
                                     {x + 1, y + h - 2},
                                     {x + w - 2, y + h - 2},
                                     {x + w / 2, y + h / 2}})
            EXPECT_TRUE(IsRed(pixel(px, py)))
                << px << "," << py << " " << std::hex << pixel(px, py);
        // A picture starting at 0 has no band on that axis, so the check is skipped. With y 50 and
        // height 300 the rows read are 48 and 351, just outside the picture's rows 50 to 349.
        if (y > 0) {
            EXPECT_EQ(pixel(x + w / 2, y - 2), Green);
            EXPECT_EQ(pixel(x + w / 2, y + h + 1), Green);
        }
        if (x > 0) {
            EXPECT_EQ(pixel(x - 2, y + h / 2), Green);
            EXPECT_EQ(pixel(x + w + 1, y + h / 2), Green);
        }
        // Outside the control the window stays white.
        if (width < kWidth) {
            EXPECT_EQ(pixel(width + 5, 5), 0xFFFFFFFFu);
        }
        if (height < kHeight) {
            EXPECT_EQ(pixel(5, height + 5), 0xFFFFFFFFu);
        }
    }

    inline static TempDir* s_Clips = nullptr;
    TempDir dir;
    std::string project;
    SystemMessageRecorder messages;
    FakeSubscriptionHost host;
    RuntimeImpl runtime{false, false, false, false};
    std::unique_ptr<VideoControl> control;
};

TEST_F(VideoControlGui, APictureFillsTheWidthOfASquareControl)
{
    Show(400, 400);
    // 640 x 480 scaled to a width of 400 is 300 high; the 100 rows left over are split into 50
    // above and 50 below.
    ExpectPicture(Draw(), 0, 50, 400, 300, 400, 400);
}

TEST_F(VideoControlGui, APictureFillsTheHeightOfAWideControl)
{
    Show(800, 400);
    // Scaled to a height of 400 the picture is 533 wide, and (800 - 533) / 2 gives 133 on the
    // left. The control covers the whole window here, so the white checks are skipped.
    ExpectPicture(Draw(), 133, 0, 533, 400, 800, 400);
}

TEST_F(VideoControlGui, TheBarLiesOverThePictureWithItsButtons)
{
    VideoControl& video = Show(800, 400, VideoControl::MenuFlag);
    ASSERT_TRUE(video.DoButtonUp(400, 200));
    const auto origin = video.GetBarOrigin();
    ASSERT_TRUE(origin);
    // Half of the 220 wide bar is 110, so the origin is 133 + 266 - 110 = 289 across and 286 down.
    EXPECT_EQ(*origin, std::make_pair(133 + 533 / 2 - 110, 400 - 114));
    const CGUIImageData frame = Draw();
    // The bar's white ground and each button's picture, which is not the ground.
    EXPECT_EQ(frame.GetPixel(static_cast<uint32_t>(origin->first + 5),
                             static_cast<uint32_t>(origin->second + 35)),
              0xFFFFFFFFu);
    // The points are the centres of the 60 x 60 buttons: columns 329, 399 and 469 in row 356.
    for (int i = 0; i < 3; ++i) {
        const int bx = origin->first + 10 + 70 * i + 30;
        const int by = origin->second + 40 + 30;
        EXPECT_NE(frame.GetPixel(static_cast<uint32_t>(bx), static_cast<uint32_t>(by)), 0xFFFFFFFFu)
            << "button " << i;
    }
    // The picture still shows beside the bar.
    EXPECT_TRUE(IsRed(frame.GetPixel(140, 10)));
}

} // namespace
