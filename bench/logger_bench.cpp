// Cost of a log call: suppressed by the level or the white list (no formatting, no lock) and
// written to a file in each flush mode, from one thread and from eight at once. The reference
// rows beside them are a bare relaxed atomic read and the formatting a suppressed call saves.
#include <logger/Filter.h>
#include <logger/Logger.h>
#include <logger/OutputPolicy.h>

#include "GoogleAims.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

namespace {

namespace Log = kc::Logger::Log;
using kc::Logger::Filter;
using kc::Logger::LineLogger;
using kc::Logger::OutputPolicy::Dynamic;

// The log files live in a directory of this run, removed with them when the program ends.
std::string LogFile()
{
    struct Directory
    {
        Directory()
            : path((std::filesystem::temp_directory_path() / "logger_bench.XXXXXX").string())
        {
            if (mkdtemp(path.data()) == nullptr) {
                std::abort();
            }
        }
        ~Directory()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Directory directory;
    return directory.path + "/bench.log";
}

void OpenFile(const std::string& suffix)
{
    Filter::ClearWhiteList();
    LineLogger::SetReportingLevel(Log::Info);
    if (!Dynamic::Set(LogFile() + suffix)) {
        std::abort();
    }
}

void SetUpSuppressed(const benchmark::State&)
{
    OpenFile("");
}

void SetUpWhiteList(const benchmark::State&)
{
    OpenFile("");
    for (const char* channel : {"Setup", "Comm", "SC", "Alarm", "Application"}) {
        Filter::AddWhiteListFilter(channel);
    }
}

void TearDownAll(const benchmark::State&)
{
    Dynamic::Close();
    Filter::ClearWhiteList();
    std::filesystem::remove(LogFile());
}

std::atomic<int> g_Reference{3};

void BM_ReferenceRelaxedLoad(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_Reference.load(std::memory_order_relaxed));
    }
}

void BM_ReferenceFormatting(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        std::ostringstream line;
        line << "value " << ++i << " of " << 1.25 << " in "
             << "WebVisu" << '\n';
        benchmark::DoNotOptimize(line.str());
    }
}

void BM_SuppressedBelowLevel(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        KC_LOG(Log::Debug4, "WebVisu") << "value " << ++i << " of " << 1.25 << '\n';
        benchmark::ClobberMemory();
    }
}

void BM_SuppressedByWhiteList(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        KC_LOG(Log::Error, "WebVisu") << "value " << ++i << " of " << 1.25 << '\n';
        benchmark::ClobberMemory();
    }
}

// The slow road of the white list: a name that only a comparison can turn away.
void BM_SuppressedByWhiteListSamePrefix(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        KC_LOG(Log::Error, "Setups") << "value " << ++i << " of " << 1.25 << '\n';
        benchmark::ClobberMemory();
    }
}

void BM_WrittenLine(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        KC_LOG(Log::Info, "WebVisu") << "value " << ++i << " of " << 1.25 << '\n';
    }
    state.SetItemsProcessed(state.iterations());
}

void SetUpFlushEveryLine(const benchmark::State&)
{
    OpenFile("");
}
void SetUpUnbuffered(const benchmark::State&)
{
    OpenFile(":w:0");
}
void SetUpBuffered(const benchmark::State&)
{
    OpenFile(":w:65536");
}

} // namespace

BENCHMARK(BM_ReferenceRelaxedLoad)->Threads(1)->Threads(8);
BENCHMARK(BM_ReferenceFormatting)->Threads(1)->Threads(8);
BENCHMARK(BM_SuppressedBelowLevel)
    ->Setup(SetUpSuppressed)
    ->Teardown(TearDownAll)
    ->Threads(1)
    ->Threads(8);
BENCHMARK(BM_SuppressedByWhiteList)
    ->Setup(SetUpWhiteList)
    ->Teardown(TearDownAll)
    ->Threads(1)
    ->Threads(8);
BENCHMARK(BM_SuppressedByWhiteListSamePrefix)
    ->Setup(SetUpWhiteList)
    ->Teardown(TearDownAll)
    ->Threads(1)
    ->Threads(8);
BENCHMARK(BM_WrittenLine)
    ->Name("BM_WrittenLine/flush_every_line")
    ->Setup(SetUpFlushEveryLine)
    ->Teardown(TearDownAll)
    ->Threads(1)
    ->Threads(8);
BENCHMARK(BM_WrittenLine)
    ->Name("BM_WrittenLine/unbuffered")
    ->Setup(SetUpUnbuffered)
    ->Teardown(TearDownAll)
    ->Threads(1)
    ->Threads(8);
BENCHMARK(BM_WrittenLine)
    ->Name("BM_WrittenLine/buffered_64k")
    ->Setup(SetUpBuffered)
    ->Teardown(TearDownAll)
    ->Threads(1)
    ->Threads(8);

// Aim: a suppressed call, also by the white list's slow road, costs at most a quarter of the
// formatting it saves (it reads the level and returns); a written line is shown beside the
// formatting alone.
int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("logger_bench", argc, argv);
    auto times = Halyard::Bench::RunCases(aims, argc, argv);
    aims.Check("every case ran", times.size() == 16);
    for (const char* threads : {"/threads:1", "/threads:8"}) {
        const std::string suffix = threads;
        const double formatting = times["BM_ReferenceFormatting" + suffix].real;
        const std::string label = suffix == "/threads:1" ? "" : " 8 threads";
        aims.RatioAtMost("below level" + label, times["BM_SuppressedBelowLevel" + suffix].real,
                         formatting, "ns", 0.25);
        aims.RatioAtMost("white list" + label, times["BM_SuppressedByWhiteList" + suffix].real,
                         formatting, "ns", 0.25);
        aims.RatioAtMost("white list prefix" + label,
                         times["BM_SuppressedByWhiteListSamePrefix" + suffix].real, formatting,
                         "ns", 0.25);
        aims.Shown("written buffered" + label, times["BM_WrittenLine/buffered_64k" + suffix].real,
                   formatting, "ns");
    }
    return aims.Exit();
}
