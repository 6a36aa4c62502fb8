// The "Fatal Application Error" box on an X display that has neither a helper program for SDL's
// box nor core fonts (a bare Xvfb): the runtime draws it, and the operator's OK ends the program.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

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

} // namespace
