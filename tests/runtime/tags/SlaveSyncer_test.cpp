#include <tags/SlaveSyncer.h>

#include <support/FakeCommunication.h>
#include <support/WaitFor.h>

#include <datamodel/Data.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Halyard::Test::FakeCommunication;
using Halyard::Test::FakeCommunicationRecord;
using Halyard::Test::WaitFor;
using kc::Feature::detail::SlaveSyncer;

// The syncer reaches the communications through the record of the creation, as the tag layer's
// does; each test adds the communications it needs.
class SlaveSyncerTest : public ::testing::Test
{
protected:
    SlaveSyncerTest()
        : syncer([this](std::uint8_t index) { return record.GetCommunication(index); })
    {}

    // Runs a sync and waits for its completion; the completion's result.
    bool SyncAndWait(unsigned slave)
    {
        std::promise<bool> done;
        auto result = done.get_future();
        EXPECT_TRUE(syncer.Sync(slave, [&done](bool success) { done.set_value(success); }));
        return result.get();
    }

    FakeCommunicationRecord record;
    SlaveSyncer syncer;
    DataModel::Data<int> a{1}, b{2}, c{3};
};

TEST_F(SlaveSyncerTest, NothingToSyncCompletesAtOnceWithoutAThread)
{
    auto slave = record.Add(2, 2);
    bool called = false;
    bool result = false;
    EXPECT_TRUE(syncer.Sync(2, [&](bool success) {
        called = true;
        result = success;
    }));
    EXPECT_TRUE(called);
    EXPECT_TRUE(result);
    EXPECT_EQ(syncer.GetRunCount(), 0u);
    EXPECT_TRUE(slave->Calls().empty());
}

TEST_F(SlaveSyncerTest, ADisabledSlaveCountsAsSynced)
{
    auto master = record.Add(0, 0);
    auto slave = record.Add(1, 1);
    slave->enabled = false;
    syncer.AddSyncData(1, &a, 0);
    bool result = false;
    EXPECT_TRUE(syncer.Sync(1, [&](bool success) { result = success; }));
    EXPECT_TRUE(result);
    EXPECT_EQ(syncer.GetRunCount(), 0u);
    EXPECT_TRUE(master->Calls().empty());
    EXPECT_TRUE(slave->Calls().empty());
}

// Master 3 is disabled: it is not read, and its objects are not written to the slave either.
TEST_F(SlaveSyncerTest, MastersAreReadThenOneWriteCarriesWhatWasRead)
{
    auto slave = record.Add(0, 0);
    auto master1 = record.Add(1, 1);
    auto master3 = record.Add(3, 3);
    master3->enabled = false;
    syncer.AddSyncData(0, &c, 3);
    syncer.AddSyncData(0, &a, 1);
    syncer.AddSyncData(0, &b, 1);

    EXPECT_TRUE(SyncAndWait(0));
    ASSERT_EQ(master1->Calls().size(), 1u);
    EXPECT_EQ(master1->Calls()[0].what, "read async");
    EXPECT_EQ(master1->Calls()[0].list, (kc::Core::DataList{&a, &b}));
    EXPECT_TRUE(master3->Calls().empty());
    // A read holds the slave's thread while the masters' values are put back, the write
    // follows, and a read back shows that the slave holds them.
    const auto calls = slave->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "read async");
    EXPECT_EQ(calls[1].what, "write async");
    EXPECT_EQ(calls[2].what, "read async");
    for (const auto& call : calls) {
        EXPECT_EQ(call.list, (kc::Core::DataList{&a, &b}));
    }
}

TEST_F(SlaveSyncerTest, MasterObjectsAreWrittenInMasterOrder)
{
    auto slave = record.Add(1, 1);
    record.Add(0, 0);
    record.Add(2, 2);
    syncer.AddSyncData(1, &c, 2);
    syncer.AddSyncData(1, &a, 0);
    EXPECT_TRUE(SyncAndWait(1));
    ASSERT_EQ(slave->Calls().size(), 3u);
    EXPECT_EQ(slave->Calls()[1].what, "write async");
    EXPECT_EQ(slave->Calls()[1].list, (kc::Core::DataList{&a, &c}));
}

TEST_F(SlaveSyncerTest, AFailedReadOrWriteFailsTheRun)
{
    auto slave = record.Add(0, 0);
    auto master = record.Add(1, 1);
    syncer.AddSyncData(0, &a, 1);

    master->results = {false};
    EXPECT_FALSE(SyncAndWait(0));
    EXPECT_TRUE(slave->Calls().empty());

    // The read before the write passes, the write fails: nothing is read back.
    slave->results = {true, false};
    EXPECT_FALSE(SyncAndWait(0));
    EXPECT_EQ(slave->Calls().size(), 2u);
    EXPECT_TRUE(SyncAndWait(0));
}

// Index 1 was never created: index 2's communication has manager number 1, and the syncer still
// reaches it by its index.
TEST_F(SlaveSyncerTest, CommunicationsAreReachedByIndexThroughTheRecord)
{
    auto master = record.Add(0, 0);
    auto slave = record.Add(2, 1);
    syncer.AddSyncData(2, &a, 0);
    EXPECT_TRUE(SyncAndWait(2));
    EXPECT_EQ(master->Calls().size(), 1u);
    EXPECT_EQ(slave->Calls().size(), 3u);
}

TEST_F(SlaveSyncerTest, IndicesAboveSevenAreRefused)
{
    try {
        syncer.Sync(8, {});
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "array<>: index out of range");
    }
    EXPECT_THROW(syncer.AddSyncData(8, &a, 0), std::out_of_range);
    EXPECT_THROW(syncer.AddSyncData(0, &a, 8), std::out_of_range);
}

// A run waits for a read that never comes back: the shutdown cancels and joins it, and nothing
// is written.
TEST_F(SlaveSyncerTest, ShutdownJoinsARunThatStillWaits)
{
    auto slave = record.Add(0, 0);
    auto master = record.Add(1, 1);
    master->keepReadCompletions = true;
    syncer.AddSyncData(0, &a, 1);
    std::atomic<int> completions{0};
    std::atomic<bool> result{true};
    ASSERT_TRUE(syncer.Sync(0, [&](bool success) {
        result = success;
        ++completions;
    }));
    ASSERT_TRUE(WaitFor([&] { return master->Calls().size() == 1; }));
    EXPECT_EQ(syncer.GetRunCount(), 1u);

    syncer.Shutdown();
    EXPECT_EQ(syncer.GetRunCount(), 0u);
    EXPECT_EQ(completions.load(), 1);
    EXPECT_FALSE(result.load());
    EXPECT_TRUE(slave->Calls().empty());
    // The late answer finds nobody waiting; the entries are empty now.
    master->pendingReads.front()(true);
    EXPECT_TRUE(syncer.HasNothingToSync(0));
}

} // namespace
