// The arithmetic of printed pages: bands, the job's scale, the margins of a printer that reports
// none, the files of a report's pages, the geometry of a sheet and the copy of a band out of a
// picture in either order of rows.
#include <print/Destinations.h>
#include <print/PageLayout.h>
#include <print/PageSource.h>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace {

using Tiller::Print::BandIterator;
using Tiller::Print::PageGeometry;
using Tiller::Print::PrinterDC;

std::vector<std::pair<int32_t, int32_t>> Bands(int32_t total, int32_t band)
{
    std::vector<std::pair<int32_t, int32_t>> bands;
    const BandIterator iterator(total, band);
    int32_t y = 0, h = 0;
    iterator.First(y, h);
    for (;;) {
        bands.emplace_back(y, h);
        if (y == 0 || bands.size() > 100)
            break;
        iterator.Next(y, h);
    }
    return bands;
}

TEST(PageLayout, BandsRunFromTheTopDownAndCoverThePageOnce)
{
    using Bands_t = std::vector<std::pair<int32_t, int32_t>>;
    struct Case
    {
        int32_t total, band;
        Bands_t expected;
    };
    const Case cases[] = {
        {1000, 250, Bands_t{{750, 250}, {500, 250}, {250, 250}, {0, 250}}},
        {1000, 300, Bands_t{{700, 300}, {400, 300}, {100, 300}, {0, 100}}},
        {100, 100, Bands_t{{0, 100}}},
        {7, 1, Bands_t{{6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        const auto bands = Bands(c.total, c.band);
        EXPECT_EQ(bands, c.expected) << c.total << " / " << c.band;
        int32_t covered = 0;
        for (const auto& [y, h] : bands)
            covered += h;
        EXPECT_EQ(covered, c.total);
    }
}

TEST(PageLayout, ABandHoldsAtMostAQuarterMegapixel)
{
    EXPECT_EQ(Tiller::Print::BandRows(1024, 768), 256);
    EXPECT_EQ(Tiller::Print::BandRows(1000, 700), 262);
    // A small page is one band.
    EXPECT_EQ(Tiller::Print::BandRows(200, 100), 100);
    EXPECT_EQ(Tiller::Print::BandRows(512, 512), 512);
    // Wider than a band: a row at a time.
    EXPECT_EQ(Tiller::Print::BandRows(300000, 10), 1);
    EXPECT_EQ(Tiller::Print::BandRows(0, 10), 0);
}

TEST(PageLayout, OneScaleFitsThePageIntoThePrintableAreaAndItsPrintWidth)
{
    PrinterDC dc;
    dc.printableWidth = 2000;
    dc.printableHeight = 3000;
    dc.pixelsPerMm = 11;
    struct Case
    {
        int32_t width, height, widthMm;
        float scale;
        int32_t scaledWidth, scaledHeight;
    };
    const Case cases[] = {
        {1000, 500, 0, 2.0f, 2000, 1000},    // wide: the printable width
        {500, 2000, 0, 1.5f, 750, 3000},     // tall: the printable height
        {1000, 500, 100, 1.1f, 1100, 550},   // never wider than its 100 mm
        {1000, 500, 1000, 2.0f, 2000, 1000}, // a print width beyond the paper changes nothing
        {4000, 1000, 0, 0.5f, 2000, 500},    // larger than the paper: scaled down
    };
    for (const Case& c : cases) {
        const auto size = Tiller::Print::ComputeScale(dc, c.width, c.height, c.widthMm);
        EXPECT_FLOAT_EQ(size.scale, c.scale) << c.width << "x" << c.height << " " << c.widthMm;
        EXPECT_EQ(size.width, c.scaledWidth);
        EXPECT_EQ(size.height, c.scaledHeight);
    }
    EXPECT_EQ(Tiller::Print::ComputeScale(dc, 0, 100, 0).width, 0);
}

TEST(PageLayout, APrinterWithoutMarginsGetsTenPercentOfItsWidthFree)
{
    struct Case
    {
        PageGeometry geometry;
        PrinterDC expected;
    };
    const Case cases[] = {
        // Margins of its own: nothing added.
        {{2400, 3400, 2480, 3508, 40, 54, 300}, {2400, 3400, 11, 300, 0, 0, 80, 108}},
        // None: 10 % of the width, half on the left, as much at the top.
        {{2480, 3508, 2480, 3508, 0, 0, 300}, {2232, 3260, 11, 300, 124, 124, 124, 124}},
        // Below 5 pixels counts as none.
        {{2476, 3500, 2480, 3508, 4, 4, 300}, {2229, 3254, 11, 300, 123, 123, 128, 131}},
        // Only the sides are without a margin.
        {{2480, 3400, 2480, 3508, 0, 54, 300}, {2232, 3400, 11, 300, 124, 0, 124, 108}},
    };
    for (const Case& c : cases) {
        const PrinterDC dc = Tiller::Print::MakePrinterDC(c.geometry);
        EXPECT_EQ(dc.printableWidth, c.expected.printableWidth);
        EXPECT_EQ(dc.printableHeight, c.expected.printableHeight);
        EXPECT_EQ(dc.pixelsPerMm, c.expected.pixelsPerMm);
        EXPECT_EQ(dc.dpiY, c.expected.dpiY);
        EXPECT_EQ(dc.offsetX, c.expected.offsetX);
        EXPECT_EQ(dc.offsetY, c.expected.offsetY);
        EXPECT_EQ(dc.restX, c.expected.restX);
        EXPECT_EQ(dc.restY, c.expected.restY);
    }
}

TEST(PageLayout, EveryReportPageHasAFileOfItsOwn)
{
    const std::tuple<const char*, int32_t, const char*> cases[] = {
        {"/p/appl/mgf/A.mgf", 0, "/p/appl/mgf/A.mgf"},
        {"/p/appl/mgf/A.mgf", 1, "/p/appl/mgf/A%1.mgf"},
        {"/p/appl/mgf/A.mgf", 10, "/p/appl/mgf/A%10.mgf"},
        {"/p/appl/mgf/A.B.mgf", 2, "/p/appl/mgf/A%2.B.mgf"},
        // Only the file name's dot counts.
        {"/p/x.y/A", 1, "/p/x.y/A%1"},
        {"A", 3, "A%3"},
    };
    for (const auto& [path, page, expected] : cases)
        EXPECT_EQ(Tiller::Print::ReportPagePath(path, page), expected) << path << " " << page;
}

TEST(PageLayout, AbsurdMediaAndResolutionsGiveAUsableOrAnEmptyPage)
{
    // A4 with 5 mm margins at 300 dpi.
    const PageGeometry a4 = Tiller::Print::GeometryOfMedia(21000, 29700, 500, 500, 500, 500, 300);
    EXPECT_EQ(a4.physicalWidth, 2480);
    EXPECT_EQ(a4.physicalHeight, 3507);
    EXPECT_EQ(a4.offsetX, 59);
    EXPECT_EQ(a4.printableWidth, 2480 - 59 - 59);
    // No resolution, or one no printer has: 300 dpi.
    EXPECT_EQ(Tiller::Print::GeometryOfMedia(21000, 29700, 0, 0, 0, 0, 0).dpi, 300);
    EXPECT_EQ(Tiller::Print::GeometryOfMedia(21000, 29700, 0, 0, 0, 0, 1000000).dpi, 300);
    // Negative, huge or margin-eaten sheets have no printable area.
    EXPECT_EQ(Tiller::Print::GeometryOfMedia(-1, 29700, 0, 0, 0, 0, 300).printableWidth, 0);
    EXPECT_EQ(Tiller::Print::GeometryOfMedia(2000000000, 29700, 0, 0, 0, 0, 300).printableWidth, 0);
    EXPECT_EQ(Tiller::Print::GeometryOfMedia(21000, 29700, 15000, 15000, 0, 0, 300).printableWidth,
              0);
}

// A 3 x 2 picture at the top left of a 4 x 3 buffer, pixel (x, y) from the top being
// R = 10 * x + y, G = 100, B = 200 - y, A = 255; the buffer's other pixels are 7.
Tiller::Print::Picture SmallPicture(bool bottomUpBgra)
{
    Tiller::Print::Picture picture;
    picture.width = 3;
    picture.height = 2;
    picture.stride = 4;
    picture.rows = 3;
    picture.bottomUpBgra = bottomUpBgra;
    picture.pixels = std::make_shared<std::vector<uint8_t>>(4 * 3 * 4, 7);
    for (int y = 0; y < 2; ++y) {
        const int row = bottomUpBgra ? 2 - y : y;
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = &(*picture.pixels)[static_cast<std::size_t>(row * 4 + x) * 4];
            const uint8_t red = static_cast<uint8_t>(10 * x + y);
            const uint8_t blue = static_cast<uint8_t>(200 - y);
            p[0] = bottomUpBgra ? blue : red;
            p[1] = 100;
            p[2] = bottomUpBgra ? red : blue;
            p[3] = 255;
        }
    }
    return picture;
}

TEST(PageLayout, ABandIsCopiedTopDownInTheDocumentsBGRAWhicheverOrderThePictureHas)
{
    for (const bool bottomUpBgra : {false, true}) {
        SCOPED_TRACE(bottomUpBgra);
        const Tiller::Print::Picture picture = SmallPicture(bottomUpBgra);
        ASSERT_TRUE(picture.IsComplete());
        // Rows 0 .. 2 from the bottom of a page two rows high, four wide: the band's top row
        // lies above the picture, its last column beside it.
        std::vector<uint8_t> band(4 * 3 * 4, 0);
        Tiller::Print::CopyBand(picture, 0, 4, 3, band.data());
        const auto at = [&](int x, int y) {
            const uint8_t* p = &band[static_cast<std::size_t>(y * 4 + x) * 4];
            return std::vector<int>{p[0], p[1], p[2], p[3]};
        };
        const std::vector<int> white{255, 255, 255, 255};
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(x, 0), white) << x;
        for (int y = 1; y < 3; ++y) {
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(at(x, y), (std::vector<int>{200 - (y - 1), 100, 10 * x + y - 1, 255}))
                    << x << ", " << y;
            EXPECT_EQ(at(3, y), white) << y;
        }
        // The bottom row alone.
        std::vector<uint8_t> row(3 * 4, 0);
        Tiller::Print::CopyBand(picture, 0, 3, 1, row.data());
        EXPECT_EQ((std::vector<int>{row[4], row[5], row[6]}), (std::vector<int>{199, 100, 11}));
    }
    Tiller::Print::Picture torn = SmallPicture(true);
    torn.pixels->resize(40);
    EXPECT_FALSE(torn.IsComplete());
}

} // namespace
