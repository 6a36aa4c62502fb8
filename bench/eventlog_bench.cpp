// Tag changes of 8 threads through the log server and its writer into real files, side by side
// with the same changes each writing its line to a plain file (stdio, one shared FILE) in the same
// folder; then the alarm flood: 2,000 records a second from one thread while the one-second tick
// writes. Prints records written per second and the longest time a caller spent in a logging call
// (its wait for the queue lock included). The logged changes are shown against the plain file's
// (the log server writes more: UTF-16 lines with the date and time, files in turn). Aim: no call
// of the flood takes 1 ms: a caller never waits for the disk, whose write cycles take from a
// millisecond to most of a second on a shared disk (the longest cycle is shown, not divided by:
// it measures the disk, not the log).
#include "Aims.h"

#include <eventlog/HalyardLogServer.h>

#include <app/RuntimeImpl.h>
#include <project/TagNameTable.h>
#include <tags/NumericValue.h>
#include <tags/ValueManager.h>
#include <util/StringMap.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Threads = 8;
constexpr int ChangesPerThread = 20000;
constexpr int FloodRate = 2000;
constexpr int FloodSeconds = 3;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Run
{
    double seconds = 0;
    int64_t longestCallNs = 0;
};

// `plain`: each change also writes its line ("<time>\t<tag>\t<value>") to this file, as a
// program without the log server would.
Run ChangeTags(std::vector<Tag::NumericValueImpl<int32_t>*>& tags, std::FILE* plain = nullptr)
{
    std::atomic<int64_t> longest{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            int64_t mine = 0;
            Tag::NumericValueImpl<int32_t>& tag = *tags[static_cast<std::size_t>(t)];
            for (int n = 1; n <= ChangesPerThread; ++n) {
                const auto before = Clock::now();
                tag.Set(int32_t{tag.Get() + 1});
                if (plain != nullptr) {
                    std::fprintf(plain, "%lld\tTag%d\t%d\n",
                                 static_cast<long long>(before.time_since_epoch().count()), t,
                                 tag.Get());
                }
                mine = std::max<int64_t>(mine, (Clock::now() - before).count());
            }
            int64_t seen = longest.load();
            while (mine > seen && !longest.compare_exchange_weak(seen, mine)) {
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return {Seconds(Clock::now() - start), longest.load()};
}

uint64_t DirectoryBytes(const std::string& directory)
{
    uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        bytes += entry.file_size();
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("eventlog_bench", argc, argv);
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("eventlog_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "project" / "data");
    RuntimeImpl runtime(false, false, false, false);
    runtime.SetProjectDirectory((root / "project").string() + "/");
    runtime.CreatePath((root / "rtdata").string() + "/");
    runtime.SetProjectName("bench");
    runtime.GetTextTable()->Insert(1, "logs");
    runtime.SetUserLoggerDirectoryTextId(1);
    runtime.SetUserLoggerEnabled(1);
    runtime.SetUserLoggerRecordsPerFile(50000);
    runtime.SetUserLoggerFileCount(100);

    Tag::ValueManager* pool = Tag::ValueManager::Instance();
    pool->AddBucket(0, Threads);
    std::vector<Tag::NumericValueImpl<int32_t>*> tags;
    for (int t = 0; t < Threads; ++t) {
        const uint32_t text = 100 + static_cast<uint32_t>(t);
        runtime.GetTextTable()->Insert(text, "Tag" + std::to_string(t));
        runtime.GetTagNameTable().Add({0, static_cast<int32_t>(text), 0xFFFFFFFF});
        auto value = std::make_unique<Tag::NumericValueImpl<int32_t>>(0);
        value->SetDefinition(0, static_cast<uint32_t>(t), false, true, false);
        tags.push_back(value.get());
        pool->SetValue(static_cast<uint32_t>(t), Tag::Value::OwnedPtr(value.release()));
    }

    std::filesystem::create_directories(root / "plain");
    std::FILE* plainFile = std::fopen((root / "plain" / "changes.txt").c_str(), "w");
    if (plainFile == nullptr) {
        std::fprintf(stderr, "eventlog_bench: no plain file\n");
        return 2;
    }
    const auto plainStart = Clock::now();
    const Run reference = ChangeTags(tags, plainFile);
    std::fclose(plainFile);
    const Run plain{Seconds(Clock::now() - plainStart), reference.longestCallNs};

    HalyardLogServer::CreateWithDefaultPrefix(runtime);
    HalyardLogServer& server = *HalyardLogServer::Instance();
    server.Init();
    EventLog::UserLogger& logger = *server.GetUserLogger();
    const uint64_t acceptedBefore = logger.GetAcceptedCount();
    const auto logStart = Clock::now();
    const Run logged = ChangeTags(tags);
    server.Flush(true);
    server.WaitForWriter();
    const double loggedSeconds = Seconds(Clock::now() - logStart);
    const uint64_t written = logger.GetAcceptedCount() - acceptedBefore;

    // The flood: one thread at 2,000 records a second, the tick writing once a second.
    std::atomic<bool> flooding{true};
    int64_t longestFloodNs = 0;
    std::thread flood([&] {
        const auto start = Clock::now();
        for (int n = 0; n < FloodRate * FloodSeconds; ++n) {
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds(n * 1000000LL / FloodRate));
            const auto before = Clock::now();
            server.LogText("alarm " + std::to_string(n));
            longestFloodNs = std::max<int64_t>(longestFloodNs, (Clock::now() - before).count());
        }
        flooding = false;
    });
    int64_t longestCycleNs = 0;
    while (flooding.load()) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto before = Clock::now();
        server.Flush(true);
        server.WaitForWriter();
        longestCycleNs = std::max<int64_t>(longestCycleNs, (Clock::now() - before).count());
    }
    flood.join();
    server.LogShutDown(true);
    const uint64_t bytes = DirectoryBytes((root / "rtdata" / "logs").string());
    HalyardLogServer::Destroy();
    std::filesystem::remove_all(root);

    const double changes = static_cast<double>(Threads) * ChangesPerThread;
    std::printf("tag changes, %d threads x %d\n", Threads, ChangesPerThread);
    std::printf("  to a plain file:    %10.0f changes/s, longest call %8.1f us\n",
                changes / plain.seconds, static_cast<double>(plain.longestCallNs) / 1e3);
    std::printf("  with log server:    %10.0f changes/s, longest call %8.1f us\n",
                changes / logged.seconds, static_cast<double>(logged.longestCallNs) / 1e3);
    std::printf("  records written:    %10.0f records/s (%llu records, files included)\n",
                static_cast<double>(written) / loggedSeconds,
                static_cast<unsigned long long>(written));
    std::printf("  ratio logged/plain time: %.2f\n", loggedSeconds / plain.seconds);
    std::printf("alarm flood, %d records/s for %d s\n", FloodRate, FloodSeconds);
    std::printf("  longest logging call %8.1f us, longest write cycle %8.1f us\n",
                static_cast<double>(longestFloodNs) / 1e3,
                static_cast<double>(longestCycleNs) / 1e3);
    std::printf("  log bytes on disk: %llu\n", static_cast<unsigned long long>(bytes));
    aims.Shown("logged changes", loggedSeconds, plain.seconds, "s");
    aims.AtMost("flood call", static_cast<double>(longestFloodNs) / 1e3, "us", 1000);
    aims.Check("every change written", written >= static_cast<uint64_t>(changes));
    return aims.Exit();
}
