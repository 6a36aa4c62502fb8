// The layout of the text printouts on a page of known size and metrics: where rows start and
// end, the header block, multi-line descriptions, skipped entries and the history's two layouts.
#include <print/TextPage.h>

#include <services/BitmapFile.h>
#include <services/DateTime.h>
#include <support/TempDir.h>

#include <kit/GUIImageLoader.h>

#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

namespace {

using Tiller::Print::Align;
using Tiller::Print::PageHeader;
using Tiller::Print::ParameterRow;
using Tiller::Print::TablePrintLayout;
using Tiller::Print::TextItem;
using Tiller::Print::TextPage;

PageHeader Header(bool withHeader)
{
    PageHeader header;
    header.lineHeight = 16;
    header.lineSpacing = 22;
    header.avgCharWidth = 10;
    header.starWidth = 10;
    header.hasHeader = withHeader;
    if (withHeader) {
        header.leftText = "Settings";
        header.centreText = "Plant";
        header.rightText = "02.01.26 03:04:05";
    }
    return header;
}

const TablePrintLayout Layout{430, {40, 60, 200, 100}, 1, true, "####"};

std::vector<ParameterRow> Rows(int count)
{
    std::vector<ParameterRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({true, static_cast<uint32_t>(i + 1), "Entry " + std::to_string(i + 1),
                        std::to_string(10 * i), "mm", nullptr});
    return rows;
}

// The rows of a page: the y of each entry number's text.
std::vector<double> NumberRows(const TextPage& page)
{
    std::vector<double> ys;
    for (const TextItem& item : page.Items()) {
        if (item.text.size() == 4 && item.text.find_first_not_of("0123456789") == std::string::npos)
            ys.push_back(item.y);
    }
    return ys;
}

int CountPages(const std::vector<ParameterRow>& rows, const PageHeader& header, double height,
               std::vector<std::vector<double>>* layouts = nullptr)
{
    TextPage page(460, height);
    int32_t counter = 0;
    int pages = 0;
    while (Tiller::Print::FillParameterListPage(page, rows, counter, header, Layout)) {
        ++pages;
        if (layouts != nullptr)
            layouts->push_back(NumberRows(page));
        if (pages > 100)
            break;
    }
    return pages;
}

TEST(TextPage, AParameterListThatFillsOnePageExactlyPrintsOnePage)
{
    // Ten line spacings: the header takes three, and a row never starts where the next line
    // spacing would reach the bottom, so six rows fit under the header and nine without.
    const double height = 10 * 22;
    struct Case
    {
        bool withHeader;
        int rows;
        int pages;
    };
    for (const Case& c : {Case{true, 6, 1}, Case{true, 7, 2}, Case{false, 9, 1}, Case{false, 10, 2},
                          Case{true, 0, 0}}) {
        std::vector<std::vector<double>> layouts;
        EXPECT_EQ(CountPages(Rows(c.rows), Header(c.withHeader), height, &layouts), c.pages)
            << c.withHeader << " " << c.rows;
        if (c.pages > 0) {
            EXPECT_EQ(layouts[0].front(), c.withHeader ? 3 * 22 : 0);
        }
        // Later pages start at the top: the header is on the first page only.
        if (c.pages > 1) {
            EXPECT_EQ(layouts[1].front(), 0);
        }
    }
}

TEST(TextPage, TheHeaderBlockIsStarsTextsAndStars)
{
    TextPage page(460, 220);
    int32_t counter = 0;
    ASSERT_TRUE(Tiller::Print::FillParameterListPage(page, Rows(1), counter, Header(true), Layout));
    const auto& items = page.Items();
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[0].text, std::string(46, '*'));
    EXPECT_EQ(items[1].text, "Settings");
    EXPECT_EQ(items[2].text, "Plant");
    EXPECT_EQ(items[2].alignment, Align::Centre);
    EXPECT_EQ(items[3].text, "02.01.26 03:04:05");
    EXPECT_EQ(items[3].alignment, Align::Right);
    EXPECT_DOUBLE_EQ(items[3].x, 2 * 460 / 3.0);
    EXPECT_EQ(items[4].text, items[0].text);
    EXPECT_DOUBLE_EQ(items[4].y, 44);
}

TEST(TextPage, ARowHasTheColumnsOfTheTableScaledToThePage)
{
    TextPage page(460, 220);
    int32_t counter = 0;
    ASSERT_TRUE(
        Tiller::Print::FillParameterListPage(page, Rows(1), counter, Header(false), Layout));
    const auto& items = page.Items();
    ASSERT_EQ(items.size(), 3u);
    // Usable 430 of a 430 wide table: the column widths stay; 10 between the columns, the
    // image column left empty.
    EXPECT_EQ(items[0].text, "0001");
    EXPECT_DOUBLE_EQ(items[0].x, 50);
    EXPECT_EQ(items[1].text, "Entry 1");
    EXPECT_DOUBLE_EQ(items[1].x, 120);
    EXPECT_EQ(items[2].text, "0 mm");
    EXPECT_DOUBLE_EQ(items[2].x, 330);
    EXPECT_DOUBLE_EQ(items[2].width, 100);
}

TEST(TextPage, AThreeLineDescriptionTakesThreeLineHeights)
{
    std::vector<ParameterRow> rows = Rows(3);
    rows[0].description = "Pump\nspeed\nlimit";
    TextPage page(460, 220);
    int32_t counter = 0;
    ASSERT_TRUE(Tiller::Print::FillParameterListPage(page, rows, counter, Header(false), Layout));
    EXPECT_EQ(NumberRows(page), (std::vector<double>{0, 48, 70}));
    const TextItem& description = page.Items()[1];
    EXPECT_EQ(description.lineCount, 3);
    EXPECT_DOUBLE_EQ(description.height, 48);
    // A single-line text has no line breaks.
    rows[0].description = "one";
    rows[1].value = "a\nb";
    counter = 0;
    ASSERT_TRUE(Tiller::Print::FillParameterListPage(page, rows, counter, Header(false), Layout));
    EXPECT_EQ(page.Items()[5].text, "a b mm");
}

TEST(TextPage, InvisibleEntriesAreSkippedAndAListOfThemPrintsOnlyTheHeader)
{
    std::vector<ParameterRow> rows = Rows(4);
    rows[1].visible = false;
    TextPage page(460, 220);
    int32_t counter = 0;
    ASSERT_TRUE(Tiller::Print::FillParameterListPage(page, rows, counter, Header(false), Layout));
    EXPECT_EQ(NumberRows(page), (std::vector<double>{0, 22, 44}));
    for (ParameterRow& row : rows)
        row.visible = false;
    std::vector<std::vector<double>> layouts;
    EXPECT_EQ(CountPages(rows, Header(true), 220, &layouts), 1);
    EXPECT_TRUE(layouts[0].empty());
}

TEST(TextPage, TheHistoryPutsLongMessagesOnALineOfTheirOwn)
{
    Tiller::Print::PrintFont font;
    const Tiller::Print::FontMetrics metrics(font);
    const PageHeader header = PageHeader::Make(metrics, false);
    const std::vector<Tiller::Print::HistoryRow> rows = {{'K', 42, 0, "Pump overload"},
                                                         {'G', 7, 0, "Valve shut"}};
    const std::string date = "02.01.26 03:04:05";
    struct Case
    {
        uint32_t averageLength;
        bool ownLine;
    };
    for (const Case& c : {Case{5, false}, Case{500, true}}) {
        TextPage page(1200, 600);
        int32_t counter = 0;
        ASSERT_TRUE(Tiller::Print::FillHistoryPage(page, rows, counter, header, metrics, date,
                                                   c.averageLength));
        EXPECT_EQ(counter, 2);
        const auto& items = page.Items();
        ASSERT_EQ(items.size(), 8u);
        EXPECT_EQ(items[1].text, "00000000042");
        EXPECT_EQ(items[1].alignment, Align::Right);
        const TextItem& message = items[3];
        EXPECT_EQ(message.text, "Pump overload");
        EXPECT_EQ(message.x == 0, c.ownLine);
        EXPECT_DOUBLE_EQ(message.y, c.ownLine ? 2 * header.lineSpacing : 0);
        // The next record: one line spacing further, or two row steps of two.
        EXPECT_DOUBLE_EQ(items[4].y, c.ownLine ? 4 * header.lineSpacing : header.lineSpacing);
    }
    TextPage page(1200, 600);
    int32_t counter = 2;
    EXPECT_FALSE(Tiller::Print::FillHistoryPage(page, rows, counter, header, metrics, date, 5));
}

TEST(TextPage, ATextPageHasTheLinesOfTheSheetInThePrintableAreasProportions)
{
    // A4 at 300 dpi less the margins: 2232 x 3259 pixels; a line spacing of 38 at scale 2 is
    // 19 points, 41 lines of the 782-point height.
    const TextPage page = Tiller::Print::MakeTextPage(38, 2232, 3259, 300, 2.0f);
    EXPECT_DOUBLE_EQ(page.Height(), 38 * 41);
    EXPECT_DOUBLE_EQ(page.Width(), 2232 * (38 * 41) / 3259);
    EXPECT_EQ(Tiller::Print::MakeTextPage(0, 2232, 3259, 300, 2.0f).Height(), 0);
    EXPECT_EQ(Tiller::Print::MakeTextPage(38, 2232, 0, 300, 2.0f).Height(), 0);
    EXPECT_EQ(Tiller::Print::MakeTextPage(1, 2232, 3259, 300, 2.0f).Height(), 0);
}

TEST(TextPage, NumbersAndTimesOfTheHistory)
{
    EXPECT_EQ(Tiller::Print::ElevenDigits(42), "00000000042");
    EXPECT_EQ(Tiller::Print::ElevenDigits(4294967295u), "04294967295");
    const uint32_t time = Tiller::Utility::DateTime(5, 4, 3, 2, 1, 2026).ToTimestamp();
    EXPECT_EQ(Tiller::Print::FormatRecordTime(time), "02.01.26 03:04:05");
}

// An entry's image is decoded as the kit decodes it, top row first in R, G, B, A; what is no
// image gives no picture.
TEST(TextPage, AnEntrysImageIsDecodedForThePrintout)
{
    CGUIImageLoader::AddDefaultDecoders();
    Halyard::Test::TempDir dir;
    // 2 x 2 at 24 bits, bottom row first (blue, green), then red, white; rows of 8 bytes.
    const std::vector<uint8_t> pixels{255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    const std::string path = dir.File("entry.bmp");
    ASSERT_TRUE(SaveBitmapFile(2, 2, 24, pixels.data(), pixels.size(), path));
    const auto picture = Tiller::Print::LoadPrintPicture(path);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 2u);
    EXPECT_EQ(picture->height, 2u);
    EXPECT_EQ(picture->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255,
                                                   255, 0, 255, 0, 255}));
    std::ofstream(dir.File("text.bmp")) << "not a picture";
    for (const std::string& name : {std::string(), dir.File("missing.bmp"), dir.File("text.bmp")})
        EXPECT_EQ(Tiller::Print::LoadPrintPicture(name), nullptr) << name;
}

// The picture goes into the first column of its row, as high as the row's line spacing.
TEST(TextPage, AnEntrysPictureTakesTheFirstColumnOfItsRow)
{
    auto picture = std::make_shared<Tiller::Print::PrintPicture>();
    picture->width = picture->height = 1;
    picture->rgba = {1, 2, 3, 4};
    std::vector<ParameterRow> rows = Rows(3);
    rows[1].picture = picture;
    TextPage page(460, 1000);
    int32_t counter = 0;
    ASSERT_TRUE(Tiller::Print::FillParameterListPage(page, rows, counter, Header(false), Layout));
    ASSERT_EQ(page.Images().size(), 1u);
    const Tiller::Print::ImageItem& image = page.Images()[0];
    // Usable width 430 of a 430 wide table: column 1 is 40 wide; the second row starts at 22.
    EXPECT_EQ(image.x, 0);
    EXPECT_EQ(image.y, 22);
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 22);
    EXPECT_EQ(image.picture, picture);
    page.Clear();
    EXPECT_TRUE(page.Images().empty());
}

} // namespace
