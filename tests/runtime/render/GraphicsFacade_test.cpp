// The facade in front of the installed adaptor: installation, the call sequences of the facade
// operations, rounding, and the null adaptor of the headless daemon.
#include <render/GraphicsFacade.h>
#include <render/NullGraphicsAdaptor.h>
#include <render/RenderPrimitive.h>

#include <kit/GUIText.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Rnd;

namespace {

// Records each adaptor call as a line of text.
class RecordingAdaptor : public NullGraphicsAdaptor
{
public:
    RecordingAdaptor() : NullGraphicsAdaptor(false) {}
    // Tests compare the whole list, so a missing, additional or reordered call fails as much as a
    // wrong argument does.
    std::vector<std::string> calls;
    // With the line gap of 2 below, this gives the line height of 14 that the text metrics test
    // expects.
    float fontHeight = 12;
    int32_t lineGap = 2;
    float textWidth = 50;

    void Line(float x1, float y1, float x2, float y2) override
    {
        calls.push_back("Line " + Coords(x1, y1, x2, y2));
    }
    void FilledRect(float x1, float y1, float x2, float y2) override
    {
        calls.push_back("FilledRect " + Coords(x1, y1, x2, y2));
    }
    void FilledRoundRect(const CGUIRect&, float, float, uint32_t, uint32_t) override
    {
        calls.push_back("FilledRoundRect");
    }
    float SetLineWidth(float width) override
    {
        // The cast drops the fraction: a width of 2.5 would be recorded as 2.
        calls.push_back("SetLineWidth " + std::to_string(static_cast<int>(width)));
        // The previous width is not tracked here, unlike in the null adaptor, whose setter returns
        // it.
        return 0;
    }
    void SetForegroundColor(uint32_t argb) override
    {
        calls.push_back("SetForegroundColor " + std::to_string(argb));
    }
    void SetFont(FontResource_t font) override
    {
        calls.push_back("SetFont " + std::to_string(font));
    }
    void GetTextExtent(const std::string& text, float& width, float& height) override
    {
        calls.push_back("GetTextExtent " + text);
        width = textWidth;
        height = fontHeight;
    }
    // Leaves no record, so the expected call lists of the text tests do not mention it.
    int32_t GetLineGap() override { return lineGap; }
    void BlitImg(ImageResource_t, float x, float y, float w, float h, bool, uint8_t) override
    {
        calls.push_back("BlitImg " + Coords(x, y, w, h));
    }
    void BlitImgExt(ImageResource_t, uint32_t sx, uint32_t sy, uint32_t sw, uint32_t sh, float dx,
                    float dy, float, float, uint8_t, float angle, float cx, float cy) override
    {
        // The second group holds the position, the angle and both centre values packed as cx * 10
        // + cy: a centre of 0.5, 0.5 reads 5.5. The destination size is not recorded.
        calls.push_back("BlitImgExt " +
                        Coords(static_cast<float>(sx), static_cast<float>(sy),
                               static_cast<float>(sw), static_cast<float>(sh)) +
                        " at " + Coords(dx, dy, angle, cx * 10 + cy));
    }
    void SuspendRefresh() override { calls.push_back("SuspendRefresh"); }

    static std::string Coords(float a, float b, float c, float d)
    {
        auto f = [](float v) {
            std::string s = std::to_string(v);
            // std::to_string writes six decimals, so the trailing zeros go first and then a bare
            // point: "5.500000" becomes "5.5", and "10.000000" becomes "10." and then "10". The
            // point keeps the zero of 10 from being erased too.
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.')
                s.pop_back();
            return s;
        };
        return f(a) + "," + f(b) + "," + f(c) + "," + f(d);
    }
};

class FacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        adaptor = std::make_shared<RecordingAdaptor>();
        // Init refuses while an adaptor is installed, so this also fails if an earlier test left
        // one behind.
        ASSERT_TRUE(GraphicsFacade::Init(adaptor));
    }
    // Some tests have already called Exit themselves, so a second Exit must do no harm.
    void TearDown() override { GraphicsFacade::Exit(); }
    // The fixture's own share keeps the recorder alive after Exit, so that tests can still read
    // its calls.
    std::shared_ptr<RecordingAdaptor> adaptor;
};

} // namespace

TEST_F(FacadeTest, ASecondInitKeepsTheFirstAdaptor)
{
    EXPECT_FALSE(GraphicsFacade::Init(std::make_shared<RecordingAdaptor>()));
    EXPECT_EQ(adaptor.get(), GraphicsFacade::Adaptor());
    // The weak pointer watches without owning. Once the fixture's share is reset, only the facade
    // keeps the adaptor alive, and Exit must let it go.
    std::weak_ptr<RecordingAdaptor> watch = adaptor;
    adaptor.reset();
    GraphicsFacade::Exit(); // the facade held the last share
    EXPECT_TRUE(watch.expired());
    // After Exit a new adaptor is accepted again; TearDown removes this one.
    EXPECT_TRUE(GraphicsFacade::Init(std::make_shared<RecordingAdaptor>()));
}

TEST_F(FacadeTest, DrawingCallsSetWidthAndColourFirst)
{
    GraphicsFacade::Gfx().DrawLine(1, 2, 3, 4, 0xFF112233u, 3);
    GraphicsFacade::Gfx().DrawFilledRoundRect(CGUIRect(0, 0, 9, 9), 2, 2, 1, 2, 5);
    // 4279312947 is 0xFF112233 in decimal. The rounded rectangle hands its two colours over as
    // arguments, so only the width is set before it.
    EXPECT_EQ((std::vector<std::string>{"SetLineWidth 3", "SetForegroundColor 4279312947",
                                        "Line 1,2,3,4", "SetLineWidth 5", "FilledRoundRect"}),
              adaptor->calls);
}

TEST_F(FacadeTest, BlitsRoundTheirPositionToWholePixels)
{
    // Halves round up: 10.5 becomes 11, while 10.49 becomes 10.
    GraphicsFacade::Gfx().BlitImg(5, 10.5f, 10.49f, 20, 30, false, 255);
    // Only the position is rounded, 2.5 to 3. The size comes from the unrounded edges, 12.5 - 2.5
    // = 10.
    GraphicsFacade::Gfx().BlitImgRect(5, CGUIRect(2.5f, 3, 12.5f, 13), true, 255);
    // The source part is cut to whole numbers instead of rounded: 1.9 gives 1, 2.2 gives 2, and
    // both sides of 9.9 give 9. The destination is rounded, 4.6 to 5.
    GraphicsFacade::Gfx().BlitImgExtRect(5, CGUIRect(1.9f, 2.2f, 11.8f, 12.1f),
                                         CGUIRect(4.6f, 5, 24, 25), 255);
    EXPECT_EQ((std::vector<std::string>{"BlitImg 11,10,20,30", "BlitImg 3,3,10,10",
                                        "BlitImgExt 1,2,9,9 at 5,5,0,5.5"}),
              adaptor->calls);
}

TEST_F(FacadeTest, TextMetricsSelectTheFontFirst)
{
    // The height of the sample "0g" plus the line gap: 12 + 2 = 14. The font has to be selected
    // before measuring, since the extent is that of the current font.
    EXPECT_FLOAT_EQ(14, GraphicsFacade::Fnt().GetLineHeight(7));
    EXPECT_EQ((std::vector<std::string>{"SetFont 7", "GetTextExtent 0g"}), adaptor->calls);
    adaptor->textWidth = 50;
    // The string has five bytes, but the two-byte UTF-8 sequence counts as one character: 50 / 4 =
    // 12.5, rounded up to 13. Counting bytes would give 10.
    EXPECT_EQ(13u, GraphicsFacade::Fnt().GetAverageCharWidth(7, "Ab\xC3\xA4z")); // 4 characters
    // An empty text has no characters to divide by and must give 0.
    EXPECT_EQ(0u, GraphicsFacade::Fnt().GetAverageCharWidth(7, ""));
}

TEST_F(FacadeTest, RefreshJobsAfterExitDoNothing)
{
    GraphicsFacade::Gfx().SuspendRefresh();
    EXPECT_EQ(1u, adaptor->calls.size());
    // The renderer object outlives the installed adaptor, so a pointer taken before Exit stays
    // usable and its calls simply reach nobody.
    DrawRenderer* bound = &GraphicsFacade::Gfx(); // what a queued task would hold
    GraphicsFacade::Exit();
    bound->SuspendRefresh();
    bound->ResumeRefresh();
    bound->DrawFilledRect(0, 0, 5, 5, 0xFFFFFFFF, 1); // and no crash outside Init .. Exit either
    // The recorder is still alive through the fixture, so a call that slipped through after Exit
    // would raise this count.
    EXPECT_EQ(1u, adaptor->calls.size());
}

TEST(NullAdaptor, DrawsNothingAndReportsNoScreen)
{
    auto null = std::make_shared<NullGraphicsAdaptor>();
    // Creating the adaptor also makes its wrapper the kit's current instance; the end of the test
    // checks that destroying it takes that back.
    EXPECT_EQ(&null->Wrapper(), CGfxWrap::GetInstance());
    ASSERT_TRUE(GraphicsFacade::Init(null));
    DrawRenderer& gfx = GraphicsFacade::Gfx();
    EXPECT_EQ(0u, gfx.GetScreenWidth());
    EXPECT_EQ(0u, gfx.GetScreenHeight());
    EXPECT_EQ(0u, gfx.GetImgWidth(3));
    EXPECT_FLOAT_EQ(0, gfx.GetFrameThickness(1));
    EXPECT_THROW(gfx.CreatePrimitive(), std::exception);
    EXPECT_FLOAT_EQ(1, null->SetLineWidth(4)); // the kit's initial width
    // The setter returns the width set before, here the 4 of the previous call, although
    // GetLineWidth reports 0 regardless.
    EXPECT_FLOAT_EQ(4, null->SetLineWidth(2));
    EXPECT_FLOAT_EQ(0, null->GetLineWidth());
    // A drawing call through the facade normally sets the foreground colour first, so the colour
    // is compared before and after to show that the null adaptor ignores it.
    const uint32_t colour = null->GetForegroundColor();
    gfx.DrawFilledRect(0, 0, 10, 10, 0xFF00FF00u, 1);
    EXPECT_EQ(colour, null->GetForegroundColor());
    EXPECT_EQ(0u, null->PassThrough(77));
    EXPECT_FALSE(null->Wrapper().SetNOFImages(10));
    // The outputs start at -1 because 0 could not be told apart from a measured empty extent.
    float w = -1, h = -1;
    null->GetTextExtent("x", w, h); // no font wrapper: outputs unchanged
    EXPECT_EQ(-1, w);
    EXPECT_EQ(0, null->GetLineGap());
    // Exit must come before the reset: while the facade holds its share, resetting the local
    // pointer would not destroy the adaptor.
    GraphicsFacade::Exit();
    null.reset();
    EXPECT_EQ(nullptr, CGfxWrap::GetInstance());
}

namespace {
// Being both a text and a RefreshableText, it lets the test see that the facade finds the second
// interface on a text object and calls it once.
struct ReloadingText : CGUIText, RefreshableText
{
    int reloads = 0;
    void RefreshTextAndColors() override { ++reloads; }
};
} // namespace

TEST_F(FacadeTest, RefreshTextObjectAsksTheTextToReloadItself)
{
    ReloadingText text;
    GraphicsFacade::Fnt().RefreshTextObject(text);
    EXPECT_EQ(1, text.reloads);
    CGUIText plain;
    GraphicsFacade::Fnt().RefreshTextObject(plain); // nothing to reload
}
