#include <services/LogSetup.h>

#include <logger/Filter.h>
#include <logger/Logger.h>

#include <support/LogCapture.h>
#include <support/SystemMessageRecorder.h>

#include <services/TaskQueue.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Halyard::Test::LogCapture;
using kc::Logger::Filter;
using kc::Logger::LineLogger;
namespace Log = kc::Logger::Log;

class LogSetup : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CloseLogOutput();
        OpenLogOutput("");
    }

    LogCapture capture;
};

const char* const Banner = "Info: Halyard version: 10.4.0 (29090) ";

TEST_F(LogSetup, EmptySpecificationLeavesLoggingOff)
{
    ASSERT_TRUE(capture.Open()); // even with an output in place
    OpenLogOutput("");
    EXPECT_FALSE(IsLoggingEnabled());
    EXPECT_EQ(LogOutputSpecification(), "");
    EXPECT_EQ(LineLogger::ReportingLevel(), Log::Info);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(LogSetup, OpeningWritesExactlyOneBannerAndSetsDebug1)
{
    OpenLogOutput(capture.FileName());
    EXPECT_TRUE(IsLoggingEnabled());
    EXPECT_EQ(LogOutputSpecification(), capture.FileName());
    EXPECT_EQ(LineLogger::ReportingLevel(), Log::Debug1);

    HALYARD_LOG(Log::Debug1, "Setup") << "after the banner\n";
    HALYARD_LOG(Log::Debug2, "Setup") << "above the level\n";
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Halyard::Test::AfterTimePrefix(lines[0]), Banner);
    EXPECT_EQ(Halyard::Test::AfterTimePrefix(lines[1]), "Debug1[Setup]: after the banner");
}

TEST_F(LogSetup, BannerIgnoresLevelAndWhiteList)
{
    ASSERT_TRUE(capture.Open());
    SetLogLevel(0);
    Filter::AddWhiteListFilter("Other");
    LogVersionBanner();
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Halyard::Test::AfterTimePrefix(lines[0]), Banner);
}

TEST_F(LogSetup, ClosingTurnsLoggingOff)
{
    OpenLogOutput(capture.FileName());
    CloseLogOutput();
    EXPECT_FALSE(IsLoggingEnabled());
    EXPECT_FALSE(kc::Logger::OutputPolicy::Dynamic::IsOpen());
    HALYARD_LOG(Log::Error, "Setup") << "dropped\n";
    EXPECT_EQ(capture.Lines().size(), 1u); // the banner only

    // An output set behind the runtime's back does not turn its logging on.
    ASSERT_TRUE(capture.Open());
    EXPECT_FALSE(IsLoggingEnabled());
}

TEST_F(LogSetup, BadSpecificationIsReportedOnStderr)
{
    ::testing::internal::CaptureStderr();
    OpenLogOutput(capture.Dir().File("missing/dir/run.log"));
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(report, ::testing::HasSubstr("Cannot open the log output '" +
                                             capture.Dir().File("missing/dir/run.log") + "'"));
    EXPECT_THAT(report, ::testing::HasSubstr("with mode w"));
    // Marked on, yet nothing is written without an output.
    EXPECT_FALSE(IsLoggingEnabled());

    ::testing::internal::CaptureStderr();
    OpenLogOutput("C:\\logs\\run.log");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("Cannot open the log output 'C:\\logs\\run.log'"));
}

TEST_F(LogSetup, FailedOpenKeepsThePreviousOutput)
{
    OpenLogOutput(capture.FileName());
    ::testing::internal::CaptureStderr();
    OpenLogOutput("tcp://not-an-address");
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsLoggingEnabled());
    EXPECT_EQ(LogOutputSpecification(), "tcp://not-an-address");
    EXPECT_EQ(capture.Lines().size(), 2u); // both banners reach the file
}

TEST_F(LogSetup, LevelRange)
{
    for (int level = 0; level <= 8; ++level) {
        SetLogLevel(level);
        EXPECT_EQ(LineLogger::ReportingLevel(), level);
        EXPECT_EQ(ToKCLogLevel(level), level);
    }
    SetLogLevel(4);
    for (int bad : {9, -1, 100}) {
        SCOPED_TRACE(bad);
        try {
            SetLogLevel(bad);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "ToKCLogLevel");
        }
        EXPECT_EQ(LineLogger::ReportingLevel(), Log::Debug);
    }
}

TEST_F(LogSetup, FilterListIsSplitAndTrimmed)
{
    SetUpLogFilter("Setup, Comm,,SC");
    for (const char* channel : {"Setup", "Comm", "SC"}) {
        EXPECT_TRUE(Filter::HasWhiteListFilter(channel)) << channel;
    }
    for (const char* channel : {" Comm", "", "Setup, Comm", "sc", "Alarm"}) {
        EXPECT_FALSE(Filter::HasWhiteListFilter(channel)) << channel;
    }
}

TEST_F(LogSetup, FilterListWithOnlyCommasAddsNothing)
{
    SetUpLogFilter("");
    SetUpLogFilter(",,,");
    EXPECT_TRUE(Filter::HasWhiteListFilter("Anything"));
}

TEST_F(LogSetup, RuntimeGateTestsTheEnableFlagFirst)
{
    ASSERT_TRUE(capture.Open());
    int built = 0;
    HALYARD_LOG(Log::Error, "Setup") << ++built << '\n'; // output open, logging not on
    EXPECT_EQ(built, 0);
    OpenLogOutput(capture.FileName());
    HALYARD_LOG(Log::Error, "Setup") << ++built << '\n';
    EXPECT_EQ(built, 1);
}

// A log whose disk is full ends with one line on stderr and one system message, however many
// lines find no room; the message is posted from the task queue, since it logs itself.
TEST_F(LogSetup, AFullDiskIsSaidOnceOnStderrAndOnceToTheOperator)
{
    Halyard::Test::SystemMessageRecorder messages;
    testing::internal::CaptureStderr();
    OpenLogOutput("/dev/full:a");
    for (int i = 0; i < 20; ++i) {
        HALYARD_LOG(Log::Info, "Setup") << "a line that finds no room" << std::endl;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(said, "The log /dev/full ends here: its disk is full; it goes on when there is room "
                    "again\n");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"log disk full"});
}

} // namespace
