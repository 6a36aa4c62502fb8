/*
 * Checks the keys that edit, fill and close an open keyboard, including the dialogs for users and
 * passwords. Run builds a function from the shared services, which point at the fixture's fakes,
 * and the fakes log what reaches them. Editing keys act at once, but a close is only posted, so a
 * test calls RunCommands before it looks at the host, the scripts or the user actions. What is
 * open is looked up again when the command runs, which is why tests change host.open between the
 * two steps.
 */
#include <sf/KeyboardKeys.h>

#include <support/FakeKeyboardHost.h>
#include <support/FakeUserDialogs.h>
#include <support/SystemMessageRecorder.h>

#include <kit/GUICommand.h>

#include <gtest/gtest.h>

using Halyard::Test::FakeKeyboardHost;
using Halyard::Test::FakeUserDialogs;
using Halyard::Test::RecordingKeyboard;
using Halyard::Test::RecordingScripts;
using SF::Caller;
using SF::Param;
using SF::SpecialFunctions;

namespace {

class KeyboardKeysTest : public ::testing::Test
{
protected:
    KeyboardKeysTest()
    {
        // The handler is shared by all tests of the program, so it is opened and emptied before
        // the fakes are put to use.
        CGUICommandHandler::Instance().Open();
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
        services.root = &host;
        services.scripts = &scripts;
        services.users = &users;
        // Stands in for opening the password dialog and keeps both arguments, so that a test can
        // see which keyboard and script number were passed on.
        services.openPasswordChange = [this](std::uint16_t keyboard, std::uint16_t extra) {
            passwordChanges.push_back({keyboard, extra});
        };
        host.open = &keyboard;
    }
    ~KeyboardKeysTest() override
    {
        // The destructor body runs before the members are destroyed, so a close that a test left
        // behind still finds its fakes alive.
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
    }

    template <typename Function>
    bool Run(std::uint16_t id, const Param& first = {},
             SF::detail::KeyboardServices* with = nullptr)
    {
        SpecialFunctions::Completion completion;
        // The function object is a temporary that is gone when Run returns, while a close it
        // posted runs later. The command must therefore carry the id and the script itself.
        return Function{with != nullptr ? *with : services}(id, first, {}, 0xFFFF, Caller::Screen,
                                                            completion);
    }
    static void RunCommands() { CGUICommandHandler::Instance().Execute(); }

    FakeKeyboardHost host;
    RecordingKeyboard keyboard;
    RecordingScripts scripts;
    FakeUserDialogs users;
    SF::detail::KeyboardServices services;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> passwordChanges;
};

} // namespace

TEST_F(KeyboardKeysTest, KeysActOnTheOpenKeyboard)
{
    EXPECT_TRUE(Run<SF::Inc1>(1162));
    EXPECT_TRUE(Run<SF::Dec10>(1161));
    EXPECT_TRUE(Run<SF::SyncInc10>(1675));
    EXPECT_TRUE(Run<SF::SyncDec1>(1672));
    EXPECT_TRUE(Run<SF::Clear>(1152));
    EXPECT_TRUE(Run<SF::Backspace>(1157));
    EXPECT_TRUE(Run<SF::Sign>(1052));
    EXPECT_TRUE(Run<SF::Space>(1056));
    EXPECT_TRUE(Run<SF::EnterKey>(1196, Param::FromValue(0, 13)));
    EXPECT_TRUE(Run<SF::SetKeyboardString>(1192, Param::FromNumberAndText(0, "Grüße")));
    // The bit pattern of 10.0f.
    EXPECT_TRUE(Run<SF::SetKeyboardValue>(1191, Param::FromValue(0, 1092616192)));
    // These ids are 1536 above a key number: 1587 gives key 51 and 1664 gives key 128. 1544 and
    // 1581 give 8 and 45, which reach the keyboard as backspace and sign instead of as plain keys.
    for (const std::uint16_t id : {1544, 1581, 1587, 1664}) {
        EXPECT_TRUE(Run<SF::SyncronKey>(id)) << id;
    }
    // Both "new value" and "value 10.000000" come from the single call of 1191: the keyboard is
    // told to start a new value before it gets the number.
    const std::vector<std::string> expected = {
        "up 1",           "down 10",   "sync up 10",  "sync down 1", "clear",     "backspace",
        "sign",           "space",     "enter 13",    "text Grüße",  "new value", "value 10.000000",
        "sync backspace", "sync sign", "sync key 51", "sync key 128"};
    EXPECT_EQ(expected, keyboard.calls);
}

TEST_F(KeyboardKeysTest, BadInputAndNoKeyboardChangeNothing)
{
    // Not a key of the synchronous table.
    EXPECT_FALSE(Run<SF::SyncronKey>(1583));
    // A NaN and an infinity pattern, a text that is not UTF-8.
    EXPECT_FALSE(Run<SF::SetKeyboardValue>(1191, Param::FromValue(0, 0x7FC00000)));
    // All exponent bits set with a zero fraction is infinity; the NaN above differs by a fraction
    // bit.
    EXPECT_FALSE(Run<SF::SetKeyboardValue>(1191, Param::FromValue(0, 0x7F800000)));
    // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
    EXPECT_FALSE(Run<SF::SetKeyboardString>(1192, Param::FromNumberAndText(0, "\xC3\x28")));
    EXPECT_TRUE(
        Run<SF::SetKeyboardString>(1192, Param::FromNumberAndText(0, std::string(65535, 'x'))));
    ASSERT_EQ(1u, keyboard.calls.size());
    // The refused inputs left no call, and the long text arrived whole: 5 characters of "text "
    // and 65535 of the text make 65540.
    EXPECT_EQ(65540u, keyboard.calls[0].size());

    host.open = nullptr;
    // With no keyboard, plain keys are ignored and still report success, while the functions that
    // set a text or a value report failure.
    EXPECT_TRUE(Run<SF::Inc1>(1162));
    EXPECT_TRUE(Run<SF::EnterKey>(1196));
    EXPECT_TRUE(Run<SF::SyncronKey>(1584));
    EXPECT_FALSE(Run<SF::SetKeyboardString>(1192, Param::FromNumberAndText(0, "a")));
    EXPECT_FALSE(Run<SF::SetKeyboardValue>(1191, Param::FromValue(0, 1092616192)));
    // The ...Ret variants still post their close.
    EXPECT_TRUE(Run<SF::SetKeyboardStringRet>(1194, Param::FromNumberAndText(0, "a")));
    // The text could not be set, but the close is posted all the same. It finds no keyboard when
    // it runs and does nothing.
    EXPECT_EQ(1u, CGUICommandHandler::Instance().GetNumberOfCommands());
    RunCommands();
    EXPECT_TRUE(host.closed.empty());
    EXPECT_EQ(1u, keyboard.calls.size());
}

TEST_F(KeyboardKeysTest, TheRetVariantsSetThenAcceptOnTheNextTurn)
{
    EXPECT_TRUE(Run<SF::SetKeyboardValueRet>(1193, Param::FromValue(0, 1092616192)));
    // The close waits for the kit's command phase.
    EXPECT_TRUE(host.closed.empty());
    RunCommands();
    ASSERT_EQ(1u, host.closed.size());
    EXPECT_TRUE(host.closed[0].accept);
    // The close goes out under the id of the accept key, 1155, and not under 1193, so the host
    // sees an ordinary acceptance without a script.
    EXPECT_EQ(1155, host.closed[0].function);
    EXPECT_EQ(FakeKeyboardHost::NoScript, host.closed[0].script);
}

TEST_F(KeyboardKeysTest, CloseKeysAcceptCancelAndRunTheirScript)
{
    struct Case
    {
        std::uint16_t id;
        bool accept;
        std::uint16_t script;
    };
    // Parameter 1 is 0x10203 in every case. Only 1195 treats it as a script number, and only its
    // low 16 bits count, which leaves 0x0203.
    const Case cases[] = {
        {1155, true, FakeKeyboardHost::NoScript},
        {1167, true, FakeKeyboardHost::NoScript},
        {1156, false, FakeKeyboardHost::NoScript},
        {1051, false, FakeKeyboardHost::NoScript},
        {1195, true, 0x0203},
        // A confirmation's close: neither accepted nor a script.
        {2049, false, FakeKeyboardHost::NoScript},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that no case depends on what the close before it did to the
        // host.
        host.open = &keyboard;
        host.closed.clear();
        EXPECT_TRUE(Run<SF::CloseKeyboard>(c.id, Param::FromValue(0, 0x10203)));
        RunCommands();
        ASSERT_EQ(1u, host.closed.size()) << c.id;
        EXPECT_EQ(c.accept, host.closed[0].accept) << c.id;
        EXPECT_EQ(c.id, host.closed[0].function);
        EXPECT_EQ(c.script, host.closed[0].script) << c.id;
    }
    // With a keyboard open the script number travels with the close to the host, and the function
    // itself must not run the script too.
    EXPECT_TRUE(scripts.runs.empty());
    // The keyboard is not marked as a user dialog here, so accepting it must not start a user
    // action.
    EXPECT_TRUE(users.calls.empty());
}

TEST_F(KeyboardKeysTest, WithoutAKeyboardOnly1195RunsItsScript)
{
    host.open = nullptr;
    EXPECT_TRUE(Run<SF::CloseKeyboard>(1195, Param::FromValue(0, 7)));
    EXPECT_TRUE(Run<SF::CloseKeyboard>(1155, Param::FromValue(0, 8)));
    RunCommands();
    // One run for two keys: 1195 started script 7 although nothing was open, and 1155 ignored its
    // 8.
    ASSERT_EQ(1u, scripts.runs.size());
    EXPECT_EQ(7, scripts.runs[0].first);
    EXPECT_EQ(0u, scripts.runs[0].second);
    EXPECT_TRUE(host.closed.empty());

    // A keyboard that closes between the key and the command.
    host.open = &keyboard;
    EXPECT_TRUE(Run<SF::CloseKeyboard>(1155));
    // The key was accepted while a keyboard was open. The command must check again, or it would
    // close something that no longer exists.
    host.open = nullptr;
    RunCommands();
    EXPECT_TRUE(host.closed.empty());
}

TEST_F(KeyboardKeysTest, UserDialogsCarryOutTheirActionBeforeClosing)
{
    keyboard.userDialog = true;
    struct Case
    {
        // Selects the user action that an accepting key carries out.
        std::int16_t kind;
        std::uint16_t id;
        // Name of the user action that the fake is to refuse, or null if all succeed.
        const char* failing;
        std::vector<std::string> calls;
        bool closed;
    };
    // An accepted dialog runs its action, resets the tags and closes. If the action fails, both
    // later steps are skipped and the dialog stays open for another try. Cancelling with 1156
    // skips the action but still resets and closes. Kind -429 has two steps, and a failed check
    // keeps the password change from being attempted. Kind -431 has no action of its own.
    const Case cases[] = {
        {-432, 1155, "login", {"login"}, false},
        {-424, 1155, nullptr, {"login", "reset tags"}, true},
        {-432, 1156, nullptr, {"reset tags"}, true},
        {-429, 1167, nullptr, {"check", "change other password", "reset tags"}, true},
        {-429, 1155, "check", {"check"}, false},
        {-428, 1155, nullptr, {"change password 0", "reset tags"}, true},
        {-426, 1155, "create", {"create"}, false},
        {-425, 1155, nullptr, {"delete", "reset tags"}, true},
        {-423, 1155, nullptr, {"unlock", "reset tags"}, true},
        {-411, 1195, nullptr, {"change group", "reset tags"}, true},
        {-431, 1155, nullptr, {"reset tags"}, true},
    };
    for (const Case& c : cases) {
        users.calls.clear();
        users.failing.clear();
        if (c.failing != nullptr) {
            users.failing.insert(c.failing);
        }
        keyboard.dialogKind = c.kind;
        host.open = &keyboard;
        host.closed.clear();
        Run<SF::CloseKeyboard>(c.id);
        RunCommands();
        EXPECT_EQ(c.calls, users.calls) << c.kind << " " << c.id;
        // The count is asserted before closed[0] is read, and it also shows that a failed action
        // left the dialog open.
        ASSERT_EQ(c.closed ? 1u : 0u, host.closed.size()) << c.kind;
        if (c.closed) {
            // A user dialog is never closed as accepted: its action has taken the input.
            EXPECT_FALSE(host.closed[0].accept);
        }
    }
}

TEST_F(KeyboardKeysTest, ADuePasswordChangeFollowsTheLogInAndCancellingItLogsOut)
{
    keyboard.userDialog = true;
    keyboard.dialogKind = -432;
    users.passwordChangeDue = true;
    // 1195 brings script 12. Because a password change is due, the script is not run now but
    // handed to the password dialog as its second value.
    Run<SF::CloseKeyboard>(1195, Param::FromValue(0, 12));
    RunCommands();
    EXPECT_EQ((std::vector<std::string>{"login", "reset tags due"}), users.calls);
    ASSERT_EQ(1u, passwordChanges.size());
    EXPECT_EQ(0, passwordChanges[0].first);
    EXPECT_EQ(12, passwordChanges[0].second);
    ASSERT_EQ(1u, host.closed.size());
    EXPECT_FALSE(host.closed[0].accept);
    // The login closes as 1155 without a script, although the key was 1195. Otherwise script 12
    // would run before the password has been changed.
    EXPECT_EQ(1155, host.closed[0].function);
    EXPECT_EQ(FakeKeyboardHost::NoScript, host.closed[0].script);
    EXPECT_TRUE(scripts.runs.empty());

    for (const std::uint16_t id : {1156, 1051}) {
        users.calls.clear();
        // Cancelling this dialog while the change is still due logs the user out before the tags
        // are reset. Both cancel keys must do so.
        keyboard.dialogKind = -409;
        host.open = &keyboard;
        Run<SF::CloseKeyboard>(id);
        RunCommands();
        EXPECT_EQ((std::vector<std::string>{"logout 1 0", "reset tags"}), users.calls) << id;
    }
    // The dialog kind is still -409, so the flag alone decides: with no change due, cancelling
    // only resets the tags.
    users.passwordChangeDue = false;
    users.calls.clear();
    host.open = &keyboard;
    Run<SF::CloseKeyboard>(1156);
    RunCommands();
    EXPECT_EQ((std::vector<std::string>{"reset tags"}), users.calls);
}
