/*
 * Checks what the log server writes for its operations and when it refuses, ignores, captures or
 * drops a record. Tests prepare tags, ignore files and settings, call Start(), act on the server
 * or change a tag, and compare the entries after Write(). Tag changes reach the log without a call
 * on the server, because it is installed as the process's tag change log. The logged-in user, the
 * capture state and the suppression level are kept in the server from one call to the next, so the
 * order of calls within a test matters.
 */
#include "EventLogFixture.h"

#include <eventlog/RpcUserLogger.h>

#include <services/DateTime.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>

namespace EventLogTest {
namespace {

using Tag::NumericValueImpl;
using Tag::StringValue;

// The user column before the first tab is empty, as nobody is logged in at the start.
constexpr const char* StartupEntry = "\t<Info>\t<Start Logging at Startup>";

class LogServerTest : public EventLogFixture
{
};

struct EntryCase
{
    const char* name;
    // Gets the server as well as the fixture, because the list of cases is walked with one server
    // that stays up throughout.
    std::function<void(LogServerTest&, HalyardLogServer&)> action;
    std::string entry; // without the time column; empty: nothing logged
};

// The cases share the tags and run in order, so a case starts from the values the earlier ones
// left: "string tag" expects the b that "string tag change" has set.
TEST_F(LogServerTest, EachOperationWritesItsEntryText)
{
    auto& motor = AddTag(0, "Motor", std::make_unique<NumericValueImpl<int32_t>>(5));
    auto& code = AddTag(1, "Code", std::make_unique<NumericValueImpl<int32_t>>(1234));
    // Display kind 7 marks a password tag, whose values appear as one asterisk per character: 1234
    // gives four and 98765 gives five.
    SetDisplayKind(code, 7);
    auto& recipe = AddTag(2, "Recipe", std::make_unique<StringValue>("a", 20));
    auto& pin = AddTag(3, "Pin", std::make_unique<StringValue>("abc", 20));
    SetDisplayKind(pin, 7);
    auto& internal = AddTag(4, "Scratch", std::make_unique<NumericValueImpl<int32_t>>(0));
    internal.SetLogChanges(false);
    // Needed for the two system message cases; without this setting they would log nothing.
    m_Runtime.SetUserLoggerSystemMessages(1);
    HalyardLogServer& server = Start();
    // Decides the category: message 4 goes to the error log, and 6 falls through to the message
    // log.
    server.SetSystemMessageClassifier([](int number) { return number == 4; });

    const std::vector<EntryCase> cases = {
        {"event without detail", [](auto&, auto& s) { s.LogClearAllHistories(); },
         "\t<Function>\t<Clear All Histories>"},
        {"event with detail", [](auto&, auto& s) { s.LogLoadRecipeStart("Bread"); },
         "\t<Function>\t<Load Recipe Start>\t\tBread"},
        {"two-column detail", [](auto&, auto& s) { s.LogRenameRecipe("Old", "New"); },
         "\t<Function>\t<Rename Recipe>\tOld\tNew"},
        {"on/off detail", [](auto&, auto& s) { s.LogQuietOnOff(3, true); },
         "\t<Function>\t<Quiet On/Off on Connection>\t\t 3 (On)"},
        {"group change", [](auto&, auto& s) { s.LogChangeGroup("ann", 4); },
         "\t<Function>\t<Change Group>\t\tann (Group 4)"},
        {"program with arguments", [](auto&, auto& s) { s.LogExecuteExternal("tool", "-x 1"); },
         "\t<Function>\t<Execute external>\t\ttool -x 1"},
        {"client connect is info", [](auto&, auto& s) { s.LogClientConnect("10.0.0.9"); },
         "\t<Info>\t<Client connect>\t\t10.0.0.9"},
        {"system time",
         [](auto&, auto& s) {
             // The arguments run from seconds up to the year: 1, 2, 3, 4, 5, 2024 is 03:02:01 on 4
             // May 2024.
             s.LogChangeSystemTime(Tiller::Utility::DateTime(1, 2, 3, 4, 5, 2024),
                                   Tiller::Utility::DateTime(1, 2, 4, 4, 5, 2024));
         },
         "\t<Function>\t<Change System Time>\t2024-05-04 03:02:01\t2024-05-04 04:02:01"},
        {"numeric tag change", [&](auto&, auto&) { motor.Set(int32_t{7}); },
         "\t<Tag Change>\tMotor\t5\t7\t"},
        {"numeric password tag masked", [&](auto&, auto&) { code.Set(int32_t{98765}); },
         "\t<Tag Change>\tCode\t****\t*****\t"},
        {"string tag change", [&](auto&, auto&) { recipe.SetText("b"); },
         "\t<Tag Change>\tRecipe\ta\tb"},
        {"string password tag masked", [&](auto&, auto&) { pin.SetText("wxyz"); },
         "\t<Tag Change>\tPin\t***\t****"},
        {"tag without log flag", [&](auto&, auto&) { internal.Set(int32_t{3}); }, ""},
        {"value tag", [&](auto&, auto& s) { s.LogValueTag(motor); }, "\t<Tag Log>\tMotor\t\t7\t"},
        {"value password tag masked", [&](auto&, auto& s) { s.LogValueTag(code); },
         "\t<Tag Log>\tCode\t\t*****\t"},
        {"string tag", [&](auto&, auto& s) { s.LogStringTag(recipe); }, "\t<Tag Log>\tRecipe\t\tb"},
        {"string password tag", [&](auto&, auto& s) { s.LogStringTag(pin); },
         "\t<Tag Log>\tPin\t\t****"},
        {"numeric value is no string tag", [&](auto&, auto& s) { s.LogStringTag(motor); }, ""},
        {"text", [](auto&, auto& s) { s.LogText("Shift A"); }, "\t<Info>\t<Shift A>\t\t\t"},
        {"error system message", [](auto&, auto& s) { s.LogSystemMessage(4, "Disk gone"); },
         "\t<Error Log>\tDisk gone"},
        {"other system message", [](auto&, auto& s) { s.LogSystemMessage(6, "No memory"); },
         "\t<Message Log>\tNo memory"},
        {"outside texts cannot add columns or lines",
         [&](auto&, auto& s) {
             // Two records in one case. The loop compares just the last one; the first is looked
             // up after the loop.
             s.LogText("a\tb\r\nc");
             recipe.SetText("x\ty");
         },
         "\t<Tag Change>\tRecipe\tb\tx y"},
        {"ready record", [](auto&, auto& s) { s.LogRecord(2, "T\t\t1"); }, "\t<Tag Log>\tT\t\t1"},
    };
    // The startup entry is there before the first case.
    std::size_t expected = 1;
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.action(*this, server);
        Write();
        const std::vector<std::string> entries = TodayEntries();
        if (c.entry.empty()) {
            // The last entry still belongs to an earlier case, so an operation that logs nothing
            // shows only in an unchanged count.
            EXPECT_EQ(entries.size(), expected);
            continue;
        }
        // Taken from the file instead of adding 1, since a case may write more than one entry.
        expected = entries.size();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back(), c.entry);
    }
    const std::vector<std::string> entries = TodayEntries();
    EXPECT_EQ(entries[0], StartupEntry);
    // CR and LF become one space each, hence the two spaces before c.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "\t<Info>\t<a b  c>\t\t\t"), entries.end());
}

TEST_F(LogServerTest, SystemMessagesNeedTheProjectSetting)
{
    HalyardLogServer& server = Start();
    // Number 4 is the one the test above classes as an error. Without the setting even that is not
    // logged.
    server.LogSystemMessage(4, "not logged");
    Write();
    EXPECT_EQ(TodayEntries(), std::vector<std::string>{StartupEntry});
}

struct IgnoreCase
{
    const char* name;
    // Empty means that no ignore file for tags is written at all, not an empty one.
    std::string tagFile;
    std::string functionFile;
    std::string startEntry;
};

class IgnoreNoteTest : public LogServerTest, public testing::WithParamInterface<IgnoreCase>
{
};

TEST_P(IgnoreNoteTest, StartEntryCountsIgnoredTagsAndFunctions)
{
    AddTag(0, "Motor", std::make_unique<NumericValueImpl<int32_t>>(0));
    AddTag(1, "Valve.Open", std::make_unique<NumericValueImpl<int32_t>>(0));
    AddTag(2, "Pump", std::make_unique<NumericValueImpl<int32_t>>(0));
    if (!GetParam().tagFile.empty()) {
        WriteProjectData("IGNORETAG.TXT", GetParam().tagFile);
    }
    WriteProjectData("IGNOREFUNC.TXT", GetParam().functionFile);
    Start();
    Write();
    EXPECT_EQ(TodayEntries().at(0), GetParam().startEntry);
}

// Names match without regard to case, and a line that fits no tag is not counted: three lines give
// two ignored tags. A part with a count of zero is left out of the note. The junk texts carry
// their length because they contain zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Notes, IgnoreNoteTest,
    testing::Values(
        IgnoreCase{"TwoTagsOneFunction", "MOTOR\r\nvalve.open\r\nunknown\r\n", "<boot SYSTEM>\r\n",
                   "\t<Info>\t<Start Logging at Startup> (2 tag(s) ignored by IGNORETAG.TXT, 1 "
                   "function(s) ignored by IGNOREFUNC.TXT)"},
        IgnoreCase{"OneFunction", "", "<Boot System>\n",
                   "\t<Info>\t<Start Logging at Startup> (1 function(s) ignored by "
                   "IGNOREFUNC.TXT)"},
        IgnoreCase{"BinaryJunkMatchesNothing", std::string("\x01\xFF\xFE\x00zz\r\n", 8),
                   std::string("\x80\x81\x00\x02", 4), "\t<Info>\t<Start Logging at Startup>"}),
    [](const testing::TestParamInfo<IgnoreCase>& info) { return info.param.name; });

TEST_F(LogServerTest, IgnoredTagsAndEventsAreNotLogged)
{
    auto& motor = AddTag(0, "Motor", std::make_unique<NumericValueImpl<int32_t>>(0));
    auto& pump = AddTag(1, "Pump", std::make_unique<NumericValueImpl<int32_t>>(0));
    WriteProjectData("IGNORETAG.TXT", "motor\r\n");
    WriteProjectData("IGNOREFUNC.TXT", "<clear recipe>\r\n");
    HalyardLogServer& server = Start();
    motor.Set(int32_t{1});
    pump.Set(int32_t{1});
    // The result is false because the entry was ignored, not because the call failed.
    EXPECT_FALSE(server.LogClearRecipe("x"));
    Write();
    EXPECT_EQ(Last(TodayEntries()), "\t<Tag Change>\tPump\t0\t1\t");
    // The startup entry and the change of Pump; the change of Motor and the cleared recipe left
    // nothing.
    EXPECT_EQ(TodayEntries().size(), 2u);
}

TEST_F(LogServerTest, IgnoredStartStillStartsAndIgnoredStopStillStops)
{
    // The whole event text is compared, so "<start logging>" ignores a manual start but not
    // "<Start Logging at Startup>".
    WriteProjectData("IGNOREFUNC.TXT", "<start logging>\r\n<STOP LOGGING>\r\n");
    HalyardLogServer& server = Start();
    server.StopLogging();
    // Ignoring an event suppresses its entry, not its effect: the state still changes and is still
    // stored in the configuration.
    EXPECT_FALSE(server.GetUserLogger()->IsRunning());
    EXPECT_FALSE(m_Configuration->userLoggerActive);
    // The return value speaks of the entry, so callers cannot read it as "logging is off".
    EXPECT_FALSE(server.StartLogging(false)) << "started, but its entry is ignored";
    EXPECT_TRUE(server.GetUserLogger()->IsRunning());
    EXPECT_TRUE(m_Configuration->userLoggerActive);
    server.LogText("after");
    server.StopLogging();
    Write();
    const std::string start = "\t<Info>\t<Start Logging at Startup> (2 function(s) ignored by "
                              "IGNOREFUNC.TXT)";
    // "after" was queued before the second stop and must still be written, although that stop
    // leaves no entry of its own.
    EXPECT_EQ(TodayEntries(), (std::vector<std::string>{start, "\t<Info>\t<after>\t\t\t"}));
}

TEST_F(LogServerTest, TooManyIgnoreLinesKeepTheFirst1001)
{
    std::string lines;
    for (int i = 0; i < 5000; ++i) {
        lines += "tag" + std::to_string(i) + "\r\n";
    }
    // Lines are numbered from tag0, so tag1000 is the 1001st and the last one kept, and tag1001 is
    // the first one past the limit.
    AddTag(0, "tag1000", std::make_unique<NumericValueImpl<int32_t>>(0));
    AddTag(1, "tag1001", std::make_unique<NumericValueImpl<int32_t>>(0));
    WriteProjectData("IGNORETAG.TXT", lines);
    HalyardLogServer& server = Start();
    // Counts tags of the project that are ignored, not lines read.
    EXPECT_EQ(server.GetIgnoredTagCount(), 1);
    int errors = 0;
    for (const auto& message : m_Messages.All()) {
        errors += message.text == "Too many ignore entries" ? 1 : 0;
    }
    // One message for the whole file, not one for each of the 3999 surplus lines.
    EXPECT_EQ(errors, 1);
}

// Level 1 holds back tag changes but lets events through; level 2 holds back both.
struct SuppressionCase
{
    int level;
    bool tagChange;
    bool event;
};

class SuppressionTest : public LogServerTest, public testing::WithParamInterface<SuppressionCase>
{
};

TEST_P(SuppressionTest, LevelDecidesWhatIsLogged)
{
    auto& motor = AddTag(0, "Motor", std::make_unique<NumericValueImpl<int32_t>>(0));
    HalyardLogServer& server = Start();
    server.SetSuppressionLevel(GetParam().level);
    motor.Set(int32_t{1});
    server.LogDeleteUser("bob");
    // Back to 0 before the write. The held-back records are still missing, so the level acts when
    // something is logged and not when it is written.
    server.SetSuppressionLevel(0);
    Write();
    std::vector<std::string> expected = {StartupEntry};
    if (GetParam().tagChange) {
        expected.push_back("\t<Tag Change>\tMotor\t0\t1\t");
    }
    if (GetParam().event) {
        expected.push_back("\t<Function>\t<Delete User>\t\tbob");
    }
    EXPECT_EQ(TodayEntries(), expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, SuppressionTest,
                         testing::Values(SuppressionCase{0, true, true},
                                         SuppressionCase{1, false, true},
                                         SuppressionCase{2, false, false}));

// State 0 sends records to the files, 1 keeps them in a pending list and 2 drops them.
TEST_F(LogServerTest, CaptureStatesRouteRecords)
{
    HalyardLogServer& server = Start();
    server.LogUserLogin("ann");
    server.SetCaptureState(1);
    server.LogText("one");
    server.LogRecord(1, "T\t1\t2");
    ASSERT_EQ(server.GetPendingCount(), 2u);
    // A pending record takes the user who was logged in when it was made.
    EXPECT_EQ(server.GetPending(0).user, "ann");
    EXPECT_EQ(server.GetPending(0).category, 0);
    // LogText() adds the brackets and the empty columns before the record is kept, while
    // LogRecord() below keeps its text as given.
    EXPECT_EQ(server.GetPending(0).text, "<one>\t\t\t");
    EXPECT_EQ(server.GetPending(1).text, "T\t1\t2");
    server.SetCaptureState(2);
    server.LogText("dropped");
    // Dropping adds nothing, but what was pending before stays.
    EXPECT_EQ(server.GetPendingCount(), 2u);
    // With true the capture also ends and the state goes back to 0, so the next text is written.
    // The pending records are thrown away, which is why neither "one" nor the ready record is in
    // the file.
    server.ClearPending(true);
    EXPECT_EQ(server.GetCaptureState(), 0);
    EXPECT_EQ(server.GetPendingCount(), 0u);
    server.LogText("written");
    Write();
    EXPECT_EQ(TodayEntries(),
              (std::vector<std::string>{StartupEntry, "\t<Function>\t<User Login>\t\tann",
                                        "ann\t<Info>\t<written>\t\t\t"}));
}

// The tag RPC's user logger works on the process's log server, and on none without failing.
TEST_F(LogServerTest, TheRpcUserLoggerKeepsRecordsWhileCaptured)
{
    // Made before any server exists. The same object works on the server started further down, so
    // it cannot be bound to a server at construction.
    Tag::Rpc::UserLogger logger;
    logger.SetLoggerState(1);
    logger.LogRecord(1, "lost");
    EXPECT_EQ(logger.GetPendingCount(), 0u);
    EXPECT_FALSE(logger.GetPendingRecord(0).has_value());
    EXPECT_NO_THROW(logger.ClearPendingRecords());

    HalyardLogServer& server = Start();
    logger.SetLoggerState(1);
    EXPECT_EQ(server.GetCaptureState(), 1);
    logger.LogRecord(1, "T\t1\t2");
    ASSERT_EQ(logger.GetPendingCount(), 1u);
    const auto record = logger.GetPendingRecord(0);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->category, 1);
    EXPECT_EQ(record->text, "T\t1\t2");
    EXPECT_FALSE(logger.GetPendingRecord(1).has_value()) << "past the end is empty";
    logger.ClearPendingRecords();
    EXPECT_EQ(logger.GetPendingCount(), 0u);
    EXPECT_EQ(server.GetCaptureState(), 1) << "clearing keeps the state";
    // A state outside those used above is accepted without an error, and the record is not kept.
    logger.SetLoggerState(7);
    logger.LogRecord(1, "dropped");
    EXPECT_EQ(logger.GetPendingCount(), 0u);
}

TEST_F(LogServerTest, LoginsFillTheUserColumn)
{
    HalyardLogServer& server = Start();
    server.LogUserLogin("ann");
    // A login of the user who is already logged in writes no second entry.
    server.LogUserLogin("ann");
    server.LogText("by ann");
    // The login entry still shows ann in the user column: the name changes after the entry is
    // made. The tab in the new name becomes a space, or it would shift the columns.
    server.LogUserLogin("bob\tx");
    server.LogUserLogout();
    // With nobody logged in, neither a second logout nor an automatic one writes an entry.
    server.LogUserLogout();
    server.LogAutoLogout();
    server.LogText("nobody");
    Write();
    EXPECT_EQ(TodayEntries(), (std::vector<std::string>{
                                  StartupEntry,
                                  "\t<Function>\t<User Login>\t\tann",
                                  "ann\t<Info>\t<by ann>\t\t\t",
                                  "ann\t<Function>\t<User Login>\t\tbob x",
                                  "bob x\t<Function>\t<User Logout>",
                                  "\t<Info>\t<nobody>\t\t\t",
                              }));
}

TEST_F(LogServerTest, ShutDownThenRunnerEndWritesOnlyShutDown)
{
    HalyardLogServer& server = Start();
    server.LogShutDown(false);
    // The end of the runner follows a shut-down that has already been logged, so no "<Runtime
    // Closed>" is added. There is no Write() in this test: LogShutDown() itself brings the queue
    // to disk.
    server.LogShutDown(true);
    server.LogText("after the end");
    EXPECT_EQ(server.GetCurrentLogFileName(), "");
    // False is kept for events that are refused; a server that has ended reports true without
    // logging.
    EXPECT_TRUE(server.LogEvent(HalyardLogServer::BootSystem)) << "inactive: nothing to refuse";
    EXPECT_EQ(TodayEntries(),
              (std::vector<std::string>{StartupEntry, "\t<Function>\t<Shut Down>"}));
}

TEST_F(LogServerTest, RunnerEndWritesRuntimeClosed)
{
    HalyardLogServer& server = Start();
    EXPECT_EQ(server.GetCurrentLogFileName(), "") << "no file named before the first write";
    Write();
    EXPECT_EQ(server.GetCurrentLogFileName(), LogFile("2024-05-03", 0));
    // With no earlier LogShutDown(false), the end of the runner is logged by itself and as an info
    // entry.
    server.LogShutDown(true);
    EXPECT_EQ(TodayEntries(),
              (std::vector<std::string>{StartupEntry, "\t<Info>\t<Runtime Closed>"}));
}

TEST_F(LogServerTest, EventsOutsideTheTableAreRefused)
{
    HalyardLogServer& server = Start();
    // These numbers name no event and must not lead to a read outside the table. An event from the
    // table is accepted afterwards, so the refusals leave the server usable.
    EXPECT_FALSE(server.LogEvent(39));
    EXPECT_FALSE(server.LogEvent(42));
    EXPECT_FALSE(server.LogEvent(-1));
    EXPECT_TRUE(server.LogEvent(HalyardLogServer::LockUser, "x"));
    Write();
    EXPECT_EQ(TodayEntries(),
              (std::vector<std::string>{StartupEntry, "\t<Function>\t<Lock User>\t\tx"}));
}

TEST_F(LogServerTest, StopAndStartMirrorTheStateAndPersistIt)
{
    Tag::Value::OwnedPtr mirror = Tag::Value::Create<uint8_t>(0);
    // Added before Start() so that the start itself can set it; it begins at 0 and is expected to
    // be 1 right after.
    m_Runtime.AddSystemValue(HalyardLogServer::LoggingActiveSystemValue, mirror.Get());
    HalyardLogServer& server = Start();
    EXPECT_EQ(mirror->AsInt32(), 1);
    EXPECT_EQ(m_Runtime.GetUserLoggerActiveValue()->AsInt32(), 1);
    server.StopLogging();
    EXPECT_EQ(mirror->AsInt32(), 0);
    EXPECT_EQ(m_Runtime.GetUserLoggerActiveValue()->AsInt32(), 0);
    // The configuration is what the second start below reads its state from.
    EXPECT_FALSE(m_Configuration->userLoggerActive);
    server.LogText("refused");
    // Waits without asking for a write, since the stop entry must not depend on a later write
    // cycle.
    server.GetUserLogger()->WaitForWriter(HalyardLogServer::WriterWaitMs);
    EXPECT_EQ(TodayEntries(), (std::vector<std::string>{StartupEntry, "\t<Info>\t<Stop Logging>"}))
        << "the stop entry is in the write the stop requests";
    HalyardLogServer::Destroy();

    // The stored state keeps logging off at the next start.
    Start();
    EXPECT_FALSE(HalyardLogServer::Instance()->GetUserLogger()->IsRunning());
}

TEST_F(LogServerTest, WithoutSystemValue129NothingBreaks)
{
    HalyardLogServer& server = Start();
    server.StopLogging();
    // The state is mirrored to the system value on stop and on start; both have to work when the
    // runtime has none.
    EXPECT_TRUE(server.StartLogging(false));
    EXPECT_TRUE(server.GetUserLogger()->IsRunning());
}

TEST_F(LogServerTest, DisabledEventLogLogsNothing)
{
    m_Runtime.SetUserLoggerEnabled(0);
    HalyardLogServer& server = Start();
    // The server object exists but has no user logger, so a caller has to check GetUserLogger()
    // for null, while the server's own methods can be called as usual.
    EXPECT_FALSE(server.IsInitialised());
    EXPECT_EQ(server.GetUserLogger(), nullptr);
    EXPECT_TRUE(server.LogEvent(HalyardLogServer::BootSystem));
    server.LogText("x");
    server.Flush(true);
    server.LogShutDown(true);
    EXPECT_TRUE(Files().empty());
}

TEST_F(LogServerTest, OneServerPerProcessInstalledAsTheTagChangeLog)
{
    HalyardLogServer& server = Start();
    EXPECT_EQ(Tag::TagChangeLog::Instance(), &server);
    // A second server is refused while the first one exists, and the first stays installed.
    EXPECT_FALSE(HalyardLogServer::CreateWithDefaultPrefix(m_Runtime));
    HalyardLogServer::Destroy();
    EXPECT_EQ(HalyardLogServer::Instance(), nullptr);
    // Destroy() must also clear the tag change log, or the next change of a tag would call a
    // deleted server.
    EXPECT_EQ(Tag::TagChangeLog::Instance(), nullptr);
}

TEST_F(LogServerTest, FlushWritesQueuedEntriesAtTheNextTick)
{
    HalyardLogServer& server = Start();
    server.LogText("soon");
    // Two records are far below the 50 that request a write, so it is the flush that brings them
    // to the file.
    server.Flush(false);
    server.WaitForWriter();
    EXPECT_EQ(TodayEntries(), (std::vector<std::string>{StartupEntry, "\t<Info>\t<soon>\t\t\t"}));
}

} // namespace
} // namespace EventLogTest
