/*
 * Lays out the history as text pages, one per NextPage call. The first call fetches the rows
 * through the GUI bridge and blocks until they are there; later calls fill pages from that stored
 * copy alone. Prepare and GetFontAscent report on what NextPage has built, so they come after it.
 */
#include <print/PageSource.h>

#include <print/GuiBridge.h>

namespace Tiller::Print {

HistoryPageSource::HistoryPageSource(GuiBridge& gui, HistoryFetcher fetch, PrintFont font,
                                     float fontScale, std::string projectName, std::string now)
    : m_Gui(gui), m_Fetch(std::move(fetch)), m_Font(std::move(font)), m_FontScale(fontScale),
      m_ProjectName(std::move(projectName)), m_Now(std::move(now))
{}

bool HistoryPageSource::NextPage(int32_t& counter, const PrinterDC& dc)
{
    if (m_First) {
        m_First = false;
        // Records written after this copy are not printed by this job.
        if (!m_Gui.Call([this] { return m_Fetch && m_Fetch(m_Rows, m_AverageLength); }))
            return false;
        m_Metrics = std::make_unique<FontMetrics>(m_Font);
        m_Header = PageHeader::Make(*m_Metrics, true, "History", m_ProjectName, m_Now);
    }
    // One page object serves the whole job, so its size comes from the dc of the first call that
    // gets here.
    if (!m_Page) {
        TextPage page = MakeTextPage(static_cast<int32_t>(m_Header.lineSpacing), dc.printableWidth,
                                     dc.printableHeight, dc.dpiY, m_FontScale);
        if (page.Width() <= 0 || page.Height() <= 0)
            return false;
        m_Page.emplace(std::move(page));
    }
    return FillHistoryPage(*m_Page, m_Rows, counter, m_Header, *m_Metrics, m_Now, m_AverageLength);
}

bool HistoryPageSource::Prepare(int32_t& width, int32_t& height)
{
    // Until NextPage has made a page there is no size, and width and height stay untouched.
    if (!m_Page)
        return false;
    width = static_cast<int32_t>(m_Page->Width());
    height = static_cast<int32_t>(m_Page->Height());
    return width > 0 && height > 0;
}

double HistoryPageSource::GetFontAscent() const
{
    return m_Metrics ? m_Metrics->Ascent() : 0;
}

} // namespace Tiller::Print
