/*
 * Drives the user management through log-in, log-out, credential checks, dialog texts, language
 * switching and shutdown. Every test starts with Load(), some with one setting of the project text
 * replaced to reach a special case. It then calls Management() and compares the effects in the
 * user list, the tags, the raised messages and the calls noted in m_UserServices. Several tests
 * run a table of cases on one loaded project, so failure counters carry over from row to row and
 * the rows depend on their order.
 */
#include "UsersFixture.h"

#include <tags/ValueFormatter.h>

namespace {

using Halyard::Test::UsersFixture;
namespace UserTags = Halyard::Test::UserTags;

class Login : public UsersFixture
{
};

TEST_F(Login, LoadReadsSettingsGroupsAndUsers)
{
    Load();
    EXPECT_EQ(Management().GetLogoutScreen(), 7);
    EXPECT_EQ(Management().GetLoggedOutGroupValue(), -1);
    EXPECT_EQ(List().GetMinimumPasswordLength(), 4);
    EXPECT_EQ(List().GetForcedChangeDialog(), 9);
    // With nobody logged in the tag already shows the logged-out value -1 right after the load.
    EXPECT_EQ(TagOf(UserTags::CurrentGroup)->AsInt32(), -1);
    ASSERT_EQ(Groups().Count(), 3u);
    EXPECT_EQ(Groups().GetAt(1)->name, "Operators");
    EXPECT_EQ(List().Count(), 6u);
    // Compares addresses: the user points to the very group object in the list, not to an equal
    // one.
    EXPECT_EQ(UserNamed("anna").group, Groups().GetAt(1));
    // A user without a group is loaded all the same; the refusal comes only at log-in.
    EXPECT_EQ(UserNamed("nogroup").group, nullptr);
    EXPECT_TRUE(UserNamed("carl").locked);
    // The delivered file moved into the data path.
    EXPECT_FALSE(std::filesystem::exists(DeliveredPath()));
    EXPECT_TRUE(std::filesystem::exists(LivePath()));
    // The dynamic password tag is never logged.
    EXPECT_FALSE(TagOf(UserTags::DynamicPassword)->HasFlag(Tag::Value::LogChanges));
    EXPECT_EQ(UserNamed("dyn").dynamicPasswordTag, TagOf(UserTags::DynamicPassword));
    EXPECT_EQ(UserNamed("dyn").keyIndex, 1u);
    EXPECT_TRUE(m_Messages.All().empty()) << ::testing::PrintToString(Texts());
}

TEST_F(Login, RefusesInOrderAndCountsOnlyWrongPasswords)
{
    Load();
    struct Case
    {
        std::string name;
        std::string password;
        bool result;
        std::vector<int> messages;
        // Anna's counter after the row, checked for rows about other users too. It keeps its value
        // through their failures and returns to 0 with her own successful log-in.
        int annaFailed;
    };
    // An empty name is reported first, with 31, even if the password is empty too. An unknown
    // name, a wrong password and a missing group all give 30, so the message does not tell them
    // apart. Case matters in the password but not in the name: ANNAPW is refused, ANNA gets in.
    const Case cases[] = {
        {"", "annapw", false, {31}, 0},
        {"", "", false, {31}, 0},
        {"nobody", "annapw", false, {30}, 0},
        {"anna", "wrong", false, {30}, 1},
        {"anna", "ANNAPW", false, {30}, 2},
        {"bob", std::string(28, 'a'), false, {30}, 2},
        // Only who knows the password learns that the account is locked.
        {"carl", "wrong", false, {30}, 2},
        {"carl", "carlpw", false, {44}, 2},
        {"nogroup", "nopw", false, {30}, 2},
        {"ANNA", "annapw", true, {}, 0},
    };
    for (const Case& c : cases) {
        // Counting before the call limits the comparison to the messages of this row.
        const std::size_t before = MessageCount();
        EXPECT_EQ(Management().Login(c.name, c.password), c.result) << c.name;
        EXPECT_EQ(NumbersSince(before), c.messages) << c.name << "/" << c.password;
        EXPECT_EQ(UserNamed("anna").failedLogins, c.annaFailed) << c.name;
        // Wrong passwords for an account that is already locked are not counted.
        EXPECT_EQ(UserNamed("carl").failedLogins, 0) << c.name;
        // The two failures in the table are not enough to lock the account.
        EXPECT_FALSE(UserNamed("anna").locked);
    }
    EXPECT_EQ(List().CurrentUser(), &UserNamed("anna"));
    ExpectDiskMatchesMemory();
}

TEST_F(Login, LoginSetsTagsDayLanguageAndTimeOut)
{
    Load();
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    EXPECT_EQ(TextOf(UserTags::CurrentUser), "admin");
    EXPECT_EQ(TagOf(UserTags::CurrentGroup)->AsUInt32(), 1u);
    EXPECT_TRUE(TagOf(UserTags::RightA)->AsBool());
    EXPECT_TRUE(TagOf(UserTags::RightB)->AsBool());
    // The log-in leaves the current day as the user's password day, and the file has to follow.
    EXPECT_EQ(UserNamed("admin").passwordDay, m_UserServices->today);
    EXPECT_EQ(m_UserServices->timeouts, std::vector<uint32_t>{300000});
    EXPECT_EQ(m_UserServices->log.back(), "login admin");
    ExpectDiskMatchesMemory();

    // Operators take their time-out from a tag, Guests have none: slot 0 goes off.
    ASSERT_TRUE(Management().Login("anna", "annapw"));
    // Admin is not logged out in between. The new log-in itself has to take away RightB, which
    // Operators do not have.
    EXPECT_TRUE(TagOf(UserTags::RightA)->AsBool());
    EXPECT_FALSE(TagOf(UserTags::RightB)->AsBool());
    ASSERT_TRUE(Management().Login("bob", "bobpw"));
    // The list has grown over three log-ins: 300000 for admin, 60000 for anna and 0 for bob.
    EXPECT_EQ(m_UserServices->timeouts, (std::vector<uint32_t>{300000, 60000, 0}));
    EXPECT_FALSE(TagOf(UserTags::RightA)->AsBool());
    EXPECT_EQ(TagOf(UserTags::CurrentGroup)->AsUInt32(), 3u);
}

TEST_F(Login, LogoutClearsTagsAndChangesScreenUnlessAsked)
{
    Load();
    // Without a user the call succeeds and does nothing: no log entry and no screen change.
    EXPECT_TRUE(Management().Logout(false, false)) << "nobody logged in";
    EXPECT_TRUE(m_UserServices->log.empty());
    EXPECT_TRUE(m_UserServices->screens.empty());

    struct Case
    {
        bool noScreenChange;
        bool automatic;
        std::vector<uint16_t> screens;
        std::string logged;
    };
    // The first flag only suppresses the screen change, the second only changes the logged text;
    // user and rights are cleared in all three rows.
    const Case cases[] = {
        {false, false, {7}, "logout"},
        {false, true, {7}, "auto logout"},
        {true, false, {}, "logout"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Management().Login("admin", "adminpw"));
        // Drops the screens of earlier rows, since the last row expects none at all.
        m_UserServices->screens.clear();
        EXPECT_TRUE(Management().Logout(c.noScreenChange, c.automatic));
        EXPECT_EQ(m_UserServices->screens, c.screens);
        EXPECT_EQ(m_UserServices->log.back(), c.logged);
        EXPECT_EQ(List().CurrentUser(), nullptr);
        EXPECT_EQ(TextOf(UserTags::CurrentUser), "");
        EXPECT_FALSE(TagOf(UserTags::RightA)->AsBool());
        EXPECT_FALSE(TagOf(UserTags::RightB)->AsBool());
    }
}

TEST_F(Login, NoLogoutScreenNeverChangesTheScreen)
{
    // 65535 as the logout screen means that there is none, so even an automatic log-out that asks
    // for a change leaves the screen alone.
    Load(Halyard::Test::ReplaceOnce(Halyard::Test::StandardProject(), "\"logoutScreen\": \"7\"",
                                    "\"logoutScreen\": \"65535\""));
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    EXPECT_TRUE(Management().Logout(false, true));
    EXPECT_TRUE(m_UserServices->screens.empty());
}

TEST_F(Login, CheckCredentialsRefusesLockedUsersAndChangesNothing)
{
    Load();
    struct Case
    {
        std::string name;
        std::string password;
        bool accepted;
        std::vector<int> messages;
    };
    // The rows follow the order of the checks: empty name 31, empty password 32, then unknown name
    // or wrong password 30. Message 44 for the locked carl appears only with his correct password.
    const Case cases[] = {
        {"", "x", false, {31}},          {"anna", "", false, {32}},
        {"nobody", "x", false, {30}},    {"anna", "wrong", false, {30}},
        {"carl", "carlpw", false, {44}}, {"carl", "wrong", false, {30}},
        {"anna", "annapw", true, {}},
    };
    for (const Case& c : cases) {
        const std::size_t before = MessageCount();
        // The result is a pointer to the user, or null when refused; nobody is logged in by it.
        EXPECT_EQ(Management().CheckCredentials(c.name, c.password) != nullptr, c.accepted)
            << c.name;
        EXPECT_EQ(NumbersSince(before), c.messages) << c.name;
    }
    // The one wrong password is counted, and the accepted check after it does not reset the
    // counter, unlike a log-in.
    EXPECT_EQ(UserNamed("anna").failedLogins, 1);
    EXPECT_EQ(UserNamed("carl").failedLogins, 0);
    EXPECT_EQ(List().CurrentUser(), nullptr);
}

TEST_F(Login, DialogTagsGiveTheUnmaskedPassword)
{
    Load();
    Management().SetUserNameText("anna");
    Management().GetPasswordText().SetFromText("annapw");
    // Reading the text gives one star per character, six for "annapw"; only GetText(true) gives
    // the real text, and the log-in has to use that one.
    EXPECT_EQ(Management().GetPasswordText().GetText(), "******");
    EXPECT_TRUE(Management().LoginFromDialogTags());
    // With true only the password is cleared and the name stays for the next attempt; with false
    // the name goes as well.
    Management().ResetDialogTags(true);
    EXPECT_EQ(Management().GetUserNameText().GetText(), "anna");
    EXPECT_EQ(Management().GetPasswordText().GetText(true), "");
    Management().ResetDialogTags(false);
    EXPECT_EQ(Management().GetUserNameText().GetText(), "");

    // Building the title also sets the user name text: an empty name clears it and "bob" fills it
    // in, as the checks after each call show.
    EXPECT_EQ(Management().LoginDialogTitle("").GetText(), "User Login");
    EXPECT_EQ(Management().GetUserNameText().GetText(), "");
    EXPECT_EQ(Management().LoginDialogTitle("bob").GetText(), "Login (User bob)");
    EXPECT_EQ(Management().GetUserNameText().GetText(), "bob");
    EXPECT_EQ(Management().GroupsDialogTitle("").GetText(), "Groups of user");
    EXPECT_EQ(Management().GroupsDialogTitle("bob").GetText(), "Groups of user bob");
}

TEST_F(Login, DynamicPasswordIsComparedOnlyAfterAPlcRead)
{
    Load();
    auto* tag = static_cast<Tag::StringValue*>(TagOf(UserTags::DynamicPassword));
    // A value already in the tag is not enough: the first row uses this same text and is still
    // refused, because the PLC read fails.
    tag->SetText("plc-secret");
    struct Case
    {
        bool plcRead;
        std::string tagText;
        std::string password;
        bool result;
        int failedAfter;
    };
    // A failed read refuses even the right password but does not count as a wrong one. An empty
    // tag refuses an empty password, so an unset tag opens nothing, and that attempt is counted.
    // The final success resets the counter from 2 to 0.
    const Case cases[] = {
        {false, "plc-secret", "plc-secret", false, 0},
        {true, "plc-secret", "PLC-SECRET", false, 1},
        {true, "", "", false, 2},
        {true, "plc-secret", "plc-secret", true, 0},
    };
    for (const Case& c : cases) {
        // Each row starts without a user; on the first row nobody is logged in and the call has no
        // effect.
        Management().Logout(true, false);
        m_UserServices->plcRead = c.plcRead;
        tag->SetText(c.tagText);
        const std::size_t before = MessageCount();
        const std::size_t reads = m_UserServices->reads.size();
        EXPECT_EQ(Management().Login("dyn", c.password), c.result) << c.password;
        // Every attempt reads the tag from the PLC exactly once, whether or not the read succeeds.
        EXPECT_EQ(m_UserServices->reads.size(), reads + 1);
        EXPECT_EQ(NumbersSince(before), c.result ? std::vector<int>{} : std::vector<int>{30});
        EXPECT_EQ(UserNamed("dyn").failedLogins, c.failedAfter) << c.password;
    }
}

TEST_F(Login, ADynamicPasswordTagThatIsNoStringRefusesTheLogin)
{
    // Points the user's dynamic password at tag 6, which is not a string.
    Load(Halyard::Test::ReplaceOnce(Halyard::Test::StandardProject(), "\"tag\": \"4\"",
                                    "\"tag\": \"6\""));
    EXPECT_FALSE(Management().Login("dyn", "0"));
    // The cause is reported first, then the usual refusal.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Failure: Cannot read dynamic password tag",
                                                 "Authentication failed: Username and/or "
                                                 "password wrong"}));
    // The type is checked before the PLC is asked, so no read takes place.
    EXPECT_TRUE(m_UserServices->reads.empty());
}

TEST_F(Login, ACurrentUserTagThatIsNoStringIsReported)
{
    Load(Halyard::Test::ReplaceOnce(Halyard::Test::StandardProject(), "\"currentUserTag\": \"0\"",
                                    "\"currentUserTag\": \"6\""));
    // The tag only displays the user, so failing to set it is reported but does not stop the
    // log-in.
    EXPECT_TRUE(Management().Login("anna", "annapw"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Failure: Cannot set Current User Tag"});
    // The log-out returns false because the tag cannot be cleared, yet the user is logged out.
    EXPECT_FALSE(Management().Logout(true, false));
    EXPECT_EQ(List().CurrentUser(), nullptr);
}

TEST_F(Login, UserLanguageSwitchesAtLoginAndBackAtLogout)
{
    // Inserts a flag in front of the minimum length, which turns the user language on, and gives
    // anna language 3.
    Load(Halyard::Test::ReplaceOnce(Halyard::Test::StandardProject(), "\"minimumLength\"",
                                    "\"flags\": \"1\", \"minimumLength\""),
         Halyard::Test::ReplaceOnce(Halyard::Test::StandardUsers(), "\"group\": \"1\"}",
                                    "\"language\": \"3\", \"group\": \"1\"}"));
    // The language to return to at log-out.
    m_UserServices->configuredLanguage = 1;
    ASSERT_TRUE(Management().Login("anna", "annapw"));
    EXPECT_EQ(m_UserServices->languages, std::vector<uint8_t>{3});
    // The command stores a language chosen while logged in.
    Users::UserLanguageCommand(5, true).Execute(Management());
    EXPECT_EQ(UserNamed("anna").language, 5);
    // One rebuild for the switch to 3 at log-in and one for the command's switch to 5.
    EXPECT_EQ(m_UserServices->rebuilds, 2);
    ASSERT_TRUE(Management().Logout(true, false));
    // The log-out goes back to the configured 1. Were that switch stored like the command's, anna
    // would lose her 5.
    EXPECT_EQ(m_UserServices->languages, (std::vector<uint8_t>{3, 5, 1}));
    EXPECT_EQ(UserNamed("anna").language, 5) << "the configured language stays out of the user";
    ExpectDiskMatchesMemory();
}

TEST_F(Login, ShutdownLogsOutWritesTheTagsAndReleasesEverything)
{
    Load();
    ASSERT_TRUE(Management().Login("anna", "annapw"));
    Management().Shutdown();
    // Shutdown logs the user out the way an automatic log-out does.
    EXPECT_EQ(m_UserServices->log.back(), "auto logout");
    // Group and name are written to the PLC in this order, one write each.
    EXPECT_EQ(m_UserServices->writes, (std::vector<Tag::Value*>{TagOf(UserTags::CurrentGroup),
                                                                TagOf(UserTags::CurrentUser)}));
    // The lists are gone after the shutdown, so users and groups must not be looked up from here
    // on.
    EXPECT_EQ(Management().GetUsers(), nullptr);
    EXPECT_EQ(Management().GetGroups(), nullptr);
}

} // namespace
