// Prints the resume time of a full 30-day file (aim: below 1 s) and the longest time the GUI
// thread spends in one step while the worker exports it (aim: below one 16 ms frame).
#include <graphs/GraphBlock.h>

#include <support/FakeGraphHost.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    constexpr std::uint32_t Samples = 30 * 24 * 3600;
    std::string directory = argc > 1 ? argv[1] : "/tmp/graph_bench";
    std::filesystem::remove_all(directory);
    Halyard::Test::FakeGraphHost host;
    Graphs::GraphBlockDefinition definition;
    definition.id = 1;
    definition.samples = Samples;
    definition.period = 1;
    definition.optionsB = 0x01 | 0x20 | 0x40;
    for (std::uint32_t t = 0; t < 8; ++t) {
        host.AddTag<float>(t + 1, float(t));
        host.texts[100 + t] = "Tag" + std::to_string(t);
        definition.tags.push_back({t + 1, 100 + t});
    }
    host.texts[7] = "Bench";
    definition.templateText = 7;

    {
        Graphs::GraphBlock block(host, definition, 0, false);
        block.InitFiles(directory);
        // Fill the file as a 30-day run would, without waiting 30 days.
        Graphs::TdbFile& file = *block.File();
        std::vector<float> values(8, 1.25f);
        std::uint64_t start = 13'442'155'200'000;
        for (std::uint32_t i = 0; i < Samples; ++i) {
            file.Append(i, start + i * 1000ull, values, i + 1, 0);
        }
    }
    host.running[0] = false;
    Graphs::GraphBlock block(host, definition, 0, false);
    auto begin = Clock::now();
    block.InitFiles(directory);
    std::printf("resume of %u samples: %.1f ms (aim below 1000 ms), %u held\n", Samples,
                Ms(Clock::now() - begin), block.Live().Count());

    block.StartThread();
    block.StartStop(true);
    Clock::duration longest{};
    begin = Clock::now();
    block.StartStop(false); // the export runs on the worker
    longest = Clock::now() - begin;
    // The GUI thread goes on reading the ring while the worker exports.
    auto exportStart = Clock::now();
    while (!std::filesystem::exists(directory + "/Bench.GDB")) {
        auto step = Clock::now();
        for (std::uint32_t i = 0; i < 2000; ++i) {
            (void)block.Live().TimeAt(i);
        }
        longest = std::max(longest, Clock::now() - step);
    }
    std::printf("export: %.1f ms on the worker; longest GUI step %.3f ms (aim below 16 ms)\n",
                Ms(Clock::now() - exportStart), Ms(longest));
    block.StopThread();
    std::filesystem::remove_all(directory);
    return 0;
}
