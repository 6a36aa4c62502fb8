// The FreeType font wrapper: metrics of the bundled font, where fonts are found, fall-backs for
// missing fonts and glyphs, styles, the mono switch and the recording variant.
#include <kit/FntWrapFreeTypeRec.h>
#include <kit/GUIResourceFileHandler.h>
#include <kit/GUITrace.h>
#include <kit/GfxWrapRec.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace {

// The trailing slash matters: the tests append bare file names to this string. The DejaVu files
// have to be installed here.
const std::string kFonts = "/usr/share/fonts/truetype/dejavu/";

// Keeps what the wrapper hands to the device.
class CapturingFont : public CFntWrapFreeType
{
public:
    // One glyph as it reached DrawGlyph. The set keeps each distinct coverage value once, so its
    // size tells smooth rendering from black and white.
    struct Placed
    {
        int32_t x, y;
        uint32_t width, height;
        std::set<uint8_t> levels;
    };
    std::vector<Placed> glyphs;

protected:
    // Text() still runs the wrapper's own layout; replacing this last step makes the computed
    // positions and bitmaps visible without a device.
    void DrawGlyph(const GlyphBitmap& glyph, int32_t x, int32_t y) override
    {
        // Rows start pitch bytes apart, which can be more than the width. With a width of 10 and a
        // pitch of 12, row 2 starts at byte 24, and the two padding bytes of each row stay out of
        // the levels.
        Placed placed{x, y, glyph.width, glyph.height, {}};
        for (uint32_t row = 0; row < glyph.height; ++row)
            for (uint32_t col = 0; col < glyph.width; ++col)
                placed.levels.insert(
                    glyph.coverage[row * static_cast<uint32_t>(glyph.pitch) + col]);
        glyphs.push_back(std::move(placed));
    }
};

class FntWrapTest : public ::testing::Test
{
protected:
    // The error sink captures this fixture, so it must be detached before the fixture goes;
    // TearDown does that.
    void SetUp() override
    {
        CGfxWrap::SetInstance(&gfx);
        CGfxWrap::SetErrorSink([this](const std::string& m) { errors.push_back(m); });
    }
    // The sink, the three font switches and the memory resources are static and outlive the
    // fixture. Whatever a test changes here has to be put back, or the next test measures with it.
    // A new static switch used by a test needs its reset here too.
    void TearDown() override
    {
        CGfxWrap::SetErrorSink(nullptr);
        CFntWrapFreeType::SetMonochrome(false);
        CFntWrapFreeType::SetStyleEmulation(true);
        CFntWrapFreeType::SetKerning(true);
        CGUIResourceFileHandler::ClearMemoryResources();
    }

    // Selects the font and leaves it selected, so later calls on the wrapper without an id refer
    // to the font measured last.
    eC_Value Width(CFntWrap& font, FontResource_t id, const std::string& text)
    {
        font.SetFont(id);
        return font.GetTextWidth(text);
    }

    // Members are destroyed in reverse order, so the font goes while the graphics wrapper it draws
    // through still exists.
    CGfxWrapRec gfx;
    CapturingFont font;
    std::vector<std::string> errors;
};

} // namespace

TEST_F(FntWrapTest, BundledFontMetricsAreStable)
{
    // Ascender - descender is the line height the controls lay out with; the values are those
    // of DejaVu Sans through FreeType's rounded size metrics.
    const struct
    {
        // For size 14 the height 17 is the ascender 13 plus 4 pixels below the baseline; the line
        // gap of 3 is reported separately and is not part of the 17.
        uint32_t size;
        eC_Value height, ascender;
        int32_t lineGap;
        eC_Value width; // of "Halyard 0g"
    } cases[] = {
        {10, 13, 10, 3, 54},
        {14, 17, 13, 3, 78},
        {20, 24, 19, 4, 110},
        {32, 38, 30, 6, 174},
    };
    for (const auto& c : cases) {
        // Each turn creates id 1 again at another size, so the test also relies on CreateFont
        // replacing the font an id already holds.
        ASSERT_TRUE(font.CreateFont(1, kFonts + "DejaVuSans.ttf", c.size, FNT_NORMAL));
        font.SetFont(1);
        eC_Value width = 0, height = 0;
        font.GetTextExtent("Halyard 0g", width, height);
        EXPECT_EQ(c.height, height) << c.size;
        EXPECT_EQ(c.height, font.GetFontHeight()) << c.size;
        EXPECT_EQ(c.ascender, font.GetAscender()) << c.size;
        EXPECT_EQ(c.lineGap, font.GetLineGap()) << c.size;
        EXPECT_NEAR(c.width, width, 0.01) << c.size;
        // The average is bounded relative to the size rather than pinned: for size 10 it has to
        // lie between 3 and 8 pixels.
        EXPECT_GT(font.GetAverageCharWidth(), 0.3f * static_cast<eC_Value>(c.size)) << c.size;
        EXPECT_LT(font.GetAverageCharWidth(), 0.8f * static_cast<eC_Value>(c.size)) << c.size;
    }
}

namespace {

// The trace takes ownership of the collector while the vector stays with the test, so the
// collector has to be removed before the vector goes out of scope.
class LineCollector final : public CGUITrace::CTraceBase
{
public:
    explicit LineCollector(std::vector<std::string>& lines) : m_Lines(lines) {}
    // Builds a string from the view, so the kept line does not depend on the caller's buffer.
    void Write(std::string_view line) override { m_Lines.emplace_back(line); }

private:
    std::vector<std::string>& m_Lines;
};

} // namespace

TEST_F(FntWrapTest, HugeSizesAreClampedToWhatADisplayShowsAndTraced)
{
    std::vector<std::string> lines;
    CGUITrace::Instance().RemoveAllTraces();
    CGUITrace::Instance().AddTrace(std::make_unique<LineCollector>(lines));
    const std::string face = kFonts + "DejaVuSans.ttf";
    // The limit itself is still allowed: a font of exactly kMaxFontSize must leave no warning.
    ASSERT_TRUE(font.CreateFont(1, face, CFntWrapFreeType::kMaxFontSize, FNT_NORMAL));
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(font.CreateFont(2, face, 30000, FNT_NORMAL));
    CGUITrace::Instance().RemoveAllTraces();

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "WARNING CFntWrapFreeType: font '" + face + "' of size 30000 clamped to 256.\n");
    EXPECT_EQ(Width(font, 2, "WM"), Width(font, 1, "WM"));
    font.SetFont(2);
    const eC_Value clampedHeight = font.GetFontHeight();
    font.SetFont(1);
    EXPECT_EQ(clampedHeight, font.GetFontHeight());
    // Two letters at the limit of 256 have to stay below 512 pixels; a width measured at size
    // 30000 would be far beyond that.
    EXPECT_LT(Width(font, 2, "WM"), 2.0f * CFntWrapFreeType::kMaxFontSize);
}

TEST_F(FntWrapTest, ExtentAddsAdvancesAndSkipsControlCharacters)
{
    ASSERT_TRUE(font.CreateFont(1, kFonts + "DejaVuSans.ttf", 14, FNT_NORMAL));
    EXPECT_EQ(0, Width(font, 1, ""));
    // The sum is exact because this pair has no kerning; a pair such as "AV" would come out
    // narrower than its letters.
    EXPECT_EQ(Width(font, 1, "ab"), Width(font, 1, "a") + Width(font, 1, "b"));
    // The newline and the tab add no advance and do not separate the letters.
    EXPECT_EQ(Width(font, 1, "ab"), Width(font, 1, "a\nb\t"));
    // Malformed UTF-8 is measured as replacement characters, never skipped silently.
    EXPECT_EQ(Width(font, 1, "\xEF\xBF\xBD"), Width(font, 1, "\xC3"));
}

TEST_F(FntWrapTest, KerningClosesPairsUpTheSameEachTimeAndPerSize)
{
    ASSERT_TRUE(font.CreateFont(1, kFonts + "DejaVuSans.ttf", 20, FNT_NORMAL));
    ASSERT_TRUE(font.CreateFont(2, kFonts + "DejaVuSans.ttf", 40, FNT_NORMAL));
    // Yields what kerning takes off the pair. If A and V measured 14 each and "AV" 26, the gap
    // would be 2; without kerning it is 0.
    const auto gap = [&](FontResource_t id) {
        return Width(font, id, "A") + Width(font, id, "V") - Width(font, id, "AV");
    };
    const eC_Value small = gap(1), large = gap(2);
    EXPECT_GT(small, 0);
    EXPECT_GT(large, small); // each size its own pairs
    // Measured again after the other size was used, so pair values mixed up between sizes would
    // show here.
    EXPECT_EQ(small, gap(1));
    // "AVAV" holds the pair AV twice and VA once. Twice the width of "AV" covers all four letters
    // and both AV pairs; adding "VA" and taking off its two single letters leaves just the VA
    // kerning.
    EXPECT_EQ(Width(font, 1, "AVAV"), 2 * Width(font, 1, "AV") + Width(font, 1, "VA") -
                                          Width(font, 1, "V") - Width(font, 1, "A"));
    // The fonts already exist at this point, so the switch has to act on measuring and not just on
    // fonts created later.
    CFntWrapFreeType::SetKerning(false);
    EXPECT_EQ(0, gap(1));
}

TEST_F(FntWrapTest, MissingFontFallsBackToTheDefault)
{
    ASSERT_TRUE(font.CreateFont(1, kFonts + "DejaVuSans.ttf", 14, FNT_NORMAL));
    EXPECT_FALSE(font.CreateFont(2, "/nowhere/NoSuchFont.ttf", 14, FNT_NORMAL));
    EXPECT_FALSE(font.CreateFont(3, "Arial.ttf", 14, FNT_NORMAL)); // not installed here
    EXPECT_TRUE(font.HasFont(2));
    EXPECT_EQ(Width(font, 1, "Halyard"), Width(font, 2, "Halyard"));
    EXPECT_EQ(Width(font, 1, "Halyard"), Width(font, 3, "Halyard"));
    // One report for each of the two failed creations, collected through the sink from SetUp. The
    // count is taken before the damaged file is tried.
    EXPECT_EQ(2u, errors.size());

    // A damaged file is no font either.
    const Halyard::Test::TempDir dir;
    const std::string damaged = dir.File("damaged.ttf");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // CreateFont opens the file.
    std::ofstream(damaged) << "not a font";
    EXPECT_FALSE(font.CreateFont(4, damaged, 14, FNT_NORMAL));
    EXPECT_EQ(Width(font, 1, "Halyard"), Width(font, 4, "Halyard"));
}

TEST_F(FntWrapTest, UnknownIdsMeasureWithTheDefaultOrAnInternalFont)
{
    CapturingFont empty;
    empty.SetFont(42); // nothing loaded at all: the bundled font at 14 pixels stands in
    // The height identifies the font that stood in: 17 belongs to size 14 and the 24 below to size
    // 20, as in the metrics table above.
    EXPECT_EQ(17, empty.GetFontHeight());

    ASSERT_TRUE(font.CreateFont(FNT_DEFAULT, kFonts + "DejaVuSans.ttf", 20, FNT_NORMAL));
    font.SetFont(42);
    EXPECT_EQ(24, font.GetFontHeight());
}

TEST_F(FntWrapTest, MissingGlyphsComeFromTheDefaultFont)
{
    // The math face has no Cyrillic; the bundled sans face has.
    ASSERT_TRUE(font.CreateFont(1, kFonts + "DejaVuMathTeXGyre.ttf", 20, FNT_NORMAL));
    ASSERT_TRUE(font.CreateFont(2, kFonts + "DejaVuSans.ttf", 20, FNT_NORMAL));
    // The bytes are UTF-8 for U+0416, a Cyrillic capital. Both ids have size 20, so equal widths
    // need the same size as well as the same face.
    EXPECT_EQ(Width(font, 2, "\xD0\x96"), Width(font, 1, "\xD0\x96"));
    // A code point no font has is drawn as the missing-glyph box, which has a width.
    EXPECT_GT(Width(font, 2, "\xEE\x80\x80"), 0);
}

TEST_F(FntWrapTest, FontsAreFoundInMemoryInTheRegistryAndInstalled)
{
    ASSERT_TRUE(font.CreateFont(1, kFonts + "DejaVuSans.ttf", 14, FNT_NORMAL));
    const eC_Value proportional = Width(font, 1, "iii");
    // Narrow and wide letters measure the same just in a fixed-pitch face. A failed lookup would
    // fall back to the proportional sans face, so this also tells that the intended file was
    // found.
    const auto monospaced = [&](FontResource_t id) {
        return Width(font, id, "iii") == Width(font, id, "WWW");
    };
    // Proves that the probe can fail: in the sans face the two strings must differ.
    ASSERT_NE(proportional, Width(font, 1, "WWW"));

    // A file name the resource file handler holds in memory.
    std::ifstream in(kFonts + "DejaVuSansMono.ttf", std::ios::binary);
    CGUIResourceFileHandler::AddMemoryResource(
        "Panel.ttf", std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    // The resource was stored as "Panel.ttf" but is asked for with a directory in front, so the
    // lookup has to match on the file name.
    EXPECT_TRUE(font.CreateFont(2, "appl/fonts/Panel.ttf", 14, FNT_NORMAL));
    EXPECT_TRUE(monospaced(2));

    // A file made known at run time, asked for by file name or by family.
    EXPECT_FALSE(CFntWrap::AddFontFile("/nowhere/x.ttf"));
    ASSERT_TRUE(CFntWrap::AddFontFile(kFonts + "DejaVuSansMono-Bold.ttf"));
    // Asked for in lower case although the file name has capitals: the match ignores case.
    EXPECT_TRUE(font.CreateFont(3, "dejavusansmono-bold.ttf", 14, FNT_NORMAL));
    EXPECT_TRUE(monospaced(3));
    // The registration is static and TearDown does not undo it, so it is removed here to keep it
    // from later tests.
    EXPECT_TRUE(CFntWrap::RemoveFontFile(kFonts + "DejaVuSansMono-Bold.ttf"));

    // An installed family (fontconfig), exact names only.
    EXPECT_TRUE(font.CreateFont(4, "DejaVu Sans Mono", 14, FNT_NORMAL));
    EXPECT_TRUE(monospaced(4));
    EXPECT_TRUE(CFntWrap::IsFamilyInstalled("DejaVu Sans"));
    // Letter case is ignored for family names as well, while an unknown or empty name is refused.
    EXPECT_TRUE(CFntWrap::IsFamilyInstalled("dejavu sans mono"));
    EXPECT_FALSE(CFntWrap::IsFamilyInstalled("No Such Family"));
    EXPECT_FALSE(CFntWrap::IsFamilyInstalled(""));
}

TEST_F(FntWrapTest, SizesOfAMemoryFontShareItsBytesUntilTheBlockIsReplaced)
{
    const auto bytesOf = [](const std::string& file) {
        std::ifstream in(kFonts + file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const auto monospaced = [&](FontResource_t id) {
        return Width(font, id, "iii") == Width(font, id, "WWW");
    };
    CGUIResourceFileHandler::AddMemoryResource("Panel.ttf", bytesOf("DejaVuSansMono.ttf"));
    ASSERT_TRUE(font.CreateFont(1, "Panel.ttf", 14, FNT_NORMAL));
    // The same block as font 1, reached through a path and at another size and style.
    ASSERT_TRUE(font.CreateFont(2, "appl/fonts/Panel.ttf", 28, FNT_BOLD));
    EXPECT_TRUE(monospaced(2));
    // Kept as the reference for the check after font 1 is freed.
    const eC_Value wide = Width(font, 2, "WWW");
    EXPECT_GT(wide, Width(font, 1, "WWW"));
    // The first size goes; the second keeps the bytes it measures with.
    font.FreeFont(1);
    EXPECT_EQ(wide, Width(font, 2, "WWW"));

    // A block replaced under the same name is what later fonts get; open ones keep theirs.
    CGUIResourceFileHandler::AddMemoryResource("Panel.ttf", bytesOf("DejaVuSans.ttf"));
    ASSERT_TRUE(font.CreateFont(3, "Panel.ttf", 28, FNT_BOLD));
    // The same name, size and style as font 2 but a different face: fonts created after the
    // replacement must not get the old bytes by name.
    EXPECT_FALSE(monospaced(3));
    EXPECT_TRUE(monospaced(2));
}

TEST_F(FntWrapTest, BoldIsEmulatedAndUnderlineDrawsABar)
{
    ASSERT_TRUE(font.CreateFont(1, kFonts + "DejaVuSans.ttf", 20, FNT_NORMAL));
    ASSERT_TRUE(font.CreateFont(2, kFonts + "DejaVuSans.ttf", 20, FNT_BOLD));
    ASSERT_TRUE(font.CreateFont(3, kFonts + "DejaVuSans.ttf", 20, FNT_UNDERLINE));
    // Both ids use the regular file, so the extra width comes from the emulation, which widens the
    // advances.
    EXPECT_GT(Width(font, 2, "Halyard"), Width(font, 1, "Halyard"));
    // Set before font 4 is created; with emulation off, a bold request for the regular file
    // measures like the normal one.
    CFntWrapFreeType::SetStyleEmulation(false);
    ASSERT_TRUE(font.CreateFont(4, kFonts + "DejaVuSans.ttf", 20, FNT_BOLD));
    EXPECT_EQ(Width(font, 4, "Halyard"), Width(font, 1, "Halyard"));

    font.SetFont(3);
    font.Text(10, 20, "Halyard");
    // CapturingFont swallows the glyphs, but the underline goes to the graphics wrapper as a
    // filled rectangle, so it appears in the records.
    const auto bars = gfx.GetRecords(GfxRecord::Kind::FilledRect);
    ASSERT_EQ(1u, bars.size());
    EXPECT_EQ(10, bars[0].x1);
    EXPECT_NEAR(10 + Width(font, 3, "Halyard"), bars[0].x2, 0.01);
    // Width() above left font 3 selected, so these metrics are its own. With ascender 19 and
    // height 24 the bar has to lie between y 39 and 44.
    EXPECT_GT(bars[0].y1, 20 + font.GetAscender()); // below the baseline
    EXPECT_LT(bars[0].y2, 20 + font.GetFontHeight());
}

TEST_F(FntWrapTest, GlyphsArePlacedOnTheBaselineAndMonoHasNoGreyLevels)
{
    ASSERT_TRUE(font.CreateFont(1, kFonts + "DejaVuSans.ttf", 20, FNT_NORMAL));
    font.SetFont(1);
    font.Text(10.4f, 5, "HH");
    ASSERT_EQ(2u, font.glyphs.size());
    // A capital sits on the baseline (top + ascender); the second follows by one advance.
    EXPECT_EQ(5 + 19, font.glyphs[0].y + static_cast<int32_t>(font.glyphs[0].height));
    EXPECT_EQ(font.glyphs[0].y, font.glyphs[1].y);
    // Glyphs are placed on whole pixels while the start is 10.4, so the distance may differ from
    // the advance by rounding.
    EXPECT_NEAR(Width(font, 1, "H"), font.glyphs[1].x - font.glyphs[0].x, 1.0);
    // Merges the levels of all captured glyphs, so the list has to be cleared before each text
    // that is to be judged by itself.
    const auto greyLevels = [&] {
        std::set<uint8_t> all;
        for (const auto& g : font.glyphs)
            all.insert(g.levels.begin(), g.levels.end());
        return all.size();
    };
    font.glyphs.clear();
    font.Text(0, 0, "Oslo");
    // Empty and full coverage make two levels; a third one means smoothed edges, which the round
    // letters of "Oslo" provide.
    EXPECT_GT(greyLevels(), 2u);

    // Switched while font 1 exists and has already drawn this text, so glyphs rendered earlier
    // must not be reused in their grey form.
    CFntWrapFreeType::SetMonochrome(true);
    font.glyphs.clear();
    font.Text(0, 0, "Oslo");
    EXPECT_LE(greyLevels(), 2u);
}

TEST_F(FntWrapTest, RecordingFontPutsTextsIntoTheRecordingWrapper)
{
    CFntWrapFreeTypeRec recorder;
    ASSERT_TRUE(recorder.CreateFont(7, kFonts + "DejaVuSans.ttf", 14, FNT_NORMAL));
    recorder.SetFont(7);
    // The colour has to be set before the text: the record carries the foreground colour in force
    // when Text() runs.
    gfx.SetForegroundColor(0xFF112233);
    recorder.Text(3, 4, "Pump 1");
    const auto texts = gfx.GetRecords(GfxRecord::Kind::Text);
    // The text arrives as one record, not as one per glyph.
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ("Pump 1", texts[0].text);
    EXPECT_EQ(7, texts[0].font);
    EXPECT_EQ(0xFF112233u, texts[0].colour);
    EXPECT_EQ(3, texts[0].x1);
    // Recording does not replace measuring: the width still comes from the loaded font.
    EXPECT_GT(recorder.GetTextWidth("Pump 1"), 0);
}

TEST(FntWrapInstance, DestructionUninstalls)
{
    {
        // The inner scope ends the font's life before the last check. The installed pointer is
        // static, so the destructor has to clear it or it would dangle.
        CFntWrapFreeTypeRec font;
        CFntWrap::SetInstance(&font);
        EXPECT_EQ(&font, CFntWrap::GetInstance());
        // Created after the font was installed and never told about it, yet it must find it
        // through the shared instance.
        CGfxWrapRec gfx;
        EXPECT_EQ(&font, gfx.GetFntWrap());
    }
    EXPECT_EQ(nullptr, CFntWrap::GetInstance());
}
