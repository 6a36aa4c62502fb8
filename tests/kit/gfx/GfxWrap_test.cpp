// The graphics wrapper's shared state, seen through the recording wrapper: colour and global
// alpha, line width, clipping, the invalidated region, refresh, the image table and blits.
#include <kit/GUIImageLoader.h>
#include <kit/GfxWrapRec.h>

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace KitGfxTest;
using Halyard::Test::TempDir;

namespace {

// Drives a small recording wrapper through its public calls and then reads back what it left
// behind: getter values, GfxRecord entries and error messages. The fixture installs the wrapper as
// the current instance, collects reported errors and registers the image decoders that the
// file-loading tests rely on. Records and invalidated rectangles pile up within a test, so
// table-driven tests clear or overwrite them between rows. Image tests size the table with
// SetNOFImages before they load into a slot. The bitmap plane test builds a larger wrapper of its
// own, because it compares plane size with screen size.
class GfxWrapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The address is that of a fixture member, and googletest builds a new fixture for every
        // test, so the instance has to be set again each time.
        CGfxWrap::SetInstance(&gfx);
        // Messages are kept in the order they are reported; tests compare the whole list, or check
        // that it is empty.
        CGfxWrap::SetErrorSink([this](const std::string& message) { errors.push_back(message); });
        // Repeating this for every test does not pile up decoders, since the loader keeps one per
        // format.
        CGUIImageLoader::AddDefaultDecoders();
    }
    // The sink captures this, so it is removed before the fixture and its errors vector are
    // destroyed.
    void TearDown() override { CGfxWrap::SetErrorSink(nullptr); }

    // Expected values below depend on this size: anything past x 200 or y 100 is cut away.
    CGfxWrapRec gfx{200, 100};
    std::vector<std::string> errors;
};

// Returns a sorted copy of the region, so that expectations do not depend on the order in which
// the wrapper keeps its rectangles.
std::vector<CGUIRect> Region(const CGfxWrap& gfx)
{
    std::vector<CGUIRect> rects = gfx.GetInvalidatedRects();
    // Orders by left edge, then by top edge; expected regions in the tables must be listed the
    // same way.
    std::sort(rects.begin(), rects.end(), [](const CGUIRect& a, const CGUIRect& b) {
        return a.GetX1() != b.GetX1() ? a.GetX1() < b.GetX1() : a.GetY1() < b.GetY1();
    });
    return rects;
}

} // namespace

TEST_F(GfxWrapTest, ForegroundAlphaIsScaledByTheGlobalAlpha)
{
    // Only the top byte may change. In the fifth row 1 * 254 / 255 is just below 1 and truncates
    // to 0, while a global alpha of 255 leaves the colour as it was.
    const struct
    {
        uint32_t colour;
        uint8_t global;
        uint32_t expected;
    } cases[] = {
        {0xFF102030, 255, 0xFF102030}, {0x80102030, 255, 0x80102030}, {0xFF102030, 128, 0x80102030},
        {0x80102030, 128, 0x40102030}, // 128 * 128 / 255 = 64.25, truncated
        {0x01FFFFFF, 254, 0x00FFFFFF}, {0xFF000000, 0, 0x00000000},
    };
    for (const auto& c : cases) {
        // The global alpha is set first, so the rows cover a colour set under an alpha already in
        // force, not a later change of the alpha.
        gfx.SetGlobalAlpha(c.global);
        gfx.SetForegroundColor(c.colour);
        EXPECT_EQ(c.expected, gfx.GetForegroundColor()) << std::hex << c.colour;
    }
}

TEST_F(GfxWrapTest, CallsRecordTheStateTheyRanUnder)
{
    // SetLineWidth returns the width it replaces: first the initial 1, then the 3 just set. A
    // negative width is stored as 0.
    EXPECT_EQ(1.0f, gfx.SetLineWidth(3.0f));
    EXPECT_EQ(3.0f, gfx.SetLineWidth(-2.0f));
    EXPECT_EQ(0.0f, gfx.GetLineWidth());
    gfx.SetLineWidth(2.5f);
    gfx.SetForegroundColor(0xFF00FF00);
    gfx.SetCliprect(CGUIRect(10, 10, 50, 50));
    gfx.Line(1, 2, 3, 4);
    // Lifting the clip between the two calls shows that a record holds the state at the time of
    // its call: the line keeps its clip although the wrapper's has changed since.
    gfx.ResetCliprect();
    gfx.FilledRect(CGUIRect(5, 6, 7, 8));

    const auto& records = gfx.GetRecords();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(GfxRecord::Kind::Line, records[0].kind);
    EXPECT_EQ(2.5f, records[0].lineWidth);
    EXPECT_EQ(0xFF00FF00u, records[0].colour);
    EXPECT_EQ(CGUIRect(10, 10, 50, 50), records[0].clip);
    EXPECT_EQ(CGUIRect(5, 6, 7, 8),
              CGUIRect(records[1].x1, records[1].y1, records[1].x2, records[1].y2));
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), records[1].clip);
}

TEST_F(GfxWrapTest, ClipIsCutToTheScreen)
{
    // Each edge is cut separately: x runs from -10..300 to 0..200, and y from 50..150 to 50..100.
    gfx.SetCliprect(CGUIRect(-10, 50, 300, 150));
    EXPECT_EQ(CGUIRect(0, 50, 200, 100), gfx.GetCliprect());

    // Entirely off screen: set, but empty, so nothing may be drawn (not "no clip").
    gfx.SetCliprect(CGUIRect(300, 300, 400, 400));
    EXPECT_TRUE(gfx.GetCliprect().IsValid());
    EXPECT_TRUE(gfx.GetCliprect().IsEmpty());

    // A default-constructed rectangle means "no clip", and the getter then answers with the whole
    // screen. This is the counterpart of the valid but empty clip above.
    gfx.SetCliprect(CGUIRect());
    EXPECT_EQ(gfx.GetScreenRect(), gfx.GetCliprect());
}

TEST_F(GfxWrapTest, InvalidatedRectanglesMerge)
{
    // Rectangles are added in the listed order, which matters for the growing cases. In "bridge"
    // the third joins the first to (0, 0, 45, 10), which overlaps the second and ends as (0, 0,
    // 50, 10). In "touching" a shared edge at x = 10 is enough to merge, without any common area.
    const struct
    {
        const char* name;
        std::vector<CGUIRect> added;
        std::vector<CGUIRect> region;
    } cases[] = {
        {"apart",
         {CGUIRect(0, 0, 10, 10), CGUIRect(20, 0, 30, 10)},
         {CGUIRect(0, 0, 10, 10), CGUIRect(20, 0, 30, 10)}},
        {"overlapping", {CGUIRect(0, 0, 10, 10), CGUIRect(5, 5, 15, 15)}, {CGUIRect(0, 0, 15, 15)}},
        {"touching", {CGUIRect(0, 0, 10, 10), CGUIRect(10, 0, 20, 10)}, {CGUIRect(0, 0, 20, 10)}},
        {"contained", {CGUIRect(0, 0, 50, 50), CGUIRect(10, 10, 20, 20)}, {CGUIRect(0, 0, 50, 50)}},
        // The bridge grows into the first and then reaches the second.
        {"bridge",
         {CGUIRect(0, 0, 10, 10), CGUIRect(40, 0, 50, 10), CGUIRect(5, 0, 45, 5)},
         {CGUIRect(0, 0, 50, 10)}},
        // Merging the third joins the first, whose union then touches the second.
        {"chain",
         {CGUIRect(0, 20, 10, 30), CGUIRect(30, 0, 40, 10), CGUIRect(5, 5, 35, 25)},
         {CGUIRect(0, 0, 40, 30)}},
        {"invalid and empty", {CGUIRect(), CGUIRect(5, 5, 5, 10), CGUIRect(9, 9, 3, 3)}, {}},
        {"cut to the screen", {CGUIRect(190, 90, 250, 150)}, {CGUIRect(190, 90, 200, 100)}},
        {"off screen", {CGUIRect(300, 0, 310, 10)}, {}},
    };
    for (const auto& c : cases) {
        // All rows use the same wrapper, so a region left from the row before would merge into
        // this one.
        gfx.ClearInvalidatedRects();
        for (const CGUIRect& rect : c.added)
            gfx.InvalidateRect(rect);
        EXPECT_EQ(c.region, Region(gfx)) << c.name;
    }
}

TEST_F(GfxWrapTest, RefreshRedrawsEachRectangleClippedThenPresents)
{
    std::vector<std::pair<CGUIRect, CGUIRect>> drawn; // rectangle, clip while drawing
    // The hook notes the clip at the moment it is called, because Refresh puts the clip back
    // before it returns.
    gfx.SetRefreshHook([&](const CGUIRect& rect) {
        drawn.emplace_back(rect, gfx.GetCliprect());
        gfx.FilledRect(rect);
    });
    // With nothing invalidated, Refresh returns false and does not even present.
    EXPECT_FALSE(gfx.Refresh());
    EXPECT_TRUE(gfx.GetRecords().empty());

    gfx.InvalidateRect(CGUIRect(0, 0, 10, 10));
    gfx.InvalidateRect(CGUIRect(50, 50, 60, 60));
    // The two rectangles lie apart and stay unmerged, so the hook runs twice.
    EXPECT_TRUE(gfx.Refresh());
    ASSERT_EQ(2u, drawn.size());
    for (const auto& [rect, clip] : drawn)
        EXPECT_EQ(rect, clip);
    // Refresh uses up the region, so a second call would find nothing to do, and the clip is the
    // whole screen again.
    EXPECT_TRUE(gfx.GetInvalidatedRects().empty());
    EXPECT_EQ(gfx.GetScreenRect(), gfx.GetCliprect());
    // Two fills from the hook and one Present, which has to come last so that the finished drawing
    // is what gets shown.
    ASSERT_EQ(3u, gfx.GetRecords().size());
    EXPECT_EQ(GfxRecord::Kind::Present, gfx.GetRecords().back().kind);
}

TEST_F(GfxWrapTest, AnAreasHookGetsAllRectanglesAtOnceAndEitherHookReplacesTheOther)
{
    // Gains one entry per call of the areas hook, so its size counts calls and the entry's size
    // counts rectangles.
    std::vector<std::vector<CGUIRect>> calls;
    int single = 0;
    gfx.SetRefreshAreasHook([&](const std::vector<CGUIRect>& areas) { calls.push_back(areas); });
    gfx.InvalidateRect(CGUIRect(0, 0, 10, 10));
    gfx.InvalidateRect(CGUIRect(50, 50, 60, 60));
    EXPECT_TRUE(gfx.Refresh());
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(2u, calls[0].size());
    EXPECT_EQ(GfxRecord::Kind::Present, gfx.GetRecords().back().kind);

    // Clearing the per-rectangle hook (as a root going away does) leaves no areas hook behind.
    gfx.SetRefreshHook(nullptr);
    gfx.InvalidateRect(CGUIRect(0, 0, 10, 10));
    // Refresh still returns true without a hook: the result depends on there having been a region,
    // not on anyone drawing it.
    EXPECT_TRUE(gfx.Refresh());
    EXPECT_EQ(1u, calls.size());
    gfx.SetRefreshAreasHook([&](const std::vector<CGUIRect>& areas) { calls.push_back(areas); });
    // Set while the areas hook is installed. The next refresh must raise single to 1 and leave
    // calls at 1, or both hooks would draw the same region.
    gfx.SetRefreshHook([&](const CGUIRect&) { ++single; });
    gfx.InvalidateRect(CGUIRect(0, 0, 10, 10));
    EXPECT_TRUE(gfx.Refresh());
    EXPECT_EQ(1u, calls.size());
    EXPECT_EQ(1, single);
}

TEST_F(GfxWrapTest, IdsOutsideTheTableAreReportedAndYieldNothing)
{
    // With five slots, id 5 is the first one past the end.
    gfx.SetNOFImages(5);
    EXPECT_EQ(0u, gfx.GetImgWidth(5));
    EXPECT_EQ(0u, gfx.GetImgHeight(-129));
    gfx.BlitImgExt(9, 0, 0, 1, 1, 0, 0, 1, 1);
    // The text is matched exactly, including the name of the called method and the trailing
    // newline. Size queries also return 0, so callers get a usable value for a bad id.
    EXPECT_EQ(
        (std::vector<std::string>{"CGfxWrap::GetImgWidth: Illegal image ID (5) supplied.\n",
                                  "CGfxWrap::GetImgHeight: Illegal image ID (-129) supplied.\n",
                                  "CGfxWrap::BlitImgExt: Illegal image ID (9) supplied.\n"}),
        errors);
    EXPECT_TRUE(gfx.GetRecords().empty());
    // The reserved ids exist without a table.
    EXPECT_TRUE(gfx.IsValidImageId(-61));
    EXPECT_TRUE(gfx.IsValidImageId(MIN_RESERVED_IMAGE));
}

TEST_F(GfxWrapTest, ShrinkingTheTableUnloadsTheCutSlots)
{
    gfx.SetNOFImages(10);
    // Four pixels of 4 bytes each give the 16 bytes checked next.
    ASSERT_TRUE(gfx.LoadImg(MakeImage(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF)), 8));
    EXPECT_EQ(16u, gfx.GetImgSize(8));
    gfx.SetNOFImages(4);
    // Growing back makes id 8 legal again, so the check below tells an unloaded slot from an id
    // that is merely out of range.
    gfx.SetNOFImages(10);
    EXPECT_FALSE(gfx.ImageExists(8));
}

TEST_F(GfxWrapTest, BlitImgStretchesOrCutsToTheTarget)
{
    gfx.SetNOFImages(8);
    ASSERT_TRUE(gfx.LoadImg(MakeImage(20, 10, std::vector<uint32_t>(200, 0xFF000000)), 5));
    // Stretching keeps the whole 20 x 10 source and scales it to the target. Without it the
    // picture is drawn at its own scale, limited to the smaller of picture and target; 8.7 x 4.2
    // counts as 8 x 4.
    const struct
    {
        const char* name;
        eC_Value width, height;
        bool stretch;
        uint32_t srcWidth, srcHeight;
        eC_Value destWidth, destHeight;
    } cases[] = {
        {"stretched", 40, 5, true, 20, 10, 40, 5},
        {"cut", 8, 4, false, 8, 4, 8, 4},
        {"own size in a larger target", 50, 50, false, 20, 10, 20, 10},
        {"fractional target", 8.7f, 4.2f, false, 8, 4, 8, 4},
    };
    for (const auto& c : cases) {
        gfx.ClearRecords();
        // Drawn at (3, 4), so the far corner is that plus the drawn size: the "cut" row ends at
        // (11, 8).
        gfx.BlitImg(5, 3, 4, c.width, c.height, c.stretch, 200);
        ASSERT_EQ(1u, gfx.GetRecords().size()) << c.name;
        const GfxRecord& r = gfx.GetRecords()[0];
        EXPECT_EQ(0u, r.srcX);
        EXPECT_EQ(c.srcWidth, r.srcWidth) << c.name;
        EXPECT_EQ(c.srcHeight, r.srcHeight) << c.name;
        EXPECT_EQ(3 + c.destWidth, r.x2) << c.name;
        EXPECT_EQ(4 + c.destHeight, r.y2) << c.name;
        EXPECT_EQ(200, r.alpha);
    }
    gfx.ClearRecords();
    // Neither call draws, and neither is an error: an empty slot inside the table is treated
    // differently from an illegal id.
    gfx.BlitImg(DUMMY_IMAGE, 0, 0, 10, 10, true);
    gfx.BlitImg(6, 0, 0, 10, 10, true); // valid but not loaded
    EXPECT_TRUE(gfx.GetRecords().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(GfxWrapTest, BitmapPlanesTakeTheDrawingAndTheVirtualScreen)
{
    CGfxWrapRec screen{800, 480};
    // A plane that cannot be made yields SCREEN_PLANE, so that value doubles as the failure
    // result. A width of 0 and one of 70000 are both refused.
    EXPECT_EQ(screen.CreateBitmapPlane(0, 10), CGfxWrap::SCREEN_PLANE);
    EXPECT_EQ(screen.CreateBitmapPlane(70000, 10), CGfxWrap::SCREEN_PLANE);
    const CGfxWrap::BitmapPlaneID_t plane = screen.CreateBitmapPlane(300, 200);
    ASSERT_NE(plane, CGfxWrap::SCREEN_PLANE);
    EXPECT_EQ(screen.GetBitmapPlaneWidth(plane), 300u);
    EXPECT_EQ(screen.GetBitmapPlaneHeight(plane), 200u);
    // A refused switch leaves the active plane as it was.
    EXPECT_FALSE(screen.SetActiveBitmapPlane(plane + 1)); // unknown
    EXPECT_EQ(screen.GetActiveBitmapPlane(), CGfxWrap::SCREEN_PLANE);

    // Set on the screen before switching, to show that this clip does not carry over to the plane.
    screen.SetCliprect(CGUIRect(10, 10, 700, 400));
    ASSERT_TRUE(screen.SetActiveBitmapPlane(plane));
    // Drawing addresses the plane: the virtual screen is its size, the clip starts unset and is
    // cut to it; the physical screen stays the window.
    EXPECT_EQ(screen.GetScreenWidth(), 300u);
    EXPECT_EQ(screen.GetVirtualScreenHeight(), 200u);
    EXPECT_EQ(screen.GetPhysicalScreenWidth(), 800u);
    EXPECT_EQ(screen.GetPhysicalScreenHeight(), 480u);
    EXPECT_EQ(screen.GetCliprect(), CGUIRect(0, 0, 300, 200));
    screen.SetCliprect(CGUIRect(250, 150, 700, 400));
    EXPECT_EQ(screen.GetCliprect(), CGUIRect(250, 150, 300, 200));
    screen.FilledRect(0, 0, 50, 50);
    // Invalidation is of the screen, whatever is active.
    screen.InvalidateRect(CGUIRect(500, 300, 900, 600));
    // Cut to the 800 x 480 screen although the active plane is 300 x 200; cut to the plane,
    // nothing would be left of it.
    EXPECT_EQ(screen.GetInvalidatedRects(), std::vector<CGUIRect>{CGUIRect(500, 300, 800, 480)});
    screen.BlitBitmapPlane(plane, 0, 0); // not into itself
    ASSERT_TRUE(screen.SetActiveBitmapPlane(CGfxWrap::SCREEN_PLANE));
    EXPECT_EQ(screen.GetScreenWidth(), 800u);
    // Planes are drawn at their own size: from (20, 30), a 300 x 200 plane reaches (320, 230).
    screen.BlitBitmapPlane(plane, 20, 30, 128);
    screen.BlitBitmapPlane(plane + 5, 20, 30); // unknown: nothing

    // Exactly one fill and one plane blit must be on record, which also proves that the blit into
    // itself and the one of an unknown plane drew nothing.
    const auto fills = screen.GetRecords(GfxRecord::Kind::FilledRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].plane, plane);
    const auto blits = screen.GetRecords(GfxRecord::Kind::PlaneBlit);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].plane, CGfxWrap::SCREEN_PLANE);
    // In a plane blit's record, plane is the target and image carries the id of the source plane.
    EXPECT_EQ(blits[0].image, static_cast<ImageResource_t>(plane));
    EXPECT_EQ(CGUIRect(blits[0].x1, blits[0].y1, blits[0].x2, blits[0].y2),
              CGUIRect(20, 30, 320, 230));
    EXPECT_EQ(blits[0].alpha, 128);

    // A refresh draws the screen; deleting the active plane goes back to the screen too.
    ASSERT_TRUE(screen.SetActiveBitmapPlane(plane));
    screen.Refresh();
    EXPECT_EQ(screen.GetActiveBitmapPlane(), CGfxWrap::SCREEN_PLANE);
    ASSERT_TRUE(screen.SetActiveBitmapPlane(plane));
    // Deleted while active: drawing must not stay aimed at a plane that no longer exists.
    screen.DeleteBitmapPlane(plane);
    EXPECT_FALSE(screen.BitmapPlaneExists(plane));
    EXPECT_EQ(screen.GetActiveBitmapPlane(), CGfxWrap::SCREEN_PLANE);
    EXPECT_EQ(screen.GetScreenHeight(), 480u);
}

TEST_F(GfxWrapTest, CutJpegsShowTheErrorPicture)
{
    // A photo-like picture: its entropy-coded data is most of the file.
    CGUIImageData picture;
    picture.width = 96;
    picture.height = 64;
    picture.pixels.resize(96 * 64 * 4);
    // Channels that change from pixel to pixel compress badly, which keeps the scan data large
    // compared with the headers.
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 96; ++x)
            picture.SetPixel(x, y,
                             0xFF000000u | ((x * 37 + y * 11) % 256) << 16 | ((x * y) % 256) << 8 |
                                 ((x ^ y) * 5 % 256));
    const std::vector<uint8_t> jpeg = MakeJpeg(picture, 90);
    size_t scanStart = 0; // first byte after the start-of-scan header
    // Starts after the two-byte start-of-image marker and looks for FF DA. The big-endian length
    // that follows counts its own two bytes, so a marker at 600 with length 12 puts the scan data
    // at 600 + 2 + 12 = 614.
    for (size_t i = 2; i + 3 < jpeg.size() && scanStart == 0; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            scanStart = i + 2 + (size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
    ASSERT_GT(scanStart, 0u);
    // Makes sure that the 30 % cut falls inside the scan data and not in the headers.
    ASSERT_LT(scanStart, jpeg.size() * 3 / 10);

    TempDir dir;
    gfx.SetNOFImages(10);
    // The error picture is 5 pixels wide and the photo 96, so the width alone tells which one a
    // slot shows.
    ASSERT_TRUE(
        gfx.LoadImg(MakeImage(5, 1, std::vector<uint32_t>(5, 0xFF0000FF)), IMG_ERROR_COLORDEPTH));
    // Losing just the two-byte end marker still counts as a whole picture; losing scan data does
    // not, even when 70 % of the file is there.
    const struct
    {
        const char* what;
        size_t size;
        bool whole;
    } cases[] = {
        {"whole file", jpeg.size(), true},
        {"without its end marker", jpeg.size() - 2, true},
        {"cut right after its header", scanStart, false},
        {"cut at 30 %", jpeg.size() * 3 / 10, false},
        {"cut at 70 %", jpeg.size() * 7 / 10, false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("picture.jpg");
        // Every row overwrites the same file and loads it into the same slot.
        WriteFile(path, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + c.size));
        EXPECT_EQ(c.whole, gfx.LoadImg(path, 3)) << c.what;
        EXPECT_EQ(!c.whole, gfx.ImageLoadFailed(3)) << c.what;
        EXPECT_EQ(c.whole ? 96u : 5u, gfx.GetImgWidth(3)) << c.what;
    }
}

TEST_F(GfxWrapTest, FailedLoadsShowTheErrorPictures)
{
    TempDir dir;
    const std::string damaged = dir.File("damaged.png");
    const std::string huge = dir.File("huge.bmp");
    // A correct PNG signature followed by two stray bytes: recognised as PNG, but impossible to
    // decode.
    WriteFile(damaged, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    std::vector<uint8_t> bmp = MakeBmp(MakeImage(1, 1, {0xFF000000}), 24, false);
    // Overwrites width (offset 18) and height (offset 22) in little-endian order; 50000 is 0xC350,
    // stored as 50 C3 00 00. The file now claims 2.5 billion pixels but holds one.
    for (int i = 0; i < 4; ++i)
        bmp[18 + i] = bmp[22 + i] = static_cast<uint8_t>(50000 >> (8 * i));
    WriteFile(huge, bmp);
    gfx.SetNOFImages(10);

    // Before the error pictures are loaded a built-in one stands in.
    EXPECT_FALSE(gfx.LoadImg(dir.File("missing.png"), 3));
    EXPECT_TRUE(gfx.ImageLoadFailed(3));
    EXPECT_TRUE(gfx.ImageExists(3));
    EXPECT_GT(gfx.GetImgWidth(3), 0u);

    // The two error pictures get different widths, 3 and 5, so the checks below can tell which
    // kind of failure was chosen: damaged data shows the 5, an excessive size the 3.
    ASSERT_TRUE(
        gfx.LoadImg(MakeImage(3, 1, std::vector<uint32_t>(3, 0xFFFF0000)), IMG_ERROR_MEMORY));
    ASSERT_TRUE(
        gfx.LoadImg(MakeImage(5, 1, std::vector<uint32_t>(5, 0xFF0000FF)), IMG_ERROR_COLORDEPTH));
    EXPECT_FALSE(gfx.LoadImg(damaged, 4));
    EXPECT_EQ(5u, gfx.GetImgWidth(4));
    EXPECT_FALSE(gfx.LoadImg(huge, 6));
    EXPECT_EQ(3u, gfx.GetImgWidth(6));
    EXPECT_TRUE(gfx.ImageLoadFailed(6));

    // A good load into the slot clears the failure.
    const std::string good = dir.File("good.png");
    WriteFile(good, MakePng(MakeImage(7, 2, std::vector<uint32_t>(14, 0xFF00FF00))));
    // Reuses slot 6, which still shows an error picture; the width must become that of the new
    // file.
    EXPECT_TRUE(gfx.LoadImg(good, 6));
    EXPECT_FALSE(gfx.ImageLoadFailed(6));
    EXPECT_EQ(7u, gfx.GetImgWidth(6));
}
