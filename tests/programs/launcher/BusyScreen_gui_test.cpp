// The special functions' busy screen in the halyard program on a virtual display: an alarm
// history export holds screen 5 while it runs and lets it go afterwards, so each export reads the
// screen's file again. The project names no file for screen 5 that exists, which the read error
// that each export posts shows.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj"
})";

// Function 206: the alarm history into the export file named by project text 30.
constexpr Area ExportButton{20, 20, 200, 60};
constexpr const char* BusyFile = "busy.mgf";

class BusyScreenTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    BusyScreenTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}, {5, BusyFile, 0, 0}},
                    {{"start.mgf", Halyard::Test::StartScreen({Halyard::Test::CommandItem(
                                       2, ExportButton, 206, 30, false)})}},
                    {{30, "alarms.txt"}});
        if (HasFatalFailure())
            return;
        ProgramOnDisplay::SetUp();
    }
};

TEST_F(BusyScreenTest, EachExportHoldsTheBusyScreenAndReleasesIt)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    EXPECT_EQ(CountInLog(BusyFile), 0u) << "nothing holds the busy screen before an export";

    for (std::size_t run = 1; run <= 2; ++run) {
        EXPECT_TRUE(Eventually([&] {
            Click(ExportButton);
            return Halyard::Test::WaitFor([&] { return CountInLog(BusyFile) >= run; },
                                          std::chrono::seconds(3));
        })) << "export "
            << run << ": " << Halyard::Test::ReadText(Log());
    }
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForCleanEnd(), 0) << program->Output();
}

} // namespace
