#include <print/Destinations.h>

#include <services/AtomicFile.h>
#include <services/DateTime.h>
#include <services/LogSetup.h>

#include <cups/cups.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace Tiller::Print {

namespace {

constexpr int32_t DefaultDpi = 300;
// A4 in hundredths of millimetres, for the PDF file printer, which prints to the sheet's edge.
constexpr int32_t A4Width = 21000;
constexpr int32_t A4Length = 29700;

// How long a connection may wait for a silent server, and the job's stop flag: a wait looks at
// both every quarter of a second.
struct WaitBudget
{
    int silenceMs = 2000;
    const std::atomic<bool>* stop = nullptr;
    int waitedMs = 0;
};

constexpr double WaitSliceSeconds = 0.25;

int KeepWaiting(http_t*, void* data)
{
    auto* budget = static_cast<WaitBudget*>(data);
    budget->waitedMs += static_cast<int>(WaitSliceSeconds * 1000);
    const bool stopped = budget->stop != nullptr && budget->stop->load();
    return !stopped && budget->waitedMs < budget->silenceMs ? 1 : 0;
}

// Where a connection goes: the scheduler, or a printer reached at its own address.
struct Peer
{
    std::string host;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
};

Peer Scheduler()
{
    return {cupsServer(), ippPort(), cupsEncryption()};
}

// The host and port of an "ipp://" or "ipps://" address; false for anything else.
bool PeerOfUri(const std::string& uri, Peer& peer)
{
    if (!IsPrinterUri(uri))
        return false;
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                        host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK ||
        host[0] == '\0')
        return false;
    peer.host = host;
    peer.port = port;
    peer.encryption =
        std::strcmp(scheme, "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
    return true;
}

// One connection to the peer; every request on it ends when the peer stays silent for the
// budget's time or the job stops. The budget outlives the connection. Null with the reason in
// error when the peer cannot be reached.
http_t* Connect(const Peer& peer, int timeoutMs, WaitBudget& budget, std::string* error = nullptr)
{
    http_t* http = httpConnect2(peer.host.c_str(), peer.port, nullptr, AF_UNSPEC, peer.encryption,
                                1, timeoutMs, nullptr);
    if (http != nullptr)
        httpSetTimeout(http, WaitSliceSeconds, &KeepWaiting, &budget);
    else if (error != nullptr)
        *error = "Cannot connect to " + peer.host + ":" + std::to_string(peer.port) + ": " +
                 std::strerror(errno);
    return http;
}

// What a printer answers while it is busy with another job (or a queue too full to take one):
// worth asking again, unlike a refusal.
bool IsBusy(ipp_status_t status)
{
    return status == IPP_STATUS_ERROR_BUSY || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
           status == IPP_STATUS_ERROR_TOO_MANY_JOBS;
}

// Sleeps for the time unless the job stops first; false when it stopped.
bool Pause(std::chrono::milliseconds time, const std::atomic<bool>* stop)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        if (stop != nullptr && stop->load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return stop == nullptr || !stop->load();
}

std::string DestinationName(const cups_dest_t& dest)
{
    std::string name = dest.name != nullptr ? dest.name : "";
    if (dest.instance != nullptr && *dest.instance != '\0')
        name += std::string("/") + dest.instance;
    return name;
}

std::string Option(const cups_dest_t& dest, const char* name)
{
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value != nullptr ? value : "";
}

// The connection and the destination of one job, taken anew on the worker thread: the printer
// may have gone since the list was read.
struct CupsTarget
{
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;

    CupsTarget() = default;
    CupsTarget(const CupsTarget&) = delete;
    CupsTarget& operator=(const CupsTarget&) = delete;
    ~CupsTarget()
    {
        if (info != nullptr)
            cupsFreeDestInfo(info);
        if (dest != nullptr)
            cupsFreeDests(1, dest);
        if (http != nullptr)
            httpClose(http);
    }

    WaitBudget budget;
    Peer peer;

    // False with the reason in error.
    bool Open(const std::string& printerName, int timeoutMs, int silenceMs,
              const std::atomic<bool>* stop, std::string& error)
    {
        budget.silenceMs = silenceMs;
        budget.stop = stop;
        // A printer named by its address takes the job itself; any other is a destination of
        // the scheduler.
        const bool direct = PeerOfUri(printerName, peer);
        if (!direct && IsPrinterUri(printerName)) {
            error = "'" + printerName + "' is no printer address";
            return false;
        }
        if (!direct)
            peer = Scheduler();
        http = Connect(peer, timeoutMs, budget, &error);
        if (http == nullptr)
            return false;
        if (direct) {
            dest = cupsGetDestWithURI(nullptr, printerName.c_str());
        } else {
            const std::size_t slash = printerName.find('/');
            const std::string name = printerName.substr(0, slash);
            const std::string instance =
                slash == std::string::npos ? std::string() : printerName.substr(slash + 1);
            dest =
                cupsGetNamedDest(http, name.c_str(), instance.empty() ? nullptr : instance.c_str());
        }
        if (dest != nullptr)
            info = cupsCopyDestInfo(http, dest);
        if (info == nullptr)
            error = cupsLastErrorString();
        return info != nullptr;
    }
};

// Cancels a job of ours on a connection of its own: the job's connection may be half way through
// a request, or broken by the failure that ends the job.
void CancelJob(const CupsTarget& target, int jobId)
{
    if (jobId <= 0)
        return;
    WaitBudget budget;
    if (http_t* http = Connect(target.peer, 2000, budget)) {
        if (cupsCancelDestJob(http, target.dest, jobId) > IPP_STATUS_OK_EVENTS_COMPLETE)
            HALYARD_LOG(kc::Logger::Log::Error, "DocApi")
                << "Job " << jobId << " could not be cancelled: " << cupsLastErrorString()
                << std::endl;
        httpClose(http);
    }
}

class CupsStream final : public PrintStreamAbs
{
public:
    explicit CupsStream(std::unique_ptr<CupsTarget> target, int jobId)
        : m_Target(std::move(target)), m_JobId(jobId)
    {}
    ~CupsStream() override
    {
        if (!m_Done)
            Cancel();
    }

    bool Write(const unsigned char* data, std::size_t length) override
    {
        if (m_Done)
            return false;
        if (cupsWriteRequestData(m_Target->http, reinterpret_cast<const char*>(data), length) !=
            HTTP_STATUS_CONTINUE) {
            m_Error = cupsLastErrorString();
            return false;
        }
        return true;
    }
    bool Finish() override
    {
        if (m_Done)
            return false;
        // Done only once the printer took the document: a job it refused is still there, and
        // the Cancel that follows the failure removes it.
        if (cupsFinishDestDocument(m_Target->http, m_Target->dest, m_Target->info) >
            IPP_STATUS_OK_EVENTS_COMPLETE) {
            m_Error = cupsLastErrorString();
            return false;
        }
        m_Done = true;
        return true;
    }
    void Cancel() override
    {
        if (m_Done)
            return;
        m_Done = true;
        // The document request may be half sent: its connection cannot carry the cancel request,
        // and it ends only after the job was cancelled (the scheduler would print a document
        // whose request ended early as far as it came).
        CancelJob(*m_Target, m_JobId);
        m_Fd = -1;
        httpClose(m_Target->http);
        m_Target->http = nullptr;
    }
    PrintFailure GetFailure() const override { return PrintFailure::NotReady(m_Error); }
    void Interrupt() override
    {
        // Only the socket is touched: the connection itself belongs to the job's thread.
        if (m_Fd >= 0)
            ::shutdown(m_Fd, SHUT_RDWR);
    }

private:
    std::unique_ptr<CupsTarget> m_Target;
    int m_Fd = m_Target && m_Target->http != nullptr ? httpGetFd(m_Target->http) : -1;
    int m_JobId;
    bool m_Done = false;
    std::string m_Error;
};

// What a failed write or sync of the PDF file printer means: no room on the volume is message 21,
// anything else a printer that is not ready.
bool IsOutOfSpace(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

PrintFailure FileFailure(const std::string& file, int error, uint64_t bytes)
{
    PrintFailure failure = PrintFailure::NotReady(file + ": " + std::strerror(error));
    if (IsOutOfSpace(error)) {
        failure.kind = PrintFailure::Kind::DiskFull;
        failure.bytes = bytes;
    }
    return failure;
}

// The PDF file printer's folder and the names of its files.
class PdfFolder
{
public:
    explicit PdfFolder(std::string folder) : m_Folder(std::move(folder))
    {
        if (!m_Folder.empty() && m_Folder.back() != '/')
            m_Folder += '/';
    }

    bool IsSet() const { return !m_Folder.empty(); }
    // With a "/" at its end.
    const std::string& Path() const { return m_Folder; }

    // The folder with its parents where they are missing (mode 0750 before the umask); a
    // failure with its reason.
    bool Make(PrintFailure& failure) const
    {
        for (std::size_t at = m_Folder.find('/', 1); at != std::string::npos;
             at = m_Folder.find('/', at + 1)) {
            const std::string part = m_Folder.substr(0, at);
            if (::mkdir(part.c_str(), 0750) == 0)
                continue;
            struct stat info
            {
            };
            int error = errno;
            if (error == EEXIST && ::stat(part.c_str(), &info) == 0) {
                if (S_ISDIR(info.st_mode))
                    continue;
                error = ENOTDIR;
            }
            failure = Unusable(part + ": " + std::strerror(error));
            return false;
        }
        return true;
    }
    // The folder cannot take a file: the operator is told its name.
    PrintFailure Unusable(std::string text) const
    {
        PrintFailure failure = PrintFailure::NotReady(std::move(text));
        failure.kind = PrintFailure::Kind::FolderUnusable;
        failure.folder = m_Folder.size() > 1 ? m_Folder.substr(0, m_Folder.size() - 1) : m_Folder;
        return failure;
    }
    // The next file name that nothing holds now; the counter tells apart jobs of one second.
    // The name is taken only when the file is complete, and then only when it is still free.
    std::string NextName()
    {
        const std::string stamp = Tiller::Utility::DateTime::FormatNow("yyyyMMdd", "HHmmss", "-");
        std::string path;
        struct stat existing
        {
        };
        for (int attempt = 0; attempt < 1000; ++attempt) {
            path = m_Folder + "Print_" + stamp + "_" + std::to_string(m_Counter.fetch_add(1) + 1) +
                   ".pdf";
            if (::lstat(path.c_str(), &existing) != 0)
                break;
        }
        return path;
    }

private:
    std::string m_Folder;
    std::atomic<uint32_t> m_Counter{0};
};

// Gives the complete file its name unless something holds that name by now; false with errno
// set (EEXIST: the name is taken).
bool TakeName(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link is as exclusive.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

class FileStream final : public PrintStreamAbs
{
public:
    FileStream(int fd, std::string temporary, std::string path, std::shared_ptr<PdfFolder> folder)
        : m_Fd(fd), m_Temporary(std::move(temporary)), m_Path(std::move(path)),
          m_Folder(std::move(folder))
    {}
    ~FileStream() override { Cancel(); }

    bool Write(const unsigned char* data, std::size_t length) override
    {
        while (m_Fd >= 0 && length > 0) {
            const ssize_t written = ::write(m_Fd, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A write that took nothing without an error has found the volume full.
                m_Failure =
                    FileFailure(m_Temporary, written < 0 ? errno : ENOSPC, m_Written + length);
                return false;
            }
            data += written;
            length -= static_cast<std::size_t>(written);
            m_Written += static_cast<uint64_t>(written);
        }
        return m_Fd >= 0;
    }
    bool Finish() override
    {
        if (m_Fd < 0)
            return false;
        // Named while the temporary's lock is held, so that no clean-up at a start takes it.
        bool named = false;
        std::string failed = m_Temporary;
        int error = 0;
        if (::fsync(m_Fd) != 0) {
            error = errno;
        } else {
            // A name taken meanwhile (planted, or a file of another program) is passed by.
            failed = m_Path;
            for (int attempt = 0; attempt < 1000 && !named; ++attempt) {
                named = TakeName(m_Temporary, m_Path);
                if (named)
                    break;
                error = errno;
                if (error != EEXIST)
                    break;
                m_Path = m_Folder->NextName();
                failed = m_Path;
            }
        }
        const bool closed = ::close(m_Fd) == 0;
        if (named && !closed)
            error = errno;
        m_Fd = -1;
        if (named && closed)
            return true;
        m_Failure = FileFailure(failed, error, m_Written);
        if (!named)
            ::unlink(m_Temporary.c_str());
        return false;
    }
    void Cancel() override
    {
        if (m_Fd < 0)
            return;
        ::close(m_Fd);
        m_Fd = -1;
        ::unlink(m_Temporary.c_str());
    }
    PrintFailure GetFailure() const override { return m_Failure; }

private:
    int m_Fd;
    std::string m_Temporary;
    std::string m_Path;
    std::shared_ptr<PdfFolder> m_Folder;
    uint64_t m_Written = 0;
    PrintFailure m_Failure;
};

class SystemDestinations final : public DestinationSourceAbs
{
public:
    SystemDestinations(std::string pdfFolder, int timeoutMs, int jobWaitMs)
        : m_Pdf(std::make_shared<PdfFolder>(std::move(pdfFolder))), m_TimeoutMs(timeoutMs),
          m_JobWaitMs(jobWaitMs)
    {}

    bool List(std::vector<PrinterInfo>& printers, std::string& systemDefault) override
    {
        printers.clear();
        systemDefault.clear();
        bool asked = false;
        WaitBudget budget;
        budget.silenceMs = m_TimeoutMs;
        if (http_t* http = Connect(Scheduler(), m_TimeoutMs, budget)) {
            cups_dest_t* dests = nullptr;
            const int count = cupsGetDests2(http, &dests);
            asked = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
            for (int i = 0; i < count; ++i) {
                const cups_dest_t& dest = dests[i];
                PrinterInfo info;
                info.printerName = DestinationName(dest);
                info.portName = Option(dest, "device-uri");
                if (info.portName.empty())
                    info.portName = Option(dest, "printer-uri-supported");
                info.driverName = Option(dest, "printer-make-and-model");
                if (dest.is_default)
                    systemDefault = info.printerName;
                printers.push_back(std::move(info));
            }
            cupsFreeDests(count, dests);
            httpClose(http);
        }
        if (m_Pdf->IsSet()) {
            PrinterInfo pdf;
            pdf.printerName = PdfPrinterName;
            pdf.portName = m_Pdf->Path();
            pdf.driverName = "PDF";
            // A machine whose spooler names no default prints into the folder it was given.
            if (systemDefault.empty())
                systemDefault = pdf.printerName;
            printers.push_back(std::move(pdf));
        }
        return asked || !printers.empty();
    }

    bool GetGeometry(const PrinterInfo& printer, PageGeometry& geometry,
                     const std::atomic<bool>* stop) override
    {
        if (IsPdfPrinter(printer)) {
            geometry = GeometryOfMedia(A4Width, A4Length, 0, 0, 0, 0, DefaultDpi);
            return true;
        }
        CupsTarget target;
        std::string error;
        if (!target.Open(printer.printerName, m_TimeoutMs, m_JobWaitMs, stop, error))
            return false;
        cups_size_t size{};
        if (!cupsGetDestMediaDefault(target.http, target.dest, target.info, 0, &size))
            return false;
        int dpi = DefaultDpi;
        if (ipp_attribute_t* resolution =
                cupsFindDestDefault(target.http, target.dest, target.info, "printer-resolution")) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            const int x = ippGetResolution(resolution, 0, &y, &units);
            dpi = units == IPP_RES_PER_CM ? x * 254 / 100 : x;
        }
        geometry = GeometryOfMedia(size.width, size.length, size.left, size.right, size.top,
                                   size.bottom, dpi);
        return geometry.printableWidth > 0 && geometry.printableHeight > 0;
    }

    std::unique_ptr<PrintStreamAbs> OpenJob(const PrinterInfo& printer, const std::string& title,
                                            PrintFailure& failure,
                                            const std::atomic<bool>* stop) override
    {
        if (IsPdfPrinter(printer))
            return OpenFile(failure);
        auto target = std::make_unique<CupsTarget>();
        std::string error;
        if (!target->Open(printer.printerName, m_TimeoutMs, m_JobWaitMs, stop, error)) {
            failure = PrintFailure::NotReady(error);
            return nullptr;
        }
        const int jobId = CreateJob(*target, title, failure, stop);
        if (jobId <= 0)
            return nullptr;
        if (cupsStartDestDocument(target->http, target->dest, target->info, jobId, title.c_str(),
                                  CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
            failure = PrintFailure::NotReady(cupsLastErrorString());
            CancelJob(*target, jobId);
            return nullptr;
        }
        return std::make_unique<CupsStream>(std::move(target), jobId);
    }

private:
    bool IsPdfPrinter(const PrinterInfo& printer) const
    {
        return m_Pdf->IsSet() && printer.printerName == PdfPrinterName;
    }

    // The job on the printer, asked again while the printer is busy with another one: a printer
    // reached at its own address takes one job at a time. Its id, or 0 with the reason.
    int CreateJob(const CupsTarget& target, const std::string& title, PrintFailure& failure,
                  const std::atomic<bool>* stop) const
    {
        const auto giveUp =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_JobWaitMs);
        auto pause = std::chrono::milliseconds(100);
        for (bool logged = false;; logged = true) {
            int jobId = 0;
            const ipp_status_t status = cupsCreateDestJob(target.http, target.dest, target.info,
                                                          &jobId, title.c_str(), 0, nullptr);
            if (status <= IPP_STATUS_OK_EVENTS_COMPLETE && jobId > 0)
                return jobId;
            failure = PrintFailure::NotReady(cupsLastErrorString());
            // A job made all the same is not left behind.
            CancelJob(target, jobId);
            if (!IsBusy(status))
                return 0;
            if (!logged)
                HALYARD_LOG(kc::Logger::Log::Info, "DocApi")
                    << "The printer is busy (" << failure.text << "); the job waits for it"
                    << std::endl;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                failure.kind = PrintFailure::Kind::Busy;
                return 0;
            }
            // The last question goes at the end of the wait.
            if (!Pause(std::min(pause, left), stop))
                return 0;
            pause = std::min(pause * 2, std::chrono::milliseconds(1000));
        }
    }

    std::unique_ptr<PrintStreamAbs> OpenFile(PrintFailure& failure)
    {
        if (!m_Pdf->Make(failure))
            return nullptr;
        // Something at the temporary name (planted, or left behind) is passed by for the next
        // name, never written through.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::string path = m_Pdf->NextName();
            std::string temporary;
            const int fd = Tiller::Utility::FileSystem::CreateTemporaryFor(path, 0644, temporary);
            if (fd >= 0)
                return std::make_unique<FileStream>(fd, temporary, path, m_Pdf);
            const int error = errno;
            if (error == EEXIST || error == ELOOP)
                continue;
            const std::string named = temporary.empty() ? path : temporary;
            failure = IsOutOfSpace(error) ? FileFailure(named, error, 0)
                                          : m_Pdf->Unusable(named + ": " + std::strerror(error));
            return nullptr;
        }
        failure = m_Pdf->Unusable(m_Pdf->Path() + ": no free file name");
        return nullptr;
    }

    std::shared_ptr<PdfFolder> m_Pdf;
    int m_TimeoutMs;
    int m_JobWaitMs;
};

} // namespace

bool IsPrinterUri(const std::string& name)
{
    return name.rfind("ipp://", 0) == 0 || name.rfind("ipps://", 0) == 0;
}

PageGeometry GeometryOfMedia(int32_t width, int32_t length, int32_t left, int32_t right,
                             int32_t top, int32_t bottom, int32_t dpi)
{
    // Beyond 2400 dpi or a sheet of 10 m a page would not fit any texture or memory.
    if (dpi <= 0 || dpi > 2400)
        dpi = DefaultDpi;
    const auto pixels = [dpi](int32_t hundredthsMm) {
        if (hundredthsMm <= 0 || hundredthsMm > 1000000)
            return int32_t{0};
        return static_cast<int32_t>(static_cast<int64_t>(hundredthsMm) * dpi / 2540);
    };
    PageGeometry geometry;
    geometry.dpi = dpi;
    geometry.physicalWidth = pixels(width);
    geometry.physicalHeight = pixels(length);
    geometry.offsetX = pixels(left);
    geometry.offsetY = pixels(top);
    geometry.printableWidth =
        std::max(0, geometry.physicalWidth - geometry.offsetX - pixels(right));
    geometry.printableHeight =
        std::max(0, geometry.physicalHeight - geometry.offsetY - pixels(bottom));
    return geometry;
}

std::unique_ptr<DestinationSourceAbs> CreateSystemDestinations(const std::string& pdfFolder,
                                                               int timeoutMs, int jobWaitMs)
{
    return std::make_unique<SystemDestinations>(pdfFolder, timeoutMs, jobWaitMs);
}

} // namespace Tiller::Print
