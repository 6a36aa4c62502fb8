/*
 * Exercises a GraphBlock through parsing, start and stop, triggers and sampling, with a fake host
 * for tags and stored state and a clock the tests move by hand. Only the last test starts the
 * worker thread. Elsewhere StartStop queues the start's sample, RunQueuedJobs takes it on the
 * test's own thread, and HandleJob(TimeOut) takes the later ones. The clock has to be moved before
 * the job is handed over, since a second already sampled gives no new sample.
 */
#include <graphs/GraphBlock.h>

#include <services/LocalDateTime.h>
#include <services/RuntimeExceptions.h>
#include <support/FakeGraphHost.h>
#include <support/ManualClock.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using Graphs::GraphBlock;
using Graphs::GraphBlockDefinition;
using Graphs::TriggerCondition;
using Graphs::TriggerRecord;

// Milliseconds since 1601 of 2026-12-19 12:00:00 UTC.
constexpr std::int64_t Noon = 13'442'155'200'000;

class GraphBlockTest : public ::testing::Test
{
protected:
    GraphBlockTest() : scoped(clock)
    {
        SetNow(Noon);
        host.AddTag<float>(1, 1.5f);
        host.AddTag<std::uint8_t>(2, 7);
        host.AddTag<std::int32_t>(10, 0); // start trigger tag
        host.AddTag<std::int32_t>(11, 0); // stop trigger tag
        definition.id = 4;
        definition.samples = 3;
        definition.period = 1;
        definition.tags = {{1, 100}, {2, 101}};
    }

    void SetNow(std::int64_t ms)
    {
        // Samples count milliseconds from 1601, the clock nanoseconds from 1970. Noon becomes
        // 1,797,681,600,000 ms after the subtraction, and about 1.8e18 ns still fits in a signed
        // 64-bit number.
        constexpr std::int64_t UnixOffsetMs = 11'644'473'600'000;
        clock.SetRealtimeNs((ms - UnixOffsetMs) * 1'000'000);
    }
    void WithTriggers(std::uint16_t delay = 0)
    {
        definition.start = {10, 1, 0}; // start while tag 10 == 1
        definition.stop = {11, 1, 0};  // stop while tag 11 == 1
        definition.stopDelay = delay;
    }
    void Set(std::uint32_t id, std::int32_t value, GraphBlock& block)
    {
        // The tag must hold the new value before the block is told, because the triggers are
        // judged from the tag. Writing to host.tags directly skips the notice, so a test can
        // change two tags and have them judged together.
        host.tags[id]->Set(value);
        block.OnValueChanged(id);
    }

    // Declared before scoped, which is built from it: members are destroyed in reverse order, so
    // the clock outlives its scope.
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped;
    Halyard::Test::FakeGraphHost host;
    GraphBlockDefinition definition;
};

TEST_F(GraphBlockTest, ParsesTheDefinitionRecord)
{
    std::uint8_t record[68] = {};
    record[0] = 0x34;
    record[1] = 0x12;
    record[2] = 2;
    record[3] = 0x03;
    record[4] = 9;
    record[8] = 5;
    record[12] = 10;
    // Bit 3 is set too and must not reach the operator: 0x0C & 7 = 4.
    record[20] = 0x0C; // operator bits 0..2: 4
    record[36] = 3;
    record[48] = 0x61;
    std::uint8_t count = 0;
    GraphBlockDefinition parsed = GraphBlockDefinition::Parse(record, count);
    EXPECT_EQ(parsed.id, 0x1234);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(parsed.ClearOnStart());
    EXPECT_TRUE(parsed.PeriodFromTag());
    EXPECT_EQ(parsed.samples, 9u);
    EXPECT_EQ(parsed.start.tagId, 10u);
    EXPECT_EQ(parsed.start.op, 4);
    EXPECT_EQ(parsed.stopDelay, 3);
    EXPECT_TRUE(parsed.Archiving() && parsed.ContinuousSaving() && parsed.ResumeFromFile());
}

TEST_F(GraphBlockTest, RefusesBlocksItCannotSample)
{
    host.AddTag<double>(3, 1.0);
    struct Case
    {
        std::uint32_t tag;
        std::uint32_t samples;
        const char* message;
    } cases[] = {{99, 3, "Tag not found"},
                 {3, 3, "Unsupported graph block tag value type"},
                 {1, 0xFFFFFFFF, "Graph block capacity too large"}};
    // Capacity is samples + 1, so 0xFFFFFFFF would wrap to 0 in 32 bits. The failure line is
    // reached only when the constructor does not throw.
    for (const Case& c : cases) {
        definition.tags = {{c.tag, 0}};
        definition.samples = c.samples;
        try {
            GraphBlock block(host, definition, 0, false);
            ADD_FAILURE() << c.message;
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(GraphBlockTest, TriggersCompareInTheTagsWidth)
{
    host.AddTag<bool>(20, false);
    host.AddTag<std::int8_t>(21, -5);
    host.AddTag<std::uint8_t>(22, 250);
    host.AddTag<float>(23, NAN);
    host.AddTag<float>(24, 2.5f);
    host.AddTag<double>(25, 1.0);
    struct Case
    {
        std::uint32_t tag;
        std::uint32_t value;
        std::uint8_t op;
        int result; // -1: no trigger
    } cases[] = {
        {20, 1, 2, 1},          // bool less or equal: holds whenever false
        {20, 0, 4, 0},          // bool greater or equal: false tag
        {20, 1, 1, 1},          // bool less: false < true
        {21, 0xFFFFFF00, 1, 1}, // int8 -5 < 0 (low byte)
        {21, 0xFB, 0, 1},       // int8 -5 == 0xFB
        {22, 0xFA, 4, 1},       // uint8 250 >= 250
        {22, 0x1FF, 3, 0},      // uint8 250 > 255 (low byte)
        {23, std::bit_cast<std::uint32_t>(1.0f), 0, 0},
        {23, std::bit_cast<std::uint32_t>(1.0f), 1, 0}, // NaN compares false
        {24, std::bit_cast<std::uint32_t>(2.5f), 2, 1},
        {25, 1, 0, -1}, // double: no trigger
        {24, 0, 5, -1}, // operator 5: no trigger
        {99, 0, 0, -1}, // no tag
    };
    // Operators 0 to 4 are equal, less, less or equal, greater, and greater or equal, with the tag
    // on the left. The 32-bit trigger value is cut or reinterpreted to the tag's type: 0xFB is -5
    // for an int8 tag, and a float tag reads the bits as a float. A type or operator that cannot
    // be compared gives an empty trigger, not one that never holds.
    for (const Case& c : cases) {
        auto trigger = TriggerCondition::Make(host.FindTag(c.tag), {c.tag, c.value, c.op});
        if (c.result < 0) {
            EXPECT_FALSE(trigger) << c.tag;
        } else {
            ASSERT_TRUE(trigger) << c.tag;
            EXPECT_EQ(trigger->Evaluate(), c.result == 1) << c.tag << " op " << int(c.op);
        }
    }
}

TEST_F(GraphBlockTest, StartStopByValueAndItsWriteThrough)
{
    GraphBlock block(host, definition, 0, false);
    struct Step
    {
        std::uint16_t value;
        bool running;
    } steps[] = {{0xFFFF, true}, {5, true}, {0xFFFF, false}, {0, false}, {5, true}, {0, false}};
    // 0xFFFF toggles, 5 starts and 0 stops. The second and fourth steps ask for the state the
    // block is already in and write nothing, so six steps make four writes. A repeated start does
    // not raise the usage above 2 either.
    for (const Step& step : steps) {
        block.StartStopByValue(step.value);
        EXPECT_EQ(block.IsRunning(), step.running) << step.value;
        EXPECT_EQ(host.running[0], step.running);
        EXPECT_EQ(block.RunningState(), step.running ? 1 : 0);
        EXPECT_EQ(host.usage, step.running ? 2 : 0);
    }
    EXPECT_EQ(host.runningWrites, 4);
}

TEST_F(GraphBlockTest, HoldingTriggersBlockTheOppositeTransition)
{
    WithTriggers();
    // The stored running state and the holding stop trigger must be in place before the block is
    // built, because the constructor settles between them and writes the stopped state back to the
    // host.
    host.running[0] = true;
    host.tags[11]->Set(std::int32_t{1});
    GraphBlock block(host, definition, 0, false);
    EXPECT_FALSE(block.IsRunning()); // the stop trigger wins over the restored state
    EXPECT_FALSE(host.running[0]);
    block.StartStop(true);
    EXPECT_FALSE(block.IsRunning());
    Set(11, 0, block);
    Set(10, 1, block); // start trigger
    EXPECT_TRUE(block.IsRunning());
    block.StartStop(false);
    EXPECT_TRUE(block.IsRunning()); // the start trigger holds
    Set(10, 0, block);
    block.StartStop(false);
    EXPECT_FALSE(block.IsRunning());
}

TEST_F(GraphBlockTest, DelayedStopAfterThreeSamplesAndItsCancel)
{
    WithTriggers(3);
    GraphBlock block(host, definition, 0, false);
    Set(10, 1, block);
    ASSERT_TRUE(block.IsRunning());
    // Taken before the stop trigger holds, so this sample does not count towards the three.
    block.RunQueuedJobs(); // the start sample
    Set(10, 0, block);
    Set(11, 1, block);
    EXPECT_EQ(block.StopRemaining(), 3);
    for (int i = 0; i < 2; ++i) {
        clock.AdvanceMs(1000);
        block.HandleJob(GraphBlock::TimeOut);
    }
    EXPECT_TRUE(host.guiJobs.empty());
    // The start trigger holding again, the stop trigger no longer, cancels the pending stop.
    host.tags[10]->Set(std::int32_t{1});
    Set(11, 0, block);
    EXPECT_EQ(block.StopRemaining(), 0);
    // Changed without a notice, so the block judges both tags at the next Set. The count then
    // begins again at 3 rather than where the cancelled stop had got to.
    host.tags[10]->Set(std::int32_t{0});
    Set(11, 1, block);
    EXPECT_EQ(block.StopRemaining(), 3);
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMs(1000);
        block.HandleJob(GraphBlock::TimeOut);
    }
    ASSERT_EQ(host.guiJobs.size(), 1u);
    // The third sample only queues the stop as a GUI job; the block runs on until that job is
    // carried out.
    EXPECT_TRUE(block.IsRunning());
    host.RunGuiJobs();
    EXPECT_FALSE(block.IsRunning());
    EXPECT_FALSE(host.running[0]);
}

TEST_F(GraphBlockTest, RemoteAndBootMediumRefusals)
{
    definition.optionsB = 0x01; // archiving
    // The last constructor argument marks the block as remote. A refused start stores no state, so
    // the write count below stays 0.
    GraphBlock remote(host, definition, 0, true);
    remote.StartStop(true);
    EXPECT_FALSE(remote.IsRunning());
    GraphBlock guarded(host, definition, 1, false);
    guarded.SetBootMediumRefused();
    guarded.StartStop(true);
    EXPECT_FALSE(guarded.IsRunning());
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[0], "Archiving of graph block is not supported by remote access");
    EXPECT_EQ(host.errors[1],
              "path: Cannot start GraphBlock: It is not allowed to store TDB file on boot medium.");
    EXPECT_EQ(host.runningWrites, 0);
}

TEST_F(GraphBlockTest, SamplesOncePerSecondStampedToTheSecond)
{
    definition.samples = 2; // C = 3
    GraphBlock block(host, definition, 0, false);
    // 960 ms is stamped as 1000, while 4050 further down is stamped as 4000. The stamp is not
    // simply cut down to the second, so a wake-up slightly early does not land in the second
    // before.
    SetNow(Noon + 960);
    block.StartStop(true);
    block.RunQueuedJobs();
    ASSERT_EQ(block.Live().Count(), 1u);
    EXPECT_EQ(block.Live().TimeAt(0), std::uint64_t(Noon + 1000));
    EXPECT_TRUE(block.Live().IsSegmentStart(0));
    SetNow(Noon + 1400); // the same second: no second sample
    block.HandleJob(GraphBlock::TimeOut);
    EXPECT_EQ(block.Live().Count(), 1u);
    host.tags[2]->Set(std::uint8_t{9});
    for (int s = 2; s <= 4; ++s) {
        SetNow(Noon + s * 1000 + 50);
        block.HandleJob(GraphBlock::TimeOut);
    }
    // The ring wrapped: two samples held, the newest first.
    EXPECT_EQ(block.Live().Count(), 2u);
    // Samples were taken 1000, 2000, 3000 and 4000 ms after Noon; three slots hold two samples, so
    // the last two remain. ValueAt takes the tag's position in the definition, then the sample's
    // age: (1, 0) is the newest value of tag 2.
    EXPECT_EQ(block.Live().TimeAt(0), std::uint64_t(Noon + 4000));
    EXPECT_EQ(block.Live().TimeAt(1), std::uint64_t(Noon + 3000));
    EXPECT_EQ(block.Live().ValueAt(1, 0), 9.0);
    EXPECT_EQ(block.Live().ValueAt(0, 0), 1.5);
    // The start's sample, which carried the mark, has been overwritten, and the older of the two
    // left does not inherit it.
    EXPECT_FALSE(block.Live().IsSegmentStart(1));
}

TEST_F(GraphBlockTest, CapacityOneHoldsNothing)
{
    // Zero samples still give one slot, but a ring holds one sample fewer than its slots, so the
    // start's sample leaves nothing behind.
    definition.samples = 0;
    GraphBlock block(host, definition, 0, false);
    block.StartStop(true);
    block.RunQueuedJobs();
    EXPECT_EQ(block.GetCapacity(), 1u);
    EXPECT_EQ(block.Live().Count(), 0u);
}

TEST_F(GraphBlockTest, SamplePeriodIsAtLeastOneSecond)
{
    host.AddTag<std::int32_t>(30, 0);
    struct Case
    {
        bool fromTag;
        std::int64_t value;
        std::int64_t ms;
    } cases[] = {{false, 0, 1000}, {false, -5, 1000}, {false, 7, 7000},
                 {true, 0, 1000},  {true, 3, 3000},   {true, 2147483647, 4'000'000'000}};
    // A period of -5 goes in as 0xFFFFFFFB and must still give 1000 ms, not a huge wait. With
    // fromTag, definition.period is the tag's ID and the tag gives the seconds; 2,147,483,647 of
    // them are limited to 4,000,000,000 ms.
    for (const Case& c : cases) {
        definition.optionsA = c.fromTag ? 0x02 : 0;
        definition.period = c.fromTag ? 30 : static_cast<std::uint32_t>(c.value);
        host.tags[30]->Set(static_cast<std::int32_t>(c.value));
        GraphBlock block(host, definition, 0, false);
        EXPECT_EQ(block.GetSamplePeriod(), c.ms) << c.value;
        block.StartStop(true);
        ASSERT_TRUE(block.NextWaitMs());
        if (c.fromTag && c.value < 1) {
            EXPECT_EQ(host.tags[30]->AsInt32(), 1); // corrected
        }
    }
}

// Run under TSan by the sanitizer preset: the test reads the ring while the worker samples.
TEST_F(GraphBlockTest, TheWorkerSamplesWhileGraphsRead)
{
    definition.samples = 50;
    GraphBlock block(host, definition, 0, false);
    block.StartThread();
    block.StartStop(true);
    for (int s = 1; s <= 200; ++s) {
        clock.AdvanceMs(1000);
        block.Post(GraphBlock::TimeOut);
        // The worker takes the job in its own time, so the test waits for this second's sample
        // before moving the clock again. The times can match exactly only because the clock starts
        // on a whole second and moves by whole seconds, as the stamps do.
        ASSERT_TRUE(Halyard::Test::WaitFor([&] {
            return block.Live().TimeAt(0) ==
                   static_cast<std::uint64_t>(Tiller::Utility::Clock::GetSystemTimeMs());
        }));
        // As a trend graph reads: the count first, then each index through the sources.
        Graphs::GraphDataSource& times = block.GetTimeSource(false);
        Graphs::GraphDataSource& values = *block.FindTagSource(2, false);
        std::uint32_t count = times.GetCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            (void)times.GetValue(i);
            (void)values.GetValue(i);
            (void)values.IsSegmentStart(i);
        }
    }
    // Stopped before the final count and before the block, a local, is destroyed. The 200 steps
    // have wrapped the ring several times, so it is full at 50.
    block.StopThread();
    EXPECT_EQ(block.Live().Count(), 50u);
}

} // namespace
