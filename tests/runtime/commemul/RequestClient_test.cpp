// The web-server process's request client against a scripted daemon: what it sends, how it waits
// and what it gives its caller when the daemon refuses, stays silent or never completes.
#include "ScriptedDaemon.h"

#include <support/FakeCommEmul.h>
#include <support/LogCapture.h>
#include <support/SystemMessageRecorder.h>

#include <commemul/RequestClient.h>
#include <core/command/Commands.h>
#include <services/LogSetup.h>
#include <tags/NotShared.h>

#include <gtest/gtest.h>

#include <chrono>

namespace CommEmulH2H::Rpc {
namespace {

namespace C = kc::Core::Command;
using Halyard::Test::FakeTagIds;
using Halyard::Test::FakeValuesAhead;
using Halyard::Test::ScriptedDaemon;
using Halyard::Test::SeenRequest;
using Halyard::Test::SystemMessageRecorder;

// Runs a real RequestClient in the test's own thread against a ScriptedDaemon, which records each
// request and at once sends the callbacks and the reply its current script returns. A test picks
// the script, makes a call, then checks three things: the value the caller got, the requests
// recorded, and waiting(), the entries still registered for callbacks. The recorded requests and
// sent values pile up over the whole test, so later checks use back() or a running count. Scripts
// and the values fake can be replaced between two calls. With everything on one thread, a callback
// not sent during a call can arrive only when the test sends it by hand.
class RequestClientTest : public ::testing::Test
{
protected:
    RequestClientTest()
    {
        // The outcome wait is 150 ms while ScriptedDaemon sets the reply wait to 100 ms, so the
        // two time-out tests can use different lower bounds and still end quickly.
        client().SetOutcomeTimeout(150);
        client().SetValuesAhead(values);
    }
    RequestClient& client() { return *side.GetRequestClient(); }
    // Zero after a call means that no callback id was left registered. The failing calls check it
    // because an entry left behind could still be completed by a late callback.
    std::size_t waiting() { return side.GetBuffer()->Size(); }

    SystemMessageRecorder messages;
    ScriptedDaemon daemon;
    std::shared_ptr<FakeTagIds> tags = std::make_shared<FakeTagIds>();
    std::shared_ptr<FakeValuesAhead> values = std::make_shared<FakeValuesAhead>(tags);
    // Members are built in the order declared, and this one takes daemon.client and tags, so it
    // must stay below both.
    ClientSide side{daemon.client, tags};
};

TEST_F(RequestClientTest, ASynchronousReadGivesTheOutcomeOfTheDaemonsRead)
{
    const kc::Core::DataList list{tags->Make(7)};
    for (bool outcome : {true, false}) {
        // Succeed acknowledges with true in both rounds and puts the outcome only in the
        // completion. A false from the call therefore comes from the completion and not from the
        // acknowledgement.
        daemon.script = [outcome](const SeenRequest& r) {
            return ScriptedDaemon::Succeed(r, outcome);
        };
        EXPECT_EQ(client().PriorityReadSync(1, list), outcome);
    }
    ASSERT_EQ(daemon.requests.size(), 2u);
    EXPECT_EQ(daemon.requests[0].type, RequestType::ReadSync);
    EXPECT_EQ(daemon.requests[0].data.index, 1);
    EXPECT_EQ(daemon.requests[0].data.tagIds, std::vector<std::uint32_t>{7});
    EXPECT_EQ(waiting(), 0u);
    // No values travel ahead of a read.
    EXPECT_TRUE(values->sent.empty());
}

TEST_F(RequestClientTest, CallbacksThatComeBeforeTheReplyCompleteTheCall)
{
    daemon.script = [](const SeenRequest& r) {
        ScriptedDaemon::Answer answer = ScriptedDaemon::Succeed(r);
        // Succeed fills only the list sent after the reply. Swapping it with the empty one sends
        // the acknowledgement and the completion first, so the client must have registered its ids
        // before the request is written.
        answer.before.swap(answer.after);
        return answer;
    };
    EXPECT_TRUE(client().PriorityReadSync(0, {tags->Make(1)}));
    EXPECT_TRUE(client().Execute(0, C::EnableErrorReporting{}));
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(RequestClientTest, ASilentDaemonFailsTheCallAfterTheResponseTimeOutWithNothingLeft)
{
    daemon.script = [](const SeenRequest&) {
        ScriptedDaemon::Answer silent;
        // An Answer replies 1 unless told otherwise, so silence has to be asked for by emptying
        // the reply.
        silent.reply.reset();
        return silent;
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client().PriorityReadSync(0, {tags->Make(1)}));
    // Only a lower bound is checked, since a busy machine may take longer than the 100 ms reply
    // wait.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // The completion must not run for a call that already returned false, so running it is itself
    // a failure.
    EXPECT_FALSE(client().PriorityReadAsync(0, {}, [](bool) { ADD_FAILURE(); }));
    EXPECT_FALSE(client().Execute(0, C::DisableCommunication{}));
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(RequestClientTest, AnOutcomeThatNeverComesFailsTheCallAfterTheEmulationTimeOut)
{
    // Answered and acknowledged, but the daemon's communication never completes.
    daemon.script = [](const SeenRequest& r) {
        ScriptedDaemon::Answer answer;
        // Reads and writes get their acknowledgement but no completion. Commands get the reply
        // byte alone, so Execute below waits in vain for its result callback.
        if (r.type <= RequestType::WriteAsync) {
            answer.after.push_back({r.data.index, r.data.acknowledgementId, true});
        }
        return answer;
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client().PriorityReadSync(0, {tags->Make(1)}));
    // The promise's wait counts whole milliseconds.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
    EXPECT_FALSE(client().Execute(0, C::ResetValueCounters{}));
    EXPECT_EQ(waiting(), 0u);
    // A late callback for a forgotten id completes nothing.
    daemon.Callback({0, daemon.requests[0].data.completionId, true});
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(RequestClientTest, AnAsynchronousCallIsFalseAndForgetsItsCompletionWhenTheDaemonCannotStart)
{
    // Stays 0 to the end of the test, which shows that the completion of the refused call is not
    // run by the later callback either.
    int called = 0;
    const auto completion = [&](bool) { ++called; };
    daemon.script = [](const SeenRequest& r) {
        ScriptedDaemon::Answer answer;
        // The reply byte is still 1 here: the request was accepted, and it is the false
        // acknowledgement that says the communication did not start.
        answer.after.push_back({r.data.index, r.data.acknowledgementId, false});
        return answer;
    };
    EXPECT_FALSE(client().PriorityReadAsync(0, {tags->Make(1)}, completion));
    EXPECT_EQ(waiting(), 0u);

    // Started: true at once, the completion later with the daemon's outcome.
    daemon.script = [](const SeenRequest& r) {
        ScriptedDaemon::Answer answer;
        answer.after.push_back({r.data.index, r.data.acknowledgementId, true});
        return answer;
    };
    // Starts as true so that the false sent by hand below is seen to arrive.
    bool outcome = true;
    EXPECT_TRUE(client().PriorityReadAsync(0, {}, [&](bool value) { outcome = value; }));
    // The acknowledgement's entry is gone once the call returns. The one left belongs to the
    // completion, which waits for the callback sent next.
    EXPECT_EQ(waiting(), 1u);
    daemon.Callback({0, daemon.requests.back().data.completionId, false});
    EXPECT_FALSE(outcome);
    EXPECT_EQ(called, 0);

    // Nobody waits: 0xFFFF travels and nothing is registered.
    EXPECT_TRUE(client().PriorityReadAsync(0, {}, {}));
    // The daemon still gets an id field, but with the value that stands for no callback, so the
    // buffer stays empty even though the call succeeded.
    EXPECT_EQ(daemon.requests.back().data.completionId, NoCallback);
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(RequestClientTest, DataObjectsWithoutTagIdsAreLeftOutWithAMessageEach)
{
    EXPECT_TRUE(client().PriorityReadSync(0, {tags->Stray(), tags->Make(4), tags->Stray()}));
    EXPECT_EQ(daemon.requests.back().data.tagIds, std::vector<std::uint32_t>{4});
    // Leaving out the only tag gives an empty list, which is still sent and can still succeed.
    EXPECT_TRUE(client().PriorityReadSync(0, {tags->Stray()}));
    EXPECT_TRUE(daemon.requests.back().data.tagIds.empty());
    // Two strays in the first call and one in the second make three messages; the same text is not
    // held back when it repeats.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>(3, "tags: Cannot evaluate tag id"));
}

TEST_F(RequestClientTest, AListTooLongForOneRequestFailsWithAMessageAndNothingLeft)
{
    kc::Core::DataList list;
    // Runs from 0 to 65535 inclusive, which makes 65536 tags, one more than a request may hold.
    // The counter needs more than 16 bits, or it would wrap to 0 and the loop would never end.
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        list.push_back(tags->Make(id));
    }
    EXPECT_FALSE(client().PriorityReadSync(0, list));
    EXPECT_FALSE(client().PriorityReadAsync(0, list, [](bool) { ADD_FAILURE(); }));
    // The length is checked before anything is sent, so the daemon sees neither call.
    EXPECT_TRUE(daemon.requests.empty());
    EXPECT_EQ(waiting(), 0u);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>(
                  2, "Communication emulation: more than 65535 tags in one request"));
}

TEST_F(RequestClientTest, AWriteSendsItsValuesAheadAndOnlyThenTheRequest)
{
    const kc::Core::DataList list{tags->Make(5), tags->Make(6)};
    // A value the request count does not reach here. If the hook never ran, 99 would remain and
    // the check for 0 would fail.
    std::size_t requestsWhenValuesWent = 99;
    values->onSend = [&] { requestsWhenValuesWent = daemon.requests.size(); };
    EXPECT_TRUE(client().PriorityWriteSync(2, list));
    EXPECT_EQ(requestsWhenValuesWent, 0u);
    ASSERT_EQ(values->sent.size(), 1u);
    EXPECT_EQ(values->sent[0], (std::vector<std::uint32_t>{5, 6}));
    ASSERT_EQ(daemon.requests.size(), 1u);
    EXPECT_EQ(daemon.requests[0].type, RequestType::WriteSync);

    EXPECT_TRUE(client().PriorityWriteAsync(2, list, {}));
    EXPECT_EQ(values->sent.size(), 2u);
    EXPECT_EQ(daemon.requests[1].type, RequestType::WriteAsync);

    // The values did not reach the daemon: the daemon would write older ones.
    values->result = false;
    EXPECT_FALSE(client().PriorityWriteSync(2, list));
    EXPECT_FALSE(client().PriorityWriteAsync(2, list, [](bool) { ADD_FAILURE(); }));
    // Still the two requests from above: both refused writes stopped before the request was sent.
    EXPECT_EQ(daemon.requests.size(), 2u);
    EXPECT_EQ(waiting(), 0u);

    // Without the tag exchange no write goes out.
    client().SetValuesAhead(nullptr);
    // Set back to true so that the next refusal can come only from the missing object and not from
    // the failed send tested before.
    values->result = true;
    EXPECT_FALSE(client().PriorityWriteSync(2, list));
    EXPECT_EQ(daemon.requests.size(), 2u);
}

TEST_F(RequestClientTest, AWriteOfATagNotSharedWithTheDaemonIsRefusedWithOneMessagePerTag)
{
    // Which tags were already reported is remembered outside the fixture, so it is cleared first.
    // Otherwise an earlier report of tag 8 could keep the expected message away.
    Tag::ForgetNotSharedShown();
    Halyard::Test::LogCapture log;
    OpenLogOutput(log.FileName());
    DataModel::DataAbs* local = tags->Make(8);
    // Tag 8 keeps its id and only stops being shared, so this is a different refusal from that of
    // a data object without an id.
    tags->shared.erase(8);
    // Tag 9 is shared. One tag that is not is enough to refuse the whole list, and no part of it
    // is written.
    const kc::Core::DataList list{tags->Make(9), local};
    EXPECT_FALSE(client().PriorityWriteSync(0, list));
    EXPECT_FALSE(client().PriorityWriteAsync(0, list, {}));
    EXPECT_FALSE(client().PriorityWriteSync(0, {local}));
    EXPECT_TRUE(daemon.requests.empty());
    EXPECT_TRUE(values->sent.empty());
    // Three calls were refused because of tag 8, yet there is one message: repeats are held back
    // per tag, not per call.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"tags: tag 8 is not shared with the web daemon"});
    // The output is closed before the file is read back.
    CloseLogOutput();
    std::size_t warnings = 0;
    for (const std::string& line : log.Lines()) {
        // find gives npos when the text is absent, so each matching line adds 1 and the others add
        // 0.
        warnings += line.find("Warning[tag]: tags: tag 8 is not shared with the web daemon") !=
                    std::string::npos;
    }
    EXPECT_EQ(warnings, 1u) << "logged once per tag as well";
}

TEST_F(RequestClientTest, ForwardedCommandsReturnTheDaemonsResult)
{
    for (bool result : {true, false}) {
        daemon.script = [result](const SeenRequest& r) {
            return ScriptedDaemon::Succeed(r, result);
        };
        EXPECT_EQ(client().Execute(3, C::EnableErrorReporting{}), result);
        EXPECT_EQ(daemon.requests.back().function, Function::EnableErrorReporting);
        EXPECT_EQ(daemon.requests.back().command.index, 3);
    }
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(RequestClientTest, CommandKindsTheLinkDoesNotCarrySendNothing)
{
    // The commands are passed through their base type, so Execute must tell them apart by their
    // run-time type. Each is created with new for this list and deleted at the end of its round.
    for (const C::Abs* command : std::initializer_list<const C::Abs*>{
             new C::SuspendCommunication, new C::ResumeCommunication, new C::OpenLogFile,
             new C::CloseLogFile, new C::SetLogLevel, new C::EnableErrorLogInFileLogger}) {
        try {
            client().Execute(0, *command);
            ADD_FAILURE() << "no exception";
        } catch (const LogicException& error) {
            EXPECT_STREQ(error.what(), "Command not supported");
        }
        delete command;
    }
    // The loop above catches these two as LogicException, so their types must derive from it. Here
    // the exact types are checked, which a caller can catch separately.
    EXPECT_THROW(client().Execute(0, C::SuspendCommunication{}), SuspendThreadNotSupported);
    EXPECT_THROW(client().Execute(0, C::ResumeCommunication{}), ResumeThreadNotSupported);
    // These kinds are refused with false instead of an exception, and like the throwing ones they
    // send no request.
    EXPECT_FALSE(client().Execute(0, C::TurnOffImplicitWrites{}));
    EXPECT_FALSE(client().Execute(0, C::TurnOnImplicitWrites{}));
    EXPECT_FALSE(client().Execute(0, C::RemoveImplicitWrites{}));
    EXPECT_FALSE(client().Execute(0, C::ChangeImplicitWriteFwdState{}));
    EXPECT_FALSE(client().Execute(0, C::SetConnectionStateCallback{}));
    EXPECT_FALSE(client().Execute(0, C::SetTagHistoryRefreshTime{}));
    EXPECT_FALSE(client().Execute(0, C::GetIOMode{}));
    EXPECT_TRUE(daemon.requests.empty());
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(RequestClientTest, CommandsCarryTheirDataAndTakeTheirSecondOutcome)
{
    C::DisableCommunication off;
    off.delaySeconds = 12;
    EXPECT_TRUE(client().Execute(0, off));
    EXPECT_EQ(daemon.requests.back().command.value, 12u);
    ASSERT_TRUE(off.result);
    bool switched = false;
    // A wait of 0 is enough: the default script sends the second callback before Execute returns,
    // so the value is already in the future.
    EXPECT_TRUE(off.result->GetFor(0, switched));
    EXPECT_TRUE(switched);

    C::IsCommunicationEnabled enabled;
    // Sent to the daemon as flag 1, then overwritten by the answer. The script gives true for the
    // result and false for the second id, so a mix-up of the two would show.
    enabled.result = true;
    daemon.script = [](const SeenRequest& r) {
        ScriptedDaemon::Answer answer;
        answer.after.push_back({0, r.command.resultId, true});
        answer.after.push_back({0, r.command.otherId, false});
        return answer;
    };
    EXPECT_TRUE(client().Execute(0, enabled));
    EXPECT_EQ(daemon.requests.back().command.flag, 1);
    EXPECT_FALSE(enabled.result);

    C::SetBreakTime breakTime;
    breakTime.breakTimeMs = 250;
    // The script before this one answers every second id with false, so the plain successful one
    // is put back for the commands that follow.
    daemon.script = [](const SeenRequest& r) { return ScriptedDaemon::Succeed(r); };
    EXPECT_TRUE(client().Execute(0, breakTime));
    EXPECT_EQ(daemon.requests.back().command.value, 250u);

    C::ReadAllRegisteredTags sync;
    // A list rather than a flag, so that a completion run twice would be noticed.
    std::vector<bool> completions;
    sync.completion = [&](bool value) { completions.push_back(value); };
    EXPECT_TRUE(client().Execute(0, sync));
    EXPECT_EQ(completions, std::vector<bool>{true});

    C::GetCommunicationName name;
    daemon.script = [](const SeenRequest&) {
        ScriptedDaemon::Answer answer;
        // The result 1, the length 5 as two bytes with the low one first, then the five
        // characters. No callbacks follow, because the name command gets its whole answer in the
        // reply.
        answer.replyBytes = {1, 5, 0, 'P', 'L', 'C', '_', '1'};
        return answer;
    };
    EXPECT_TRUE(client().Execute(1, name));
    EXPECT_EQ(name.name, "PLC_1");
    EXPECT_EQ(waiting(), 0u);
}

} // namespace
} // namespace CommEmulH2H::Rpc
