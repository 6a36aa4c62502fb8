/*
 * Calls the tag selection directly and checks what it does to the field that shows a tag on the
 * front screen. The fake screen maps tag ids to buttons, and the fake host supplies that screen
 * and the open keyboard. Depending on these, a field becomes an input field, has its keyboard
 * closed, or is reported as not available.
 */
#include "ButtonFixture.h"

#include <sf/TagSelection.h>

#include <support/FakeKeyboardHost.h>
#include <support/SystemMessageRecorder.h>

#include <controls/KeyboardActions.h>

#include <gtest/gtest.h>

using Halyard::Test::FakeKeyboardHost;
using Halyard::Test::FakeScreenInputs;
using Halyard::Test::RecordingKeyboard;
using SF::Caller;
using SF::Param;

namespace {

class TagSelectionTest : public Halyard::Test::ButtonTest
{
protected:
    bool Select(std::uint16_t id, std::uint32_t tag)
    {
        SF::SpecialFunctions::Completion completion;
        // The tag id travels as the value of the first parameter; the second stays empty.
        return SF::TagSelection{&host}(id, Param::FromValue(0, tag), {}, 0xFFFF, Caller::Screen,
                                       completion);
    }

    Halyard::Test::SystemMessageRecorder messages;
    FakeKeyboardHost host;
    FakeScreenInputs screen;
    RecordingKeyboard keyboard;
};

} // namespace

TEST_F(TagSelectionTest, TheFieldOfTheTagBecomesAnInputField)
{
    host.front = &screen;
    Controls::Button* field = MakeButton(Head(1004), false, false);
    // 203 looks among the numeric fields, so the button is entered there under its tag id.
    screen.numbers[IdOf(0)] = field;
    EXPECT_TRUE(Select(203, IdOf(0)));
    EXPECT_FALSE(field->IsDisplayOnly());
    EXPECT_NE(nullptr, dynamic_cast<Controls::QueuedKeyboardAction*>(field->GetReleaseAction()));
    EXPECT_TRUE(host.closed.empty());
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(TagSelectionTest, TheFieldBeingEditedClosesItsKeyboard)
{
    host.front = &screen;
    Controls::Button* field = MakeButton(Head(1004), false, false);
    screen.numbers[IdOf(0)] = field;
    // Ties the open keyboard to this field, which turns the selection into a close.
    keyboard.control = field;
    host.open = &keyboard;
    EXPECT_TRUE(Select(203, IdOf(0)));
    ASSERT_EQ(1u, host.closed.size());
    EXPECT_FALSE(host.closed[0].accept);
    EXPECT_EQ(1156, host.closed[0].function);
    EXPECT_EQ(FakeKeyboardHost::NoScript, host.closed[0].script);
    // The field must not be switched to input on this path.
    EXPECT_TRUE(field->IsDisplayOnly());
}

TEST_F(TagSelectionTest, AFieldThatIsNotShownIsReported)
{
    EXPECT_FALSE(Select(202, IdOf(0)));
    EXPECT_TRUE(messages.All().empty()) << "no front screen: no message";
    host.front = &screen;
    screen.numbers[IdOf(0)] = MakeButton(Head(1004), false, false);
    // 202 asks for a text field; the tag has only a numeric one.
    EXPECT_FALSE(Select(202, IdOf(0)));
    EXPECT_FALSE(Select(203, IdOf(1)));
    // Three selections failed but two messages are expected, as the one without a front screen is
    // silent.
    EXPECT_EQ((std::vector<std::string>(2, "The selected tag is not available on the current "
                                           "screen")),
              messages.Texts());
}
