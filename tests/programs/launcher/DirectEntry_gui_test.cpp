// A value field with direct entry in the halyard program on a virtual display: its keyboard
// (65009) has no area of its own, so the field edits in place. The keys of the X keyboard type
// into it as the on-screen keys would (digits, Backspace, Enter accepts and writes the register,
// Escape cancels); the field shows the entry as it is typed, and while it is edited the screen's
// other value field goes on following its register.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::Area;
using Halyard::Test::ProgramRun;

constexpr int EditedRegister = 40;   // tag 0, the field edited in place
constexpr int FollowedRegister = 41; // tag 1, the field beside it

const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295",
     "minimum": "0", "maximum": "9999"},
    {"type": "uint16", "flags": "4", "word8": "1", "word12": "4294967295",
     "minimum": "0", "maximum": "65535"}
  ],
  "plc": {
    "areaNames": ["R"],
    "addresses": [{"words": ["0", "255", "1", "40"]}, {"words": ["0", "255", "1", "41"]}],
    "tagRows": [{"nameId": "12", "cycle": "1", "flags": "43", "addresses": ["0"]},
                {"nameId": "13", "cycle": "1", "flags": "43", "addresses": ["1"]}]
  }
})";

// A value field with keyboard 65009, black on white.
std::string ValueField(int number, const Area& area, uint32_t tag)
{
    return R"({"type": 1010, "number": )" + std::to_string(number) + R"(, "rect": )" +
           Halyard::Test::RectJson(area) + R"(, "body": [{"u32": )" + std::to_string(tag) +
           R"(}, {"u16": 65009}, {"u16": 0}, {"u8": 0}, {"zeros": 3},
     {"text": {"fontSize": 24, "textColour": "0xff000000", "colour2": "0xffffffff"}}]})";
}
constexpr Area EditedField{20, 40, 200, 50};
constexpr Area FollowedField{20, 140, 200, 50};
// A value display of tag 1 (no keyboard), in the colours of its limit states.
const std::string Screen = Halyard::Test::StartScreen(
    {ValueField(2, EditedField, 0), R"({"type": 1004, "number": 3, "rect": [20, 140, 220, 190],
     "body": [{"u32": 1}, {"u8": 0}, {"zeros": 3}, {"u16": 0}, {"u16": 0},
              {"text": {"fontSize": 24, "textColour": "0xff000000", "colour2": "0xffffffff"}},
              {"text": {"fontSize": 24, "textColour": "0xff000000", "colour2": "0xffffffff"}},
              {"text": {"fontSize": 24, "textColour": "0xff000000", "colour2": "0xffffffff"}}]})"});
// The keyboard has no area: it edits in the field that opened it.
const std::string Keyboard =
    R"({"file": "keyboard", "head": {"kind": 8, "rect": [0, 0, 0, 0], "name": "Direct"},
  "items": []})";

class DirectEntryTest : public Halyard::Test::ProgramOnDisplay
{
protected:
    DirectEntryTest() : ProgramOnDisplay(std::string()) {}

    void SetUp() override
    {
        WriteSource(Description, {{1, "start.mgf", 0, 0}, {65009, "direct.mgf", 0, 0}},
                    {{"start.mgf", Screen}, {"en_US/direct.mgf", Keyboard}});
        if (HasFatalFailure())
            return;
        ProgramOnDisplay::SetUp();
    }
    bool Keys(const std::vector<std::string>& keys)
    {
        std::vector<std::string> arguments{"key", "--delay", "50"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        return Xdotool(arguments);
    }
};

TEST_F(DirectEntryTest, TheKeysTypeIntoTheFieldAndTheOtherFieldGoesOn)
{
    Halyard::Test::ServerClient server(m_Server.Port());
    ASSERT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Write(EditedRegister, 1234));
    ASSERT_TRUE(server.Write(FollowedRegister, 100));
    const std::unique_ptr<ProgramRun> program = StartAndFindWindow();
    ASSERT_FALSE(m_Window.empty()) << program->Output();
    ASSERT_TRUE(HasText(SettledText(EditedField, {})));
    const std::vector<uint32_t> followed = SettledText(FollowedField, {});

    // Escape ends the entry without a write.
    ASSERT_TRUE(Click(EditedField));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Keys({"9", "Escape"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(server.Read(EditedRegister), 1234) << "Escape wrote the entry";

    // Typed with a slip mended by Backspace, and accepted with Enter.
    ASSERT_TRUE(Click(EditedField));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The field shows the entry as it is typed, not its register's value.
    const std::vector<uint32_t> opened = SettledText(EditedField, {});
    ASSERT_TRUE(Keys({"5", "6"}));
    const std::vector<uint32_t> typed = SettledText(EditedField, opened);
    EXPECT_NE(typed, opened) << "the field did not show the digits typed";
    ASSERT_TRUE(Keys({"8", "BackSpace", "7"}));
    EXPECT_NE(SettledText(EditedField, typed), typed)
        << "the field did not show the digits typed after a Backspace";
    // Meanwhile the other field follows its register.
    ASSERT_TRUE(server.Write(FollowedRegister, 4321));
    EXPECT_NE(SettledText(FollowedField, followed), followed)
        << "the other field froze while this one was edited";
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(Eventually([&] { return server.Read(EditedRegister) == 567; }))
        << server.Read(EditedRegister) << "\n"
        << Halyard::Test::ReadText(Log());
    EndProgram(*program);
}

} // namespace
