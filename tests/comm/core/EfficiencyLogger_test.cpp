/*
 * Checks the log lines of EfficiencyLogger against exact texts, with a clock that the cases
 * advance by hand. StartNewCycle closes one ring entry, and a full ring writes one line of means
 * and deviations; measurement objects write their own line when they go out of scope. Activation
 * and reporting level are shared by the process, so each case after the first activates its own
 * ring size and then works on a new thread.
 */
#include <core/EfficiencyLogger.h>

#include <support/LogCapture.h>
#include <support/ManualClock.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using kc::Core::EfficiencyLogger;

// Each case runs its driver thread fresh, so that every thread gets a ring of the size the case
// activated; the clock is fake, so durations are exact.
class EfficiencyLoggerTest : public ::testing::Test
{
protected:
    EfficiencyLoggerTest() : m_Scope(m_Clock)
    {
        EXPECT_TRUE(m_Log.Open());
        // Set for each case, because one of them changes the level to Info.
        kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Debug);
    }

    // Joins before returning, so the body may capture locals and its lines are complete when the
    // case reads them.
    template <class Body> static void OnNewThread(Body body)
    {
        std::thread thread(body);
        thread.join();
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : m_Log.Lines()) {
            // A line without a time prefix is kept and marked, so the comparison fails and shows
            // it.
            texts.push_back(Halyard::Test::AfterTimePrefix(line).value_or("<no prefix> " + line));
        }
        return texts;
    }

    Halyard::Test::ManualClock m_Clock;
    // Declared after m_Clock, which it takes in its constructor: members are built in this order
    // and destroyed in reverse.
    Halyard::Test::ScopedClock m_Scope;
    Halyard::Test::LogCapture m_Log;
};

// Must stay the first case of the file: activation lasts for the rest of the process.
TEST_F(EfficiencyLoggerTest, DoesNothingBeforeActivation)
{
    if (EfficiencyLogger::IsActive()) {
        GTEST_SKIP() << "activated by an earlier case in this process";
    }
    // The measurements end with the body, so their destructors have run before the log is checked.
    OnNewThread([] {
        EfficiencyLogger::MarkStartRW();
        EfficiencyLogger::MarkStopRW(3);
        EfficiencyLogger::StartNewCycle();
        EfficiencyLogger::ScopeMeasurement scope("scope");
        EfficiencyLogger::ReadMeasurement read(4);
    });
    EXPECT_TRUE(m_Log.Lines().empty());
}

TEST_F(EfficiencyLoggerTest, OneEntryRingWritesEveryCycleWithoutDeviation)
{
    EfficiencyLogger::Activate(1);
    OnNewThread([this] {
        // One entry fills the ring, so each StartNewCycle writes a line; a single value has
        // deviation 0.
        m_Clock.AdvanceMs(5);
        EfficiencyLogger::StartNewCycle();
        m_Clock.AdvanceMs(3);
        EfficiencyLogger::StartNewCycle();
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Debug[Comm]: EffLog: rt=5+-0ms, poll=0+-0ms, cw=0+-0ms, rw=0+-0ms, "
                           "numTagsRead=0",
                           "Debug[Comm]: EffLog: rt=3+-0ms, poll=0+-0ms, cw=0+-0ms, rw=0+-0ms, "
                           "numTagsRead=0"}));
}

TEST_F(EfficiencyLoggerTest, FullRingGivesMeanAndDeviationOfEachPhase)
{
    EfficiencyLogger::Activate(3);
    OnNewThread([this] {
        for (int cycle = 1; cycle <= 3; ++cycle) {
            EfficiencyLogger::MarkStartPoll();
            m_Clock.AdvanceMs(cycle);
            EfficiencyLogger::MarkStopPoll();
            EfficiencyLogger::MarkStartRW();
            // The clock stands still between the two marks, hence rw=0.
            EfficiencyLogger::MarkStopRW(12);
            EfficiencyLogger::StartNewCycle();
        }
    });
    // Cycles of 1, 2 and 3 ms: mean 2, sample deviation 1; the poll phase is the whole cycle.
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Debug[Comm]: EffLog: rt=2+-1ms, poll=2+-1ms, cw=0+-0ms, rw=0+-0ms, "
                           "numTagsRead=12"}));
}

TEST_F(EfficiencyLoggerTest, BelowTheLevelTheRingStillWrapsAndForgetsTagCounts)
{
    EfficiencyLogger::Activate(3);
    kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Info);
    OnNewThread([this] {
        // These three cycles fill the ring without writing. Their count of 12 must be gone when
        // the next three write the single line, whose mean is then 0.
        for (int cycle = 0; cycle < 3; ++cycle) {
            EfficiencyLogger::MarkStopRW(12);
            EfficiencyLogger::StartNewCycle();
        }
        kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Debug);
        for (int cycle = 0; cycle < 3; ++cycle) {
            m_Clock.AdvanceMs(2);
            EfficiencyLogger::StartNewCycle();
        }
    });
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("numTagsRead=0"), std::string::npos) << texts[0];
}

TEST_F(EfficiencyLoggerTest, MeasurementsReportTheirOwnTimesAndNest)
{
    EfficiencyLogger::Activate(100);
    OnNewThread([this] {
        // outer is destroyed last, so its line comes last and spans everything: 5 + 1 + 4 = 10 ms.
        EfficiencyLogger::ScopeMeasurement outer("Poll");
        {
            EfficiencyLogger::ReadMeasurement read(16);
            m_Clock.AdvanceMs(1);
            EfficiencyLogger::MarkStartRW();
            m_Clock.AdvanceMs(2);
            EfficiencyLogger::MarkStopRW(16);
            m_Clock.AdvanceMs(2);
        }
        {
            // No marks here: rw=0 shows that the 2 ms of the measurement before are not carried
            // over.
            EfficiencyLogger::ReadMeasurement unmarked(4);
            m_Clock.AdvanceMs(1);
        }
        {
            EfficiencyLogger::IOMeasurement io("Send", 9);
            m_Clock.AdvanceMs(4);
        }
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Debug[Comm]: EffLog: Read (16): 5ms, rw=2ms",
                           "Debug[Comm]: EffLog: Read (4): 1ms, rw=0ms",
                           "Debug[Comm]: EffLog: Send (9): 4ms",
                           "Debug[Comm]: EffLog: Poll: 10ms",
                       }));
}

TEST_F(EfficiencyLoggerTest, MarksInsideAMeasurementStayOutOfTheRing)
{
    EfficiencyLogger::Activate(1);
    OnNewThread([this] {
        {
            EfficiencyLogger::ReadMeasurement read(1);
            EfficiencyLogger::MarkStopRW(50);
        }
        m_Clock.AdvanceMs(1);
        EfficiencyLogger::StartNewCycle();
    });
    const auto texts = Texts();
    // The first line comes from the measurement, the second from the ring; a 50 there would mean
    // that the mark had reached the ring.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("numTagsRead=0"), std::string::npos) << texts[1];
}

TEST_F(EfficiencyLoggerTest, ThreadsKeepSeparateRings)
{
    EfficiencyLogger::Activate(2);
    // This ring stays half full and writes nothing. The second thread gives (1 + 3) / 2 = 2; a
    // shared ring would have mixed in the 7 and given (7 + 1) / 2 = 4.
    std::thread a([] {
        EfficiencyLogger::MarkStopRW(7);
        EfficiencyLogger::StartNewCycle();
    });
    a.join();
    std::thread b([] {
        EfficiencyLogger::MarkStopRW(1);
        EfficiencyLogger::StartNewCycle();
        EfficiencyLogger::MarkStopRW(3);
        EfficiencyLogger::StartNewCycle();
    });
    b.join();
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("numTagsRead=2"), std::string::npos) << texts[0];
}

} // namespace
