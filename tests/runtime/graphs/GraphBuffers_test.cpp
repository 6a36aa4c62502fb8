/*
 * Tests the in-memory store of graph samples: element conversion, the ring's indices, and what is
 * derived from its samples. Append writes at the write index and moves it on, dropping the oldest
 * sample once capacity minus one are held. Reads go the other way, with logical index 0 as the
 * newest sample and PhysicalIndex turning it into a slot. A load instead fills the slots directly
 * and then sets the indices, through PublishLoaded or Indices().Replace. Run starts and block
 * summaries must agree with the samples on both paths, though after a bare Replace the summaries
 * are withheld until RebuildSummaries.
 */
#include <graphs/GraphBuffers.h>
#include <graphs/GraphDataSource.h>

#include <gtest/gtest.h>

#include <cmath>

#include <thread>

namespace {

using Graphs::ElementKind;
using Graphs::GraphRing;

// Integer kinds drop the fraction and then keep the low bits: 300.7 becomes 300 and, less 256, 44;
// 200 in a signed byte becomes 200 - 256 = -56; 70000 - 65536 gives 4464. NaN and 1e30 read back
// as 0 from the integer kinds tested, while a float takes 1e300 as infinity.
TEST(GraphTagBufferTest, StoresValuesInTheElementWidth)
{
    struct Case
    {
        ElementKind kind;
        double in;
        float out;
    } cases[] = {
        {ElementKind::UInt8, 300.7, 44.0f},      {ElementKind::Int8, -5.0, -5.0f},
        {ElementKind::Int8, 200.0, -56.0f},      {ElementKind::Int16, -1.9, -1.0f},
        {ElementKind::UInt16, 70000.0, 4464.0f}, {ElementKind::UInt32, -1.0, 4294967295.0f},
        {ElementKind::Int32, 1e30, 0.0f},        {ElementKind::UInt8, std::nan(""), 0.0f},
        {ElementKind::Float, 0.1, 0.1f},         {ElementKind::Float, 1e300, INFINITY},
        {ElementKind::Bool, 1.0, 1.0f},
    };
    for (const Case& c : cases) {
        Graphs::GraphTagBuffer buffer(c.kind, 4, 7, 0, false);
        // Construction alone takes no storage; the first write does, so a buffer nobody writes to
        // stays unallocated.
        EXPECT_FALSE(buffer.IsAllocated());
        buffer.SetAt(2, c.in);
        EXPECT_TRUE(buffer.IsAllocated());
        EXPECT_EQ(buffer.GetAt(2), c.out) << c.in;
        buffer.SetAt(4, 9.0); // outside: ignored
        EXPECT_EQ(buffer.GetAt(4), 0.0f);
    }
}

// One slot stays free to tell a full ring from an empty one, so capacity 1 leaves no room for a
// sample and the write index must not move.
TEST(GraphRingTest, CapacityOneNeverHoldsASample)
{
    GraphRing ring(1, {{1, 0, ElementKind::Float}}, true, true);
    ring.Append(1000, {3.0}, true);
    ring.Append(2000, {4.0}, false);
    EXPECT_EQ(ring.Count(), 0u);
    EXPECT_EQ(ring.Indices().write.load(), 0u);
}

TEST(GraphRingTest, WrapsKeepingCapacityMinusOneSamples)
{
    GraphRing ring(4, {{1, 0, ElementKind::Int16}}, true, true);
    for (int i = 1; i <= 3; ++i) {
        ring.Append(i * 1000, {double(i)}, i == 1);
    }
    EXPECT_EQ(ring.Count(), 3u);
    EXPECT_EQ(ring.Indices().oldest.load(), 0u);
    // Logical 2 is the oldest of three samples, the one appended with the mark when i was 1.
    EXPECT_TRUE(ring.IsSegmentStart(2));
    // Slots 0 to 2 are taken. 4000 goes into slot 3 and wraps write to 0, pushing oldest to 1;
    // 5000 goes into slot 0, leaving write at 1 and oldest at 2. The samples left are 5000, 4000
    // and 3000.
    ring.Append(4000, {4.0}, false);
    ring.Append(5000, {5.0}, false);
    EXPECT_EQ(ring.Count(), 3u);
    EXPECT_EQ(ring.Indices().write.load(), 1u);
    EXPECT_EQ(ring.Indices().oldest.load(), 2u);
    // Newest first.
    EXPECT_EQ(ring.TimeAt(0), 5000u);
    EXPECT_EQ(ring.ValueAt(0, 0), 5.0);
    EXPECT_EQ(ring.TimeAt(2), 3000u);
    // Three samples are held, so logical 3 is past the oldest and answers 0 instead of a stale
    // slot.
    EXPECT_EQ(ring.TimeAt(3), 0u);
    EXPECT_FALSE(ring.IsSegmentStart(2)); // the marked sample was overwritten
}

TEST(GraphRingTest, LoadedLinesKeepTheNewestCapacityMinusOne)
{
    struct Case
    {
        std::uint64_t lines;
        // For capacity 5, write is the line count modulo 5. Up to 4 lines nothing is lost and
        // oldest stays 0; from 5 on, oldest is the slot after write. Seven lines give write 2,
        // oldest 3 and count 4.
        std::uint32_t write, oldest, count;
    } cases[] = {{0, 0, 0, 0}, {3, 3, 0, 3}, {4, 4, 0, 4}, {5, 0, 1, 4}, {7, 2, 3, 4}};
    for (const Case& c : cases) {
        GraphRing ring(5, {}, true, true);
        ring.PublishLoaded(c.lines);
        EXPECT_EQ(ring.Indices().write.load(), c.write) << c.lines;
        EXPECT_EQ(ring.Indices().oldest.load(), c.oldest) << c.lines;
        EXPECT_EQ(ring.Count(), c.count) << c.lines;
    }
}

TEST(SampleStampTest, RoundsToTheSecondFrom950Milliseconds)
{
    // 960 ms is carried up to the next full second, while 949 ms is cut off, so a sample taken
    // just before the second gets that second's stamp.
    EXPECT_EQ(Graphs::SampleStamp(43'200'960), 43'201'000u);
    EXPECT_EQ(Graphs::SampleStamp(43'200'949), 43'200'000u);
    EXPECT_EQ(Graphs::SampleStamp(43'200'000), 43'200'000u);
}

TEST(PhysicalIndexTest, CountsBackFromTheWriteIndex)
{
    // The slot is write - 1 - logical, wrapped into the capacity. With write 3, capacity 5 and
    // logical 4 that is -2, hence slot 3. Capacity 0 must answer 0 rather than divide by it.
    EXPECT_EQ(Graphs::PhysicalIndex(0, 5, 0), 4u);
    EXPECT_EQ(Graphs::PhysicalIndex(3, 5, 0), 2u);
    EXPECT_EQ(Graphs::PhysicalIndex(3, 5, 4), 3u);
    EXPECT_EQ(Graphs::PhysicalIndex(0, 0, 0), 0u);
}

// Run under TSan by the sanitizer preset: a reader takes the sources while the writer samples.
TEST(GraphRingTest, ReadersRunBesideTheWriter)
{
    GraphRing ring(64, {{1, 0, ElementKind::UInt32}, {2, 0, ElementKind::Float}}, true, true);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            // The count is read once per pass while the writer goes on, so an index may name a
            // newer sample by the time it is used. The values are therefore discarded: the loop is
            // there for the concurrent access, not for the results.
            std::uint32_t count = ring.Count();
            for (std::uint32_t i = 0; i < count; ++i) {
                (void)ring.TimeAt(i);
                (void)ring.ValueAt(0, i);
                (void)ring.IsSegmentStart(i);
            }
        }
    });
    for (std::uint64_t i = 1; i <= 5000; ++i) {
        ring.Append(i * 1000, {double(i), double(i) / 2}, false);
    }
    // Must come before the join, since the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_EQ(ring.TimeAt(0), 5'000'000u);
}

} // namespace

TEST(GraphRingTest, BulkReadsMatchSingleReadsAcrossTheWrap)
{
    GraphRing ring(7, {{1, 0, ElementKind::Int16}}, true, true);
    // Ten samples in 7 slots leave write at 3 and the six newest samples. Logical 0 to 2 lie in
    // slots 2 to 0 and logical 3 to 5 in slots 6 to 4, so a run across 2 and 3 crosses the wrap.
    for (int i = 1; i <= 10; ++i) {
        ring.Append(i * 1000, {double(i * 3)}, false);
    }
    Graphs::GraphTimeSource times(ring, true);
    Graphs::GraphTagSource values(ring, 0, nullptr, true);
    // Every run also read in one go with all the others, one after the other.
    std::vector<Graphs::SampleRun> runs;
    std::vector<double> singleTimes, singleValues;
    // Runs reach up to logical 8 although only six samples are held, so reads past the oldest are
    // compared as well.
    for (std::uint32_t first = 0; first < 9; ++first) {
        for (std::uint32_t count = 0; first + count <= 9; ++count) {
            // The -1 fill exposes an element that the bulk read leaves unwritten.
            std::vector<double> bulkTimes(count, -1), bulkValues(count, -1);
            times.GetValues(first, count, bulkTimes.data());
            values.GetValues(first, count, bulkValues.data());
            for (std::uint32_t k = 0; k < count; ++k) {
                EXPECT_EQ(times.GetValue(first + k), bulkTimes[k]) << first << " " << k;
                EXPECT_EQ(values.GetValue(first + k), bulkValues[k]) << first << " " << k;
                singleTimes.push_back(times.GetValue(first + k));
                singleValues.push_back(values.GetValue(first + k));
            }
            // Recorded in the order the single values were collected, empty runs included, because
            // GetValueRuns packs its results one run after another without gaps.
            runs.push_back({first, count});
        }
    }
    std::vector<double> runTimes(singleTimes.size(), -1), runValues(singleValues.size(), -1);
    times.GetValueRuns(runs.data(), runs.size(), runTimes.data());
    values.GetValueRuns(runs.data(), runs.size(), runValues.data());
    EXPECT_EQ(singleTimes, runTimes);
    EXPECT_EQ(singleValues, runValues);
}

namespace {

// Where the clock went back, a newer sample is stamped before the one it follows: the ring
// answers where each older run begins, drops the mark once the step has left the ring, and finds
// the steps again in slots rewritten by a load.
TEST(GraphRingRuns, StepsBackInTimeSplitTheRingIntoRuns)
{
    Graphs::GraphRing ring(6, {Graphs::TagSpec{1}}, true, true);
    EXPECT_TRUE(ring.RunStarts().empty());
    for (std::uint64_t t : {10, 11, 12})
        ring.Append(t, {0}, false);
    EXPECT_TRUE(ring.RunStarts().empty());
    ring.Append(5, {0}, false); // back: 5 follows 12
    // Newest first the times are 5 | 12, 11, 10, so the older run begins at logical 1.
    EXPECT_EQ(ring.RunStarts(), std::vector<std::uint32_t>{1});
    ring.Append(6, {0}, false);
    ring.Append(2, {0}, false); // back again
    // Now 2 | 6, 5 | 12, 11. The sixth sample has already pushed out 10.
    EXPECT_EQ(ring.RunStarts(), (std::vector<std::uint32_t>{1, 3}));
    // Capacity 6 holds 5 samples: 11 goes, then 12, and with it the first step.
    ring.Append(3, {0}, false);
    EXPECT_EQ(ring.RunStarts(), (std::vector<std::uint32_t>{2, 4}));
    ring.Append(4, {0}, false);
    // With 12 gone the order is 4, 3, 2 | 6, 5, and only the step between 2 and 6 is left.
    EXPECT_EQ(ring.RunStarts(), (std::vector<std::uint32_t>{3}));

    // A load rewrites the slots as a whole: the steps come from the times.
    for (std::uint32_t slot = 0; slot < 6; ++slot)
        ring.Times().Set(slot, std::vector<std::uint64_t>{50, 60, 70, 20, 30, 40}[slot]);
    ring.Indices().Replace(0, 1, 5); // newest in slot 5 (40), oldest in slot 1 (60)
    EXPECT_EQ(ring.RunStarts(), std::vector<std::uint32_t>{3}); // 40, 30, 20 | 70, 60
    ring.Reset();
    EXPECT_TRUE(ring.RunStarts().empty());
}

} // namespace

namespace {

// The ring's block summaries against summaries made from its samples: every block the ring
// holds valid must match; the complete blocks that do not hold the write slot must be valid,
// since a trend's first frame relies on them instead of reading the samples.
void ExpectSummariesOfTheSamples(const GraphRing& ring, const char* step)
{
    // A failed ASSERT leaves only this helper and the caller carries on, so the step name is what
    // ties a failure to its stage.
    SCOPED_TRACE(step);
    const Graphs::SummaryLayout& layout = ring.Layout();
    const std::uint32_t capacity = ring.Capacity();
    const std::uint32_t write = ring.Indices().write.load();
    for (std::size_t tag = 0; tag < ring.TagCount(); ++tag) {
        Graphs::SummaryLevels levels;
        std::uint32_t keptWrite = 0;
        std::uint64_t generation = 0;
        ASSERT_TRUE(ring.CopySummaries(tag, levels, keptWrite, generation));
        // The copy carries the write index and generation it belongs to, which lets a reader tell
        // whether the ring has moved on since.
        EXPECT_EQ(keptWrite, write);
        EXPECT_EQ(generation, ring.Indices().generation.load());
        ASSERT_EQ(levels.size(), layout.Levels());
        for (std::uint32_t level = 0; level < layout.Levels(); ++level) {
            for (std::uint32_t top = 0; top < capacity; ++top) {
                if (!layout.IsTop(level, top)) {
                    continue;
                }
                // A block covers the slots low to top, both included. The last one may be shorter
                // than the rest, hence the count from its own bounds.
                const std::uint32_t low = layout.LowOf(level, top);
                const std::uint32_t count = top - low + 1;
                const Graphs::SampleSummary& kept = levels[level][top >> layout.shifts[level]];
                // Only blocks whose every slot holds one of the ring's samples can be drawn.
                const std::uint32_t oldestLogical = (write + 2 * capacity - 1 - low) % capacity;
                // Logical indices rise from top down to low, so low holds the block's oldest
                // sample and one comparison covers the block. That holds only while the write slot
                // is outside, since the numbering jumps there.
                const bool holdsWrite = write >= low && write <= top;
                if (holdsWrite || oldestLogical >= ring.Count()) {
                    continue;
                }
                ASSERT_TRUE(kept.valid) << "level " << level << " top " << top;
                std::vector<double> times(count), values(count);
                std::vector<std::uint8_t> marks(count);
                // Descending order puts slot top - k at position k, newest first; the marks below
                // must be filled in the same order.
                ring.Times().GetDescending(top, count, times.data());
                ring.Tag(tag).GetDescending(top, count, values.data());
                for (std::uint32_t k = 0; k < count; ++k) {
                    // Adding twice the capacity keeps the unsigned subtraction above zero before
                    // the modulo.
                    const std::uint32_t logical = (write + 2 * capacity - 1 - (top - k)) % capacity;
                    marks[k] = logical < ring.Count() && ring.IsSegmentStart(logical) ? 1 : 0;
                }
                const auto fresh =
                    Graphs::SampleSummary::Of(times.data(), values.data(), marks.data(), count);
                ASSERT_EQ(kept.regular, fresh.regular) << "level " << level << " top " << top;
                ASSERT_EQ(kept.firstTime, fresh.firstTime);
                ASSERT_EQ(kept.lastTime, fresh.lastTime);
                ASSERT_EQ(kept.minOffset, fresh.minOffset) << "level " << level << " top " << top;
                ASSERT_EQ(kept.maxOffset, fresh.maxOffset) << "level " << level << " top " << top;
                ASSERT_EQ(kept.minValue, fresh.minValue);
                ASSERT_EQ(kept.maxValue, fresh.maxValue);
            }
        }
    }
}

} // namespace

TEST(GraphRingSummaries, KeptWithTheSamplesOnAppendWrapResetAndLoad)
{
    // Not a multiple of 64: the last block is a short one. Two tags of other kinds.
    const std::uint32_t capacity = 5000;
    GraphRing ring(capacity, {{1, 0, ElementKind::Float}, {2, 0, ElementKind::Int16}}, true, true);
    std::uint64_t next = 1;
    // The counter runs on across calls, so times keep rising even after a reset. NaN values and
    // segment marks come at intervals of 733 and 1201 samples, which puts them at varying places
    // within the blocks.
    const auto append = [&](std::uint32_t count) {
        for (std::uint32_t k = 0; k < count; ++k, ++next) {
            const double wave = 100 * std::sin(static_cast<double>(next) * 0.01);
            ring.Append(1000 * next, {next % 733 == 0 ? std::nan("") : wave, -wave},
                        next % 1201 == 0);
        }
    };
    append(3000);
    ExpectSummariesOfTheSamples(ring, "part of the ring");
    // 7321 samples in all: write wraps to slot 2321, and blocks below it are summarised a second
    // time over new samples.
    append(4321);
    ExpectSummariesOfTheSamples(ring, "wrapped");
    ring.Reset();
    append(700);
    ExpectSummariesOfTheSamples(ring, "reset and refilled");
    // A load writes the slots itself and publishes them at the end.
    for (std::uint32_t slot = 0; slot < capacity; ++slot) {
        ring.Times().Set(slot, 7000 + slot);
        ring.Tag(0).SetAt(slot, static_cast<double>((slot * 7919) % 1000));
        ring.Tag(1).SetAt(slot, static_cast<double>(slot % 50));
    }
    // The marks belong to the samples just overwritten, so they go before the new ones are
    // published.
    ring.ClearSegmentStarts();
    // 12345 lines modulo 5000 put write at 2345. Since times follow the slot number, they step
    // back from slot 4999 to slot 0 inside the ring.
    ring.PublishLoaded(12345);
    ExpectSummariesOfTheSamples(ring, "loaded");
    append(130);
    ExpectSummariesOfTheSamples(ring, "appended after the load");
}

TEST(GraphRingSummaries, SlotsRewrittenWithoutTheRingAreNotGivenOut)
{
    GraphRing ring(1000, {{1, 0, ElementKind::Float}}, true, true);
    for (std::uint64_t k = 1; k < 500; ++k) {
        ring.Append(1000 * k, {static_cast<double>(k)}, false);
    }
    Graphs::SummaryLevels levels;
    std::uint32_t write = 0;
    std::uint64_t generation = 0;
    ASSERT_TRUE(ring.CopySummaries(0, levels, write, generation));
    // The ring has a single tag, so index 1 is refused.
    EXPECT_FALSE(ring.CopySummaries(1, levels, write, generation));
    // Another writer's slots: stale until rebuilt, and appends do not make them whole.
    ring.Indices().Replace(300, 0, 300);
    EXPECT_FALSE(ring.CopySummaries(0, levels, write, generation));
    ring.Append(999000, {1.0}, false);
    EXPECT_FALSE(ring.CopySummaries(0, levels, write, generation));
    // Reads the slots afresh under the current indices, after which the copy is given out again.
    ring.RebuildSummaries();
    ExpectSummariesOfTheSamples(ring, "rebuilt");
}
