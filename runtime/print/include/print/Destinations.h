// Where printers come from and where a job's document goes: the spooler's destinations and the
// PDF file printer, behind one interface so that the printer service can be tested on a fake.
#pragma once

#include <print/PageLayout.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tiller::Print {

// One printer of the list.
struct PrinterInfo
{
    std::string driverName;
    std::string portName;
    std::string printerName;
    // Set only in the service's current printer until a listed printer was copied into it.
    bool noneChosen = false;
};

// Why a printer did not take a job: what the operator is told and what the log says.
struct PrintFailure
{
    enum class Kind
    {
        // "Printer not ready !"
        NotReady,
        // "Printer busy !": the printer stayed busy for as long as the job may wait.
        Busy,
        // "Can't create or write to file '<folder>' !": the PDF folder cannot be made or written.
        FolderUnusable,
        // "Not enough Diskspace available (<kB> kB)".
        DiskFull,
    };

    Kind kind = Kind::NotReady;
    // What is logged.
    std::string text;
    // FolderUnusable: the folder.
    std::string folder;
    // DiskFull: the bytes the document had needed when the disk took no more.
    uint64_t bytes = 0;

    static PrintFailure NotReady(std::string text)
    {
        PrintFailure failure;
        failure.text = std::move(text);
        return failure;
    }
};

// The document of one job on its way to the printer. Runs on the job's worker thread.
class PrintStreamAbs
{
public:
    virtual ~PrintStreamAbs() = default;
    virtual bool Write(const unsigned char* data, std::size_t length) = 0;
    // Ends the document; false when the printer did not take it.
    virtual bool Finish() = 0;
    // Drops the job (shutdown during a printout); nothing reaches the printer any more.
    virtual void Cancel() = 0;
    // Any thread: a Write or Finish that waits for the printer returns false now.
    virtual void Interrupt() {}
    // What the last failed call said.
    virtual PrintFailure GetFailure() const = 0;
};

class DestinationSourceAbs
{
public:
    virtual ~DestinationSourceAbs() = default;
    // The printers in the spooler's order and the system's default printer (empty when none);
    // false when the spooler could not be asked (printers of our own are listed all the same).
    // GUI thread; bounded by the source's time-out.
    virtual bool List(std::vector<PrinterInfo>& printers, std::string& systemDefault) = 0;
    // The page of the printer at its default resolution; false when the printer is unknown or
    // unreachable. Worker thread; a wait for the printer ends soon after stop is set.
    virtual bool GetGeometry(const PrinterInfo& printer, PageGeometry& geometry,
                             const std::atomic<bool>* stop) = 0;
    // A new job on the printer; null with the reason in failure. A printer that is busy with
    // another job is asked again until it takes this one or the job's wait has passed. Worker
    // thread; the job's waits for the printer end soon after stop is set (which must outlive the
    // stream).
    virtual std::unique_ptr<PrintStreamAbs> OpenJob(const PrinterInfo& printer,
                                                    const std::string& title, PrintFailure& failure,
                                                    const std::atomic<bool>* stop) = 0;
};

// A printer named by its own address ("ipp://host:port/path", "ipps://..."): its jobs go to it
// straight, not through a queue of the scheduler.
bool IsPrinterUri(const std::string& name);

// The PDF file printer's name in the list.
inline constexpr const char* PdfPrinterName = "Halyard PDF";

// The system's spooler (CUPS, the server of CUPS_SERVER or the client configuration), reached
// with the time-out in milliseconds, followed by the PDF file printer when the folder is not
// empty; it is the default where the spooler names none. A job's requests wait at most jobWaitMs
// for a silent printer, and as long for a busy one. A job on the file printer is written as
// "Print_<YYYYMMDD-HHMMSS>_<n>.pdf" into the folder (made with its parents when missing), under
// a temporary name until it is complete; names that exist are skipped, never written through.
std::unique_ptr<DestinationSourceAbs>
CreateSystemDestinations(const std::string& pdfFolder, int timeoutMs = 2000, int jobWaitMs = 60000);

// The page geometry of a sheet given in hundredths of millimetres with its margins, at the
// resolution (dots per inch; 300 when 0 or absurd).
PageGeometry GeometryOfMedia(int32_t width, int32_t length, int32_t left, int32_t right,
                             int32_t top, int32_t bottom, int32_t dpi);

} // namespace Tiller::Print
