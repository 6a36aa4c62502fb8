// The user-management functions on the real user management: a project and its user file
// written by the tools into a temporary folder, the dialogs recorded where they would open.
#include "UsersFixture.h"

#include <sf/UserFunctions.h>

#include <support/FakeControlServices.h>
#include <support/FakeKeyboardHost.h>
#include <support/LogCapture.h>

#include <kit/GUICommand.h>

#include <tags/ValueManager.h>

#include <services/LogSetup.h>

#include <algorithm>
#include <functional>

namespace {

using Halyard::Test::UsersFixture;
using SF::Caller;
using SF::Param;

// Texts naming the users and a group.
constexpr std::uint32_t AnnaText = 30;
constexpr std::uint32_t BobText = 31;
constexpr std::uint32_t CarlText = 32;
constexpr std::uint32_t NobodyText = 33;
// The text is "zed", a name the user file does not know, for the cases with an unknown user.
constexpr std::uint32_t OperatorsText = 11;

// Runs the functions against the real user management, while the dialogs end as lines in the log
// of the fake controls. Call runs a function together with the commands it queued, and LogIn sets
// the mark from which Posted and PostedTexts count messages.
class UserFunctionsTest : public UsersFixture
{
protected:
    void SetUp() override
    {
        PrjTools::Description description = Project();
        // The names are added before the project is written, because button calls pass a text id
        // that is looked up in the project.
        auto& texts = description.texts["project"];
        texts.push_back({AnnaText, "anna"});
        texts.push_back({BobText, "bob"});
        texts.push_back({CarlText, "carl"});
        texts.push_back({NobodyText, "zed"});
        WriteProject(description);
        DeliverUsers();
        // Reading comes after both the project and its users have been written. If it fails, the
        // test body is skipped.
        ASSERT_TRUE(Read());
        CGUICommandHandler::Instance().Open();
        // Clears commands left over from reading the project, so that they don't run inside the
        // first call of a test.
        RunCommands();
        with.runtime = m_Runtime.get();
        with.root = &host;
    }
    // Leftover commands have to run while the fakes they may use still exist.
    void TearDown() override { RunCommands(); }

    static void RunCommands()
    {
        // Running a command can queue another, so the loop goes on until a pass finds nothing to
        // do.
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
    }

    // A screen operation with a text id, or a script's call with a text.
    template <typename Function>
    bool Call(std::uint16_t id, Param first = {}, Param second = {},
              std::uint16_t value = SF::SpecialFunctions::ScreenValue,
              Caller caller = Caller::Screen)
    {
        SF::SpecialFunctions::Completion none;
        // The result is the function's own; the commands run after it, so a dialog it asked for is
        // in the log by the time Call returns.
        const bool result = Function{with}(id, first, second, value, caller, none);
        RunCommands();
        return result;
    }

    void LogIn(const std::string& name, const std::string& password)
    {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(Management().Login(name, password));
        // Set after the log-in, so the messages it raises itself are not counted.
        m_Since = MessageCount();
    }

    // The messages posted since the last log-in.
    std::vector<int> Posted() const { return NumbersSince(m_Since); }
    std::vector<std::string> PostedTexts() const
    {
        const std::vector<std::string> all = Texts();
        // Skips the first m_Since texts, so a test compares only those after its last log-in.
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(m_Since),
                                        all.end());
    }

    std::vector<std::string> Opened() const
    {
        std::vector<std::string> opened;
        std::copy_if(controls.log.begin(), controls.log.end(), std::back_inserter(opened),
                     [](const std::string& line) {
                         // rfind with position 0 matches only at the start of a line. Keyboards
                         // and selection lists are kept; other lines of the log are dropped.
                         return line.rfind("keyboard ", 0) == 0 || line.rfind("selection ", 0) == 0;
                     });
        return opened;
    }
    std::string Opened(std::size_t i) const
    {
        const std::vector<std::string> all = Opened();
        // An index past the end gives an empty text, so a dialog that did not open fails the
        // comparison instead of reading beyond the list.
        return i < all.size() ? all[i] : std::string();
    }

    Halyard::Test::FakeControlServices controls;
    Halyard::Test::FakeKeyboardHost host;
    // Passed to each function by Call. It holds plain pointers to the runtime and the host, set in
    // SetUp.
    SF::detail::UserServices with;
    std::size_t m_Since = 0;
};

TEST_F(UserFunctionsTest, DialogsThatNeedALoginPost43WithoutIt)
{
    struct Case
    {
        std::uint16_t id;
        std::function<bool(std::uint16_t)> call;
    };
    const std::vector<Case> cases = {
        {1332, [this](std::uint16_t id) { return Call<SF::ShowGroups>(id); }},
        {1338, [this](std::uint16_t id) { return Call<SF::SelectGroup>(id); }},
        {1336, [this](std::uint16_t id) { return Call<SF::ShowMember>(id); }},
        {1328, [this](std::uint16_t id) { return Call<SF::LockUser>(id); }},
        {1334, [this](std::uint16_t id) { return Call<SF::ShowUserGroups>(id); }},
    };
    for (const Case& c : cases) {
        // Nobody logs in here, so the mark of LogIn is no use and the messages are counted for
        // each case.
        const std::size_t before = MessageCount();
        EXPECT_FALSE(c.call(c.id)) << c.id;
        EXPECT_EQ(NumbersSince(before), std::vector<int>{43}) << c.id;
    }
    EXPECT_TRUE(Opened().empty()) << ::testing::PrintToString(controls.log);

    // The user list needs nobody: every user is offered on the built-in screen.
    EXPECT_TRUE(Call<SF::ShowUsers>(1291));
    EXPECT_TRUE(Call<SF::ShowUsers>(1323, Param::FromValue(5, 400)));
    // 1291 uses the built-in screen 65126, while 1323 takes its screen, 400, from the parameter.
    // The last number is the count of entries: all six users.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"selection 65126 2 0 6", "selection 400 2 0 6"}));
}

TEST_F(UserFunctionsTest, WithALoginTheGroupAndLockListsOpen)
{
    LogIn("admin", "adminpw");
    EXPECT_TRUE(Call<SF::ShowGroups>(1332));
    EXPECT_TRUE(
        Call<SF::ShowMember>(1337, Param::FromValue(5, OperatorsText), Param::FromValue(5, 401)));
    EXPECT_TRUE(Call<SF::LockUser>(1328));
    EXPECT_TRUE(Call<SF::ShowUserGroups>(1334));
    // Four calls succeed but three lines are expected, as 1334 adds none of this kind. The lock
    // list has 6 - 1 = 5 entries.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"selection 65126 4 0 3", "selection 401 2 0 3",
                                                  "selection 65124 3 1 5"}))
        << "every user but nogroup, who has no group";

    // Anna's group may lock nobody.
    LogIn("anna", "annapw");
    // Removes the administrator's dialogs, so the empty list below speaks for anna's call alone.
    controls.log.clear();
    EXPECT_FALSE(Call<SF::LockUser>(1328));
    EXPECT_EQ(Posted(), std::vector<int>{59});
    EXPECT_TRUE(Opened().empty());
}

TEST_F(UserFunctionsTest, LoginAsUserOpensTheLoginScreenForThatUser)
{
    // From a script: the name is parameter 1's text.
    EXPECT_TRUE(
        Call<SF::LoginAsUser>(1287, Param::FromNumberAndText(0, "bob"), {}, 0, Caller::Script));
    EXPECT_EQ(Opened(), std::vector<std::string>{"keyboard 65112"});
    // The name has to reach the dialog's title and its user field, since the dialog knows the user
    // only from there.
    EXPECT_EQ(Management().GetLoginTitle().GetTextCopy(), "Login (User bob)");
    EXPECT_EQ(Management().GetUserNameText().GetTextCopy(), "bob");

    // From a button: the name is the text of parameter 1's text id; 1319 names the screen.
    EXPECT_TRUE(
        Call<SF::LoginAsUser>(1319, Param::FromValue(5, AnnaText), Param::FromValue(5, 77)));
    // The second parameter, 77, replaces the built-in log-in screen 65112.
    EXPECT_EQ(Opened(1), "keyboard 77");
    EXPECT_EQ(Management().GetUserNameText().GetTextCopy(), "anna");
    EXPECT_EQ(List().CurrentUser(), nullptr) << "the dialog logs in, not the function";

    // Both refusals happen before a dialog opens: one call gives no name, the other a name without
    // a user.
    EXPECT_FALSE(
        Call<SF::LoginAsUser>(1287, Param::FromNumberAndText(0, ""), {}, 0, Caller::Script));
    EXPECT_FALSE(Call<SF::LoginAsUser>(1287, Param::FromValue(5, NobodyText)));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Cannot load login dialog: no username given.",
                                                 "User 'zed' does not exist"}));
    EXPECT_EQ(Opened().size(), 2u);
}

TEST_F(UserFunctionsTest, ChangingAnotherUsersPasswordNeedsRight16)
{
    LogIn("anna", "annapw");
    EXPECT_TRUE(Call<SF::ChangePasswordUserX>(1290, Param::FromValue(5, AnnaText)));
    EXPECT_EQ(Opened(), std::vector<std::string>{"keyboard 65114"});
    // Anna may change her own password without the right; the title tells her own dialog from the
    // one for another user.
    EXPECT_EQ(List().GetPasswordDialogTitle().GetTextCopy(), "Change PW (own)");

    EXPECT_FALSE(Call<SF::ChangePasswordUserX>(1290, Param::FromValue(5, BobText)));
    EXPECT_EQ(Posted(), std::vector<int>{50});
    // The refusal names the user whose password was to be changed.
    EXPECT_NE(PostedTexts().at(0).find("bob"), std::string::npos);
    EXPECT_EQ(Opened().size(), 1u);

    LogIn("admin", "adminpw");
    EXPECT_TRUE(
        Call<SF::ChangePasswordUserX>(1322, Param::FromValue(5, BobText), Param::FromValue(5, 90)));
    EXPECT_EQ(Opened(1), "keyboard 90");
    EXPECT_EQ(List().GetPasswordDialogTitle().GetTextCopy(), "Change PW (bob)");

    EXPECT_FALSE(Call<SF::ChangePasswordUserX>(1290, Param::FromValue(5, NobodyText)));
    // The log-in as admin moved the mark, so the 50 from anna's attempt is no longer counted.
    EXPECT_EQ(Posted(), std::vector<int>{38});
}

TEST_F(UserFunctionsTest, LockAndUnlockOnTheDialogNeedRight4OverTheUsersGroup)
{
    Halyard::Test::RecordingScrollNavigation list;
    Halyard::Test::RecordingKeyboard dialog;
    // On the built-in lock screen the user comes from the selected line; the project dialog
    // further down goes by the user-name field.
    dialog.screen = 65124;
    dialog.list = &list;
    host.open = &dialog;

    LogIn("anna", "annapw");
    dialog.selectedText = "bob";
    EXPECT_TRUE(Call<SF::LockUnlockUser>(1203));
    dialog.selectedText = "carl";
    EXPECT_TRUE(Call<SF::LockUnlockUser>(1204));
    // A missing right is reported by message, 53 for locking and 54 for unlocking, while the call
    // itself still returns true. Neither user's state may change.
    EXPECT_EQ(Posted(), (std::vector<int>{53, 54}));
    EXPECT_FALSE(UserNamed("bob").locked);
    EXPECT_TRUE(UserNamed("carl").locked);

    LogIn("admin", "adminpw");
    dialog.selectedText = "bob";
    EXPECT_TRUE(Call<SF::LockUnlockUser>(1203));
    EXPECT_TRUE(UserNamed("bob").locked);
    dialog.selectedText = "carl";
    EXPECT_TRUE(Call<SF::LockUnlockUser>(1204));
    EXPECT_FALSE(UserNamed("carl").locked);
    // Locking has to reach the user file too, or it would be lost with the next start.
    ExpectDiskMatchesMemory();
    // Two refused and two successful calls: the list is redrawn after both kinds.
    EXPECT_EQ(std::count(list.calls.begin(), list.calls.end(), "invalidate"), 4);

    // On a project dialog the user-name field names the user first.
    dialog.screen = 120;
    // The field says bob and the selection says carl, so bob, locked by the administrator above,
    // must be the one unlocked.
    Management().SetUserNameText("bob");
    dialog.selectedText = "carl";
    EXPECT_TRUE(Call<SF::LockUnlockUser>(1204));
    EXPECT_FALSE(UserNamed("bob").locked);
    EXPECT_FALSE(UserNamed("carl").locked);

    // Nobody chosen, an unknown user, no dialog open.
    Management().SetUserNameText("");
    dialog.selectedText = "zed";
    EXPECT_FALSE(Call<SF::LockUnlockUser>(1203));
    // Without an open dialog there is nowhere to take a name from.
    host.open = nullptr;
    EXPECT_FALSE(Call<SF::LockUnlockUser>(1203));
}

TEST_F(UserFunctionsTest, UnlockByNameAndLogout)
{
    LogIn("admin", "adminpw");
    // Carl starts out locked in the user file; the name comes from the parameter, so no dialog has
    // to be open.
    EXPECT_TRUE(Call<SF::UnlockUserX>(1289, Param::FromValue(5, CarlText)));
    EXPECT_FALSE(UserNamed("carl").locked);
    EXPECT_FALSE(Call<SF::UnlockUserX>(1289, Param::FromValue(5, NobodyText)));

    EXPECT_TRUE(Call<SF::Logout>(1281));
    EXPECT_EQ(List().CurrentUser(), nullptr);
    // The tag that shows the current user must be emptied along with the log-in.
    EXPECT_EQ(TextOf(Halyard::Test::UserTags::CurrentUser), "");
    EXPECT_EQ(m_UserServices->screens, std::vector<std::uint16_t>{7}) << "the log-out screen";
    // Logging out twice is no error.
    EXPECT_TRUE(Call<SF::Logout>(1281)) << "nobody logged in";
}

TEST_F(UserFunctionsTest, MarkGroupWritesTheChosenGroup)
{
    Halyard::Test::RecordingKeyboard dialog;
    dialog.selectedText = "Guests";
    host.open = &dialog;
    // Works without a log-in: it only copies the line selected in the open dialog into the text
    // for the selected group.
    EXPECT_TRUE(Call<SF::MarkGroupInScrollList>(1205));
    EXPECT_EQ(List().GetSelectedGroupText().GetTextCopy(), "Guests");
}

TEST_F(UserFunctionsTest, TheCommandWrapperRunsTheButtonsCommand)
{
    // The wrapped commands ask the fake controls who is logged in, not the real user management,
    // so the log-in and its rights are set there.
    controls.users.loggedIn = true;
    controls.users.rights = 16;
    EXPECT_TRUE(Call<SF::UMScriptToCommandWrapper>(1315, Param::FromValue(5, 120)));
    EXPECT_TRUE(Call<SF::UMScriptToCommandWrapper>(1283));
    // 1315 takes its screen, 120, from the parameter; 1283 has the built-in 65108.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"keyboard 120", "keyboard 65108"}));
    // 1281 is the log-out, which the wrapper does not pass on.
    EXPECT_FALSE(Call<SF::UMScriptToCommandWrapper>(1281));
}

TEST_F(UserFunctionsTest, SelectionsWriteIntoAStringTagOnly)
{
    constexpr std::uint32_t Target = 9000;
    constexpr std::uint32_t NotAString = 9001;
    Tag::ValueManager& pool = *Tag::ValueManager::Instance();
    // The bucket covers 9000 and 9001; 99999 lies outside it and stands for a tag that does not
    // exist.
    pool.AddBucket(Target, 2);
    pool.SetValue(Target, Tag::Value::CreateString("", 20));
    pool.SetValue(NotAString, Tag::Value::Create<std::int16_t>(0));
    LogIn("admin", "adminpw");
    EXPECT_TRUE(Call<SF::SelectUser>(1324, Param::FromValue(5, Target), Param::FromValue(5, 410)));
    EXPECT_TRUE(Call<SF::SelectGroup>(1338, Param::FromValue(5, Target)));
    for (const std::uint32_t bad : {NotAString, 99999u}) {
        EXPECT_FALSE(Call<SF::SelectUser>(1292, Param::FromValue(5, bad))) << bad;
        EXPECT_FALSE(Call<SF::SelectGroup>(1338, Param::FromValue(5, bad))) << bad;
    }
    // The four calls with a bad target add nothing: the tag is checked before a list opens.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"selection 410 2 0 6", "selection 65126 4 0 3"}));
    // The bindings borrow the tag: they go before the pool does.
    with.bindings.reset();
    Tag::ValueManager::Release();
}

TEST_F(UserFunctionsTest, NoMessageOrLogLineHoldsAPassword)
{
    Halyard::Test::LogCapture capture;
    // Opened before the log-in, as that is the first step that handles a password.
    OpenLogOutput(capture.FileName());
    LogIn("admin", "adminpw");
    // The results of these calls don't matter here; they only have to produce messages and log
    // lines.
    Call<SF::LoginAsUser>(1287, Param::FromNumberAndText(0, "anna"), {}, 0, Caller::Script);
    Call<SF::ChangePasswordUserX>(1290, Param::FromValue(5, AnnaText));
    Halyard::Test::RecordingKeyboard dialog;
    dialog.screen = 65124;
    dialog.selectedText = "bob";
    host.open = &dialog;
    Call<SF::LockUnlockUser>(1203);
    Call<SF::LockUnlockUser>(1204);
    Call<SF::Logout>(1281);
    // Closed before the file is read, so that the last lines are in it.
    CloseLogOutput();
    std::string seen = capture.Text();
    // The system messages are searched as well, since they need not appear in the log.
    for (const std::string& text : Texts()) {
        seen += text + "\n";
    }
    // The first password is used in this test; the other two exist only in the user data and could
    // get out from there.
    for (const char* password : {"adminpw", "annapw", "bobpw"}) {
        EXPECT_EQ(seen.find(password), std::string::npos) << password;
    }
    // Without a single message the search over them would prove nothing.
    EXPECT_FALSE(Texts().empty());
}

} // namespace
