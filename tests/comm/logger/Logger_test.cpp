/*
 * Drives the logging macros and checks the exact text that reaches the output. The fixture puts a
 * hand-driven clock under the logger and opens a capture file, so a test can log through KC_LOG
 * and compare the result down to the time stamp. A counter streamed into lines shows whether a
 * suppressed line still evaluated its operands. Other tests call Dynamic directly to see what a
 * closed output does, and the last one has eight threads share one output.
 */
#include <logger/Logger.h>

#include <support/LogCapture.h>
#include <support/ManualClock.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::LogCapture;
using kc::Logger::LineLogger;
using kc::Logger::OutputPolicy::Dynamic;
namespace Log = kc::Logger::Log;

// A counter that a test streams into a line: it proves whether the line's arguments were built.
int g_Formatted = 0;
int Formatted()
{
    return ++g_Formatted;
}

class FrontEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Formatted = 0;
        ASSERT_TRUE(capture.Open());
    }

    Halyard::Test::ManualClock clock;
    // Declared after clock, so it is destroyed before it and the logger is not left with a clock
    // that no longer exists.
    Halyard::Test::ScopedClock useClock{clock};
    LogCapture capture;
};

TEST_F(FrontEnd, LinePrefixIsTimeLevelAndChannel)
{
    // The clock starts at 0, so 5321 ms shows up as 5321.000000 in the prefix.
    clock.AdvanceMs(5321);
    KC_LOG(Log::Info, "WebVisu") << "Initializing server...!" << std::endl;
    clock.AdvanceMs(1);
    KC_LOG(Log::Info, std::string("Comm")) << "n=" << 42 << ' ' << 1.5 << ' ' << 1e8 << '\n';
    EXPECT_EQ(capture.Text(), "[5321.000000] Info[WebVisu]: Initializing server...!\n"
                              "[5322.000000] Info[Comm]: n=42 1.5 1e+08\n");
}

// The time keeps the counter's sub-millisecond digits, always six of them.
class NanosecondClock final : public Platform::ClockAbs
{
public:
    explicit NanosecondClock(int64_t ns) : m_Ns(ns) {}
    uint32_t TickMs() override { return static_cast<uint32_t>(m_Ns / 1'000'000); }
    int64_t MonotonicNs() override { return m_Ns; }
    int64_t RealtimeNs() override { return m_Ns; }
    void SleepMs(uint32_t) override {}

private:
    int64_t m_Ns;
};

TEST(FrontEndTime, SixDecimalsOfMilliseconds)
{
    // 5'321'000'123 ns is 5321 ms and 123 ns; the remainder is padded to six digits, giving
    // 5321.000123. The last case needs fourteen significant digits, far beyond the six a stream
    // prints by default.
    const std::pair<int64_t, const char*> cases[] = {
        {5'321'000'123, "[5321.000123] "},
        {0, "[0.000000] "},
        {999, "[0.000999] "},
        {86'400'000'000'001, "[86400000.000001] "},
    };
    for (const auto& [ns, text] : cases) {
        NanosecondClock clock(ns);
        Halyard::Test::ScopedClock useClock(clock);
        EXPECT_EQ(kc::Logger::TimeFormatPolicy::HighResTicks::Text(), text);
    }
}

TEST_F(FrontEnd, LevelGateFollowsTheReportingLevel)
{
    ASSERT_EQ(LineLogger::ReportingLevel(), Log::Info);
    // Info has the value 3, so levels 0 to 3 are written and 4 to 8 are dropped.
    for (int level = 0; level <= 8; ++level) {
        KC_LOG(static_cast<Log::Level_t>(level), "Gate") << "level " << level << '\n';
    }
    LineLogger::SetReportingLevel(Log::Debug1);
    KC_LOG(Log::Error, "Comm") << "socket lost\n";
    KC_LOG(Log::Debug2, "Comm") << "not written\n";

    const std::vector<std::string> lines = capture.Lines();
    // Four gate lines plus the Error line make five. This has to be an ASSERT, because the loop
    // below indexes expected with the number of captured lines.
    ASSERT_EQ(lines.size(), 5u);
    const char* expected[] = {"Error[Gate]: level 0", "Warning[Gate]: level 1",
                              "Test[Gate]: level 2", "Info[Gate]: level 3",
                              "Error[Comm]: socket lost"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_THAT(lines[i], ::testing::MatchesRegex(R"(\[[0-9]+\.[0-9]{6}\] .*)"));
        EXPECT_THAT(lines[i], ::testing::EndsWith(expected[i]));
    }
}

TEST_F(FrontEnd, SuppressedLinesBuildNothing)
{
    KC_LOG(Log::Debug, "Any") << Formatted() << '\n'; // below the level

    // From here on a channel must match a white list entry, and the match is case-sensitive: "sc"
    // is refused although "SC" is listed.
    kc::Logger::Filter::AddWhiteListFilter("SC");
    KC_LOG(Log::Error, "sc") << Formatted() << '\n'; // not on the white list
    KC_LOG(Log::Error, "SC") << "passes " << Formatted() << '\n';

    Dynamic::Close();
    KC_LOG(Log::Error, "SC") << Formatted() << '\n'; // no output open

    // Of the four lines one was written, so its operand ran once and printed 1. A count of 2 or
    // more would mean that a suppressed line had evaluated its arguments.
    EXPECT_EQ(g_Formatted, 1);
    EXPECT_THAT(capture.Text(), ::testing::EndsWith("] Error[SC]: passes 1\n"));
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(FrontEnd, PreconditionIsTestedFirst)
{
    bool enabled = false;
    // Error passes the level gate, so the false condition alone holds this line back.
    KC_LOG_IF(enabled, Log::Error, "Any") << Formatted() << '\n';
    enabled = true;
    KC_LOG_IF(enabled, Log::Error, "Any") << Formatted() << '\n';
    EXPECT_EQ(g_Formatted, 1);
}

TEST_F(FrontEnd, MacroIsOneStatementInsideIfElse)
{
    const bool first = Formatted() == 1;
    // The branches have no braces: a macro that expanded to an open if would capture the else
    // below, and one that expanded to several statements would not compile.
    if (first)
        KC_LOG(Log::Info, "If") << "then\n";
    else
        KC_LOG(Log::Info, "If") << "else\n";
    EXPECT_THAT(capture.Text(), ::testing::EndsWith("Info[If]: then\n"));
}

TEST_F(FrontEnd, LevelWithoutANameGivesAnEmptyName)
{
    // The reporting level is raised to 9 as well, otherwise the gate would drop the line before
    // its prefix is built.
    LineLogger::SetReportingLevel(static_cast<Log::Level_t>(9));
    KC_LOG(static_cast<Log::Level_t>(9), "Comm") << "odd\n";
    EXPECT_EQ(capture.Text(), "[0.000000] [Comm]: odd\n");
}

TEST_F(FrontEnd, LinesAreDroppedWithoutAnOutput)
{
    Dynamic::Close();
    EXPECT_FALSE(Dynamic::IsOpen());
    // Called without the macro, so the line reaches Output itself while nothing is open. Output
    // adds no prefix, which is why "kept" arrives bare further down.
    Dynamic::Output("dropped\n");
    Dynamic::Close(); // a second close finds nothing to do
    EXPECT_EQ(capture.Text(), "");

    ASSERT_TRUE(capture.Open());
    EXPECT_TRUE(Dynamic::IsOpen());
    Dynamic::Output("kept\n");
    EXPECT_EQ(capture.Text(), "kept\n");
}

TEST_F(FrontEnd, LinesOfManyThreadsArriveWholeAndInOrder)
{
    constexpr int Threads = 8;
    constexpr int LinesPerThread = 400;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        // t is captured by value, since the loop changes it while the threads run.
        writers.emplace_back([t] {
            for (int i = 0; i < LinesPerThread; ++i) {
                KC_LOG(Log::Info, "MT") << "thread " << t << " line " << i << " "
                                        << std::string(40, static_cast<char>('a' + t)) << '\n';
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // next[t] is the line number due from thread t. Lines of different threads may mix in any
    // order, but those of one thread must count up without a gap.
    std::vector<int> next(Threads, 0);
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Threads * LinesPerThread));
    for (const std::string& line : lines) {
        const auto text = Halyard::Test::AfterTimePrefix(line);
        ASSERT_TRUE(text) << line;
        int t = -1;
        int i = -1;
        char fill[64] = {};
        ASSERT_EQ(std::sscanf(text->c_str(), "Info[MT]: thread %d line %d %63s", &t, &i, fill), 3)
            << line;
        // Checked before t is used as an index into next.
        ASSERT_TRUE(t >= 0 && t < Threads) << line;
        EXPECT_EQ(i, next[t]++);
        EXPECT_EQ(std::string(fill), std::string(40, static_cast<char>('a' + t)));
    }
}

} // namespace
