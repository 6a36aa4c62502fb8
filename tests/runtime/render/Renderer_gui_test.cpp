// The OpenGL renderer in an offscreen runtime window: the drawing rules as pixel checks, whole
// scenes as golden images, render targets, the refresh cap and the screenshot file.
//
// Golden images are PNGs in tests/runtime/render/golden/. After a deliberate change of the
// drawing, run this suite with HALYARD_REGENERATE_GOLDEN=1 (it passes and names the files it
// wrote), look at every image, and keep them.
#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>
#include <render/RenderPrimitiveGL.h>
#include <render/RenderTarget.h>
#include <render/YFlipMatrix.h>

#include <kit/GUIImageLoader.h>
#include <kit/GUIText.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>
#include <services/BitmapFile.h>

#include <kit/gfx/ImageFixtures.h>
#include <support/GoldenImage.h>
#include <support/HiddenWindow.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>

using namespace Rnd;

// The GL driver keeps allocations until exit and is unloaded before the leak check runs.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kTolerance = 8;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

FrameSettings Frames()
{
    FrameSettings s;
    s.frameWidth = 2;
    s.bevelWidth = 3;
    s.thirdBevelWidth = 5;
    s.frameColor = 0xFF000000u;
    s.topLeftColor = 0xFFFFFFFFu;
    s.bottomRightColor = 0xFF808080u;
    s.secondFrameColor = 0xFF0000FFu;
    s.secondTopLeftColor = 0xFF00FF00u;
    s.secondBottomRightColor = 0xFFFF0000u;
    return s;
}

class RendererTest : public ::testing::Test
{
protected:
    // With a stencil: one case stands for a driver without framebuffer objects, whose polygons
    // are filled through it.
    static void SetUpTestSuite() { s_Hidden.Open(kWidth, kHeight, true); }
    static void TearDownTestSuite() { s_Hidden.Close(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Hidden.window && s_Hidden.window->Surface()) << s_Hidden.error;
        model = std::make_unique<RendererModelPlatform>(s_Hidden.window, Frames(), true, false);
        gfx = model->Wrapper();
        ASSERT_NE(nullptr, gfx);
        gfx->Clear(kWhite);
    }
    void TearDown() override
    {
        gfx = nullptr;
        model.reset();
    }

    // The window's own buffer (as the offscreen driver keeps it across the swap), not the frame.
    CGUIImageData WindowBuffer()
    {
        const GLApi& gl = Rnd::GL();
        GLint frame = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
        gfx->Framebuffers().glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
        CGUIImageData window = gfx->ReadPixels(CGUIRect(0, 0, kWidth, kHeight));
        gfx->Framebuffers().glBindFramebufferEXT(GL_FRAMEBUFFER, static_cast<GLuint>(frame));
        return window;
    }
    // Invalidates the area and refreshes, the redraw filling the damage with the colour.
    void PresentFilled(const CGUIRect& area, uint32_t colour)
    {
        gfx->SetRefreshHook([&](const CGUIRect& damage) {
            gfx->SetForegroundColor(colour);
            gfx->FilledRect(damage);
        });
        GraphicsFacade::Gfx().InvalidateRect(area);
        GraphicsFacade::Adaptor()->Refresh();
        gfx->SetRefreshHook({});
    }
    // Fills the window's own buffer, as a back buffer that held another frame would be.
    void FillWindowBuffer(uint32_t argb)
    {
        const GLApi& gl = Rnd::GL();
        GLint frame = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
        const GLboolean scissor = gl.IsEnabled(GL_SCISSOR_TEST);
        gfx->Framebuffers().glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
        gl.Disable(GL_SCISSOR_TEST);
        gl.ClearColor(static_cast<GLfloat>((argb >> 16) & 0xFF) / 255,
                      static_cast<GLfloat>((argb >> 8) & 0xFF) / 255,
                      static_cast<GLfloat>(argb & 0xFF) / 255, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        if (scissor)
            gl.Enable(GL_SCISSOR_TEST);
        gfx->Framebuffers().glBindFramebufferEXT(GL_FRAMEBUFFER, static_cast<GLuint>(frame));
    }
    uint32_t Pixel(int x, int y)
    {
        const CGUIImageData one =
            gfx->ReadFrame(CGUIRect(static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(x + 1), static_cast<float>(y + 1)));
        return one.GetPixel(0, 0) | 0xFF000000u;
    }
    static bool Near(uint32_t a, uint32_t b) { return Halyard::Test::NearColour(a, b, kTolerance); }

    // Three damaged areas, as a partial redraw visits them: each clip (20 .. 60 across, 20 high
    // from y = 10, 50, 90) gets a blue box larger than the clip, then what `inside` draws. The
    // draw calls the batch took for them.
    uint64_t DrawCallsOfThreeClips(const std::function<void(int index, float y)>& inside)
    {
        CFntWrap* font = CFntWrap::GetInstance();
        EXPECT_NE(nullptr, font);
        if (!font || !font->CreateFont(1, CFntWrap::GetDefaultFontPath(), 20, FNT_NORMAL)) {
            ADD_FAILURE() << "no font";
            return 0;
        }
        DrawRenderer& d = GraphicsFacade::Gfx();
        GraphicsFacade::Fnt().Text(200, 200, "W", 1, kWhite); // makes the atlas, which draws
        Pixel(0, 0);                                          // what was batched
        const uint64_t before = gfx->BatchFlushes();
        for (int i = 0; i < 3; ++i) {
            const float y = 10.0f + 40.0f * static_cast<float>(i);
            d.SetCliprect(CGUIRect(20, y, 60, y + 20));
            d.DrawFilledRect(0, y - 5, 100, y + 30, kBlue, 1);
            inside(i, y);
        }
        d.SetCliprect(CGUIRect());
        Pixel(0, 0);
        return gfx->BatchFlushes() - before;
    }

    // After DrawCallsOfThreeClips with a white text running past each clip's right edge: each
    // clip shows its blue box and the glyphs inside it, nothing past it.
    void ExpectTextsCutToTheThreeClips()
    {
        for (int i = 0; i < 3; ++i) {
            const int y = 10 + 40 * i;
            EXPECT_EQ(kBlue, Pixel(20, y)) << i;
            EXPECT_EQ(kBlue, Pixel(59, y + 19)) << i;
            const std::pair<int, int> outside[] = {
                {19, y + 5}, {60, y + 5}, {30, y - 1}, {30, y + 20}};
            for (const auto& [x, py] : outside)
                EXPECT_EQ(kWhite, Pixel(x, py)) << i << " at " << x << "," << py;
            // The glyphs drawn inside the clip, none past it.
            const CGUIImageData band =
                gfx->ReadFrame(CGUIRect(0, static_cast<float>(y), 100, static_cast<float>(y + 20)));
            size_t light = 0, past = 0;
            for (uint32_t row = 0; row < band.height; ++row)
                for (uint32_t x = 20; x < band.width; ++x) {
                    const uint32_t pixel = band.GetPixel(x, row) | 0xFF000000u;
                    if (x < 60)
                        light += pixel != kBlue ? 1 : 0;
                    else
                        past += pixel != kWhite ? 1 : 0;
                }
            EXPECT_GT(light, 20u) << i;
            EXPECT_EQ(0u, past) << i;
        }
    }

    void ExpectGolden(const std::string& name)
    {
        Halyard::Test::ExpectGoldenImage(gfx->ReadFrame(), RENDER_GOLDEN_DIR, name, kTolerance);
    }

    static Halyard::Test::HiddenWindow s_Hidden;
    std::unique_ptr<RendererModelPlatform> model;
    OpenGLGraphicsWrapper* gfx = nullptr;
};

Halyard::Test::HiddenWindow RendererTest::s_Hidden;

std::vector<Point> Star(float cx, float cy, float r)
{
    std::vector<Point> points;
    for (int i = 0; i < 5; ++i) {
        const double a = (-90 + i * 144) * 3.14159265358979 / 180;
        points.push_back(
            {cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
    }
    return points;
}

} // namespace

TEST_F(RendererTest, TheModelInstallsTheOpenGLAdaptorAndAPersistentFrame)
{
    EXPECT_TRUE(GraphicsFacade::IsInstalled());
    EXPECT_EQ(static_cast<uint32_t>(kWidth), GraphicsFacade::Gfx().GetScreenWidth());
    EXPECT_TRUE(gfx->HasPersistentFrame());
    EXPECT_EQ(gfx, CGfxWrap::GetInstance());
    EXPECT_FLOAT_EQ(kHeight, YFlipMatrix::GetHeight());
    EXPECT_NE(nullptr, GLContextRegistry::Instance().FindForCurrentThread());
    EXPECT_FLOAT_EQ(5, GraphicsFacade::Gfx().GetFrameThickness(0));
    EXPECT_FLOAT_EQ(5, GraphicsFacade::Gfx().GetFrameThickness(2));
    EXPECT_FLOAT_EQ(0, GraphicsFacade::Gfx().GetFrameThickness(3));
    model.reset();
    EXPECT_FALSE(GraphicsFacade::IsInstalled());
    EXPECT_EQ(nullptr, GLContextRegistry::Instance().FindForCurrentThread());
    model = std::make_unique<RendererModelPlatform>(s_Hidden.window, Frames(), true, false);
    gfx = model->Wrapper();
    EXPECT_TRUE(GraphicsFacade::IsInstalled());
}

TEST_F(RendererTest, OnePixelLinesAndFilledRectanglesFollowTheKitsPixelRules)
{
    DrawRenderer& d = GraphicsFacade::Gfx();
    d.DrawLine(10, 5, 20, 5, kRed, 1);    // drawn to (21, 5): the end pixel is part of it
    d.DrawLine(5, 10, 5, 20, kBlue, 1);   // drawn to (5, 20.1)
    d.DrawLine(30, 20, 30, 10, kBlue, 1); // upwards: the start pixel in, the end out
    d.DrawFilledRect(40, 40, 50, 45, kRed, 1);
    EXPECT_EQ(kWhite, Pixel(9, 5));
    EXPECT_EQ(kRed, Pixel(10, 5));
    EXPECT_EQ(kRed, Pixel(20, 5));
    EXPECT_EQ(kWhite, Pixel(21, 5));
    EXPECT_EQ(kWhite, Pixel(5, 9));
    EXPECT_EQ(kBlue, Pixel(5, 10));
    EXPECT_EQ(kBlue, Pixel(5, 19));
    EXPECT_EQ(kWhite, Pixel(5, 20));
    EXPECT_EQ(kBlue, Pixel(30, 20));
    EXPECT_EQ(kBlue, Pixel(30, 11));
    EXPECT_EQ(kWhite, Pixel(30, 10));
    EXPECT_EQ(kRed, Pixel(40, 40));
    EXPECT_EQ(kRed, Pixel(49, 44));
    EXPECT_EQ(kWhite, Pixel(50, 44));
    EXPECT_EQ(kWhite, Pixel(49, 45));
    EXPECT_EQ(kWhite, Pixel(40, 39));
}

TEST_F(RendererTest, RectangleOutlinesGrowInwards)
{
    GraphicsFacade::Gfx().DrawRect(10, 10, 30, 30, kRed, 3);
    EXPECT_EQ(kWhite, Pixel(9, 9));
    EXPECT_EQ(kRed, Pixel(10, 10));
    EXPECT_EQ(kRed, Pixel(12, 20));
    EXPECT_EQ(kWhite, Pixel(13, 20));
    EXPECT_EQ(kRed, Pixel(29, 29));
    EXPECT_EQ(kWhite, Pixel(30, 30));
    EXPECT_EQ(kWhite, Pixel(20, 20));
    GraphicsFacade::Gfx().DrawRect(50, 10, 70, 30, kRed, 0); // width 0 draws nothing
    EXPECT_EQ(kWhite, Pixel(50, 10));
}

TEST_F(RendererTest, ASelfIntersectingStarLeavesItsCentreUnfilled)
{
    const std::vector<Point> star = Star(100, 100, 60);
    GraphicsFacade::Gfx().DrawPolygon(CGUIRect(40, 40, 160, 160), star.data(),
                                      static_cast<uint32_t>(star.size()), 1, kRed, 0);
    EXPECT_EQ(kWhite, Pixel(100, 100)); // the centre pentagon is covered twice
    EXPECT_EQ(kRed, Pixel(100, 50));    // inside the top point
    EXPECT_EQ(kWhite, Pixel(45, 150));  // outside
    // Fill 0 and border 0: nothing at all.
    GraphicsFacade::Gfx().DrawPolygon(CGUIRect(160, 40, 280, 160), Star(220, 100, 60).data(), 5, 1,
                                      0, 0);
    EXPECT_EQ(kWhite, Pixel(220, 50));
    ExpectGolden("star");
}

// A convex polygon (a badge's triangle) joins the batch rather than drawing on its own, and the
// triangles it becomes cover its inside once: a translucent fill is as light on their seam.
TEST_F(RendererTest, AConvexPolygonJoinsTheBatchAndCoversItsInsideOnce)
{
    Pixel(0, 0); // draws what was batched before
    const uint64_t before = gfx->BatchFlushes();
    const Point triangle[3] = {{20, 20}, {20, 80}, {80, 50}};
    GraphicsFacade::Gfx().DrawPolygon(CGUIRect(20, 20, 80, 80), triangle, 3, 1, kRed, 0);
    const Point square[4] = {{100, 20}, {160, 20}, {160, 80}, {100, 80}};
    GraphicsFacade::Gfx().DrawPolygon(CGUIRect(100, 20, 160, 80), square, 4, 1, 0x80000000u, 0);
    EXPECT_EQ(kRed, Pixel(30, 50)); // reading draws the batch, in one call
    EXPECT_EQ(before + 1, gfx->BatchFlushes());
    EXPECT_EQ(kWhite, Pixel(70, 25)); // beside the triangle's upper edge
    for (const auto& [x, y] : {std::pair{110, 30}, std::pair{130, 50}, std::pair{150, 70}}) {
        const uint32_t grey = Pixel(x, y) & 0xFF;
        EXPECT_NEAR(grey, 0x7F, 2) << x << "," << y;
    }
}

TEST_F(RendererTest, BevelFrameStateTwoHasNoOuterRingAndExchangedColours)
{
    DrawRenderer& d = GraphicsFacade::Gfx();
    d.DrawBevelFrame(CGUIRect(10, 10, 60, 60), 1);
    d.DrawBevelFrame(CGUIRect(80, 10, 130, 60), 2);
    // State 1: blue outer ring of 2, then green top-left and red bottom-right bevels of 3.
    EXPECT_EQ(kBlue, Pixel(10, 30));
    EXPECT_EQ(0xFF00FF00u, Pixel(13, 30));
    EXPECT_EQ(kRed, Pixel(56, 30));
    // State 2: the bevel starts at the edge, red top-left, green bottom-right, 5 wide.
    EXPECT_EQ(kRed, Pixel(80, 30));
    EXPECT_EQ(kRed, Pixel(84, 30));
    EXPECT_EQ(kWhite, Pixel(85, 30));
    EXPECT_EQ(0xFF00FF00u, Pixel(129, 30));
    EXPECT_EQ(0xFF00FF00u, Pixel(125, 30));
    ExpectGolden("bevel");
}

TEST_F(RendererTest, MoreThanFiftyInvalidRectanglesGiveOneFullRedraw)
{
    std::vector<CGUIRect> drawn;
    gfx->SetRefreshHook([&](const CGUIRect& area) { drawn.push_back(area); });
    const auto invalidate = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>((i % 10) * 30),
                        y = static_cast<float>((i / 10) * 30);
            GraphicsFacade::Gfx().InvalidateRect(CGUIRect(x, y, x + 5, y + 5));
        }
    };
    invalidate(50);
    GraphicsFacade::Adaptor()->Refresh();
    EXPECT_EQ(50u, drawn.size());
    drawn.clear();
    invalidate(51);
    GraphicsFacade::Adaptor()->Refresh();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(static_cast<float>(kWidth), drawn[0].GetX2());
    EXPECT_EQ(static_cast<float>(kHeight), drawn[0].GetY2());
    // Suspended: nothing is drawn and the region waits.
    drawn.clear();
    GraphicsFacade::Gfx().SuspendRefresh();
    invalidate(1);
    GraphicsFacade::Adaptor()->Refresh();
    EXPECT_TRUE(drawn.empty());
    GraphicsFacade::Gfx().ResumeRefresh();
    GraphicsFacade::Adaptor()->Refresh();
    EXPECT_EQ(1u, drawn.size());
    gfx->SetRefreshHook({});
}

TEST_F(RendererTest, APartialRefreshKeepsTheRestOfThePersistentFrame)
{
    gfx->SetForegroundColor(kRed);
    gfx->FilledRect(0, 0, 100, 100);
    gfx->RefreshImpl();
    gfx->RefreshImpl(); // two swaps: the back buffer no longer holds the red square
    gfx->SetRefreshHook([&](const CGUIRect& area) {
        gfx->SetForegroundColor(kBlue);
        gfx->FilledRect(area);
    });
    GraphicsFacade::Gfx().InvalidateRect(CGUIRect(200, 200, 210, 210));
    GraphicsFacade::Adaptor()->Refresh();
    EXPECT_EQ(kRed, Pixel(50, 50));
    EXPECT_EQ(kBlue, Pixel(205, 205));
    EXPECT_EQ(kWhite, Pixel(150, 150));
    gfx->SetRefreshHook({});
}

TEST_F(RendererTest, RectanglesOfOneClipAreDrawnInOneCall)
{
    const uint64_t before = gfx->BatchFlushes();
    for (int i = 0; i < 100; ++i) {
        gfx->SetForegroundColor(0xFF000000u | static_cast<uint32_t>(i * 2));
        gfx->FilledRect(static_cast<float>(i * 3), 0, static_cast<float>(i * 3 + 3), 10);
    }
    EXPECT_EQ(0xFF000000u | 40u, Pixel(61, 5)); // reading draws the batch first
    EXPECT_EQ(before + 1, gfx->BatchFlushes());
}

TEST_F(RendererTest, ClipChangesKeepRectanglesAndTextsInOneCallEachCutToItsClip)
{
    // Each clip cuts a text that runs past its right edge.
    EXPECT_EQ(1u, DrawCallsOfThreeClips([](int, float y) {
                  GraphicsFacade::Fnt().Text(22, y, "WWWWWWWW", 1, kWhite);
              }));
    ExpectTextsCutToTheThreeClips();

    // A shape cut by the scissor after a clip change still gets its own clip, and what was
    // batched before it keeps the older one.
    DrawRenderer& d = GraphicsFacade::Gfx();
    d.SetCliprect(CGUIRect(150, 10, 200, 60));
    d.DrawFilledRect(140, 0, 210, 30, kRed, 1);
    d.SetCliprect(CGUIRect(150, 100, 200, 150));
    d.DrawLine(120, 125, 230, 125, kGreen, 4);
    d.SetCliprect(CGUIRect());
    EXPECT_EQ(kRed, Pixel(150, 10));
    EXPECT_EQ(kWhite, Pixel(149, 10));
    EXPECT_EQ(kWhite, Pixel(175, 9));
    EXPECT_EQ(kGreen, Pixel(175, 125));
    EXPECT_EQ(kWhite, Pixel(205, 125));
    EXPECT_EQ(kWhite, Pixel(149, 125));
}

TEST_F(RendererTest, TextObjectsShareTheBatchOfTheirClips)
{
    // Text objects as the controls draw them (through the facade's text object call).
    std::vector<std::unique_ptr<CGUIText>> texts;
    EXPECT_EQ(1u, DrawCallsOfThreeClips([&texts](int, float y) {
                  texts.push_back(
                      std::make_unique<CGUIText>(nullptr, "WWWWWWWW", 22.0f, y, 200.0f, 20.0f, 1));
                  texts.back()->SetTextColors({kWhite, kWhite, kWhite, kWhite});
                  GraphicsFacade::Fnt().DrawTextObject(*texts.back());
              }));
    ExpectTextsCutToTheThreeClips();
}

TEST_F(RendererTest, ThickLinesAndPolylineCorners)
{
    DrawRenderer& d = GraphicsFacade::Gfx();
    const std::vector<Point> right = {{20, 20}, {120, 20}, {120, 100}};
    const std::vector<Point> sharp = {{150, 30}, {300, 40}, {150, 50}};
    d.DrawPolyline(CGUIRect(), right.data(), 3, kRed, 10);
    d.DrawPolyline(CGUIRect(), sharp.data(), 3, kBlue, 10);
    // The mitre fills the outer corner, the bevel cuts the sharp one short of its tip.
    EXPECT_EQ(kRed, Pixel(123, 17));
    EXPECT_EQ(kWhite, Pixel(306, 40));
    EXPECT_EQ(kBlue, Pixel(290, 40));
    d.DrawLine(20, 140, 300, 140, 0xFF008000u, 4);
    d.DrawLine(20, 160, 300, 220, 0xFF008000u, 2.5f);
    const std::vector<Point> strip = {{20, 200}, {80, 230}, {140, 200}};
    auto primitive = d.CreatePrimitive();
    ASSERT_TRUE(primitive->SetVertices(strip.data(), 3, 3));
    d.DrawPrimitive(*primitive, kBlue, 6);
    EXPECT_EQ(kBlue, Pixel(80, 228));
    ExpectGolden("thick_lines");
}

TEST_F(RendererTest, ShapesEllipsesAndRoundedRectangles)
{
    DrawRenderer& d = GraphicsFacade::Gfx();
    d.DrawFilledEllipse(CGUIRect(10, 10, 110, 70), 3, kRed, kBlue);
    d.DrawFilledRoundRect(CGUIRect(130, 10, 230, 70), 12, 12, 0xFF00FF00u, kBlue, 2);
    d.DrawRoundRect(CGUIRect(240, 10, 310, 70), 8, 8, kRed, 1);
    d.DrawDashedLine(10, 100, 60, 100, 0xFF000000u, 1);
    d.DrawDashedLine(80, 100, 80, 150, 0xFF000000u, 1); // vertical: dashed along y
    const std::vector<Point> segments = {{100, 100}, {150, 150}, {150, 100}, {100, 150}};
    d.DrawLineSegments(segments.data(), 4, kRed, 1);
    EXPECT_EQ(kRed, Pixel(60, 40));
    EXPECT_EQ(0xFF00FF00u, Pixel(180, 40));
    EXPECT_EQ(0xFF000000u, Pixel(12, 100));
    EXPECT_EQ(kWhite, Pixel(17, 100));
    EXPECT_EQ(0xFF000000u, Pixel(80, 102));
    EXPECT_EQ(kWhite, Pixel(80, 107));
    ExpectGolden("shapes");
}

TEST_F(RendererTest, RenderTargetOfThreeHundredByTwoHundred)
{
    const GLContextEntry* entry = GLContextRegistry::Instance().FindForCurrentThread();
    RenderTarget target(300, 200, entry);
    EXPECT_EQ(512u, target.TextureWidth());
    EXPECT_EQ(256u, target.TextureHeight());
    EXPECT_FLOAT_EQ(0.5859375f, target.MaxU());
    EXPECT_FLOAT_EQ(0.78125f, target.MaxV());
    ASSERT_TRUE(target.Create());
    target.Bind();
    EXPECT_FLOAT_EQ(200, YFlipMatrix::GetHeight());
    target.ClearAll();
    gfx->SetForegroundColor(kRed);
    gfx->FilledRect(0, 0, 100, 50);
    gfx->SetForegroundColor(kBlue);
    gfx->FilledRect(250, 150, 300, 200);
    target.Unbind();
    EXPECT_FLOAT_EQ(kHeight, YFlipMatrix::GetHeight());
    target.DrawAt(10, 20);
    EXPECT_EQ(kRed, Pixel(10, 20));
    EXPECT_EQ(kRed, Pixel(109, 69));
    EXPECT_EQ(kWhite, Pixel(110, 70));
    EXPECT_EQ(kBlue, Pixel(309, 219));
    EXPECT_EQ(kWhite, Pixel(200, 100)); // cleared to transparent
    ExpectGolden("render_target");
}

// A page larger than the window is drawn whole into a bitmap plane of its own size, clipped as
// the screens clip, and read back as the driver keeps it, bottom row first.
TEST_F(RendererTest, APlaneLargerThanTheWindowIsReadBackWhole)
{
    constexpr uint32_t w = 600, h = 400;
    std::vector<uint8_t> rows;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(gfx->ReadActivePlaneAsKept(rows, width, height)) << "the screen is active";
    const CGfxWrap::BitmapPlaneID_t plane = gfx->CreateBitmapPlane(w, h);
    ASSERT_NE(plane, CGfxWrap::SCREEN_PLANE);
    ASSERT_TRUE(gfx->SetActiveBitmapPlane(plane));
    DrawRenderer& d = GraphicsFacade::Gfx();
    d.SetCliprect(CGUIRect(0, 0, w, h));
    d.DrawFilledRect(0, 0, w, h, kWhite, 1);
    d.DrawFilledRect(0, 0, 50, 40, kBlue, 1);
    // Cut by its clip, as a nested object's drawing is.
    d.SetCliprect(CGUIRect(500, 300, 580, 400));
    d.DrawFilledRect(500, 300, 600, 400, kRed, 1);
    ASSERT_TRUE(gfx->ReadActivePlaneAsKept(rows, width, height));
    gfx->SetActiveBitmapPlane(CGfxWrap::SCREEN_PLANE);
    gfx->DeleteBitmapPlane(plane);
    ASSERT_EQ(width, w);
    ASSERT_EQ(height, h);
    ASSERT_EQ(rows.size(), std::size_t{w} * h * 4);
    const auto at = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &rows[(std::size_t{h - 1 - y} * w + x) * 4];
        return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    };
    EXPECT_EQ(kBlue, at(10, 10));
    EXPECT_EQ(kWhite, at(60, 50));
    EXPECT_EQ(kWhite, at(400, 250));
    EXPECT_EQ(kRed, at(550, 350));
    EXPECT_EQ(kRed, at(579, 399));
    EXPECT_EQ(kWhite, at(590, 350));
    EXPECT_EQ(kWhite, at(499, 299));
}

TEST_F(RendererTest, RenderTargetsBeyondTheLargestTextureDrawDirectly)
{
    const GLContextEntry* entry = GLContextRegistry::Instance().FindForCurrentThread();
    RenderTarget huge(70000, 10, entry);
    EXPECT_FALSE(huge.Create());
    huge.Bind(); // nothing changes
    EXPECT_FLOAT_EQ(kHeight, YFlipMatrix::GetHeight());
    huge.DrawAt(0, 0);
    RenderTarget none(0, 0, entry);
    EXPECT_EQ(1u, none.TextureWidth());
    EXPECT_FALSE(none.Create());
    RenderTarget noEntry(100, 100, nullptr);
    EXPECT_FALSE(noEntry.Create());
}

TEST_F(RendererTest, BeginAndEndAlphaBlendRestoreTheBlendFactors)
{
    const GLApi& gl = Rnd::GL();
    gl.BlendFunc(GL_ONE, GL_SRC_COLOR);
    RenderTarget target(16, 16, GLContextRegistry::Instance().FindForCurrentThread());
    target.BeginAlphaBlend();
    GLint source = 0, destination = 0;
    gl.GetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(GL_DST_ALPHA, source);
    target.EndAlphaBlend();
    gl.GetIntegerv(GL_BLEND_SRC, &source);
    gl.GetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(GL_ONE, source);
    EXPECT_EQ(GL_SRC_COLOR, destination);
}

TEST_F(RendererTest, ScreenshotIsTheDisplaySizeAsA32BitBitmap)
{
    Halyard::Test::TempDir dir;
    gfx->SetForegroundColor(kRed);
    gfx->FilledRect(0, 0, 10, 10);
    const std::string path = dir.File("shot.bmp");
    ASSERT_TRUE(model->SaveScreenAsBitmap(path, 200, 100));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ASSERT_EQ(66u + 200 * 100 * 4, bytes.size());
    EXPECT_EQ('B', bytes[0]);
    EXPECT_EQ('M', bytes[1]);
    EXPECT_EQ(200, bytes[18] | bytes[19] << 8);
    EXPECT_EQ(100, bytes[22] | bytes[23] << 8);
    EXPECT_EQ(32, bytes[28]);
    EXPECT_EQ(3, bytes[30]);
    // The top-left pixel is in the last row of the file: blue, green, red bytes.
    const size_t topLeft = 66 + size_t{99} * 200 * 4;
    EXPECT_EQ(0, bytes[topLeft]);
    EXPECT_EQ(0, bytes[topLeft + 1]);
    EXPECT_EQ(255, bytes[topLeft + 2]);
    // A display larger than the window: the rest is black, the size still the display's.
    ASSERT_TRUE(model->SaveScreenAsBitmap(dir.File("large.bmp"), 400, 300));
    EXPECT_EQ(66u + 400 * 300 * 4, std::filesystem::file_size(dir.File("large.bmp")));
}

TEST_F(RendererTest, ScreenshotRefusesUnsafeNames)
{
    Halyard::Test::TempDir dir;
    const std::string target = dir.File("elsewhere.bmp");
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, dir.File("link.bmp"));
    std::filesystem::create_directory(dir.File("folder.bmp"));
    for (const std::string& bad :
         {dir.File("link.bmp"), dir.File("folder.bmp"), std::string("relative.bmp"),
          dir.File("sub/../shot.bmp"), std::string()}) {
        EXPECT_FALSE(model->SaveScreenAsBitmap(bad, 20, 10)) << bad;
    }
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ("keep", kept); // nothing was written through the link
}

TEST_F(RendererTest, ThePresentBringsTheWindowUpToTheFrameWhereItChanged)
{
    for (int i = 0; i < 4; ++i) // the first presents copy everything
        PresentFilled(CGUIRect(0, 0, kWidth, kHeight), kRed);
    PresentFilled(CGUIRect(200, 200, 210, 210), kBlue);
    const CGUIImageData window = WindowBuffer();
    ASSERT_EQ(static_cast<uint32_t>(kWidth), window.width);
    EXPECT_EQ(kBlue, window.GetPixel(205, 205) | 0xFF000000u);
    EXPECT_EQ(kRed, window.GetPixel(50, 50) | 0xFF000000u);
}

namespace {

// The runtime window with a context that may offer no extension entry points (no buffer
// objects, no framebuffer objects, no multitexturing) and that reports a back buffer age of its
// own.
class WrappedSurface final : public Platform::GLSurfaceAbs
{
public:
    WrappedSurface(Platform::GLSurfaceAbs& real, bool extensions, uint32_t age)
        : m_Real(real), m_Extensions(extensions), m_Age(age)
    {}
    bool MakeCurrent() override { return m_Real.MakeCurrent(); }
    void SwapBuffers() override { m_Real.SwapBuffers(); }
    uint32_t BackBufferAge() const override { return m_Age; }
    void SetAge(uint32_t age) { m_Age = age; }
    bool SetSwapInterval(int interval) override { return m_Real.SetSwapInterval(interval); }
    void* GetProcAddress(const char* name) override
    {
        const std::string n = name;
        for (const char* missing : {"Buffers", "BindBuffer", "BufferData", "BufferSubData",
                                    "Framebuffer", "Renderbuffer", "ActiveTexture"})
            if (!m_Extensions && n.find(missing) != std::string::npos)
                return nullptr;
        return m_Real.GetProcAddress(name);
    }
    uint32_t Width() const override { return m_Real.Width(); }
    uint32_t Height() const override { return m_Real.Height(); }

private:
    Platform::GLSurfaceAbs& m_Real;
    bool m_Extensions;
    uint32_t m_Age;
};

class WrappedWindow final : public Platform::Gui::RuntimeWindowAbs
{
public:
    WrappedWindow(std::shared_ptr<Platform::Gui::RuntimeWindowAbs> real, bool extensions,
                  uint32_t age)
        : m_Real(std::move(real)), m_Surface(*m_Real->Surface(), extensions, age)
    {}
    Platform::WindowHandle Handle() const override { return m_Real->Handle(); }
    Platform::MessageQueue& Queue() override { return m_Real->Queue(); }
    Platform::GLSurfaceAbs* Surface() override { return &m_Surface; }
    void SetAge(uint32_t age) { m_Surface.SetAge(age); }
    int GetWidth() const override { return m_Real->GetWidth(); }
    int GetHeight() const override { return m_Real->GetHeight(); }
    void SetTitle(std::string_view title) override { m_Real->SetTitle(title); }
    void Show() override { m_Real->Show(); }
    void BringToTop() override { m_Real->BringToTop(); }
    void MoveTo(int x, int y) override { m_Real->MoveTo(x, y); }
    void GetPosition(int& x, int& y) const override { m_Real->GetPosition(x, y); }
    void SetFrameVisible(bool visible) override { m_Real->SetFrameVisible(visible); }
    bool IsFrameVisible() const override { return m_Real->IsFrameVisible(); }
    bool IsFullScreen() const override { return m_Real->IsFullScreen(); }
    bool EnableWindow(bool enable) override { return m_Real->EnableWindow(enable); }
    bool IsEnabled() const override { return m_Real->IsEnabled(); }
    void SetFocus() override { m_Real->SetFocus(); }
    void SetCapture() override { m_Real->SetCapture(); }
    void ReleaseCapture() override { m_Real->ReleaseCapture(); }
    bool HasCapture() const override { return m_Real->HasCapture(); }
    void EnableTouchMessages() override { m_Real->EnableTouchMessages(); }
    void RequestClose() override { m_Real->RequestClose(); }

private:
    std::shared_ptr<Platform::Gui::RuntimeWindowAbs> m_Real;
    WrappedSurface m_Surface;
};

} // namespace

TEST_F(RendererTest, ThePresentCopiesWhatABackBufferOfItsAgeMissed)
{
    // Three presents damage A, B and C in turn; before the last one the window's buffer is
    // painted green, as a back buffer that held another frame. Whatever the present copies from
    // the frame shows blue again: C always, B and A only where the back buffer may lack them.
    const CGUIRect a(10, 10, 20, 20), b(30, 10, 40, 20), c(50, 10, 60, 20);
    struct Case
    {
        uint32_t age; // 0: not known, the back buffers may take turns three ways
        bool copiesB, copiesA;
    };
    for (const Case& test : {Case{0, true, true}, Case{1, false, false}, Case{2, true, false},
                             Case{3, true, true}, Case{7, true, true}}) {
        SCOPED_TRACE("age " + std::to_string(test.age));
        model.reset();
        model = std::make_unique<RendererModelPlatform>(
            std::make_shared<WrappedWindow>(s_Hidden.window, true, test.age), Frames(), true,
            false);
        gfx = model->Wrapper();
        ASSERT_TRUE(gfx->HasPersistentFrame());
        for (int i = 0; i < 4; ++i) // the first presents copy everything
            PresentFilled(CGUIRect(0, 0, kWidth, kHeight), kBlue);
        PresentFilled(a, kBlue);
        PresentFilled(b, kBlue);
        FillWindowBuffer(kGreen);
        PresentFilled(c, kBlue);
        const CGUIImageData window = WindowBuffer();
        ASSERT_EQ(static_cast<uint32_t>(kWidth), window.width);
        const auto shown = [&](const CGUIRect& r) {
            return window.GetPixel(static_cast<uint32_t>(r.GetX1()) + 5,
                                   static_cast<uint32_t>(r.GetY1()) + 5) |
                   0xFF000000u;
        };
        EXPECT_EQ(kBlue, shown(c));
        EXPECT_EQ(test.copiesB ? kBlue : kGreen, shown(b));
        EXPECT_EQ(test.copiesA ? kBlue : kGreen, shown(a));
        EXPECT_EQ(kGreen, window.GetPixel(100, 100) | 0xFF000000u); // damaged by nothing
    }
}

TEST_F(RendererTest, AWindowThatKeepsItsBufferIsDrawnIntoStraightOnceItHoldsTheFrame)
{
    for (const uint32_t age : {1u, 0u, 2u}) {
        SCOPED_TRACE("age " + std::to_string(age));
        model.reset();
        model = std::make_unique<RendererModelPlatform>(
            std::make_shared<WrappedWindow>(s_Hidden.window, true, age), Frames(), true, false);
        gfx = model->Wrapper();
        FillWindowBuffer(kGreen); // what the window held before
        EXPECT_FALSE(gfx->DrawsIntoWindow());
        PresentFilled(CGUIRect(0, 0, kWidth, kHeight), kRed);
        EXPECT_EQ(age == 1, gfx->DrawsIntoWindow());
        PresentFilled(CGUIRect(200, 200, 210, 210), kBlue);
        gfx->SetForegroundColor(kBlue);
        gfx->FilledRect(CGUIRect(20, 20, 30, 30)); // drawn between two presents
        // The frame is read where it is drawn.
        EXPECT_EQ(kBlue, Pixel(205, 205));
        EXPECT_EQ(kBlue, Pixel(25, 25));
        EXPECT_EQ(kRed, Pixel(50, 50));
        const CGUIImageData window = WindowBuffer();
        ASSERT_EQ(static_cast<uint32_t>(kWidth), window.width);
        EXPECT_EQ(kBlue, window.GetPixel(205, 205) | 0xFF000000u);
        EXPECT_EQ(kRed, window.GetPixel(50, 50) | 0xFF000000u);
        EXPECT_EQ(age == 1 ? kBlue : kRed, window.GetPixel(25, 25) | 0xFF000000u);
        // A screenshot shows the frame wherever it is kept.
        Halyard::Test::TempDir dir;
        ASSERT_TRUE(model->SaveScreenAsBitmap(dir.File("shot.bmp"), kWidth, kHeight));
        std::ifstream in(dir.File("shot.bmp"), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        ASSERT_EQ(66u + size_t{kWidth} * kHeight * 4, bytes.size());
        const auto bgr = [&](uint32_t x, uint32_t y) {
            const size_t at = 66 + (size_t{kHeight - 1 - y} * kWidth + x) * 4;
            return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 |
                   uint32_t{bytes[at + 2]} << 16;
        };
        EXPECT_EQ(0x0000FFu, bgr(205, 205)); // blue
        EXPECT_EQ(0xFF0000u, bgr(50, 50));   // red
    }
}

// The frame as the driver keeps it (bottom up, B, G, R, A) holds what ReadFrame shows, in the
// persistent frame and where the frame is drawn straight into the window; an area beyond the
// frame is refused.
TEST_F(RendererTest, TheFrameAsKeptHoldsWhatReadFrameShowsTurnedAndSwapped)
{
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "drawn into the window" : "persistent frame");
        model.reset();
        model = std::make_unique<RendererModelPlatform>(
            std::make_shared<WrappedWindow>(s_Hidden.window, true, direct ? 1 : 0), Frames(), true,
            false);
        gfx = model->Wrapper();
        PresentFilled(CGUIRect(0, 0, kWidth, kHeight), kWhite);
        ASSERT_EQ(direct, gfx->DrawsIntoWindow());
        gfx->SetForegroundColor(kRed);
        gfx->FilledRect(CGUIRect(10, 20, 60, 45));
        gfx->SetForegroundColor(kBlue);
        gfx->FilledRect(CGUIRect(60, 45, 110, 70));
        gfx->SetForegroundColor(0xFF20A040u);
        gfx->FilledRect(CGUIRect(10, 45, 60, 70));
        const CGUIRect area(10, 20, 110, 70);
        const CGUIImageData shown = gfx->ReadFrame(area);
        std::vector<uint8_t> kept;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(gfx->ReadFrameAsKept(area, kept, width, height));
        ASSERT_EQ(shown.width, width);
        ASSERT_EQ(shown.height, height);
        ASSERT_EQ(kept.size(), size_t{width} * height * 4);
        size_t differing = 0;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* k = &kept[(size_t{height - 1 - y} * width + x) * 4];
                const uint8_t* r = &shown.pixels[(size_t{y} * width + x) * 4];
                differing += k[0] != r[2] || k[1] != r[1] || k[2] != r[0] || k[3] != r[3];
            }
        }
        EXPECT_EQ(0u, differing);
        const uint8_t* topLeft = &kept[size_t{height - 1} * width * 4];
        EXPECT_EQ((std::vector<int>{0, 0, 255}),
                  (std::vector<int>{topLeft[0], topLeft[1], topLeft[2]}));
        EXPECT_FALSE(
            gfx->ReadFrameAsKept(CGUIRect(kWidth - 10, 0, kWidth + 10, 10), kept, width, height));
        EXPECT_FALSE(gfx->ReadFrameAsKept(CGUIRect(-1, 0, 10, 10), kept, width, height));
    }
}

TEST_F(RendererTest, WhenTheBackBufferStopsHoldingTheFrameTheWholeFrameIsDrawnAgain)
{
    model.reset();
    const auto window = std::make_shared<WrappedWindow>(s_Hidden.window, true, 1);
    model = std::make_unique<RendererModelPlatform>(window, Frames(), true, false);
    gfx = model->Wrapper();
    PresentFilled(CGUIRect(0, 0, kWidth, kHeight), kRed);
    PresentFilled(CGUIRect(200, 200, 210, 210), kBlue);
    ASSERT_TRUE(gfx->DrawsIntoWindow());

    // The buffers take turns from now on: the next one holds something else.
    window->SetAge(0);
    FillWindowBuffer(kGreen);
    std::vector<CGUIRect> damage;
    gfx->SetRefreshHook([&](const CGUIRect& area) {
        damage.push_back(area);
        gfx->SetForegroundColor(area.GetWidth() < kWidth ? kBlue : kRed);
        gfx->FilledRect(area);
    });
    GraphicsFacade::Gfx().InvalidateRect(CGUIRect(40, 40, 50, 50));
    GraphicsFacade::Adaptor()->Refresh();
    gfx->SetRefreshHook({});
    EXPECT_FALSE(gfx->DrawsIntoWindow());
    ASSERT_EQ(1u, damage.size());
    EXPECT_EQ(CGUIRect(0, 0, kWidth, kHeight), damage.front());
    const CGUIImageData shown = WindowBuffer();
    ASSERT_EQ(static_cast<uint32_t>(kWidth), shown.width);
    for (const auto& [x, y] : {std::pair{45u, 45u}, {205u, 205u}, {0u, 0u}, {319u, 239u}})
        EXPECT_EQ(kRed, shown.GetPixel(x, y) | 0xFF000000u) << x << "," << y;
    EXPECT_EQ(kRed, Pixel(205, 205)); // the off-screen frame is whole again

    // A refresh that finds the age changed after drawing into the window draws everything at
    // the next one.
    window->SetAge(1);
    PresentFilled(CGUIRect(0, 0, kWidth, kHeight), kRed);
    ASSERT_TRUE(gfx->DrawsIntoWindow());
    GraphicsFacade::Gfx().InvalidateRect(CGUIRect(60, 60, 70, 70));
    gfx->SetRefreshHook([&](const CGUIRect& area) {
        gfx->SetForegroundColor(kBlue);
        gfx->FilledRect(area);
        window->SetAge(0);
    });
    GraphicsFacade::Adaptor()->Refresh();
    gfx->SetRefreshHook({});
    EXPECT_FALSE(gfx->DrawsIntoWindow());
    EXPECT_EQ(CGUIRect(0, 0, kWidth, kHeight), gfx->GetInvalidatedRects().front());
}

TEST_F(RendererTest, WithoutExtensionsEverythingStillDrawsAndNothingMissingIsCalled)
{
    model.reset();
    model = std::make_unique<RendererModelPlatform>(
        std::make_shared<WrappedWindow>(s_Hidden.window, false, 0), Frames(), true, false);
    gfx = model->Wrapper();
    const GLContextEntry* entry = GLContextRegistry::Instance().FindForCurrentThread();
    ASSERT_NE(nullptr, entry);
    EXPECT_FALSE(entry->buffers.available);
    EXPECT_FALSE(entry->framebuffers.available);
    EXPECT_FALSE(gfx->HasPersistentFrame());
    gfx->Clear(kWhite);
    std::vector<uint8_t> kept;
    uint32_t keptWidth = 0, keptHeight = 0;
    EXPECT_FALSE(gfx->ReadFrameAsKept(CGUIRect(0, 0, 10, 10), kept, keptWidth, keptHeight));

    // Polygons fall back to the stencil: the even-odd rule still holds.
    const std::vector<Point> star = Star(100, 100, 60);
    GraphicsFacade::Gfx().DrawPolygon(CGUIRect(40, 40, 160, 160), star.data(), 5, 1, kRed, 0);
    EXPECT_EQ(kWhite, Pixel(100, 100));
    EXPECT_EQ(kRed, Pixel(100, 50));
    // Primitives and meshes draw from memory.
    const std::vector<Point> strip = {{200, 20}, {260, 50}, {300, 20}};
    GraphicsFacade::Gfx().DrawPolyline(CGUIRect(), strip.data(), 3, kBlue, 10);
    EXPECT_EQ(kBlue, Pixel(260, 48));
    auto primitive = GraphicsFacade::Gfx().CreatePrimitive();
    ASSERT_TRUE(primitive->SetVertices(strip.data(), 3, 3));
    GraphicsFacade::Gfx().DrawFilledEllipse(CGUIRect(200, 100, 260, 140), 2, kRed, kBlue);
    EXPECT_EQ(kRed, Pixel(230, 120));
    // A render target cannot be made; it draws nothing and changes nothing.
    RenderTarget target(64, 64, entry);
    EXPECT_FALSE(target.Create());
    target.Bind();
    EXPECT_FLOAT_EQ(kHeight, YFlipMatrix::GetHeight());
    target.Unbind();
    target.DrawAt(0, 0);
    EXPECT_EQ(kWhite, Pixel(5, 5));
    // The kit keeps the frame across the swap itself.
    gfx->SetRefreshHook([&](const CGUIRect& area) {
        gfx->SetForegroundColor(kBlue);
        gfx->FilledRect(area);
    });
    GraphicsFacade::Gfx().InvalidateRect(CGUIRect(300, 200, 310, 210));
    GraphicsFacade::Adaptor()->Refresh();
    gfx->SetRefreshHook({});
    EXPECT_EQ(kBlue, Pixel(305, 205));
    EXPECT_EQ(kRed, Pixel(100, 50));
}

TEST_F(RendererTest, OpaqueRectanglesDrawnFirstKeepThePaintersOrder)
{
    DrawRenderer& d = GraphicsFacade::Gfx();
    gfx->Flush();
    const uint64_t before = gfx->BatchFlushes();
    d.DrawFilledRect(10, 10, 40, 40, 0x80FF0000u, 1);   // blended
    d.DrawFilledRect(30, 30, 60, 60, kBlue, 1);         // over it: must stay over it
    d.DrawFilledRect(100, 10, 140, 40, kGreen, 1);      // under nothing blended
    d.DrawFilledRect(120, 20, 160, 50, 0x80000000u, 1); // blended over the green
    d.DrawFilledRect(200, 10, 230, 40, kRed, 1);
    d.DrawFilledRect(205, 15, 225, 35, kBlue, 1); // opaque over opaque: the later one shows
    d.DrawFilledRect(42, 10, 50, 20, kGreen, 1);  // beside the blended one, in its cells
    EXPECT_EQ(kBlue, Pixel(35, 35));
    EXPECT_TRUE(Near(0xFFFF7F7Fu, Pixel(15, 15))) << std::hex << Pixel(15, 15);
    EXPECT_TRUE(Near(0xFF007F00u, Pixel(130, 30))) << std::hex << Pixel(130, 30);
    EXPECT_TRUE(Near(0xFF7F7F7Fu, Pixel(150, 45))) << std::hex << Pixel(150, 45);
    EXPECT_EQ(kGreen, Pixel(110, 15));
    EXPECT_EQ(kBlue, Pixel(215, 25));
    EXPECT_EQ(kRed, Pixel(202, 12));
    EXPECT_EQ(kGreen, Pixel(45, 15));
    EXPECT_EQ(before + 1, gfx->BatchFlushes()); // still one batch
}

TEST_F(RendererTest, BatchesOfChangingSizesDrawOnlyTheirOwnShapes)
{
    // The vertex stores are kept from draw to draw (and shrink after a much larger batch): a
    // small batch after a large one must not bring back what the large one left in a store.
    DrawRenderer& d = GraphicsFacade::Gfx();
    for (int turn = 0; turn < 4; ++turn) {
        const int count = turn % 2 == 0 ? 3000 : turn == 1 ? 1 : 200;
        for (int i = 0; i < count; ++i)
            d.DrawFilledRect(static_cast<float>(i % 300), static_cast<float>(i / 300 * 4),
                             static_cast<float>(i % 300 + 2), static_cast<float>(i / 300 * 4 + 3),
                             0x80FF0000u, 1);
        gfx->Flush();
        EXPECT_EQ(turn % 2 == 0, Pixel(250, 30) != kWhite) << turn;
        gfx->Clear(kWhite);
    }
}

TEST_F(RendererTest, UntexturedShapesDrawnAheadOfTheTexturedOnesKeepThePaintersOrder)
{
    DrawRenderer& d = GraphicsFacade::Gfx();
    const std::string block = "\xE2\x96\x88";              // a glyph that fills its box
    GraphicsFacade::Fnt().Text(300, 300, block, 1, kBlue); // the glyph's upload draws the batch
    d.DrawFilledRect(290, 290, 340, 340, kWhite, 1);
    gfx->Flush();
    const uint64_t before = gfx->BatchFlushes();
    GraphicsFacade::Fnt().Text(10, 10, block, 1, kBlue);
    d.DrawFilledRect(5, 5, 40, 40, 0x80FF0000u, 1); // over the glyph: must stay over it
    d.DrawFilledRect(100, 10, 140, 40, 0x8000FF00u, 1);
    GraphicsFacade::Fnt().Text(105, 10, block, 1, kBlue); // over the green
    d.DrawFilledRect(200, 10, 240, 40, 0x80FF0000u, 1);   // beside both, nothing under it
    d.DrawFilledRect(210, 20, 230, 30, 0x800000FFu, 1);   // over it
    EXPECT_TRUE(Near(0xFF7F007Fu, Pixel(14, 20))) << std::hex << Pixel(14, 20);
    EXPECT_TRUE(Near(0xFFFF7F7Fu, Pixel(35, 35))) << std::hex << Pixel(35, 35);
    EXPECT_EQ(kBlue, Pixel(109, 20));
    EXPECT_TRUE(Near(0xFF7FFF7Fu, Pixel(135, 35))) << std::hex << Pixel(135, 35);
    EXPECT_TRUE(Near(0xFF7F3FBFu, Pixel(220, 25))) << std::hex << Pixel(220, 25);
    EXPECT_TRUE(Near(0xFFFF7F7Fu, Pixel(205, 15))) << std::hex << Pixel(205, 15);
    EXPECT_EQ(before + 1, gfx->BatchFlushes());
}

TEST_F(RendererTest, AStaircaseDeeperThanTheLayersKeepsThePaintersOrderInSmallAndLargeBatches)
{
    // Each step is an opaque rectangle with a glyph and a translucent band on it, the next step
    // lying on part of it: every step needs three layers above the last, more than the batch
    // has, so a small batch shares layers at a higher cost and a large one also fills the last.
    DrawRenderer& d = GraphicsFacade::Gfx();
    const std::string block = "\xE2\x96\x88";
    GraphicsFacade::Fnt().Text(200, 200, block, 1, kBlue); // the glyph's upload draws the batch
    gfx->Flush();
    constexpr int kSteps = 12;
    const auto colour = [](int i) { return i % 2 == 0 ? kRed : kGreen; };
    const auto shaded = [&](int i) { return (colour(i) >> 1 & 0x7F7F7Fu) | 0xFF000000u; };
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large batch" : "small batch");
        gfx->Clear(kWhite);
        gfx->Flush();
        const uint64_t before = gfx->BatchFlushes();
        if (large) // below the staircase: only makes the batch large
            for (int i = 0; i < 8000; ++i)
                d.DrawFilledRect(static_cast<float>(i % 150 * 2), static_cast<float>(160 + i / 150),
                                 static_cast<float>(i % 150 * 2 + 1),
                                 static_cast<float>(161 + i / 150), kBlue, 1);
        for (int i = 0; i < kSteps; ++i) {
            const auto x = static_cast<float>(10 + 24 * i);
            d.DrawFilledRect(x, 100, x + 40, 140, colour(i), 1);
            GraphicsFacade::Fnt().Text(x + 2, 102, block, 1, kBlue);
            d.DrawFilledRect(x + 16, 125, x + 40, 140, 0x80000000u, 1);
        }
        for (int i = 0; i < kSteps; ++i) {
            const int x = 10 + 24 * i;
            EXPECT_EQ(kBlue, Pixel(x + 4, 110)) << i;
            EXPECT_EQ(colour(i), Pixel(x + 20, 110)) << i;
            EXPECT_TRUE(Near(shaded(i), Pixel(x + 20, 135))) << i << std::hex << Pixel(x + 20, 135);
            const uint32_t beyond = Pixel(x + 30, 135); // under the next step, if any
            if (i + 1 < kSteps)
                EXPECT_EQ(colour(i + 1), beyond) << i;
            else
                EXPECT_TRUE(Near(shaded(i), beyond)) << std::hex << beyond;
        }
        EXPECT_EQ(large ? kBlue : kWhite, Pixel(200, 170));
        EXPECT_EQ(before + 1, gfx->BatchFlushes()); // one batch, however many layers
    }
}

TEST_F(RendererTest, WhatAnOpaqueRectangleHidesUnderItsClipIsLeftOutOfTheDraw)
{
    DrawRenderer& d = GraphicsFacade::Gfx();
    GraphicsFacade::Fnt().Text(300, 300, "W", 1, kWhite); // the glyph's upload draws the batch
    gfx->Flush();
    const uint64_t before = gfx->BatchFlushes(), dropped = gfx->HiddenVerticesDropped();
    const CGUIRect a(10, 10, 60, 40), b(100, 10, 150, 40), big(200, 10, 300, 80),
        inside(220, 20, 260, 50);
    // Two areas drawn in turns, as a redraw of several damaged areas does.
    d.SetCliprect(a);
    d.DrawFilledRect(0, 0, 400, 400, kRed, 1);
    GraphicsFacade::Fnt().Text(12, 12, "WWW", 1, kWhite);
    d.SetCliprect(b);
    d.DrawFilledRect(0, 0, 400, 400, kGreen, 1);
    d.DrawFilledRect(110, 10, 150, 40, kBlue, 1); // covers only part of its clip: nothing goes
    d.SetCliprect(a);
    d.DrawFilledRect(5, 5, 70, 50, 0x80FFFFFFu, 1);
    d.SetCliprect(b);
    d.DrawFilledRect(105, 30, 150, 40, kRed, 1);
    d.SetCliprect(a);
    d.DrawFilledRect(0, 0, 400, 400, kBlue, 1); // hides all of a's runs
    d.DrawFilledRect(20, 20, 30, 30, 0x80FF0000u, 1);
    // A clip inside the covered one goes with it; a larger clip around it stays.
    d.SetCliprect(big);
    d.DrawFilledRect(0, 0, 400, 400, kRed, 1);
    d.SetCliprect(inside);
    d.DrawFilledRect(0, 0, 400, 400, kGreen, 1);
    d.SetCliprect(CGUIRect(215, 15, 265, 55));
    d.DrawFilledRect(0, 0, 400, 400, kBlue, 1);
    d.SetCliprect(CGUIRect());

    EXPECT_EQ(kBlue, Pixel(12, 12));
    EXPECT_EQ(kBlue, Pixel(59, 39));
    EXPECT_TRUE(Near(0xFF7F007Fu, Pixel(25, 25))) << std::hex << Pixel(25, 25);
    EXPECT_EQ(kWhite, Pixel(9, 9));
    EXPECT_EQ(kGreen, Pixel(105, 20));
    EXPECT_EQ(kBlue, Pixel(120, 20));
    EXPECT_EQ(kRed, Pixel(120, 35));
    EXPECT_EQ(kRed, Pixel(205, 15));
    EXPECT_EQ(kBlue, Pixel(240, 30));
    EXPECT_EQ(kRed, Pixel(270, 60));
    EXPECT_EQ(before + 1, gfx->BatchFlushes());
    // a's red, its three glyphs and the veil, and the green under the inner clip: six each.
    EXPECT_EQ(dropped + 36, gfx->HiddenVerticesDropped());
}

TEST_F(RendererTest, TextsShareTheBatchAndKeepTheirOrder)
{
    CFntWrap* font = CFntWrap::GetInstance();
    ASSERT_NE(nullptr, font);
    ASSERT_TRUE(font->CreateFont(1, CFntWrap::GetDefaultFontPath(), 20, FNT_NORMAL));
    DrawRenderer& d = GraphicsFacade::Gfx();
    TextRenderer& t = GraphicsFacade::Fnt();
    d.DrawFilledRect(10, 10, 150, 40, kBlue, 1);
    t.Text(14, 12, "Tank 42", 1, kWhite); // above the blue box
    d.DrawFilledRect(10, 50, 150, 80, kRed, 1);
    t.Text(14, 52, "0123456789", 1, 0xFF000000u);
    d.DrawFilledRect(60, 50, 80, 80, 0xFF00FF00u, 1); // covers part of the text again
    d.SetCliprect(CGUIRect(10, 90, 60, 120));
    t.Text(14, 92, "clipped text", 1, 0xFF000000u);
    d.SetCliprect(CGUIRect());
    const CGUIImageData area = gfx->ReadFrame(CGUIRect(10, 10, 150, 40));
    size_t light = 0;
    for (uint32_t y = 0; y < area.height; ++y)
        for (uint32_t x = 0; x < area.width; ++x)
            light += (area.GetPixel(x, y) & 0xFF00) > 0x8000 ? 1 : 0; // white text on blue
    EXPECT_GT(light, 30u);
    EXPECT_EQ(0xFF00FF00u, Pixel(70, 65));
    EXPECT_EQ(kWhite, Pixel(100, 105)); // cut by the clip
    ExpectGolden("text");
}

namespace {

// A w x h image whose pixel (x, y) is colour(x, y).
template <typename Colour> CGUIImageData MakeImage(uint32_t w, uint32_t h, Colour colour)
{
    std::vector<uint32_t> argb;
    argb.reserve(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            argb.push_back(colour(x, y));
    return KitGfxTest::MakeImage(w, h, argb);
}

// Green on the left half, half-transparent red on the right.
CGUIImageData HalvesImage(uint32_t w, uint32_t h)
{
    return MakeImage(w, h, [w](uint32_t x, uint32_t) { return x < w / 2 ? kGreen : 0x80FF0000u; });
}

// The colour of `argb` blended over an opaque `under`.
uint32_t Over(uint32_t argb, uint32_t under)
{
    const uint32_t a = argb >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (argb >> shift) & 0xFF, d = (under >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

} // namespace

TEST_F(RendererTest, ImagesAndTextsUnderThreeClipsGoOutInOneDrawCall)
{
    ASSERT_TRUE(gfx->SetNOFImages(8));
    for (ImageResource_t id = 3; id < 6; ++id)
        ASSERT_TRUE(gfx->LoadImg(HalvesImage(40, 20), id));
    // Each clip cuts an image that starts left of it, and a text lies over the image.
    EXPECT_EQ(1u, DrawCallsOfThreeClips([](int i, float y) {
                  GraphicsFacade::Gfx().BlitImg(3 + i, 10, y, 40, 20, false, 255);
                  GraphicsFacade::Fnt().Text(31, y, "W", 1, kWhite);
              }));
    for (int i = 0; i < 3; ++i) {
        const int y = 10 + 40 * i;
        EXPECT_EQ(kGreen, Pixel(20, y)) << i;
        EXPECT_EQ(kGreen, Pixel(29, y + 19)) << i;
        EXPECT_TRUE(Near(Over(0x80FF0000u, kBlue), Pixel(49, y + 1))) << i;
        EXPECT_EQ(kBlue, Pixel(55, y + 10)) << i;  // right of the image, inside the clip
        EXPECT_EQ(kWhite, Pixel(19, y + 5)) << i;  // left of the clip
        EXPECT_EQ(kWhite, Pixel(30, y + 20)) << i; // below it
        // The text lies over the image, not under it.
        size_t light = 0;
        const CGUIImageData text =
            gfx->ReadFrame(CGUIRect(31, static_cast<float>(y), 36, static_cast<float>(y + 20)));
        for (uint32_t py = 0; py < text.height; ++py)
            for (uint32_t px = 0; px < text.width; ++px)
                light += (text.GetPixel(px, py) & 0xFFFFFFu) == 0xFFFFFFu ? 1 : 0;
        EXPECT_GT(light, 3u) << i;
    }
}

TEST_F(RendererTest, ImageBlitsInAndOutOfTheAtlasDrawTheSamePixels)
{
    // Quadrants: red, green / blue, half-transparent black.
    const auto quadrants = [](uint32_t w, uint32_t h) {
        return MakeImage(w, h, [w, h](uint32_t x, uint32_t y) {
            if (y < h / 2)
                return x < w / 2 ? kRed : kGreen;
            return x < w / 2 ? kBlue : 0x80000000u;
        });
    };
    struct Case
    {
        const char* name;
        uint32_t width, height; // of the image
        uint32_t srcX, srcY;    // the part drawn, from here to the image's end
        float destWidth, destHeight;
        float angle;
        uint8_t alpha;
    };
    const Case cases[] = {
        {"whole", 40, 40, 0, 0, 40, 40, 0, 255},
        {"part with alpha", 40, 40, 10, 10, 30, 30, 0, 128},
        {"scaled", 40, 40, 0, 0, 80, 80, 0, 255},
        {"turned half round", 40, 40, 0, 0, 40, 40, 180, 255},
        {"larger than the atlas takes", 300, 40, 0, 0, 300, 40, 0, 255},
    };
    ASSERT_TRUE(gfx->SetNOFImages(8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx->Clear(kWhite);
        ASSERT_TRUE(gfx->LoadImg(quadrants(c.width, c.height), 3));
        const uint32_t srcWidth = c.width - c.srcX, srcHeight = c.height - c.srcY;
        GraphicsFacade::Gfx().BlitImgExt(3, c.srcX, c.srcY, srcWidth, srcHeight, 10, 10,
                                         c.destWidth, c.destHeight, c.alpha, c.angle, 0.5f, 0.5f);
        // The centre of each drawn quadrant part, in the image and on the screen (turned half
        // round, the quadrants swap places through the centre).
        const float sx = c.destWidth / static_cast<float>(srcWidth),
                    sy = c.destHeight / static_cast<float>(srcHeight);
        const uint32_t halfW = c.width / 2, halfH = c.height / 2;
        const std::pair<uint32_t, uint32_t> parts[] = {
            {(c.srcX + halfW) / 2, (c.srcY + halfH) / 2},
            {(halfW + c.width) / 2, (c.srcY + halfH) / 2},
            {(c.srcX + halfW) / 2, (halfH + c.height) / 2},
            {(halfW + c.width) / 2, (halfH + c.height) / 2}};
        const CGUIImageData image = quadrants(c.width, c.height);
        for (const auto& [ix, iy] : parts) {
            float x = 10 + (static_cast<float>(ix - c.srcX) + 0.5f) * sx,
                  y = 10 + (static_cast<float>(iy - c.srcY) + 0.5f) * sy;
            if (c.angle == 180) {
                x = 10 + c.destWidth - (x - 10);
                y = 10 + c.destHeight - (y - 10);
            }
            uint32_t want = image.GetPixel(ix, iy);
            want = Over((((want >> 24) * c.alpha / 255) << 24) | (want & 0xFFFFFFu), kWhite);
            const uint32_t got = Pixel(static_cast<int>(x), static_cast<int>(y));
            EXPECT_TRUE(Near(want, got)) << ix << "," << iy << ": " << std::hex << got;
        }
        EXPECT_EQ(kWhite, Pixel(9, 9));
    }
    // Parts outside the image or of no size draw nothing.
    gfx->Clear(kWhite);
    ASSERT_TRUE(gfx->LoadImg(quadrants(40, 40), 3));
    GraphicsFacade::Gfx().BlitImgExt(3, 40, 0, 10, 10, 10, 10, 10, 10, 255, 0, 0, 0);
    GraphicsFacade::Gfx().BlitImgExt(3, 0, 0, 0, 0, 10, 10, 0, 0, 255, 0, 0, 0);
    GraphicsFacade::Gfx().BlitImgExt(3, 0, 0, 10, 10, 10, 10, -10, -10, 255, 0, 0, 0);
    EXPECT_EQ(kWhite, Pixel(12, 12));
    EXPECT_EQ(kWhite, Pixel(5, 5));
}

TEST_F(RendererTest, AReloadedImageShowsItsNewPixels)
{
    ASSERT_TRUE(gfx->SetNOFImages(8));
    const auto plain = [](uint32_t argb) {
        return MakeImage(16, 16, [argb](uint32_t, uint32_t) { return argb; });
    };
    ASSERT_TRUE(gfx->LoadImg(plain(kRed), 3));
    GraphicsFacade::Gfx().BlitImg(3, 10, 10, 16, 16, false, 255);
    EXPECT_EQ(kRed, Pixel(15, 15));
    gfx->UnloadImg(3);
    ASSERT_TRUE(gfx->LoadImg(plain(kBlue), 3));
    GraphicsFacade::Gfx().BlitImg(3, 10, 10, 16, 16, false, 255);
    EXPECT_EQ(kBlue, Pixel(15, 15));
    ASSERT_TRUE(gfx->LoadImg(plain(kGreen), 3)); // replaced without an unload
    GraphicsFacade::Gfx().BlitImg(3, 10, 10, 16, 16, false, 255);
    EXPECT_EQ(kGreen, Pixel(15, 15));
}

TEST_F(RendererTest, AFullAtlasStartsOverWithoutLosingWhatWasBatched)
{
    // Sixty images of the largest size the atlas takes: more than it holds at once.
    constexpr int kCount = 60;
    constexpr uint32_t kSide = OpenGLGraphicsWrapper::kAtlasImageSide;
    const auto colour = [](int i) {
        return 0xFF000000u | (static_cast<uint32_t>(i * 4) << 16) |
               static_cast<uint32_t>(255 - i * 4);
    };
    ASSERT_TRUE(gfx->SetNOFImages(kCount + 3));
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(gfx->LoadImg(
            MakeImage(kSide, kSide, [&](uint32_t, uint32_t) { return colour(i); }), 3 + i));
    // Each image covers all but the first four columns of the one before.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < kCount; ++i)
            GraphicsFacade::Gfx().BlitImg(3 + i, static_cast<float>(i * 4), 0, kSide, kSide, false,
                                          255);
        const CGUIImageData row = gfx->ReadFrame(CGUIRect(0, 100, kCount * 4, 101));
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(colour(i), row.GetPixel(static_cast<uint32_t>(i * 4 + 1), 0) | 0xFF000000u)
                << i;
    }
}
