// The runtime's commands executed on a communication of the loaded DRV.Modbus plug-in against the
// libmodbus server: every command's answer, then what the commands change, seen from outside.
#include "Bags.h"
#include "PluginComm.h"
#include "ServerProcess.h"

#include <core/command/Commands.h>
#include <core/tag/SpecialTag.h>

#include <datamodel/Data.h>
#include <error/Manager.h>
#include <logger/Level.h>

#include <support/LogCapture.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Halyard::Test;
using DataModel::Data;
namespace Command = kc::Core::Command;

// Points the settings file at a data directory of the test's own, so that log files given by
// name land there.
class DataDirectory
{
public:
    // The old value of the variable is taken before the new one is set, so that the destructor can
    // put it back. The settings file is complete before the variable names it.
    DataDirectory()
    {
        // getenv returns a pointer into the environment, which a later setenv may invalidate. The
        // text is therefore copied into a string before the variable is changed.
        const char* previous = std::getenv("HALYARD_REGISTRY");
        if (previous != nullptr) {
            m_Previous = previous;
            // Keeps a variable that was set to an empty text apart from one that was not set: the
            // first is restored as empty, the second is removed.
            m_HadPrevious = true;
        }
        // The stream is a temporary that closes at the end of this statement, so the file is
        // flushed before HALYARD_REGISTRY points to it.
        std::ofstream(m_Dir.File("registry.ini"))
            << "[Software\\Vossberg\\Corvin]\nRuntimeDataPath=" << m_Dir.Path().string() << "\n";
        ::setenv("HALYARD_REGISTRY", m_Dir.File("registry.ini").c_str(), 1);
    }
    // The body runs before the members are destroyed, so the environment no longer names the
    // settings file when m_Dir goes.
    ~DataDirectory()
    {
        if (m_HadPrevious) {
            ::setenv("HALYARD_REGISTRY", m_Previous.c_str(), 1);
        } else {
            ::unsetenv("HALYARD_REGISTRY");
        }
    }
    // Gives a path inside the directory without creating the file; the tests use it to find a log
    // that a command opened by its bare name.
    std::string File(const std::string& name) const { return m_Dir.File(name); }

private:
    TempDir m_Dir;
    std::string m_Previous;
    bool m_HadPrevious = false;
};

// Reads the bytes unchanged. A file that cannot be opened yields an empty string, so CountOf then
// reports 0 instead of an error.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Counts the places where what starts, overlapping ones included, because the search resumes one
// character further: "aa" occurs twice in "aaa". An empty what would match at each position and at
// the end, so "ab" would give 3.
int CountOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

class CommandsPeerTest : public ::testing::Test
{
public:
    // writable and writableBack are both registered at R10. Reading through the second object
    // shows what the server holds, while writable keeps the local value.
    Data<uint16_t> writable, writableBack, input;
    // Input registers declared writable: each write fails in the driver. One per failure of a
    // test, so that the tag history (one report per tag and refresh time) lets each through.
    Data<uint16_t> refused[4];

protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test opens a
        // communication without a server.
        ASSERT_TRUE(m_Server.IsReady());
        kc::Error::Manager::Instance().RegisterObserver(errors);
    }
    // The error manager is one instance for the whole process. Without this call the counter of a
    // finished test would stay registered during the next ones.
    void TearDown() override { kc::Error::Manager::Instance().UnregisterObserver(errors); }

    // A communication named name with a writable holding register R10, the input register W5
    // (5 on the server) and the served and failed value counters; enabled unless told not to.
    std::unique_ptr<Communication> Open(const std::string& name, bool enable = true)
    {
        // The communication receives raw pointers to the fixture's data objects. Tests hold it in
        // a local variable, which is destroyed before the fixture, so the objects outlive it.
        auto comm = std::make_unique<Communication>(TcpBag(name, m_Server.Port()));
        EXPECT_TRUE(comm->Register(Simple('R', 10, &writable)));
        // The last argument is the access mode: 1 only reads, so a change of writableBack is never
        // forwarded to R10 and cannot disturb what writable has written.
        EXPECT_TRUE(comm->Register(Simple('R', 10, &writableBack, 0, 1)));
        EXPECT_TRUE(comm->Register(Simple('W', 5, &input, 0, 1)));
        // Places refused[0] to refused[3] at W6 to W9, next to the W5 of input. The sum is an int,
        // hence the cast back to uint16_t.
        for (uint16_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(comm->Register(Simple('W', static_cast<uint16_t>(6 + i), &refused[i])));
        }
        EXPECT_TRUE(comm->Proxy().RegisterTag(kc::Core::Tag::Special::ServedValuesTag(&served)));
        EXPECT_TRUE(comm->Proxy().RegisterTag(kc::Core::Tag::Special::FailedValuesTag(&failed)));
        // Both branches come after the registrations above. Without enabling, the registration is
        // still closed explicitly, but no request will be served.
        if (enable) {
            EXPECT_TRUE(comm->Start());
        } else {
            comm->Proxy().RegistrationFinished();
        }
        return comm;
    }

    // A request the driver refuses and reports: input registers cannot be written.
    void Refused(const Communication& comm, int n) { EXPECT_FALSE(comm.Write({&refused[n]})); }

    LogCapture log; // returns the logger to its load state around the test
    DataDirectory data;
    // Names of communications in this fixture start with this text; a new test should keep the
    // prefix. The counter is shared because the manager is handed the same object that the tests
    // query.
    std::shared_ptr<ErrorCounter> errors = std::make_shared<ErrorCounter>("Commands");
    Data<unsigned int> served{0}, failed{0};

private:
    // Port 0 lets the system choose a free port, which Port() then reports, so that parallel runs
    // do not collide.
    ServerProcess m_Server{{"--port", "0"}};
};

// One command and the value Execute must return for it. make is a factory, so a command is built
// only when its row is reached, and it gets the fixture for commands that must point to a
// registered value.
struct AnswerRow
{
    const char* name;
    std::function<std::unique_ptr<Command::Abs>(CommandsPeerTest&)> make;
    bool answer;
};

// Returns a default-constructed command as a pointer to the base class, which gives all rows the
// same factory type. Commands that need a field filled in are built in their own lambda.
template <class C> std::unique_ptr<Command::Abs> Make()
{
    return std::make_unique<C>();
}

// Every command of the visitor reaches the plug-in's executor and gives its documented answer.
TEST_F(CommandsPeerTest, EveryCommandAnswersThroughThePlugin)
{
    auto comm = Open("CommandsAnswers");
    // The rows share one communication and run from top to bottom, so their order matters. The log
    // file is opened before it is closed, suspending is followed by resuming, and turning implicit
    // writes off by turning them on. Disabling comes near the end, with a request that must fail
    // in between, and enabling is last so that the read after the loop can succeed.
    const AnswerRow rows[] = {
        {"IsCommunicationEnabled", [](auto&) { return Make<Command::IsCommunicationEnabled>(); },
         true},
        {"DisableErrorReporting", [](auto&) { return Make<Command::DisableErrorReporting>(); },
         true},
        {"EnableErrorReporting", [](auto&) { return Make<Command::EnableErrorReporting>(); }, true},
        {"ResetValueCounters", [](auto&) { return Make<Command::ResetValueCounters>(); }, true},
        {"OpenLogFile",
         [](auto&) {
             auto open = std::make_unique<Command::OpenLogFile>();
             open->specification = "answers.log";
             return std::unique_ptr<Command::Abs>(std::move(open));
         },
         true},
        {"OpenLogFile refused",
         [](auto&) {
             auto open = std::make_unique<Command::OpenLogFile>();
             // The name leaves the data directory, so the command is refused. The file opened by
             // the row before remains the one that later rows work with.
             open->specification = "../outside.log";
             return std::unique_ptr<Command::Abs>(std::move(open));
         },
         false},
        {"SetLogLevel", [](auto&) { return Make<Command::SetLogLevel>(); }, true},
        {"EnableErrorLogInFileLogger",
         [](auto&) { return Make<Command::EnableErrorLogInFileLogger>(); }, true},
        {"CloseLogFile", [](auto&) { return Make<Command::CloseLogFile>(); }, true},
        {"ReadAllRegisteredTags", [](auto&) { return Make<Command::ReadAllRegisteredTags>(); },
         true},
        {"SuspendCommunication", [](auto&) { return Make<Command::SuspendCommunication>(); }, true},
        {"ResumeCommunication", [](auto&) { return Make<Command::ResumeCommunication>(); }, true},
        {"SetBreakTime", [](auto&) { return Make<Command::SetBreakTime>(); }, true},
        {"RestoreBreakTime", [](auto&) { return Make<Command::RestoreBreakTime>(); }, true},
        {"TurnOffImplicitWrites", [](auto&) { return Make<Command::TurnOffImplicitWrites>(); },
         true},
        {"TurnOnImplicitWrites", [](auto&) { return Make<Command::TurnOnImplicitWrites>(); }, true},
        {"RemoveImplicitWrites", [](auto&) { return Make<Command::RemoveImplicitWrites>(); }, true},
        {"ChangeImplicitWriteFwdState",
         [](CommandsPeerTest& test) {
             auto change = std::make_unique<Command::ChangeImplicitWriteFwdState>();
             change->data = &test.writable;
             return std::unique_ptr<Command::Abs>(std::move(change));
         },
         true},
        {"ChangeImplicitWriteFwdState of a read-only value",
         [](CommandsPeerTest& test) {
             auto change = std::make_unique<Command::ChangeImplicitWriteFwdState>();
             // input is registered with mode 1, so there are no writes to forward and the command
             // answers false.
             change->data = &test.input;
             return std::unique_ptr<Command::Abs>(std::move(change));
         },
         false},
        {"SetConnectionStateCallback",
         [](auto&) { return Make<Command::SetConnectionStateCallback>(); }, true},
        {"GetCommunicationName", [](auto&) { return Make<Command::GetCommunicationName>(); }, true},
        {"SetTagHistoryRefreshTime",
         [](auto&) { return Make<Command::SetTagHistoryRefreshTime>(); }, true},
        {"GetIOMode",
         [](CommandsPeerTest& test) {
             auto mode = std::make_unique<Command::GetIOMode>();
             mode->data = &test.input;
             return std::unique_ptr<Command::Abs>(std::move(mode));
         },
         true},
        {"GetIOMode of an unregistered value", [](auto&) { return Make<Command::GetIOMode>(); },
         false},
        {"DisableCommunication", [](auto&) { return Make<Command::DisableCommunication>(); }, true},
        {"ReadAllRegisteredTags while disabled",
         [](auto&) { return Make<Command::ReadAllRegisteredTags>(); }, false},
        {"EnableCommunication", [](auto&) { return Make<Command::EnableCommunication>(); }, true},
    };
    for (const AnswerRow& row : rows) {
        // Adds the row's name to a failure message. The check below does not abort, so one wrong
        // answer still lets the remaining rows run.
        SCOPED_TRACE(row.name);
        const auto command = row.make(*this);
        EXPECT_EQ(comm->Proxy().Execute(*command), row.answer);
    }
    // The communication still serves requests after all of them.
    EXPECT_TRUE(comm->Read({&input}));
    EXPECT_EQ(input.GetValue(), 5);
}

TEST_F(CommandsPeerTest, DisablingEndsRequestsUntilEnabledAgain)
{
    auto comm = Open("CommandsDisable");
    Command::DisableCommunication disable;
    ASSERT_TRUE(comm->Proxy().Execute(disable));
    // Execute only tells that the command was accepted; how the disabling went comes through
    // result.
    EXPECT_TRUE(disable.result->Get());
    // Here the two answers differ: Execute returns true because the question was answered, and the
    // result field holds false, the state itself.
    Command::IsCommunicationEnabled enabled;
    ASSERT_TRUE(comm->Proxy().Execute(enabled));
    EXPECT_FALSE(enabled.result);
    EXPECT_FALSE(comm->Read({&input}));

    // -1 means that the completion has not run, 0 that it reported failure and 1 success. It is
    // atomic because the completion may come from another thread.
    std::atomic<int> completed{-1};
    Command::ReadAllRegisteredTags readAll;
    readAll.completion = [&](bool ok) { completed = ok ? 1 : 0; };
    // A refused command still runs its completion, with false, and does so before Execute returns.
    // That is why the next check does not wait.
    EXPECT_FALSE(comm->Proxy().Execute(readAll));
    EXPECT_EQ(completed.load(), 0);

    ASSERT_TRUE(comm->Start());
    // The same command object is used again, with the completion that last stored 0. This time the
    // answer arrives later, so the test waits until it turns to 1.
    EXPECT_TRUE(comm->Proxy().Execute(readAll));
    EXPECT_TRUE(Eventually([&] { return completed.load() == 1; }));
    EXPECT_EQ(input.GetValue(), 5);
}

TEST_F(CommandsPeerTest, ErrorReportingCanBeSwitchedOffAndOn)
{
    auto comm = Open("CommandsReporting");
    Refused(*comm, 0);
    EXPECT_EQ(errors->Count(), 1);
    ASSERT_TRUE(comm->Proxy().Execute(Command::DisableErrorReporting{}));
    // The write fails as before, which Refused checks itself; only the report is missing, so the
    // count stays at 1.
    Refused(*comm, 1);
    EXPECT_EQ(errors->Count(), 1);
    ASSERT_TRUE(comm->Proxy().Execute(Command::EnableErrorReporting{}));
    Refused(*comm, 2);
    // Two, not three: the error suppressed in between is not delivered later.
    EXPECT_EQ(errors->Count(), 2);
}

TEST_F(CommandsPeerTest, ResetValueCountersSetsTheCounterTagsToZero)
{
    auto comm = Open("CommandsCounters");
    ASSERT_TRUE(comm->Read({&input}));
    // The successful read raises the served counter and the refused write the failed one. Both
    // must be above zero before the reset, or the zeros afterwards would prove nothing.
    Refused(*comm, 0);
    EXPECT_GT(served.GetValue(), 0u);
    EXPECT_GT(failed.GetValue(), 0u);
    ASSERT_TRUE(comm->Proxy().Execute(Command::ResetValueCounters{}));
    // Checked without waiting, so the reset must have reached the tags by the time Execute
    // returns.
    EXPECT_EQ(served.GetValue(), 0u);
    EXPECT_EQ(failed.GetValue(), 0u);
}

// One error observer per communication, however often the command comes, and none once the
// communication is gone.
TEST_F(CommandsPeerTest, TheErrorLogLogsEachErrorOncePerCommunication)
{
    auto comm = Open("CommandsErrorLog");
    Command::OpenLogFile open;
    open.specification = "errors.log";
    ASSERT_TRUE(comm->Proxy().Execute(open));
    ASSERT_TRUE(comm->Proxy().Execute(Command::EnableErrorLogInFileLogger{}));
    // The repeated command succeeds too, but it must not add a second observer: the single refusal
    // below would then appear twice.
    ASSERT_TRUE(comm->Proxy().Execute(Command::EnableErrorLogInFileLogger{}));
    Refused(*comm, 0);
    const std::string path = data.File("errors.log");
    EXPECT_EQ(CountOf(ReadText(path), "InputRegister"), 1) << ReadText(path);

    auto second = Open("CommandsErrorLogToo");
    // Both communications now have an observer, and each one logs errors of the other as well. The
    // next refusal on comm is therefore written twice, which takes the count from 1 to 3.
    ASSERT_TRUE(second->Proxy().Execute(Command::EnableErrorLogInFileLogger{}));
    Refused(*comm, 1);
    EXPECT_EQ(CountOf(ReadText(path), "InputRegister"), 3) << ReadText(path);

    // Takes both observers away while the log file stays open. The third communication does not
    // ask for an error log, so its refusal would raise the count above 3 only if an old observer
    // had survived.
    second.reset();
    comm.reset();
    auto third = Open("CommandsErrorLogLast");
    Refused(*third, 2);
    EXPECT_EQ(CountOf(ReadText(path), "InputRegister"), 3) << ReadText(path);
    // No command has closed the file, and it outlives the communications that used it, so it is
    // closed directly on the logger.
    kc::Logger::OutputPolicy::Dynamic::Close();
}

TEST_F(CommandsPeerTest, LogFileLinesFollowTheLogLevel)
{
    auto comm = Open("CommandsLogFile");
    Command::OpenLogFile open;
    open.specification = "comm.log";
    ASSERT_TRUE(comm->Proxy().Execute(open));
    Command::SetLogLevel level;
    // Set after the file is open: the open line is already written, while the close line, which
    // has Info level, is dropped.
    level.level = kc::Logger::Log::Error;
    ASSERT_TRUE(comm->Proxy().Execute(level));
    // Info lines are below the level now: only the open line was written.
    ASSERT_TRUE(comm->Proxy().Execute(Command::CloseLogFile{}));
    const std::string text = ReadText(data.File("comm.log"));
    EXPECT_EQ(CountOf(text, "Open log file at "), 1) << text;
    EXPECT_EQ(CountOf(text, "Close log file at "), 0) << text;

    level.level = kc::Logger::Log::Info;
    ASSERT_TRUE(comm->Proxy().Execute(level));
    ASSERT_TRUE(comm->Proxy().Execute(open));
    ASSERT_TRUE(comm->Proxy().Execute(Command::CloseLogFile{}));
    const std::string again = ReadText(data.File("comm.log"));
    // One open line and not two, although the same name was opened twice: opening starts the file
    // afresh instead of appending.
    EXPECT_EQ(CountOf(again, "Open log file at "), 1) << again;
    EXPECT_EQ(CountOf(again, "Close log file at "), 1) << again;
}

TEST_F(CommandsPeerTest, RemovedImplicitWritesNeverReachThePlc)
{
    auto comm = Open("CommandsRemove");
    // Holds the change to 41 back, so that it is still pending when the remove command comes.
    // Removing must also precede turning the writes on again, or 41 could go out first.
    ASSERT_TRUE(comm->Proxy().Execute(Command::TurnOffImplicitWrites{}));
    writable.SetValue(41);
    Command::RemoveImplicitWrites remove;
    remove.list = {&writable};
    ASSERT_TRUE(comm->Proxy().Execute(remove));
    ASSERT_TRUE(comm->Proxy().Execute(Command::TurnOnImplicitWrites{}));
    // A later change goes out as before; the removed one did not.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(comm->Read({&writableBack}));
        EXPECT_EQ(writableBack.GetValue(), 0);
    }
    writable.SetValue(42);
    EXPECT_TRUE(
        Eventually([&] { return comm->Read({&writableBack}) && writableBack.GetValue() == 42; }));
}

TEST_F(CommandsPeerTest, BreakTimeCommandsKeepCyclicReadingGoing)
{
    // Declared before the communication and therefore destroyed after it, because the
    // communication keeps a pointer to it.
    Data<uint16_t> counter;
    auto comm = Open("CommandsBreak");
    // Open has already enabled the communication, so this tag is added while it runs and the
    // registration is finished a second time. Mode 1 | 4 makes 5, reading plus cyclic reading.
    ASSERT_TRUE(comm->Register(Simple('W', 9999, &counter, 0, 1 | 4)));
    comm->Proxy().RegistrationFinished();
    Command::SetBreakTime pause;
    pause.breakTimeMs = 20;
    ASSERT_TRUE(comm->Proxy().Execute(pause));
    comm->Proxy().Subscribe({&counter}, {});
    ASSERT_TRUE(Eventually([&] { return counter.GetValue() > 0; }));
    ASSERT_TRUE(comm->Proxy().Execute(Command::RestoreBreakTime{}));
    // Taken after the break time is restored, so a later difference proves that cyclic reading
    // goes on under the restored setting. Testing for a different value, not a larger one, also
    // holds when the counter wraps from 65535 to 0.
    const uint16_t seen = counter.GetValue();
    EXPECT_TRUE(Eventually([&] { return counter.GetValue() != seen; }));
}

} // namespace
