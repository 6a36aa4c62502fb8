/*
 * Checks how a stored tag value gets from the storing thread to an UpdateObserver: the store just
 * queues work, and OnUpdate runs when the test thread runs the TaskQueue. The fixture lends one
 * recording observer to two values, while RecordingServices, installed as the current services,
 * notes which data objects were delivered, so both lists can be compared. The lifetime tests end
 * an observer between the store and queue.Run() and expect the queued work to do nothing. The last
 * test covers a ChangeObserverAbs, which is told during the store, without a queue.
 */
#include <tags/NumericValue.h>
#include <tags/UpdateObserver.h>

#include <services/TaskQueue.h>

#include <datamodel/ChangeObserverAbs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Tag {
namespace {

class RecordingObserver : public UpdateObserver
{
public:
    explicit RecordingObserver(Tiller::Utility::TaskQueueAbs& queue) : UpdateObserver(&queue) {}
    void OnUpdate(DataModel::DataAbs* data) override
    {
        calls.push_back(data);
        // Entry i here belongs to entry i of calls, so a test can tell on which thread a given
        // delivery ran.
        threads.push_back(std::this_thread::get_id());
    }

    std::vector<DataModel::DataAbs*> calls;
    std::vector<std::thread::id> threads;
};

class RecordingServices : public UpdateServicesAbs
{
public:
    // Installed for exactly the lifetime of this object; it has to exist before the queue runs, or
    // the deliveries would not be recorded.
    RecordingServices() { Install(this); }
    ~RecordingServices() override { Install(nullptr); }
    void SuspendRefresh() override { ++suspends; }
    void ResumeRefresh() override { ++resumes; }
    void AddScriptInputTag(DataModel::DataAbs* data) override { inputs.push_back(data); }

    int suspends = 0;
    int resumes = 0;
    std::vector<DataModel::DataAbs*> inputs;
};

// Two tags watched by one observer; the test thread plays the GUI thread.
class UpdateObserverTest : public ::testing::Test
{
protected:
    UpdateObserverTest()
    {
        // Borrowed, so the values do not delete the observer; the destructor has to take it out of
        // both again.
        first.GetObservedData().AddObserver(OwnedPtr<DataObserverAbs>::Borrow(&observer));
        second.GetObservedData().AddObserver(OwnedPtr<DataObserverAbs>::Borrow(&observer));
    }
    ~UpdateObserverTest() override
    {
        first.GetObservedData().RemoveObserver(&observer);
        second.GetObservedData().RemoveObserver(&observer);
    }

    // Stores from a driver thread; nothing may reach the observer there.
    void StoreFromDriver(const std::vector<std::pair<NumericValueImpl<int>*, int>>& stores)
    {
        std::thread driver([&] {
            for (const auto& [value, content] : stores)
                value->Set(content);
        });
        // The join comes before the check: it ensures that the stores are complete and that
        // reading calls does not race with the driver thread.
        driver.join();
        EXPECT_TRUE(observer.calls.empty());
    }

    Tiller::Utility::TaskQueue queue;
    RecordingServices services;
    // Declared after the queue it is built on and before the values that borrow it, so it outlives
    // them on destruction.
    RecordingObserver observer{queue};
    NumericValueImpl<int> first{0};
    NumericValueImpl<int> second{0};
};

TEST_F(UpdateObserverTest, EachChangeIsDeliveredOnTheQueueThread)
{
    // Without a batch nothing is collapsed: 0 to 1, 1 to 2 and 2 to 3 are three changes and give
    // three calls.
    StoreFromDriver({{&first, 1}, {&first, 2}, {&first, 3}});
    queue.Run();
    ASSERT_EQ(observer.calls.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(observer.calls[i], first.GetData());
        EXPECT_EQ(observer.threads[i], std::this_thread::get_id());
    }
    EXPECT_EQ(services.inputs.size(), 3u);
}

TEST_F(UpdateObserverTest, BatchesCollapseAndNest)
{
    observer.BeginBatch();
    observer.BeginBatch();
    StoreFromDriver({{&first, 1}, {&second, 1}, {&first, 2}, {&first, 3}});
    // The queue runs while two batches are open, so the four stores are only collected. The first
    // EndBatch leaves one batch open and delivers nothing; the second delivers each of the two
    // data objects once.
    queue.Run();
    observer.EndBatch();
    EXPECT_TRUE(observer.calls.empty());
    observer.EndBatch();
    ASSERT_EQ(observer.calls.size(), 2u);
    // The collapsed calls come in ascending address order, not in the order of the stores.
    EXPECT_LT(observer.calls[0], observer.calls[1]);
    EXPECT_EQ(services.inputs, observer.calls);
    // An EndBatch without an open batch must neither deliver again nor upset the count.
    observer.EndBatch();
    EXPECT_EQ(observer.calls.size(), 2u);
}

TEST_F(UpdateObserverTest, RefreshSwitchesArePostedToo)
{
    first.GetObservedData().SuspendRefresh();
    first.GetObservedData().ResumeRefresh();
    EXPECT_EQ(services.suspends, 0);
    queue.Run();
    EXPECT_EQ(services.suspends, 1);
    EXPECT_EQ(services.resumes, 1);
}

// What happened to an observer, kept by the test so that it outlives the observer: a call that
// reaches an observer after its end shows here, with or without a sanitizer.
struct ObserverRecord
{
    int updates = 0;
    int destroyed = 0;
};

class WitnessObserver final : public UpdateObserver
{
public:
    WitnessObserver(Tiller::Utility::TaskQueueAbs& queue, ObserverRecord& record)
        : UpdateObserver(&queue), m_Record(record)
    {}
    ~WitnessObserver() override { ++m_Record.destroyed; }
    void OnUpdate(DataModel::DataAbs*) override { ++m_Record.updates; }

private:
    ObserverRecord& m_Record;
};

TEST(UpdateObserverLifetimeTest, QueuedUpdateOfADestroyedObserverDoesNothing)
{
    Tiller::Utility::TaskQueue queue;
    RecordingServices services;
    NumericValueImpl<int> value(0);
    ObserverRecord record;
    auto observer = std::make_unique<WitnessObserver>(queue, record);
    RecordingObserver survivor(queue);
    value.GetObservedData().AddObserver(OwnedPtr<DataObserverAbs>::Borrow(observer.get()));
    value.GetObservedData().AddObserver(OwnedPtr<DataObserverAbs>::Borrow(&survivor));
    value.Set(5);
    // The value only borrows the observer, so it is removed before it is deleted. The update
    // queued by Set(5) is still waiting at that point.
    value.GetObservedData().RemoveObserver(observer.get());
    observer.reset();
    ASSERT_EQ(record.destroyed, 1);
    queue.Run();
    EXPECT_EQ(record.updates, 0);
    // The same store was queued for the survivor, and only its delivery reached the services.
    ASSERT_EQ(survivor.calls.size(), 1u);
    EXPECT_EQ(services.inputs, survivor.calls);
    value.GetObservedData().RemoveObserver(&survivor);
}

TEST(UpdateObserverLifetimeTest, OwnedObserverIsDeletedWithItsDataObject)
{
    Tiller::Utility::TaskQueue queue;
    RecordingServices services;
    ObserverRecord record;
    auto value = std::make_unique<NumericValueImpl<int>>(0);
    value->GetObservedData().AddObserver(
        OwnedPtr<DataObserverAbs>(new WitnessObserver(queue, record)));
    value->Set(1);
    EXPECT_EQ(record.destroyed, 0);
    // Deleting the value deletes the observer it owns while the update of Set(1) is still queued;
    // the later Run must touch neither of them.
    value.reset();
    EXPECT_EQ(record.destroyed, 1);
    queue.Run();
    EXPECT_EQ(record.updates, 0);
    EXPECT_TRUE(services.inputs.empty());
}

// A driver watches the data object through the communication stack's observers; a store by the
// tag model must reach it, once per real change.
TEST(ObservedDataTest, AStoreThatChangesTheContentTellsTheStacksObservers)
{
    struct Counter : DataModel::ChangeObserverAbs
    {
        void OnChanged(DataModel::DataAbs&) override { ++changes; }
        int changes = 0;
    };
    NumericValueImpl<int> value(0);
    auto counter = std::make_shared<Counter>();
    value.GetObservedData().AttachObserver(counter);
    value.Set(5);
    // Storing 5 over 5 is no change, so the three stores count as two: 0 to 5 and 5 to 6.
    value.Set(5);
    value.Set(6);
    EXPECT_EQ(counter->changes, 2);
    value.GetObservedData().DetachObserver(counter.get());
    value.Set(7);
    EXPECT_EQ(counter->changes, 2);
}

} // namespace
} // namespace Tag
