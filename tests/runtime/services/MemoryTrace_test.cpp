/*
 * Checks the trace lines that MemoryTrace writes, with both the machine's memory figures and the
 * time under the test's control. The fixture writes small status files, opens the log on a
 * captured file and sets the clock to a known tick; each test then moves the clock or the figures
 * and compares the captured text. Start fixes the time origin and the total memory used for
 * percentages, so its place among the calls matters. Trace state, log output and memory sources
 * are shared by the process, so the fixture resets them around each test.
 */
#include <services/LogSetup.h>
#include <services/MemoryStatus.h>
#include <services/MemoryTrace.h>

#include <logger/Filter.h>

#include <support/LogCapture.h>
#include <support/ManualClock.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Halyard::Test::AfterTimePrefix;
using Halyard::Test::LogCapture;

constexpr uint64_t KiB = 1024;

// A logging runtime on a made-up machine, with a clock that moves only when told.
class MemoryTraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Trace state outlives a test, so it is cleared both here and in TearDown; a leftover
        // start or open interval would change the expected lines.
        MemoryTrace::detail::Reset();
        sources.memInfo = capture.Dir().File("meminfo");
        sources.processStatus = capture.Dir().File("status");
        // This file is not written, so no cgroup limit cuts the figures.
        sources.processCgroup = capture.Dir().File("no-cgroup");
        sources.addressSpaceBytes = 1000000 * KiB;
        // Leaves 400000 KiB of physical memory and 1000000 - 200000 = 800000 KiB of address space.
        SetAvailable(400000, 0);
        Memory::SetSources(sources);
        clock.SetTickMs(50000);
        OpenLogOutput(capture.FileName());
        // Level 3 lets Info lines through; trace lines are of that kind.
        SetLogLevel(3);
    }
    void TearDown() override
    {
        CloseLogOutput();
        MemoryTrace::detail::Reset();
        Memory::SetSources(Memory::Sources{});
    }

    // Rewrites both files in place without installing the sources again, which works because the
    // figures are read from the files at each query. The second argument is added to a base of
    // 200000 KiB mapped.
    void SetAvailable(uint64_t availableKiB, uint64_t moreMappedKiB)
    {
        std::ofstream(sources.memInfo)
            << "MemTotal: 800000 kB\nMemAvailable: " << availableKiB << " kB\n";
        std::ofstream(sources.processStatus) << "VmSize:\t " << 200000 + moreMappedKiB << " kB\n";
    }

    // The trace lines written so far, without their time prefix (the banner left out).
    std::vector<std::string> TraceLines() const
    {
        std::vector<std::string> result;
        for (const std::string& line : capture.Lines()) {
            const auto text = AfterTimePrefix(line);
            // rfind with position 0 tests for a prefix only. The 13 characters cut off below are
            // the length of that prefix.
            if (text && text->rfind("Info[Trace]: ", 0) == 0) {
                result.push_back(text->substr(13));
            }
        }
        return result;
    }

    // The clock is declared before useClock, which is built from it, and so is also destroyed
    // after it.
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock useClock{clock};
    LogCapture capture;
    Memory::Sources sources;
};

TEST_F(MemoryTraceTest, NothingBeforeStart)
{
    EXPECT_FALSE(MemoryTrace::IsStarted());
    MemoryTrace::Log("too early");
    MemoryTrace::LogTotals();
    EXPECT_EQ(TraceLines(), std::vector<std::string>());
    // Baseline totals of 0 show as 0 percent.
    EXPECT_EQ(MemoryTrace::AvailableMemoryText(),
              "Available Memory (phys/virt): 409600000 / 819200000 - (0% / 0%)");
}

// The first number is the time since Start, the second the length of the innermost open interval,
// which Log closes. At 132 the inner one is already gone, so the outer one reports 132 - 100 = 32.
// With none open the second bracket is left out.
TEST_F(MemoryTraceTest, NestedIntervalsCloseInnerFirst)
{
    MemoryTrace::Start();
    EXPECT_TRUE(MemoryTrace::IsStarted());
    clock.AdvanceMs(100);
    MemoryTrace::StartInterval(); // outer, at 100
    clock.AdvanceMs(20);
    MemoryTrace::StartInterval(); // inner, at 120
    clock.AdvanceMs(5);
    MemoryTrace::Log("inner done");
    clock.AdvanceMs(7);
    MemoryTrace::Log("outer done");
    clock.AdvanceMs(1);
    MemoryTrace::Log("no interval");
    EXPECT_EQ(TraceLines(),
              (std::vector<std::string>{"[125] [5] inner done", "[132] [32] outer done",
                                        "[133] no interval"}));
}

TEST_F(MemoryTraceTest, StartCountsOnceAndTicksWrap)
{
    // The tick becomes 0xFFFFFFF0 + 0x20 = 0x10 in 32 bits, and the unsigned difference is still
    // 0x20 = 32. If the second Start moved the origin, the line would show 0.
    clock.SetTickMs(0xFFFFFFF0u);
    MemoryTrace::Start();
    clock.AdvanceMs(0x20); // past the 32-bit wrap
    MemoryTrace::Start();  // changes nothing
    MemoryTrace::Log("wrapped");
    EXPECT_EQ(TraceLines(), std::vector<std::string>{"[32] wrapped"});
}

TEST_F(MemoryTraceTest, IntervalAtTickZeroIsStillAnInterval)
{
    // An interval that begins at tick 0 must not be mistaken for no interval, so a start time of 0
    // cannot serve as the marker for "none".
    clock.SetTickMs(0);
    MemoryTrace::Start();
    MemoryTrace::StartInterval();
    clock.AdvanceMs(3);
    MemoryTrace::Log("first");
    EXPECT_EQ(TraceLines(), std::vector<std::string>{"[3] [3] first"});
}

TEST_F(MemoryTraceTest, SuppressedLinesStillCloseTheirInterval)
{
    MemoryTrace::Start();
    MemoryTrace::StartInterval();
    kc::Logger::Filter::AddWhiteListFilter("Setup"); // "Trace" no longer passes
    // This call writes nothing but uses up the interval. Otherwise the last line would read "[4]
    // [4] shown".
    MemoryTrace::Log("hidden");
    kc::Logger::Filter::ClearWhiteList();
    SetLogLevel(2); // below Info
    MemoryTrace::Log("hidden too");
    SetLogLevel(3);
    clock.AdvanceMs(4);
    MemoryTrace::Log("shown");
    EXPECT_EQ(TraceLines(), std::vector<std::string>{"[4] shown"});
}

TEST_F(MemoryTraceTest, TotalsAvailableAndUsage)
{
    MemoryTrace::Start();
    MemoryTrace::LogTotals();
    // Available is now 200000 of 800000 KiB, or 25%, and 1000000 - 300000 = 700000 KiB of address
    // space, or 70%.
    SetAvailable(200000, 100000);
    MemoryTrace::LogAvailable("Before reading project");
    MemoryTrace::LogUsageSincePush("Nothing pushed");

    MemoryTrace::PushMemoryStatus();
    // Both figures drop by 50000 KiB, that is 51200000 bytes. The first usage line consumes the
    // push, so the second one finds nothing to compare with.
    SetAvailable(150000, 150000);
    MemoryTrace::LogUsageSincePush("Screens");
    MemoryTrace::LogUsageSincePush("Again");

    // Memory freed since the push shows as an unsigned wrap.
    MemoryTrace::PushMemoryStatus();
    // One KiB more is available than at the push, so the usage is -1024, shown as 2^64 - 1024 =
    // 18446744073709550592.
    SetAvailable(150001, 150000);
    MemoryTrace::LogUsageSincePush("Freed");

    EXPECT_EQ(TraceLines(),
              (std::vector<std::string>{
                  "[0] Total Memory (phys/virt): 819200000 / 1024000000",
                  "[0] <Before reading project> Available Memory (phys/virt): 204800000 / "
                  "716800000 - (25% / 70%)",
                  "[0] No memory size trace started",
                  "[0] <Screens> Memory usage (phys/virt): 51200000 / 51200000",
                  "[0] No memory size trace started",
                  "[0] <Freed> Memory usage (phys/virt): 18446744073709550592 / 0",
              }));
}

TEST_F(MemoryTraceTest, PercentagesAreTruncated)
{
    MemoryTrace::Start();    // totals 819200000 / 1024000000
    SetAvailable(232319, 0); // 29.0398...% of the physical total
    EXPECT_EQ(MemoryTrace::AvailableMemoryText(),
              "Available Memory (phys/virt): 237894656 / 819200000 - (29% / 80%)");
    // An exact 29% is a trap for floating point: 0.29 * 100 comes out just below 29 as a double
    // and would be cut to 28.
    SetAvailable(232000, 0); // exactly 29%
    EXPECT_EQ(MemoryTrace::AvailableMemoryText(),
              "Available Memory (phys/virt): 237568000 / 819200000 - (29% / 80%)");
}

TEST_F(MemoryTraceTest, NothingWrittenWhileLoggingIsOff)
{
    MemoryTrace::Start();
    CloseLogOutput();
    MemoryTrace::StartInterval();
    MemoryTrace::Log("off");
    // Opens the logger's own output directly and not through OpenLogOutput, which shows that
    // MemoryTrace follows the runtime's switch and not merely whether a log file is open.
    ASSERT_TRUE(capture.Open()); // an output again, but the runtime's logging is still off
    MemoryTrace::Log("still off");
    EXPECT_EQ(TraceLines(), std::vector<std::string>());
}

} // namespace
