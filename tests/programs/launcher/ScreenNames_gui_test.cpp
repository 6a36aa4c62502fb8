// The current screen's name in the halyard program on a virtual display: a value button bound to
// system value 5 shows the name of each screen the operator changes to, and the same name again
// when he comes back.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

// Tag 0 is system value 5, the current screen's name.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [{"type": "systemText", "systemId": "5"}]
})";

constexpr Area NameField{20, 20, 280, 50};
constexpr Area ChangeButton{20, 120, 280, 60};

// A value button of tag 0 without a keyboard and a screen button to the other screen.
std::string Screen(const char* name, uint16_t other)
{
    const std::string text =
        R"({"text": {"fontSize": 24, "textColour": "0xff000000", "colour2": "0xffffffff"}})";
    return R"({"head": {"kind": 0, "rect": [0, 0, 320, 240], "name": ")" + std::string(name) +
           R"("},
  "items": [
    {"type": 3, "number": 1, "rect": [0, 0, 320, 240],
     "body": [{"u16": 1}, {"zeros": 2}, {"u32": "0xff20303c"}, {"u32": "0xffc0c0c0"},
              {"u8": 0}, {"zeros": 3}]},
    {"type": 1010, "number": 2, "rect": [20, 20, 300, 70],
     "body": [{"u32": 0}, {"u16": 65535}, {"u16": 0}, {"u8": 0}, {"zeros": 3}, )" +
           text + R"(]},
    {"type": 1000, "number": 3, "rect": [20, 120, 300, 180],
     "body": [{"u16": )" +
           std::to_string(other) + R"(}, {"u8": 0}, {"zeros": 1}, )" + text + ", " + text +
           "]}\n  ]\n}";
}

class ScreenNamesTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    ScreenNamesTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "Alpha_Screen.mgf", 0, 0}, {2, "Beta.mgf", 0, 0}},
                    {{"Alpha_Screen.mgf", Screen("Alpha", 2)}, {"Beta.mgf", Screen("Beta", 1)}});
        if (HasFatalFailure())
            return;
        ProgramOnDisplay::SetUp();
    }

    // Changes screen and gives the name field once it shows a text other than before.
    std::vector<uint32_t> ChangeAndRead(const std::vector<uint32_t>& before)
    {
        std::vector<uint32_t> now;
        EXPECT_TRUE(Eventually([&] {
            Click(ChangeButton);
            now = SettledText(NameField, before);
            return HasText(now) && now != before;
        })) << Halyard::Test::ReadText(Log());
        return now;
    }
};

TEST_F(ScreenNamesTest, TheNameFieldFollowsEveryScreenChange)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();

    const std::vector<uint32_t> alpha = SettledText(NameField, {});
    ASSERT_TRUE(HasText(alpha)) << "the start screen's name";
    const std::vector<uint32_t> beta = ChangeAndRead(alpha);
    EXPECT_TRUE(HasText(beta));
    const std::vector<uint32_t> again = ChangeAndRead(beta);
    EXPECT_EQ(alpha, again) << "back on the start screen, its name again";
    EndProgram(*program);
}

} // namespace
