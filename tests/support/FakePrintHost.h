// The runtime as the printer sees it, for tests: the printer system values, a stored printer
// name, a screen picture of solid colour blocks and the table controls of the current screen.
#pragma once

#include <print/PrinterService.h>

#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Test {

class FakePrintHost final : public Tiller::Print::PrintHostAbs
{
public:
    FakePrintHost()
    {
        m_Values[128] = Tag::Value::Create<unsigned char>(0);
        m_Values[135] = Tag::Value::CreateString(255, 0);
        m_Values[136] = Tag::Value::CreateString(255, 0);
    }

    Tag::Value* GetSystemValue(uint32_t id) override
    {
        const auto found = m_Values.find(id);
        return found != m_Values.end() ? found->second.Get() : nullptr;
    }
    std::string GetStoredPrinter() override { return stored; }
    void StorePrinter(const std::string& name) override
    {
        stored = name;
        ++stores;
    }
    Tiller::Print::ScreenReader GetScreenReader() override
    {
        Tiller::Print::ScreenReader reader;
        reader.hasScreen = [this] { return hasScreen; };
        reader.read = [this](Tiller::Print::Picture& picture) {
            ++screenReads;
            picture = Quarters(width, height, bottomUpBgra);
            return true;
        };
        return reader;
    }
    bool CopyParameterList(int32_t controlId, Tiller::Print::TablePrintLayout& layout,
                           std::string& title, std::vector<Tiller::Print::ParameterRow>& rows,
                           Tiller::Print::ParameterRefresh& refresh) override
    {
        if (controlId != tableId)
            return false;
        layout = tableLayout;
        title = "Settings";
        rows = parameters;
        refresh.read = [this] {
            parameterReadThreads.push_back(std::this_thread::get_id());
            return parameterValuesReadable;
        };
        refresh.apply = [this](std::vector<Tiller::Print::ParameterRow>& fresh) {
            for (const auto& [index, value] : parameterValuesRead)
                if (index < fresh.size())
                    fresh[index].value = value;
        };
        return true;
    }
    // A page whose file is in the report folder: a solid picture of its page number's grey.
    bool LoadReportPage(uint16_t id, int32_t page) override
    {
        const std::string path =
            Tiller::Print::ReportPagePath(reportFolder + "/" + (id == 1 ? "A.mgf" : "A"), page);
        m_Loaded = -1;
        if (reportFolder.empty() || !std::filesystem::exists(path))
            return false;
        reportPages.push_back(path.substr(reportFolder.size() + 1));
        reportSteps.push_back("load " + std::to_string(page));
        m_Loaded = page;
        return true;
    }
    bool ReadReportValues() override
    {
        reportSteps.push_back("read " + std::to_string(m_Loaded));
        reportReadThreads.push_back(std::this_thread::get_id());
        return reportValuesReadable;
    }
    bool DrawReportPage(Tiller::Print::ReportPage& drawn) override
    {
        const int32_t page = m_Loaded;
        m_Loaded = -1;
        if (page < 0)
            return false;
        reportSteps.push_back("draw " + std::to_string(page));
        ++reportDraws;
        drawn.printWidthMm = reportPrintWidthMm;
        Tiller::Print::Picture& picture = drawn.picture;
        picture.width = picture.stride = 300;
        picture.height = picture.rows = 200;
        picture.pixels = std::make_shared<std::vector<uint8_t>>(std::size_t{300} * 200 * 4,
                                                                static_cast<uint8_t>(60 * page));
        return true;
    }
    bool CopyHistory(std::vector<Tiller::Print::HistoryRow>& rows, uint32_t& average) override
    {
        rows = history;
        average = averageMessageLength;
        return hasAlarms;
    }
    Tiller::Print::PrintFont GetPrintFont() override { return font; }
    std::string GetProjectName() override { return "Plant"; }

    std::string Text(uint32_t id) { return Tag::ValueToText(*GetSystemValue(id)); }

    // Four quarters: red top left, green top right, blue bottom left, black bottom right; rows
    // top down in R, G, B, A, or bottom up in B, G, R, A as a driver keeps a frame.
    static Tiller::Print::Picture Quarters(int32_t w, int32_t h, bool bottomUpBgra = false)
    {
        Tiller::Print::Picture picture;
        picture.width = picture.stride = w;
        picture.height = picture.rows = h;
        picture.bottomUpBgra = bottomUpBgra;
        picture.pixels =
            std::make_shared<std::vector<uint8_t>>(static_cast<std::size_t>(w) * h * 4);
        for (int32_t y = 0; y < h; ++y) {
            const int32_t row = bottomUpBgra ? h - 1 - y : y;
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = &(*picture.pixels)[(static_cast<std::size_t>(row) * w + x) * 4];
                const bool right = x >= w / 2, bottom = y >= h / 2;
                p[bottomUpBgra ? 2 : 0] = !right && !bottom ? 255 : 0;
                p[1] = right && !bottom ? 255 : 0;
                p[bottomUpBgra ? 0 : 2] = !right && bottom ? 255 : 0;
                p[3] = 255;
            }
        }
        return picture;
    }

    std::string stored;
    int stores = 0;
    bool hasScreen = true;
    int32_t width = 200;
    int32_t height = 100;
    // The screen is read as a driver keeps its frame.
    bool bottomUpBgra = false;
    int screenReads = 0;
    // Report 1 is "A.mgf" there, any other "A".
    std::string reportFolder;
    std::vector<std::string> reportPages;
    // The print width the report's screens state.
    int32_t reportPrintWidthMm = 0;
    // What the report's pages went through, in order ("load 0", "read 0", "draw 0", ...), the
    // threads their values were read on, and whether those reads succeed. Written on the job's
    // worker as well: look at them once the job has ended.
    std::vector<std::string> reportSteps;
    std::vector<std::thread::id> reportReadThreads;
    bool reportValuesReadable = true;
    // Pages drawn, on the GUI thread.
    int reportDraws = 0;
    // The table control on the screen, with its layout and list.
    int32_t tableId = -1;
    Tiller::Print::TablePrintLayout tableLayout{400, {40, 60, 200, 100}, 1, false, "####"};
    std::vector<Tiller::Print::ParameterRow> parameters;
    // The values the parameter list's refresh gives rows by index, whether its read succeeds and
    // the threads it read on (written on the job's worker: look once the job has ended).
    std::map<std::size_t, std::string> parameterValuesRead;
    bool parameterValuesReadable = true;
    std::vector<std::thread::id> parameterReadThreads;
    std::vector<Tiller::Print::HistoryRow> history;
    uint32_t averageMessageLength = 20;
    bool hasAlarms = true;
    Tiller::Print::PrintFont font;

private:
    std::map<uint32_t, Tag::Value::OwnedPtr> m_Values;
    int32_t m_Loaded = -1;
};

} // namespace Halyard::Test
