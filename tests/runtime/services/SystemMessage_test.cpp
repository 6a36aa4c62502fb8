/*
 * Checks the path of a system message: a Post function fills the text of its number, the hub hands
 * number, text, flag and action to the observers in registration order, and the action is then
 * carried out as a return, a ShutDownError or a call of the abort handler. Recording observers
 * capture what arrives, so the tests compare whole messages. The later tests replace the text
 * table through fake XML files and check which loads take effect, which are refused and which
 * message reports it. Hub, text table and abort handler are shared by the process, so the fixture
 * resets them around each test.
 */
#include <services/RuntimeExceptions.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>

#include <support/FakeProjectXmlReader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using SystemMessage::Action;
using FakeFiles = Halyard::Test::FakeProjectXmlFiles;

// One captured call of Show. The text is a copy, so it can be compared after the post has returned
// or thrown.
struct Shown
{
    int number;
    std::string text;
    bool informational;
    Action action;
};

// Overrides Show alone; the inherited On... methods compose number and text and end up there,
// which lets one vector capture different kinds of message.
class RecordingObserver : public SystemMessage::Observer
{
public:
    // Pass a vector shared by several observers to learn the order in which they are called; with
    // the default null just the observer's own list is kept.
    explicit RecordingObserver(std::vector<std::string>* order = nullptr, std::string name = {})
        : m_Order(order), m_Name(std::move(name))
    {}

    void Show(int number, const std::string& text, bool informational, Action action) override
    {
        shown.push_back({number, text, informational, action});
        // Entries take the form "name:text", so observer "a" receiving "x" adds "a:x".
        if (m_Order != nullptr) {
            m_Order->push_back(m_Name + ":" + text);
        }
    }

    std::vector<Shown> shown;

private:
    // Borrowed, not owned: the vector must outlive the last post that can reach this observer.
    std::vector<std::string>* m_Order;
    std::string m_Name;
};

// Each test starts and ends with a fresh hub and the default abort handler.
class SystemMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops observers and loaded texts an earlier test may have left, so the new observer is
        // the sole one and the texts are the built-in ones.
        SystemMessage::DestroyHub();
        observer = std::make_shared<RecordingObserver>();
        SystemMessage::AddObserver(observer);
    }
    void TearDown() override
    {
        // The abort handler is reset separately because tests install lambdas that capture a local
        // counter by reference; a handler left in place would refer to a variable that is gone.
        SystemMessage::DestroyHub();
        SystemMessage::SetAbortHandler({});
    }

    // Needs at least one captured message, since back() on an empty vector is undefined. Check the
    // size first where a message might not arrive.
    const Shown& Last() const { return observer->shown.back(); }

    // Owned jointly with the hub, so what was captured stays readable after RemoveObservers or
    // DestroyHub has dropped the hub's share.
    std::shared_ptr<RecordingObserver> observer;
};

// One row of the expected catalogue: how to post a message and what the observer must then
// receive.
struct CatalogueCase
{
    int number;
    // Posts the message with the given action (ignored by the posts that take none).
    std::function<void(Action)> post;
    // False for posts without an action parameter. They must return normally and report
    // Action::Continue even though the test passes ShutDown to the lambda.
    bool takesAction;
    const char* text;
};

using namespace SystemMessage;

// Leaves out 8, 18 and 19, which are tested directly on an observer, and the empty numbers 25 to
// 27. Two rows look odd but are exact: number 3 gets -1 and shows it as unsigned, 4294967295,
// while number 4 goes through PostByNumber, which fills nothing, so "%1" remains in the text.
const std::vector<CatalogueCase>& Catalogue()
{
    // Built on the first call and then reused. The posts sit inside lambdas, so nothing is sent,
    // and GetText(4) is not read, until a test runs the row.
    static const std::vector<CatalogueCase> cases = {
        {0, [](Action) { PostInfo("Saved"); }, false, "Saved"},
        {1, [](Action a) { PostError("Broken", a); }, true, "Broken"},
        {2, [](Action a) { PostFileReadError("a.txt", a); }, true,
         "Can't find or read from file 'a.txt' !"},
        {3, [](Action a) { PostTextNumberMissing(-1, "f.xml", a); }, true,
         "Can't read from text number <4294967295!d!> from file 'f.xml' !"},
        {4, [](Action a) { PostByNumber(4, GetText(4), false, a); }, true,
         "Project entry mask (%1) not found !"},
        {5, [](Action a) { PostNoMatchingFile("*.rcp", a); }, true,
         "No matching file found (*.rcp) !"},
        {6, [](Action a) { PostOutOfMemory("Load", a); }, true,
         "No more memory available for function Load !"},
        {7, [](Action a) { PostTextsMissing("de.xml", a); }, true,
         "Some texts in textfile 'de.xml' are missing !"},
        {9, [](Action a) { PostFunctionNotSupported("Beep", a); }, true,
         "The function < Beep > is not supported !"},
        {10, [](Action a) { PostTouchDefect(a); }, true, "Touch is dirty or defect !"},
        {11, [](Action a) { PostFileWriteError("b.log", a); }, true,
         "Can't create or write to file 'b.log' !"},
        {12, [](Action a) { PostInvalidFileHeader("Signature", a); }, true,
         "Header information in file is invalid (Signature) !"},
        {13, [](Action a) { PostRecipeNotFound(7, a); }, true, "Recipe with id < 7 > not found"},
        {14, [](Action a) { PostRecipeNameEmpty(a); }, true, "Can't save recipe with empty name !"},
        {15, [](Action a) { PostRecipeNameExists("R1", a); }, true,
         "The recipe name 'R1' already exist ! Choose another name."},
        {16, [](Action a) { PostFunctionFailed("Print", "busy", a); }, true,
         "Execution of function Print has failed (busy) !"},
        {17, [](Action a) { PostScriptError("3", a); }, true, "Error in script 3 !"},
        {20, [](Action a) { PostCommunicationDisturbed("PLC1", a); }, true,
         "Communication disturbed: 'PLC1' !"},
        {21, [](Action a) { PostDiskSpaceLow(512, a); }, true,
         "Not enough Diskspace available (512 kB)"},
        {22, [](Action a) { PostInvalidPath("C:\\x", a); }, true,
         "Protected or invalid path defined (C:\\x) !"},
        {23, [](Action a) { PostPrinterNotReady(a); }, true, "Printer not ready !"},
        {24, [](Action a) { PostPrinterBusy(a); }, true, "Printer busy !"},
        {28, [](Action a) { PostPrinterNotDetected("P1", a); }, true,
         "Printer < P1 > not detected !"},
        {29, [](Action a) { PostTextWithDetail("Image Control not found!", 12, a); }, true,
         "Image Control not found! (12)"},
        {30, [](Action a) { PostAuthenticationFailed(a); }, true,
         "Authentication failed: Username and/or password wrong"},
        {31, [](Action a) { PostUsernameEmpty(a); }, true, "Username is empty"},
        {32, [](Action a) { PostPasswordEmpty(a); }, true, "Password is empty"},
        {33, [](Action a) { PostNoGroupSelected(a); }, true, "No group selected"},
        {34, [](Action a) { PostPasswordExpired(a); }, true,
         "Your password has expired and must be changed"},
        {35, [](Action a) { PostAccountLocked(a); }, true,
         "Too many failed login attempts, the account is locked"},
        {36, [](Action a) { PostUserLimitReached(a); }, true,
         "Cannot create user: Number of users has reached the maximum"},
        {37, [](Action a) { PostGroupNotFound("Ops", a); }, true, "Group 'Ops' does not exist"},
        {38, [](Action a) { PostUserNotFound("ann", a); }, true, "User 'ann' does not exist"},
        {39, [](Action a) { PostUserExists("ann", a); }, true, "User 'ann' already exists"},
        {40, [](Action a) { PostPasswordNotChanged(a); }, true,
         "New Password must differ from current one"},
        {41, [](Action a) { PostPasswordInHistory(a); }, true,
         "New Password already used in history"},
        {42, [](Action a) { PostPasswordConfirmMismatch(a); }, true,
         "Cannot confirm new password: not matching"},
        {43, [](Action a) { PostNoActiveUser(a); }, true,
         "No active user present. Please login to perform action"},
        {44, [](Action a) { PostUserIsLocked("bob", a); }, true, "User 'bob' is locked"},
        {45, [](Action a) { PostPasswordTooShort(8, a); }, true,
         "Password is too short. Type at least 8 characters"},
        {46, [](Action a) { PostCannotLockActiveUser(a); }, true, "Cannot lock active user"},
        {47, [](Action a) { PostCannotDeleteActiveUser(a); }, true, "Cannot delete active user"},
        {48, [](Action a) { PostNoPermissionCreateUserInGroup("Ops", a); }, true,
         "No permission to create user in group 'Ops'"},
        {49, [](Action a) { PostNoPermissionDeleteUserInGroup("bob", "Ops", a); }, true,
         "No permission to delete user 'bob' in group 'Ops'"},
        {50, [](Action a) { PostNoPermissionChangePasswordOfUser("bob", a); }, true,
         "No permission to change password of user 'bob'"},
        {51, [](Action a) { PostNoPermissionChangeGroupOfUser("bob", a); }, true,
         "No permission to change group of user 'bob'"},
        {52, [](Action a) { PostNoPermissionModifyGroup("Ops", a); }, true,
         "No permission to modify group 'Ops'"},
        {53, [](Action a) { PostNoPermissionLockUser("bob", a); }, true,
         "No permission to lock user 'bob'"},
        {54, [](Action a) { PostNoPermissionUnlockUser("bob", a); }, true,
         "No permission to unlock user 'bob'"},
        {55, [](Action a) { PostNoPermissionCreateUsers(a); }, true,
         "No permission to create users on this device"},
        {56, [](Action a) { PostNoPermissionDeleteUsers(a); }, true,
         "No permission to delete users on this device"},
        {57, [](Action a) { PostNoPermissionChangePasswords(a); }, true,
         "No permission to change passwords"},
        {58, [](Action a) { PostNoPermissionChangeGroups(a); }, true,
         "No permission to change group affiliations"},
        {59, [](Action a) { PostNoPermissionLockUsers(a); }, true,
         "No permission to lock/unlock users"},
        {60, [](Action) { PostCreateUserSucceeded("ann"); }, false,
         "Successfully created user 'ann'"},
        {61, [](Action) { PostDeleteUserSucceeded("ann"); }, false,
         "Successfully deleted user 'ann'"},
        {62, [](Action) { PostLockUserSucceeded("ann"); }, false, "Successfully locked user 'ann'"},
        {63, [](Action) { PostUnlockUserSucceeded("ann"); }, false,
         "Successfully unlocked user 'ann'"},
        {64, [](Action) { PostChangePasswordSucceeded("ann"); }, false,
         "Successfully changed password of user 'ann'"},
        {65, [](Action) { PostChangeGroupSucceeded("ann"); }, false,
         "Successfully changed group of user 'ann'"},
        {66, [](Action a) { PostGraphBlockRunning(a); }, true,
         "GraphBlock is running. Please stop to perform file loading."},
    };
    return cases;
}

TEST_F(SystemMessages, EveryPostGivesItsNumberTextFlagAndAction)
{
    for (const CatalogueCase& c : Catalogue()) {
        // Adds the message number to a failure report, as the assertions are the same for all
        // rows.
        SCOPED_TRACE("message " + std::to_string(c.number));
        // Without this the size check below would count the messages of earlier rows too.
        observer->shown.clear();
        // ShutDown is passed because its effect is visible: a post that forwards its action
        // throws, one that takes none does not. The observers are called before the throw, so the
        // message can be inspected in both cases.
        if (c.takesAction) {
            EXPECT_THROW(c.post(Action::ShutDown), ShutDownError);
        } else {
            EXPECT_NO_THROW(c.post(Action::ShutDown));
        }
        ASSERT_EQ(observer->shown.size(), 1u);
        EXPECT_EQ(Last().number, c.number);
        EXPECT_EQ(Last().text, c.text);
        // The flag does not depend on whether a post takes an action: 66 is informational and
        // still throws on ShutDown.
        EXPECT_EQ(Last().informational, c.number == 0 || c.number >= 60);
        EXPECT_EQ(Last().action, c.takesAction ? Action::ShutDown : Action::Continue);
    }
}

// Calls the observer's methods directly, with no hub in between. The action is therefore just
// recorded: the ShutDown passed for message 19 throws nothing.
TEST_F(SystemMessages, ObserverOnlyMessagesComposeTheirTexts)
{
    RecordingObserver direct;
    direct.OnFileStructureMismatch("a.rcp", Action::Continue);
    direct.OnNoUserAuthorization("Recipes", Action::ShutDown);
    direct.OnAccessFailed("D:\\data", "denied", Action::Continue);
    ASSERT_EQ(direct.shown.size(), 3u);
    EXPECT_EQ(direct.shown[0].number, 18);
    EXPECT_EQ(direct.shown[0].text, "Can't read from file 'a.rcp' - structure mismatch!");
    EXPECT_EQ(direct.shown[1].number, 19);
    EXPECT_EQ(direct.shown[1].text, "No user authorization for Recipes !");
    EXPECT_EQ(direct.shown[1].action, Action::ShutDown);
    EXPECT_EQ(direct.shown[2].number, 8);
    EXPECT_EQ(direct.shown[2].text, "Accessing 'D:\\data' failed with error 'denied' !");
}

// Valid numbers run from 0 to 66. A reserved number inside the range yields an empty text, while
// GetText throws for 67 and -1; BuiltInText answers an unknown number with an empty text instead
// of throwing.
TEST_F(SystemMessages, TheCatalogueHasSixtySevenEntriesWithReservedOnesEmpty)
{
    EXPECT_EQ(GetTextCount(), 67u);
    for (int number : {25, 26, 27}) {
        EXPECT_EQ(GetText(number), "");
    }
    EXPECT_THROW(GetText(67), std::out_of_range);
    EXPECT_THROW(GetText(-1), std::out_of_range);
    EXPECT_EQ(BuiltInText(99), "");
}

TEST_F(SystemMessages, ActionsContinueShutDownOrAbort)
{
    EXPECT_NO_THROW(PostError("fine", Action::Continue));

    // Caught by hand rather than with EXPECT_THROW, because the content of the exception matters:
    // it carries no text of its own and asks for no further message, the observers having already
    // been given it.
    try {
        PostError("fatal", Action::ShutDown);
        ADD_FAILURE() << "no ShutDownError";
    } catch (const ShutDownError& error) {
        EXPECT_STREQ(error.what(), "");
        EXPECT_FALSE(error.ShowMessage());
    }
    // Every value but 0 and 2 shuts down.
    EXPECT_THROW(PostError("odd", static_cast<Action>(7)), ShutDownError);
    // Values outside the enumeration must not slip through as Continue; a negative one is treated
    // like 7 above.
    EXPECT_THROW(PostError("odd", static_cast<Action>(-1)), ShutDownError);

    int aborts = 0;
    // The replacement handler returns, so the post returns as well. Abort does not fall through to
    // a ShutDownError.
    SetAbortHandler([&] { ++aborts; });
    EXPECT_NO_THROW(PostError("history memory missing", Action::Abort));
    EXPECT_EQ(aborts, 1);
    // The observers saw the message before the abort.
    EXPECT_EQ(Last().text, "history memory missing");
    EXPECT_EQ(Last().action, Action::Abort);
}

// Carrying out the action belongs to the post, not to the observers, so a ShutDown still throws
// when nobody is registered to show the message.
TEST_F(SystemMessages, ActionIsCarriedOutWithoutObservers)
{
    RemoveObservers();
    EXPECT_NO_THROW(PostInfo("nobody"));
    EXPECT_THROW(PostError("nobody", Action::ShutDown), ShutDownError);
    EXPECT_TRUE(observer->shown.empty());
}

using SystemMessagesDeathTest = SystemMessages;

// The fixture installs no abort handler, so the default one runs. In the threadsafe style
// googletest starts the test program anew for the statement, which avoids forking a process that
// may have threads. The empty pattern accepts whatever is written to stderr; what counts is that
// the child dies.
TEST_F(SystemMessagesDeathTest, DefaultAbortEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(PostError("gone", Action::Abort), "");
}

TEST_F(SystemMessages, ObserversSeeTheSameTextInRegistrationOrder)
{
    RemoveObservers();
    // Shared by both observers, so the sequence of its entries is the sequence of the calls.
    std::vector<std::string> order;
    AddObserver(std::make_shared<RecordingObserver>(&order, "a"));
    AddObserver(std::make_shared<RecordingObserver>(&order, "b"));
    PostRecipeNotFound(7);
    EXPECT_THAT(order, ::testing::ElementsAre("a:Recipe with id < 7 > not found",
                                              "b:Recipe with id < 7 > not found"));

    order.clear();
    RemoveObservers();
    PostInfo("after removal");
    EXPECT_TRUE(order.empty());
}

// SetUp has already registered this observer, so the second AddObserver makes two registrations.
// The hub does not filter duplicates, and a caller that registers twice gets each message twice.
TEST_F(SystemMessages, AnObserverAddedTwiceIsCalledTwice)
{
    AddObserver(observer);
    PostInfo("twice");
    EXPECT_EQ(observer->shown.size(), 2u);
}

// Stands for a view that fails while showing a message.
class ThrowingObserver : public SystemMessage::Observer
{
public:
    void Show(int, const std::string&, bool, Action) override { throw std::runtime_error("view"); }
};

// The exception leaves the post at once and reaches the caller. The throwing observer is
// registered first, so the recording one behind it gets nothing and the abort handler is not
// called.
TEST_F(SystemMessages, AThrowingObserverStopsTheBroadcastAndTheAction)
{
    RemoveObservers();
    AddObserver(std::make_shared<ThrowingObserver>());
    AddObserver(observer);
    int aborts = 0;
    SetAbortHandler([&] { ++aborts; });
    EXPECT_THROW(PostError("x", Action::Abort), std::runtime_error);
    EXPECT_EQ(aborts, 0);
    EXPECT_TRUE(observer->shown.empty());
    // The lock was released: the next post gets through to the throwing one again.
    EXPECT_THROW(PostInfo("y"), std::runtime_error);
}

// Posts again from within Show, while the outer broadcast is still running.
class ReentrantObserver : public RecordingObserver
{
public:
    void Show(int number, const std::string& text, bool informational, Action action) override
    {
        // Recorded before the nested post, so the outer message is entry 0 and the inner one entry
        // 1.
        RecordingObserver::Show(number, text, informational, action);
        // Ends the recursion: PostError arrives as number 1 and triggers a PostInfo, which comes
        // back as number 0 and posts nothing more.
        if (number == 1) {
            PostInfo("from inside " + text);
        }
    }
};

// The observer lock is held during a broadcast, so the posting thread must be able to take it
// again. With a lock that cannot be taken twice by its owner, the nested post could not get
// through.
TEST_F(SystemMessages, AnObserverMayPostOnTheSameThread)
{
    RemoveObservers();
    auto reentrant = std::make_shared<ReentrantObserver>();
    AddObserver(reentrant);
    PostError("outer");
    ASSERT_EQ(reentrant->shown.size(), 2u);
    EXPECT_EQ(reentrant->shown[1].text, "from inside outer");
}

// PostByNumber takes a finished text and neither looks up the number nor fills placeholders. "%1"
// therefore survives, and 500, far beyond the table, is delivered like any other number.
TEST_F(SystemMessages, PreparedTextsPassUnchanged)
{
    PostByNumber(44, "User '%1' is locked", false, Action::Continue);
    EXPECT_EQ(Last().number, 44);
    EXPECT_EQ(Last().text, "User '%1' is locked");

    PostByNumber(500, "from the daemon", true);
    EXPECT_EQ(Last().number, 500);
    EXPECT_TRUE(Last().informational);
}

TEST_F(SystemMessages, DestroyingTheHubDropsObserversAndLoadedTexts)
{
    FakeFiles files;
    files.Add("en.xml", FakeFiles::Numbered(0, 66));
    LoadTexts("en.xml", "");
    ASSERT_EQ(GetText(0), "<0> text 0 %1");
    // The next post works with a new hub: the old registration is gone, so the observer stays
    // empty, and text 0 is back to the built-in "%1".
    DestroyHub();
    PostInfo("fresh");
    EXPECT_TRUE(observer->shown.empty());
    EXPECT_EQ(GetText(0), "%1");
}

// A text before and after filling; argument 0 belongs to "%1", argument 1 to "%2".
struct FillCase
{
    const char* text;
    std::vector<std::string> arguments;
    const char* expected;
};

// Rules behind the rows: an argument replaces the first occurrence of its placeholder only, so "%1
// and %1" with "x" keeps the second. An argument without a placeholder is appended, so "only %1"
// with "a" and "b" becomes "only ab". Placeholders inside an inserted argument are left alone, and
// a lone "%" is ordinary text.
TEST(SystemMessageFormat, PlaceholdersAreFilledOnceInOnePass)
{
    const FillCase cases[] = {
        {"Execution of function %1 has failed (%2) !",
         {"a%2", "b"},
         "Execution of function a%2 has failed (b) !"},
        {"<%1!d!>", {"3"}, "<3!d!>"},
        {"no placeholder", {"x"}, "no placeholderx"},
        {"%2 before %1", {"one", "two"}, "two before one"},
        {"%1 and %1", {"x"}, "x and %1"},
        {"only %1", {"a", "b"}, "only ab"},
        {"%2 stays without its argument", {"a"}, "%2 stays without its argumenta"},
        {"100%", {"x"}, "100%x"},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        FillPlaceholders(text, c.arguments);
        EXPECT_EQ(text, c.expected);
    }
}

// The index counts from zero: 0 looks for "%1", 1 for "%2". The second call finds no "%2" and
// appends "!" to the end; it returns true as well, so the result does not tell filling from
// appending.
TEST(SystemMessageFormat, FormatTextFillsOnePlaceholderOrAppends)
{
    std::string text = "Recipe with id < %1 > not found";
    EXPECT_TRUE(FormatText(text, "7", 0));
    EXPECT_EQ(text, "Recipe with id < 7 > not found");
    EXPECT_TRUE(FormatText(text, "!", 1));
    EXPECT_EQ(text, "Recipe with id < 7 > not found!");
}

// Filling one argument after the other would go wrong here: after "%1" became "x%2", the next step
// would put "detail" into that "%2" and give "xdetail has failed (%2)".
TEST_F(SystemMessages, AnArgumentHoldingAPlaceholderIsNotFilledAgain)
{
    PostFunctionFailed("x%2", "detail");
    EXPECT_EQ(Last().text, "Execution of function x%2 has failed (detail) !");
}

// Loading the language texts.
class SystemMessageTexts : public SystemMessages
{
protected:
    // Numbers in order of arrival, so a test can state at once which messages came and that no
    // others did.
    std::vector<int> PostedNumbers() const
    {
        std::vector<int> numbers;
        for (const Shown& s : observer->shown) {
            numbers.push_back(s.number);
        }
        return numbers;
    }

    FakeFiles files;
};

// Numbered(0, 66) includes both ends and so gives the 67 texts a first file must have. Loading
// puts "<number> " before each text, which is why the prefix shows in the results but not in the
// replaced entry.
TEST_F(SystemMessageTexts, SixtySevenTextsReplaceTheTableWithNumberPrefixes)
{
    FakeFiles::File file = FakeFiles::Numbered(0, 66);
    file.systemTexts[2].second = "Datei fehlt:";
    files.Add("de.xml", file);
    LoadTexts("de.xml", "");
    EXPECT_TRUE(observer->shown.empty());
    EXPECT_EQ(GetTextCount(), 67u);

    PostInfo("hello");
    EXPECT_EQ(Last().text, "<0> text 0 hello");
    // A loaded text without "%1" gets the argument directly behind it.
    PostFileReadError("a.txt");
    EXPECT_EQ(Last().text, "<2> Datei fehlt:a.txt");
}

// 66 texts plus number 70 make 67, so the count is accepted although 66 is absent. The table grows
// to 71 entries, 0 to 70, and the gap at 66 is empty rather than filled from the built-in text.
TEST_F(SystemMessageTexts, ANumberBeyondTheTableGrowsIt)
{
    FakeFiles::File file = FakeFiles::Numbered(0, 65);
    file.systemTexts.emplace_back(70, "seventy");
    files.Add("de.xml", file);
    LoadTexts("de.xml", "");
    EXPECT_EQ(GetTextCount(), 71u);
    EXPECT_EQ(GetText(66), "");
    EXPECT_EQ(GetText(70), "<70> seventy");
}

// The count must match exactly: the files hold 66 and 68 texts, and both are refused as a whole.
// The message itself still uses the built-in wording, since the table was not touched.
TEST_F(SystemMessageTexts, AWrongCountPostsMessageSevenAndKeepsTheTexts)
{
    files.Add("short.xml", FakeFiles::Numbered(0, 65));
    FakeFiles::File tooMany = FakeFiles::Numbered(0, 66);
    tooMany.systemTexts.emplace_back(70, "extra");
    files.Add("long.xml", tooMany);
    for (const char* name : {"short.xml", "long.xml"}) {
        SCOPED_TRACE(name);
        observer->shown.clear();
        LoadTexts(name, "");
        EXPECT_THAT(PostedNumbers(), ::testing::ElementsAre(7));
        EXPECT_EQ(Last().text, "Some texts in textfile '" + std::string(name) + "' are missing !");
        EXPECT_EQ(GetTextCount(), 67u);
        EXPECT_EQ(GetText(0), "%1");
    }
}

// Three failures, each with its own outcome: a missing file posts message 2, a file without a
// version is ignored without a message, and a file that breaks off posts message 3. The messages
// use the texts loaded before, hence the "<2>" and "<3>" prefixes.
TEST_F(SystemMessageTexts, FailuresOfTheFirstFileKeepThePreviousTexts)
{
    files.Add("good.xml", FakeFiles::Numbered(0, 66));
    LoadTexts("good.xml", "");
    ASSERT_EQ(GetText(5), "<5> text 5 %1");

    LoadTexts("missing.xml", "");
    EXPECT_THAT(PostedNumbers(), ::testing::ElementsAre(2));
    EXPECT_EQ(Last().text, "<2> text 2 missing.xml");

    observer->shown.clear();
    FakeFiles::File noVersion = FakeFiles::Numbered(0, 66);
    noVersion.hasVersion = false;
    files.Add("noversion.xml", noVersion);
    LoadTexts("noversion.xml", "");
    EXPECT_TRUE(observer->shown.empty());

    FakeFiles::File broken = FakeFiles::Numbered(0, 66);
    // The reader delivers texts 0 to 9 and then fails, so 9 is the last number it reported. It
    // fills "%1" of text 3, and the file name, having no "%2", is appended directly:
    // "9broken.xml".
    broken.failAfter = 10;
    files.Add("broken.xml", broken);
    LoadTexts("broken.xml", "");
    ASSERT_THAT(PostedNumbers(), ::testing::ElementsAre(3));
    // The number the reader reported last, then the file.
    EXPECT_EQ(Last().text, "<3> text 3 9broken.xml");
    EXPECT_EQ(GetText(5), "<5> text 5 %1");
}

// The second file is held to looser rules than the first: it needs neither a version nor 67 texts.
// It may replace existing entries, as with 5, but 90 lies beyond the table and is dropped without
// a message.
TEST_F(SystemMessageTexts, TheSecondFileOverridesWithoutGrowingOrCounting)
{
    files.Add("base.xml", FakeFiles::Numbered(0, 66));
    FakeFiles::File extra;
    extra.hasVersion = false;
    extra.systemTexts = {{5, "override"}, {90, "dropped"}};
    files.Add("extra.xml", extra);
    LoadTexts("base.xml", "extra.xml");
    EXPECT_TRUE(observer->shown.empty());
    EXPECT_EQ(GetTextCount(), 67u);
    EXPECT_EQ(GetText(5), "<5> override");
}

// The first file's texts are in force by the time the second one fails, so the failure costs one
// message 2 and nothing else.
TEST_F(SystemMessageTexts, AFailingSecondFileIsReportedButDoesNotMatter)
{
    files.Add("base.xml", FakeFiles::Numbered(0, 66));
    LoadTexts("base.xml", "absent.xml");
    EXPECT_THAT(PostedNumbers(), ::testing::ElementsAre(2));
    EXPECT_EQ(GetText(1), "<1> text 1 %1");
}

// 65 regular texts and the two odd ones make 67, so numbers that cannot be stored still count
// towards the total. Growing the table to fit 2147483647 would need billions of entries, and -3
// has no entry at all; both are skipped without a message.
TEST_F(SystemMessageTexts, HugeOrNegativeNumbersAreNotStored)
{
    FakeFiles::File file = FakeFiles::Numbered(0, 64);
    file.systemTexts.emplace_back(-3, "negative");
    file.systemTexts.emplace_back(2147483647, "huge");
    files.Add("odd.xml", file);
    LoadTexts("odd.xml", "");
    EXPECT_TRUE(observer->shown.empty());
    EXPECT_EQ(GetTextCount(), 67u);
    EXPECT_EQ(GetText(0), "<0> text 0 %1");
}

// Tells the loading thread that a post on another thread holds the observer lock; the next
// observer then asks for the text lock.
class GateObserver : public SystemMessage::Observer
{
public:
    // Keeps a reference, so the promise must live until the last post to this observer has ended.
    explicit GateObserver(std::promise<void>& inside) : m_Inside(inside) {}
    void Show(int, const std::string&, bool, Action) override {}
    // Overrides OnInfo and not Show, so the failed load's message 2 does not signal. A promise can
    // be set once: a second info message would throw std::future_error.
    void OnInfo(const std::string&) override { m_Inside.set_value(); }

private:
    std::promise<void>& m_Inside;
};

// Two locks are involved. The load holds the text lock while it opens the file; the post holds the
// observer lock and needs the text lock to compose its text. If the load posted message 2 before
// releasing the text lock, each thread would wait for the lock the other holds.
TEST_F(SystemMessageTexts, AFailedLoadPostsAfterReleasingTheTextLock)
{
    std::promise<void> posterInside;
    // A shared_future can be copied into the factory lambda, which a plain future cannot.
    std::shared_future<void> posterHoldsObservers = posterInside.get_future().share();
    SystemMessage::RemoveObservers();
    // Must be registered before the recording observer: the signal has to come before that one
    // asks for the text lock, or the load would never be let go.
    SystemMessage::AddObserver(std::make_shared<GateObserver>(posterInside));
    SystemMessage::AddObserver(observer);
    // The reader is asked for while the load holds the text lock: wait there until the other
    // thread's post holds the observer lock, then fail the open.
    SetProjectXmlReaderFactory([posterHoldsObservers]() -> std::unique_ptr<ProjectXmlReaderAbs> {
        posterHoldsObservers.wait();
        return nullptr;
    });

    // launch::async gives each call a thread of its own. It does not matter which starts first,
    // because the load waits in the factory until the post is inside its broadcast.
    std::future<void> load = std::async(std::launch::async, [] { LoadTexts("missing.xml", ""); });
    std::future<void> post = std::async(std::launch::async, [] { PostInfo("from the link"); });
    // Only a safety net: with the lock order crossed both threads wait for each other forever.
    for (std::future<void>* done : {&load, &post}) {
        if (done->wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            std::cerr << "LoadTexts and a post deadlocked\n";
            // Returning or failing an assertion would not end the test, as the destructor of a
            // future from std::async waits for its thread. _Exit leaves without running
            // destructors.
            std::_Exit(EXIT_FAILURE);
        }
    }
    // Both messages must arrive; their order is not part of the check. The two threads append to
    // the same unguarded vector, which relies on the hub's observer lock to keep their broadcasts
    // apart.
    EXPECT_THAT(PostedNumbers(), ::testing::UnorderedElementsAre(0, 2));
}

// An empty factory is not called but treated like a file that cannot be opened, so the load ends
// with message 2.
TEST_F(SystemMessageTexts, WithoutAReaderEveryFileIsUnreadable)
{
    SetProjectXmlReaderFactory({});
    LoadTexts("en.xml", "");
    EXPECT_THAT(PostedNumbers(), ::testing::ElementsAre(2));
}

} // namespace
