/*
 * Runs a text printout page by page. The first NextPage call builds the font metrics and lets the
 * derived source's Begin gather its rows and header; Fill then sets rows on the page, with the
 * caller's counter passed through by reference. Metrics, header and page are kept between calls,
 * so NextPage has to succeed before Prepare can report a size.
 */
#include <print/PageSource.h>

#include <print/GuiBridge.h>

#include <services/LogSetup.h>
#include <services/SystemMessages.h>

namespace Tiller::Print {

TextPageSource::TextPageSource(PrintFont font, float fontScale)
    : m_Font(std::move(font)), m_FontScale(fontScale)
{}

bool TextPageSource::NextPage(int32_t& counter, const PrinterDC& dc)
{
    if (m_First) {
        // Cleared before Begin runs, so Begin is tried once per source even when it returns false.
        m_First = false;
        // Must precede Begin: both derived sources build their final header from these metrics.
        m_Metrics = std::make_unique<FontMetrics>(m_Font);
        m_Header = PageHeader::Make(*m_Metrics, false);
        if (!Begin())
            return false;
    }
    // Made after Begin, because the line spacing comes from the header that Begin replaces. The
    // first usable size stays for the whole job; a later dc with other dimensions changes nothing.
    if (!m_Page) {
        TextPage page = MakeTextPage(static_cast<int32_t>(m_Header.lineSpacing), dc.printableWidth,
                                     dc.printableHeight, dc.dpiY, m_FontScale);
        if (page.Width() <= 0 || page.Height() <= 0)
            return false;
        m_Page.emplace(std::move(page));
    }
    return Fill(*m_Page, counter);
}

// Without a page the outputs keep the caller's values.
bool TextPageSource::Prepare(int32_t& width, int32_t& height)
{
    if (!m_Page)
        return false;
    width = static_cast<int32_t>(m_Page->Width());
    height = static_cast<int32_t>(m_Page->Height());
    return width > 0 && height > 0;
}

double TextPageSource::GetFontAscent() const
{
    return m_Metrics ? m_Metrics->Ascent() : 0;
}

HistoryPageSource::HistoryPageSource(GuiBridge& gui, HistoryFetcher fetch, PrintFont font,
                                     float fontScale, std::string projectName, std::string now)
    : TextPageSource(std::move(font), fontScale), m_Gui(gui), m_Fetch(std::move(fetch)),
      m_ProjectName(std::move(projectName)), m_Now(std::move(now))
{}

// An empty m_Fetch counts as a failed fetch and ends the job without a message from here.
bool HistoryPageSource::Begin()
{
    // Records written after this copy are not printed by this job.
    if (!m_Gui.Call([this] { return m_Fetch && m_Fetch(m_Rows, m_AverageLength); }))
        return false;
    // A history without records has no page to print; the operator learns why nothing comes.
    if (m_Rows.empty()) {
        // The lambda captures nothing, so it does not depend on this source still existing when it
        // runs.
        m_Gui.Post([] { SystemMessage::PostInfo(NothingToPrint); });
        return false;
    }
    m_Header = PageHeader::Make(Metrics(), true, "History", m_ProjectName, m_Now);
    return true;
}

bool HistoryPageSource::Fill(TextPage& page, int32_t& counter)
{
    return FillHistoryPage(page, m_Rows, counter, m_Header, Metrics(), m_Now, m_AverageLength);
}

ParameterListPageSource::ParameterListPageSource(GuiBridge& gui, TablePrintLayout layout,
                                                 std::vector<ParameterRow> rows,
                                                 ParameterRefresh refresh, bool withHeader,
                                                 std::string title, std::string projectName,
                                                 std::string now, PrintFont font, float fontScale)
    : TextPageSource(std::move(font), fontScale), m_Gui(gui), m_Refresh(std::move(refresh)),
      m_Layout(std::move(layout)), m_Rows(std::move(rows)), m_WithHeader(withHeader),
      m_Title(std::move(title)), m_ProjectName(std::move(projectName)), m_Now(std::move(now))
{}

bool ParameterListPageSource::Begin()
{
    // Read here, not on the GUI thread: a PLC that answers slowly holds the printout, never the
    // screen. One that is down or silent gives the values held, the read bounded as the GUI's.
    if (!ReadPlcValues(m_Gui, m_Refresh.read))
        HALYARD_LOG(kc::Logger::Log::Warning, "DocApi")
            << "Parameter list \"" << m_Title
            << "\": not every value could be read from the PLC; the printout shows the values held"
            << std::endl;
    // Without an apply function the rows from the constructor are printed as they are. The lambda
    // itself returns only true, so false here means the call did not deliver its result.
    if (m_Refresh.apply && !m_Gui.Call([this] {
            m_Refresh.apply(m_Rows);
            return true;
        }))
        return false;
    m_Header = PageHeader::Make(Metrics(), m_WithHeader, m_Title, m_ProjectName, m_Now);
    return true;
}

bool ParameterListPageSource::Fill(TextPage& page, int32_t& counter)
{
    // Unlike the history, an empty row list is not refused in Begin and reaches this call.
    return FillParameterListPage(page, m_Rows, counter, m_Header, m_Layout);
}

} // namespace Tiller::Print
