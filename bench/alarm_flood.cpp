// The alarm flood: 1,000 alarm tags (half persistent, half with a value tag, all logged), a
// history full in both quotas of 10,000, the history memory in real region files, the event log
// and a window in history view; a thread makes the transitions in 5 s as a communication does
// while the GUI thread's loop runs headless. Prints transitions per second, the longest gap
// between two loop turns and the worst delay from a transition to the completed sync of its
// ring entry; then reads the event log files and the ring back and fails on any transition
// that is missing from the log, and on any persistent one missing from the ring or out of
// order. The ring keeps what its blocks hold: once the flood wraps it, the newest transitions
// that fit in all blocks but the one erased ahead of the writer are the ones checked. Without an
// argument it runs two rounds, 10,000 and 50,000 transitions, each in a process of its own
// (--quick: one round of 2,000). Aims: the GUI loop's longest gap below 50 ms (100 ms above
// 10,000 transitions), the physical bound of a loop that must not stall a frame for long, and
// the worst sync of a ring entry below 100 ms.
#include "Aims.h"

#include <alarmservice/FactoryHalyard.h>
#include <alarmservice/ServiceHalyard.h>

#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>
#include <alarms/History.h>
#include <eventlog/HalyardLogServer.h>

#include <support/RecordingAlarmWindow.h>

#include <app/Hwapi.h>
#include <app/RuntimeImpl.h>
#include <services/TaskQueue.h>
#include <tags/AlarmValue.h>
#include <tags/NumericValue.h>
#include <tags/ValueManager.h>
#include <util/StringMap.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t Alarms = 1000;
constexpr std::uint32_t ValueTagBase = 1000;
constexpr std::uint32_t HistorySize = 10000;
constexpr int DefaultTransitions = 10000;
constexpr int FloodSeconds = 5;
const char* const FloodMark = "the flood starts";

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string AlarmText(std::uint32_t id)
{
    return "Alarm " + std::to_string(id) + ";";
}

// The ASCII text of the UTF-16LE log files of the folder, in name order.
std::string LogText(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".CSV") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::string text;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += bytes[i + 1] == 0 ? bytes[i] : '?';
        }
    }
    return text;
}

// Each alarm's state texts in the order the log holds them.
std::map<std::uint32_t, std::vector<std::string>> LoggedStates(const std::string& text)
{
    std::map<std::uint32_t, std::vector<std::string>> states;
    std::istringstream lines(text.substr(std::min(text.size(), text.find(FloodMark))));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("\tAlarm ");
        const std::size_t end = line.find(';', at);
        if (at == std::string::npos || end == std::string::npos) {
            continue;
        }
        const std::uint32_t id = static_cast<std::uint32_t>(std::stoul(line.substr(at + 7)));
        // "<name>\t\t<state>\t<text>": the state is the column before the text.
        const std::size_t stateStart = line.rfind('\t', at - 1);
        states[id].push_back(line.substr(stateStart + 1, at - stateStart - 1));
    }
    return states;
}

// The alarm ids of the ring's entries in ring order, from the oldest on (records only).
std::vector<std::uint32_t> RingIds(Alarm::FlashHistory& ring)
{
    std::ostringstream out;
    ring.Describe(out);
    std::vector<std::uint32_t> ids;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("  id ");
        if (at == std::string::npos || line.find("erased") != std::string::npos ||
            line.find("continuation") != std::string::npos) {
            continue;
        }
        ids.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(at + 5))));
    }
    return ids;
}

// Runs this program once per round, each with its number of transitions and the options given
// (--quick, and the --aim options whose line is the round's); the worst exit code of the rounds.
int RunRounds(const char* self, const std::vector<std::string>& options, bool quick)
{
    int worst = 0;
    const std::vector<std::string> rounds =
        quick ? std::vector<std::string>{"2000"} : std::vector<std::string>{"10000", "50000"};
    for (const std::string& transitions : rounds) {
        std::printf("round of %s transitions\n", transitions.c_str());
        std::fflush(stdout);
        std::vector<std::string> passed{self, transitions};
        for (std::size_t i = 0; i < options.size(); ++i) {
            std::string aim;
            if (options[i] == "--aim" && i + 1 < options.size()) {
                aim = options[++i];
            } else if (options[i].rfind("--aim=", 0) == 0) {
                aim = options[i].substr(6);
            } else {
                passed.push_back(options[i]);
                continue;
            }
            const std::string name = aim.substr(0, aim.find('='));
            const std::string size = " " + transitions;
            if (name.size() > size.size() &&
                name.compare(name.size() - size.size(), size.size(), size) == 0) {
                passed.push_back("--aim=" + aim);
            }
        }
        std::vector<char*> argv;
        for (std::string& arg : passed) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
            worst = 2;
        } else {
            worst = std::max(worst, WEXITSTATUS(status));
        }
    }
    return worst;
}

} // namespace

// alarm_flood [transitions]: one round of at most 1,000,000, always within 5 s; without an
// argument the rounds of 10,000 and 50,000.
int main(int argc, char** argv)
{
    const std::vector<std::string> options(argv + 1, argv + argc);
    Halyard::Bench::Aims aims("alarm_flood", argc, argv);
    if (argc < 2) {
        return RunRounds(argv[0], options, aims.Quick());
    }
    const int Transitions = std::clamp(std::atoi(argv[1]), 1, 1000000);
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("alarm_flood_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "project" / "data");
    Hwapi::NvmSetEmulationPath((root / "nvm").string());
    RuntimeImpl runtime(false, false, false, false);
    runtime.SetProjectDirectory((root / "project").string() + "/");
    runtime.CreatePath((root / "rtdata").string() + "/");
    runtime.SetProjectName("flood");
    runtime.GetTextTable()->Insert(1, "logs");
    runtime.SetUserLoggerDirectoryTextId(1);
    runtime.SetUserLoggerEnabled(1);
    runtime.SetUserLoggerRecordsPerFile(50000);
    runtime.SetUserLoggerFileCount(100);
    runtime.SetAlarmServiceSetting(HistorySize);

    Tag::ValueManager* pool = Tag::ValueManager::Instance();
    pool->AddBucket(0, 2 * Alarms);
    std::vector<Tag::AlarmValue*> tags;
    for (std::uint32_t id = 0; id < Alarms; ++id) {
        auto tag = std::make_unique<Tag::AlarmValue>(false);
        tag->alarmOrdinal = static_cast<std::uint16_t>(id);
        tag->alarmRef = 10000 + id;
        tag->alarmFlag0 = true;
        tag->alarmFlag2 = id % 2 == 0;
        if (id % 2 == 1) {
            pool->SetValue(ValueTagBase + id,
                           Tag::Value::OwnedPtr(new Tag::NumericValueImpl<std::int32_t>(7)));
            tag->valueTag = pool->Find(ValueTagBase + id);
        }
        runtime.GetTextTable()->Insert(10000 + id, AlarmText(id));
        tags.push_back(tag.get());
        pool->SetValue(id, Tag::Value::OwnedPtr(tag.release()));
        runtime.CountStatus(1);
    }
    runtime.SetFirstOfStatus(1, 0);

    HalyardLogServer::CreateWithDefaultPrefix(runtime);
    HalyardLogServer& server = *HalyardLogServer::Instance();
    server.Init();
    Alarm::FactoryHalyard factory;
    Alarm::SetUpAlarmSink(runtime, factory);
    auto& service = dynamic_cast<Alarm::ServiceHalyard&>(*runtime.GetAlarmSink());

    // Fill both quotas: came and gone of every alarm until each holds its size.
    for (std::uint32_t n = 0; n < 2 * HistorySize; ++n) {
        Tag::AlarmValue& tag = *tags[n % Alarms];
        service.OnAlarmTagChanged(tag, !tag.Get(), 1000 + n);
        tag.RestoreState(!tag.Get());
    }
    Tiller::Utility::TaskQueue::Instance().Run();

    Halyard::Test::RecordingAlarmWindow window;
    window.historyView = true;
    window.historyMode = true;
    std::vector<Clock::time_point> madeAt(Transitions);
    std::vector<std::pair<std::uint16_t, bool>> made(Transitions);
    std::atomic<int> madeCount{0};
    int seen = 0;
    double worstNoteMs = 0;
    // A persistent transition's ring entry is on the disk once the memory layer has synced
    // every write made up to its note; a thread watches the layer's synced count.
    std::mutex syncLock;
    std::deque<std::pair<int, std::uint64_t>> unsynced;
    double worstSyncMs = 0;
    std::atomic<bool> watching{true};
    std::thread syncWatch([&] {
        while (true) {
            const bool last = !watching.load();
            const std::uint64_t synced = Hwapi::NvmSyncedWriteCount();
            {
                std::lock_guard<std::mutex> lock(syncLock);
                while (!unsynced.empty() && unsynced.front().second <= synced) {
                    worstSyncMs =
                        std::max(worstSyncMs, Ms(Clock::now() - madeAt[unsynced.front().first]));
                    unsynced.pop_front();
                }
                if (last) {
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    window.onNote = [&](Alarm::Alarm&) {
        if (seen < madeCount.load()) {
            worstNoteMs = std::max(worstNoteMs, Ms(Clock::now() - madeAt[seen]));
            if (made[seen].first % 2 == 0) {
                std::lock_guard<std::mutex> lock(syncLock);
                unsynced.emplace_back(seen, Hwapi::NvmUnsyncedWriteCount());
            }
            ++seen;
        }
        window.calls.clear();
    };
    service.SetWindow(&window);
    // The log's lines after this one are the flood's.
    server.LogText(FloodMark);
    const std::uint64_t acceptedBefore = server.GetUserLogger()->GetAcceptedCount();

    std::atomic<bool> flooding{true};
    const auto start = Clock::now();
    std::thread flood([&] {
        for (int n = 0; n < Transitions; ++n) {
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(n * 1000000LL * FloodSeconds / Transitions));
            Tag::AlarmValue& tag = *tags[static_cast<std::uint32_t>(n * 7) % Alarms];
            const bool active = !tag.Get();
            made[n] = {tag.alarmOrdinal, active};
            madeAt[n] = Clock::now();
            madeCount.store(n + 1);
            tag.Set(active);
        }
        flooding = false;
    });
    double longestGapMs = 0;
    double longestGapAt = 0; // ms after the flood's start
    // The longest turn's own work and how many transitions it handled.
    double longestRunMs = 0;
    int longestRunHandled = 0;
    auto lastTurn = Clock::now();
    while (flooding.load() || seen < Transitions) {
        const int before = seen;
        const auto runStart = Clock::now();
        // As the main loop runs the queue: a frame's budget per turn.
        Tiller::Utility::TaskQueue::Instance().RunFor(Tiller::Utility::TaskQueue::FrameBudget);
        if (Ms(Clock::now() - runStart) > longestRunMs) {
            longestRunMs = Ms(Clock::now() - runStart);
            longestRunHandled = seen - before;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = Clock::now();
        if (Ms(now - lastTurn) > longestGapMs) {
            longestGapMs = Ms(now - lastTurn);
            longestGapAt = Ms(lastTurn - start);
        }
        lastTurn = now;
        if (!flooding.load() && now - start > std::chrono::seconds(FloodSeconds * 4)) {
            break;
        }
    }
    flood.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Every entry made gets its sync soon after; a second at most is waited for.
    for (int wait = 0; wait < 1000; ++wait) {
        {
            std::lock_guard<std::mutex> lock(syncLock);
            if (unsynced.empty()) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    watching = false;
    syncWatch.join();
    const std::size_t neverSynced = unsynced.size();
    service.ResetWindow(&window);
    server.Flush(true);
    server.WaitForWriter();
    const std::uint64_t accepted = server.GetUserLogger()->GetAcceptedCount() - acceptedBefore;
    runtime.SetAlarmSink(nullptr);
    server.LogShutDown(true);
    HalyardLogServer::Destroy();

    // The event log: behind the mark, every transition of the flood, each alarm's in
    // alternating states.
    const std::string logText = LogText(root / "rtdata" / "logs");
    const auto logged = LoggedStates(logText);
    std::vector<int> expectedPerAlarm(Alarms, 0);
    for (const auto& transition : made) {
        ++expectedPerAlarm[transition.first];
    }
    std::size_t logMissing = 0;
    for (std::uint32_t id = 0; id < Alarms; ++id) {
        const auto found = logged.find(id);
        const std::vector<std::string> none;
        const std::vector<std::string>& states = found == logged.end() ? none : found->second;
        bool alternating = true;
        for (std::size_t i = 1; i < states.size(); ++i) {
            alternating = alternating && states[i] != states[i - 1];
        }
        const std::size_t expected = static_cast<std::size_t>(expectedPerAlarm[id]);
        // A line too few is a lost transition; one too many or two alike, one out of turn.
        logMissing += states.size() < expected   ? expected - states.size()
                      : states.size() > expected ? states.size() - expected
                      : alternating              ? 0
                                                 : 1;
    }

    // The ring: every persistent transition of the flood, in order, behind the filling (moved
    // pending records may lie between them).
    auto ring = std::make_shared<Alarm::FlashHistory>(std::make_shared<HalyardFlash>(), pool, 0);
    ring->SetDefinitionCount(Alarms);
    const std::vector<std::uint32_t> ids = RingIds(*ring);
    std::vector<std::uint32_t> expected;
    for (const auto& transition : made) {
        if (transition.first % 2 == 0) {
            expected.push_back(transition.first);
        }
    }
    // A wrapped ring holds at least all its entries but one block's (the block erased ahead of
    // the writer), of which the filling's and the flood's older ones give way to the newest.
    const std::uint32_t kept =
        ring->GetTotal() - (ring->GetBlocks().empty() ? 0
                                                      : ring->GetBlocks().front().last -
                                                            ring->GetBlocks().front().first + 1);
    const std::size_t checked = std::min<std::size_t>(expected.size(), kept);
    std::size_t matched = 0;
    for (std::size_t i = 0; i < ids.size() && matched < checked; ++i) {
        if (ids[i] == expected[expected.size() - checked + matched]) {
            ++matched;
        }
    }
    const bool ringKept = matched == checked;
    std::filesystem::remove_all(root);

    std::printf("transitions: %d in %.2f s, %.0f per second\n", Transitions, seconds,
                Transitions / seconds);
    std::printf(
        "handled: %d, longest loop gap: %.1f ms at %.0f ms (aim < %d), worst note: %.1f ms, worst "
        "sync of a ring entry: %.1f ms (aim < 100), never synced: %zu\n",
        seen, longestGapMs, longestGapAt, Transitions > DefaultTransitions ? 100 : 50, worstNoteMs,
        worstSyncMs, neverSynced);
    std::printf("longest turn: %.1f ms for %d transitions\n", longestRunMs, longestRunHandled);
    std::printf("event log: %s (%zu missing or out of turn), accepted %llu\n",
                logMissing == 0 ? "every transition read back" : "TRANSITIONS MISSING", logMissing,
                static_cast<unsigned long long>(accepted));
    std::printf("ring: the newest %zu of %zu persistent transitions read back in order%s (the ring "
                "keeps at least %u of its %u entries)\n",
                matched, expected.size(), ringKept ? "" : " (MISSING OR OUT OF ORDER)", kept,
                ring->GetTotal());
    // Each round's lines carry its size: "loop gap 10000", "ring sync 50000".
    const std::string size = " " + std::to_string(Transitions);
    aims.AtMost("loop gap" + size, longestGapMs, "ms", Transitions > DefaultTransitions ? 100 : 50);
    aims.AtMost("ring sync" + size, worstSyncMs, "ms", 100);
    aims.Check("every transition handled", seen == Transitions);
    aims.Check("every transition in the event log", logMissing == 0);
    aims.Check("the ring's newest persistent transitions in order", ringKept);
    aims.Check("every ring entry synced", neverSynced == 0);
    return aims.Exit();
}
