/*
 * Checks how a tag value pool finds, replaces and frees its values, how the process-wide pool is
 * renewed, and which internal values it is filled with. Test values write their destruction into a
 * journal vector that belongs to the test, so comparing that vector checks both the number and the
 * order of deletions. ValueOver borrows its data instead, which lets a test ask the pool about a
 * data address after the value over it is gone. Tests that touch the process-wide pool call
 * Release at their start and end, so that no buckets pass from one test to the next.
 */
#include <tags/InternalValues.h>
#include <tags/NumericValue.h>
#include <tags/ValueManagerImpl.h>

#include <gtest/gtest.h>

#include <services/DateTime.h>
#include <services/DateTimeServices.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tag {
namespace {

// Records its own destruction into a shared journal.
class JournalValue final : public Value
{
public:
    JournalValue(std::vector<std::string>& journal, std::string name)
        : m_Journal(journal), m_Name(std::move(name))
    {}
    ~JournalValue() override { m_Journal.push_back("value " + m_Name); }
    Value* Clone() const override { return nullptr; }
    bool AssignTo(Value&) const override { return false; }
    std::string ToText() const override { return m_Name; }
    const DataModel::DataAbs* GetData() const override { return &m_Data; }
    DataModel::DataAbs* GetData() override { return &m_Data; }
    void Accept(ValueVisitor&) override {}
    void Print(std::ostream&) const override {}

private:
    // The destructor writes through this reference, so the journal has to be declared before the
    // pool or value that ends later.
    std::vector<std::string>& m_Journal;
    std::string m_Name;
    // A member of the value, so each instance gives the pool a data address of its own to index.
    ObservedData<int> m_Data;
};

// An object that is no Value but is handed to the pool to own; it shares the journal with the
// values, which places its deletion among theirs.
class Adoptee
{
public:
    explicit Adoptee(std::vector<std::string>& journal) : m_Journal(journal) {}
    virtual ~Adoptee() { m_Journal.push_back("adopted"); }

private:
    std::vector<std::string>& m_Journal;
};

// The returned pointer owns the new value, in contrast to OwnedPtr::Borrow, which leaves ownership
// with the caller.
Value::OwnedPtr Int(int content)
{
    return Value::OwnedPtr(new NumericValueImpl<int>(content));
}

TEST(ValueManagerTest, LookupCoversEachBucketRangeOnly)
{
    ValueManagerImpl pool;
    EXPECT_EQ(pool.Find(0), nullptr);
    EXPECT_EQ(pool.GetBucketCount(), 0u);
    // The arguments are the first id and the number of slots: this bucket covers 0 to 99 and the
    // next one 0x1000000 to 0x100000F. The lookups of 100 and 0x1000010 below are therefore one
    // past an end.
    pool.AddBucket(0, 100);
    pool.AddBucket(0x1000000, 16);
    pool.SetValue(0x100000F, Int(15));
    pool.SetValue(99, Int(99));
    EXPECT_EQ(pool.Find(100), nullptr);
    EXPECT_EQ(pool.Find(0xFFFFFF), nullptr);
    EXPECT_EQ(pool.Find(0x1000010), nullptr);
    // Id 5 lies inside a bucket but was never set, so a null result covers an empty slot as well
    // as an id without a bucket.
    EXPECT_EQ(pool.Find(5), nullptr);
    ASSERT_NE(pool.Find(0x100000F), nullptr);
    EXPECT_EQ(pool.Find(0x100000F)->AsInt32(), 15);
    EXPECT_EQ(pool.Find(99)->AsInt32(), 99);
    EXPECT_EQ(pool.GetBucketCount(), 2u);

    const DataModel::DataAbs* data = pool.Find(99)->GetData();
    EXPECT_EQ(pool.FindByData(data), pool.Find(99));
    EXPECT_EQ(pool.GetTagId(data), std::make_pair(true, 99u));
    NumericValueImpl<int> stranger(1);
    EXPECT_EQ(pool.FindByData(stranger.GetData()), nullptr);
    // The flag tells whether the data is known; the id that comes with false is 0xFFFFFFFF, not 0,
    // because 0 is a valid tag id.
    EXPECT_EQ(pool.GetTagId(stranger.GetData()), std::make_pair(false, 0xFFFFFFFFu));
}

TEST(ValueManagerTest, UnknownIdThrowsWithItsTextAndReleasesTheValue)
{
    std::vector<std::string> journal;
    ValueManagerImpl pool;
    pool.AddBucket(0, 100);
    try {
        // Id 100 is one past the bucket. Ownership has already left the test when the call throws,
        // so the single journal entry below shows that the value is neither leaked nor deleted
        // twice.
        pool.SetValue(100, Value::OwnedPtr(new JournalValue(journal, "lost")));
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Cannot find bucket for tagID=100");
    }
    EXPECT_EQ(journal, std::vector<std::string>{"value lost"});
    try {
        // The largest 32-bit id must appear in the text as an unsigned number, not as -1.
        pool.SetValue(0xFFFFFFFF, Int(1));
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Cannot find bucket for tagID=4294967295");
    }
}

TEST(ValueManagerTest, ReplacingASlotDeletesOnlyOwnedValuesAndKeepsTheFirstIndex)
{
    std::vector<std::string> journal;
    // Lives on the stack outside the inner block and so outlives the pool. If the pool deleted it,
    // a "borrowed" entry would turn up in the journal.
    JournalValue borrowed(journal, "borrowed");
    {
        ValueManagerImpl pool;
        pool.AddBucket(0, 4);
        pool.SetValue(1, Value::OwnedPtr(new JournalValue(journal, "first")));
        pool.SetValue(1, Value::OwnedPtr::Borrow(&borrowed));
        EXPECT_EQ(journal, std::vector<std::string>{"value first"});
        // Now the borrowed value is the one replaced: the journal stays at one entry because the
        // pool does not own it.
        pool.SetValue(1, Int(3));
        EXPECT_EQ(journal.size(), 1u);
        // The data of the borrowed value was first indexed under tag 1. Slot 1 holds another value
        // by now, yet the lookup still answers 1: storing the same data again under 2 does not
        // replace the first entry.
        pool.SetValue(2, Value::OwnedPtr::Borrow(&borrowed));
        EXPECT_EQ(pool.GetTagId(borrowed.GetData()).second, 1u);
    }
    EXPECT_EQ(journal.size(), 1u);
}

// A value over data that outlives it: a new value over the same data stands for the reuse of a
// deleted value's address by the next allocation.
class ValueOver final : public Value
{
public:
    explicit ValueOver(DataModel::DataAbs& data) : m_Data(data) {}
    Value* Clone() const override { return nullptr; }
    bool AssignTo(Value&) const override { return false; }
    std::string ToText() const override { return {}; }
    const DataModel::DataAbs* GetData() const override { return &m_Data; }
    DataModel::DataAbs* GetData() override { return &m_Data; }
    void Accept(ValueVisitor&) override {}
    void Print(std::ostream&) const override {}

private:
    // Not owned: the data must outlive the value, and its address stays the same from one
    // ValueOver to the next.
    DataModel::DataAbs& m_Data;
};

TEST(ValueManagerTest, ADeletedValueLeavesNoIndexEntryForTheNextValueAtItsAddress)
{
    ObservedData<int> shared;
    ValueManagerImpl pool;
    pool.AddBucket(0, 4);
    pool.SetValue(1, Value::OwnedPtr(new ValueOver(shared)));
    pool.SetValue(1, Int(3)); // deletes the value over `shared`
    EXPECT_EQ(pool.GetTagId(&shared), std::make_pair(false, 0xFFFFFFFFu));
    // The first index entry for a data object wins, as the test above shows, so an entry left over
    // from slot 1 would make the lookup answer 1 instead of 2.
    pool.SetValue(2, Value::OwnedPtr(new ValueOver(shared)));
    EXPECT_EQ(pool.GetTagId(&shared), std::make_pair(true, 2u));

    // Clearing has to drop the index together with the values; otherwise the lookup after the
    // refill would still answer 2 instead of 12.
    pool.ClearBuckets();
    EXPECT_EQ(pool.GetTagId(&shared), std::make_pair(false, 0xFFFFFFFFu));
    pool.AddBucket(10, 4);
    pool.SetValue(12, Value::OwnedPtr(new ValueOver(shared)));
    EXPECT_EQ(pool.GetTagId(&shared), std::make_pair(true, 12u));
}

TEST(ValueManagerTest, InsertedBucketWinsForOverlappingIds)
{
    ValueManagerImpl pool;
    pool.AddBucket(0, 10);
    pool.SetValue(3, Int(1));
    // The arguments are the position, the first id and the size: the new bucket covers 2 to 5 and
    // is searched first. Its empty slot 3 hides the value 1 in the older bucket, because the
    // search does not go on once a bucket covers the id.
    pool.InsertBucket(0, 2, 4);
    EXPECT_EQ(pool.Find(3), nullptr);
    pool.SetValue(3, Int(2));
    EXPECT_EQ(pool.Find(3)->AsInt32(), 2);
    EXPECT_EQ(pool.Find(8), nullptr);
    // Position 99 is far beyond the two existing buckets; the bucket is still added and its only
    // id, 100, can be used.
    pool.InsertBucket(99, 100, 1);
    pool.SetValue(100, Int(100));
    EXPECT_EQ(pool.GetBucketCount(), 3u);
    pool.ClearBuckets();
    EXPECT_EQ(pool.GetBucketCount(), 0u);
    EXPECT_EQ(pool.Find(3), nullptr);
}

TEST(ValueManagerTest, DestructionRunsCallbacksThenAdoptedThenValues)
{
    std::vector<std::string> journal;
    {
        auto pool = std::make_unique<ValueManagerImpl>();
        pool->AddBucket(0, 2);
        pool->SetValue(0, Value::OwnedPtr(new JournalValue(journal, "a")));
        pool->SetValue(1, Value::OwnedPtr(new JournalValue(journal, "b")));
        pool->Adopt(std::unique_ptr<Adoptee>(new Adoptee(journal)));
        // The callbacks run when the pool is destroyed at the end of this block, so what they
        // capture by reference must live longer than the pool.
        pool->AddReleaseCallback([&journal] { journal.push_back("callback 1"); });
        pool->AddReleaseCallback([&journal] { journal.push_back("callback 2"); });
    }
    // Callbacks run in the order they were added, while adopted objects and values still exist;
    // the values then go in slot order.
    const std::vector<std::string> expected = {"callback 1", "callback 2", "adopted", "value a",
                                               "value b"};
    EXPECT_EQ(journal, expected);
}

TEST(ValueManagerTest, ProcessWidePoolIsRenewedAfterRelease)
{
    ValueManager::Release();
    ValueManager* first = ValueManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ValueManager::Instance(), first);
    first->AddBucket(0, 1);
    // This shared pointer keeps the old pool alive across Release: it still has its one bucket,
    // while Instance hands out a new, empty pool.
    std::shared_ptr<ValueManager> kept = ValueManager::SharedInstance();
    ValueManager::Release();
    EXPECT_EQ(kept->GetBucketCount(), 1u);
    EXPECT_EQ(ValueManager::Instance()->GetBucketCount(), 0u);
    ValueManager::Release();
}

TEST(InternalValuesTest, TwentySevenBoolsInTwoGroups)
{
    ValueManager::Release();
    SystemValue::CreateInternalValues();
    ValueManager* pool = ValueManager::Instance();
    Value* lock = pool->Find(InternalId::TouchLockScreen);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetDataType(), Value::TypeBool);
    EXPECT_FALSE(lock->AsBool());
    // TouchLockScreen is the last id of its group, so the next id finds nothing.
    EXPECT_EQ(pool->Find(InternalId::TouchLockScreen + 1), nullptr);
    EXPECT_TRUE(pool->Find(InternalId::SummerTime)->HasFlag(Value::Internal));

    // The two lists add up to 27 entries, 18 and 9. Comparing the first and last pointers with the
    // pool's own data checks the order and that the lists refer to the pool's objects, not to
    // copies.
    const auto internal = SystemValue::MakeInternalDataList();
    const auto touch = SystemValue::MakeTouchDataList();
    ASSERT_EQ(internal.size(), 18u);
    ASSERT_EQ(touch.size(), 9u);
    EXPECT_EQ(internal.front(), pool->Find(InternalId::CommunicationActive)->GetData());
    EXPECT_EQ(internal.back(), pool->Find(InternalId::SummerTime)->GetData());
    EXPECT_EQ(touch.front(), pool->Find(InternalId::BacklightBand)->GetData());
    EXPECT_EQ(touch.back(), pool->Find(InternalId::TouchLockScreen)->GetData());
    EXPECT_EQ(pool->GetTagId(touch.back()).second, InternalId::TouchLockScreen);
    ValueManager::Release();
}

// Writes by id; reads and observers are not needed here.
class RecordingSystemValues : public Tiller::Utility::SystemValuesAbs
{
public:
    // Registers itself for the whole process; the destructor takes the pointer back, so no later
    // write reaches a destroyed object.
    RecordingSystemValues() { Tiller::Utility::SetSystemValues(this); }
    ~RecordingSystemValues() override { Tiller::Utility::SetSystemValues(nullptr); }
    bool Read(std::uint32_t, int&) override { return false; }
    bool Write(std::uint32_t id, int value) override
    {
        written[id] = value;
        return true;
    }
    uintptr_t AddObserver(std::uint32_t, ChangeHandler) override { return 0; }
    void RemoveObserver(std::uint32_t, uintptr_t) override {}

    std::map<std::uint32_t, int> written;
};

TEST(InternalValuesTest, TheClockWritesSummerTimeAndTwelveHourToTheirOwnValues)
{
    RecordingSystemValues values;
    // The two values differ, so writing them to each other's id would fail the comparison, as
    // would a write to any further id.
    Tiller::Utility::DateTime::SetSummerTimeValue(1);
    Tiller::Utility::DateTime::SetTwelveHourValue(0);
    EXPECT_EQ(values.written, (std::map<std::uint32_t, int>{{InternalId::SummerTime, 1},
                                                            {InternalId::UsTimeFormat, 0}}));
}

} // namespace
} // namespace Tag
