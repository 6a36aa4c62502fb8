#include <print/Destinations.h>

#include <services/AtomicFile.h>
#include <services/DateTime.h>

#include <cups/cups.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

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

// A job's requests may wait this long for a busy printer before it counts as gone.
constexpr int JobSilenceMs = 60000;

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
    bool Open(const std::string& printerName, int timeoutMs, const std::atomic<bool>* stop,
              std::string& error)
    {
        budget.silenceMs = JobSilenceMs;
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
        m_Done = true;
        if (cupsFinishDestDocument(m_Target->http, m_Target->dest, m_Target->info) !=
            IPP_STATUS_OK) {
            m_Error = cupsLastErrorString();
            return false;
        }
        return true;
    }
    void Cancel() override
    {
        if (m_Done)
            return;
        m_Done = true;
        // The document request is half sent: its connection cannot carry the cancel request,
        // and it ends only after the job was cancelled (the scheduler would print a document
        // whose request ended early as far as it came).
        WaitBudget budget;
        if (http_t* http = Connect(m_Target->peer, 2000, budget)) {
            cupsCancelDestJob(http, m_Target->dest, m_JobId);
            httpClose(http);
        }
        m_Fd = -1;
        httpClose(m_Target->http);
        m_Target->http = nullptr;
    }
    std::string GetError() const override { return m_Error; }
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

class FileStream final : public PrintStreamAbs
{
public:
    FileStream(int fd, std::string temporary, std::string path)
        : m_Fd(fd), m_Temporary(std::move(temporary)), m_Path(std::move(path))
    {}
    ~FileStream() override { Cancel(); }

    bool Write(const unsigned char* data, std::size_t length) override
    {
        while (m_Fd >= 0 && length > 0) {
            const ssize_t written = ::write(m_Fd, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_Error = m_Temporary + ": " + std::strerror(errno);
                return false;
            }
            data += written;
            length -= static_cast<std::size_t>(written);
        }
        return m_Fd >= 0;
    }
    bool Finish() override
    {
        if (m_Fd < 0)
            return false;
        // Renamed while the temporary's lock is held, so that no clean-up takes it.
        const bool renamed =
            ::fsync(m_Fd) == 0 && ::rename(m_Temporary.c_str(), m_Path.c_str()) == 0;
        if (!renamed) {
            m_Error = m_Path + ": " + std::strerror(errno);
            ::unlink(m_Temporary.c_str());
        }
        ::close(m_Fd);
        m_Fd = -1;
        return renamed;
    }
    void Cancel() override
    {
        if (m_Fd < 0)
            return;
        ::close(m_Fd);
        m_Fd = -1;
        ::unlink(m_Temporary.c_str());
    }
    std::string GetError() const override { return m_Error; }

private:
    int m_Fd;
    std::string m_Temporary;
    std::string m_Path;
    std::string m_Error;
};

class SystemDestinations final : public DestinationSourceAbs
{
public:
    SystemDestinations(std::string pdfFolder, int timeoutMs)
        : m_PdfFolder(std::move(pdfFolder)), m_TimeoutMs(timeoutMs)
    {
        if (!m_PdfFolder.empty() && m_PdfFolder.back() != '/')
            m_PdfFolder += '/';
    }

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
        if (!m_PdfFolder.empty()) {
            PrinterInfo pdf;
            pdf.printerName = PdfPrinterName;
            pdf.portName = m_PdfFolder;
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
        if (!target.Open(printer.printerName, m_TimeoutMs, stop, error))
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
                                            std::string& error,
                                            const std::atomic<bool>* stop) override
    {
        if (IsPdfPrinter(printer))
            return OpenFile(error);
        auto target = std::make_unique<CupsTarget>();
        if (!target->Open(printer.printerName, m_TimeoutMs, stop, error))
            return nullptr;
        int jobId = 0;
        if (cupsCreateDestJob(target->http, target->dest, target->info, &jobId, title.c_str(), 0,
                              nullptr) > IPP_STATUS_OK_EVENTS_COMPLETE) {
            error = cupsLastErrorString();
            return nullptr;
        }
        if (cupsStartDestDocument(target->http, target->dest, target->info, jobId, title.c_str(),
                                  CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
            error = cupsLastErrorString();
            cupsCancelDestJob(target->http, target->dest, jobId);
            return nullptr;
        }
        return std::make_unique<CupsStream>(std::move(target), jobId);
    }

private:
    bool IsPdfPrinter(const PrinterInfo& printer) const
    {
        return !m_PdfFolder.empty() && printer.printerName == PdfPrinterName;
    }

    std::unique_ptr<PrintStreamAbs> OpenFile(std::string& error)
    {
        const std::string stamp = Tiller::Utility::DateTime::FormatNow("yyyyMMdd", "HHmmss", "-");
        // A name that is free now; the counter tells apart jobs of the same second.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::string path = m_PdfFolder + "Print_" + stamp + "_" +
                                     std::to_string(m_Counter.fetch_add(1) + 1) + ".pdf";
            struct stat existing
            {
            };
            if (::stat(path.c_str(), &existing) == 0)
                continue;
            std::string temporary;
            const int fd = Tiller::Utility::FileSystem::CreateTemporaryFor(path, 0644, temporary);
            if (fd < 0) {
                error = temporary + ": " + std::strerror(errno);
                return nullptr;
            }
            return std::make_unique<FileStream>(fd, temporary, path);
        }
        error = m_PdfFolder + ": no free file name";
        return nullptr;
    }

    std::string m_PdfFolder;
    int m_TimeoutMs;
    std::atomic<uint32_t> m_Counter{0};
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
                                                               int timeoutMs)
{
    return std::make_unique<SystemDestinations>(pdfFolder, timeoutMs);
}

} // namespace Tiller::Print
