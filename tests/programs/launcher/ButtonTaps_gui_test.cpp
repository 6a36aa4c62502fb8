// Taps on command buttons in the halyard program on a virtual display: every tap runs the
// button's function once, whether the program is idle or has just run an export (the history
// export shows its busy screen and its message while it works). A system message's banner lies
// across the screen's middle for the project's display time: a tap on it moves the banner on and
// is the banner's, so that a button beneath it runs on the tap after.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

constexpr int CountRegister = 20; // tag 0

const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "systemMessages": {"displayTime": "60"},
  "tags": [
    {"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295",
     "minimum": "0", "maximum": "1000"}
  ],
  "plc": {
    "areaNames": ["R"],
    "addresses": [{"words": ["0", "255", "1", "20"]}],
    "tagRows": [{"nameId": "10", "cycle": "1", "flags": "33", "addresses": ["0"]}]
  }
})";

// IncDecTag (1683) one up on tag 0, and SaveHistoryInFile (206) into the file that project text
// 20 names; the second export's file (text 21) lies outside the data folder, so that each of its
// runs posts an error message, and its button lies where the message's banner comes (the
// middle 48 pixels of the screen's 240).
constexpr Area CountButton{20, 20, 120, 60};
constexpr Area ExportButton{180, 20, 120, 60};
constexpr Area FailingExportButton{100, 104, 120, 32};
std::string StepItem(int number, const Area& area)
{
    return R"({"type": 2000, "number": )" + std::to_string(number) + R"(, "rect": )" +
           Halyard::Test::RectJson(area) +
           R"(, "body": [{"u16": 1683}, {"u8": 1}, {"u8": 1}, {"u32": 0}, {"u32": 65535},
     {"u8": 1}, {"u8": 0}, {"zeros": 2},
     {"text": {"fontSize": 16, "textColour": "0xffffffff", "colour2": "0xff3060a0"}}]})";
}
const std::string Screen = Halyard::Test::StartScreen(
    {StepItem(2, CountButton), Halyard::Test::CommandItem(3, ExportButton, 206, 20, false),
     Halyard::Test::CommandItem(4, FailingExportButton, 206, 21, false)});

class ButtonTapsTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    ButtonTapsTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}}, {{"start.mgf", Screen}},
                    {{20, "alarms.txt"}, {21, "../alarms.txt"}});
        if (HasFatalFailure())
            return;
        ProgramOnDisplay::SetUp();
    }
};

TEST_F(ButtonTapsTest, EveryTapRunsTheButtonsFunction)
{
    Halyard::Test::ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(CountRegister, 0));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    // The first frame has come once the first step has.
    ASSERT_TRUE(Eventually([&] {
        Click(CountButton);
        return Halyard::Test::WaitFor([&] { return server.Read(CountRegister) == 1; },
                                      std::chrono::seconds(2));
    })) << Halyard::Test::ReadText(Log());

    int expected = 1;
    for (int tap = 0; tap < 10; ++tap) {
        ASSERT_TRUE(Click(CountButton));
        ++expected;
        EXPECT_TRUE(Halyard::Test::WaitFor([&] { return server.Read(CountRegister) == expected; },
                                           std::chrono::seconds(5)))
            << "idle, tap " << tap << ": " << server.Read(CountRegister);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // Taps after an export, while its message shows.
    const std::filesystem::path exported = m_Dir.File("c") + "/data/alarms.txt";
    for (int tap = 0; tap < 5; ++tap) {
        std::filesystem::remove(exported);
        ASSERT_TRUE(Click(ExportButton));
        EXPECT_TRUE(Halyard::Test::WaitFor([&] { return std::filesystem::exists(exported); },
                                           std::chrono::seconds(10)))
            << "export " << tap << "\n"
            << Halyard::Test::ReadText(Log());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(Click(CountButton));
        ++expected;
        EXPECT_TRUE(Halyard::Test::WaitFor([&] { return server.Read(CountRegister) == expected; },
                                           std::chrono::seconds(5)))
            << "after export " << tap << ": " << server.Read(CountRegister);
    }
    EndProgram(*program);
}

// Taps a second apart on a button beneath the banner of its own message, which stays for the
// project's display time of a minute: a tap that meets a banner moves it on and runs nothing, the
// others run the export. (The PLC link's own message may come in between; it is a banner too.)
TEST_F(ButtonTapsTest, ATapOnTheBannerIsTheBannersAndTheNextReachesTheButton)
{
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    const auto runs = [&] {
        const std::string log = Halyard::Test::ReadText(Log());
        std::size_t count = 0;
        for (std::size_t at = log.find("invalid path"); at != std::string::npos;
             at = log.find("invalid path", at + 1))
            ++count;
        return count;
    };
    // A banner left of the button in the screen's middle, where the screen is grey.
    const auto bannerShown = [&] {
        const auto shot = Shoot();
        return shot && !Near(shot->At(m_Left + 10, m_Top + 120), 0xC0C0C0);
    };
    ASSERT_TRUE(Eventually([&] {
        Click(FailingExportButton);
        return Halyard::Test::WaitFor([&] { return runs() == 1; }, std::chrono::seconds(2));
    })) << Halyard::Test::ReadText(Log());
    ASSERT_TRUE(Eventually(bannerShown, std::chrono::seconds(3))) << "no banner after the run";

    int onBanner = 0;
    int onButton = 0;
    int late = 0;
    for (int tap = 0; tap < 7; ++tap) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const bool banner = bannerShown();
        const std::size_t before = runs();
        ASSERT_TRUE(Click(FailingExportButton));
        if (banner) {
            ++onBanner;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            EXPECT_EQ(runs(), before) << "tap " << tap << " on the banner ran the export";
        } else if (Halyard::Test::WaitFor([&] { return runs() == before + 1; },
                                          std::chrono::seconds(5))) {
            ++onButton;
            EXPECT_TRUE(Eventually(bannerShown, std::chrono::seconds(3)));
        } else {
            // A banner that came between the look and the tap (the PLC link's message, on a
            // loaded machine) took it: once at most, and the next tap finds the button again.
            ++late;
            std::printf("tap %d met a banner that came after the look\n", tap);
        }
    }
    EXPECT_GE(onBanner, 2);
    EXPECT_GE(onButton, 2);
    EXPECT_LE(late, 1);
    EndProgram(*program);
}

} // namespace
