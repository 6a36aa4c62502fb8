// The alarm flood: 1,000 alarm tags (half persistent, half with a value tag, all logged), a
// history full in both quotas of 10,000, the history memory in real region files, the event log
// and a window in history view; a thread makes 10,000 transitions in 5 s as a communication
// does while the GUI thread's loop runs headless. Prints transitions per second, the longest
// gap between two loop turns and the worst delay from a transition to its record; then reopens
// the ring and fails on any persistent transition that is missing or out of order, and on any
// transition the event log did not take.
#include <alarmservice/FactoryHalyard.h>
#include <alarmservice/ServiceHalyard.h>

#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>
#include <alarms/History.h>
#include <eventlog/HalyardLogServer.h>

#include <support/RecordingAlarmWindow.h>

#include <app/Hwapi.h>
#include <app/RuntimeImpl.h>
#include <tags/AlarmValue.h>
#include <tags/NumericValue.h>
#include <tags/ValueManager.h>
#include <util/StringMap.h>
#include <util/TaskQueue.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

// alarm_flood [transitions]: 10,000 by default, at most 1,000,000, always within 5 s.
int main(int argc, char** argv)
{
    const int Transitions =
        argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 1000000) : DefaultTransitions;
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
        runtime.GetTextTable()->Insert(10000 + id, "Alarm text <%>");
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
    double worstSyncMs = 0;
    window.onNote = [&](Alarm::Alarm&) {
        if (seen < madeCount.load()) {
            worstSyncMs = std::max(worstSyncMs, Ms(Clock::now() - madeAt[seen]));
            ++seen;
        }
        window.calls.clear();
    };
    service.SetWindow(&window);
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
    auto lastTurn = Clock::now();
    while (flooding.load() || seen < Transitions) {
        Tiller::Utility::TaskQueue::Instance().Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = Clock::now();
        longestGapMs = std::max(longestGapMs, Ms(now - lastTurn));
        lastTurn = now;
        if (!flooding.load() && now - start > std::chrono::seconds(FloodSeconds * 4)) {
            break;
        }
    }
    flood.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    service.ResetWindow(&window);
    server.Flush(true);
    server.WaitForWriter();
    const std::uint64_t logged = server.GetUserLogger()->GetAcceptedCount() - acceptedBefore;
    runtime.SetAlarmSink(nullptr);
    server.LogShutDown(true);
    HalyardLogServer::Destroy();

    // Reopen the ring: the newest persistent records must be the flood's persistent
    // transitions, all of them, in order.
    auto ring = std::make_shared<Alarm::FlashHistory>(std::make_shared<HalyardFlash>(), pool, 0);
    ring->SetDefinitionCount(Alarms);
    Alarm::AlarmContainer reloaded;
    ring->Load(reloaded);
    std::vector<std::pair<std::uint16_t, bool>> expected;
    for (const auto& transition : made) {
        if (transition.first % 2 == 0) {
            expected.push_back(transition);
        }
    }
    std::vector<std::pair<std::uint16_t, bool>> stored;
    for (const Alarm::Alarm& record : reloaded) {
        stored.emplace_back(record.GetId(), record.HasCome());
    }
    // The persistent quota keeps the newest; more than it cannot be asked back.
    if (expected.size() > HistorySize / 2) {
        expected.erase(expected.begin(),
                       expected.end() - static_cast<std::ptrdiff_t>(HistorySize / 2));
    }
    const bool ringKept = stored.size() >= expected.size() &&
                          std::equal(expected.begin(), expected.end(),
                                     stored.end() - static_cast<std::ptrdiff_t>(expected.size()));
    std::filesystem::remove_all(root);

    std::printf("transitions: %d in %.2f s, %.0f per second\n", Transitions, seconds,
                Transitions / seconds);
    std::printf("handled: %d, logged: %llu, longest loop gap: %.1f ms (aim < 50), worst sync: "
                "%.1f ms (aim < 100)\n",
                seen, static_cast<unsigned long long>(logged), longestGapMs, worstSyncMs);
    std::printf("ring: the newest %zu persistent transitions %s\n", expected.size(),
                ringKept ? "all kept in order" : "MISSING OR OUT OF ORDER");
    const bool ok =
        seen == Transitions && logged == static_cast<std::uint64_t>(Transitions) && ringKept;
    return ok ? 0 : 1;
}
