// Eight curves of a graph block's ring (1 s samples) drawn through render targets on a
// 1280x800 plot in an offscreen window: one day against thirty days of samples, each with and
// without limit colouring, in one run. Prints the first frame and the median ms per frame of
// frames over unchanged samples and of frames that follow a new sample each (the range moving
// on by a second, as autoscroll does), the points handed to the drawing against the points held,
// and the ratio of the thirty-day frame to the one-day frame; then what the thinning alone costs
// of the frames that draw the same picture.
// Two signals: one that waves at the same pace per sample, so that thirty days fill each column
// with a tall stroke that the one day does not have (a picture that costs more to draw), and one
// that waves at the same pace across the plot, so that both spans draw the same picture and
// their ratio shows what the samples in view cost (the block summaries kept between frames
// keep it near 1).
//
//   trend_bench [frames]      (SDL_VIDEODRIVER=offscreen unless a display is wanted; --quick:
//                              3 frames, one day against three)
#include "Aims.h"

#include <trend/AxisLabelFormat.h>
#include <trend/AxisScale.h>
#include <trend/GraphCurve.h>

#include <graphs/GraphBuffers.h>
#include <graphs/GraphDataSource.h>
#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>

#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>

#include "BenchWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 800;
constexpr std::size_t kCurves = 8;
constexpr uint64_t kStart = 13300000000000ull; // milliseconds since 1601, a whole second

struct Result
{
    double first = 0;
    double ms = 0;
    double following = 0;
    std::size_t drawn = 0;
    std::size_t held = 0;
};

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// With `lines` off the curves thin their samples as for a frame but hand no line to the drawing.
Result Run(Rnd::OpenGLGraphicsWrapper& gfx, uint32_t samples, bool limits, bool samePicture,
           int frames, bool lines = true)
{
    std::vector<Graphs::TagSpec> specs(kCurves);
    for (std::size_t c = 0; c < kCurves; ++c)
        specs[c].tagId = static_cast<uint32_t>(c + 1);
    Graphs::GraphRing ring(samples + 1, specs, true, true);
    std::vector<double> values(kCurves);
    uint32_t next = 0;
    // The same picture: the pace of a day's samples stretched over the span.
    const double pace = samePicture ? 86400.0 / samples : 1.0;
    const auto append = [&] {
        for (std::size_t c = 0; c < kCurves; ++c)
            values[c] = 50 + 40 * std::sin(next * pace * (0.0005 + 0.0002 * c) + c) +
                        (next % 99991 == 0 ? 9 : 0);
        ring.Append(kStart + uint64_t{next} * 1000, values, next == 0);
        ++next;
    };
    while (next < samples)
        append();
    Graphs::GraphTimeSource times(ring, true);
    std::vector<std::unique_ptr<Graphs::GraphTagSource>> sources;
    for (std::size_t c = 0; c < kCurves; ++c)
        sources.push_back(std::make_unique<Graphs::GraphTagSource>(ring, c, nullptr, true));

    const CGUIRect plot(0, 0, kWidth, kHeight);
    Graphs::AxisLabelFormatNumber format(0, "");
    Graphs::AxisSettings xSettings, ySettings;
    xSettings.side = Graphs::AxisSide::X;
    ySettings.side = Graphs::AxisSide::Left;
    Graphs::AxisRange xRange, yRange;
    Graphs::AxisScale x(xSettings, xRange, format), y(ySettings, yRange, format);
    x.SetRangeInArea(static_cast<double>(kStart),
                     static_cast<double>(kStart + uint64_t{samples} * 1000), plot);
    y.SetRangeInArea(0, 100, plot);

    std::vector<std::unique_ptr<Graphs::GraphTargetLineCurve>> curves;
    for (std::size_t c = 0; c < kCurves; ++c) {
        curves.push_back(std::make_unique<Graphs::GraphTargetLineCurve>(plot, 0, x, y, times,
                                                                        *sources[c], nullptr));
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(0x203040 * (c + 1));
        curves.back()->Configure(0xFFFF0000u, colour, 0xFF0000FFu, 1, limits, lines, samples, false,
                                 0, 0, static_cast<int32_t>(c), 255);
    }
    Result result;
    const auto frame = [&] {
        const auto start = std::chrono::steady_clock::now();
        gfx.Clear(0xFFFFFFFFu);
        result.drawn = 0;
        for (std::size_t c = 0; c < kCurves; ++c) {
            curves[c]->Draw(kCurves, static_cast<uint32_t>(c), plot, plot, plot, plot);
            result.drawn += curves[c]->GetPointsDrawn();
        }
        gfx.ReadFrame(CGUIRect(0, 0, 1, 1));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    result.first = frame();
    std::vector<double> still, following;
    for (int f = 0; f < frames; ++f)
        still.push_back(frame());
    for (int f = 0; f < frames; ++f) {
        append();
        x.SetRangeInArea(static_cast<double>(kStart + uint64_t{next - samples} * 1000),
                         static_cast<double>(kStart + uint64_t{next} * 1000), plot);
        following.push_back(frame());
    }
    result.ms = Median(still);
    result.following = Median(following);
    result.held = kCurves * samples;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("trend_bench", argc, argv);
    const int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : aims.Quick() ? 3 : 15;
    Platform::MessageQueue queue;
    const std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window = Bench::OpenHiddenWindow(
        queue, static_cast<int>(kWidth), static_cast<int>(kHeight), "trend_bench");
    if (!window) {
        return 1;
    }
    Rnd::RendererModelPlatform model(window, Rnd::FrameSettings{}, true, false);
    window->Surface()->SetSwapInterval(0);
    Rnd::OpenGLGraphicsWrapper& gfx = *model.Wrapper();

    // --quick: one day against three, to show it still runs.
    const uint32_t spans[2] = {86400, (aims.Quick() ? 3u : 30u) * 86400u};
    for (const bool same : {false, true}) {
        std::printf("%s\n", same ? "the same picture over both spans:"
                                 : "the same pace per sample (thirty days draw tall strokes):");
        std::printf("%-8s %-8s %10s %10s %12s %14s %14s %16s\n", "samples", "limits", "first ms",
                    "ms/frame", "following", "points drawn", "points held", "per column/curve");
        Result rows[2][2];
        for (int s = 0; s < 2; ++s)
            for (int limits = 0; limits < 2; ++limits) {
                const Result r = Run(gfx, spans[s], limits != 0, same, frames);
                rows[s][limits] = r;
                std::printf("%-8s %-8s %10.2f %10.2f %12.2f %14zu %14zu %16.2f\n",
                            s == 0 ? "1 day" : "30 days", limits ? "on" : "off", r.first, r.ms,
                            r.following, r.drawn, r.held,
                            static_cast<double>(r.drawn) / kCurves / kWidth);
            }
        std::printf("30 days / 1 day: %.2f without limit colouring, %.2f with it; following a new "
                    "sample: %.2f, %.2f; first frame: %.2f, %.2f\n\n",
                    rows[1][0].ms / rows[0][0].ms, rows[1][1].ms / rows[0][1].ms,
                    rows[1][0].following / rows[0][0].following,
                    rows[1][1].following / rows[0][1].following,
                    rows[1][0].first / rows[0][0].first, rows[1][1].first / rows[0][1].first);
    }
    // What the thinning alone costs of the frames above that draw the same picture: both spans
    // hand the drawing the same number of points in one line per curve, so what the thirty
    // days take more than the one day is spent here, not in the driver.
    std::printf("thinning alone, the same picture (no line drawn):\n%-8s %12s\n", "samples",
                "following");
    double thinning[2] = {};
    for (int s = 0; s < 2; ++s) {
        thinning[s] = Run(gfx, spans[s], false, true, frames, false).following;
        std::printf("%-8s %12.2f\n", s == 0 ? "1 day" : "30 days", thinning[s]);
    }
    std::printf("30 days / 1 day: %.2f; 30 days - 1 day: %.2f ms\n", thinning[1] / thinning[0],
                thinning[1] - thinning[0]);
    aims.Shown("thinning 30 days", thinning[1], thinning[0], "ms");
    return aims.Exit();
}
