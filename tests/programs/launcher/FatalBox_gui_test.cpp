// The "Fatal Application Error" box on an X display that has neither a helper program for SDL's
// box nor core fonts (a bare Xvfb): the runtime draws it, and the operator's OK ends the program.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::VirtualDisplay;

class FatalBoxTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    explicit FatalBoxTest(bool builtInFonts = true)
        : ProgramOnDisplay(HALYARD_DEMO_PROJECT, builtInFonts)
    {}

    // The box's window, when one is shown now.
    std::string FindBoxNow()
    {
        const auto found = m_Display.Tool({VirtualDisplay::Xdotool, "search", "--onlyvisible",
                                           "--name", "Fatal Application Error"},
                                          m_Dir.File("box.out"));
        return found && !found->empty() ? found->substr(0, found->find('\n')) : std::string();
    }
    std::string FindBox()
    {
        std::string box;
        Eventually([&] {
            box = FindBoxNow();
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
    // The box's text went to the box, not to the console; the console has only the exit's line.
    EXPECT_EQ(program->Output().find("An unrecoverable error occurred 'initializing"),
              std::string::npos)
        << program->Output();
    EXPECT_NE(program->Output().find("halyard: initializing runner's GUI failed"),
              std::string::npos)
        << program->Output();
}

// A close signal while the box waits ends the box and the program, and leaves no process behind
// that holds the instance lock: the next start with the same runtime folder does not wait. With
// the machine's X fonts SDL's own box can show, from a helper process that the program forks.
class FatalBoxCloseTest : public FatalBoxTest, public ::testing::WithParamInterface<bool>
{
protected:
    FatalBoxCloseTest() : FatalBoxTest(GetParam()) {}

    // Whether the program has a process of its own below it: the helper of SDL's box.
    static bool HasHelper(pid_t program)
    {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream in(entry.path() / "stat");
            std::string line;
            std::getline(in, line);
            const std::size_t end = line.rfind(')');
            if (end == std::string::npos)
                continue;
            std::istringstream fields(line.substr(end + 2));
            char state = 0;
            long parent = 0;
            fields >> state >> parent;
            if (parent == program)
                return true;
        }
        return false;
    }
};

TEST_P(FatalBoxCloseTest, SigtermWhileTheBoxIsShownLeavesNothingBehind)
{
    std::filesystem::rename(ProjectDir() + "appl/lang", m_Dir.File("lang"));
    std::unique_ptr<ProgramRun> program = StartProgram();
    ASSERT_TRUE(program->Started());
    bool helper = false;
    ASSERT_TRUE(Eventually([&] {
        helper = HasHelper(program->Pid());
        return helper || !FindBoxNow().empty();
    })) << "no box on the display\n"
        << program->Output();
    // SDL's box waits in its helper: given a moment, a helper that kept the blocked signals
    // would be seen to outlive the close below.
    if (helper)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

INSTANTIATE_TEST_SUITE_P(Fonts, FatalBoxCloseTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "BuiltInFontsOnly" : "MachineFonts");
                         });

} // namespace
