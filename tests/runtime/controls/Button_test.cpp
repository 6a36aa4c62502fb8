/*
 * Drives a button with the kit's pointer events and a manual clock and reads the result from a log
 * that its press and release actions write to. Events enter at the root, which passes them to the
 * button and remembers it as the pressed object until the press ends. The central rule is that a
 * button with both actions runs its release exactly once for each press, whether the press ends by
 * pointer, hiding, disabling, the kit or destruction. Other tests vary the input byte for repeat,
 * long press and double click, turn a display-only field into an input field, and drag a parent
 * panel.
 */
#include "ButtonFixture.h"

#include <controls/KeyboardActions.h>

#include <tags/Value.h>

namespace Halyard::Test {
namespace {

using Controls::Button;
using Strings = std::vector<std::string>;

TEST_F(ButtonTest, PressAndReleaseInsideRunBothActionsOnce)
{
    Button* button = MakeButton(Head());
    Down();
    EXPECT_EQ(actions, Strings{"press"});
    EXPECT_TRUE(button->HasPressedLook());
    EXPECT_TRUE(button->GetPressedFlag());
    Up();
    EXPECT_EQ(actions, (Strings{"press", "release"}));
    EXPECT_FALSE(button->HasPressedLook());
    EXPECT_FALSE(button->GetPressedFlag());
}

TEST_F(ButtonTest, ReleaseOutsideRunsNothingAndReenteringRestoresThePress)
{
    // With a release action only, there is nothing to undo, so letting go outside cancels the
    // press.
    Button* button = MakeButton(Head(), false, true);
    Down();
    Drag(300, 300);
    EXPECT_FALSE(button->HasPressedLook());
    Up(300, 300);
    EXPECT_TRUE(actions.empty());

    Down();
    Drag(300, 300);
    Drag(60, 40);
    EXPECT_TRUE(button->HasPressedLook());
    Up(60, 40);
    EXPECT_EQ(actions, Strings{"release"});
}

TEST_F(ButtonTest, MomentaryButtonReleasesOutsideAsWell)
{
    // With both actions the release runs wherever the press ends: a bit set on press is cleared.
    MakeButton(Head());
    Down();
    Drag(300, 300);
    Up(300, 300);
    EXPECT_EQ(actions, (Strings{"press", "release"}));
}

TEST_F(ButtonTest, AutoRepeatHeldForEightSeconds)
{
    // The 0x40 in the input byte switches the repeat on; what repeats is the release action.
    Button* button = MakeButton(Head(1000, 0x40), false, false);
    std::vector<uint32_t> times;
    button->SetReleaseAction(std::make_unique<LogAction>(actions, "repeat"));
    size_t seen = 0;
    Down();
    // Looks at the log after every 1 ms step and notes the time when it has grown. Two runs within
    // one step would give a single time, which the count after Up would reveal.
    RunTimersFor(8000, [&] {
        if (actions.size() > seen) {
            seen = actions.size();
            times.push_back(Elapsed());
        }
    });
    Up();

    // One run at 1000 ms, 49 runs every 100 ms from 2100 to 6900 and 100 runs every 10 ms from
    // 7010 to 8000 make 150; with the release itself the log holds 151.
    std::vector<uint32_t> expected{1000};
    for (uint32_t t = 2100; t <= 6900; t += 100)
        expected.push_back(t);
    for (uint32_t t = 7010; t <= 8000; t += 10)
        expected.push_back(t);
    EXPECT_EQ(times, expected);
    // The release itself runs once more and the repeat stops.
    const size_t afterRelease = actions.size();
    EXPECT_EQ(afterRelease, expected.size() + 1);
    EXPECT_EQ(button->GetRepeatCount(), 0u);
    // Longer than the first delay of 1000 ms, so a repeat timer left running would show.
    RunTimersFor(2000);
    EXPECT_EQ(actions.size(), afterRelease);
}

TEST_F(ButtonTest, InputModeTwoNeedsALongPress)
{
    Button* button = MakeButton(Head(1000, 0x02), false, true);
    Down();
    Up();
    EXPECT_TRUE(actions.empty());

    Down();
    LongPress();
    EXPECT_TRUE(button->IsArmed2());
    Up();
    EXPECT_EQ(actions, Strings{"release"});
    EXPECT_FALSE(button->IsArmed2());

    // The long press armed the button for one press only; a short press afterwards does nothing
    // again.
    Down();
    Up();
    EXPECT_EQ(actions, Strings{"release"});
}

TEST_F(ButtonTest, InputModeThreeNeedsADoubleClick)
{
    Button* button = MakeButton(Head(1000, 0x03), false, true);
    Down();
    Up();
    EXPECT_TRUE(actions.empty());

    // The double click stands for the second press, so only an Up has to follow it.
    DoubleClick();
    EXPECT_TRUE(button->IsArmed3());
    Up();
    EXPECT_EQ(actions, Strings{"release"});
    EXPECT_FALSE(button->IsArmed3());
}

TEST_F(ButtonTest, ReleaseOnHideEndsThePressAtMinusOne)
{
    Button* button = MakeButton(Head());
    button->SetReleaseOnHide(true);
    Down();
    ASSERT_EQ(root.GetPressedObject(), button);
    button->SetInvisible(true);
    EXPECT_EQ(actions, (Strings{"press", "release"}));
    // No pointer position belongs to a release caused by hiding, so the button reports -1 for both
    // coordinates.
    EXPECT_EQ(button->GetLastX(), -1);
    EXPECT_EQ(button->GetLastY(), -1);
    EXPECT_EQ(root.GetPressedObject(), nullptr);
    EXPECT_FALSE(button->HasPressedLook());
    // The pointer is still down for the user; its late Up must not run the release a second time.
    Up();
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(ButtonTest, HiddenParentOrDisabledEndThePressOnce)
{
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disabled" : "parent hidden");
        actions.clear();
        auto* panel = new CGUICompositeObject(&root, 0, 0, 400, 400);
        auto* button = new Button(panel, &host, Head(), BindingOf(TagAt(0)));
        button->SetPressAction(std::make_unique<LogAction>(actions, "press"));
        button->SetReleaseAction(std::make_unique<LogAction>(actions, "release"));
        button->SetReleaseOnHide(true);
        Down();
        if (disable) {
            button->SetDisabled(true);
        } else {
            // The button's own visibility does not change, so it learns of the hidden panel
            // through the notification that follows.
            panel->SetInvisible(true);
            panel->NotifyChildrenOfVisibility(true);
        }
        EXPECT_EQ(actions, (Strings{"press", "release"}));
        // The press has already ended, so destruction must not release again.
        delete panel;
        EXPECT_EQ(actions.size(), 2u);
    }
}

TEST_F(ButtonTest, HeldButtonDestroyedReleasesOnce)
{
    Button* button = MakeButton(Head());
    Down();
    delete button;
    EXPECT_EQ(actions, (Strings{"press", "release"}));
    // The root must have forgotten the button by now, or this event would go to a deleted object.
    Up();
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(ButtonTest, PressEndedByTheKitReleasesOnce)
{
    // What the kit does when the window loses the pointer or the focus during a press.
    Button* button = MakeButton(Head());
    Down();
    root.ReleasePressedObject();
    EXPECT_EQ(actions, (Strings{"press", "release"}));
    EXPECT_FALSE(button->HasPressedLook());
    delete button;
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(ButtonTest, DisplayOnlyFieldIsInertUntilSelectTag)
{
    Button* field = MakeButton(Head(1004), true, true);
    EXPECT_TRUE(field->IsDisplayOnly());
    Down();
    Up();
    EXPECT_TRUE(actions.empty());
    EXPECT_FALSE(field->HasPressedLook());

    // Replaces the release action with one that opens a keyboard and makes the field accept input.
    // It works once: the second call below returns false because the field is no longer
    // display-only.
    EXPECT_TRUE(field->SelectTag());
    EXPECT_FALSE(field->IsDisplayOnly());
    auto* keyboard = dynamic_cast<Controls::QueuedKeyboardAction*>(field->GetReleaseAction());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetKeyboard(), 65010);
    EXPECT_FALSE(field->SelectTag());

    Down();
    Up();
    // The keyboard action only queues its work on Up; the keyboard opens when the command handler
    // runs.
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(services.visualization.openKeyboard, 65010);
    EXPECT_EQ(services.visualization.editTarget, field);
}

TEST_F(ButtonTest, SelectTagOnATextGivesTheTextKeyboardWithTheSize)
{
    // Done before the button is built, because the binding borrows the pointer that TagAt returns
    // at that moment.
    Tag::ValueManager::Instance()->SetValue(FirstTag + 1, Tag::Value::CreateString("abc", 24));
    auto* field = new Button(&root, &host, Head(1004), BindingOf(TagAt(1)));
    ASSERT_TRUE(field->SelectTag());
    auto* keyboard = dynamic_cast<Controls::KeyboardAction*>(field->GetReleaseAction());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetKeyboard(), 65011);
    EXPECT_EQ(keyboard->GetSecond(), TagAt(1)->GetSize());
}

TEST_F(ButtonTest, DragsParentWithinTheGrandparent)
{
    auto* panel = new CGUICompositeObject(&root, 0, 0, 1000, 300);
    auto* button = new Button(panel, &host, Head(), BindingOf(TagAt(0)));
    button->SetDragsParent(true);
    button->SetDraggable(true);
    // The press starts at x = 50. Dragging to 20 moves the panel by -30, which is within its
    // range; dragging to 400 would push it past 0, so it stops there.
    Down();
    Drag(20, 30);
    EXPECT_EQ(panel->GetRelXPos(), -30);
    Drag(400, 30);
    Up(400, 30);
    // Wider than the root: the offset stays between 800 - 1000 and 0.
    EXPECT_EQ(panel->GetRelXPos(), 0);
    EXPECT_EQ(panel->GetRelYPos(), 0);
}

} // namespace
} // namespace Halyard::Test
