// One print job: a worker thread that takes the pages of its source one after the other and
// sends them as one PDF document, page by page and band by band, to the printer. At its end it
// has the printer's end-of-job run on the GUI thread, whatever happened.
#pragma once

#include <print/Destinations.h>
#include <print/GuiBridge.h>
#include <print/PageSource.h>
#include <print/PdfDocument.h>

#include <util/ThreadBase.h>

#include <mutex>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Tiller::Print {

class PrintJob final : public Tiller::Utility::ThreadBase
{
public:
    struct Context
    {
        // Shared: a job that is still inside a spooler call at shutdown keeps it.
        std::shared_ptr<DestinationSourceAbs> destinations;
        PrinterInfo printer;
        std::string title;
        std::shared_ptr<GuiBridge> gui;
        // Runs on the GUI thread as the job's last act.
        std::function<void()> endJob;
    };
    // The source is made over the job's bridge.
    using SourceMaker = std::function<std::unique_ptr<PageSourceAbs>(GuiBridge& gui)>;

    PrintJob(Context context, const SourceMaker& makeSource);
    ~PrintJob() override;

    // Shutdown: the job stops between bands and pages, its waits on the GUI thread end, a
    // started printer job is cancelled. True once its thread has ended and was joined; false
    // when it still waits inside a spooler call after waitMs (it ends when that call returns).
    bool Cancel(uint32_t waitMs = 0xFFFFFFFF);
    int32_t GetPrintedPages() const { return m_Pages.load(); }

protected:
    void Run() override;
    void RequestStop() override { m_Stop.store(true); }

private:
    bool Stopped() const { return m_Stop.load() || m_Context.gui->IsStopped(); }
    void DoPrint();
    // False when the page or the document ended in a failure.
    bool BlitPage(PdfDocument& document, const PageGeometry& sheet, const PrinterDC& dc);
    bool DrawTextPage(PdfDocument& document, const PageGeometry& sheet, const PrinterDC& dc);
    // Once per job: logged on "DocApi", and the operator told (message 23 unless the failure
    // names another).
    void ReportPrinterFailure(const PrintFailure& failure);
    void ReportPrinterFailure(const std::string& what);
    void PostError(const std::string& text);

    Context m_Context;
    std::unique_ptr<PageSourceAbs> m_Source;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<int32_t> m_Pages{0};
    bool m_Reported = false;
    bool m_Done = false;
    int32_t m_PageWidth = 0;
    int32_t m_PageHeight = 0;
    ScaledSize m_Scaled;
    // The next band's pixels; the first made with the first page, as large as a band of it.
    PdfBand m_Band;
    int32_t m_BandRows = 0;
    std::unique_ptr<PrintStreamAbs> m_Stream;
    std::mutex m_StreamMutex;
};

} // namespace Tiller::Print
