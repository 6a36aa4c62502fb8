#include <graphs/GraphBuffers.h>
#include <graphs/GraphDataSource.h>

#include <gtest/gtest.h>

#include <cmath>

#include <thread>

namespace {

using Graphs::ElementKind;
using Graphs::GraphRing;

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
        EXPECT_FALSE(buffer.IsAllocated());
        buffer.SetAt(2, c.in);
        EXPECT_TRUE(buffer.IsAllocated());
        EXPECT_EQ(buffer.GetAt(2), c.out) << c.in;
        buffer.SetAt(4, 9.0); // outside: ignored
        EXPECT_EQ(buffer.GetAt(4), 0.0f);
    }
}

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
    EXPECT_TRUE(ring.IsSegmentStart(2));
    ring.Append(4000, {4.0}, false);
    ring.Append(5000, {5.0}, false);
    EXPECT_EQ(ring.Count(), 3u);
    EXPECT_EQ(ring.Indices().write.load(), 1u);
    EXPECT_EQ(ring.Indices().oldest.load(), 2u);
    // Newest first.
    EXPECT_EQ(ring.TimeAt(0), 5000u);
    EXPECT_EQ(ring.ValueAt(0, 0), 5.0);
    EXPECT_EQ(ring.TimeAt(2), 3000u);
    EXPECT_EQ(ring.TimeAt(3), 0u);
    EXPECT_FALSE(ring.IsSegmentStart(2)); // the marked sample was overwritten
}

TEST(GraphRingTest, LoadedLinesKeepTheNewestCapacityMinusOne)
{
    struct Case
    {
        std::uint64_t lines;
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
    EXPECT_EQ(Graphs::SampleStamp(43'200'960), 43'201'000u);
    EXPECT_EQ(Graphs::SampleStamp(43'200'949), 43'200'000u);
    EXPECT_EQ(Graphs::SampleStamp(43'200'000), 43'200'000u);
}

TEST(PhysicalIndexTest, CountsBackFromTheWriteIndex)
{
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
    done = true;
    reader.join();
    EXPECT_EQ(ring.TimeAt(0), 5'000'000u);
}

} // namespace

TEST(GraphRingTest, BulkReadsMatchSingleReadsAcrossTheWrap)
{
    GraphRing ring(7, {{1, 0, ElementKind::Int16}}, true, true);
    for (int i = 1; i <= 10; ++i) {
        ring.Append(i * 1000, {double(i * 3)}, false);
    }
    Graphs::GraphTimeSource times(ring, true);
    Graphs::GraphTagSource values(ring, 0, nullptr, true);
    for (std::uint32_t first = 0; first < 9; ++first) {
        for (std::uint32_t count = 0; first + count <= 9; ++count) {
            std::vector<double> bulkTimes(count, -1), bulkValues(count, -1);
            times.GetValues(first, count, bulkTimes.data());
            values.GetValues(first, count, bulkValues.data());
            for (std::uint32_t k = 0; k < count; ++k) {
                EXPECT_EQ(times.GetValue(first + k), bulkTimes[k]) << first << " " << k;
                EXPECT_EQ(values.GetValue(first + k), bulkValues[k]) << first << " " << k;
            }
        }
    }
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
    EXPECT_EQ(ring.RunStarts(), std::vector<std::uint32_t>{1});
    ring.Append(6, {0}, false);
    ring.Append(2, {0}, false); // back again
    EXPECT_EQ(ring.RunStarts(), (std::vector<std::uint32_t>{1, 3}));
    // Capacity 6 holds 5 samples: 11 goes, then 12, and with it the first step.
    ring.Append(3, {0}, false);
    EXPECT_EQ(ring.RunStarts(), (std::vector<std::uint32_t>{2, 4}));
    ring.Append(4, {0}, false);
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
