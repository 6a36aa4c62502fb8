/*
 * Drives the on-screen keyboard functions against a fake host and compares what the fakes
 * recorded. The fixture opens one keyboard on a numeric field, and a test then changes single
 * parts of that state to reach a refusal or another branch. Run builds the call and hands back the
 * function's own result, while effects are read from the host, the keyboard, the message recorder
 * or the layout list. Closing functions only post to the command handler, a singleton that
 * outlives each test, so SetUp empties it first and the last test executes it explicitly.
 */
#include "ButtonFixture.h"

#include <sf/KeyboardDialogs.h>

#include <support/FakeKeyboardHost.h>
#include <support/SystemMessageRecorder.h>

#include <tags/NumericValue.h>
#include <tags/ValueFormatter.h>

#include <kit/GUICommand.h>

#include <gtest/gtest.h>

using Halyard::Test::FakeKeyboardHost;
using Halyard::Test::RecordingKeyboard;
using Halyard::Test::RecordingScrollNavigation;
using Halyard::Test::SystemMessageRecorder;
using SF::Caller;
using SF::Param;
using SF::SpecialFunctions;

namespace {

class KeyboardDialogsTest : public Halyard::Test::ButtonTest
{
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        CGUICommandHandler::Instance().Open();
        // Commands left by an earlier test would otherwise run here, against objects of a fixture
        // that is gone. The loop stops at the first Execute that returns 0.
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
        // The starting state is an open keyboard whose edited value is numeric. Tests that need a
        // text, no value or no keyboard change these members before calling Run.
        host.open = &keyboard;
        keyboard.control = MakeButton(Head(1004), false, false);
        keyboard.formatter = &numberFormatter;
    }

    template <typename Function>
    bool Run(Function function, std::uint16_t id, std::uint32_t first = 0)
    {
        SpecialFunctions::Completion completion;
        // The id is passed on as well as the function object, because one object serves several
        // ids and picks its action by them. Parameter 2 stays empty.
        return function(id, Param::FromValue(0, first), {}, 0xFFFF, Caller::Screen, completion);
    }
    SF::KeyboardDialogFunction Plain() { return {&host}; }

    SystemMessageRecorder messages;
    FakeKeyboardHost host;
    RecordingKeyboard keyboard;
    // The functions tell a numeric field from a text field by the formatter's value, so these two
    // stand for the two kinds.
    Tag::ValueFormatter numberFormatter{Tag::Value::Create<int>(5), 0};
    Tag::ValueFormatter textFormatter{Tag::Value::CreateString("abc", 10), 0};
    std::vector<std::uint16_t> layouts;
};

} // namespace

TEST_F(KeyboardDialogsTest, KeyboardSelectionOpensTheTargetForTheEditedField)
{
    // The target follows from the id: 258 opens 65002 and 265 opens 65009, both 64744 higher. For
    // 378 parameter 1 is the screen itself, so 40 opens 40.
    EXPECT_TRUE(Run(SF::NumericKeyboard{Plain()}, 258));
    EXPECT_TRUE(Run(SF::NumericKeyboard{Plain()}, 265));
    EXPECT_TRUE(Run(SF::UserDefinedKeyboard{Plain()}, 378, 40));
    // The alphanumeric keyboard wants a string value. 378 takes either kind, a number with screen
    // 40 above and a text with 41 below.
    keyboard.formatter = &textFormatter;
    EXPECT_TRUE(Run(SF::AlphaNumericKeyboard{Plain()}, 456));
    EXPECT_TRUE(Run(SF::UserDefinedKeyboard{Plain()}, 378, 41));
    // This has to be an ASSERT, since the loop below indexes five entries.
    ASSERT_EQ(5u, host.opened.size());
    const std::uint16_t screens[] = {65002, 65009, 40, 65203, 41};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(screens[i], host.opened[i].screen);
        EXPECT_EQ(static_cast<Controls::ControlBase*>(keyboard.control), host.opened[i].control);
    }
    EXPECT_EQ(&numberFormatter, host.opened[0].formatter);
    EXPECT_EQ(&textFormatter, host.opened[3].formatter);
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(KeyboardDialogsTest, KeyboardSelectionRefusesWhatDoesNotFit)
{
    // Each call adds one entry to the expected messages in this order, and the changes to the
    // fixture build on each other.
    keyboard.formatter = &textFormatter;
    EXPECT_FALSE(Run(SF::NumericKeyboard{Plain()}, 258));
    keyboard.formatter = &numberFormatter;
    EXPECT_FALSE(Run(SF::AlphaNumericKeyboard{Plain()}, 456));
    // The formatter fits here, so it is the id 259 alone that is refused.
    EXPECT_FALSE(Run(SF::NumericKeyboard{Plain()}, 259));
    keyboard.formatter = nullptr;
    EXPECT_FALSE(Run(SF::UserDefinedKeyboard{Plain()}, 378, 40));
    // The formatter is still null at this point, yet the message is about the missing selection:
    // that check comes before the one of the value's kind. A missing keyboard gives the same text.
    keyboard.selectedInput = false;
    EXPECT_FALSE(Run(SF::NumericKeyboard{Plain()}, 257));
    host.open = nullptr;
    EXPECT_FALSE(Run(SF::NumericKeyboard{Plain()}, 257));
    EXPECT_TRUE(host.opened.empty());
    const std::vector<std::string> expected = {
        "Selected value needs to be numeric to perform action",
        "Selected value needs to be a string to perform action",
        "Undefined function ID",
        "Selected value needs to be a string to perform action",
        "No value selected to perform action",
        "No value selected to perform action",
    };
    EXPECT_EQ(expected, messages.Texts());
}

TEST_F(KeyboardDialogsTest, LayoutKeysSwitchBetweenPartners)
{
    struct Case
    {
        bool caps;
        std::uint16_t keyboard;
        std::uint16_t target;
    };
    // CAPS swaps neighbours, such as 65207 and 65208, while ALTGR moves by two, such as 65200 to
    // 65202 and 65203 to 65201. Both stay within 65200 to 65203 or 65207 to 65210. The system
    // keyboards 65001 and 65012 lie outside these groups and go to 65201.
    const Case cases[] = {
        {true, 65207, 65208},
        {true, 65208, 65207},
        {true, 65200, 65201},
        {true, 65203, 65202},
        {true, 65210, 65209},
        {false, 65200, 65202},
        {false, 65203, 65201},
        {false, 65209, 65207},
        {false, 65208, 65210},
        {false, 65001, 65201},
        {true, 65012, 65201},
        // A project keyboard goes to the keyboard of parameter 1.
        {true, 40, 77},
        {false, 40, 77},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the comparison below also proves that exactly one change
        // was requested.
        layouts.clear();
        keyboard.screen = c.keyboard;
        // The new layout is reported through this callback and not through the host's list of
        // opened screens.
        SF::KeyboardLayoutFunction base{{&host}, [this](std::uint16_t s) { layouts.push_back(s); }};
        // Every case passes 77, but it must show up only for keyboard 40. The other keyboards find
        // their partner by their own number.
        const bool result = c.caps ? Run(SF::ChangeCAPSLayout{base}, 1154, 77)
                                   : Run(SF::ChangeALTGRLayout{base}, 1220, 77);
        EXPECT_TRUE(result);
        EXPECT_EQ(std::vector<std::uint16_t>{c.target}, layouts)
            << c.keyboard << (c.caps ? " caps" : " alt");
    }
    // Without an open keyboard there is no current layout to start from, so the call fails and the
    // callback stays silent.
    host.open = nullptr;
    layouts.clear();
    SF::KeyboardLayoutFunction base{{&host}, [this](std::uint16_t s) { layouts.push_back(s); }};
    EXPECT_FALSE(Run(SF::ChangeCAPSLayout{base}, 1187));
    EXPECT_TRUE(layouts.empty());
}

TEST_F(KeyboardDialogsTest, CursorMovesInsideTheDisplayField)
{
    const SF::DisplayCursorNavigation cursor{Plain()};
    // At position 0 the key 1223 has nowhere to go. It still succeeds, but must not cause a
    // redraw.
    keyboard.cursor = 0;
    EXPECT_TRUE(Run(cursor, 1223));
    EXPECT_TRUE(keyboard.calls.empty());
    EXPECT_TRUE(Run(cursor, 1224));
    EXPECT_TRUE(Run(cursor, 1226));
    EXPECT_TRUE(Run(cursor, 1225));
    EXPECT_EQ(0, keyboard.cursor);
    // A move is always set, update, redraw. 1224 goes from 0 to 1, 1226 passes 65535, the largest
    // 16-bit value, for the keyboard to deal with, and 1225 passes 0.
    const std::vector<std::string> expected = {"cursor 1",     "update cursor 0", "redraw",
                                               "cursor 65535", "update cursor 0", "redraw",
                                               "cursor 0",     "update cursor 0", "redraw"};
    EXPECT_EQ(expected, keyboard.calls);

    keyboard.calls.clear();
    // A keyboard without a display field counts as success with nothing done, whereas no keyboard
    // at all is a failure.
    keyboard.displayField = false;
    EXPECT_TRUE(Run(cursor, 1226));
    EXPECT_TRUE(keyboard.calls.empty());
    host.open = nullptr;
    EXPECT_FALSE(Run(cursor, 1224));
}

TEST_F(KeyboardDialogsTest, NavigationListAndMoveNeedAKeyboard)
{
    RecordingScrollNavigation list;
    const SF::ScrollNavigation scroll{Plain()};
    // The keyboard is open but has no list yet, which is enough to fail.
    EXPECT_FALSE(Run(scroll, 1168));
    keyboard.list = &list;
    for (const std::uint16_t id : {1168, 1169, 1170, 1171}) {
        EXPECT_TRUE(Run(scroll, id));
    }
    // 1172 is just past the four known ids. It must leave no trace in the list, whose twelve
    // entries below are three for each accepted id.
    EXPECT_FALSE(Run(scroll, 1172));
    const std::vector<std::string> expected = {
        "previous", "invalidate", "labels", "next",      "invalidate", "labels",
        "page up",  "invalidate", "labels", "page down", "invalidate", "labels"};
    EXPECT_EQ(expected, list.calls);

    EXPECT_TRUE(Run(SF::MoveKeyboard{Plain()}, 1185));
    EXPECT_EQ(std::vector<std::string>{"move"}, keyboard.calls);
    host.open = nullptr;
    EXPECT_FALSE(Run(SF::MoveKeyboard{Plain()}, 1186));
    // The list is still attached to the keyboard, but it is reached only through the host's open
    // keyboard.
    EXPECT_FALSE(Run(scroll, 1169));
}

TEST_F(KeyboardDialogsTest, ClosingRunsInTheCommandPhase)
{
    EXPECT_TRUE(Run(SF::CloseDialog{Plain()}, 218));
    EXPECT_TRUE(Run(SF::CloseDialog{Plain()}, 219));
    EXPECT_TRUE(Run(SF::CloseHelpScreen{Plain()}, 65534));
    // All three calls have reported success, yet the host is untouched: true means that the close
    // was posted, not that it was done.
    EXPECT_TRUE(host.calls.empty());
    // One Execute runs all the posted closes, in the order in which they were posted.
    CGUICommandHandler::Instance().Execute();
    const std::vector<std::string> expected = {"close dialog", "close all dialogs", "close help"};
    EXPECT_EQ(expected, host.calls);
}
