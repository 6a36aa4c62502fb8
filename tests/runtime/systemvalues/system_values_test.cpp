/*
 * Runs the system values that the factories create by number against fake sources, services and
 * communications. The fixture creates a value, registers it with the runtime and keeps it; a test
 * then changes a source and calls Update, or sets the value and looks at what its observers passed
 * on. The sources and PlcAccess are process-wide, so the fakes are put in on construction and
 * taken out on destruction. The machine test at the end depends on that, as it wants the default
 * sources.
 */
#include <support/FakeCommunication.h>
#include <support/FakeControlStatusService.h>
#include <support/FakeTouchManager.h>

#include <app/RuntimeImpl.h>
#include <tags/ConnectionStatus.h>
#include <tags/PlcAccess.h>
#include <tags/SystemValues.h>
#include <tags/ValueManager.h>

#include <util/StringMap.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tag::SystemValue {
namespace {

using namespace Halyard::Test;

// Installs itself for its lifetime and leaves no fake behind. The getters read the public fields
// on every call, so a test can change a figure between two updates.
class FakeSources final : public SourcesAbs
{
public:
    FakeSources() { Install(this); }
    ~FakeSources() override { Install(nullptr); }
    std::uint64_t GetDriveFreeBytes(const std::string&) const override { return driveFree; }
    std::uint64_t GetFreeBytesAt(const std::string&) const override { return freeAt; }
    std::uint64_t GetAvailableMemory() const override { return memory; }
    std::uint64_t GetProcessMemory() const override { return processMemory; }
    std::string GetExecutablePath() const override { return executable; }
    std::uint32_t GetCurrentScreenId() const override { return screen; }

    std::uint64_t driveFree = 0;
    std::uint64_t freeAt = 0;
    std::uint64_t memory = 0;
    std::uint64_t processMemory = 0;
    std::string executable = "/opt/halyard/bin/halyard";
    // Stands for no current screen until a test sets a number from the screen table.
    std::uint32_t screen = 0xFFFF;
};

// Hands out observers that only note their name in the shared log. They hold a reference to that
// log, so the factory must outlive the values they are attached to.
class RecordingObservers final : public Observer::Factory
{
public:
    class Recorder final : public DataObserverAbs
    {
    public:
        Recorder(std::vector<std::string>& log, std::string name)
            : m_Log(log), m_Name(std::move(name))
        {}
        // One entry per notification; the new value itself is not recorded.
        void Update(DataModel::DataAbs*) override { m_Log.push_back(m_Name); }
        void SuspendRefresh(DataModel::DataAbs*) override {}
        void ResumeRefresh(DataModel::DataAbs*) override {}

    private:
        std::vector<std::string>& m_Log;
        std::string m_Name;
    };

    OwnedPtr<DataObserverAbs> CreateBacklightObserver(Value&, TouchManager&) override
    {
        return OwnedPtr<DataObserverAbs>(new Recorder(log, "backlight"));
    }
    OwnedPtr<DataObserverAbs> CreateHwapiObserver1(Value&) override
    {
        return OwnedPtr<DataObserverAbs>(new Recorder(log, "hwapi 1"));
    }
    OwnedPtr<DataObserverAbs> CreateHwapiObserver2(Value&) override
    {
        return OwnedPtr<DataObserverAbs>(new Recorder(log, "hwapi 2"));
    }

    std::vector<std::string> log;
};

// Two communications of the project; communication 1 is known to the creation record.
class SystemValuesTest : public ::testing::Test
{
protected:
    // The runtime is given the service and the status, so both are built first; comm is the entry
    // that the record creates for index 1 with manager number 0, so it follows the record.
    SystemValuesTest()
        : service(std::make_shared<FakeControlStatusService>()),
          status(std::make_shared<ConnectionStatus>(nullptr)),
          runtime(false, false, false, nullptr, service, status, false),
          observers(std::make_shared<RecordingObservers>()),
          record(std::make_shared<FakeCommunicationRecord>()), comm(record->Add(1, 0))
    {
        runtime.SetCommunicationCount(2);
        // Only index 0 gets a state here although the project counts two communications. The
        // connection state test uses the difference.
        status->AddCommunication();
        // Values look up their communication while they are being created, so PlcAccess is filled
        // before any are made.
        PlcAccess::Instance().SetCommunicationRecord(record);
        PlcAccess::Instance().SetNumberOfCommunications(2);
        factory = std::make_unique<FactoryHalyard>(runtime, observers);
    }
    ~SystemValuesTest() override
    {
        // Undoes the process-wide settings, so that the next test doesn't find this one's record.
        PlcAccess::Instance().SetNumberOfCommunications(0);
        PlcAccess::Instance().SetCommunicationRecord(nullptr);
    }

    // The value, registered with the runtime.
    Value& Make(Value::OwnedPtr value, std::uint32_t id)
    {
        // The reference is taken before the pointer is moved away. The object itself stays where
        // it is, so the address given to the runtime holds for as long as kept owns the value.
        Value& made = *value;
        runtime.AddSystemValue(id, &made);
        kept.push_back(std::move(value));
        return made;
    }
    Value& Bool(std::uint32_t id) { return Make(factory->CreateBool(id), id); }
    Value& UInt32(std::uint32_t id) { return Make(factory->CreateUInt32(id), id); }
    Value& Text(std::uint32_t id) { return Make(factory->CreateText(id), id); }
    std::string Updated(Value& value)
    {
        // Update fetches the current figure from its source; without it the text would still be
        // the previous one.
        value.Update();
        return value.ToText();
    }

    // Comes first so that the fake is installed before the factory exists and goes last, after the
    // values.
    FakeSources sources;
    std::shared_ptr<FakeControlStatusService> service;
    std::shared_ptr<ConnectionStatus> status;
    RuntimeImpl runtime;
    std::shared_ptr<RecordingObservers> observers;
    std::shared_ptr<FakeCommunicationRecord> record;
    std::shared_ptr<FakeCommunication> comm;
    std::unique_ptr<FactoryBase> factory;
    // Declared after the runtime and the observers, so the values are destroyed before the things
    // they refer to.
    std::vector<Value::OwnedPtr> kept;
};

TEST_F(SystemValuesTest, VersionAndPlatformTexts)
{
    Value& version = Text(1);
    // The last two digits are the minor part and keep their leading zero: 1205 becomes 12.05 and 7
    // becomes 0.07. The same value is updated each time, so its text must follow the runtime.
    for (const auto& [number, text] : std::map<std::uint32_t, std::string>{
             {373, "3.73"}, {1205, "12.05"}, {7, "0.07"}, {100, "1.00"}}) {
        runtime.SetCompilerVersion(number);
        EXPECT_EQ(Updated(version), text) << number;
    }
    EXPECT_EQ(Updated(Text(2)), "10.4.0 (29090) ");
    EXPECT_EQ(Updated(Text(3)), "???");
    EXPECT_EQ(Updated(Text(13)), "-.--");

    Value& platform = Text(26);
    // Numbers 0 to 2 have a name; 3 shows the fallback for a number outside that range.
    for (const auto& [number, text] : std::map<std::uint32_t, std::string>{
             {0, "Windows CE5"}, {1, "Windows EC7"}, {2, "Windows 32"}, {3, "unknown"}}) {
        runtime.SetTargetPlatform(number);
        EXPECT_EQ(Updated(platform), text) << number;
    }
    // The directory of the fake's executable path, without a slash at its end.
    EXPECT_EQ(Updated(Text(31)), "/opt/halyard/bin");
    EXPECT_EQ(Updated(Text(28)), "Desktop");
}

TEST_F(SystemValuesTest, ScreenNameTexts)
{
    runtime.SetVisualizationGroup("main");
    runtime.GetScreenFileTable().Insert(7, "Main_Screen.mgf");
    Value& file = Text(4);
    Value& base = Text(5);
    Value& blanks = Text(142);
    // No current screen yet: unchanged.
    EXPECT_EQ(Updated(file), "");
    // From here the number leads to the table entry. Value 4 gives the name as it is, value 5
    // drops the extension, and value 142 also turns the underscore into a blank.
    sources.screen = 7;
    EXPECT_EQ(Updated(file), "Main_Screen.mgf");
    EXPECT_EQ(Updated(base), "Main_Screen");
    EXPECT_EQ(Updated(blanks), "Main Screen");
    // Only the last extension goes, so no_slash.x.y keeps its .x. A name without a dot loses just
    // its directory.
    EXPECT_EQ(FileNamePart("no_slash.x.y", true), "no_slash.x");
    EXPECT_EQ(FileNamePart("dir/noext", true), "noext");
}

TEST_F(SystemValuesTest, DiskAndMemoryFiguresInKilobytesSaturate)
{
    struct Case
    {
        std::uint64_t bytes;
        std::uint32_t kb;
    };
    // Bytes are divided by 1024 and rounded down: 5 GiB gives 5242880, and 1023 bytes give 0. 8
    // TiB would be 2^33 KB, which doesn't fit 32 bits and is held at the maximum. The last case is
    // the largest byte count that reaches the maximum without being cut off.
    const Case cases[] = {
        {5ull << 30, 5242880u},
        {8ull << 40, 0xFFFFFFFFu},
        {1023, 0},
        {(0xFFFFFFFFull << 10) + 1023, 0xFFFFFFFFu},
    };
    Value& drive = UInt32(0);
    Value& at = UInt32(16);
    Value& memory = UInt32(17);
    Value& own = UInt32(143);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        sources.driveFree = sources.freeAt = sources.memory = sources.processMemory = c.bytes;
        // Values 16, 17 and 143 get their figure from this call, which finds them because Make
        // registered them. Value 0 is updated by hand.
        runtime.RefreshPeriodicSystemValues();
        drive.Update();
        EXPECT_EQ(drive.AsUInt32(), c.kb);
        EXPECT_EQ(at.AsUInt32(), c.kb);
        EXPECT_EQ(memory.AsUInt32(), c.kb);
        EXPECT_EQ(own.AsUInt32(), c.kb);
    }
}

TEST_F(SystemValuesTest, AllSynchronisedFollowsOnceEveryCommunicationReported)
{
    Value& first = Bool(112);
    Value& second = Bool(113);
    Value& all = *runtime.GetAllSynchronisedValue();
    // The 7 is a marker: as long as it is still there, nothing has written to the combined value.
    all.Set(std::uint8_t{7});
    first.Set(true);
    EXPECT_EQ(all.AsUInt8(), 7);
    // Now both have reported and the combined value is written for the first time. After that a
    // single change is enough: first going false turns it to 0.
    second.Set(true);
    EXPECT_EQ(all.AsUInt8(), 1);
    first.Set(false);
    EXPECT_EQ(all.AsUInt8(), 0);
    // Each report reaches the service at once, including the first one, which came before the set
    // was complete.
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"user 0 1", "user 1 1", "user 0 0"}));

    // Eight communications are the limit, so 9 is refused. With eight, the state becomes complete
    // only at the last mark; with none it is complete from the start.
    EXPECT_THROW(detail::CommunicationSyncStatus(9), std::logic_error);
    detail::CommunicationSyncStatus eight(8);
    for (std::uint8_t i = 0; i < 8; ++i) {
        EXPECT_FALSE(eight.IsComplete());
        eight.MarkSynchronised(i);
    }
    EXPECT_TRUE(eight.IsComplete());
    EXPECT_TRUE(detail::CommunicationSyncStatus(0).IsComplete());
}

TEST_F(SystemValuesTest, StatusBitValuesDriveTheControlStatusService)
{
    for (std::uint32_t id : {128u, 129u, 130u, 131u}) {
        Bool(id).Set(true);
    }
    EXPECT_EQ(service->Calls(),
              (std::vector<std::string>{"printing 1", "logging 1", "word2bit5 1", "touch 1"}));
    // These two go to the observers of the injected factory instead of the service.
    Bool(20).Set(true);
    Bool(22).Set(true);
    EXPECT_EQ(observers->log, (std::vector<std::string>{"hwapi 1", "hwapi 2"}));
}

TEST_F(SystemValuesTest, SpecialTagsAreRegisteredOnceAtCreationWithTheRecordedCommunication)
{
    // Numbers 49, 65 and 81 belong to communication 1, the one in the record; 48 and 64 below are
    // their counterparts for index 0.
    Value& name = Text(49);
    Value& failed = UInt32(65);
    Value& served = UInt32(81);
    // No communication of index 0 was created: nothing registered, no failure.
    Text(48);
    UInt32(64);
    // Registration belongs to creation: two more updates must leave the count at three.
    name.Update();
    name.Update();
    ASSERT_EQ(comm->specialTags.size(), 3u);
    // The communication receives the value's own data object, so the pointers are compared rather
    // than the contents.
    EXPECT_EQ(comm->specialTags[0], std::make_pair(std::string("name"), name.GetData()));
    EXPECT_EQ(comm->specialTags[1], std::make_pair(std::string("failed"), failed.GetData()));
    EXPECT_EQ(comm->specialTags[2], std::make_pair(std::string("served"), served.GetData()));
}

TEST_F(SystemValuesTest, ConnectionStateValuesShareTheStatusDataObject)
{
    // Index 0 has a state in the status object, and value 96 uses that very data, so a change
    // there shows without an Update. Index 1 has none, so value 97 gets data of its own and stays
    // false.
    Value& shared = Bool(96);
    Value& plain = Bool(97);
    EXPECT_EQ(shared.GetData(), status->GetStateValue(0).GetData());
    status->GetStateValue(0).Set(true);
    EXPECT_TRUE(shared.AsBool());
    EXPECT_NE(plain.GetData(), nullptr);
    EXPECT_FALSE(plain.AsBool());
    EXPECT_TRUE(shared.IsSystemValue());
}

TEST_F(SystemValuesTest, WebClientValueDependsOnTheRunMode)
{
    EXPECT_FALSE(Bool(139).AsBool());
    // The same number yields true from this factory and false from the fixture's; the daemon's
    // factory gives false too, as the user count test shows.
    FactoryHWS hws(runtime, nullptr);
    EXPECT_TRUE(hws.CreateBool(139)->AsBool());
}

TEST_F(SystemValuesTest, PostLoadSetsTheBacklightLevelOrLeavesAProjectWithoutIt)
{
    auto touch = std::make_shared<FakeTouchManager>();
    touch->level = 70;
    runtime.SetTouchManager(touch);
    // Value 25 doesn't exist yet, so there is nowhere to put the level and the call must simply
    // pass.
    EXPECT_NO_THROW(factory->PostLoad());
    Value& backlight = UInt32(25);
    factory->PostLoad();
    EXPECT_EQ(backlight.AsUInt32(), 70u);
    backlight.Set(40u);
    // The value changed twice, to 70 by PostLoad and to 40 here, yet only one change may reach the
    // observer.
    EXPECT_EQ(observers->log, (std::vector<std::string>{"backlight"}));
}

// No FakeSources is installed here, so the figures come from the machine. They vary, so the test
// asks only that they are above 0.
TEST(MachineSourcesTest, TheDefaultSourcesReadThisMachine)
{
    RuntimeImpl runtime(false, false, false, nullptr, nullptr, nullptr, false);
    runtime.SetProjectDirectory(HALYARD_TEST_BIN_DIR "/");
    FactoryHalyard factory(runtime, nullptr);
    Value::OwnedPtr directory = factory.CreateText(31);
    directory->Update();
    EXPECT_EQ(directory->ToText(), HALYARD_TEST_BIN_DIR);
    for (std::uint32_t id : {0u, 16u, 17u, 143u}) {
        Value::OwnedPtr figure = factory.CreateUInt32(id);
        figure->Update();
        EXPECT_GT(figure->AsUInt32(), 0u) << id;
    }
}

// Hands out registrations counted up from 1, so 0 is never one and none is used twice. Fire walks
// the map while it calls, so a callback must not unregister itself from within.
class FakeUserCount final : public WebUserCountSourceAbs
{
public:
    std::uint32_t RegisterUserCountCallback(std::function<void(std::uint32_t)> callback) override
    {
        callbacks[++next] = std::move(callback);
        return next;
    }
    void UnregisterUserCountCallback(std::uint32_t registration) override
    {
        callbacks.erase(registration);
    }
    void Fire(std::uint32_t count)
    {
        for (auto& [id, callback] : callbacks) {
            callback(count);
        }
    }

    std::map<std::uint32_t, std::function<void(std::uint32_t)>> callbacks;
    std::uint32_t next = 0;
};

TEST_F(SystemValuesTest, TheWebUserCountIsUnregisteredBeforeThePoolReleasesItsValues)
{
    auto source = std::make_shared<FakeUserCount>();
    FactoryHalyardDaemon daemon(runtime, observers, source);
    EXPECT_FALSE(daemon.CreateBool(139)->AsBool());
    Value::OwnedPtr count = daemon.CreateUInt32(140);
    ASSERT_EQ(source->callbacks.size(), 1u);
    // The callback writes the count straight into the value; no Update is needed.
    source->Fire(3);
    EXPECT_EQ(count->AsUInt32(), 3u);
    // The value is still held by the test, so an empty map shows that releasing the pool ends the
    // registration, not the value's destructor. Otherwise a late count could be written into a
    // value already gone.
    ValueManager::Release();
    EXPECT_TRUE(source->callbacks.empty());
}

} // namespace
} // namespace Tag::SystemValue
