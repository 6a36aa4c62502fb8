#include <app/HeaderSettings.h>
#include <app/RuntimeImpl.h>
#include <project/ProjectHeader.h>
#include <project/TagNameTable.h>
#include <services/DateTime.h>
#include <services/DeferredCallQueue.h>
#include <services/TimeoutThread.h>
#include <tags/Value.h>
#include <util/StringMap.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using Tiller::Utility::TimeoutThread;

// A system value that counts its refreshes and keeps what was written into it.
class CountingValue final : public Tag::Value
{
public:
    Value* Clone() const override { return nullptr; }
    bool AssignTo(Value&) const override { return false; }
    std::string ToText() const override { return std::to_string(content); }
    bool Set(std::uint32_t number) override
    {
        content = number;
        return true;
    }
    void Update() override { ++updates; }
    const DataModel::DataAbs* GetData() const override { return nullptr; }
    DataModel::DataAbs* GetData() override { return nullptr; }
    void Accept(Tag::ValueVisitor&) override {}
    void Print(std::ostream& stream) const override { stream << content; }

    int updates = 0;
    std::uint32_t content = 0;
};

TEST(RuntimeSystemValuesTest, PeriodicRefreshUpdatesOnly16_17And143)
{
    RuntimeImpl runtime(false, false, false, false);
    CountingValue v15, v16, v143;
    runtime.AddSystemValue(15, &v15);
    runtime.AddSystemValue(16, &v16);
    runtime.AddSystemValue(143, &v143);
    // 17 is missing: skipped without an error.
    runtime.RefreshPeriodicSystemValues();
    runtime.RefreshPeriodicSystemValues();
    EXPECT_EQ(v15.updates, 0);
    EXPECT_EQ(v16.updates, 2);
    EXPECT_EQ(v143.updates, 2);
}

TEST(RuntimeSystemValuesTest, PointerPositionGoesTo133And134)
{
    RuntimeImpl runtime(false, false, false, false);
    CountingValue x, y;
    runtime.AddSystemValue(133, &x);
    runtime.AddSystemValue(134, &y);
    runtime.SetSystemValues133And134(17, 42);
    EXPECT_EQ(x.content, 17u);
    EXPECT_EQ(y.content, 42u);
    runtime.SetSystemValues133And134(0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(x.content, 0xFFFFFFFFu);
    EXPECT_EQ(y.content, 0xFFFFFFFFu);
}

TEST(RuntimeSystemValuesTest, PointerPositionWithoutTheValuesChangesNothing)
{
    RuntimeImpl runtime(false, false, false, false);
    CountingValue y;
    runtime.AddSystemValue(134, &y);
    runtime.SetSystemValues133And134(5, 6);
    EXPECT_EQ(y.content, 6u);
}

TEST(RuntimeStateValuesTest, NineDistinctUInt8ValuesStartingAtZero)
{
    RuntimeImpl runtime(false, false, false, false);
    const std::vector<Tag::Value*> values{
        runtime.GetLanguageValue(),        runtime.GetWindowFrameVisibleValue(),
        runtime.GetAlarmPriorityValue(),   runtime.GetUserLoggerActiveValue(),
        runtime.GetAlarmListStateValue1(), runtime.GetAlarmListStateValue2(),
        runtime.GetAlarmListStateValue3(), runtime.GetAllSynchronisedValue(),
        runtime.GetStateValueB(),
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(values[i], nullptr);
        EXPECT_EQ(values[i]->GetDataType(), Tag::Value::TypeUInt8);
        EXPECT_EQ(values[i]->AsUInt8(), 0);
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(values[i], values[j]);
        }
    }
    ASSERT_TRUE(runtime.GetAllSynchronisedValue()->Set(static_cast<std::uint8_t>(1)));
    EXPECT_EQ(runtime.GetAllSynchronisedValue()->AsUInt8(), 1);
    EXPECT_EQ(runtime.GetStateValueB()->AsUInt8(), 0);
}

// Records what the time-out thread would post.
class RecordingActions final : public Tiller::Utility::TimeoutActionsAbs
{
public:
    bool HasScreenSaver() override { return false; }
    uint32_t LogoutTimeSeconds() override { return 0; }
    void PostLogout() override { calls.push_back("logout"); }
    void PostShowScreenSaver() override { calls.push_back("show saver"); }
    void PostLeaveScreenSaver() override { calls.push_back("leave saver"); }
    void PostDisplayTimeout() override { calls.push_back("display"); }

    std::vector<std::string> calls;
};

// Runs the thread body on the test's thread: every wait lasts its full time and is recorded;
// an endless wait ends the run.
class ScriptedTimeoutThread final : public TimeoutThread
{
public:
    using TimeoutThread::TimeoutThread;

    void RunToEnd() { Run(); }

    std::vector<uint32_t> waits;

protected:
    int WaitNext(uint32_t ms) override
    {
        const int queued = TimeoutThread::WaitNext(0);
        if (queued != ExpiredEvent) {
            return queued;
        }
        waits.push_back(ms);
        return ms == Off ? StopEvent : ExpiredEvent;
    }
};

TEST(RuntimeTimeoutTest, TimeoutArmsTheDisplayTimeout)
{
    struct Case
    {
        const char* name;
        bool beforeAttach;
        std::vector<uint32_t> timeouts;
        std::vector<uint32_t> waits;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"set after attach", false, {4000}, {4000, TimeoutThread::Off}, {"display"}},
        {"set before attach applies on attach",
         true,
         {2500},
         {2500, TimeoutThread::Off},
         {"display"}},
        {"the last of several wins", true, {1000, 3000}, {3000, TimeoutThread::Off}, {"display"}},
        {"0 switches it off", false, {4000, 0}, {TimeoutThread::Off}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeImpl runtime(false, false, false, false);
        RecordingActions actions;
        ScriptedTimeoutThread thread(actions);
        if (!c.beforeAttach) {
            runtime.SetTimeoutThread(&thread);
        }
        for (uint32_t ms : c.timeouts) {
            runtime.SetTimeout(ms);
        }
        runtime.SetTimeoutThread(&thread);
        thread.RunToEnd();
        EXPECT_EQ(thread.waits, c.waits);
        EXPECT_EQ(actions.calls, c.calls);
        runtime.SetTimeoutThread(nullptr);
    }
}

TEST(RuntimeTimeoutTest, RestartWithoutAThreadDoesNothing)
{
    RuntimeImpl runtime(false, false, false, false);
    runtime.RestartTimeout();
    RecordingActions actions;
    ScriptedTimeoutThread thread(actions);
    runtime.SetTimeoutThread(&thread);
    runtime.SetTimeout(1500);
    // A restart in between starts the time-out again from its full time.
    runtime.RestartTimeout();
    thread.RunToEnd();
    EXPECT_THAT(thread.waits, ElementsAre(1500u, TimeoutThread::Off));
    runtime.SetTimeoutThread(nullptr);
}

TEST(RuntimeDeferredCallsTest, DispatchWaitsForTheReadyCheck)
{
    RuntimeImpl runtime(false, false, false, false);
    auto* queue = runtime.GetDeferredCallQueue();
    ASSERT_NE(queue, nullptr);
    Tiller::Utility::DateTime time(0);
    ASSERT_GE(queue->Post(Tiller::Utility::DeferredCallQueue::RefreshDateTime, &time, 0), 0);
    queue->Dispatch();
    EXPECT_EQ(time.ToTimestamp(), 0u); // no ready check: nothing runs

    bool ready = false;
    runtime.SetDeferredCallReadyCheck([&ready] { return ready; });
    queue->Dispatch();
    EXPECT_EQ(time.ToTimestamp(), 0u);
    ready = true;
    queue->Dispatch();
    EXPECT_NE(time.ToTimestamp(), 0u);
}

TEST(RuntimeTablesTest, SettingsRecordEntriesFromTheHeader)
{
    Project::ProjectHeader header;
    // Header byte -> record entry; the header keeps them out of order.
    const std::vector<std::pair<std::size_t, std::size_t>> numbers{{77, 13}, {78, 14}, {79, 12},
                                                                   {80, 10}, {81, 9},  {82, 11}};
    const std::vector<std::pair<std::size_t, std::size_t>> colours{
        {84, 1}, {88, 5}, {92, 7}, {96, 3}, {100, 0}, {104, 4}, {108, 6}, {112, 2}, {116, 8}};
    for (const auto& [offset, entry] : numbers) {
        header.SetU8(offset, static_cast<uint8_t>(200 + entry));
    }
    for (const auto& [offset, entry] : colours) {
        header.SetU32(offset, 0xFF000000u + static_cast<uint32_t>(entry));
    }
    RuntimeImpl runtime(false, false, false, false);
    ApplyHeaderSettings(runtime, header);
    const SettingsRecord& record = runtime.GetSettingsRecord();
    for (const auto& [offset, entry] : numbers) {
        EXPECT_EQ(record[entry], 200 + entry) << "byte " << offset;
    }
    for (const auto& [offset, entry] : colours) {
        EXPECT_EQ(record[entry], 0xFF000000u + entry) << "byte " << offset;
    }
}

TEST(RuntimeTablesTest, ArrayTableOutOfRangeAndTagRefs)
{
    RuntimeImpl runtime(false, false, false, false);
    ArrayTable& arrays = runtime.GetProjectTableB();
    arrays.Add(100, 4);
    EXPECT_EQ(arrays.GetElementCount(0), 4);
    EXPECT_EQ(arrays.GetFirstTagId(0), 100u);
    EXPECT_EQ(arrays.GetElementCount(1), 0);
    EXPECT_EQ(arrays.GetFirstTagId(1), ArrayTable::NoTag);

    CountingValue tag, other;
    runtime.GetTagRefTable()[&tag] = {7, 2};
    uint16_t index = 0xAAAA;
    uint8_t variant = 0xAA;
    EXPECT_FALSE(runtime.LookupTagRef(&other, index, variant));
    EXPECT_EQ(index, 0xAAAA); // untouched
    EXPECT_FALSE(runtime.LookupTagRef(nullptr, index, variant));
    ASSERT_TRUE(runtime.LookupTagRef(&tag, index, variant));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(variant, 2);
}

TEST(RuntimeTagTest, DefinitionNumbersAndNamesOfATag)
{
    RuntimeImpl runtime(false, false, false, false);
    runtime.GetTextTable()->Insert(1, "motor");
    runtime.GetTextTable()->Insert(2, "speed");
    runtime.GetTagNameTable().Add({0, 1, 0xFFFFFFFF});
    runtime.GetTagNameTable().Add({5, 2, 0});

    CountingValue plain;
    plain.SetDefinition(321, 1, false, false, false);
    CountingValue element;
    element.SetDefinition(0xFFFF, 1, true, true, false);

    std::string name;
    EXPECT_EQ(runtime.GetTagDisplayName(name, &plain), "motor.speed");
    EXPECT_EQ(runtime.GetTagDisplayName(name, &element), "motor.speed[5]");
    EXPECT_EQ(runtime.GetTagDisplayName(name, nullptr), "");
    EXPECT_EQ(runtime.GetTagId(&plain), 321);
    EXPECT_EQ(runtime.GetTagId(nullptr), 0xFFFF);
    EXPECT_EQ(runtime.GetTagFlag4(&plain), 0);
    EXPECT_EQ(runtime.GetTagFlag4(&element), 1);
    EXPECT_EQ(runtime.GetTagFlag4(nullptr), 0);
}

TEST(RuntimeSettingsTest, SettingsWithoutAHeaderField)
{
    RuntimeImpl runtime(false, false, false, false);
    EXPECT_EQ(runtime.GetGraphMenuDelay(), 0u);
    EXPECT_EQ(runtime.GetLastRecipe(), 0xFFFF);
    EXPECT_EQ(runtime.GetLastRecipeControl(), nullptr);
    EXPECT_EQ(runtime.GetWebSessionTimeout(), 0u);
    EXPECT_FALSE(runtime.GetCloseAlarmDialogs());
    EXPECT_FALSE(runtime.GetConfirmActiveAlarms());
    EXPECT_FALSE(runtime.IsOnBootMedium("/"));

    runtime.SetGraphMenuDelay(255);
    EXPECT_EQ(runtime.GetGraphMenuDelay(), 25500u); // tenths to milliseconds, no 8-bit overflow
    runtime.SetRecipeControlEntry(reinterpret_cast<uintptr_t>(&runtime));
    EXPECT_EQ(runtime.GetRecipeControlEntry(), reinterpret_cast<uintptr_t>(&runtime));
}

TEST(RuntimeServicesTest, ServicesAreNullUntilSetAndTheFactoryIsKept)
{
    RuntimeImpl runtime(false, false, false, false);
    EXPECT_EQ(runtime.GetFactory(), nullptr);
    EXPECT_EQ(runtime.GetScripts(), nullptr);
    EXPECT_EQ(runtime.GetTouchManager(), nullptr);
    EXPECT_EQ(runtime.GetAlarmSink(), nullptr);
    EXPECT_EQ(runtime.GetControlStatusService(), nullptr);
    EXPECT_EQ(runtime.GetConnectionStatus(), nullptr);
    EXPECT_EQ(runtime.GetTextTableShared().get(), runtime.GetTextTable());

    struct Listener final : ScreenListenerAbs
    {
        void OnScreen(uint16_t id) override { screens.push_back(id); }
        std::vector<uint16_t> screens;
    };
    auto listener = std::make_shared<Listener>();
    std::weak_ptr<Listener> watch = listener;
    runtime.SetScreenListener(listener);
    listener.reset();
    ASSERT_NE(runtime.GetScreenListener(), nullptr);
    runtime.GetScreenListener()->OnScreen(3);
    EXPECT_THAT(watch.lock()->screens, ElementsAre(3));
    // A replaced service is released.
    runtime.SetScreenListener(nullptr);
    EXPECT_TRUE(watch.expired());
}

} // namespace
