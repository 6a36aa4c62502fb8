/*
 * Runs the alarm history ring against emulated memory regions in a temporary directory, checking
 * what survives a reopen, a wrap, damage and cancellation. A typical test creates the regions with
 * Format, plants raw entries with Put or adds records through a History, then builds a second ring
 * over the same files to stand for a restart. Loaded reads that ring into a container, and the
 * expectations compare records, indices and the write position. The fixture's directory is the
 * only link between two rings, while its tags, recorded messages and abort count are shared by all
 * steps of a test.
 */
#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>
#include <alarms/History.h>

#include <support/AlarmTags.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <app/Hwapi.h>
#include <services/SystemMessageHub.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using Alarm::Alarm;
using ::Alarm::FlashEntry;
using ::Alarm::FlashHistory;
using ::Alarm::History;
using Halyard::Test::AlarmTags;
namespace fs = std::filesystem;

// Entries are 8 bytes, so a flash block of 8192 fills the 0x10000 data bytes of its region. Ring
// indices run on across blocks: entry 0 of block 1 has index 8192.
constexpr std::uint32_t BlockEntries = 8192;
const char* const BlockGuids[] = {
    "d0fb6718-a84f-d711-8b9e-00485412653f", "d1fb6718-a84f-d711-8b9e-00485412653f",
    "d2fb6718-a84f-d711-8b9e-00485412653f", "49a54e70-48b1-344a-8bad-43194a705c6c"};

// Gives each test its own region files, tag pool and abort counter. The helpers address an entry
// by block and position within the block, while the ring reports indices over all blocks.
class RingTest : public testing::Test
{
protected:
    RingTest()
    {
        EXPECT_EQ(Hwapi::NvmSetEmulationPath(m_Dir.File("nvm")), Hwapi::Success);
        // Counts aborts in place of the previous handling, so a test can go on and expect zero at
        // its end.
        m_PreviousAbort = SystemMessage::SetAbortHandler([this] { ++m_Aborts; });
        // Ids 0 to 39 are set up here as persistent alarms. Tag 50 is left out, which
        // RecordsSurviveAReopen relies on for a record that must not reach the ring.
        for (std::uint32_t id = 0; id < 40; ++id) {
            m_Tags.Define(id, false, true);
        }
    }
    // The installed handler captures this fixture, so it has to be replaced before the fixture is
    // destroyed.
    ~RingTest() override { SystemMessage::SetAbortHandler(m_PreviousAbort); }

    // Each call builds a new flash object and ring over the same region files, so nothing but the
    // stored bytes and the shared tags carries over from an earlier ring.
    std::shared_ptr<FlashHistory> Ring()
    {
        auto ring = std::make_shared<FlashHistory>(std::make_shared<HalyardFlash>(), m_Tags.Pool(),
                                                   AlarmTags::FirstId);
        ring->SetDefinitionCount(64);
        return ring;
    }

    std::string RegionFile(int block, const char* kind = "Flash") const
    {
        return m_Dir.File(std::string("nvm/") + kind + "/" + BlockGuids[block] + ".dat");
    }

    // Writes entries straight into a block's region, as an earlier run would have left them.
    void Put(int block, std::uint32_t at, const std::vector<FlashEntry>& entries)
    {
        Hwapi::Guid guid;
        Hwapi::Guid::Parse(BlockGuids[block], guid);
        Hwapi::NonVolatileMemoryAccess* region = nullptr;
        // The region must exist already, so Format or another ring comes first. A failed ASSERT
        // leaves only this helper, not the calling test.
        ASSERT_EQ(Hwapi::NvmOpenExisting(&guid, Hwapi::MemoryKind::Flash, &region), Hwapi::Success);
        std::vector<std::uint8_t> bytes(entries.size() * 8);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i].Serialise(bytes.data() + i * 8);
        }
        // Overwrites just the given entries and erases nothing: whatever lay behind them in the
        // block stays. Some tests build on such leftovers.
        EXPECT_EQ(
            Hwapi::NvmWrite(region, at * 8, bytes.data(), static_cast<uint32_t>(bytes.size())),
            Hwapi::Success);
        Hwapi::NvmClose(&region);
    }

    // Reads the stored bytes past any ring, so a test sees what was really written. EXPECT is used
    // since a fatal ASSERT cannot return from a function with a result.
    FlashEntry Get(int block, std::uint32_t at)
    {
        Hwapi::Guid guid;
        Hwapi::Guid::Parse(BlockGuids[block], guid);
        Hwapi::NonVolatileMemoryAccess* region = nullptr;
        EXPECT_EQ(Hwapi::NvmOpenExisting(&guid, Hwapi::MemoryKind::Flash, &region), Hwapi::Success);
        std::uint8_t bytes[8] = {};
        Hwapi::NvmRead(region, at * 8, bytes, 8);
        Hwapi::NvmClose(&region);
        return FlashEntry::Parse(bytes);
    }

    // Creates the four regions, erased.
    void Format() { Ring(); }

    // Ids cycle through 0 to 15 and times rise by one, so the newest time is firstTime + count -
    // 1: Cames(10, 500) ends at 509.
    static std::vector<FlashEntry> Cames(std::uint32_t count, std::uint32_t firstTime)
    {
        std::vector<FlashEntry> entries;
        for (std::uint32_t i = 0; i < count; ++i) {
            entries.push_back({static_cast<std::uint16_t>(i % 16), 0x05, 0x02, firstTime + i});
        }
        return entries;
    }

    ::Alarm::AlarmContainer Loaded(FlashHistory& ring)
    {
        ::Alarm::AlarmContainer container;
        EXPECT_TRUE(ring.Load(container));
        return container;
    }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::SystemMessageRecorder m_Messages;
    AlarmTags m_Tags;
    SystemMessage::AbortHandler m_PreviousAbort;
    int m_Aborts = 0;
};

TEST_F(RingTest, RecordsSurviveAReopen)
{
    m_Tags.Define(3, true, true, true);
    m_Tags.GiveValueTag<std::int32_t>(3, -7);
    ::Alarm::AlarmContainer before;
    {
        // The scope ends this History before the second one opens the regions; only the copied
        // container is left to compare with.
        History history(Ring(), 64, 100);
        Alarm came(m_Tags[3], 1000, 2);
        came.CaptureExtraValue();
        history.Add(came);
        Alarm confirmed(m_Tags[3], 1001, 8);
        history.Add(confirmed);
        Alarm gone(m_Tags[3], 1002, 1);
        gone.MergeFrom(*history.FindNewest(3));
        history.Add(gone);
        Alarm system = Alarm::MakeSystemAlarm(1, 5, 1003);
        system.SetPersistent();
        history.Add(system);
        Alarm other(m_Tags[4], 1004, 2);
        history.Add(other);
        Alarm notPersistent(m_Tags[50], 1005, 2);
        history.Add(notPersistent);
        before = history.GetContainer();
    }
    // Six records were added but five are expected, because the one for tag 50 is not persistent.
    History history(Ring(), 64, 100);
    ASSERT_EQ(history.GetCount(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const Alarm& a = before[i];
        const Alarm& b = *history.GetContainer().GetAt(i);
        EXPECT_EQ(a.GetId(), b.GetId()) << i;
        EXPECT_EQ(a.GetTime(), b.GetTime()) << i;
        EXPECT_EQ(a.GetKindFlags(), b.GetKindFlags()) << i;
        EXPECT_EQ(a.GetStateFlags(), b.GetStateFlags()) << i;
        EXPECT_EQ(a.HasExtraValue(), b.HasExtraValue()) << i;
        EXPECT_EQ(a.GetExtraValue(), b.GetExtraValue()) << i;
        EXPECT_EQ(a.GetHistoryIndex(), b.GetHistoryIndex()) << i;
    }
    EXPECT_EQ(history.GetContainer().GetAt(0)->GetHistoryIndex(), 0);
    // The first record takes index 0 and its extra value the continuation at index 1, so the
    // second record starts at 2.
    EXPECT_EQ(history.GetContainer().GetAt(1)->GetHistoryIndex(), 2) << "after the continuation";
    // The merged state holds both the gone bit 0x01 and the confirmed bit 0x08 of the record
    // before it.
    EXPECT_EQ(history.GetContainer().GetAt(2)->GetStateFlags(), 0x39);
    EXPECT_TRUE(m_Tags[4].Get()) << "the pending alarm's tag is restored";
    EXPECT_FALSE(m_Tags[3].Get());
    EXPECT_EQ(m_Aborts, 0);
}

TEST_F(RingTest, AnEmptyRing)
{
    auto ring = Ring();
    EXPECT_EQ(ring->GetTotal(), 4 * BlockEntries);
    EXPECT_TRUE(Loaded(*ring).IsEmpty());
    EXPECT_EQ(ring->GetWritePosition(), 0u);
    EXPECT_EQ(ring->GetCurrentBlock(), 0);
    // With the write position in block 0, the oldest entries would be those of the next block,
    // which starts at 8192, even though nothing is stored there.
    EXPECT_EQ(ring->GetOldestIndex(), BlockEntries);
    // Region files of the documented size: header, UTF-16 name, 0x10000 bytes.
    EXPECT_EQ(fs::file_size(RegionFile(3)), 24u + 30u + 0x10000u);
}

TEST_F(RingTest, AFullNewestBlockErasesTheNextOnTheNextWrite)
{
    Format();
    Put(0, 0, Cames(BlockEntries, 1000));
    Put(1, 0, Cames(100, 10)); // older: a round before
    auto ring = Ring();
    const auto loaded = Loaded(*ring);
    EXPECT_EQ(ring->GetWritePosition(), BlockEntries);
    // The position has moved to the start of block 1, which is due to be erased, so its 100 old
    // entries are not loaded.
    EXPECT_EQ(loaded.GetCount(), BlockEntries);
    EXPECT_EQ(loaded.Back().GetTime(), 1000 + BlockEntries - 1);
    ::Alarm::AlarmContainer container = loaded;
    std::int32_t index = -1;
    ::Alarm::AlarmContainer rewrite;
    ::Alarm::PendingTable pending(64, -1);
    // No alarm is pending in this table, so the erase of block 1 has nothing to save and the
    // rewrite list must stay empty.
    ASSERT_TRUE(ring->Append(Alarm(m_Tags[20], 50000, 2), container, pending, index, rewrite));
    EXPECT_EQ(index, static_cast<std::int32_t>(BlockEntries));
    EXPECT_EQ(Get(1, 0).time, 50000u);
    EXPECT_TRUE(Get(1, 1).IsErased()) << "the old entries went with the erase";
    EXPECT_TRUE(rewrite.IsEmpty());
}

TEST_F(RingTest, EqualNewestTimes)
{
    Format();
    Put(0, 0, Cames(10, 500)); // newest 509
    Put(1, 0, Cames(5, 505));  // newest 509 too
    auto ring = Ring();
    Loaded(*ring);
    EXPECT_EQ(ring->GetWritePosition(), 10u) << "the earlier block wins";

    // But a block that follows a full one with the same newest time is where writing went on:
    // many records share one second.
    Put(0, 0, Cames(BlockEntries, 1));
    // Gives the last entry of the full block the time 9000, the same as the newest in block 1.
    Put(0, BlockEntries - 1, {{1, 0x05, 0x02, 9000}});
    // Replaces two of the five entries already in block 1. The other three keep times 507 to 509,
    // hence the position 8192 + 5.
    Put(1, 0, {{2, 0x05, 0x02, 9000}, {3, 0x05, 0x02, 9000}});
    auto again = Ring();
    Loaded(*again);
    EXPECT_EQ(again->GetWritePosition(), BlockEntries + 5) << "block 1 holds five entries";

    // Across the wrap the first block is the earlier one and wins the tie.
    Put(3, 0, std::vector<FlashEntry>(BlockEntries, {1, 0x05, 0x02, 9500}));
    Put(0, 0, std::vector<FlashEntry>(3, {2, 0x05, 0x02, 9500}));
    // All bits set is the erased state, so block 0 is left with three records and free space
    // behind them.
    Put(0, 3, std::vector<FlashEntry>(BlockEntries - 3, {0xFFFF, 0xFF, 0xFF, 0xFFFFFFFF}));
    auto wrapped = Ring();
    Loaded(*wrapped);
    EXPECT_EQ(wrapped->GetWritePosition(), 3u);

    // Every block full and claiming the same newest time: a position, a load, no crash.
    for (int block = 0; block < 4; ++block) {
        Put(block, 0, std::vector<FlashEntry>(BlockEntries, {1, 0x05, 0x02, 777}));
    }
    auto full = Ring();
    // The block at the write position is the next to be erased and is left out, which leaves three
    // of the four full blocks.
    EXPECT_EQ(Loaded(*full).GetCount(), 3 * BlockEntries);
    EXPECT_EQ(full->GetWritePosition(), 0u);
    EXPECT_EQ(m_Aborts, 0);
}

// Block 0 has one free entry, index 8191. The record takes it, and its extra value has to go to
// index 8192 in block 1, which must be erased first or the old bytes there would remain.
TEST_F(RingTest, AContinuationOnTheLastEntryOfABlock)
{
    m_Tags.GiveValueTag<std::uint32_t>(7, 42);
    Format();
    Put(0, 0, Cames(BlockEntries - 1, 1));
    Put(1, 0, Cames(3, 0)); // stale bytes where the continuation goes
    {
        History history(Ring(), 64, 100000);
        Alarm record(m_Tags[7], 20000, 2);
        record.CaptureExtraValue();
        ASSERT_EQ(history.Add(record), History::Added);
        EXPECT_EQ(history.GetContainer().Back().GetHistoryIndex(),
                  static_cast<std::int32_t>(BlockEntries - 1));
    }
    EXPECT_TRUE(Get(1, 0).IsContinuation());
    auto ring = Ring();
    const auto loaded = Loaded(*ring);
    // Record and continuation fill indices 8191 and 8192, so the next free one is 8193.
    EXPECT_EQ(ring->GetWritePosition(), BlockEntries + 1);
    ASSERT_FALSE(loaded.IsEmpty());
    EXPECT_EQ(loaded.Back().GetTime(), 20000u);
    EXPECT_TRUE(loaded.Back().HasExtraValue());
    EXPECT_EQ(loaded.Back().GetExtraValue(), 42u);
}

// Alarm 7 has a value tag, so a continuation would normally follow its record. Here another record
// or free space follows, and the reader must take neither for the extra value.
TEST_F(RingTest, ARecordWhoseContinuationIsMissing)
{
    m_Tags.GiveValueTag<std::uint32_t>(7, 42);
    Format();
    // The kill came between the record and its continuation, then another record followed.
    Put(0, 0, {{7, 0x05, 0x02, 100}, {8, 0x05, 0x02, 101}, {7, 0x05, 0x02, 102}});
    auto ring = Ring();
    const auto loaded = Loaded(*ring);
    ASSERT_EQ(loaded.GetCount(), 3u) << "neither the record nor the next one is lost";
    EXPECT_FALSE(loaded[0].HasExtraValue());
    EXPECT_EQ(loaded[1].GetId(), 8);
    EXPECT_EQ(loaded[2].GetTime(), 102u);
    EXPECT_FALSE(loaded[2].HasExtraValue());
}

TEST_F(RingTest, GarbageEntriesAreSkipped)
{
    Format();
    Put(0, 0,
        {{1, 0x05, 0x00, 100},     // cancelled
         {1, 0x05, 0x40, 101},     // state above 63
         {1, 0x45, 0x02, 102},     // kind bit 6
         {1, 0x05, 0x03, 103},     // came with gone
         {1, 0x05, 0x0E, 104},     // confirmed both ways
         {1, 0x18, 0x02, 105},     // both system kinds
         {60000, 0x08, 0x02, 106}, // unknown system message
         {63, 0x05, 0x02, 107},    // no alarm tag (the pool has 64 tags: id 63 exists)
         {200, 0x05, 0x02, 108},   // id beyond the definitions
         {1, 0x05, 0x02, 0},       // not valid: time 0
         {2, 0x05, 0x02, 109}});
    auto ring = Ring();
    // With a count of 300, id 200 lies within the definitions and is still expected to be skipped:
    // the count alone does not let an id in.
    ring->SetDefinitionCount(300);
    const auto loaded = Loaded(*ring);
    ASSERT_EQ(loaded.GetCount(), 2u);
    EXPECT_EQ(loaded[0].GetId(), 63);
    EXPECT_EQ(loaded[1].GetTime(), 109u);
    EXPECT_EQ(m_Aborts, 0);
}

// A byte flipped in a record's time (a "gone" 4.5 hours before its "came") is told once, with
// its block; a step of the clock back, which every later record shares, is not. The format has
// no checksum: the records are kept as stored.
TEST_F(RingTest, ATimeOutOfPlaceBetweenItsNeighboursIsReportedOnce)
{
    // The offsets are seconds: 0x4000 is 16384, about 4.5 hours, and 0x400000 is about 48.5 days.
    // What decides is whether both neighbours disagree with the record. After a clock step the
    // later records agree with it, so nothing is reported.
    constexpr std::uint32_t T = 1'700'000'000;
    const struct
    {
        const char* what;
        std::vector<FlashEntry> entries;
        std::size_t reported;
    } cases[] = {
        {"a gone with a flipped time",
         {{1, 0x05, 0x02, T},
          {2, 0x05, 0x02, T + 10},
          {1, 0x05, 0x01, T + 20 - 0x4000},
          {3, 0x05, 0x02, T + 30},
          {2, 0x05, 0x01, T + 40}},
         1},
        {"a time far ahead of both neighbours",
         {{1, 0x05, 0x02, T}, {2, 0x05, 0x02, T + 10 + 0x400000}, {3, 0x05, 0x02, T + 30}},
         1},
        {"the clock set back ten minutes",
         {{1, 0x05, 0x02, T},
          {2, 0x05, 0x02, T + 10},
          {1, 0x05, 0x01, T + 20 - 600},
          {3, 0x05, 0x02, T + 30 - 600},
          {2, 0x05, 0x01, T + 40 - 600}},
         0},
        {"the clock set ahead a day",
         {{1, 0x05, 0x02, T}, {2, 0x05, 0x02, T + 86400}, {3, 0x05, 0x02, T + 86410}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty storage; entries left by a longer case would otherwise
        // follow those of a shorter one.
        fs::remove_all(m_Dir.File("nvm"));
        ASSERT_EQ(Hwapi::NvmSetEmulationPath(m_Dir.File("nvm")), Hwapi::Success);
        Format();
        Put(0, 0, c.entries);
        // Drops messages from creating the regions, so that only those of the reopening and load
        // are counted.
        m_Messages.Clear();
        auto ring = Ring();
        EXPECT_EQ(Loaded(*ring).GetCount(), c.entries.size()) << "every record is kept";
        const auto texts = m_Messages.Texts();
        ASSERT_EQ(texts.size(), c.reported) << testing::PrintToString(texts);
        if (c.reported > 0) {
            EXPECT_EQ(texts[0], "The history memory block 0 holds 1 record(s) whose time is out "
                                "of place; it may be damaged.");
        }
    }
}

TEST_F(RingTest, APendingAlarmOutlivesTheEraseOfItsBlock)
{
    m_Tags.Define(30, true, true);
    {
        // The capacity exceeds the 65537 records added, so the history itself drops nothing and
        // the pending record stays at position 0.
        History history(Ring(), 64, 100000);
        Alarm pending(m_Tags[30], 10, 2);
        history.Add(pending);
        // Two rounds of finished alarms over the whole ring.
        std::uint32_t time = 11;
        // 32768 passes with two records each make 65536 entries, twice the ring's 32768, so the
        // block with the pending record is erased on the way.
        for (std::uint32_t i = 0; i < 4 * BlockEntries; ++i) {
            Alarm came(m_Tags[i % 16], time++, 2);
            history.Add(came);
            Alarm gone(m_Tags[i % 16], time++, 1);
            gone.MergeFrom(came);
            history.Add(gone);
        }
        EXPECT_TRUE(history.GetContainer().GetAt(0)->GetHistoryIndex() >= 0)
            << "the pending record was written again";
    }
    // Resets the tag so that a true value afterwards can come only from the load.
    m_Tags[30].RestoreState(false);
    History history(Ring(), 64, 100000);
    EXPECT_GE(history.GetPending()[30], 0);
    EXPECT_TRUE(m_Tags[30].Get());
    EXPECT_EQ(m_Aborts, 0);
}

TEST_F(RingTest, ClearingKeepsTheNewestEntryOfPendingAlarms)
{
    m_Tags.Define(5, true, true);
    {
        History history(Ring(), 64, 100);
        for (std::uint32_t t = 1; t <= 6; ++t) {
            // Alarm 6 gets times 1, 3 and 5, alarm 5 gets 2, 4 and 6. Alarm 6 then goes at time 7
            // and is finished, so of these only the entry at time 6 may stay.
            Alarm record(m_Tags[t % 2 == 0 ? 5 : 6], t, 2);
            history.Add(record);
        }
        Alarm gone(m_Tags[6], 7, 1);
        gone.MergeFrom(*history.FindNewest(6));
        history.Add(gone);
        Alarm system = Alarm::MakeSystemAlarm(0, 3, 8);
        system.SetPersistent();
        history.Add(system);
        history.ClearHistoryInMemory({});
        // Reading the records back shows what the clearing left in the ring itself, not just in
        // the container.
        ASSERT_TRUE(history.Load(true));
        ASSERT_EQ(history.GetCount(), 2u);
        EXPECT_EQ(history.GetContainer()[0].GetTime(), 6u) << "alarm 5's newest, pending";
        EXPECT_TRUE(history.GetContainer()[1].IsSystemAlarm());
        history.ClearSystemHistoryInMemory();
        ASSERT_TRUE(history.Load(true));
        EXPECT_EQ(history.GetCount(), 1u);
    }
    // The oldest entry is examined too: a single old entry of a finished alarm goes.
    auto ring = Ring();
    // A new ring finds the same single record, so the cancellations reached the region files.
    EXPECT_EQ(Loaded(*ring).GetCount(), 1u);
}

TEST_F(RingTest, TheNvramFallbackRunsOverSeveralWraps)
{
    // A flash region that can be neither opened nor made nor set aside: no flash memory.
    for (int block : {0, 1}) {
        // A directory under the region's file name blocks its use as a file. It has to be there
        // before the first ring is built, which is why Format is not called.
        fs::create_directories(RegionFile(block));
    }
    {
        History history(Ring(), 64, 100000);
        std::uint32_t time = 1;
        // 20480 records go into a ring of two blocks with 4096 entries each, two and a half
        // rounds. The last one fills a block exactly, so a load is sure of only one block's worth.
        for (std::uint32_t i = 0; i < 5 * 4096; ++i) {
            Alarm came(m_Tags[i % 16], time++, 2);
            ASSERT_NE(history.Add(came), History::NotAdded) << i;
        }
    }
    EXPECT_EQ(fs::file_size(RegionFile(0, "Nvram")), 24u + 30u + 0x8000u);
    auto ring = Ring();
    EXPECT_EQ(ring->GetBlocks().size(), 2u);
    EXPECT_EQ(ring->GetTotal(), 2 * 4096u);
    const auto loaded = Loaded(*ring);
    EXPECT_EQ(loaded.Back().GetTime(), 5 * 4096u);
    EXPECT_GE(loaded.GetCount(), 4096u);
    EXPECT_EQ(m_Aborts, 0);
    EXPECT_TRUE(m_Messages.All().empty());
}

TEST_F(RingTest, ADamagedBlockIsSetAsideAndTheOthersKeepTheirRecords)
{
    Format();
    for (int block : {0, 1, 2, 3}) {
        Put(block, 0, Cames(2, 100 + 10 * block));
    }
    // Cut short while closed, as a lost write of the file system would leave it.
    fs::resize_file(RegionFile(2), 24 + 30 + 100);

    auto ring = Ring();
    EXPECT_EQ(ring->GetBlocks().size(), 4u);
    EXPECT_EQ(ring->GetTotal(), 4 * BlockEntries);
    EXPECT_EQ(fs::file_size(RegionFile(2) + ".damaged"), 24u + 30u + 100u);
    EXPECT_EQ(fs::file_size(RegionFile(2)), 24u + 30u + 0x10000u);
    std::vector<std::uint32_t> times;
    const auto loaded = Loaded(*ring);
    for (std::size_t i = 0; i < loaded.GetCount(); ++i) {
        times.push_back(loaded.GetAt(i)->GetTime());
    }
    // Sorting keeps the comparison independent of the block at which the load starts.
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (std::vector<std::uint32_t>{100, 101, 110, 111, 130, 131}));
    const auto texts = m_Messages.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("block 2 was damaged"), std::string::npos) << texts[0];
    EXPECT_EQ(m_Aborts, 0);
}

// The history drops records whose entries an erase already took: such a drop must not cancel
// the newer entry now at that index. With a capacity above the ring less a block the drop comes
// before the block is written again, above the whole ring after it. Also after a reload in the
// middle, which numbers the history's records anew.
TEST_F(RingTest, ADroppedRecordNeverCancelsANewerEntry)
{
    // Two entries for each of 45000 passes make 90000, more than two and a half rounds of the
    // ring.
    constexpr std::uint32_t count = 45000;
    struct Case
    {
        std::uint32_t capacity;
        std::uint32_t reloadAt;
    };
    // 30000 lies between the ring less a block, 24576, and the whole ring, 32768; 40000 lies above
    // both. A reloadAt of 0 means no reload, since t starts at 1.
    for (const Case c : {Case{30000, 0}, Case{40000, 0}, Case{40000, count / 2}}) {
        SCOPED_TRACE(testing::Message() << c.capacity << " reloaded at " << c.reloadAt);
        std::filesystem::remove_all(m_Dir.File("nvm"));
        ASSERT_EQ(Hwapi::NvmSetEmulationPath(m_Dir.File("nvm")), Hwapi::Success);
        {
            History history(Ring(), 64, c.capacity);
            for (std::uint32_t t = 1; t <= count; ++t) {
                Alarm came(m_Tags[t % 16], t, 2);
                Alarm gone(m_Tags[t % 16], t, 1);
                history.Add(came);
                gone.MergeFrom(came);
                history.Add(gone);
                if (t == c.reloadAt) {
                    ASSERT_TRUE(history.Load(true));
                }
            }
        }
        auto ring = Ring();
        const auto loaded = Loaded(*ring);
        ASSERT_GT(loaded.GetCount(), 3 * BlockEntries - 64);
        // Contiguous and ending with the last record: no entry was cancelled by a stale index.
        for (std::size_t i = 1; i < loaded.GetCount(); ++i) {
            // Came and gone share a time, so doubling it and adding one for gone gives consecutive
            // numbers: time 7 yields 14 and 15, time 8 starts at 16. A cancelled entry shows as a
            // jump.
            const std::uint32_t a = loaded[i - 1].GetTime() * 2 + (loaded[i - 1].HasGone() ? 1 : 0);
            const std::uint32_t b = loaded[i].GetTime() * 2 + (loaded[i].HasGone() ? 1 : 0);
            ASSERT_EQ(a + 1, b) << "gap at " << i;
        }
        EXPECT_EQ(loaded.Back().GetTime(), count);
    }
}

TEST_F(RingTest, DescribeListsBlocksAndEntries)
{
    Format();
    // A record, a continuation and a cancelled entry. The continuation carries its value 9 in the
    // time field and differs from erased memory by its kind 0x80.
    Put(0, 0, {{1, 0x05, 0x02, 100}, {0xFFFF, 0x80, 0xFF, 9}, {2, 0x05, 0x00, 101}});
    auto ring = Ring();
    std::ostringstream out;
    ring->Describe(out);
    const std::string text = out.str();
    EXPECT_NE(text.find("block 3: entries 24576-32767 (flash)"), std::string::npos) << text;
    // The cancelled entry still takes up its place, so the position is 3 and not 2.
    EXPECT_NE(text.find("write position: 3 (block 0)"), std::string::npos) << text;
    EXPECT_NE(text.find("continuation, extra value 9"), std::string::npos) << text;
    EXPECT_NE(text.find("cancelled"), std::string::npos) << text;
}

} // namespace
