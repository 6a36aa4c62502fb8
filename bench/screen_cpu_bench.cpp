// halyard on the demo project on a virtual display of its own against the libmodbus test server:
// the share of one core the program takes and the frames it presents per second, side by side,
//   (a) on the start screen while no value changes (aim: below 2 % of a core),
//   (b) on the start screen with three values changing (aim: below 10 %): the server changes them
//       ten times a second, the screen shows them at the demo tags' read cycle of 1 s (a
//       project's timed read cycles are whole seconds), so the rate is printed as measured, the
//       frames presented a second,
//   (c) on the trend screen, whose graph takes a sample a second (aim: below 10 %).
// The aims are shares of one core, the bound a panel's other work must be left; (b) and (c) are
// shown beside the still screen (a) as their reference. The CPU time is the scheduler's count of
// the program's threads, to the nanosecond: clock ticks of 10 ms gave 2-5 ticks in 5 s.
// The frames are counted by a preloaded wrapper of SDL_GL_SwapWindow (frame_counter.c).
//
//   screen_cpu_bench [seconds]      (default 5 s measured per screen after 3 s to settle,
//                                    --quick 1 s after 1 s)
#include "Aims.h"
#include "DemoProjectCopy.h"
#include "ProcessFigures.h"
#include "ProgramRun.h"
#include "VirtualDisplay.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/ProgramEnvironment.h>
#include <support/SharedWordFile.h>
#include <support/TempDir.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Halyard::Test;
using Halyard::Bench::ProcessCpuSeconds;
using Halyard::Bench::ReadAll;
using Halyard::Bench::Within;
using Clock = std::chrono::steady_clock;

// The demo's trend button, in window coordinates.
constexpr uint32_t TrendButtonX = 250 + 30;
constexpr uint32_t TrendButtonY = 120 + 25;

struct Figures
{
    double coreShare = 0;
    double framesPerSecond = 0;
    bool ok = false;
};

// The window's top left corner on the display.
std::optional<std::pair<long, long>> WindowCorner(VirtualDisplay& display, const TempDir& dir)
{
    std::optional<std::pair<long, long>> corner;
    Within(
        std::chrono::seconds(30),
        [&] {
            const auto found = display.Tool(
                {VirtualDisplay::Xdotool, "search", "--onlyvisible", "--name", "Corvin Runtime"},
                dir.File("search.out"));
            if (!found || found->empty()) {
                return false;
            }
            const auto geometry = display.Tool({VirtualDisplay::Xdotool, "getwindowgeometry",
                                                "--shell", found->substr(0, found->find('\n'))},
                                               dir.File("geometry.out"));
            const auto x = geometry ? LineValue(*geometry, "X") : std::nullopt;
            const auto y = geometry ? LineValue(*geometry, "Y") : std::nullopt;
            if (x && y) {
                corner = std::make_pair(long{*x}, long{*y});
            }
            return corner.has_value();
        },
        std::chrono::milliseconds(100));
    return corner;
}

Figures Measure(VirtualDisplay& display, bool animate, bool trendScreen, double seconds,
                double settle)
{
    Figures figures;
    TempDir dir;
    ServerProcess server(animate ? std::vector<std::string>{"--port", "0", "--animate"}
                                 : std::vector<std::string>{"--port", "0"});
    if (!server.IsReady() ||
        !CopyProject(HALYARD_DEMO_PROJECT, dir.File("project") + "/", server.Port())) {
        std::fprintf(stderr, "screen_cpu_bench: no test server or no demo project\n");
        return figures;
    }
    WriteProgramEnvironment(dir);
    // The counter the preloaded wrapper adds each presented frame to.
    SharedWordFile counter(dir.File("frames"));
    const std::string log = dir.File("halyard.log");
    ProgramRun program(
        HALYARD_PROGRAM,
        {"-project", dir.File("project") + "/", "-debug", "Info", "-dbglogpath", log},
        dir.File("registry.ini"), dir.File("run"), dir.File("output"),
        {"DISPLAY=" + display.Name(), std::string("LD_PRELOAD=") + HALYARD_FRAME_COUNTER,
         "HALYARD_BENCH_FRAME_COUNTER=" + counter.Path(),
         // What the display's libraries keep at exit in a sanitized build.
         std::string("LSAN_OPTIONS=suppressions=") + HALYARD_DISPLAY_LSAN_SUPPRESSIONS});
    const bool started = program.Started() && Within(std::chrono::seconds(60), [&] {
                             return ReadAll(log).find("Start-up finished") != std::string::npos;
                         });
    if (!started) {
        std::fprintf(stderr, "screen_cpu_bench: halyard did not start:\n%s\n",
                     program.Output().c_str());
        return figures;
    }
    if (trendScreen) {
        const auto corner = WindowCorner(display, dir);
        if (!corner || !display.Tool({VirtualDisplay::Xdotool, "mousemove",
                                      std::to_string(corner->first + TrendButtonX),
                                      std::to_string(corner->second + TrendButtonY), "click", "1"},
                                     dir.File("click.out"))) {
            std::fprintf(stderr, "screen_cpu_bench: cannot reach the trend button\n");
            return figures;
        }
        // The program logs the time each screen change took, by the screen's name.
        if (!Within(std::chrono::seconds(30), [&] {
                return ReadAll(log).find("ScreenChangeTime]: Trend") != std::string::npos;
            })) {
            std::fprintf(stderr, "screen_cpu_bench: the trend screen did not come\n");
            return figures;
        }
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const double cpuBefore = ProcessCpuSeconds(program.Pid());
    const std::uint64_t framesBefore = counter.Load();
    const auto begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpu = ProcessCpuSeconds(program.Pid()) - cpuBefore;
    const std::uint64_t frames = counter.Load() - framesBefore;
    figures.coreShare = cpu / elapsed;
    figures.framesPerSecond = static_cast<double>(frames) / elapsed;
    program.Signal(SIGTERM);
    figures.ok = program.Wait() == 0;
    if (!figures.ok) {
        std::fprintf(stderr, "screen_cpu_bench: halyard did not end cleanly:\n%s\n",
                     program.Output().c_str());
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("screen_cpu_bench", argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : aims.Quick() ? 1.0 : 5.0;
    const double settle = aims.Quick() ? 1.0 : 3.0;
    const std::string missing = VirtualDisplay::MissingTool();
    if (!missing.empty()) {
        std::fprintf(stderr, "screen_cpu_bench: %s is not installed\n", missing.c_str());
        return 2;
    }
    // A sanitized build would refuse the preloaded counter ahead of its runtime.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    setenv(
        "ASAN_OPTIONS",
        (std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0").c_str(),
        1);
    TempDir dir;
    VirtualDisplay display(dir.File("xvfb.log"));
    if (display.Name().empty()) {
        std::fprintf(stderr, "screen_cpu_bench: Xvfb did not start\n");
        return 2;
    }
    struct Screen
    {
        const char* what;
        const char* name;
        bool animate, trend;
        double aim;
    };
    const Screen screens[] = {
        {"(a) start screen, no value changing", "still screen", false, false, 0.02},
        {"(b) start screen, 3 values changing", "changing values", true, false, 0.10},
        {"(c) trend screen, a sample a second", "trend screen", false, true, 0.10},
    };
    bool all = true;
    double still = NAN;
    std::printf("screen_cpu_bench (%.0f s per screen)\n", seconds);
    for (const Screen& screen : screens) {
        const Figures figures = Measure(display, screen.animate, screen.trend, seconds, settle);
        all = all && figures.ok;
        std::printf("  %-38s %6.2f %% of a core (aim below %.0f %%), %6.1f frames/s measured\n",
                    screen.what, 100 * figures.coreShare, 100 * screen.aim,
                    figures.framesPerSecond);
        aims.AtMost(screen.name, 100 * figures.coreShare, "% of a core", 100 * screen.aim);
        if (std::isnan(still)) {
            still = figures.coreShare;
        } else {
            aims.Shown(std::string(screen.name) + " against still", 100 * figures.coreShare,
                       100 * still, "% of a core");
        }
        aims.Shown(std::string(screen.name) + " frames", figures.framesPerSecond, NAN, "/s");
    }
    aims.Check("halyard started and ended cleanly each time", all);
    return aims.Exit();
}
