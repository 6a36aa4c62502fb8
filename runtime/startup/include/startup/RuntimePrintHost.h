// What the printer reaches of the running program: the runtime's system values and stored
// printer, the current screen of the root visualization and the picture of the screen.
#pragma once

#include <print/PrinterService.h>

#include <functional>
#include <memory>
#include <string>

class Runtime;

namespace Screens {
class ScreenAbs;
}

namespace Startup {

class RuntimePrintHost final : public Tiller::Print::PrintHostAbs
{
public:
    // The picture of the screen at the project's display size; false while there is none (no
    // renderer).
    using FrameReader =
        std::function<bool(uint32_t width, uint32_t height, Tiller::Print::Picture& picture)>;

    RuntimePrintHost(Runtime& runtime, FrameReader frames);
    ~RuntimePrintHost() override;

    Tag::Value* GetSystemValue(uint32_t id) override;
    std::string GetStoredPrinter() override;
    void StorePrinter(const std::string& name) override;
    Tiller::Print::ScreenReader GetScreenReader() override;
    bool CopyParameterList(int32_t controlId, Tiller::Print::TablePrintLayout& layout,
                           std::string& title, std::vector<Tiller::Print::ParameterRow>& rows,
                           Tiller::Print::ParameterRefresh& refresh) override;
    // The page's screen is loaded passive: its controls observe nothing and its values are
    // read once, by ReadReportValues on the job's worker.
    bool LoadReportPage(uint16_t reportScreenId, int32_t page) override;
    bool ReadReportValues() override;
    // Hands the values read to the page's controls, then draws the page at its own size into a
    // bitmap plane of the renderer (an offscreen texture) and reads it; the display's size does
    // not bound it, and the screen shown is not drawn over.
    bool DrawReportPage(Tiller::Print::ReportPage& drawn) override;
    bool CopyHistory(std::vector<Tiller::Print::HistoryRow>& rows,
                     uint32_t& averageMessageLength) override;
    Tiller::Print::PrintFont GetPrintFont() override;
    std::string GetProjectName() override;

    // Print.PdfFolder through the path mapper, a relative folder under the project directory;
    // empty when none is set.
    static std::string PdfFolderOf(const Runtime& runtime);

private:
    Runtime& m_Runtime;
    FrameReader m_Frames;
    // The report page between its load and its draw.
    std::unique_ptr<Screens::ScreenAbs> m_ReportPage;
};

} // namespace Startup
