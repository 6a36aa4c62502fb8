// The OpenGL wrapper drawing into an offscreen window: pixel checks of the drawing rules and
// golden images of whole scenes.
//
// Golden images are PNGs in tests/kit/gfx/golden/. To write them again after a deliberate
// change of the drawing, run this suite with HALYARD_REGENERATE_GOLDEN=1 in the environment
// (the suite then passes and says which files it wrote), look at every image, and keep them.
#include <kit/FntWrapFreeTypeGL.h>
#include <kit/GUIImageLoader.h>
#include <kit/GfxWrapOGL.h>

#include "ImageFixtures.h"
#include "OffscreenSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace KitGfxTest;

// The GL driver keeps allocations until exit and is unloaded before the leak check runs, so its
// blocks show up as leaks of an unknown module. The kit's own code is leak-checked by the
// unit suite, which draws through the recording wrapper.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr uint32_t kWidth = 128;
constexpr uint32_t kHeight = 64;
constexpr int kTolerance = 8; // per channel: driver rounding, never a moved edge

class OGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Surface = std::make_unique<OffscreenSurface>(kWidth, kHeight);
    }
    static void TearDownTestSuite() { s_Surface.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Surface->IsOpen()) << s_Surface->Error();
        gfx = std::make_unique<CGfxWrapOGL>(*s_Surface);
        ASSERT_TRUE(gfx->IsReady());
        CGfxWrap::SetInstance(gfx.get());
        gfx->Clear(0xFFFFFFFF);
    }
    void TearDown() override { gfx.reset(); }

    uint32_t Pixel(uint32_t x, uint32_t y) const
    {
        return gfx->ReadPixels(CGUIRect(static_cast<eC_Value>(x), static_cast<eC_Value>(y),
                                        static_cast<eC_Value>(x + 1), static_cast<eC_Value>(y + 1)))
                   .GetPixel(0, 0) |
               0xFF000000u; // the window's alpha is not part of the picture
    }

    void ExpectGolden(const std::string& name)
    {
        CGUIImageData actual = gfx->ReadPixels();
        for (size_t i = 3; i < actual.pixels.size(); i += 4)
            actual.pixels[i] = 255;
        const std::string path = std::string(KIT_GFX_GOLDEN_DIR) + "/" + name + ".png";
        const char* regenerate = std::getenv("HALYARD_REGENERATE_GOLDEN");
        if (regenerate && std::string(regenerate) == "1") {
            ASSERT_TRUE(WritePngFile(path, actual)) << path;
            std::cout << "wrote " << path << "\n";
            return;
        }
        CGUIImageData golden;
        CGUIImageLoader::AddDefaultDecoders();
        ASSERT_EQ(ImageDecodeResult::Ok, CGUIImageLoader::LoadImage(path, golden)) << path;
        ASSERT_EQ(golden.width, actual.width);
        ASSERT_EQ(golden.height, actual.height);
        size_t wrong = 0;
        std::string first;
        for (uint32_t y = 0; y < golden.height; ++y)
            for (uint32_t x = 0; x < golden.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t{y} * golden.width + x) * 4 + static_cast<size_t>(c);
                    if (std::abs(golden.pixels[i] - actual.pixels[i]) > kTolerance) {
                        if (wrong++ == 0)
                            first = std::to_string(x) + "," + std::to_string(y);
                        break;
                    }
                }
        if (wrong) {
            const std::string out = ::testing::TempDir() + name + "-actual.png";
            const bool written = WritePngFile(out, actual);
            ADD_FAILURE() << wrong << " pixels differ from " << path << ", first at " << first
                          << "; the drawn image " << (written ? "is " : "could not be written to ")
                          << out;
        }
    }

    static std::unique_ptr<OffscreenSurface> s_Surface;
    std::unique_ptr<CGfxWrapOGL> gfx;
};

std::unique_ptr<OffscreenSurface> OGLTest::s_Surface;

} // namespace

TEST_F(OGLTest, FilledRectanglesCoverTheirPixelsAndBlend)
{
    gfx->SetForegroundColor(0xFFFF0000);
    gfx->FilledRect(10, 10, 50, 30);
    gfx->SetForegroundColor(0x800000FF);
    gfx->FilledRect(40, 20, 80, 50);

    EXPECT_EQ(0xFFFF0000u, Pixel(10, 10));
    EXPECT_EQ(0xFFFF0000u, Pixel(39, 29));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(9, 10));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(10, 9));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(50, 15)); // the right edge is outside
    const uint32_t over = Pixel(45, 25);   // half blue over red
    EXPECT_NEAR(0x7F, (over >> 16) & 0xFF, 2);
    EXPECT_NEAR(0x80, over & 0xFF, 2);
    const uint32_t onWhite = Pixel(70, 45);
    EXPECT_NEAR(0x7F, (onWhite >> 16) & 0xFF, 2);
    EXPECT_EQ(0xFFu, onWhite & 0xFF);
    ExpectGolden("filled_rect");
}

TEST_F(OGLTest, BitmapPlaneIsDrawnOffScreenAndBlitUpright)
{
    const CGfxWrap::BitmapPlaneID_t plane = gfx->CreateBitmapPlane(40, 20);
    ASSERT_NE(plane, CGfxWrap::SCREEN_PLANE);
    ASSERT_TRUE(gfx->SetActiveBitmapPlane(plane));
    EXPECT_EQ(gfx->GetScreenWidth(), 40u);
    gfx->SetForegroundColor(0xFFFF0000u); // top half red, bottom half blue
    gfx->FilledRect(0, 0, 40, 10);
    gfx->SetForegroundColor(0xFF0000FFu);
    gfx->FilledRect(0, 10, 40, 20);
    ASSERT_TRUE(gfx->SetActiveBitmapPlane(CGfxWrap::SCREEN_PLANE));
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFFFu); // the screen was not drawn on

    gfx->BlitBitmapPlane(plane, 50, 30);
    EXPECT_EQ(Pixel(50, 30), 0xFFFF0000u);
    EXPECT_EQ(Pixel(89, 39), 0xFFFF0000u);
    EXPECT_EQ(Pixel(50, 40), 0xFF0000FFu);
    EXPECT_EQ(Pixel(89, 49), 0xFF0000FFu);
    EXPECT_EQ(Pixel(90, 30), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(50, 50), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(49, 30), 0xFFFFFFFFu);
    gfx->DeleteBitmapPlane(plane);
}

TEST_F(OGLTest, LinesOfWidthOneAndThree)
{
    gfx->SetForegroundColor(0xFF000000);
    gfx->SetLineWidth(1);
    gfx->Line(5, 5, 40, 5);
    gfx->Line(5, 10, 5, 40);
    gfx->Line(10, 10, 40, 40);
    gfx->SetLineWidth(3);
    gfx->SetForegroundColor(0xFF008000);
    gfx->Line(50, 20, 120, 20);
    gfx->Line(60, 30, 110, 60);

    // A one-pixel line takes its start pixel, not its end pixel.
    for (uint32_t x : {5u, 20u, 39u})
        EXPECT_EQ(0xFF000000u, Pixel(x, 5)) << x;
    EXPECT_EQ(0xFFFFFFFFu, Pixel(40, 5));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(20, 4));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(20, 6));
    EXPECT_EQ(0xFF000000u, Pixel(5, 39));
    EXPECT_EQ(0xFF000000u, Pixel(25, 25));
    // Width 3 covers the row of the line and one on each side.
    for (uint32_t y : {19u, 20u, 21u})
        EXPECT_EQ(0xFF008000u, Pixel(80, y)) << y;
    EXPECT_EQ(0xFFFFFFFFu, Pixel(80, 18));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(80, 22));
    ExpectGolden("lines");
}

TEST_F(OGLTest, BlitsCopyPixelsAndApplyAlpha)
{
    // 8x8: red, half-transparent green, transparent, white quadrants of 4x4.
    CGUIImageData image;
    image.width = image.height = 8;
    image.pixels.resize(8 * 8 * 4);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            image.SetPixel(x, y,
                           y < 4 ? (x < 4 ? 0xFFFF0000 : 0x8000FF00)
                                 : (x < 4 ? 0x00000000 : 0xFF000080));
    gfx->SetNOFImages(8);
    ASSERT_TRUE(gfx->LoadImg(image, 5));
    gfx->SetForegroundColor(0xFF000000);
    gfx->FilledRect(60, 0, 128, 64); // a dark half, so that alpha shows on both grounds

    gfx->BlitImg(5, 10, 10);
    gfx->BlitImg(5, 64, 10);
    gfx->BlitImg(5, 30, 10, 128);
    gfx->BlitImg(5, 10, 30, 24, 24, true);
    gfx->BlitImgExt(5, 0, 0, 8, 8, 80, 30, 24, 24, 255, 45.0f);

    EXPECT_EQ(0xFFFF0000u, Pixel(10, 10));
    EXPECT_EQ(0xFFFF0000u, Pixel(13, 13));
    const uint32_t green = Pixel(14, 10); // half green over white
    EXPECT_NEAR(0x7F, (green >> 16) & 0xFF, 2);
    EXPECT_EQ(0xFFu, (green >> 8) & 0xFF);
    EXPECT_EQ(0xFFFFFFFFu, Pixel(10, 14)); // transparent
    EXPECT_EQ(0xFF000000u, Pixel(64, 14));
    EXPECT_EQ(0xFF000080u, Pixel(14, 14));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(18, 10)); // beyond the image
    const uint32_t faded = Pixel(30, 10);  // red at alpha 128 over white
    EXPECT_EQ(0xFFu, (faded >> 16) & 0xFF);
    EXPECT_NEAR(0x7F, (faded >> 8) & 0xFF, 2);
    ExpectGolden("blit_alpha");
}

TEST_F(OGLTest, TextThroughTheFontWrapper)
{
    CFntWrapFreeTypeGL font;
    CFntWrap::SetInstance(&font);
    ASSERT_TRUE(font.CreateFont(1, CFntWrap::GetDefaultFontPath(), 20, FNT_NORMAL));
    font.SetFont(1);
    gfx->SetForegroundColor(0xFF000000);
    font.Text(4, 4, "Halyard 0g");
    gfx->SetForegroundColor(0xFFC00000);
    font.Text(4, 34, "Pump 1 \xD0\x96");

    eC_Value width = 0, height = 0;
    font.GetTextExtent("Halyard 0g", width, height);
    // Ink lies inside the text's box and nowhere right of it on its line.
    size_t dark = 0, outside = 0;
    for (uint32_t y = 4; y < 4 + static_cast<uint32_t>(height); ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if ((Pixel(x, y) & 0xFF) < 0x80)
                (x < 4 + static_cast<uint32_t>(width) + 1 ? dark : outside)++;
    EXPECT_GT(dark, 100u);
    EXPECT_EQ(0u, outside);
    ExpectGolden("text");
    font.ReleaseTextures();
    CFntWrap::ClearInstance(&font);
}

TEST_F(OGLTest, TurnedTextStandsUpright)
{
    CFntWrapFreeTypeGL font;
    CFntWrap::SetInstance(&font);
    ASSERT_TRUE(font.CreateFont(1, CFntWrap::GetDefaultFontPath(), 12, FNT_UNDERLINE));
    font.SetFont(1);
    gfx->SetForegroundColor(0xFF000000);
    eC_Value width = 0, height = 0;
    font.GetTextExtent("MMMM", width, height);
    // Turned a quarter counter-clockwise about the text's centre at (64, 32).
    font.SetTextRotation(90, 64, 32);
    font.Text(64 - width / 2, 32 - height / 2, "MMMM");
    font.SetTextRotation(0, 0, 0);

    uint32_t left = kWidth, right = 0, top = kHeight, bottom = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if ((Pixel(x, y) & 0xFF) < 0x80) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right);
    // The ink, underline included, is as tall as the text was wide and lies about the centre.
    EXPECT_NEAR(static_cast<eC_Value>(bottom - top + 1), width, 3);
    EXPECT_LE(static_cast<eC_Value>(right - left + 1), height + 1);
    EXPECT_NEAR(static_cast<eC_Value>(top + bottom) / 2, 32, 3);
    EXPECT_NEAR(static_cast<eC_Value>(left + right) / 2, 64, 4);
    // Counter-clockwise: the underline (below the upright text) is now on the right.
    size_t rightColumn = 0;
    for (uint32_t y = top; y <= bottom; ++y)
        rightColumn += (Pixel(right, y) & 0xFF) < 0x80;
    EXPECT_GT(rightColumn, static_cast<size_t>(width) / 2);
    font.ReleaseTextures();
    CFntWrap::ClearInstance(&font);
}

TEST_F(OGLTest, FullGlyphAtlasIsRefilledWithoutChangingTheText)
{
    const auto draw = [&](uint32_t atlasSize) {
        CFntWrapFreeTypeGL font(atlasSize);
        CFntWrap::SetInstance(&font);
        font.CreateFont(1, CFntWrap::GetDefaultFontPath(), 20, FNT_NORMAL);
        font.SetFont(1);
        gfx->Clear(0xFFFFFFFF);
        gfx->SetForegroundColor(0xFF000000);
        font.Text(4, 4, "Halyard 0g");
        font.Text(4, 34, "QWERTZ 123");
        CGUIImageData drawn = gfx->ReadPixels();
        font.ReleaseTextures();
        CFntWrap::ClearInstance(&font);
        return drawn;
    };
    const CGUIImageData roomy = draw(1024);
    const CGUIImageData cramped = draw(40); // a few glyphs at a time
    EXPECT_EQ(roomy.pixels, cramped.pixels);
}

TEST_F(OGLTest, ClipLimitsDrawingAndRefreshPresents)
{
    gfx->SetCliprect(CGUIRect(20, 10, 60, 40));
    gfx->SetForegroundColor(0xFF0000FF);
    gfx->FilledRect(0, 0, 128, 64);
    EXPECT_EQ(0xFF0000FFu, Pixel(20, 10));
    EXPECT_EQ(0xFF0000FFu, Pixel(59, 39));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(19, 10));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(60, 39));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(30, 40));
    gfx->ResetCliprect();

    int drawn = 0;
    gfx->SetRefreshHook([&](const CGUIRect& rect) {
        ++drawn;
        gfx->FilledRect(rect);
    });
    gfx->InvalidateRect(CGUIRect(0, 0, 10, 10));
    EXPECT_TRUE(gfx->Refresh());
    EXPECT_EQ(1, drawn);
}

namespace {

// A surface whose swap leaves garbage in the back buffer, as double-buffered windows may: the
// offscreen driver keeps it, which would hide a wrapper that relies on that.
class TrashingSurface : public Platform::GLSurfaceAbs
{
public:
    explicit TrashingSurface(Platform::GLSurfaceAbs& inner) : m_Inner(inner) {}
    bool MakeCurrent() override { return m_Inner.MakeCurrent(); }
    void SwapBuffers() override
    {
        m_Inner.SwapBuffers();
        using Disable = void (*)(unsigned);
        using ClearColor = void (*)(float, float, float, float);
        using Clear = void (*)(unsigned);
        reinterpret_cast<Disable>(GetProcAddress("glDisable"))(0x0C11); // GL_SCISSOR_TEST
        reinterpret_cast<ClearColor>(GetProcAddress("glClearColor"))(1, 0, 1, 1);
        reinterpret_cast<Clear>(GetProcAddress("glClear"))(0x4000); // GL_COLOR_BUFFER_BIT
    }
    bool SetSwapInterval(int interval) override { return m_Inner.SetSwapInterval(interval); }
    void* GetProcAddress(const char* name) override { return m_Inner.GetProcAddress(name); }
    uint32_t Width() const override { return m_Inner.Width(); }
    uint32_t Height() const override { return m_Inner.Height(); }

private:
    Platform::GLSurfaceAbs& m_Inner;
};

} // namespace

TEST_F(OGLTest, PartialRefreshAfterASwapKeepsTheRestOfTheFrame)
{
    TrashingSurface trashing(*s_Surface);
    gfx = std::make_unique<CGfxWrapOGL>(trashing);
    CGfxWrap::SetInstance(gfx.get());
    gfx->SetForegroundColor(0xFF00A000);
    gfx->SetRefreshHook([&](const CGUIRect& rect) { gfx->FilledRect(rect); });
    gfx->InvalidateRect(gfx->GetScreenRect());
    ASSERT_TRUE(gfx->Refresh());

    gfx->SetForegroundColor(0xFF0000FF);
    gfx->InvalidateRect(CGUIRect(10, 10, 20, 20));
    ASSERT_TRUE(gfx->Refresh());
    EXPECT_EQ(0xFF0000FFu, Pixel(15, 15));
    EXPECT_EQ(0xFF00A000u, Pixel(5, 5));
    EXPECT_EQ(0xFF00A000u, Pixel(100, 50));
    EXPECT_EQ(0xFF00A000u, Pixel(20, 20));
}
