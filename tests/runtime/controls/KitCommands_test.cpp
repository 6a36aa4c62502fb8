/*
 * Follows actions that work through the kit's command queue. Executing such an action queues a
 * command, and the services see nothing until RunCommands works the queue off; each call then
 * leaves a line in `services.log`. Controls may be deleted between the two steps, so the tests
 * also check that left-over commands do nothing. The later tests cover printer selection and user
 * fields, where a button also shows a bound value and must let go of it when it is deleted.
 */
#include "ButtonFixture.h"

#include <controls/FileSelection.h>
#include <controls/GuiCommands.h>
#include <controls/HelpCommands.h>
#include <controls/ItemActions.h>
#include <controls/KeyboardActions.h>
#include <controls/KitCommands.h>
#include <controls/PrinterActions.h>
#include <controls/TextElement.h>
#include <controls/UserFieldActions.h>

namespace Halyard::Test {
namespace {

using Strings = std::vector<std::string>;

class KitCommandTest : public ButtonTest
{
protected:
    // Returns how many commands ran. A command queued during a run waits for the next call, which
    // is why some tests run the queue twice.
    static size_t RunCommands() { return CGUICommandHandler::Instance().Execute(); }
};

TEST_F(KitCommandTest, PopupOpensAfterThePointerEvent)
{
    Controls::Button* button = MakeButton(Head(1019), false, false);
    button->SetReleaseAction(std::make_unique<Controls::PopupAction>(20, 1, 0x02, button));
    Down();
    Up();
    // Press and release are over and nothing has opened yet: the action has just queued its
    // command.
    EXPECT_TRUE(services.log.empty());
    RunCommands();
    EXPECT_EQ(services.log, Strings{"dialog 20 1 1 1 button"});

    services.log.clear();
    // Without a screen to open, the popup action leaves no trace; the one log line comes from the
    // close action.
    Controls::PopupAction(Controls::NoScreen, 0, 0x01, nullptr).Execute();
    Controls::ClosePopupAction().Execute();
    RunCommands();
    EXPECT_EQ(services.log, Strings{"close dialog 1"});
}

TEST_F(KitCommandTest, PendingScreenScriptRunsFromTheSecondCommand)
{
    // The completion belongs to the script and is called after it, not when the action is
    // executed.
    Controls::RunScriptAction action(7, 3, [this] { services.log.push_back("completion"); });
    action.Execute();
    EXPECT_EQ(RunCommands(), 1u);
    EXPECT_TRUE(services.log.empty()) << "the relay only queues the script's command";
    EXPECT_EQ(RunCommands(), 1u);
    EXPECT_EQ(services.log, (Strings{"script 7 3 0", "completion"}));
}

TEST_F(KitCommandTest, LogoutPassesItsFlags)
{
    // The two calls have opposite flags, so swapped arguments would show in the log. The queue
    // keeps the order in which they were posted.
    Controls::LogoutAction(true, false).Execute();
    Controls::LogoutAction(false, true).Execute();
    RunCommands();
    EXPECT_EQ(services.log, (Strings{"logout 1 0", "logout 0 1"}));
}

TEST_F(KitCommandTest, CommandsOfAControlThatDiedFirstDoNothing)
{
    Controls::Button* button = MakeButton(Head(), false, false);
    // These actions are temporaries and are gone at the end of each statement, so the queued
    // command has to carry what it needs by itself.
    Controls::QueuedKeyboardAction(button, 65010).Execute();
    Controls::QueuedKeyboardAction(button, 65010).Execute();
    Controls::ShowScreenAction(button, 30, {1, 2, 3}, {4, 5, 6, 7, 8}).Execute();
    Controls::PopupAction(20, 0, 0, button).Execute();
    Controls::HelpCommandAction(5, 0, button).Execute();
    // A screen change queued first takes the button away.
    delete button;
    // Five commands still refer to the deleted button. Each has to notice that when it runs and
    // must not touch the old pointer.
    RunCommands();
    EXPECT_TRUE(services.log.empty());
}

TEST_F(KitCommandTest, TwoTapsQueueTwoKeyboardCommands)
{
    Controls::Button* button = MakeButton(Head(), false, false);
    // Both commands are queued before either runs. Whether to open or to close is therefore
    // decided when a command runs, not when the action is executed.
    Controls::QueuedKeyboardAction action(button, 65010);
    action.Execute();
    action.Execute();
    RunCommands();
    // The second one finds the keyboard open for the field and closes it.
    EXPECT_EQ(services.log, (Strings{"keyboard 65010", "close keyboard 0 1156 65535"}));
    EXPECT_FALSE(button->IsEditTarget());
}

TEST_F(KitCommandTest, ShowScreenHandsTheRecordOnInOrder)
{
    Controls::Button* button = MakeButton(Head(1025), false, false);
    // The log lists the screen, then the five values of the second list, then the three of the
    // first. The numbers differ enough to show a mixed-up order.
    Controls::ShowScreenAction(button, 30, {100, 200, 300}, {9, 1, 0, 1, 0}).Execute();
    // A request without a screen adds nothing to the log.
    Controls::ShowScreenAction(button, Controls::NoScreen, {}, {}).Execute();
    RunCommands();
    EXPECT_EQ(services.log, Strings{"popup 30 9 1 0 1 0 100 200 300"});
}

TEST_F(KitCommandTest, HelpCommandIsQueuedAgainOnEveryClick)
{
    Controls::Button* button = MakeButton(Head(1012), false, false);
    auto help = std::make_unique<Controls::HelpCommandAction>(5, 0, button);
    // Taken before the action moves into the button, because `help` is empty after that. It holds
    // a second reference to the command.
    const CGUICommandPtr command = help->GetCommand();
    button->SetReleaseAction(std::move(help));
    Down();
    Up();
    Down();
    Up();
    RunCommands();
    // Two clicks before a single run give two entries, so a click is not dropped while an earlier
    // one is still waiting.
    EXPECT_EQ(services.log, (Strings{"help 5 0", "help 5 0"}));

    services.log.clear();
    // Neither a missing help number nor an alarm without data opens anything. The alarm with id 12
    // does, and its id is passed on behind the help number.
    Controls::HelpCommandAction(Controls::NoHelp, 0, nullptr).Execute();
    Controls::HelpCommandAction(Controls::NoHelp, Alarm::Alarm()).Execute();
    Alarm::Alarm alarm;
    alarm.SetId(12);
    Controls::HelpCommandAction(40, alarm).Execute();
    RunCommands();
    EXPECT_EQ(services.log, Strings{"alarm help 40 12"});
}

TEST_F(KitCommandTest, UnknownKeyboardClearsTheEditTarget)
{
    services.visualization.unknownKeyboards.insert(64999);
    Controls::Button* button = MakeButton(Head(), false, false);
    // This action works at once, without the queue. The request reaches the service and is logged,
    // but no keyboard opens, so the button must not stay marked as being edited.
    Controls::KeyboardAction(button, 64999).Execute();
    EXPECT_FALSE(button->IsEditTarget());
    EXPECT_EQ(services.visualization.openKeyboard, Controls::NoKeyboard);
    // Neither the missing keyboard nor the missing button gets as far as the service, as the
    // single log line shows.
    Controls::KeyboardAction(button, Controls::NoKeyboard).Execute();
    Controls::KeyboardAction(nullptr, 65010).Execute();
    EXPECT_EQ(services.log, Strings{"keyboard 64999"});
}

// Three rows with their own index as text. The row count is the last number in the selection lines
// of the log.
class Names final : public Controls::FileSelection
{
public:
    Names() : FileSelection(nullptr, 1, 0) {}
    size_t GetRowCount() const override { return 3; }
    std::string GetRowText(size_t row) const override { return std::to_string(row); }
};

TEST_F(KitCommandTest, SelectionDialogsAndActionCommands)
{
    Controls::Button* button = MakeButton(Head(), false, false);
    Controls::OpenListSelectionDialog(button->GetBinding(), std::make_unique<Names>(), 6, 0);
    Controls::OpenSelectionDialog(65126, button->GetBinding(), std::make_unique<Names>(), 5, 1,
                                  button);
    // The command owns the wrapped action, which lets any action run from the queue in its turn.
    PostCommand(std::make_shared<Controls::ActionCommand>(
        std::make_unique<LogAction>(services.log, "action")));
    RunCommands();
    EXPECT_EQ(services.log, (Strings{"selection 65115 6 0 3", "selection 65126 5 1 3", "action"}));

    services.log.clear();
    // The dialog is queued with a binding that belongs to the button, and the button is deleted
    // before the queue runs.
    Controls::OpenSelectionDialog(65126, button->GetBinding(), std::make_unique<Names>(), 5, 1,
                                  button);
    delete button;
    RunCommands();
    EXPECT_TRUE(services.log.empty()) << "the binding went with its control";
    EXPECT_EQ(Names().GetTextColour(), 0xFF000000u);
    EXPECT_EQ(Names().GetBackgroundColour(), 0xFFC0C0C0u);
}

TEST_F(KitCommandTest, GuiCommandsOfSpecialFunctions)
{
    // 0xFFFF stands for "none" in both kinds of command; only the requests with a real number
    // reach the log.
    Controls::PostKeyboardLayoutCommand(0xFFFF);
    Controls::PostKeyboardLayoutCommand(3);
    PostCommand(std::make_shared<Controls::KeyboardRequestCommand>(nullptr, 0, 0xFFFF));
    PostCommand(std::make_shared<Controls::KeyboardRequestCommand>(nullptr, 7, 65112));
    RunCommands();
    EXPECT_EQ(services.log, (Strings{"layout 3", "keyboard 65112"}));
    // The number given with the request is kept along with the keyboard, for a control that is
    // null as well.
    EXPECT_EQ(services.visualization.keyboardData, 7u);
}

TEST_F(KitCommandTest, BusyCommandHoldsTheScreenAroundTheWrappedCommand)
{
    // The first run takes the busy screen, and the callback waits for the second run. The screen
    // is released after the callback has finished.
    Controls::PostCallbackDialog(std::make_shared<Controls::CallbackCommand>(
                                     [this] { services.log.push_back("callback"); }, 0),
                                 Controls::BusyScreen);
    RunCommands();
    EXPECT_EQ(services.log, Strings{"acquire 5"});
    RunCommands();
    EXPECT_EQ(services.log, (Strings{"acquire 5", "callback", "release 5"}));
    // Nothing is left in the queue, so the command does not post itself again.
    EXPECT_EQ(RunCommands(), 0u);
}

// Keeps the bound name apart from the current printer, so tests can change one without the other.
// The binding is a member, so the fake must live longer than any button bound to it.
class FakePrinter final : public Controls::PrinterSelectionAbs
{
public:
    explicit FakePrinter(std::vector<std::string>& log) : m_Log(log) {}
    Tag::ValueFormatter* GetNameBinding() override { return &name; }
    bool SelectPrinter(const std::string& printer) override
    {
        m_Log.push_back("printer " + printer);
        return true;
    }
    std::vector<std::string> GetInstalledPrinters() const override { return {"A", "B"}; }
    std::string GetCurrentPrinter() const override { return current; }
    Tag::ValueFormatter name{Tag::Value::CreateString("Office", 32), 0};
    std::string current;

private:
    std::vector<std::string>& m_Log;
};

TEST_F(KitCommandTest, PrinterSelectionOpensTheListAndTheChosenPrinter)
{
    FakePrinter printer(services.log);
    Controls::Button* button = MakeButton(Head(2000), false, false);
    button->SetReleaseAction(std::make_unique<Controls::SelectionAction>(&printer, button));
    // Creating the selection action has bound the button to the printer's name.
    EXPECT_EQ(button->GetBinding(), &printer.name);
    // Setting this action already selects the printer once with the name present, so "Office"
    // appears without any change of value.
    button->SetValueChangeAction(std::make_unique<Controls::PrinterValueAction>(&printer));
    RunCommands();
    EXPECT_EQ(services.log, Strings{"printer Office"});

    Down();
    Up();
    RunCommands();
    EXPECT_EQ(services.log, (Strings{"printer Office", "selection 65115 6 0 2"}));
    printer.name.SetFromText("B");
    // The new text does not reach the button by itself here; the test passes the change on as the
    // host would.
    button->OnValueChanged(printer.name.GetValue()->GetData());
    RunCommands();
    EXPECT_EQ(services.log.back(), "printer B");
    // The button has to go before `printer`, a local whose binding it uses. The check after it
    // shows that the host no longer serves that value.
    delete button;
    EXPECT_EQ(host.CountFor(printer.name.GetValue()), 0u);
}

TEST(PrinterListTest, TheListOpensOnTheCurrentPrintersEntry)
{
    std::vector<std::string> log;
    FakePrinter printer(log);
    // An empty or unknown name falls back to the first row, so a valid row is preselected either
    // way.
    const std::pair<std::string, std::size_t> cases[] = {{"B", 1}, {"A", 0}, {"", 0}, {"Z", 0}};
    for (const auto& [current, row] : cases) {
        printer.current = current;
        const auto list = Controls::MakePrinterList(printer);
        EXPECT_EQ(list->GetPreselectedRow(), row) << current;
        ASSERT_EQ(list->GetRowCount(), 2u);
        EXPECT_EQ(list->GetRowText(1), "B");
    }
}

class UserFieldTest : public KitCommandTest
{
protected:
    // Builds a button with one text state, selected at once, so that there is an element to show
    // the bound value. The action then ties the field to the user data that `code` selects.
    Controls::Button* MakeField(uint16_t code, uint16_t keyboard)
    {
        Controls::Button* button = MakeButton(Head(2000), false, false);
        button->SetStateSize(1);
        button->AddStateElement(
            std::make_unique<Controls::TextElement>(button, nullptr, Controls::TextFormatRecord{}));
        button->SelectState(0);
        button->SetReleaseAction(
            std::make_unique<Controls::UserFieldAction>(button, code, keyboard, 0));
        return button;
    }
    static std::string Shown(const Controls::Button& button)
    {
        // Relies on the text element that MakeField put into state 0; for a button with another
        // element the cast would give null.
        return dynamic_cast<Controls::TextElement*>(button.GetStateElement(0))->GetText();
    }
};

TEST_F(UserFieldTest, FieldsShowTheirValueAndThePasswordMasked)
{
    Controls::Button* name = MakeField(1176, 65104);
    Tag::ValueFormatter* login = services.users.GetField(Controls::UsersAbs::Field::LoginName);
    login->SetFromText("anna");
    // Setting the text changes the value, and this call makes the button take it over.
    name->OnValueChanged(login->GetValue()->GetData());
    EXPECT_EQ(Shown(*name), "anna");
    Down();
    Up();
    RunCommands();
    EXPECT_EQ(services.log, Strings{"keyboard 65104"});

    Controls::Button* password = MakeField(1178, 65107);
    Tag::ValueFormatter* text = services.users.GetField(Controls::UsersAbs::Field::PasswordText);
    text->SetFromText("s3cret");
    password->OnValueChanged(text->GetValue()->GetData());
    // One star for each of the six characters, so the length stays visible but not the text.
    EXPECT_EQ(Shown(*password), "******");
    EXPECT_TRUE(text->GetValue()->HasFlag(Tag::Value::Sensitive));
}

TEST_F(UserFieldTest, SelectionDialogsFilterByTheOpenKeyboard)
{
    // 0xFFFF means that the field has no keyboard of its own, and these fields open a selection
    // list instead.
    Controls::Button* users = MakeField(1177, 0xFFFF);
    Controls::Button* groups = MakeField(1200, 0xFFFF);
    // The keyboard open at the moment of the action decides the filter, so it is changed before
    // each call. The three filter lines come first in the log because the lists are built at once,
    // while the dialogs wait for the queue.
    services.visualization.openKeyboard = 65125;
    users->RunAction(true);
    services.visualization.openKeyboard = 65113;
    groups->RunAction(true);
    services.visualization.openKeyboard = 65111;
    groups->RunAction(true);
    RunCommands();
    EXPECT_EQ(services.log,
              (Strings{"users 8 1", "groups 4 1", "groups 2 0", "selection 65126 5 0 4",
                       "selection 65126 2 0 2", "selection 65126 2 0 2"}));
}

TEST_F(UserFieldTest, TheKeyboardsUserFieldHasABindingOfItsOwnOverTheSelectedUser)
{
    Tag::ValueFormatter* selected =
        services.users.GetField(Controls::UsersAbs::Field::SelectedUser);
    Controls::Button* shared = MakeField(1177, 0xFFFF);
    Controls::Button* own = MakeField(1202, 0xFFFF);
    EXPECT_EQ(shared->GetBinding(), selected);
    ASSERT_NE(own->GetBinding(), nullptr);
    EXPECT_NE(own->GetBinding(), selected);
    // Two bindings, one value: both fields show the same user, but each can be deleted without the
    // other.
    EXPECT_EQ(own->GetBinding()->GetValue(), selected->GetValue());

    selected->SetFromText("bert");
    own->OnValueChanged(selected->GetValue()->GetData());
    EXPECT_EQ(Shown(*own), "bert");

    // The item takes its own binding with it; the user list's stays.
    delete own;
    // Proves that the shared binding still works after the other field was deleted with its own.
    selected->SetFromText("carla");
    shared->OnValueChanged(selected->GetValue()->GetData());
    EXPECT_EQ(Shown(*shared), "carla");
    EXPECT_EQ(selected->GetText(true), "carla");
}

} // namespace
} // namespace Halyard::Test
