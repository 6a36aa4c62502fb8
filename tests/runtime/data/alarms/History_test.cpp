#include <alarms/AlarmExceptions.h>
#include <alarms/History.h>

#include <support/AlarmTags.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Alarm::Alarm;
using ::Alarm::History;
using Halyard::Test::AlarmTags;

// A history memory that hands out a prepared list and records what it was asked to do.
class FakeMemory final : public ::Alarm::FlashHistoryAbs
{
public:
    bool Load(::Alarm::AlarmContainer& container) override
    {
        for (const Alarm& record : loaded) {
            container.Append(record);
        }
        return !failLoad;
    }
    bool Append(const Alarm& record, ::Alarm::AlarmContainer&, const ::Alarm::PendingTable&,
                std::int32_t& historyIndex, ::Alarm::AlarmContainer&) override
    {
        historyIndex = record.IsPersistent() ? next++ : -1;
        return !failAppend;
    }
    bool EraseAll() override { return true; }
    void ClearHistory(const ::Alarm::PendingTable&, const std::vector<std::uint8_t>&) override {}
    void InvalidateEntry(std::int32_t index) override { invalidated.push_back(index); }
    void ClearSystemHistory() override {}
    void SetDefinitionCount(std::uint32_t) override {}

    ::Alarm::AlarmContainer loaded;
    bool failLoad = false;
    bool failAppend = false;
    std::int32_t next = 0;
    std::vector<std::int32_t> invalidated;
};

class HistoryTest : public testing::Test
{
protected:
    History Make(std::uint32_t capacity) { return History(m_Memory, 16, capacity); }

    // Merges the record with its alarm's newest record, as the alarm service does.
    History::AddResult Event(History& history, std::uint32_t id, std::uint8_t mask)
    {
        Alarm record(m_Tags[id], ++m_Time, mask);
        if (const Alarm* previous = history.FindNewest(static_cast<std::uint16_t>(id))) {
            record.MergeFrom(*previous);
        }
        return history.Add(record);
    }

    AlarmTags m_Tags;
    std::shared_ptr<FakeMemory> m_Memory = std::make_shared<FakeMemory>();
    std::uint32_t m_Time = 100;
};

TEST_F(HistoryTest, AFinishedRecordMakesRoom)
{
    History history = Make(2);
    EXPECT_EQ(Event(history, 0, 2), History::Added); // A comes
    EXPECT_EQ(Event(history, 0, 1), History::Added); // A goes
    EXPECT_TRUE(history.GetContainer().GetAt(1)->IsFinished());
    EXPECT_EQ(history.GetContainer().GetAt(1)->GetStateFlags(), 0x31);
    Alarm removed;
    EXPECT_FALSE(history.GetLastRemoved(removed));
    EXPECT_EQ(Event(history, 1, 2), History::Added); // B comes
    ASSERT_EQ(history.GetCount(), 2u);
    ASSERT_TRUE(history.GetLastRemoved(removed));
    EXPECT_EQ(removed.GetId(), 0);
    EXPECT_TRUE(removed.HasCome());
    EXPECT_EQ(history.GetContainer().GetAt(0)->GetId(), 0);
    EXPECT_TRUE(history.GetContainer().GetAt(0)->HasGone());
}

TEST_F(HistoryTest, PendingAlarmsAreNeverDropped)
{
    History history = Make(2);
    Event(history, 0, 2);
    Event(history, 1, 2);
    Event(history, 2, 2);
    EXPECT_EQ(history.GetCount(), 3u);
    Alarm removed;
    EXPECT_FALSE(history.GetLastRemoved(removed));
    EXPECT_EQ(history.GetPending()[0], 0);
    EXPECT_EQ(history.GetPending()[2], 2);
    EXPECT_TRUE(history.IsFull());
}

TEST_F(HistoryTest, TheQuotasAreCountedApart)
{
    m_Tags.Define(4, false, true);
    m_Tags.Define(5, false, true);
    History history = Make(2);
    for (std::uint32_t id : {0u, 4u, 1u, 5u}) {
        Event(history, id, 2);
        Event(history, id, 1);
    }
    // Two records of each quota are left: the last alarm of each, came and gone.
    ASSERT_EQ(history.GetCount(), 4u);
    const std::uint16_t ids[] = {1, 1, 5, 5};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(history.GetContainer()[i].GetId(), ids[i]) << i;
        EXPECT_EQ(history.GetContainer()[i].HasGone(), i % 2 == 1) << i;
    }
    // Only the dropped persistent records had entries to cancel: alarm 4's two.
    std::vector<std::int32_t> cancelled;
    for (std::int32_t index : m_Memory->invalidated) {
        if (index >= 0) {
            cancelled.push_back(index);
        }
    }
    EXPECT_EQ(cancelled, (std::vector<std::int32_t>{0, 1}));
}

TEST_F(HistoryTest, APlainGoneAndAFailedMemoryAddNothing)
{
    History history = Make(4);
    EXPECT_EQ(Event(history, 3, 1), History::NotAdded);
    EXPECT_EQ(history.GetCount(), 0u);
    m_Tags.Define(3, true, true);
    Event(history, 3, 2);
    EXPECT_EQ(Event(history, 3, 1), History::Added);
    EXPECT_FALSE(history.GetContainer().GetAt(1)->IsFinished()) << "gone, not confirmed";
    EXPECT_EQ(history.GetPending()[3], 1);
    EXPECT_EQ(Event(history, 3, 4), History::Added);
    EXPECT_TRUE(history.GetContainer().GetAt(2)->IsFinished());
    EXPECT_EQ(history.GetPending()[3], -1);
    m_Memory->failAppend = true;
    EXPECT_EQ(Event(history, 3, 2), History::NotAdded);
    EXPECT_EQ(history.GetCount(), 3u);
}

TEST_F(HistoryTest, ReloadMergesKeptAndLoadedRecordsByTime)
{
    m_Tags.Define(1, false, true);
    m_Tags.Define(2, false, true);
    History history = Make(10);
    // Pending and not persistent (kept), pending persistent but unsaved (kept with true),
    // finished (dropped by the reload).
    Alarm volatileCame(m_Tags[0], 50, 2);
    history.Add(volatileCame);
    Alarm unsaved(m_Tags[1], 50, 2);
    history.Add(unsaved);
    history.Assign(history.GetContainer());
    // Make the persistent one unsaved: a memory without an index for it.
    ::Alarm::AlarmContainer list = history.GetContainer();
    list.GetAt(1)->SetHistoryIndex(-1);
    history.Assign(list);
    Event(history, 3, 2);
    Event(history, 3, 1);

    m_Memory->loaded.Append(Alarm(m_Tags[2], 50, 0x04, 0x02));
    m_Memory->loaded.Append(Alarm(m_Tags[2], 60, 0x04, 0x01));
    ASSERT_TRUE(history.Load(true));
    ASSERT_EQ(history.GetCount(), 4u);
    // At equal times: loaded first, then the unsaved persistent, then the volatile record.
    EXPECT_EQ(history.GetContainer().GetAt(0)->GetId(), 2);
    EXPECT_EQ(history.GetContainer().GetAt(1)->GetId(), 1);
    EXPECT_EQ(history.GetContainer().GetAt(2)->GetId(), 0);
    EXPECT_EQ(history.GetContainer().GetAt(3)->GetTime(), 60u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(history.GetContainer().GetAt(i)->GetSequence(), i) << "renumbered";
    }

    ASSERT_TRUE(history.Load(false));
    EXPECT_EQ(history.GetCount(), 3u) << "the unsaved persistent record goes";
    m_Memory->failLoad = true;
    EXPECT_FALSE(history.Load(false));
    EXPECT_EQ(history.GetCount(), 3u) << "a failed reload keeps the old records";
}

// An assigned list is numbered where it lies: the records keep their order whatever numbers they
// came with, each alarm's newest record is found and counts as pending unless finished, and the
// next record is numbered after them all.
TEST_F(HistoryTest, AnAssignedListIsNumberedInItsOrder)
{
    m_Tags.Define(1, false, true);
    struct Case
    {
        const char* name;
        std::vector<Alarm> records;
    };
    auto numbered = [](Alarm record, std::uint32_t sequence, std::int32_t index = -1) {
        record.SetSequence(sequence);
        record.SetHistoryIndex(index);
        return record;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"numbers in reverse",
         {numbered(Alarm(m_Tags[0], 10, 2), 9), numbered(Alarm(m_Tags[1], 11, 2), 5, 3),
          numbered(Alarm(m_Tags[0], 12, 0x00, 0x11), 1)}},
        {"numbers with gaps and repeats",
         {numbered(Alarm(m_Tags[2], 10, 2), 100), numbered(Alarm(m_Tags[2], 11, 1), 100),
          numbered(Alarm(m_Tags[1], 12, 2), 7, 0), numbered(Alarm(m_Tags[3], 13, 2), 0)}},
        {"system records and alarms beyond the definitions",
         {Alarm::MakeSystemAlarm(0, 3, 10), numbered(Alarm(m_Tags[20], 11, 2), 4),
          numbered(Alarm(m_Tags[4], 12, 2), 4), Alarm::MakeSystemAlarm(1, 4, 13)}},
    };
    History history = Make(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::Alarm::AlarmContainer list;
        for (const Alarm& record : c.records) {
            list.Append(record);
        }
        history.Assign(list);
        ASSERT_EQ(history.GetCount(), c.records.size());
        std::vector<const Alarm*> newest(16, nullptr);
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            const Alarm& record = history.GetContainer()[i];
            EXPECT_EQ(record.GetTime(), c.records[i].GetTime()) << i;
            EXPECT_EQ(record.GetId(), c.records[i].GetId()) << i;
            EXPECT_EQ(record.GetSequence(), i) << i;
            EXPECT_EQ(record.GetHistoryIndex(), c.records[i].GetHistoryIndex()) << i;
            if (!record.IsSystemAlarm() && record.GetId() < 16) {
                newest[record.GetId()] = &record;
            }
        }
        for (std::uint16_t id = 0; id < 16; ++id) {
            EXPECT_EQ(history.FindNewest(id), newest[id]) << "alarm " << id;
            const std::int32_t pending = newest[id] != nullptr && !newest[id]->IsFinished()
                                             ? static_cast<std::int32_t>(newest[id]->GetSequence())
                                             : -1;
            EXPECT_EQ(history.GetPending()[id], pending) << "alarm " << id;
        }
        EXPECT_EQ(history.FindNewest(20), nullptr);
        Alarm next(m_Tags[5], 50, 2);
        ASSERT_EQ(history.Add(next), History::Added);
        EXPECT_EQ(history.GetContainer().Back().GetSequence(), c.records.size());
        EXPECT_EQ(history.FindNewest(5), &history.GetContainer().Back());
    }
}

// Making room after an assign drops what it would have dropped had the records been added one by
// one: the oldest record of the full quota that is not pending, and its alarm's next newest is
// found then.
TEST_F(HistoryTest, AnAssignedHistoryMakesRoomInItsOrder)
{
    m_Tags.Define(6, false, true);
    History history = Make(3);
    ::Alarm::AlarmContainer list;
    list.Append(Alarm(m_Tags[0], 10, 2));          // pending: kept
    list.Append(Alarm(m_Tags[6], 11, 2));          // the other quota
    list.Append(Alarm(m_Tags[1], 12, 0x01, 0x13)); // finished: dropped first
    list.Append(Alarm(m_Tags[1], 13, 0x01, 0x13)); // finished: dropped next
    history.Assign(list);
    // A first assign that left lists behind would show in the second.
    history.Assign(list);

    struct Step
    {
        std::uint32_t id;
        std::uint32_t removedTime;
        std::vector<std::uint32_t> times;
    };
    const std::vector<Step> steps = {
        {2, 12, {10, 11, 13, 14}},
        {3, 13, {10, 11, 14, 15}},
        // Only the pending alarm 0 and the newest of 2 and 3 are left in the quota: 2 goes.
        {4, 14, {10, 11, 15, 16}},
    };
    std::uint32_t time = 14;
    for (const Step& step : steps) {
        SCOPED_TRACE("alarm " + std::to_string(step.id));
        Alarm record(m_Tags[step.id], time++, 0x00, 0x13);
        ASSERT_EQ(history.Add(record), History::Added);
        Alarm removed;
        ASSERT_TRUE(history.GetLastRemoved(removed));
        EXPECT_EQ(removed.GetTime(), step.removedTime);
        std::vector<std::uint32_t> times;
        for (const Alarm& kept : history) {
            times.push_back(kept.GetTime());
        }
        EXPECT_EQ(times, step.times);
    }
    EXPECT_EQ(history.FindNewest(1), nullptr) << "both records of alarm 1 are gone";
    EXPECT_EQ(history.FindNewest(0)->GetTime(), 10u);
    EXPECT_EQ(history.GetPending()[0], 0);
}

// Fewer definitions forget the alarms beyond them; more find them again from the records.
TEST_F(HistoryTest, ANewDefinitionCountRenumbersTheRecords)
{
    History history = Make(10);
    Event(history, 3, 2);
    Event(history, 12, 2);
    Event(history, 3, 1);
    history.SetDefinitionCount(8);
    EXPECT_EQ(history.FindNewest(12), nullptr);
    EXPECT_EQ(history.FindNewest(3)->GetTime(), 103u);
    history.SetDefinitionCount(16);
    ASSERT_NE(history.FindNewest(12), nullptr);
    EXPECT_EQ(history.FindNewest(12)->GetTime(), 102u);
    EXPECT_EQ(history.GetPending()[12], 1);
    EXPECT_EQ(history.GetPending()[3], -1);
}

TEST_F(HistoryTest, AFailedFirstLoadThrows)
{
    m_Memory->failLoad = true;
    EXPECT_THROW(Make(2), ::Alarm::HistoryLoadingFailed);
}

TEST_F(HistoryTest, LoadRestoresThePendingAlarmTags)
{
    m_Tags.Define(6, true, true);
    m_Memory->loaded.Append(Alarm(m_Tags[6], 10, 0x06, 0x02));
    m_Memory->loaded.Append(Alarm(m_Tags[7], 11, 0x04, 0x02));
    m_Memory->loaded.Append(Alarm(m_Tags[7], 12, 0x04, 0x11));
    History history = Make(4);
    EXPECT_TRUE(m_Tags[6].Get());
    EXPECT_FALSE(m_Tags[7].Get());
    EXPECT_EQ(history.FindNewest(7)->GetTime(), 12u);
    EXPECT_EQ(history.FindNewest(8), nullptr);
}

} // namespace
