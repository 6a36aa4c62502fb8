// Prints the resume time of a full 30-day file (aim: below 1 s, the bound of a start the
// operator waits for), beside the plain read of the same file's bytes as its reference; the
// resume after an interruption against the one after a stop (aim: at most half again); and the
// longest time the GUI thread spends in one step while the worker exports the file (aim: below
// one 16 ms frame), beside the same step while nothing exports. --quick: one day's file.
#include "Aims.h"

#include <graphs/GraphBlock.h>

#include <support/FakeGraphHost.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

// Milliseconds to read the folder's files whole, as plain bytes.
double PlainReadMs(const std::string& directory)
{
    const auto start = Clock::now();
    std::vector<char> buffer(1 << 20);
    std::size_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0) {
            bytes += static_cast<std::size_t>(in.gcount());
        }
    }
    const double ms = Ms(Clock::now() - start);
    std::printf("plain read of the files: %zu bytes in %.1f ms\n", bytes, ms);
    return ms;
}

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("graph_bench", argc, argv);
    // --quick: one day's samples; the aims hold for the full 30 days only.
    const std::uint32_t Samples = (aims.Quick() ? 1 : 30) * 24 * 3600;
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
    // A restart after the runtime ended with the block running (SIGTERM keeps the state), side
    // by side with one after a stop: the interrupted run's archive must not hold up the start.
    const auto resume = [&](bool running, const char* what) {
        host.running[0] = running;
        auto started = Clock::now();
        auto restarted = std::make_unique<Graphs::GraphBlock>(host, definition, 0, false);
        restarted->InitFiles(directory);
        const double startMs = Ms(Clock::now() - started);
        restarted->StartThread();
        // The worker's first job is the archive of the interrupted run, before any sample.
        restarted->Post(Graphs::GraphBlock::EndThread);
        restarted->StopThread();
        const double workerMs = Ms(Clock::now() - started) - startMs;
        std::size_t archives = 0;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            archives += entry.path().extension() == ".GDB";
        std::printf("start %-22s resume of %u samples: %7.1f ms (aim below 1000 ms), %u held; "
                    "worker %7.1f ms; archives %zu\n",
                    what, Samples, startMs, restarted->Live().Count(), workerMs, archives);
        return startMs;
    };
    const double plainMs = PlainReadMs(directory);
    const double stopped = resume(false, "after a stop:");
    const double interrupted = resume(true, "after an interruption:");
    const double again = resume(true, "interrupted again:");
    std::printf("start after an interruption / after a stop: %.2f (aim about 1)\n",
                interrupted / stopped);
    std::filesystem::remove(directory + "/Bench.GDB");

    host.running[0] = false;
    Graphs::GraphBlock block(host, definition, 0, false);
    block.InitFiles(directory);
    // The reference: the same steps while the worker has nothing to do.
    Clock::duration idleLongest{};
    for (int steps = 0; steps < 200; ++steps) {
        auto step = Clock::now();
        for (std::uint32_t i = 0; i < 2000; ++i) {
            (void)block.Live().TimeAt(i);
        }
        idleLongest = std::max(idleLongest, Clock::now() - step);
    }
    block.StartThread();
    block.StartStop(true);
    Clock::duration longest{};
    auto begin = Clock::now();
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
    aims.AtMost("resume", std::max({stopped, interrupted, again}), "ms", 1000);
    aims.Shown("resume against a plain read", stopped, plainMs, "ms");
    aims.RatioAtMost("resume interrupted", interrupted, stopped, "ms", 1.5);
    aims.AtMost("gui step", Ms(longest), "ms", 16);
    aims.Shown("gui step against idle", Ms(longest), Ms(idleLongest), "ms");
    return aims.Exit();
}
