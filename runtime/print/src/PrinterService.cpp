/*
 * Keeps the printers found and the one chosen, and runs print jobs on that choice. OpenPrinter
 * decides which printer is current, and PublishPrinter copies the choice to the host's system
 * values and stored setting. Each print method claims the printer with BeginJob, then hands
 * StartJob a maker for its page source; the job prints on its own thread and posts EndJob back
 * through its GuiBridge, which frees the printer for the next job. A printer has to be opened
 * first, since BeginJob refuses until m_IsOpen is set.
 */
#include <print/PrinterService.h>

#include <services/DateTime.h>

#include <mutex>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>
#include <vector>

namespace Tiller::Print {

namespace {

// Set to "1" by BeginJob and back to "0" by EndJob, so the screen can show that a job is under
// way.
constexpr uint32_t PrintingValueId = 128;
// How long the end of the runtime waits for a job inside a spooler call.
constexpr uint32_t CancelWaitMs = 1000;

// A job whose thread still waits inside a spooler call when the runtime ends: it holds all it
// uses, and its thread ends when the call returns or with the process. Kept reachable here.
void Abandon(std::unique_ptr<PrintJob> job)
{
    static std::mutex mutex;
    // Allocated with new and not deleted on purpose: a plain static vector would destroy its jobs
    // at exit, and the PrintJob destructor calls Cancel on a thread that may still be waiting.
    static auto* abandoned = new std::vector<std::unique_ptr<PrintJob>>();
    HALYARD_LOG(kc::Logger::Log::Warning, "DocApi")
        << "A print job still waits for the printer; it ends with the program" << std::endl;
    std::lock_guard lock(mutex);
    abandoned->push_back(std::move(job));
}
constexpr uint32_t PrinterNameValueId = 135;
constexpr uint32_t PrinterPortValueId = 136;

} // namespace

// noneChosen starts true so that AdoptList may take the system default. m_Self is a shared cell
// holding this service's address: job end handlers keep the cell rather than the address, and the
// destructor empties it.
PrinterService::PrinterService(PrintHostAbs& host,
                               std::unique_ptr<DestinationSourceAbs> destinations)
    : m_Host(host), m_Destinations(std::move(destinations)),
      m_NameValue(Tag::Value::CreateString(255, 0), 0),
      m_Self(std::make_shared<PrinterService*>(this))
{
    m_Current.noneChosen = true;
}

// The cell is emptied first, so a job end that is still queued finds null and does nothing instead
// of calling EndJob on a destroyed service. After Abandon m_Job is already null and the reset has
// no effect.
PrinterService::~PrinterService()
{
    *m_Self = nullptr;
    if (m_Job && !m_Job->Cancel(CancelWaitMs))
        Abandon(std::move(m_Job));
    m_Job.reset();
}

// Gives the job CancelWaitMs to stop. If it doesn't, Abandon takes it over and m_Job becomes null,
// so EndJob skips the Join that would block here and only frees the printer; m_LastJobPages then
// keeps its earlier value.
void PrinterService::CancelJob()
{
    if (!m_Job)
        return;
    if (!m_Job->Cancel(CancelWaitMs))
        Abandon(std::move(m_Job));
    EndJob();
}

// Returns a reference, hence the static empty string for an index past the end. A reference to a
// listed name is good only until AdoptList clears m_Printers.
const std::string& PrinterService::GetPrinterNameAt(std::uint32_t index) const
{
    static const std::string empty;
    return index < m_Printers.size() ? m_Printers[index].printerName : empty;
}

std::vector<std::string> PrinterService::GetInstalledPrinters() const
{
    std::vector<std::string> names;
    names.reserve(m_Printers.size());
    for (const PrinterInfo& printer : m_Printers)
        names.push_back(printer.printerName);
    return names;
}

bool PrinterService::OpenDefaultPrinter()
{
    return OpenPrinter(true, std::string());
}

bool PrinterService::SelectPrinter(const std::string& name)
{
    return OpenPrinter(false, name);
}

// With useDefault false it looks for the name among the printers already listed, without asking
// for a new list; otherwise it asks the destinations again and weighs the stored choice against
// the system default. False means that no printer was chosen by this call, and m_Current stays as
// it was.
bool PrinterService::OpenPrinter(bool useDefault, const std::string& name)
{
    if (!useDefault) {
        m_RequestedName = name;
        // Choosing the current printer again succeeds at once, without publishing or storing it a
        // second time.
        if (m_Current.printerName == name && !m_Current.noneChosen)
            return true;
        // m_IsOpen needs no change on a match: names enter m_Printers only through AdoptList, and
        // OpenPrinter sets the flag after calling it.
        for (const PrinterInfo& printer : m_Printers) {
            if (printer.printerName == name) {
                m_Current = printer;
                PublishPrinter();
                return true;
            }
        }
        if (!IsPrinterUri(name))
            return false;
        // A printer at its own address needs no list: it is reached when a job starts.
        m_Current = DirectPrinter(name);
        PublishPrinter();
        m_IsOpen = true;
        return true;
    }
    std::vector<PrinterInfo> listed;
    std::string systemDefault;
    // False when there is no destination source or the list could not be had. That alone does not
    // end the call, because a stored printer address can be opened without a list.
    const bool asked = m_Destinations && m_Destinations->List(listed, systemDefault);
    const std::string stored = m_Host.GetStoredPrinter();
    if (IsPrinterUri(stored)) {
        // The stored choice was a printer at its own address, which no list holds.
        if (asked)
            AdoptList(listed, std::string(), std::string());
        m_Current = DirectPrinter(stored);
        PublishPrinter();
        m_IsOpen = true;
        return true;
    }
    if (!asked)
        return false;
    // An empty list counts as an answer, but m_IsOpen is not set by it, so a service that had no
    // printer before still refuses jobs in BeginJob.
    if (listed.empty())
        return true;
    AdoptList(listed, stored, systemDefault);
    PublishPrinter();
    m_IsOpen = true;
    return true;
}

// The address serves as both name and port. PublishPrinter stores the name, so the next
// OpenDefaultPrinter gets the address back, recognises it with IsPrinterUri and comes here again.
PrinterInfo PrinterService::DirectPrinter(const std::string& uri)
{
    PrinterInfo printer;
    printer.printerName = uri;
    printer.portName = uri;
    printer.driverName = "IPP";
    return printer;
}

// Replaces m_Printers and picks m_Current in one pass. With A and B listed, B stored and A the
// default, A is taken first and B then replaces it; listed as B, A, B is taken and A no longer
// qualifies because noneChosen is false. If neither name is listed, m_Current stays unchanged.
void PrinterService::AdoptList(std::vector<PrinterInfo>& listed, const std::string& stored,
                               const std::string& systemDefault)
{
    bool lookForStored = true;
    m_Printers.clear();
    for (PrinterInfo& printer : listed) {
        // Cleared before the entry is copied to m_Current: this is what stops a later system
        // default from replacing a printer taken earlier in the loop.
        printer.noneChosen = false;
        m_Printers.push_back(printer);
        // The stored name wins over the system default whatever their order; the default is
        // taken only while no printer was ever chosen.
        if (lookForStored && !stored.empty() && stored == printer.printerName) {
            m_Current = printer;
            lookForStored = false;
        }
        if (m_Current.noneChosen && systemDefault == printer.printerName) {
            m_Current = printer;
            lookForStored = true;
        }
    }
}

// A host without this system value returns null, and the text is then dropped.
void PrinterService::SetSystemValue(uint32_t id, const std::string& text)
{
    if (Tag::Value* value = m_Host.GetSystemValue(id))
        Tag::TextToValue(*value, text);
}

// A printer named Lab on port usb shows as "Lab" and "Lab< usb >"; without a port both values show
// the name. The dashes are for display only: the host stores the real name, even when it is empty.
void PrinterService::PublishPrinter()
{
    const std::string shown = m_Current.printerName.empty() ? "----" : m_Current.printerName;
    m_NameValue.SetFromText(shown);
    SetSystemValue(PrinterNameValueId, shown);
    SetSystemValue(PrinterPortValueId,
                   m_Current.portName.empty() ? shown : shown + "< " + m_Current.portName + " >");
    m_Host.StorePrinter(m_Current.printerName);
}

// Claims the printer by setting m_JobKind. After true the caller must go on to StartJob, because
// only EndJob gives the claim back; a refusal has already posted its message and leaves the state
// alone.
bool PrinterService::BeginJob(JobKind kind)
{
    if (!m_IsOpen) {
        SystemMessage::PostPrinterNotDetected(m_RequestedName);
        return false;
    }
    if (m_JobKind != None) {
        SystemMessage::PostPrinterBusy();
        return false;
    }
    m_JobKind = kind;
    if (Tag::Value* printing = m_Host.GetSystemValue(PrintingValueId))
        Tag::TextToValue(*printing, "1");
    return true;
}

// Joins before reading the page count, since the job's thread is what raises it. It also works
// without a job, as after Abandon, and then only clears the busy state.
void PrinterService::EndJob()
{
    if (m_Job) {
        m_Job->Join();
        m_LastJobPages = m_Job->GetPrintedPages();
    }
    m_Job.reset();
    m_JobKind = None;
    if (Tag::Value* printing = m_Host.GetSystemValue(PrintingValueId))
        Tag::TextToValue(*printing, "0");
}

// The PrintJob constructor calls makeSource before it returns, which is why callers may capture
// their locals by reference. The job gets a copy of m_Current and shares m_Destinations, so
// choosing another printer meanwhile does not affect it.
bool PrinterService::StartJob(const PrintJob::SourceMaker& makeSource, const std::string& title)
{
    PrintJob::Context context;
    context.destinations = m_Destinations;
    context.printer = m_Current;
    context.title = title;
    context.gui = std::make_shared<GuiBridge>();
    // Captures the shared cell, not this, because the handler may run after the service is gone.
    context.endJob = [self = m_Self] {
        if (PrinterService* printer = *self)
            printer->EndJob();
    };
    m_Job = std::make_unique<PrintJob>(std::move(context), makeSource);
    if (!StartJobThread(*m_Job)) {
        // No thread will end this job: free the printer now, or it stays busy for the run.
        HALYARD_LOG(kc::Logger::Log::Error, "DocApi")
            << "The print job's thread could not be started" << std::endl;
        EndJob();
        SystemMessage::PostPrinterNotReady();
        return false;
    }
    return true;
}

bool PrinterService::PrintScreen()
{
    if (!BeginJob(Screen))
        return false;
    ScreenReader reader = m_Host.GetScreenReader();
    return StartJob(
        [reader](GuiBridge& gui) { return std::make_unique<ScreenPageSource>(gui, reader); },
        "Screen");
}

bool PrinterService::PrintReport(std::uint16_t reportScreenId)
{
    if (!BeginJob(Report))
        return false;
    // The steps outlive this call and are run during printing: load and draw through
    // GuiBridge::Call, read directly on the job's thread. They therefore capture the host pointer
    // by value.
    PrintHostAbs* host = &m_Host;
    ReportPageSteps steps;
    steps.load = [host](uint16_t id, int32_t page) { return host->LoadReportPage(id, page); };
    steps.read = [host] { return host->ReadReportValues(); };
    steps.draw = [host](ReportPage& drawn) { return host->DrawReportPage(drawn); };
    return StartJob(
        [&](GuiBridge& gui) {
            return std::make_unique<ReportPageSource>(gui, steps, reportScreenId);
        },
        "Report");
}

bool PrinterService::PrintParameterList(bool withHeader, std::int32_t tableControlId)
{
    TablePrintLayout layout;
    std::string title;
    std::vector<ParameterRow> rows;
    ParameterRefresh refresh;
    // The list is copied before BeginJob, so a failure here can return without having claimed the
    // printer.
    if (!m_Host.CopyParameterList(tableControlId, layout, title, rows, refresh))
        return false;
    if (!BeginJob(ParameterList))
        return false;
    const PrintFont font = m_Host.GetPrintFont();
    const std::string project = m_Host.GetProjectName();
    // Taken once, so the whole printout carries the time at which it was started.
    const std::string now = Tiller::Utility::DateTime().Format("DD.MM.YY hh:mm:ss", true);
    const float scale = GetPrintFontScale();
    return StartJob(
        [&](GuiBridge& gui) {
            return std::make_unique<ParameterListPageSource>(gui, layout, rows, refresh, withHeader,
                                                             title, project, now, font, scale);
        },
        "Parameter list");
}

bool PrinterService::PrintHistory()
{
    if (!BeginJob(History))
        return false;
    PrintHostAbs* host = &m_Host;
    // Unlike the parameter list, the rows are not copied here: the page source receives a function
    // that asks the host for them.
    HistoryFetcher fetch = [host](std::vector<HistoryRow>& rows, uint32_t& average) {
        return host->CopyHistory(rows, average);
    };
    const PrintFont font = m_Host.GetPrintFont();
    const std::string project = m_Host.GetProjectName();
    const std::string now = Tiller::Utility::DateTime().Format("DD.MM.YY hh:mm:ss", true);
    const float scale = GetPrintFontScale();
    return StartJob(
        [=](GuiBridge& gui) {
            return std::make_unique<HistoryPageSource>(gui, fetch, font, scale, project, now);
        },
        "History");
}

} // namespace Tiller::Print
