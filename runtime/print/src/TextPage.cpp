/*
 * Lays out text pages for printing: it measures the font with cairo, derives a page size from the
 * sheet and fills the page with positioned text and picture items. FontMetrics gives the measures,
 * PageHeader::Make turns them into line and character sizes, and MakeTextPage sizes the page from
 * the line spacing. FillHistoryPage and FillParameterListPage then add rows from a counter that
 * they move forward, so repeated calls with the same counter continue through the list. Nothing is
 * drawn here; the items only record where text and pictures go.
 */
#include <print/TextPage.h>

#include <services/DateTime.h>
#include <services/TextHelpers.h>

#include <kit/GUIImageLoader.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Tiller::Print {

namespace {

// PageHeader::Make divides the width of this text by 63, its length, so the two must change
// together. The doubled o and the missing small q count towards the average; correcting them would
// shift the estimated widths.
constexpr const char* SampleText =
    "1234567890abcdefghijklmonoprstuvwxyzABCDEFGHIJKLMONOPQRSTUVWXYZ";
constexpr int ColumnGap = 10;

// Number of FontCacheUse objects alive. Atomic because pages may be held on a print thread while
// the program exits on another.
std::atomic<int> g_FontCacheUses{0};

// Cairo's fonts come from fontconfig, whose caches leak checkers report at exit unless both are
// handed back once no cairo object is left.
void ReleaseFontCaches()
{
    // A holder alive at exit, such as a job still waiting for the printer, may own cairo objects,
    // and resetting cairo under them is not allowed. The caches are then left to the end of the
    // process.
    if (g_FontCacheUses.load() > 0)
        return;
    // Cairo goes first because its font caches hold fontconfig patterns, which must be released
    // before FcFini.
    cairo_debug_reset_static_data();
    FcFini();
}

void HoldFontCaches()
{
    // The static initialiser runs once even when several threads arrive together, so the exit
    // handler is registered a single time.
    static const bool registered = [] {
        FcInit();
        return std::atexit(ReleaseFontCaches) == 0;
    }();
    (void)registered;
}

// Replaces each line break by a space, so "a\nb" becomes "a b". The length stays the same.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    return text;
}

} // namespace

FontCacheUse::FontCacheUse()
{
    HoldFontCaches();
    g_FontCacheUses.fetch_add(1);
}

FontCacheUse::~FontCacheUse()
{
    g_FontCacheUses.fetch_sub(1);
}

// Owns the measuring surface and its cairo context. Either pointer may be null, and the context is
// destroyed before the surface it draws on.
struct FontMetrics::Context
{
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~Context()
    {
        if (cr != nullptr)
            cairo_destroy(cr);
        if (surface != nullptr)
            cairo_surface_destroy(surface);
    }
};

FontMetrics::FontMetrics(const PrintFont& font) : m_Context(std::make_unique<Context>())
{
    // One pixel is enough, since this surface is only used to measure and nothing is drawn on it.
    m_Context->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    m_Context->cr = cairo_create(m_Context->surface);
    cairo_select_font_face(m_Context->cr, font.family.c_str(),
                           font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // A size of zero or less falls back to 24. Face and size must be set before the extents below
    // are read, as cairo measures with its current font.
    cairo_set_font_size(m_Context->cr, font.size > 0 ? font.size : 24.0);
    cairo_font_extents_t extents{};
    cairo_font_extents(m_Context->cr, &extents);
    m_Ascent = extents.ascent;
    // The height of "0g" with the adaptor's extra spacing of one pixel.
    cairo_text_extents_t text{};
    cairo_text_extents(m_Context->cr, "0g", &text);
    // Rounded up to whole units before the extra one is added: an ink height of 20.3 gives 22.
    m_LineHeight = std::ceil(text.height) + 1.0;
}

FontMetrics::~FontMetrics() = default;

// Uses the advance, not the ink width, so leading and trailing spaces count.
double FontMetrics::TextWidth(const std::string& text) const
{
    cairo_text_extents_t extents{};
    cairo_text_extents(m_Context->cr, text.c_str(), &extents);
    return extents.x_advance;
}

// Fills in the line and character sizes even without a header, because the page fillers space
// their rows by them; only the three texts depend on withHeader.
PageHeader PageHeader::Make(const FontMetrics& metrics, bool withHeader, std::string left,
                            std::string centre, std::string right)
{
    PageHeader header;
    header.lineHeight = metrics.LineHeight();
    // Line height times 1.375: a height of 16 gives a spacing of 22.
    header.lineSpacing = header.lineHeight * 11 * 0.125;
    header.avgCharWidth = std::round(metrics.TextWidth(SampleText) / 63.0);
    header.starWidth = std::round(metrics.TextWidth("*"));
    header.hasHeader = withHeader;
    if (withHeader) {
        header.leftText = std::move(left);
        header.centreText = std::move(centre);
        header.rightText = std::move(right);
    }
    return header;
}

// Adds a single line item; breaks in the text become spaces. The estimated width counts bytes, so
// a character of two bytes in UTF-8 counts twice.
void TextPage::AddText(double x, double y, double width, double height, Align alignment,
                       std::string text, double avgCharWidth)
{
    TextItem item;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.alignment = alignment;
    item.text = OneLine(std::move(text));
    item.estimatedWidth = avgCharWidth * static_cast<double>(item.text.size());
    m_Items.push_back(std::move(item));
}

// Returns null for an empty name, an image that cannot be decoded or incomplete pixels. AddImage
// accepts null and adds nothing, so callers need no check of their own.
std::shared_ptr<const PrintPicture> LoadPrintPicture(const std::string& imageName)
{
    CGUIImageData image;
    if (imageName.empty() || CGUIImageLoader::LoadImage(imageName, image) != ImageDecodeResult::Ok)
        return nullptr;
    auto picture = std::make_shared<PrintPicture>();
    picture->width = image.width;
    picture->height = image.height;
    picture->rgba = std::move(image.pixels);
    return picture->IsComplete() ? picture : nullptr;
}

void TextPage::AddImage(double x, double y, double width, double height,
                        std::shared_ptr<const PrintPicture> picture)
{
    // Also drops pictures without an area, as happens when a table column has width zero.
    if (picture && picture->IsComplete() && width > 0 && height > 0)
        m_Images.push_back({x, y, width, height, std::move(picture)});
}

// Keeps the line breaks, unlike AddText, and makes the item lineCount line heights tall. The
// caller counts the lines; the text is not checked against that number.
void TextPage::AddLines(double x, double y, double width, int lineCount, double lineHeight,
                        std::string text, double avgCharWidth)
{
    TextItem item;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = lineCount * lineHeight;
    item.lineCount = lineCount;
    item.lineHeight = lineHeight;
    // Must come before the move below, which leaves text without a dependable size. The estimate
    // covers the bytes of all lines together.
    item.estimatedWidth = avgCharWidth * static_cast<double>(text.size());
    item.text = std::move(text);
    m_Items.push_back(std::move(item));
}

// Three rows of lineSpacing each: stars, the three texts side by side, stars. The page fillers
// start their rows at 3 * lineSpacing after it, so a change in the number of rows has to be made
// there too.
void TextPage::AddHeaderBlock(const PageHeader& header)
{
    const double w = m_Width;
    // As many whole stars as fit: width 600 and star width 12 give 50. The star width is rounded
    // and may be 0, hence the guard against dividing by it.
    const auto stars = header.starWidth > 0 ? static_cast<std::size_t>(w / header.starWidth) : 0;
    const std::string row(stars, '*');
    double y = 0;
    AddText(0, y, w, header.lineSpacing, Align::Left, row, header.avgCharWidth);
    y += header.lineSpacing;
    AddText(0, y, w / 3, header.lineSpacing, Align::Left, header.leftText, header.avgCharWidth);
    AddText(w / 3, y, w / 3, header.lineSpacing, Align::Centre, header.centreText,
            header.avgCharWidth);
    AddText(2 * w / 3, y, w / 3, header.lineSpacing, Align::Right, header.rightText,
            header.avgCharWidth);
    y += header.lineSpacing;
    AddText(0, y, w, header.lineSpacing, Align::Left, row, header.avgCharWidth);
}

// Chooses a page height of whole text lines and a width in the proportions of the printable area.
// With spacing 22, scale 1 and 2400 by 3300 dots at 300 dpi, the height is 792 points, which holds
// 36 lines: the page becomes 576 by 792. Scale 2 halves k to 11, giving 72 lines and a page of
// 1152 by 1584. Input that is not positive gives a page of 0 by 0.
TextPage MakeTextPage(int32_t lineSpacing, int32_t printableWidth, int32_t printableHeight,
                      int32_t dpi, float fontScale)
{
    if (lineSpacing <= 0 || printableWidth <= 0 || printableHeight <= 0 || dpi <= 0)
        return TextPage(0, 0);
    const auto k =
        static_cast<int32_t>(static_cast<float>(lineSpacing) / (fontScale > 0 ? fontScale : 1.0f));
    // The division truncates, so a scale larger than the line spacing gives 0, which must not
    // reach the division by k.
    if (k <= 0)
        return TextPage(0, 0);
    // Widened before multiplying by 72, since a large height in dots could overflow 32 bits.
    const int64_t lines = (static_cast<int64_t>(printableHeight) * 72 / dpi) / k;
    const int64_t height = lineSpacing * lines;
    const auto width =
        static_cast<int64_t>(static_cast<uint64_t>(printableWidth) * static_cast<uint64_t>(height) /
                             static_cast<uint64_t>(printableHeight));
    return TextPage(static_cast<double>(width), static_cast<double>(height));
}

std::string FormatRecordTime(uint32_t timestamp)
{
    return Tiller::Utility::DateTime(timestamp).Format("DD.MM.YY hh:mm:ss", true);
}

// Pads with zeros on the left: 42 becomes 00000000042. The largest 32-bit number has ten digits,
// so the result is always eleven characters and fits the buffer.
std::string ElevenDigits(uint32_t number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%011u", number);
    return text;
}

// Adds rows starting at counter and leaves it at the first row not placed, where the next page
// begins. Returns false, with the page untouched, when counter lies outside the rows. The header
// appears only on the page that starts with row 0.
bool FillHistoryPage(TextPage& page, const std::vector<HistoryRow>& rows, int32_t& counter,
                     const PageHeader& header, const FontMetrics& metrics,
                     const std::string& dateSample, uint32_t averageMessageLength)
{
    if (rows.empty() || counter < 0 || static_cast<std::size_t>(counter) >= rows.size())
        return false;
    page.Clear();
    double y = 0;
    if (counter == 0 && header.hasHeader) {
        page.AddHeaderBlock(header);
        y = 3 * header.lineSpacing;
    }
    const double width = page.Width();
    const auto avg = static_cast<int64_t>(header.avgCharWidth);
    // An average width that rounded to 0 counts as no characters per line, which leads to the
    // two-line layout below.
    const int64_t charsPerLine = avg > 0 ? static_cast<int64_t>(width) / avg : 0;
    // Average digit width, rounded; eleven of them make the number column, matching the fixed
    // length from ElevenDigits.
    const double w1 = std::round(metrics.TextWidth("1234567890") / 10.0);
    const double w11 = 11 * w1;
    const double wd = metrics.TextWidth(dateSample);
    // Decided once for the whole page from the average message length. Width 800 with characters
    // 10 wide gives 80 per line; 80 - 17 - 42 leaves 21, so an average of 30 moves messages to a
    // line of their own, while 20 keeps them beside the other columns.
    const bool twoLines = charsPerLine - 17 - 42 < static_cast<int64_t>(averageMessageLength);
    // The 30 is the three ColumnGap steps before the message column, so this width ends at the
    // right edge of the page. The two must change together.
    const double messageWidth = width - w1 - w11 - wd - 30;
    const double step = header.lineSpacing * (twoLines ? 2 : 1);
    const double a = header.avgCharWidth;
    while (page.Height() > y + step && static_cast<std::size_t>(counter) < rows.size()) {
        const HistoryRow& row = rows[static_cast<std::size_t>(counter)];
        double x = 0;
        page.AddText(x, y, w1, header.lineSpacing, Align::Left, std::string(1, row.state), a);
        x += w1 + ColumnGap;
        page.AddText(x, y, w11, header.lineSpacing, Align::Right, ElevenDigits(row.number), a);
        x += w11 + ColumnGap;
        page.AddText(x, y, wd, header.lineSpacing, Align::Left, FormatRecordTime(row.time), a);
        x += wd + ColumnGap;
        if (twoLines) {
            y += step;
            page.AddText(0, y, width, header.lineSpacing, Align::Left, row.text, a);
        } else {
            page.AddText(x, y, messageWidth, header.lineSpacing, Align::Left, row.text, a);
        }
        y += step;
        ++counter;
    }
    return true;
}

// Works through the rows by counter as FillHistoryPage does, with four columns: picture, number,
// description and value. Hidden rows use up counter but no space on the page.
bool FillParameterListPage(TextPage& page, const std::vector<ParameterRow>& rows, int32_t& counter,
                           const PageHeader& header, const TablePrintLayout& layout)
{
    const auto count = static_cast<int32_t>(rows.size());
    if (counter < 0 || counter >= count)
        return false;
    page.Clear();
    double y = 0;
    if (counter == 0 && header.hasHeader) {
        page.AddHeaderBlock(header);
        y = 3 * header.lineSpacing;
    }
    // Leaves out the three gaps of ColumnGap between the four columns.
    const int64_t usable = static_cast<int64_t>(page.Width()) - 30;
    std::array<double, 4> cw{};
    for (std::size_t i = 0; i < cw.size(); ++i) {
        // Scales the table's columns to the page: with 800 usable, a column of 100 in a table 400
        // wide becomes 200. Without a table width every column gets 0, which also avoids dividing
        // by it.
        cw[i] = layout.tableWidth > 0
                    ? static_cast<double>(usable * layout.columnWidth[i] / layout.tableWidth)
                    : 0.0;
    }
    const double a = header.avgCharWidth;
    while (page.Height() > y + header.lineSpacing && counter < count) {
        const ParameterRow& row = rows[static_cast<std::size_t>(counter)];
        // Moved on before the visibility test; otherwise a hidden row would be met again and the
        // loop would not end.
        ++counter;
        if (!row.visible)
            continue;
        page.AddImage(0, y, cw[0], header.lineSpacing, row.picture);
        double x = cw[0] + ColumnGap;
        page.AddText(
            x, y, cw[1], header.lineSpacing, Align::Left,
            Tiller::Utility::Text::ApplyNumberMask(static_cast<int>(row.number), layout.numberMask),
            a);
        x += cw[1] + ColumnGap;
        // One more than the line breaks, so "a\nb" has 2 lines and an empty description still has
        // 1.
        const int lines =
            1 + static_cast<int>(std::count(row.description.begin(), row.description.end(), '\n'));
        if (lines >= 2)
            page.AddLines(x, y, cw[2], lines, header.lineHeight, row.description, a);
        else
            page.AddText(x, y, cw[2], header.lineSpacing, Align::Left, row.description, a);
        x += cw[2] + ColumnGap;
        std::string value = row.value;
        // A value of 12 with label mm prints as "12 mm"; an empty label adds no trailing space.
        if (layout.showLabel && !row.label.empty())
            value += " " + row.label;
        page.AddText(x, y, cw[3], header.lineSpacing, Align::Left, std::move(value), a);
        y += lines >= 2 ? lines * header.lineHeight : header.lineSpacing;
    }
    return true;
}

} // namespace Tiller::Print
