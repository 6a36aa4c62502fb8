// The pages of the text printouts (the alarm history and parameter lists): lines of text laid
// out in the page's own pixels, one font for all of them, drawn as text into the document, and
// the pictures of parameter-list entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tiller::Print {

struct PrintFont
{
    std::string family = "DejaVu Sans";
    // Pixels of the page.
    double size = 24.0;
    bool bold = false;
    bool italic = false;
};

// Held by whatever keeps cairo objects (a document, a printout's metrics). The font caches of
// cairo and fontconfig are handed back at exit only when none is left: a print job left running
// at exit may still hold some, and freeing the caches under them aborts.
class FontCacheUse
{
public:
    FontCacheUse();
    ~FontCacheUse();
    FontCacheUse(const FontCacheUse&) = delete;
    FontCacheUse& operator=(const FontCacheUse&) = delete;
};

// Widths and heights of texts in the print font, in page pixels.
class FontMetrics
{
public:
    explicit FontMetrics(const PrintFont& font);
    ~FontMetrics();
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    double TextWidth(const std::string& text) const;
    // Height of "0g" and a little room between lines.
    double LineHeight() const { return m_LineHeight; }
    double Ascent() const { return m_Ascent; }

private:
    FontCacheUse m_CacheUse;
    struct Context;
    std::unique_ptr<Context> m_Context;
    double m_LineHeight = 0;
    double m_Ascent = 0;
};

// The font metrics of a printout and its header block (drawn on the first page only).
struct PageHeader
{
    double lineSpacing = 0;
    double avgCharWidth = 0;
    double starWidth = 0;
    double lineHeight = 0;
    std::string leftText, centreText, rightText;
    bool hasHeader = false;

    static PageHeader Make(const FontMetrics& metrics, bool withHeader, std::string left = {},
                           std::string centre = {}, std::string right = {});
};

enum class Align
{
    Left = 0,
    Centre = 1,
    Right = 2,
};

struct TextItem
{
    double x = 0, y = 0, width = 0, height = 0;
    Align alignment = Align::Left;
    std::string text;
    // Above 1: the text's lines one below the other, lineHeight apart.
    int lineCount = 1;
    double lineHeight = 0;
    // avgCharWidth times the bytes of the text: where a centred or right text starts.
    double estimatedWidth = 0;
};

// A picture of a text page (a parameter-list entry's image): width x height pixels, rows top
// down, 4 bytes per pixel R, G, B, A with straight alpha.
struct PrintPicture
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;

    bool IsComplete() const
    {
        return width > 0 && height > 0 &&
               rgba.size() >= static_cast<std::size_t>(width) * height * 4;
    }
};

// The image of that name (a file, or an entry of the kit's resources) decoded for a printout;
// null when it cannot be read or decoded. GUI thread, as the kit's own image reads.
std::shared_ptr<const PrintPicture> LoadPrintPicture(const std::string& imageName);

// A picture in its rectangle: as large as fits it with its own proportions, centred, on white.
struct ImageItem
{
    double x = 0, y = 0, width = 0, height = 0;
    std::shared_ptr<const PrintPicture> picture;
};

class TextPage
{
public:
    TextPage(double width, double height) : m_Width(width), m_Height(height) {}

    double Width() const { return m_Width; }
    double Height() const { return m_Height; }
    const std::vector<TextItem>& Items() const { return m_Items; }
    const std::vector<ImageItem>& Images() const { return m_Images; }
    void Clear()
    {
        m_Items.clear();
        m_Images.clear();
    }
    // A single line: every "\n" becomes a blank.
    void AddText(double x, double y, double width, double height, Align alignment, std::string text,
                 double avgCharWidth);
    void AddLines(double x, double y, double width, int lineCount, double lineHeight,
                  std::string text, double avgCharWidth);
    // The row of stars, the three header texts and the stars again; the body begins below,
    // at 3 line spacings.
    void AddHeaderBlock(const PageHeader& header);
    // Nothing for a null or incomplete picture.
    void AddImage(double x, double y, double width, double height,
                  std::shared_ptr<const PrintPicture> picture);

private:
    double m_Width, m_Height;
    std::vector<TextItem> m_Items;
    std::vector<ImageItem> m_Images;
};

// The blank text page for a printable area: as many lines as fit the sheet at the print font's
// own size, with the printable area's aspect ratio.
TextPage MakeTextPage(int32_t lineSpacing, int32_t printableWidth, int32_t printableHeight,
                      int32_t dpi, float fontScale);

// One record of the alarm history, its texts taken on the GUI thread.
struct HistoryRow
{
    char state = ' ';
    // The message number of a system message, else the alarm number.
    uint32_t number = 0;
    // The record's time stamp (DateTime's 32-bit form).
    uint32_t time = 0;
    std::string text;
};

// Fills the page with the records from counter on; false when none is left. dateSample is the
// present time as the records show theirs; averageMessageLength decides between one line per
// record and the message on a line of its own.
bool FillHistoryPage(TextPage& page, const std::vector<HistoryRow>& rows, int32_t& counter,
                     const PageHeader& header, const FontMetrics& metrics,
                     const std::string& dateSample, uint32_t averageMessageLength);

// What a parameter-list printout takes of the table control that it prints.
struct TablePrintLayout
{
    int32_t tableWidth = 0;
    // Right edge minus left edge of the control's four columns, truncated, plus 1.
    std::array<int32_t, 4> columnWidth{};
    int32_t listId = 0;
    // The value's label follows the value.
    bool showLabel = false;
    // "#" per digit of the entry number.
    std::string numberMask;
};

// One entry of the list in its current order, its texts taken on the GUI thread.
struct ParameterRow
{
    // Null entries and entries whose visibility conditions do not all hold are skipped.
    bool visible = true;
    uint32_t number = 0;
    std::string description;
    std::string value;
    std::string label;
    // The entry's image, for the first column; null for none (entries of one image share it).
    std::shared_ptr<const PrintPicture> picture;
};

// Fills the page with the entries from counter on; false when none is left.
bool FillParameterListPage(TextPage& page, const std::vector<ParameterRow>& rows, int32_t& counter,
                           const PageHeader& header, const TablePrintLayout& layout);

// "DD.MM.YY hh:mm:ss".
std::string FormatRecordTime(uint32_t timestamp);
// The number in 11 digits with leading zeros.
std::string ElevenDigits(uint32_t number);

} // namespace Tiller::Print
