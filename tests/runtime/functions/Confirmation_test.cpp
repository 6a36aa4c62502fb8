/*
 * Runs functions that ask before they act through a real SpecialFunctions registry, with fakes for
 * the host, the keyboard and the scripts. A confirmable function first offers its call to a
 * DialogRequestHandle; when the handle takes it, the call is stored in the registry's dialog
 * request and the work is left undone. An answer function then runs the stored call again, and the
 * handle lets it through after OK or swallows it after Cancel, closing the dialog in both cases.
 * The registry keeps a single request, so a later one overwrites an earlier one.
 */
#include <sf/Confirmation.h>

#include <support/FakeControlServices.h>
#include <support/FakeKeyboardHost.h>
#include <support/FakeUserDialogs.h>

#include <kit/GUICommand.h>

#include <gtest/gtest.h>

#include <algorithm>

using Halyard::Test::FakeKeyboardHost;
using Halyard::Test::RecordingKeyboard;
using Halyard::Test::RecordingScripts;
using SF::Caller;
using SF::Param;
using SF::SpecialFunctions;

namespace {

constexpr std::uint16_t ClearEntry = 2053;
constexpr std::uint16_t SaveEntry = 2049;
constexpr std::uint16_t Dialog = 40;

// A registry with two confirmable functions, the answers and a record of the work done.
class ConfirmationTest : public ::testing::Test
{
protected:
    ConfirmationTest() : functions(nullptr)
    {
        // The command handler is shared by the process. Commands left by an earlier test are run
        // off here, since Press would otherwise execute one of them instead of its own.
        CGUICommandHandler::Instance().Open();
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
        SF::detail::KeyboardServices services;
        services.root = &host;
        services.scripts = &scripts;
        // The handle points at the registry's one dialog request, so both functions below share it
        // with the answers.
        const SF::detail::DialogRequestHandle handle(services, &functions.GetDialogRequest());
        for (const std::uint16_t id : {ClearEntry, SaveEntry}) {
            // Capturing this means that dialog is read at each call, so a test can still change it
            // after the registration.
            functions.Add(id, [this, handle](std::uint16_t id, const Param& first,
                                             const Param& second, std::uint16_t, Caller,
                                             SpecialFunctions::Completion&) {
                // True means that the call was dealt with, by asking or by cancelling. The
                // function then reports success without doing its work.
                if (handle.Handle(dialog, id, first, second)) {
                    return true;
                }
                work.push_back(std::to_string(id) + " " + std::to_string(first.number));
                return true;
            });
        }
        const SF::Answer answer{&functions, &scripts};
        // One Answer serves all the ids and tells them apart by the id it is called with: in the
        // tests 1166, 1199, 1216 and 1217 confirm and 1218 cancels.
        for (const std::uint16_t id : {1165, 1166, 1199, 1216, 1217, 1218}) {
            functions.Add(id, answer);
        }
    }

    // Runs the function and then one queued GUI command, so that its effect is visible when Press
    // returns. The function's own result is dropped.
    void Press(std::uint16_t id, std::uint32_t number = 0)
    {
        host.open = &keyboard;
        functions.Execute(id, Param::FromValue(0, number), {}, Caller::Screen, 0xFFFF);
        CGUICommandHandler::Instance().Execute();
    }

    // The number of times the dialog was opened.
    long Opened() const
    {
        return std::count(controls.log.begin(), controls.log.end(),
                          "keyboard " + std::to_string(Dialog));
    }

    Halyard::Test::FakeControlServices controls;
    FakeKeyboardHost host;
    RecordingKeyboard keyboard;
    RecordingScripts scripts;
    SpecialFunctions functions;
    std::uint16_t dialog = Dialog;
    std::vector<std::string> work;
};

} // namespace

TEST_F(ConfirmationTest, WithoutADialogTheWorkIsDoneAtOnce)
{
    dialog = SF::detail::DialogRequestHandle::NoDialog;
    Press(ClearEntry, 3);
    EXPECT_EQ(std::vector<std::string>{"2053 3"}, work);
    EXPECT_EQ(0, Opened());
}

TEST_F(ConfirmationTest, OkRunsTheStoredRequestOnceAndClosesTheDialog)
{
    Press(ClearEntry, 3);
    EXPECT_TRUE(work.empty());
    EXPECT_EQ(1, Opened());
    EXPECT_EQ(nullptr, controls.visualization.keyboardBinding);

    // The 9 belongs to the answer; the repeated call uses the stored 3.
    Press(1166, 9);
    EXPECT_EQ(std::vector<std::string>{"2053 3"}, work);
    ASSERT_EQ(1u, host.closed.size());
    // Even OK closes the dialog without accepting an entry, because the confirmation goes through
    // the stored request.
    EXPECT_FALSE(host.closed[0].accept);
    EXPECT_EQ(ClearEntry, host.closed[0].function);
    // 1166 runs no script.
    EXPECT_TRUE(scripts.runs.empty());
    EXPECT_EQ(0u, functions.GetDialogRequest().answer);
    EXPECT_EQ(-1, functions.GetDialogRequest().function);

    // A second OK finds nothing to repeat.
    SpecialFunctions::Completion none;
    // Called directly because Press would hide the false result.
    const SF::Answer answer{&functions, &scripts};
    EXPECT_FALSE(answer(1166, {}, {}, 0xFFFF, Caller::Screen, none));
    Press(1217, 9);
    EXPECT_EQ(1u, work.size());
    EXPECT_TRUE(scripts.runs.empty());
}

TEST_F(ConfirmationTest, TheSecondIdOfAPairRunsItsScriptAfterTheRerun)
{
    Press(SaveEntry, 4);
    Press(1217, 9);
    EXPECT_EQ(std::vector<std::string>{"2049 4"}, work);
    ASSERT_EQ(1u, scripts.runs.size());
    // The script gets the answer's parameter 9, not the 4 of the confirmed call.
    EXPECT_EQ(9, scripts.runs[0].first);

    Press(SaveEntry, 5);
    Press(1216, 10);
    EXPECT_EQ(2u, work.size());
    EXPECT_EQ(10, scripts.runs.at(1).first);
}

TEST_F(ConfirmationTest, CancelClosesTheDialogAndDoesNothingElse)
{
    Press(ClearEntry, 3);
    Press(1218, 9);
    EXPECT_TRUE(work.empty());
    ASSERT_EQ(1u, host.closed.size());
    EXPECT_EQ(ClearEntry, host.closed[0].function);
    // The re-run counts as run, so the cancel's script runs.
    EXPECT_EQ(1u, scripts.runs.size());

    // The next confirmable function asks again.
    Press(SaveEntry, 1);
    EXPECT_TRUE(work.empty());
    EXPECT_EQ(2, Opened());
}

TEST_F(ConfirmationTest, ALaterRequestReplacesTheStoredOne)
{
    // The first request is lost, not queued: one OK does the save and nothing else.
    Press(ClearEntry, 3);
    Press(SaveEntry, 4);
    Press(1199);
    EXPECT_EQ(std::vector<std::string>{"2049 4"}, work);
}

TEST_F(ConfirmationTest, AnAnswerWhoseFunctionStopsEarlyIsNotKeptForTheNext)
{
    // A function that stops before it would ask (its entry is gone, say).
    functions.Add(3000, [](std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                           SpecialFunctions::Completion&) { return false; });
    Press(ClearEntry, 3);
    // Function 3000 never offers its call to the handle, so the OK is not used up there and the
    // answer function has to clear it. If it stayed, the next ClearEntry would pass as confirmed
    // and do its work unasked.
    functions.GetDialogRequest().function = 3000;
    Press(1166);
    EXPECT_EQ(0u, functions.GetDialogRequest().answer);
    // The next confirmable function still asks.
    Press(ClearEntry, 5);
    EXPECT_TRUE(work.empty());
    EXPECT_EQ(2, Opened());
}
