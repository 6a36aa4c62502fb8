#include <print/PrintJob.h>

#include <print/PdfDocument.h>

#include <services/LogSetup.h>
#include <services/MemoryStatus.h>
#include <services/SystemMessages.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <thread>

namespace Tiller::Print {

namespace {

constexpr uint64_t MemoryFloor = 524288;
constexpr uint32_t InterruptAfterMs = 250;

} // namespace

PrintJob::PrintJob(Context context, const SourceMaker& makeSource)
    : m_Context(std::move(context)), m_Source(makeSource(*m_Context.gui))
{}

PrintJob::~PrintJob()
{
    Cancel();
}

bool PrintJob::Cancel(uint32_t waitMs)
{
    m_Stop.store(true);
    m_Context.gui->Stop();
    // A job between two writes stops by itself and cancels its printer job while its document
    // request is still open: a scheduler that saw that request end would take the document so
    // far for the whole one and print it. Only a job still inside a write after a while (the
    // printer takes no more) has its connection broken.
    const auto start = std::chrono::steady_clock::now();
    const auto finishedBy = [this](std::chrono::steady_clock::time_point deadline) {
        while (IsRunning() && !m_Finished.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !IsRunning() || m_Finished.load();
    };
    const uint32_t quietMs = std::min<uint32_t>(waitMs, InterruptAfterMs);
    if (!finishedBy(start + std::chrono::milliseconds(quietMs))) {
        std::lock_guard lock(m_StreamMutex);
        if (m_Stream)
            m_Stream->Interrupt();
    }
    if (waitMs != 0xFFFFFFFF && !finishedBy(start + std::chrono::milliseconds(waitMs)))
        return false;
    Join();
    return true;
}

void PrintJob::Run()
{
    try {
        DoPrint();
    } catch (const std::bad_alloc&) {
        PostError("Printer: Not enough memory.");
    } catch (const std::exception& error) {
        ReportPrinterFailure(error.what());
    }
    // The pages go before the cancel, which may outlast the runtime: the font caches are handed
    // back at exit only when no page holds them.
    m_Source.reset();
    // Cancelled outside the lock: the cancel waits for the spooler, and the end of the runtime
    // must not wait for it to reach a stream no longer written.
    std::unique_ptr<PrintStreamAbs> stream;
    {
        std::lock_guard lock(m_StreamMutex);
        stream = std::move(m_Stream);
    }
    if (stream)
        stream->Cancel();
    stream.reset();
    if (m_Context.endJob)
        m_Context.gui->Post(m_Context.endJob);
    m_Finished.store(true);
}

void PrintJob::PostError(const std::string& text)
{
    m_Context.gui->Post([text] { SystemMessage::PostError(text); });
}

void PrintJob::ReportPrinterFailure(const PrintFailure& failure)
{
    if (m_Reported || Stopped())
        return;
    m_Reported = true;
    HALYARD_LOG(kc::Logger::Log::Error, "DocApi") << failure.text << std::endl;
    switch (failure.kind) {
    case PrintFailure::Kind::Busy:
        m_Context.gui->Post([] { SystemMessage::PostPrinterBusy(); });
        break;
    case PrintFailure::Kind::FolderUnusable:
        m_Context.gui->Post(
            [folder = failure.folder] { SystemMessage::PostFileWriteError(folder); });
        break;
    case PrintFailure::Kind::DiskFull: {
        const auto kilobytes =
            static_cast<int>(std::min<uint64_t>((failure.bytes + 1023) / 1024, INT32_MAX));
        m_Context.gui->Post([kilobytes] { SystemMessage::PostDiskSpaceLow(kilobytes); });
        break;
    }
    case PrintFailure::Kind::NotReady:
        m_Context.gui->Post([] { SystemMessage::PostPrinterNotReady(); });
        break;
    }
}

void PrintJob::ReportPrinterFailure(const std::string& what)
{
    ReportPrinterFailure(PrintFailure::NotReady(what));
}

void PrintJob::DoPrint()
{
    HALYARD_LOG(kc::Logger::Log::Info, "DocApi")
        << "Print job \"" << m_Context.title << "\" on \"" << m_Context.printer.printerName << "\""
        << std::endl;
    PageGeometry sheet;
    if (m_Context.destinations == nullptr ||
        !m_Context.destinations->GetGeometry(m_Context.printer, sheet, &m_Stop)) {
        ReportPrinterFailure("Printer '" + m_Context.printer.printerName +
                             "' cannot be reached or reports no page");
        return;
    }
    const PrinterDC dc = MakePrinterDC(sheet);
    int32_t counter = 0;
    if (!m_Source->NextPage(counter, dc) || Stopped())
        return;
    if (!m_Source->Prepare(m_PageWidth, m_PageHeight) || Stopped())
        return;
    HALYARD_LOG(kc::Logger::Log::Info, "BlitPage")
        << "Initially used memory:" << Memory::GetProcessUsed() << " bytes" << std::endl;
    m_Scaled = ComputeScale(dc, m_PageWidth, m_PageHeight, m_Source->GetPageWidthMm());
    if (m_Source->GetTextPage() == nullptr) {
        m_BandRows = BandRows(m_PageWidth, m_PageHeight);
        if (!m_Band.Make(m_PageWidth, m_BandRows)) {
            PostError("Printer: Prepare memory DC failed. The print job is going to be canceled.");
            return;
        }
    }
    if (m_Scaled.width <= 0 || m_Scaled.height <= 0) {
        ReportPrinterFailure("Printer '" + m_Context.printer.printerName +
                             "' has no printable area");
        return;
    }
    PrintFailure failure;
    std::unique_ptr<PrintStreamAbs> stream =
        m_Context.destinations->OpenJob(m_Context.printer, m_Context.title, failure, &m_Stop);
    if (!stream) {
        ReportPrinterFailure(failure);
        return;
    }
    PrintStreamAbs* sink = stream.get();
    {
        std::lock_guard lock(m_StreamMutex);
        m_Stream = std::move(stream);
    }
    PdfDocument document(
        [this, sink](const unsigned char* data, std::size_t length) {
            return !Stopped() && sink->Write(data, length);
        },
        sheet.physicalWidth, sheet.physicalHeight, sheet.dpi);
    m_Done = false;
    while (!m_Done && !Stopped()) {
        const uint64_t before = Memory::GetAvailable();
        const bool printed = m_Source->GetTextPage() != nullptr ? DrawTextPage(document, sheet, dc)
                                                                : BlitPage(document, sheet, dc);
        HALYARD_LOG(kc::Logger::Log::Info, "BlitPage")
            << "Required memory for DC: "
            << static_cast<int64_t>(before) - static_cast<int64_t>(Memory::GetAvailable())
            << std::endl;
        m_Source->Release();
        if (!printed || Stopped())
            break;
        m_Pages.fetch_add(1);
        if (m_Done)
            break;
        int32_t width = 0, height = 0;
        // Later pages print with the first page's size and scale.
        m_Done = !m_Source->NextPage(counter, dc) || Stopped() || !m_Source->Prepare(width, height);
    }
    if (Stopped())
        return;
    // A failed document leaves the stream unfinished: Run cancels its printer job, whatever step
    // failed.
    if (document.Failed() || !document.Finish()) {
        const PrintFailure written = sink->GetFailure();
        ReportPrinterFailure(
            written.text.empty() ? PrintFailure::NotReady("PDF: " + document.GetError()) : written);
        return;
    }
    if (!sink->Finish()) {
        ReportPrinterFailure(sink->GetFailure());
        return;
    }
    // Only this thread resets the stream; the lock is for Cancel's interrupt, which may reach it
    // while Finish waits for the printer.
    std::lock_guard lock(m_StreamMutex);
    m_Stream.reset();
}

bool PrintJob::DrawTextPage(PdfDocument& document, const PageGeometry& sheet, const PrinterDC& dc)
{
    const TextPage* page = m_Source->GetTextPage();
    const PrintFont* font = m_Source->GetFont();
    if (page == nullptr || font == nullptr || !document.StartPage())
        return false;
    if (!document.DrawTextPage(*page, *font, m_Source->GetFontAscent(), sheet.offsetX + dc.offsetX,
                               sheet.offsetY + dc.offsetY, m_Scaled.scale)) {
        m_Done = true;
        return false;
    }
    return document.EndPage();
}

bool PrintJob::BlitPage(PdfDocument& document, const PageGeometry& sheet, const PrinterDC& dc)
{
    const BandIterator bands(m_PageHeight, m_BandRows);
    int32_t y = 0, h = 0;
    bands.First(y, h);
    int32_t targetY = sheet.offsetY + dc.offsetY;
    const int32_t targetX = sheet.offsetX + dc.offsetX;
    int32_t targetH = m_Scaled.height * h / m_PageHeight;
    if (!document.StartPage())
        return false;
    bool more = true;
    while (more && !Stopped()) {
        // The page keeps each band it was given: every band is filled into pixels of its own.
        if ((m_Band.Pixels() == nullptr || m_Band.Rows() != h) && !m_Band.Make(m_PageWidth, h)) {
            PostError("Printer: Not enough memory.");
            break;
        }
        if (!m_Source->CopyRect(y, m_PageWidth, h, m_Band.Pixels())) {
            m_Done = true;
            PostError("Printer: Read pixel in printing failed! ");
            break;
        }
        more = y > 0;
        if (!document.DrawBand(m_Band, targetX, targetY, m_Scaled.width, targetH)) {
            m_Done = true;
            return false;
        }
        targetY += targetH;
        bands.Next(y, h);
        targetH = m_Scaled.height * h / m_PageHeight;
        if (more && Memory::GetAvailable() < MemoryFloor) {
            PostError("Printer: Not enough memory.");
            break;
        }
    }
    return document.EndPage();
}

} // namespace Tiller::Print
