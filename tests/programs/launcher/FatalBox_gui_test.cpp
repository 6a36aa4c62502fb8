// The "Fatal Application Error" box on an X display that has neither a helper program for SDL's
// box nor core fonts (a bare Xvfb): the runtime draws it, and the operator's OK ends the program.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::VirtualDisplay;

class FatalBoxTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    FatalBoxTest() : ProgramOnDisplay(HALYARD_DEMO_PROJECT) {}

    std::string FindBox()
    {
        std::string box;
        Eventually([&] {
            const auto found = m_Display.Tool({VirtualDisplay::Xdotool, "search", "--onlyvisible",
                                               "--name", "Fatal Application Error"},
                                              m_Dir.File("box.out"));
            if (found && !found->empty())
                box = found->substr(0, found->find('\n'));
            return !box.empty();
        });
        return box;
    }

    // The processes of this program file that run with this test's runtime folder: the run and
    // any process it left behind.
    std::vector<std::string> ProcessesOfTheRun()
    {
        std::vector<std::string> found;
        const std::string runtime = "XDG_RUNTIME_DIR=" + m_Dir.File("run");
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::error_code error;
            const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
            if (error || exe != std::filesystem::path(Halyard::Test::HalyardProgram))
                continue;
            std::ifstream in(entry.path() / "environ", std::ios::binary);
            for (std::string variable; std::getline(in, variable, '\0');) {
                if (variable == runtime)
                    found.push_back(entry.path().filename().string());
            }
        }
        return found;
    }
};

// A project without a language file cannot start its runner GUI: an unrecoverable error.
TEST_F(FatalBoxTest, TheFatalBoxIsShownAndItsButtonEndsTheProgram)
{
    std::filesystem::remove_all(ProjectDir() + "appl/lang");
    const std::unique_ptr<ProgramRun> program = StartProgram();
    ASSERT_TRUE(program->Started());
    const std::string box = FindBox();
    ASSERT_FALSE(box.empty()) << "no box on the display\n" << program->Output();
    EXPECT_TRUE(program->IsRunning()) << "the program waits for the operator";
    const auto geometry = m_Display.Tool(
        {VirtualDisplay::Xdotool, "getwindowgeometry", "--shell", box}, m_Dir.File("geometry.out"));
    ASSERT_TRUE(geometry.has_value());
    const auto width = Halyard::Test::LineValue(*geometry, "WIDTH");
    const auto height = Halyard::Test::LineValue(*geometry, "HEIGHT");
    ASSERT_TRUE(width && height) << *geometry;
    // The OK button sits in the middle of the bottom row, 16 pixels above the edge, 30 high.
    ASSERT_TRUE(
        m_Display.Tool({VirtualDisplay::Xdotool, "mousemove", "--window", box,
                        std::to_string(*width / 2), std::to_string(*height - 31), "click", "1"},
                       m_Dir.File("click.out")));
    // The unrecoverable error leaves the program without an exit code of its own.
    EXPECT_NE(program->Wait(), -1) << program->Output();
    EXPECT_FALSE(program->IsRunning());
    // The text went to the box, not to the console.
    EXPECT_EQ(program->Output().find("initializing runner's GUI failed"), std::string::npos)
        << program->Output();
}

// A close signal while the box waits ends the box and the program, and leaves no process behind
// that holds the instance lock: the next start with the same runtime folder does not wait.
TEST_F(FatalBoxTest, SigtermWhileTheBoxIsShownLeavesNothingBehind)
{
    std::filesystem::rename(ProjectDir() + "appl/lang", m_Dir.File("lang"));
    std::unique_ptr<ProgramRun> program = StartProgram();
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(FindBox().empty()) << "no box on the display\n" << program->Output();
    program->Signal(SIGTERM);
    EXPECT_NE(program->Wait(), -1) << "the box held the close\n" << program->Output();
    EXPECT_TRUE(Eventually([&] { return ProcessesOfTheRun().empty(); }))
        << "left running: " << ProcessesOfTheRun().front();

    std::filesystem::rename(m_Dir.File("lang"), ProjectDir() + "appl/lang");
    program = StartProgram();
    ASSERT_TRUE(program->Started());
    EXPECT_TRUE(Eventually([&] {
        return Halyard::Test::ReadText(Log()).find("Start-up finished") != std::string::npos;
    })) << program->Output();
    EXPECT_EQ(program->Output().find("waiting for the running instance"), std::string::npos)
        << program->Output();
    program->Signal(SIGTERM);
    EXPECT_NE(program->Wait(), -1) << program->Output();
}

} // namespace
