// The runtime's printer: the printer list of the spooler and the PDF file printer, the current
// printer with its system values and stored name, and the one print job that may run at a time.
#pragma once

#include <print/Destinations.h>
#include <print/PageSource.h>
#include <print/PrintJob.h>

#include <app/PrinterAbs.h>
#include <controls/PrinterActions.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tag {
class Value;
}

namespace Tiller::Print {

// What the printer reaches of the runtime; every call on the GUI thread unless it says otherwise.
class PrintHostAbs
{
public:
    virtual ~PrintHostAbs() = default;
    // Null when the project has no such system value.
    virtual Tag::Value* GetSystemValue(uint32_t id) = 0;
    // The printer chosen last ("General.CorvinOpenDefaultPrinter" of the application state).
    virtual std::string GetStoredPrinter() = 0;
    virtual void StorePrinter(const std::string& name) = 0;
    virtual ScreenReader GetScreenReader() = 0;
    // The table control of that id on the current screen (nested objects included): its
    // layout, its title text and the entries of its list in their current order, with how their
    // values are read again before they print. False when the screen holds no such control.
    virtual bool CopyParameterList(int32_t controlId, TablePrintLayout& layout, std::string& title,
                                   std::vector<ParameterRow>& rows, ParameterRefresh& refresh) = 0;
    // Page n of a report screen read from its screen file and kept for drawing (a page kept
    // before goes); false when the page has no file.
    virtual bool LoadReportPage(uint16_t reportScreenId, int32_t page) = 0;
    // On the print job's worker, between the load and the draw: the kept page's values read once
    // from the PLC, bounded as the GUI thread's reads; false when not all could be read.
    virtual bool ReadReportValues() = 0;
    // The kept page drawn with its values, with the print width its screen states; the page goes.
    // False when there is none or it cannot be drawn.
    virtual bool DrawReportPage(ReportPage& drawn) = 0;
    // The records of the alarm history with their texts; false without an alarm service.
    virtual bool CopyHistory(std::vector<HistoryRow>& rows, uint32_t& averageMessageLength) = 0;
    // The project's text-print font at its print size.
    virtual PrintFont GetPrintFont() = 0;
    virtual std::string GetProjectName() = 0;
};

class PrinterService : public PrinterAbs, public Controls::PrinterSelectionAbs
{
public:
    enum JobKind : int32_t
    {
        None = 0,
        Report = 1,
        History = 2,
        ParameterList = 3,
        Screen = 4,
    };

    PrinterService(PrintHostAbs& host, std::unique_ptr<DestinationSourceAbs> destinations);
    // Ends a running job first (it is cancelled, its printer job too).
    ~PrinterService() override;

    bool OpenDefaultPrinter() override;
    bool SelectPrinter(const std::string& name) override;
    bool IsPrinting() const override { return m_JobKind != None; }
    float GetPrintFontScale() const override { return 2.0f; }
    bool PrintScreen() override;
    bool PrintReport(std::uint16_t reportScreenId) override;
    bool PrintParameterList(bool withHeader, std::int32_t tableControlId) override;
    bool PrintHistory() override;
    const std::string& GetPrinterName() const override { return m_Current.printerName; }
    const std::string& GetPrinterNameAt(std::uint32_t index) const override;
    std::uint32_t GetPrinterCount() const override
    {
        return static_cast<std::uint32_t>(m_Printers.size());
    }
    Tag::ValueFormatter* GetPrinterNameValue() override { return &m_NameValue; }

    // The printer selection of the screens.
    Tag::ValueFormatter* GetNameBinding() override { return &m_NameValue; }
    std::vector<std::string> GetInstalledPrinters() const override;
    std::string GetCurrentPrinter() const override { return m_Current.printerName; }

    // Shutdown: a running job stops now and its printer job is cancelled; the printer is free.
    void CancelJob();
    // The last job's printed pages (for tests and the benchmark).
    int32_t GetLastJobPages() const { return m_LastJobPages; }

protected:
    // Starts the job's thread; a test makes it fail.
    virtual bool StartJobThread(PrintJob& job) { return job.Start(); }

private:
    bool OpenPrinter(bool useDefault, const std::string& name);
    static PrinterInfo DirectPrinter(const std::string& uri);
    // Takes the listed printers as the list; the current printer becomes the stored one where
    // it is listed, else the system default while none was chosen.
    void AdoptList(std::vector<PrinterInfo>& listed, const std::string& stored,
                   const std::string& systemDefault);
    void PublishPrinter();
    bool BeginJob(JobKind kind);
    bool StartJob(const PrintJob::SourceMaker& makeSource, const std::string& title);
    void EndJob();
    void SetSystemValue(uint32_t id, const std::string& text);

    PrintHostAbs& m_Host;
    std::shared_ptr<DestinationSourceAbs> m_Destinations;
    Tag::ValueFormatter m_NameValue;
    std::vector<PrinterInfo> m_Printers;
    PrinterInfo m_Current;
    std::string m_RequestedName;
    bool m_IsOpen = false;
    JobKind m_JobKind = None;
    std::unique_ptr<PrintJob> m_Job;
    // Shared with the job's GUI commands: an end of job that arrives after the printer went
    // does nothing.
    std::shared_ptr<PrinterService*> m_Self;
    int32_t m_LastJobPages = 0;
};

} // namespace Tiller::Print
