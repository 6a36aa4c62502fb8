/*
 * Drives the message window, the fatal error dialog, the shutdown steps, the input lock holder and
 * the language command against fake services, whose shared log shows which calls came and in what
 * order. Messages go from the fake message view into the window's rows when it is built, and
 * closing takes the confirmed ones out of the view again. Closing and quitting are queued as kit
 * commands, so the tests check the state both before and after RunCommands. The lock holder and
 * the command handler are shared by the process: tests empty the holder before use and open the
 * handler again after a shutdown.
 */
#include "ButtonFixture.h"
#include "support/FakeRunnerGUI.h"

#include <controls/Dialogs.h>
#include <controls/GuiCommands.h>
#include <controls/KitCommands.h>

#include <runner/InputLock.h>

#include <kit/GUITableView.h>

#include <new>

namespace Halyard::Test {
namespace {

using Strings = std::vector<std::string>;

class DialogTest : public ButtonTest
{
protected:
    // The flag stored with each text says whether it is information: even numbers are, odd ones
    // are errors, so a list of two or more holds both kinds.
    void Fill(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            services.messageView.entries.emplace_back("message " + std::to_string(i), i % 2 == 0);
    }
    // Runs what is queued and returns the count that Execute reports.
    static size_t RunCommands() { return CGUICommandHandler::Instance().Execute(); }
    std::vector<std::string> EntryTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : services.messageView.entries)
            texts.push_back(entry.first);
        return texts;
    }
};

TEST_F(DialogTest, ClosingRemovesExactlyTheConfirmedMessages)
{
    Fill(5);
    auto* box = new Controls::MessageBox(root);
    ASSERT_EQ(box->GetParent(), &root);
    ASSERT_EQ(box->GetModel().GetNumberOfRows(), 5u);
    EXPECT_EQ(box->GetModel().GetItem(0, 0)->GetText(), "message 0");
    EXPECT_EQ(box->GetModel().GetColumnTitle(0), "Message");
    EXPECT_EQ(box->GetModel().GetColumnTitle(1), "Confirm");

    // Hiding a row is how a message is confirmed. A hidden row keeps its number, so the second
    // call still means message 3; if rows moved up, it would hit message 4.
    box->HideRow(1);
    box->HideRow(3);
    box->GetCloseButton()->RunAction(true);
    EXPECT_EQ(services.messageView.entries.size(), 5u) << "the close runs as a kit command";
    RunCommands();
    EXPECT_EQ(EntryTexts(), (Strings{"message 0", "message 2", "message 4"}));
    EXPECT_EQ(services.log, Strings{"forget message box"});
    EXPECT_EQ(root.GetNumberOfChildren(), 0u);

    // The others come again in the next window.
    auto* next = new Controls::MessageBox(root);
    EXPECT_EQ(next->GetModel().GetNumberOfRows(), 3u);
    next->GetConfirmAllButton()->RunAction(true);
    for (uint32_t row = 0; row < 3; ++row)
        EXPECT_TRUE(next->IsRowHidden(row));
    next->GetCloseButton()->RunAction(true);
    // A second press before the commands run queues the close of a window that the first one
    // already takes away; it must do no harm.
    next->GetCloseButton()->RunAction(true);
    RunCommands();
    EXPECT_TRUE(services.messageView.entries.empty());
    EXPECT_EQ(root.GetNumberOfChildren(), 0u);
}

TEST_F(DialogTest, RowsAreGreenForInformationAndRedOtherwise)
{
    Fill(2);
    auto* box = new Controls::MessageBox(root);
    EXPECT_EQ(box->GetRowColour(0), Controls::MessageBox::InformationalColour);
    EXPECT_EQ(box->GetRowColour(1), Controls::MessageBox::ErrorColour);
    // The new row goes in at the top, although the returned number, 2, is that of the last row.
    // The colours have to move along with the texts: row 0 was green and is now red for the new
    // error.
    const int32_t row = box->AddRow("late", false, true);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(box->GetModel().GetItem(0, 0)->GetText(), "late");
    EXPECT_EQ(box->GetRowColour(0), Controls::MessageBox::ErrorColour);
}

TEST_F(DialogTest, TwentyFirstMessageDropsTheOldestRow)
{
    Fill(20);
    auto* box = new Controls::MessageBox(root);
    // What the view does when a 21st message comes while the window is open.
    box->RemoveRow(static_cast<uint32_t>(box->GetLastRow()));
    // With rows 0 to 19 filled, the last row held message 19. After its removal the new message
    // takes row 0 and the rest move down by one, so message 18 ends up in row 19.
    box->AddRow("message 20", true, true);
    ASSERT_EQ(box->GetModel().GetNumberOfRows(), 20u);
    EXPECT_EQ(box->GetModel().GetItem(0, 0)->GetText(), "message 20");
    EXPECT_EQ(box->GetModel().GetItem(19, 0)->GetText(), "message 18");
}

TEST_F(DialogTest, GeometryFollowsTheRoot)
{
    // No messages are filled in, so these measures hold for an empty window as well.
    auto* box = new Controls::MessageBox(root);
    EXPECT_EQ(box->GetRelXPos(), 5);
    EXPECT_EQ(box->GetRelYPos(), 80);
    EXPECT_EQ(box->GetWidth(), 790);
    EXPECT_EQ(box->GetHeight(), 320);
    EXPECT_EQ(box->GetTableView()->GetRowHeight(), 30);
}

// An input lock that records its blocks.
class RecordingLock final : public InputLock
{
public:
    // Keeps a reference and writes to it even from its destructor, so the log must outlive the
    // last owner of the lock, the holder included.
    explicit RecordingLock(Strings& log) : m_Log(log) {}
    ~RecordingLock() override { m_Log.push_back("lock destroyed"); }
    InputLockToken Block(bool exempt) override
    {
        // The token returned is empty, so the call is noted and nothing is really blocked.
        m_Log.push_back(exempt ? "input locked (exempt)" : "input locked");
        return {};
    }
    uint32_t BlockCount() const override { return 0; }

private:
    Strings& m_Log;
};

TEST_F(DialogTest, ShutDownGuiRunsItsStepsInOrder)
{
    // Needed before Set, because the holder keeps the first lock it is given and would ignore this
    // one.
    InputLockHolder::Reset();
    InputLockHolder::Set(std::make_shared<RecordingLock>(services.log));
    services.visualization.currentScript = 9;
    // The script has to be both current and known to be started; the next test leaves this line
    // out and gets no script call.
    services.scripts.known.insert(9);
    Controls::ShutDownGui();
    EXPECT_EQ(services.log, (Strings{"touch locks", "input locked (exempt)", "stop services",
                                     "splash Shutting down...", "script 9 0 0"}));
    // The logged steps run at once, but quitting is a queued command and takes effect only with
    // RunCommands.
    EXPECT_FALSE(root.IsQuitting());
    RunCommands();
    EXPECT_TRUE(root.IsQuitting());
    // Drops the lock while the log it writes to still exists. The command handler is shared as
    // well and is opened again for the tests that follow.
    InputLockHolder::Reset();
    CGUICommandHandler::Instance().Open();
}

TEST_F(DialogTest, ShutDownGuiWithoutScriptOrLock)
{
    InputLockHolder::Reset();
    services.visualization.currentScript = 9;
    Controls::ShutDownGui();
    EXPECT_EQ(services.log, (Strings{"touch locks", "stop services", "splash Shutting down..."}));
    RunCommands();
    CGUICommandHandler::Instance().Open();
}

TEST_F(DialogTest, FatalErrorDialogOkShutsTheGuiDown)
{
    InputLockHolder::Reset();
    auto* dialog = new Controls::FatalErrorDialog(&root, FontSpec{}, 17, "Disk full");
    EXPECT_EQ(dialog->GetParent(), &root);
    // Being the input root means that input goes to the dialog and not to what lies beneath it.
    EXPECT_EQ(root.GetInputRoot(), dialog) << "the dialog is modal";
    EXPECT_EQ(dialog->GetRelXPos(), 100);
    EXPECT_EQ(dialog->GetWidth(), 600);
    Controls::Button* ok = dialog->GetOkButton();
    ASSERT_NE(ok, nullptr);
    // The button is 50 wide and centred in the 600 of the dialog, which puts it at 275.
    EXPECT_EQ(ok->GetRelXPos(), (600 - 50) / 2);
    // OK goes the same way as ShutDownGui; with no lock set and no current script the same three
    // steps are left.
    ok->RunAction(true);
    EXPECT_EQ(services.log, (Strings{"touch locks", "stop services", "splash Shutting down..."}));
    RunCommands();
    EXPECT_TRUE(root.IsQuitting());
    CGUICommandHandler::Instance().Open();
}

TEST(InputLockHolder, KeepsTheFirstReferenceAndResetsThroughItsHandle)
{
    Strings log;
    InputLockHolder::Reset();
    // The second call finds the holder empty already and must be harmless.
    InputLockHolder::Reset();
    EXPECT_TRUE(InputLockHolder::IsEmpty());
    {
        auto first = std::make_shared<RecordingLock>(log);
        auto second = std::make_shared<RecordingLock>(log);
        // Watches the lock without owning it, so the holder has the only strong reference once
        // first is moved in.
        std::weak_ptr<RecordingLock> watch = first;
        std::shared_ptr<void> handle = InputLockHolder::TakeOver(std::move(first));
        InputLockHolder::Set(second);
        EXPECT_EQ(InputLockHolder::Get().get(), watch.lock().get());
        // This was the last reference to the second lock, so its destructor runs right here, which
        // shows that Set did not keep it.
        second.reset();
        EXPECT_EQ(log, Strings{"lock destroyed"}) << "the second reference is not kept";

        // Both handles share one count. Giving up the first leaves the holder filled; only the
        // release of the last one empties it.
        std::shared_ptr<void> copy = handle;
        handle.reset();
        EXPECT_FALSE(InputLockHolder::IsEmpty());
        copy.reset();
        EXPECT_TRUE(InputLockHolder::IsEmpty());
        EXPECT_TRUE(watch.expired()) << "the last release destroys the input media";
    }
    EXPECT_EQ(log.size(), 2u);

    // After a reset a new reference is stored again.
    InputLockHolder::Set(std::make_shared<RecordingLock>(log));
    EXPECT_FALSE(InputLockHolder::IsEmpty());
    // The holder outlives this test but the log does not, so the lock must be gone before the
    // function ends.
    InputLockHolder::Reset();
    EXPECT_TRUE(InputLockHolder::IsEmpty());
}

// Makes the allocation of a shared_ptr's control block fail on purpose. The converting constructor
// is there because shared_ptr rebinds the allocator from char to its own block type.
template <class T> struct FailingAllocator
{
    using value_type = T;
    FailingAllocator() = default;
    template <class U> FailingAllocator(const FailingAllocator<U>&) {}
    T* allocate(std::size_t) { throw std::bad_alloc(); }
    void deallocate(T*, std::size_t) {}
    bool operator==(const FailingAllocator&) const { return true; }
};

TEST(InputLockHolder, ResetsWhenTheHandleCannotBeMade)
{
    Strings log;
    InputLockHolder::Reset();
    // When the control block cannot be allocated, shared_ptr runs the deleter it was given before
    // the exception leaves. So a failed TakeOver must not leave the lock in the holder: it is
    // destroyed and the caller sees bad_alloc.
    EXPECT_THROW(
        InputLockHolder::TakeOver(std::make_shared<RecordingLock>(log), FailingAllocator<char>()),
        std::bad_alloc);
    EXPECT_TRUE(InputLockHolder::IsEmpty());
    EXPECT_EQ(log, Strings{"lock destroyed"});
}

TEST_F(DialogTest, LanguageCommandStoresOnlyForALoggedInUserAndRefreshesOnlyAChange)
{
    // The fields changed and userStored are what the fakes answer; the last three are what is
    // expected of the command.
    struct Case
    {
        const char* name;
        bool loggedIn;
        bool changed;
        bool refresh;
        bool userStored;
        const char* runnerCall;
        Strings calls;
        bool result;
    };
    // The result comes from the runner when nobody is logged in and from the user's store
    // otherwise: a logged-in user with an unchanged language still gives true, and one whose store
    // refuses gives false although the language changed. The screen is shown again only if the
    // language changed and a refresh was asked for.
    const Case cases[] = {
        {"logged out, changed", false, true, true, true, "language 3 keep", {"screen again"}, true},
        {"logged out, unchanged", false, false, true, true, "language 3 keep", {}, false},
        {"logged in, changed",
         true,
         true,
         true,
         true,
         "language 3 store",
         {"user language 3", "screen again"},
         true},
        {"logged in, no refresh, user refuses",
         true,
         true,
         false,
         false,
         "language 3 store",
         {"user language 3"},
         false},
        {"logged in, unchanged",
         true,
         false,
         true,
         true,
         "language 3 store",
         {"user language 3"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRunnerGUI runner;
        runner.languageResult = c.changed;
        services.users.loggedIn = c.loggedIn;
        services.users.userLanguageResult = c.userStored;
        // The fixture lives through all rows, so calls of the previous one have to be removed
        // before comparing.
        services.log.clear();
        Controls::LanguageCommand command(3, c.refresh, 0x7F);
        command.Do();
        EXPECT_EQ(runner.languageChanges, Strings{c.runnerCall});
        EXPECT_EQ(services.log, c.calls);
        EXPECT_EQ(command.GetResult(), c.result);
    }
}

TEST_F(DialogTest, LanguageCommandWithoutRunnerDoesNothing)
{
    // Logged in on purpose: without a runner even the user's stored language has to stay
    // untouched.
    services.users.loggedIn = true;
    Controls::LanguageCommand command(1, true);
    command.Do();
    EXPECT_TRUE(services.log.empty());
    EXPECT_FALSE(command.GetResult());
}

} // namespace
} // namespace Halyard::Test
