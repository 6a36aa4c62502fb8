/*
 * Exercises the user list through its operations: changing passwords, creating, deleting, locking
 * and moving users, and the list models that show them. A test loads a project, logs a user in
 * because the rights of the current user decide what is allowed, runs an operation and compares
 * its result with the message numbers it raised. After most changes the file on disk is compared
 * with the list in memory, since both have to move together. Reading the files again stands for a
 * restart and shows what was really saved.
 */
#include "UsersFixture.h"

#include <users/UserListModels.h>

#include <tags/ValueFormatter.h>

namespace {

using Halyard::Test::UsersFixture;
namespace UserTags = Halyard::Test::UserTags;

class UserListTest : public UsersFixture
{
protected:
    // Acts with the rights of whoever is logged in, so a test has to log in a fitting user first.
    bool Change(const std::string& name, const std::string& password)
    {
        return List().ChangePassword(&UserNamed(name), password, false);
    }
    // The count must be taken just before the operation, or messages of earlier steps are compared
    // too.
    std::vector<int> LastNumbers(std::size_t before) const { return NumbersSince(before); }
};

TEST_F(UserListTest, HistoryOfThreeKeepsTheLastThreePasswordsOut)
{
    Load();
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    // After this loop pass3 is the current password and the history holds annapw, pass1 and pass2.
    // The changes are made by admin, not by anna herself.
    for (const char* password : {"pass1", "pass2", "pass3"}) {
        ASSERT_TRUE(Change("anna", password)) << password;
        ExpectDiskMatchesMemory();
    }
    struct Case
    {
        std::string password;
        std::vector<int> messages;
    };
    // The current password has its own message, 40; the three earlier ones give 41. With three
    // characters abc is below the minimum of four and gives 45.
    const Case refused[] = {
        {"pass3", {40}}, {"pass2", {41}}, {"pass1", {41}}, {"annapw", {41}}, {"abc", {45}},
    };
    for (const Case& c : refused) {
        const std::size_t before = MessageCount();
        EXPECT_FALSE(Change("anna", c.password)) << c.password;
        EXPECT_EQ(LastNumbers(before), c.messages) << c.password;
    }
    ExpectDiskMatchesMemory();
    // This pushes annapw out of the history, which now holds pass1, pass2 and pass3. The refused
    // attempts above must not have shifted it.
    ASSERT_TRUE(Change("anna", "pass4"));
    // annapw is now the fourth-last password.
    EXPECT_TRUE(Change("anna", "annapw"));
    Management().Logout(true, false);
    EXPECT_TRUE(Management().Login("anna", "annapw"));
    EXPECT_TRUE(UserNamed("anna").passwordChanged);
    EXPECT_EQ(m_UserServices->log.back(), "login anna");
    ExpectDiskMatchesMemory();
    EXPECT_TRUE(std::filesystem::exists(MarkerPath()));
}

TEST_F(UserListTest, PasswordChangeSurvivesARestart)
{
    Load();
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    ASSERT_TRUE(Change("anna", "newpass"));
    // Reading again replaces the list in memory by what is on disk, so the logins below test the
    // saved password.
    ASSERT_TRUE(Read());
    EXPECT_FALSE(Management().Login("anna", "annapw"));
    EXPECT_TRUE(Management().Login("anna", "newpass"));
}

TEST_F(UserListTest, OverlongPasswordsAreRefusedWithAMessage)
{
    Load();
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    const std::size_t before = MessageCount();
    EXPECT_FALSE(Change("anna", std::string(28, 'x')));
    EXPECT_FALSE(List().CreateUser("zoe", std::string(28, 'x'), Groups().GetAt(1)));
    // One message for each of the two refused calls. The extra parentheses are needed because the
    // preprocessor would split the macro argument at the comma inside the braces.
    EXPECT_EQ(LastNumbers(before), (std::vector<int>{1, 1}));
    EXPECT_EQ(Texts().back(), "Password is too long. Type at most 27 characters");
    // 27 characters is the longest password accepted, one less than the refused 28.
    EXPECT_TRUE(Change("anna", std::string(27, 'x')));
}

TEST_F(UserListTest, ValidityCountsFromTheFirstCheck)
{
    Load();
    Users::User& anna = UserNamed("anna"); // validity 30 days
    struct Case
    {
        uint32_t passwordDay;
        bool due;
        uint32_t dayAfter;
    };
    const unsigned today = m_UserServices->today;
    // Day 0 means the validity has not started: the check sets it to today and reports nothing
    // due. After that a password is due once its age reaches 30 days, so an age of 29 passes and
    // 30 does not. A due check leaves the day alone, otherwise the next check would start a new
    // period.
    const Case cases[] = {
        {0, false, today},
        {today - 29, false, today - 29},
        {today - 30, true, today - 30},
        {today - 34, true, today - 34},
    };
    for (const Case& c : cases) {
        anna.passwordDay = c.passwordDay;
        const std::size_t before = MessageCount();
        EXPECT_EQ(List().IsPasswordChangeDue(&anna), c.due) << c.passwordDay;
        EXPECT_EQ(LastNumbers(before), c.due ? std::vector<int>{34} : std::vector<int>{});
        EXPECT_EQ(anna.passwordDay, c.dayAfter);
    }
    // A group without a validity setting differs from one with a validity of 0 days, which the
    // next test covers.
    EXPECT_FALSE(List().IsPasswordChangeDue(&UserNamed("admin"))) << "no validity";
    EXPECT_FALSE(List().IsPasswordChangeDue(nullptr));
}

TEST_F(UserListTest, ValidityOfZeroDaysExpiresAtEveryCheckOnceTheDayIsSet)
{
    Load(Halyard::Test::ReplaceOnce(Halyard::Test::StandardProject(),
                                    "\"passwordValidity\": {\"value\": \"30\"}",
                                    "\"passwordValidity\": {\"value\": \"0\"}"));
    Users::User& anna = UserNamed("anna");
    // The first check only stores today as the password day. The second finds an age of 0 days,
    // which already reaches the validity of 0.
    EXPECT_FALSE(List().IsPasswordChangeDue(&anna));
    EXPECT_TRUE(List().IsPasswordChangeDue(&anna));
}

TEST_F(UserListTest, AForcedChangeNeedsNoRightOfTheUser)
{
    Load();
    ASSERT_TRUE(Management().Login("bob", "bobpw"));
    // Bob is due because his group forces a change, and that lets him set his own password without
    // any right over his group. The change ends the demand, so the next check is false.
    EXPECT_TRUE(List().IsPasswordChangeDue(&UserNamed("bob")));
    EXPECT_TRUE(Change("bob", "bobnew"));
    EXPECT_FALSE(List().IsPasswordChangeDue(&UserNamed("bob")));
    // Another user's password needs right 16 over his group.
    const std::size_t before = MessageCount();
    EXPECT_FALSE(Change("anna", "annanew"));
    EXPECT_EQ(LastNumbers(before), std::vector<int>{50});
    ExpectDiskMatchesMemory();
}

TEST_F(UserListTest, EveryOperationChecksItsRight)
{
    Load();
    struct Case
    {
        // The name also gives the password: the loop logs in with the name followed by "pw".
        std::string current; // "" nobody
        std::string operation;
        bool result;
        std::vector<int> messages;
    };
    // The rows share one user list, so their order matters. Carl has to exist until the last row
    // deletes him, and he is locked before he is unlocked. The refused rows come first and must
    // leave the list as it was. Acting on oneself is refused before the right is looked at: anna
    // deleting herself gets 47, not the 49 she gets for carl, and bob gets 46 although he may lock
    // Guests.
    const Case cases[] = {
        {"", "create", false, {48}},
        {"anna", "create", false, {48}},
        {"anna", "delete", false, {49}},
        {"anna", "deleteSelf", false, {47}},
        {"anna", "lock", false, {53}},
        {"anna", "unlock", false, {54}},
        {"anna", "move", false, {51}},
        {"anna", "password", false, {50}},
        // Guests lock Guests only.
        {"bob", "lockGuest", false, {46}},
        {"bob", "lock", false, {53}},
        {"admin", "lockSelf", false, {46}},
        {"admin", "deleteSelf", false, {47}},
        {"admin", "create", true, {60}},
        {"admin", "password", true, {64}},
        {"admin", "lock", true, {62}},
        {"admin", "unlock", true, {63}},
        {"admin", "move", true, {65}},
        {"admin", "delete", true, {61}},
    };
    for (const Case& c : cases) {
        // Logging out first makes an empty name mean that nobody is logged in. Logout and login
        // both come before the message count, so their messages are not compared.
        Management().Logout(true, false);
        if (!c.current.empty()) {
            ASSERT_TRUE(Management().Login(c.current, c.current + "pw")) << c.current;
        }
        // Looked up in every pass because a pointer to a deleted user must not be kept.
        Users::User* target = List().FindUser("carl");
        const std::size_t before = MessageCount();
        bool result = false;
        if (c.operation == "create") {
            result = List().CreateUser("zoe", "zoepw", Groups().GetAt(1));
        } else if (c.operation == "delete") {
            result = List().DeleteUser("carl");
        } else if (c.operation == "lock") {
            result = List().Lock(target, false);
        } else if (c.operation == "unlock") {
            result = List().Unlock(target);
        } else if (c.operation == "move") {
            result = List().ChangeGroup(target, Groups().GetAt(2));
        } else if (c.operation == "password") {
            result = List().ChangePassword(target, "carlnew", false);
        } else if (c.operation == "lockGuest") {
            result = List().Lock(&UserNamed("bob"), false);
        } else if (c.operation == "lockSelf") {
            result = List().Lock(&UserNamed("admin"), false);
        } else if (c.operation == "deleteSelf") {
            result = List().DeleteUser(c.current);
        }
        EXPECT_EQ(result, c.result) << c.current << " " << c.operation;
        EXPECT_EQ(LastNumbers(before), c.messages) << c.current << " " << c.operation;
        ExpectDiskMatchesMemory();
    }
    EXPECT_EQ(List().FindUser("carl"), nullptr);
    ASSERT_NE(List().FindUser("zoe"), nullptr);
    EXPECT_EQ(m_UserServices->log.back(), "delete carl");
}

TEST_F(UserListTest, MovingNeedsTheRightOverTheNewGroupToo)
{
    // Guests may now move and lock Guests only.
    Load(Halyard::Test::ReplaceOnce(Halyard::Test::StandardProject(), "\"rights\": \"4\"",
                                    "\"rights\": \"12\""));
    ASSERT_TRUE(Management().Login("bob", "bobpw"));
    // Bob gained the right to move but not to create, so the user he is to move has to be made by
    // admin.
    ASSERT_TRUE(List().CreateUser("_guest2", "guestpw", Groups().GetAt(2)) == false);
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    ASSERT_TRUE(List().CreateUser("guest2", "guestpw", Groups().GetAt(2)));
    ASSERT_TRUE(Management().Login("bob", "bobpw"));
    const std::size_t before = MessageCount();
    // Bob may move users out of Guests, so the old group passes and the refusal is about the
    // target group: message 52, where a missing right over the old group gives 51.
    EXPECT_FALSE(List().ChangeGroup(&UserNamed("guest2"), Groups().GetAt(0)));
    EXPECT_EQ(LastNumbers(before), std::vector<int>{52});
    EXPECT_EQ(UserNamed("guest2").group, Groups().GetAt(2));
    // Moving himself reselects his own tag rights.
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    ASSERT_TRUE(List().ChangeGroup(&UserNamed("admin"), Groups().GetAt(1)));
    // The rights tags change at once, without a new login, because the moved user is the current
    // one.
    EXPECT_FALSE(TagOf(UserTags::RightB)->AsBool());
    EXPECT_EQ(m_UserServices->log.back(), "group admin 2");
    ExpectDiskMatchesMemory();
}

TEST_F(UserListTest, CreationChecksNamesPasswordsAndTheLimit)
{
    Load();
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    // The same text is expected for a wrong first character and for a forbidden one further on.
    const std::string rule = "The username has to start with '_' or letter and contain only '_' "
                             "and letters [a-zA-Z] and numbers [0-9]";
    struct Case
    {
        std::string name;
        std::string password;
        bool result;
        std::vector<int> messages;
        std::string text;
    };
    // An empty text means that only the number is compared. Names are compared without case, so
    // ANNA clashes with anna. The refused rows must take no place in the list: the two successful
    // ones fill it from six to eight, and only then does zoe3 meet the limit.
    const Case cases[] = {
        {"", "zoepw", false, {31}, ""},
        {"zoe", "", false, {32}, ""},
        {"ANNA", "zoepw", false, {39}, "User 'ANNA' already exists"},
        {"1zoe", "zoepw", false, {1}, rule},
        {"zo e", "zoepw", false, {1}, rule},
        {"zo-e", "zoepw", false, {1}, rule},
        {"zo\xC3\xAB"
         "e",
         "zoepw",
         false,
         {1},
         rule},
        {std::string(21, 'z'), "zoepw", false, {1}, "The username may have at most 20 characters"},
        {"zoe", "abc", false, {45}, "Password is too short. Type at least 4 characters"},
        {std::string(20, 'z'), "zoepw", true, {60}, ""},
        {"_zoe2", "zoepw", true, {60}, ""},
        // maxUsers 8: six loaded, two created.
        {"zoe3", "zoepw", false, {36}, ""},
    };
    for (const Case& c : cases) {
        const std::size_t before = MessageCount();
        EXPECT_EQ(List().CreateUser(c.name, c.password, Groups().GetAt(1)), c.result) << c.name;
        EXPECT_EQ(LastNumbers(before), c.messages) << c.name;
        if (!c.text.empty()) {
            EXPECT_EQ(Texts().back(), c.text);
        }
    }
    ExpectDiskMatchesMemory();
    // The new users log in after a restart, the 20-character name included.
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Management().Login(std::string(20, 'z'), "zoepw"));
    // The six loaded users have records 0 to 5, the 20-character name took 6 and this one 7, and
    // reading the file again keeps that order.
    EXPECT_EQ(UserNamed("_zoe2").recordIndex, 7u);
}

TEST_F(UserListTest, DialogsTakeTheirTexts)
{
    Load();
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    // The dialog gathers its input from four texts: user name, new password, confirmation and
    // selected group. A refused attempt keeps them, so each step below corrects just the one that
    // was wrong.
    Management().SetUserNameText("zoe");
    List().GetNewPasswordText().SetFromText("zoepw");
    List().GetConfirmPasswordText().SetFromText("zoepx");
    std::size_t before = MessageCount();
    // No group is selected yet either, but the differing confirmation is reported first, with 42.
    // The missing group comes up in the next attempt, with 33.
    EXPECT_FALSE(List().CreateFromDialog());
    EXPECT_EQ(LastNumbers(before), std::vector<int>{42});
    List().GetConfirmPasswordText().SetFromText("zoepw");
    before = MessageCount();
    EXPECT_FALSE(List().CreateFromDialog());
    EXPECT_EQ(LastNumbers(before), std::vector<int>{33});
    // A group name has to match with case, unlike a user name.
    List().GetSelectedGroupText().SetFromText("operators");
    before = MessageCount();
    EXPECT_FALSE(List().CreateFromDialog());
    EXPECT_EQ(Texts().back(), "Group selection failed");
    List().GetSelectedGroupText().SetFromText("Operators");
    EXPECT_TRUE(List().CreateFromDialog());
    EXPECT_EQ(UserNamed("zoe").group, Groups().GetAt(1));

    // The script runs once after a successful change. The user is still zoe, from the name text
    // set above.
    List().SetScriptAfterPasswordChange(12);
    List().GetNewPasswordText().SetFromText("zoenew");
    List().GetConfirmPasswordText().SetFromText("zoenew");
    EXPECT_TRUE(List().ChangePasswordFromDialog(false));
    EXPECT_EQ(m_UserServices->scripts, std::vector<uint16_t>{12});
    List().SetScriptAfterPasswordChange(13);
    Management().SetUserNameText("nobody");
    // A failed change does not run script 13 but still clears it, so it cannot start after some
    // later change.
    EXPECT_FALSE(List().ChangePasswordFromDialog(false));
    EXPECT_EQ(List().GetScriptAfterPasswordChange(), Users::UserList::NoScript);
    EXPECT_EQ(m_UserServices->scripts, std::vector<uint16_t>{12});

    // The flag asks for the current user's own dialog and also puts his name into the name text.
    // Without it the given name is shown, or a general title if there is none.
    EXPECT_EQ(List().SetPasswordDialogTitle("", true)->GetText(), "Change PW (own)");
    EXPECT_EQ(Management().GetUserNameText().GetText(), "admin");
    EXPECT_EQ(List().SetPasswordDialogTitle("bob", false)->GetText(), "Change PW (bob)");
    EXPECT_EQ(List().SetPasswordDialogTitle("", false)->GetText(), "Change PW (Other user)");
    Management().Logout(true, false);
    before = MessageCount();
    // With nobody logged in there is no own password to change, so the result is null and message
    // 43 is raised.
    EXPECT_EQ(List().SetPasswordDialogTitle("", true), nullptr);
    EXPECT_EQ(LastNumbers(before), std::vector<int>{43});
}

TEST_F(UserListTest, FailedLoginsLockAndLogTheCurrentUserOutWithoutAScreenChange)
{
    Load();
    ASSERT_TRUE(Management().Login("anna", "annapw"));
    // The login may have recorded screens; from here on the list shows what the failed checks
    // cause.
    m_UserServices->screens.clear();
    // Anna is locked at the third failure, so two wrong passwords leave her logged in.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Management().CheckCredentials("anna", "wrong"), nullptr);
        EXPECT_EQ(List().CurrentUser(), &UserNamed("anna"));
    }
    const std::size_t before = MessageCount();
    // The third failure locks her and ends her session, as she is also the current user. The name
    // tag is emptied, yet no screen is requested.
    EXPECT_EQ(Management().CheckCredentials("anna", "wrong"), nullptr);
    EXPECT_EQ(LastNumbers(before), (std::vector<int>{30, 35}));
    EXPECT_EQ(List().CurrentUser(), nullptr);
    EXPECT_TRUE(UserNamed("anna").locked);
    EXPECT_TRUE(m_UserServices->screens.empty());
    EXPECT_EQ(TextOf(UserTags::CurrentUser), "");
    EXPECT_EQ(m_UserServices->log.back(), "lock anna");
    ExpectDiskMatchesMemory();
    // The maximum 256 counts as 0: admins are never counted.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(Management().Login("admin", "wrong"));
    }
    EXPECT_EQ(UserNamed("admin").failedLogins, 0);
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    EXPECT_TRUE(List().Unlock(&UserNamed("anna")));
    // Unlocking has to reset the counter too, or the failures from before the lock would still
    // count against her.
    EXPECT_EQ(UserNamed("anna").failedLogins, 0);
    EXPECT_TRUE(Management().Login("anna", "annapw"));
    ExpectDiskMatchesMemory();
}

TEST_F(UserListTest, AFailedWriteMakesNoChange)
{
    Load();
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    // Kept so that the file can be put back exactly; the final comparison then proves that memory
    // did not change either.
    const std::vector<uint8_t> saved = Halyard::Test::ReadFileBytes(LivePath());
    // A folder where the live file was: every write fails.
    std::filesystem::remove(LivePath());
    std::filesystem::create_directory(LivePath());
    const Users::UserGroup* before = UserNamed("anna").group;
    struct Case
    {
        std::string operation;
        std::string text;
    };
    const Case cases[] = {
        {"password", "Cannot write to user data file"},
        {"group", "Cannot write to user data file"},
        {"lock", "Cannot write to user data file"},
        {"create", "Cannot write to user data file"},
        {"delete", "Cannot remove user entry from file"},
    };
    for (const Case& c : cases) {
        // Starts as true so that an operation that is not run fails the check below.
        bool result = true;
        if (c.operation == "password") {
            result = Change("anna", "annanew");
        } else if (c.operation == "group") {
            result = List().ChangeGroup(&UserNamed("anna"), Groups().GetAt(2));
        } else if (c.operation == "lock") {
            result = List().Lock(&UserNamed("anna"), false);
        } else if (c.operation == "create") {
            result = List().CreateUser("zoe", "zoepw", Groups().GetAt(1));
        } else {
            result = List().DeleteUser("anna");
        }
        EXPECT_FALSE(result) << c.operation;
        EXPECT_EQ(Texts().back(), c.text) << c.operation;
    }
    // The change has to be undone, or not made, in memory when the write fails. Otherwise the list
    // would show a state that is lost at the next restart.
    EXPECT_EQ(UserNamed("anna").group, before);
    EXPECT_FALSE(UserNamed("anna").locked);
    EXPECT_EQ(List().FindUser("zoe"), nullptr);
    // This removes the folder, which is still empty, and makes room for the saved file.
    std::filesystem::remove(LivePath());
    Halyard::Test::WriteFileBytes(LivePath(), saved);
    ExpectDiskMatchesMemory();
    Management().Logout(true, false);
    EXPECT_TRUE(Management().Login("anna", "annapw"));
}

TEST_F(UserListTest, DeletingADynamicUserRewritesTheSectionOfTheProjectFile)
{
    Load();
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    // Removing a record moves the later ones down by one. The project file ties dynamic passwords
    // to record numbers, so its entry for dyn has to change from 3 to 2 as well.
    ASSERT_TRUE(List().DeleteUser("anna")); // record 1: dyn moves from record 3 to 2
    EXPECT_EQ(UserNamed("dyn").recordIndex, 2u);
    ExpectDiskMatchesMemory();
    ASSERT_TRUE(Read());
    // Had the entry kept record 3, dyn would have lost his password tag after this reload.
    EXPECT_EQ(UserNamed("dyn").dynamicPasswordTag, TagOf(UserTags::DynamicPassword));
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    ASSERT_TRUE(List().DeleteUser("dyn"));
    // With dyn gone his entry must go too, so the reload finds no dynamic password left.
    ASSERT_TRUE(Read());
    EXPECT_EQ(List().GetDynamicPasswordCount(), 0u);
}

TEST_F(UserListTest, AnUnresolvedDynamicPasswordStillTurnsLoggingOff)
{
    // Six users are loaded, so record 9 does not exist. The added entry comes first, which shows
    // that the entry for dyn behind it is still resolved.
    Load(
        Halyard::Test::ReplaceOnce(Halyard::Test::StandardProject(), "\"dynamicPasswords\": [",
                                   "\"dynamicPasswords\": [{\"record\": \"9\", \"tag\": \"2\"}, "));
    EXPECT_EQ(Texts(), std::vector<std::string>{"There is a problem resolving the dynamic "
                                                "password.                 The user login "
                                                "might not work."});
    EXPECT_FALSE(TagOf(UserTags::DynamicPassword)->HasFlag(Tag::Value::LogChanges));
    // RightA is the tag named by the broken entry: its logging is turned off even though no user
    // was found for it.
    EXPECT_FALSE(TagOf(UserTags::RightA)->HasFlag(Tag::Value::LogChanges));
    EXPECT_EQ(UserNamed("dyn").dynamicPasswordTag, TagOf(UserTags::DynamicPassword));
}

TEST_F(UserListTest, ListModelsFollowTheRightsOfTheCurrentUser)
{
    Load();
    // Reads one column of a model in row order, so a comparison covers both content and sorting.
    const auto names = [](const Users::ListModel& model, int column = 0) {
        std::vector<std::string> texts;
        for (int i = 0; i < model.ItemCount(); ++i) {
            texts.push_back(model.ItemText(i, column));
        }
        return texts;
    };
    using Names = std::vector<std::string>;
    // A right of 0 filters nothing, so all six users appear even though nobody is logged in. Rows
    // -1 and 6 lie just outside the list and give an empty text.
    const Users::UserListModel all(List(), Groups(), 0, false);
    EXPECT_EQ(names(all), (Names{"admin", "anna", "bob", "carl", "dyn", "nogroup"}));
    EXPECT_EQ(all.ItemText(-1, 0), "");
    EXPECT_EQ(all.ItemText(6, 0), "");
    // A real right needs a current user who holds it; without one the list is empty.
    EXPECT_EQ(Users::UserListModel(List(), Groups(), Users::RightLock, false).ItemCount(), 0);
    EXPECT_EQ(names(Users::MemberListModel(List(), 1)), (Names{"anna", "carl", "dyn"}));
    EXPECT_EQ(names(Users::GroupListModel(Groups())), (Names{"Admins", "Guests", "Operators"}));

    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    ASSERT_TRUE(List().CreateUser("guest2", "guestpw", Groups().GetAt(2)));
    ASSERT_TRUE(List().Lock(&UserNamed("guest2"), false));
    // The last argument keeps only locked users. Admin has the right over more of them, but carl
    // and guest2 are the locked ones.
    EXPECT_EQ(names(Users::UserListModel(List(), Groups(), Users::RightLock, true)),
              (Names{"carl", "guest2"}));

    ASSERT_TRUE(Management().Login("bob", "bobpw"));
    // Column 1 holds the name and column 0 a star for a locked user. Bob sees the members of
    // Guests, himself included, although locking himself would be refused.
    const Users::LockedUserListModel lockable(List(), Groups());
    EXPECT_EQ(lockable.ColumnCount(), 2);
    EXPECT_EQ(names(lockable, 1), (Names{"bob", "guest2"}));
    EXPECT_EQ(names(lockable, 0), (Names{"", "*"}));
    EXPECT_EQ(lockable.ItemText(-1, 1), "");
    EXPECT_EQ(names(Users::UserListModel(List(), Groups(), Users::RightLock, true)),
              (Names{"guest2"}));

    // The star marks the selected group and needs the exact spelling: "guests" leaves it out,
    // "Guests" sets it.
    List().GetSelectedGroupText().SetFromText("guests");
    const Users::RightGroupListModel groups(List(), Groups(), Users::RightLock);
    EXPECT_EQ(names(groups, 1), Names{"Guests"});
    EXPECT_EQ(names(groups, 0), Names{""});
    List().GetSelectedGroupText().SetFromText("Guests");
    EXPECT_EQ(names(Users::RightGroupListModel(List(), Groups(), Users::RightLock), 0), Names{"*"});
    // Bob may not create users in any group, so no group is offered.
    EXPECT_EQ(Users::RightGroupListModel(List(), Groups(), Users::RightCreate).ItemCount(), 0);
}

} // namespace
