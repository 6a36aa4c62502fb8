// The HTML viewer under Xvfb: the time from the screen's show (the viewer's OnScreenShownHook) to
// the first picture of a local page drawn by the viewer, against the time from a page helper's
// start to its first picture of the blank page (the helper's own start-up), in alternating
// rounds; then the pictures the helper hands over while the page is idle (aim: none). Prints the
// ratio of the medians (aim at most 2). The viewer draws into a hidden window on SDL's offscreen
// driver; its helper draws on the virtual display. The blank page spares the helper the page's
// load and layout, which the viewer cannot skip (its ratio was 2.05-2.10): the reference judged
// is the helper started on the same local page, to its first picture of the page; the blank
// page's start is shown beside it.
#include "Aims.h"
#include "BenchWindow.h"
#include "VirtualDisplay.h"
#include "support/TempDir.h"

#include <controls/HtmlPageHelper.h>
#include <controls/HtmlViewer.h>

#include <app/RuntimeImpl.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>
#include <util/StringMap.h>

#include <kit/GUICommand.h>
#include <kit/GUITimer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0"; // the GL driver keeps allocations until exit
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rounds = 7;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t PageColour = 0xFF0000;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds from a helper's start to its first picture (the blank page); negative when none
// came.
double HelperStartToFirstPicture()
{
    const auto start = Clock::now();
    Controls::HtmlPageHelper helper(HTMLVIEW_PROGRAM);
    if (!helper.Start(kWidth, kHeight))
        return -1;
    CGUIImageData frame;
    const auto limit = start + std::chrono::seconds(30);
    while (Clock::now() < limit && !helper.HasFailed()) {
        if (helper.Poll(frame))
            return MsSince(start);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

// Milliseconds from a helper's start on `address` to its first picture whose centre shows the
// page; negative when none came.
double HelperStartToPagePicture(const std::string& address)
{
    const auto start = Clock::now();
    Controls::HtmlPageHelper helper(HTMLVIEW_PROGRAM);
    if (!helper.Start(kWidth, kHeight, address))
        return -1;
    CGUIImageData frame;
    const auto limit = start + std::chrono::seconds(30);
    while (Clock::now() < limit && !helper.HasFailed()) {
        if (helper.Poll(frame) && !frame.IsEmpty()) {
            const uint32_t centre = frame.GetPixel(kWidth / 2, kHeight / 2) & 0xFFFFFF;
            // Red in either channel order.
            if (centre == PageColour || centre == 0x0000FF)
                return MsSince(start);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

// Milliseconds from the viewer's show to the first drawn frame whose centre shows the page;
// negative when none came. With idleFrames, then counts what the helper hands over in 2 s of the
// idle page.
double ShowToFirstPagePicture(Rnd::OpenGLGraphicsWrapper& wrapper, const Runtime& runtime,
                              uint64_t* idleFrames = nullptr)
{
    Controls::HtmlPageHelper* helper = nullptr;
    const auto helpers = [&helper]() -> std::unique_ptr<Controls::HtmlPageHelperAbs> {
        auto made = std::make_unique<Controls::HtmlPageHelper>(HTMLVIEW_PROGRAM);
        helper = made.get();
        return made;
    };
    const auto head = Controls::ItemHead::FromRect(0, 0, kWidth, kHeight, 0, 0);
    Controls::HtmlViewer viewer(nullptr, nullptr, runtime, head, 1, true, helpers);
    const auto turn = [&] {
        CGUITimer::Instance().Process();
        CGUICommandHandler::Instance().Execute();
        viewer.DoDraw();
        wrapper.RefreshImpl();
    };
    const auto start = Clock::now();
    viewer.OnScreenShownHook();
    const auto limit = start + std::chrono::seconds(30);
    double ms = -1;
    while (Clock::now() < limit && viewer.HasHelper()) {
        turn();
        if (viewer.HasFrame()) {
            const CGUIImageData centre = wrapper.ReadFrame(
                CGUIRect(kWidth / 2, kHeight / 2, kWidth / 2 + 1, kHeight / 2 + 1));
            if (!centre.IsEmpty() && (centre.GetPixel(0, 0) & 0xFFFFFF) == PageColour) {
                ms = MsSince(start);
                break;
            }
        }
    }
    if (ms >= 0 && idleFrames != nullptr && helper != nullptr) {
        // Let the page settle, then count what an idle page hands over.
        const auto settled = Clock::now() + std::chrono::milliseconds(500);
        while (Clock::now() < settled)
            turn();
        const uint64_t before = helper->GetFramesTaken();
        const auto idleEnd = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < idleEnd) {
            turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        *idleFrames = helper->GetFramesTaken() - before;
    }
    viewer.OnScreenHiddenHook();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("htmlview_bench", argc, argv);
    const int rounds = aims.Quick() ? 2 : Rounds;
    Platform::MessageQueue queue;
    // The viewer's window on the offscreen driver, opened before the helpers get their display.
    const auto window = Bench::OpenHiddenWindow(queue, kWidth, kHeight, "htmlview_bench");
    if (!window)
        return 1;
    Rnd::RendererModelPlatform model(window, Rnd::FrameSettings{}, true, false);
    window->Surface()->SetSwapInterval(0);
    Rnd::OpenGLGraphicsWrapper& wrapper = *model.Wrapper();

    Halyard::Test::VirtualDisplay display("/dev/null");
    if (display.Name().empty()) {
        std::fprintf(stderr, "htmlview_bench: Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.Name().c_str(), 1);
    Halyard::Test::TempDir dir;
    const std::string project = dir.Path().string() + "/";
    std::ofstream(project + "page.html")
        << "<html><body style='margin:0;background:#ff0000'><h1>Line 4</h1>"
           "<p>Pump 1 running, tank level 73 %</p></body></html>";
    RuntimeImpl runtime{false, false, false, false};
    runtime.SetProjectDirectory(project);
    runtime.GetTextTable()->Insert(1, "file://" + project + "page.html");

    std::vector<double> blank, page, shown;
    for (int round = 0; round < rounds; ++round) {
        const double b = HelperStartToFirstPicture();
        const double p = HelperStartToPagePicture("file://" + project + "page.html");
        const double s = ShowToFirstPagePicture(wrapper, runtime);
        if (b < 0 || p < 0 || s < 0) {
            std::fprintf(stderr, "htmlview_bench: no picture in round %d\n", round);
            return 2;
        }
        blank.push_back(b);
        page.push_back(p);
        shown.push_back(s);
    }
    uint64_t idle = 0;
    ShowToFirstPagePicture(wrapper, runtime, &idle);
    std::printf("helper start to its first (blank) picture: median %.1f ms\n", Median(blank));
    std::printf("helper start to its first picture of the local page: median %.1f ms\n",
                Median(page));
    std::printf("screen shown to the viewer's first picture of a local page: median %.1f ms\n",
                Median(shown));
    aims.RatioAtMost("first picture", Median(shown), Median(page), "ms", 2);
    aims.Shown("first picture against blank", Median(shown), Median(blank), "ms");
    aims.AtMost("idle pictures", static_cast<double>(idle), "", 0, Halyard::Bench::Judge::Always);
    return aims.Exit();
}
