#include <alarms/AlarmExceptions.h>
#include <alarms/History.h>

#include <support/AlarmTags.h>

#include <gtest/gtest.h>

#include <memory>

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
