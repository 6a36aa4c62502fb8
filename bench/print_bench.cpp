// Printing, headless (SDL's offscreen driver, llvmpipe), into the PDF file printer: a 1024x768
// screen print, a 20-page parameter list and a report of two 2048x1536 pages, larger than the
// display, drawn offscreen at their own size. Side by side in the same run it renders the screen
// once into the renderer's frame and reads it back, and writes that picture with cairo as one
// image into a PDF file of the printout's page.
// The screen page's reference is that plain cairo PDF of the same picture (aim: at most 1.5):
// the job's own work beside cairo's, the frame read on the GUI thread, its rows turned in bands
// and the file made exclusively, synced and renamed, costs at most half as much as the encoding.
// Against the render alone (shown, no aim) the page cannot be judged: cairo deflates the
// picture's 2.3 MB of RGB at zlib's default level, which it offers no way to change and which
// takes 18-20 ms here, four renders on a quiet machine before the job has done anything of its
// own; that ratio tells how fast llvmpipe draws against how fast zlib packs.
// It prints the GUI thread's longest gap between two loop turns while a job runs against the same
// loop without a job (aim: at most 2; only the rendering and the read-back run there) and the
// job's peak added memory (aim: one page, two bands and the PDF stream's buffer), read as the
// process's high-water mark (VmHWM, reset before each job): a sample per loop turn missed the
// peak between two turns.
// The parameter list prints text, so its reference is no render: the same rows written with
// cairo into a PDF file of the same pages, one plain line of text per row (aim: at most 4).
// For the report it prints the time per page and the peak added memory against one page of its
// own size: the page, its offscreen texture (a software driver keeps it in the process) and the
// PDF surface's copy of the page until the page is written.
//
// The loop is the program's: the kit root's turns with the runtime's input media, frames at most
// once per display refresh at the interval the program sets, the swap interval the renderer sets.
// Unpaced, a frame every turn, the software driver queues frames faster than it draws them and a
// read of the frame waits for the whole backlog, which the program never builds.
//
//   print_bench [rounds]
#include <print/PrinterService.h>

#include <render/GraphicsFacade.h>
#include <render/OffscreenPicture.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>
#include <services/MemoryStatus.h>
#include <tags/Value.h>

#include <runner/InputMedia.h>
#include <support/FakeRunnerServices.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>
#include <kit/GUIObject.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>

#include "Aims.h"
#include "BenchWindow.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    // Freed memory goes back at once, so that the process's memory shows what the job holds.
    return "detect_leaks=0:quarantine_size_mb=0";
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kReportWidth = 2048;
constexpr int kReportHeight = 1536;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A panel-like screen: 400 coloured fields whose values change faster than the display
// refreshes, as a PLC's do, so that every frame interval has a frame to draw.
class PanelScreen final : public CGUIObject
{
public:
    explicit PanelScreen(CGUICompositeObject* parent) : CGUIObject(parent, 0, 0, kWidth, kHeight) {}

    void ChangeValues()
    {
        ++m_Value;
        InvalidateArea();
    }

    bool DoDraw() override
    {
        const Clock::time_point now = Clock::now();
        if (m_Frames++ > 0)
            intervals.push_back(Ms(now - m_LastFrame));
        m_LastFrame = now;
        auto& draw = Rnd::GraphicsFacade::Gfx();
        const uint32_t shift = m_Value % 8;
        for (uint32_t row = 0; row < 20; ++row) {
            for (uint32_t column = 0; column < 20; ++column) {
                const float x = column * 51.2f, y = row * 38.4f;
                const uint32_t colour =
                    0xFF000000u | (row * 12 + shift) << 16 | (column * 12 + shift) << 8 | 0x80u;
                draw.DrawFilledRect(x + 2, y + 2, x + 49, y + 36, colour, 1);
            }
        }
        return true;
    }

    // The times between two frames drawn so far (ms).
    std::vector<double> intervals;

private:
    uint32_t m_Value = 0;
    uint64_t m_Frames = 0;
    Clock::time_point m_LastFrame;
};

// Reads of the page so far (GUI thread).
size_t g_PageReads = 0;

// The page as the program's screen print reads it: the frame as the driver keeps it, turned on
// the job's worker.
bool ReadPage(Rnd::OpenGLGraphicsWrapper& gfx, Tiller::Print::PictureBuffer& buffer,
              Tiller::Print::Picture& picture)
{
    ++g_PageReads;
    uint32_t w = 0, h = 0;
    picture.pixels = buffer.Take();
    if (!gfx.ReadFrameAsKept(CGUIRect(0, 0, kWidth, kHeight), *picture.pixels, w, h))
        return false;
    picture.width = picture.stride = static_cast<int32_t>(w);
    picture.height = picture.rows = static_cast<int32_t>(h);
    picture.bottomUpBgra = true;
    return true;
}

class BenchHost final : public Tiller::Print::PrintHostAbs
{
public:
    explicit BenchHost(Rnd::OpenGLGraphicsWrapper& gfx) : m_Gfx(gfx)
    {
        m_Printing = Tag::Value::Create<unsigned char>(0);
    }
    Tag::Value* GetSystemValue(uint32_t id) override
    {
        return id == 128 ? m_Printing.Get() : nullptr;
    }
    std::string GetStoredPrinter() override { return Tiller::Print::PdfPrinterName; }
    void StorePrinter(const std::string&) override {}
    Tiller::Print::ScreenReader GetScreenReader() override
    {
        Tiller::Print::ScreenReader reader;
        reader.hasScreen = [] { return true; };
        // As the program's: the frame the loop drew last.
        reader.read = [this](Tiller::Print::Picture& picture) {
            return ReadPage(m_Gfx, m_Buffer, picture);
        };
        return reader;
    }
    bool CopyParameterList(int32_t, Tiller::Print::TablePrintLayout& layout, std::string& title,
                           std::vector<Tiller::Print::ParameterRow>& rows,
                           Tiller::Print::ParameterRefresh&) override
    {
        layout = {1000, {50, 100, 600, 250}, 1, true, "#####"};
        title = "Parameters";
        rows = parameters;
        return true;
    }
    // Two pages of fields as the panel's, twice its width and height: larger than the display,
    // drawn offscreen at their own size as the program draws its report pages.
    bool LoadReportPage(uint16_t, int32_t page) override
    {
        m_ReportPage = page < 2 ? page : -1;
        return m_ReportPage >= 0;
    }
    // The fields show no PLC values.
    bool ReadReportValues() override { return true; }
    bool DrawReportPage(Tiller::Print::ReportPage& drawn) override
    {
        const int32_t page = m_ReportPage;
        m_ReportPage = -1;
        if (page < 0)
            return false;
        Tiller::Print::Picture& picture = drawn.picture;
        picture.pixels = std::make_shared<std::vector<uint8_t>>();
        const bool made = Rnd::DrawOffscreen(
            kReportWidth, kReportHeight,
            [page](const CGUIRect&) {
                auto& draw = Rnd::GraphicsFacade::Gfx();
                for (uint32_t row = 0; row < 40; ++row) {
                    for (uint32_t column = 0; column < 40; ++column) {
                        const float x = column * 51.2f, y = row * 38.4f;
                        const uint32_t colour =
                            0xFF000000u | (row * 6 + page * 40) << 16 | (column * 6) << 8 | 0x80u;
                        draw.DrawFilledRect(x + 2, y + 2, x + 49, y + 36, colour, 1);
                    }
                }
            },
            *picture.pixels);
        picture.width = picture.stride = kReportWidth;
        picture.height = picture.rows = kReportHeight;
        picture.bottomUpBgra = true;
        return made;
    }
    bool CopyHistory(std::vector<Tiller::Print::HistoryRow>& rows, uint32_t& average) override
    {
        rows = history;
        average = 20;
        return true;
    }
    Tiller::Print::PrintFont GetPrintFont() override { return {}; }
    std::string GetProjectName() override { return "Bench"; }

    std::vector<Tiller::Print::HistoryRow> history;
    std::vector<Tiller::Print::ParameterRow> parameters;

private:
    Rnd::OpenGLGraphicsWrapper& m_Gfx;
    int32_t m_ReportPage = -1;
    Tiller::Print::PictureBuffer m_Buffer;
    Tag::Value::OwnedPtr m_Printing;
};

struct Loop
{
    double seconds = 0;
    double longestGapMs = 0;
    // The turn of the longest gap read the page.
    bool longestReadThePage = false;
    uint64_t peakAddedBytes = 0;
    // The times between two of its frames (ms).
    std::vector<double> frameIntervals;
};

// The GUI thread's loop as the program's main loop runs it: each turn the screen's values
// change and the kit root runs one turn (the input media's wait, the kit's commands, a frame
// when one is due).
Loop RunLoop(CGUI& gui, PanelScreen& screen, const std::function<bool()>& running,
             double minimumSeconds)
{
    Loop loop;
    screen.intervals.clear();
    const uint64_t before = Memory::GetProcessUsed();
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    bool first = true;
    while (running() || Ms(Clock::now() - start) < minimumSeconds * 1000) {
        screen.ChangeValues();
        const size_t readsBefore = g_PageReads;
        gui.RunOnce();
        const bool read = g_PageReads != readsBefore;
        const Clock::time_point now = Clock::now();
        // The first turn draws the first frame after whatever ran before the loop (a screen
        // print's begins after the render and read-back of the same page, tens of milliseconds
        // without a frame): the software driver takes about a millisecond longer for such a
        // frame, with a job or without. It counts for neither loop.
        if (!first && Ms(now - last) > loop.longestGapMs) {
            loop.longestGapMs = Ms(now - last);
            loop.longestReadThePage = read;
        }
        last = now;
        first = false;
        const uint64_t used = Memory::GetProcessUsed();
        if (used > before)
            loop.peakAddedBytes = std::max(loop.peakAddedBytes, used - before);
    }
    loop.seconds = Ms(Clock::now() - start) / 1000;
    // The first frame follows whatever drew before the loop.
    if (!screen.intervals.empty())
        loop.frameIntervals.assign(screen.intervals.begin() + 1, screen.intervals.end());
    return loop;
}

// The process's resident memory and its high-water mark, in bytes; ResetPeak starts the mark
// anew from the resident memory of now.
uint64_t StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10) * 1024;
    return 0;
}
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The reference for a screen page: the picture as read back (R, G, B, A, top down) put into
// cairo's form and drawn with cairo as one image into a PDF file of the printout's page (A4 at
// 300 dpi, the picture at the printout's place and scale). Milliseconds.
double PlainPdfPictureMs(const CGUIImageData& frame, const std::string& file)
{
    const Clock::time_point start = Clock::now();
    const auto width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = frame.pixels.data() + static_cast<std::size_t>(y) * width * 4;
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x, in += 4)
            out[x] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    }
    cairo_surface_mark_dirty(image);
    // The printout's: 124 pixels free on each side, the picture scaled to the printable width.
    constexpr double points = 72.0 / 300;
    cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), 2480 * points, 3508 * points);
    cairo_t* cr = cairo_create(pdf);
    cairo_translate(cr, 124 * points, 124 * points);
    cairo_scale(cr, 2232 * points / width, 2232 * points / width);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_surface_destroy(image);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    cairo_surface_destroy(pdf);
    return Ms(Clock::now() - start);
}

// The reference for the parameter list: the same rows as plain lines of text, `perPage` to a
// page, in a cairo PDF file. Milliseconds per page.
double PlainPdfPageMs(const std::vector<Tiller::Print::ParameterRow>& rows, std::size_t perPage,
                      const std::string& file)
{
    const Clock::time_point start = Clock::now();
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 9);
    int pages = 0;
    for (std::size_t i = 0; i < rows.size(); i += perPage) {
        for (std::size_t r = i; r < std::min(rows.size(), i + perPage); ++r) {
            const double y = 40 + 760.0 * static_cast<double>(r - i) / perPage;
            const std::string columns[] = {std::to_string(rows[r].number), rows[r].description,
                                           rows[r].value, rows[r].label};
            const double x[] = {30, 80, 380, 500};
            for (int c = 0; c < 4; ++c) {
                cairo_move_to(cr, x[c], y);
                cairo_show_text(cr, columns[c].c_str());
            }
        }
        cairo_show_page(cr);
        ++pages;
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return Ms(Clock::now() - start) / std::max(1, pages);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("print_bench", argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : aims.Quick() ? 1 : 3;
    Platform::MessageQueue queue;
    const auto window = Bench::OpenHiddenWindow(queue, kWidth, kHeight, "print_bench");
    if (!window)
        return 1;
    Rnd::RendererModelPlatform model(window, Rnd::FrameSettings{}, true, false);
    Rnd::OpenGLGraphicsWrapper& gfx = *model.Wrapper();
    CGUI gui(0, 0, kWidth, kHeight);
    gui.SetMinFrameInterval(Platform::Gui::FrameIntervalMs(*window));
    Halyard::Test::FakeRunnerServices services;
    ET::ModelGUI input(services, *window);
    auto* screen = new PanelScreen(&gui);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("print_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // No spooler: the file printer alone.
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    BenchHost host(gfx);
    for (uint32_t i = 0; i < 2000; ++i)
        host.parameters.push_back({true, i + 1, "Parameter " + std::to_string(i + 1),
                                   std::to_string(i * 7), "mm", nullptr});
    Tiller::Print::PrinterService printer(host,
                                          Tiller::Print::CreateSystemDestinations(folder.string()));
    printer.OpenDefaultPrinter();
    // As many entries as fill 20 pages: a first printout tells how many a page holds.
    printer.PrintParameterList(true, 1);
    RunLoop(
        gui, *screen, [&] { return printer.IsPrinting(); }, 0);
    const int firstPages = std::max(1, printer.GetLastJobPages());
    const std::size_t perPage = host.parameters.size() / firstPages;
    host.parameters.resize(perPage * 20);
    // The pacing the loop runs at: a second without a job.
    const Loop paced = RunLoop(
        gui, *screen, [] { return false; }, 1);

    std::vector<double> render, plainScreenPage, screenPage, listPage, reportPage, gapRatio,
        idleGap, jobGap, listGap, plainListPage;
    std::vector<int> longestAt;
    uint64_t peakScreen = 0, peakList = 0, peakReport = 0;
    int reportPages = 0;
    int listPages = 0;
    // The high-water mark's rise over the resident memory before the job.
    const auto addedPeak = [](uint64_t resident) {
        const uint64_t mark = StatusBytes("VmHWM:");
        return mark - std::min(resident, mark);
    };
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point r0 = Clock::now();
        screen->ChangeValues();
        gui.Redraw();
        const CGUIImageData frame = gfx.ReadFrame(CGUIRect(0, 0, kWidth, kHeight));
        render.push_back(Ms(Clock::now() - r0));
        plainScreenPage.push_back(PlainPdfPictureMs(frame, (folder / "plain-screen.pdf").string()));

        uint64_t resident = StatusBytes("VmRSS:");
        ResetPeak();
        const Clock::time_point s0 = Clock::now();
        printer.PrintScreen();
        const Loop printed = RunLoop(
            gui, *screen, [&] { return printer.IsPrinting(); }, 0);
        screenPage.push_back(Ms(Clock::now() - s0) / std::max(1, printer.GetLastJobPages()));
        peakScreen = std::max({peakScreen, printed.peakAddedBytes, addedPeak(resident)});

        resident = StatusBytes("VmRSS:");
        ResetPeak();
        const Clock::time_point h0 = Clock::now();
        printer.PrintParameterList(true, 1);
        const Loop list = RunLoop(
            gui, *screen, [&] { return printer.IsPrinting(); }, 0);
        listPages = printer.GetLastJobPages();
        listPage.push_back(Ms(Clock::now() - h0) / std::max(1, listPages));
        peakList = std::max({peakList, list.peakAddedBytes, addedPeak(resident)});
        plainListPage.push_back(
            PlainPdfPageMs(host.parameters, perPage, (folder / "plain.pdf").string()));
        listGap.push_back(list.longestGapMs);

        resident = StatusBytes("VmRSS:");
        ResetPeak();
        const Clock::time_point p0 = Clock::now();
        printer.PrintReport(1);
        const Loop report = RunLoop(
            gui, *screen, [&] { return printer.IsPrinting(); }, 0);
        reportPages = printer.GetLastJobPages();
        reportPage.push_back(Ms(Clock::now() - p0) / std::max(1, reportPages));
        peakReport = std::max({peakReport, report.peakAddedBytes, addedPeak(resident)});

        const Loop idle = RunLoop(
            gui, *screen, [] { return false; }, printed.seconds);
        idleGap.push_back(idle.longestGapMs);
        jobGap.push_back(printed.longestGapMs);
        longestAt.push_back(printed.longestReadThePage ? 1 : 0);
        gapRatio.push_back(printed.longestGapMs / std::max(0.001, idle.longestGapMs));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    const double renderMs = Median(render);
    std::printf("print_bench (%d rounds, medians)\n", rounds);
    std::printf("  GUI loop: a frame at most every %u ms, %.1f ms between two frames without a "
                "job\n",
                gui.GetMinFrameInterval(), Median(paced.frameIntervals));
    std::printf("  render of the 1024x768 screen and read-back: %.2f ms\n", renderMs);
    std::printf("  the same picture as one image with cairo into a PDF file: %.2f ms\n",
                Median(plainScreenPage));
    std::printf("  screen print: %.2f ms per page, ratio %.2f to the plain PDF (aim <= 1.5), %.2f "
                "to the render\n",
                Median(screenPage), Median(screenPage) / Median(plainScreenPage),
                Median(screenPage) / renderMs);
    std::printf("  parameter list (%d pages): %.2f ms per page; the same rows as plain cairo text: "
                "%.2f ms per page\n",
                listPages, Median(listPage), Median(plainListPage));
    std::printf("  GUI loop longest gap: %.2f ms with a job, %.2f ms without, ratio %.2f (aim <= "
                "2)\n",
                Median(jobGap), Median(idleGap), Median(gapRatio));
    // Where a screen print's longest gap lies: in the turn that read the page or in another.
    std::printf("  the longest gap with a job lies in the turn that read the page, per round (1 "
                "yes, 0 no):");
    for (const int read : longestAt)
        std::printf(" %d", read);
    std::printf("\n");
    // A text printout reads nothing on the GUI thread: what its job costs the loop all the same.
    std::printf("  GUI loop longest gap while the parameter list prints: %.2f ms\n",
                Median(listGap));
    std::printf("  peak added memory: screen %.1f MB, parameter list %.1f MB (one page %.1f MB)\n",
                peakScreen / 1048576.0, peakList / 1048576.0, kWidth * kHeight * 4 / 1048576.0);
    std::printf("  report (%d pages of %dx%d, beyond the display): %.2f ms per page, ratio %.2f; "
                "peak added memory %.1f MB (one page %.1f MB)\n",
                reportPages, kReportWidth, kReportHeight, Median(reportPage),
                Median(reportPage) / renderMs, peakReport / 1048576.0,
                kReportWidth * kReportHeight * 4 / 1048576.0);
    // One page of pixels, two bands of a quarter page each and the PDF stream's buffer: about
    // two pages' worth.
    const double page = kWidth * kHeight * 4 / 1048576.0;
    aims.RatioAtMost("screen page", Median(screenPage), Median(plainScreenPage), "ms", 1.5);
    aims.Shown("screen page/render", Median(screenPage), renderMs, "ms");
    aims.RatioAtMost("parameter page", Median(listPage), Median(plainListPage), "ms", 4);
    aims.RatioAtMost("loop gap", Median(jobGap), Median(idleGap), "ms", 2);
    aims.RatioAtMost("screen memory", peakScreen / 1048576.0, page, "MB", 2);
    aims.Shown("parameter memory", peakList / 1048576.0, page, "MB");
    aims.Shown("report memory", peakReport / 1048576.0,
               kReportWidth * kReportHeight * 4 / 1048576.0, "MB");
    return aims.Exit();
}
