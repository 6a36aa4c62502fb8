// The pages of one print job: asked for one after the other, read back into memory and copied
// band by band. All of it runs on the job's worker; what needs the GUI thread goes through the
// job's bridge.
#pragma once

#include <print/PageLayout.h>
#include <print/TextPage.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tiller::Print {

class GuiBridge;

class PageSourceAbs
{
public:
    virtual ~PageSourceAbs() = default;
    // The next page; counter is 0 for the first and counts the pages taken. False when there
    // is none (the source has told the operator why where that is a failure).
    virtual bool NextPage(int32_t& counter, const PrinterDC& dc) = 0;
    // Reads the page into memory: its size in source pixels.
    virtual bool Prepare(int32_t& width, int32_t& height) = 0;
    // Rows y .. y + height - 1 counted from the bottom of the page, width pixels from the left,
    // into dst top row first, 4 bytes per pixel B, G, R, A as the document takes them (the A
    // unused, see PdfBand). What lies beyond the page is white.
    virtual bool CopyRect(int32_t y, int32_t width, int32_t height, uint8_t* dst) = 0;
    virtual void Release() = 0;
    // The print width the page states, in millimetres; 0 for none.
    virtual int32_t GetPageWidthMm() const { return 0; }
    // A page of text goes into the document as text, not in bands; null for pictures.
    virtual const TextPage* GetTextPage() const { return nullptr; }
    virtual const PrintFont* GetFont() const { return nullptr; }
    virtual double GetFontAscent() const { return 0; }
};

// A page's picture as it was read back: width x height pixels of a buffer whose rows are stride
// pixels long. Its rows run top down in R, G, B, A, or, as the driver keeps a frame, bottom up
// in B, G, R, A: the GUI thread only copies, the job's worker turns them (and swaps those of
// the other order).
struct Picture
{
    // Shared with the reader that filled it (see PictureBuffer).
    std::shared_ptr<std::vector<uint8_t>> pixels;
    int32_t width = 0;
    int32_t height = 0;
    // Pixels per row and rows of the buffer; the picture is its top rows, from the left.
    int32_t stride = 0;
    int32_t rows = 0;
    bool bottomUpBgra = false;

    // Sizes that fit the buffer.
    bool IsComplete() const;
    const uint8_t* Row(int32_t bufferRow) const
    {
        return pixels->data() + static_cast<std::size_t>(bufferRow) * stride * 4;
    }
};

// The buffer a reader reads its pictures into, taken again once no picture holds it: a fresh
// buffer of a screen's size costs the GUI thread its page faults and clearing, several times
// the read itself.
class PictureBuffer
{
public:
    std::shared_ptr<std::vector<uint8_t>> Take()
    {
        // Only this reader hands the buffer out, so a count of one cannot grow meanwhile.
        if (!m_Buffer || m_Buffer.use_count() > 1)
            m_Buffer = std::make_shared<std::vector<uint8_t>>();
        return m_Buffer;
    }

private:
    std::shared_ptr<std::vector<uint8_t>> m_Buffer;
};

// What a screen print reads on the GUI thread: whether a screen is shown, and the picture of
// the project's screen size.
struct ScreenReader
{
    std::function<bool()> hasScreen;
    std::function<bool(Picture& picture)> read;
};

// One page: the screen as the operator sees it.
class ScreenPageSource final : public PageSourceAbs
{
public:
    ScreenPageSource(GuiBridge& gui, ScreenReader reader);
    bool NextPage(int32_t& counter, const PrinterDC& dc) override;
    bool Prepare(int32_t& width, int32_t& height) override;
    bool CopyRect(int32_t y, int32_t width, int32_t height, uint8_t* dst) override;
    void Release() override;

private:
    GuiBridge& m_Gui;
    ScreenReader m_Reader;
    Picture m_Picture;
};

// A report page as drawn: its picture and the print width its screen states in millimetres (0:
// none), which the printout is never wider than.
struct ReportPage
{
    Picture picture;
    int32_t printWidthMm = 0;
};

// How a report page comes about: read from its screen file on the GUI thread, its values read
// once from the PLC on the job's worker, then drawn with them on the GUI thread.
struct ReportPageSteps
{
    // GUI thread: false when the page has no file (the report ends there).
    std::function<bool(uint16_t reportScreenId, int32_t page)> load;
    // Worker: false when not every value could be read (the page shows the values held).
    std::function<bool()> read;
    // GUI thread: draws the loaded page and lets it go.
    std::function<bool(ReportPage& drawn)> draw;
};

// The pages of a report screen, one screen file each, until the first page without a file.
class ReportPageSource final : public PageSourceAbs
{
public:
    ReportPageSource(GuiBridge& gui, ReportPageSteps steps, uint16_t reportScreenId);
    bool NextPage(int32_t& counter, const PrinterDC& dc) override;
    bool Prepare(int32_t& width, int32_t& height) override;
    bool CopyRect(int32_t y, int32_t width, int32_t height, uint8_t* dst) override;
    // The printed page's picture goes before the next one is drawn: a page of a report may be
    // far larger than the display.
    void Release() override { m_Page.picture = Picture{}; }
    int32_t GetPageWidthMm() const override { return m_Page.printWidthMm; }

private:
    GuiBridge& m_Gui;
    ReportPageSteps m_Steps;
    uint16_t m_ReportScreenId;
    ReportPage m_Page;
};

// What the history printout takes on the GUI thread: the records with their texts and the
// average length of the project's message texts.
using HistoryFetcher =
    std::function<bool(std::vector<HistoryRow>& rows, uint32_t& averageMessageLength)>;

// The pages of a text printout: one text page of the printable area's proportions, made with
// the first page and filled anew for each further one.
class TextPageSource : public PageSourceAbs
{
public:
    TextPageSource(PrintFont font, float fontScale);
    bool NextPage(int32_t& counter, const PrinterDC& dc) override;
    bool Prepare(int32_t& width, int32_t& height) override;
    bool CopyRect(int32_t, int32_t, int32_t, uint8_t*) override { return false; }
    void Release() override {}
    const TextPage* GetTextPage() const override { return m_Page ? &*m_Page : nullptr; }
    const PrintFont* GetFont() const override { return &m_Font; }
    double GetFontAscent() const override;

protected:
    // Once, before the first page: takes what the printout shows; false ends it. The metrics
    // are there by then.
    virtual bool Begin() { return true; }
    virtual bool Fill(TextPage& page, int32_t& counter) = 0;
    const FontMetrics& Metrics() const { return *m_Metrics; }
    // Made after Begin.
    PageHeader m_Header;

private:
    PrintFont m_Font;
    float m_FontScale;
    bool m_First = true;
    std::unique_ptr<FontMetrics> m_Metrics;
    std::optional<TextPage> m_Page;
};

// What a history printout without records tells the operator instead of a page.
inline constexpr const char* NothingToPrint = "nothing to print";

// The alarm history, one row per record, page after page; the header block on the first. A
// history without records prints nothing and says so.
class HistoryPageSource final : public TextPageSource
{
public:
    HistoryPageSource(GuiBridge& gui, HistoryFetcher fetch, PrintFont font, float fontScale,
                      std::string projectName, std::string now);

private:
    bool Begin() override;
    bool Fill(TextPage& page, int32_t& counter) override;

    GuiBridge& m_Gui;
    HistoryFetcher m_Fetch;
    std::string m_ProjectName;
    std::string m_Now;
    std::vector<HistoryRow> m_Rows;
    uint32_t m_AverageLength = 0;
};

// The PLC values behind a parameter list's rows.
struct ParameterRefresh
{
    // Worker: reads them once; false when not all could be read (the rows keep the values held).
    std::function<bool()> read;
    // GUI thread: takes the values, as they are now, into the rows.
    std::function<void(std::vector<ParameterRow>& rows)> apply;
};

// The entries of a table control's parameter list, taken when the printout was asked for; their
// values are read once from the PLC before the first page.
class ParameterListPageSource final : public TextPageSource
{
public:
    // Without a header the printout has no header block.
    ParameterListPageSource(GuiBridge& gui, TablePrintLayout layout, std::vector<ParameterRow> rows,
                            ParameterRefresh refresh, bool withHeader, std::string title,
                            std::string projectName, std::string now, PrintFont font,
                            float fontScale);

private:
    bool Begin() override;
    bool Fill(TextPage& page, int32_t& counter) override;

    GuiBridge& m_Gui;
    ParameterRefresh m_Refresh;
    TablePrintLayout m_Layout;
    std::vector<ParameterRow> m_Rows;
    bool m_WithHeader;
    std::string m_Title, m_ProjectName, m_Now;
};

// On the job's worker: the page's PLC values read once by read (none: nothing to read), bounded
// as the GUI thread's reads and given up at once when the bridge stops. False when not all could
// be read while the job goes on.
bool ReadPlcValues(const GuiBridge& gui, const std::function<bool()>& read);

// Copies rows of the picture as CopyRect hands them out.
void CopyBand(const Picture& picture, int32_t y, int32_t width, int32_t height, uint8_t* dst);

} // namespace Tiller::Print
