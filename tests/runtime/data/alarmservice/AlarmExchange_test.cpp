// Both sides of the alarm exchange over a transport in the test's thread: what the daemon's
// handler answers and when, what a web-server process's service asks and what it makes of the
// answers, silence included, and how its copy follows the daemon's pushes.
#include "../../h2h/FakeTransport.h"
#include "AlarmServiceFixture.h"

#include <alarmservice/AlarmExchangeDaemon.h>
#include <alarmservice/AlarmExchangeHWS.h>

#include <alarms/FlashHistory.h>
#include <alarms/History.h>
#include <services/LogSetup.h>

#include <support/AlarmTags.h>
#include <support/LogCapture.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace AlarmServiceTest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;
using namespace H2H::detail;

// The GUI thread's queue, run when the test says.
class Queue final : public Tiller::Utility::TaskQueueAbs
{
public:
    void Post(Task task) override { tasks.push_back(std::move(task)); }
    // Needs no lock, since transport, handlers and tasks share the test's thread. The task is
    // taken out before it is called, so it may post further tasks, which this loop then runs too.
    void Run() override
    {
        while (!tasks.empty()) {
            Task task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }
    // Public so that a test can tell a request that was queued from one that was settled inside
    // Handle.
    std::deque<Task> tasks;
};

struct Frame
{
    std::uint8_t service = 0;
    H2H::Token token = 0;
    Bytes payload;
};

// Splits written bytes into header and payload. UnmarshallHeader moves the stream past the header,
// so what is left in it is the payload.
Frame Parse(const Bytes& bytes)
{
    ReadStream stream(bytes.data(), bytes.size());
    Header header;
    UnmarshallHeader(header, stream);
    return {header.serviceId, header.token, Bytes(stream.position, stream.position + stream.left)};
}

// The function byte followed by one packed record, the layout used both for a request to append
// and for the daemon's push. With 23 bytes per record that makes 24 bytes.
Bytes RecordPayload(std::uint8_t function, const ::Alarm::Alarm& record)
{
    Bytes bytes(1 + ::Alarm::WireRecordSize);
    WriteStream stream(bytes.data(), bytes.size());
    MarshallWriteUInt8(stream, function);
    ::Alarm::WriteWireRecord(stream, ::Alarm::PackAlarm(record));
    return bytes;
}

// The first byte is the function when the list is pushed, and the result 1 when it answers a
// fetch. A two-byte count and the records follow, so two records take 1 + 2 + 2 * 23 = 49 bytes.
Bytes ListPayload(std::uint8_t first, const ::Alarm::PackedAlarmList& list)
{
    Bytes bytes(1 + ::Alarm::WireListSize(list.size()));
    WriteStream stream(bytes.data(), bytes.size());
    MarshallWriteUInt8(stream, first);
    ::Alarm::WriteWireList(stream, list);
    return bytes;
}

::Alarm::PackedAlarmList Packed(const std::vector<::Alarm::Alarm>& records)
{
    ::Alarm::PackedAlarmList list;
    for (const ::Alarm::Alarm& record : records) {
        list.push_back(::Alarm::PackAlarm(record));
    }
    return list;
}

// A link over the fake transport whose daemon end answers by script.
class LinkFixture : public AlarmServiceFixture
{
protected:
    LinkFixture()
    {
        m_Transport->limit = 16 * 1024 * 1024;
        // Short, because tests with a silent daemon wait this time out in full for each unanswered
        // request.
        m_Client->SetRpcResponseTimeout(50);
    }

    std::shared_ptr<Halyard::Test::FakeTransport> m_Transport =
        std::make_shared<Halyard::Test::FakeTransport>();
    std::shared_ptr<H2H::RpcClient> m_Client = std::make_shared<H2H::RpcClient>(m_Transport);
    Queue m_Queue;
};

// ---- The daemon's side ----

class DaemonSideTest : public LinkFixture
{
protected:
    DaemonSideTest()
    {
        ::Alarm::FactoryHalyardDaemon factory(m_Client, &m_Queue);
        // As the runtime's alarm sink the service hears of tag changes, so setting a tag in a test
        // leads to a push over the fake transport.
        m_Runtime.SetAlarmSink(factory.Create(m_Runtime));
    }
    // The runtime belongs to the base fixture and outlives m_Queue and m_Client. Taking the sink
    // away here keeps it from holding the service after the queue it was made with is gone.
    ~DaemonSideTest() override { m_Runtime.SetAlarmSink(nullptr); }

    // Runs the queue as well, so what the change causes on the GUI thread has been written when
    // this returns.
    void SetTag(std::uint32_t id, bool active)
    {
        m_Tags[id]->Set(active);
        m_Queue.Run();
    }
    // Hands the payload straight to the handler registered for the alarm service, without a
    // header. An exception from the handler reaches the caller, which the tests for truncated
    // requests rely on. Nothing is run from the queue; the test does that itself.
    void Request(const Bytes& payload, H2H::Token token = 77)
    {
        ASSERT_EQ(m_Transport->services.count(H2H::ServiceId::Alarms), 1u);
        m_Transport->services[H2H::ServiceId::Alarms]->Handle(3, token, payload.data(),
                                                              payload.size());
    }
    // Also empties the list of written frames, so each call shows only what was sent since the one
    // before.
    std::vector<Frame> Take()
    {
        std::vector<Frame> frames;
        for (const Bytes& bytes : m_Transport->written) {
            frames.push_back(Parse(bytes));
        }
        m_Transport->written.clear();
        return frames;
    }
};

TEST_F(DaemonSideTest, RequestsAreAnsweredOnlyAfterTheGuiThreadRanThem)
{
    Request({::Alarm::Function::UpdateStatusTags, 0}, 41);
    EXPECT_TRUE(Take().empty());
    m_Queue.Run();
    const std::vector<Frame> frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].service, H2H::ServiceId::Reply);
    // The reply carries the token of the request, which is how the asking side matches the two.
    EXPECT_EQ(frames[0].token, 41u);
    EXPECT_EQ(frames[0].payload, (Bytes{1}));
}

TEST_F(DaemonSideTest, WhatItCannotServeIsAnsweredZeroAtOnceWithoutTheGuiThread)
{
    ::Alarm::Alarm undefined = ::Alarm::Alarm::MakeSystemAlarm(0, 1, 100);
    Bytes append = RecordPayload(::Alarm::Function::AppendEntry, undefined);
    // The record starts after the function byte, hence the 1 added to both offsets. The bytes are
    // patched after packing.
    append[1 + 11] = 0;  // a project record ...
    append[1 + 12] = 40; // ... of an alarm id without definition
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"push function 5 as a request", {5, 0, 0}},
        {"unknown function", {200, 0}},
        {"append for an undefined alarm", append},
    };
    for (const auto& [name, payload] : cases) {
        SCOPED_TRACE(name);
        Request(payload, 9);
        // An empty queue together with one reply shows that the handler answered from within
        // Handle.
        EXPECT_TRUE(m_Queue.tasks.empty());
        const std::vector<Frame> frames = Take();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].service, H2H::ServiceId::Reply);
        EXPECT_EQ(frames[0].token, 9u);
        EXPECT_EQ(frames[0].payload, (Bytes{0}));
    }
}

TEST_F(DaemonSideTest, ARequestThatEndsEarlyIsDroppedUnanswered)
{
    Bytes append = RecordPayload(::Alarm::Function::AppendEntry, ::Alarm::Alarm(*m_Tags[1], 5, 2));
    // One byte is cut off the end, so 23 of the 24 bytes remain and the record cannot be read in
    // full.
    append.pop_back();
    // Each payload ends inside a different field. The mask in the third case announces more bytes
    // than the single one that follows, and the fourth ends within the length itself.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"append one byte short", append},
        {"mask longer than sent", {3, 5, 0, 1}},
        {"mask without length", {3, 1}},
        {"load without flag", {4}},
    };
    for (const auto& [name, payload] : cases) {
        SCOPED_TRACE(name);
        // The request is read completely before anything is queued, so a short one leaves neither
        // a task nor a reply behind.
        EXPECT_THROW(Request(payload), MarshallReadBufferUnderflow);
        EXPECT_TRUE(m_Queue.tasks.empty());
        EXPECT_TRUE(Take().empty());
    }
}

TEST_F(DaemonSideTest, AnAppendedConfirmationIsPushedToEveryPeerBeforeTheReply)
{
    SetTag(0, true);
    std::vector<Frame> frames = Take();
    ASSERT_EQ(frames.size(), 1u) << "the alarm's own record is pushed";
    EXPECT_EQ(frames[0].service, H2H::ServiceId::Alarms);
    // A push answers no request, so it goes out with the token that expects no reply.
    EXPECT_EQ(frames[0].token, H2H::NoReply);
    ASSERT_EQ(frames[0].payload.size(), 24u);
    EXPECT_EQ(frames[0].payload[0], ::Alarm::Function::AppendEntry);

    ::Alarm::Alarm confirmation;
    // Built from the newest record, one time unit later, the way a peer would ask for it.
    ASSERT_TRUE(::Alarm::MakeConfirmation(Newest(), Newest().GetTime() + 1, confirmation));
    const Bytes payload = RecordPayload(::Alarm::Function::AppendEntry, confirmation);
    Request(payload, 12);
    m_Queue.Run();
    frames = Take();
    // The order matters: the push is already on its way when the requester learns that its
    // confirmation was accepted.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].service, H2H::ServiceId::Alarms);
    // The pushed bytes equal the request's, so the daemon passes the record on unchanged, time
    // included.
    EXPECT_EQ(frames[0].payload, payload);
    EXPECT_EQ(frames[1].service, H2H::ServiceId::Reply);
    EXPECT_EQ(frames[1].token, 12u);
    EXPECT_EQ(frames[1].payload, (Bytes{1}));
    EXPECT_TRUE(Newest().IsConfirmed());

    // The same confirmation again adds nothing: refused, nothing pushed.
    Request(payload, 13);
    m_Queue.Run();
    frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, (Bytes{0}));
}

TEST_F(DaemonSideTest, TheHistoryIsAnsweredAsAListAndPushedWhole)
{
    SetTag(1, true);
    SetTag(2, true);
    // Drops the pushes caused by the two tags, so that the next Take holds the reply alone.
    Take();
    Request({::Alarm::Function::GetHistory, 0}, 5);
    m_Queue.Run();
    std::vector<Frame> frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].service, H2H::ServiceId::Reply);
    // One result byte, two bytes of count and two records of 23 bytes: 49 in total.
    ASSERT_EQ(frames[0].payload.size(), 3u + 2 * 23);
    EXPECT_EQ(frames[0].payload[0], 1);
    // Starts one byte in, because the result byte stands before the list and is not part of it.
    ReadStream stream(frames[0].payload.data() + 1, frames[0].payload.size() - 1);
    ::Alarm::PackedAlarmList list;
    ::Alarm::ReadWireList(stream, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(list[1].id, 2);

    // A clear empties the history of everything but the pending alarms and pushes what is left.
    Request({::Alarm::Function::ClearAllHistory, 0}, 6);
    m_Queue.Run();
    frames = Take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].service, H2H::ServiceId::Alarms);
    EXPECT_EQ(frames[0].payload[0], ::Alarm::Function::Container);
    EXPECT_EQ(frames[1].payload, (Bytes{1}));

    ::Alarm::RpcHalyard sender(m_Client, 0);
    // An empty history is a valid message and is sent as function 5 with a count of zero. A
    // receiver replaces its whole copy with it and so ends up empty.
    EXPECT_EQ(sender.SendContainer(::Alarm::AlarmContainer{}), ::Alarm::RpcHalyardAbs::Sent);
    frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, (Bytes{5, 0, 0}));
}

TEST_F(DaemonSideTest, ASendOverAGoneLinkFails)
{
    ::Alarm::RpcHalyard sender(std::make_shared<H2H::RpcClient>(std::weak_ptr<H2H::TransportAbs>{}),
                               0);
    // The client was made with an empty weak pointer, so there is no transport to lock, and entry,
    // container and reply each report the failure through their result instead of throwing.
    EXPECT_EQ(sender.SendEntry(::Alarm::Alarm(*m_Tags[1], 5, 2)), ::Alarm::RpcHalyardAbs::Failed);
    EXPECT_EQ(sender.SendContainer(::Alarm::AlarmContainer{}), ::Alarm::RpcHalyardAbs::Failed);
    EXPECT_EQ(sender.Reply(1, 2, 1), ::Alarm::RpcHalyardAbs::Failed);
}

// Records which reload the daemon's backend was asked for.
class LoadRecordingBackend final : public ::Alarm::ServiceBackend
{
public:
    using ServiceBackend::ServiceBackend;
    // Stands in for the real load: keeps the flag as the handler decoded it and reports success.
    bool LoadHistory(bool keepUnsaved) override
    {
        loads.push_back(keepUnsaved);
        return true;
    }
    std::vector<bool> loads;
};

TEST(DaemonLoadRequest, AnyNonzeroFlagKeepsTheUnsavedRecords)
{
    // Uses no fixture: the handler is built directly on the recording backend, so the flag can be
    // seen after decoding and before a real history acts on it.
    Halyard::Test::AlarmTags tags{4};
    auto transport = std::make_shared<Halyard::Test::FakeTransport>();
    auto client = std::make_shared<H2H::RpcClient>(transport);
    auto backend = std::make_shared<LoadRecordingBackend>(
        std::make_shared<::Alarm::History>(std::make_shared<::Alarm::FlashHistoryNull>(), 4, 10),
        nullptr, tags.Pool(), Halyard::Test::AlarmTags::FirstId, false, nullptr, nullptr);
    Queue queue;
    auto sender = std::make_shared<::Alarm::RpcHalyard>(client, Halyard::Test::AlarmTags::FirstId);
    ::Alarm::RpcServiceHandlerHalyard handler(backend, sender, Halyard::Test::AlarmTags::FirstId,
                                              &queue);
    // Covers zero, the usual one, and two other nonzero values including the largest a byte holds,
    // so a comparison with 1 alone would be noticed.
    for (std::uint8_t flag : {0, 1, 2, 255}) {
        const Bytes payload{::Alarm::Function::LoadHistory, flag};
        handler.Handle(0, 1, payload.data(), payload.size());
    }
    // Until here the four requests are only queued. They run in the order they came, which is why
    // the expected list can be compared position by position.
    queue.Run();
    EXPECT_EQ(backend->loads, (std::vector<bool>{false, true, true, true}));
}

// ---- The web-server process's side ----

class WebSideTest : public LinkFixture
{
protected:
    // The daemon's answer per function: the reply's payload, or silence.
    using Script = std::function<std::optional<Bytes>(const Frame&)>;

    WebSideTest()
    {
        Start();
        // Plays the daemon from inside the write: the frame is noted and the script's reply, if
        // there is one, is completed before the write returns. A request thus gets its answer
        // without a second thread.
        m_Transport->onWrite = [this](const Bytes& bytes) {
            const Frame frame = Parse(bytes);
            // Notes the function asked for; -1 marks a frame without payload, which has no
            // function byte to read.
            m_Requests.push_back(frame.payload.empty() ? -1 : frame.payload[0]);
            // Without a script nothing is completed, and the request runs into the client's
            // time-out of 50 ms.
            if (!m_Script) {
                return;
            }
            if (const std::optional<Bytes> reply = m_Script(frame)) {
                SafeInvoke([&] {
                    // Completed under the request's own token, since that is what the waiting call
                    // is found by.
                    m_Transport->completion.Handle(0, frame.token, reply->data(), reply->size());
                });
            }
        };
    }
    // The runtime outlives this fixture's queue and client, so it must let go of the service
    // first.
    ~WebSideTest() override { m_Runtime.SetAlarmSink(nullptr); }

    // The web-server process's service over a daemon whose history holds these records.
    ::Alarm::ServiceAbs& Connect(const std::vector<::Alarm::Alarm>& daemonHistory)
    {
        // The list is copied into the script, because the script is still called after this
        // function has returned.
        const Bytes list = ListPayload(1, Packed(daemonHistory));
        m_Script = [list](const Frame& frame) -> std::optional<Bytes> {
            if (frame.payload[0] == ::Alarm::Function::GetHistory) {
                return list;
            }
            // Every other request is answered with 1, meaning done. A test that needs refusals or
            // silence replaces the script after connecting.
            return Bytes{1};
        };
        ::Alarm::FactoryHWS factory(m_Client, &m_Queue);
        m_Runtime.SetAlarmSink(factory.Create(m_Runtime));
        // Forgets the fetch made while the service was created, so tests see only the requests of
        // their own operations.
        m_Requests.clear();
        return *m_Runtime.GetAlarmSink();
    }
    // To be called only after Connect: without an answer to the first fetch the service cannot be
    // made at all.
    void Silence() { m_Script = nullptr; }

    // Delivers a payload as the daemon's push. Looking the handler up with at() throws if no
    // service has registered one. A usable push is only queued, so the copy changes when the test
    // runs m_Queue.
    void Push(const Bytes& payload)
    {
        m_Transport->services.at(H2H::ServiceId::Alarms)
            ->Handle(H2H::ClientConnection, H2H::NoReply, payload.data(), payload.size());
    }
    ::Alarm::Alarm Came(std::uint32_t id, std::uint32_t time) { return {*m_Tags[id], time, 2}; }
    int Failures() const
    {
        int count = 0;
        for (const auto& message : m_Messages.All()) {
            count += message.text == ::Alarm::RequestFailedText ? 1 : 0;
        }
        return count;
    }

    Script m_Script;
    std::vector<int> m_Requests;
};

TEST_F(WebSideTest, TheCopyStartsAsTheDaemonsHistoryWithoutRecordsItCannotShow)
{
    ::Alarm::Alarm undefined = Came(1, 150);
    ::Alarm::PackedAlarmList list = Packed({Came(0, 100), undefined, Came(2, 200)});
    // Changed in the packed form, because a record made from a tag carries that tag's defined id.
    // Of the three records the first and the last remain, and one is reported as skipped.
    list[1].id = 40;
    m_Script = [&](const Frame&) -> std::optional<Bytes> { return ListPayload(1, list); };
    Halyard::Test::LogCapture capture;
    // The log is captured only while the service is made, which is when the fetched list is
    // filtered.
    OpenLogOutput(capture.FileName());
    ::Alarm::FactoryHWS factory(m_Client, &m_Queue);
    m_Runtime.SetAlarmSink(factory.Create(m_Runtime));
    CloseLogOutput();
    EXPECT_EQ(Records(), (Strings{"0:1", "2:1"}));
    EXPECT_NE(capture.Text().find("[Alarm]: HWS: 1 alarm records without definition skipped\n"),
              std::string::npos)
        << capture.Text();
    EXPECT_EQ(m_Requests, (std::vector<int>{::Alarm::Function::GetHistory}));
}

TEST_F(WebSideTest, NoHistoryFromTheDaemonEndsTheStart)
{
    // Three ways for the fetch to fail: a result of 0, no reply at all, and a result of 1 with a
    // list that announces two records and holds none. They all have to end in the same exception.
    const std::vector<std::pair<const char*, Script>> cases = {
        {"refused",
         [](const Frame&) -> std::optional<Bytes> {
             return Bytes{0, 0, 0};
         }},
        {"silent", nullptr},
        {"list ends early",
         [](const Frame&) -> std::optional<Bytes> {
             return Bytes{1, 2, 0};
         }},
    };
    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        m_Script = script;
        ::Alarm::FactoryHWS factory(m_Client, &m_Queue);
        try {
            factory.Create(m_Runtime);
            ADD_FAILURE() << "the service was made";
        } catch (const ::Alarm::GettingHistoryFailed& error) {
            EXPECT_STREQ(error.what(), "Getting the history from server failed");
        }
        // The handler is registered before the fetch, so a failed start has to take it out again;
        // otherwise a later push would still be handed to it.
        EXPECT_EQ(m_Transport->services.count(H2H::ServiceId::Alarms), 0u)
            << "the push handler went with the service";
    }
}

TEST_F(WebSideTest, TheCopyChangesOnlyWithTheDaemonsPushes)
{
    ::Alarm::ServiceAbs& service = Connect({Came(0, 100)});
    const std::size_t entries = AlarmEntries().size();
    // Sends two requests in turn: the confirmation, then, because that was answered with 1, the
    // update of the status tags.
    service.Confirm(*service.Begin());
    // Answered 1: the confirmation is in the event log, and asked for the status tags.
    EXPECT_EQ(m_Requests, (std::vector<int>{::Alarm::Function::AppendEntry,
                                            ::Alarm::Function::UpdateStatusTags}));
    EXPECT_EQ(AlarmEntries().size(), entries + 1);
    EXPECT_EQ(Records(), (Strings{"0:1"})) << "not before the daemon's push";

    ::Alarm::Alarm confirmation;
    // The daemon's record is built here by hand, at 101, just after the alarm's own 100. The copy
    // takes this one, as the scripted daemon does not push by itself.
    ASSERT_TRUE(::Alarm::MakeConfirmation(*service.Begin(), 101, confirmation));
    Push(RecordPayload(::Alarm::Function::AppendEntry, confirmation));
    EXPECT_EQ(Records(), (Strings{"0:1"})) << "applied on the GUI thread";
    m_Queue.Run();
    EXPECT_TRUE(Newest().IsConfirmed());
    EXPECT_EQ(service.GetCount(), 2u);

    // The whole history replaces the copy.
    Push(ListPayload(::Alarm::Function::Container, Packed({Came(3, 300), Came(4, 400)})));
    m_Queue.Run();
    // Nothing of the earlier copy is left, neither alarm 0 nor its confirmation.
    EXPECT_EQ(Records(), (Strings{"3:1", "4:1"}));
    EXPECT_EQ(Failures(), 0);
}

TEST_F(WebSideTest, PushesItCannotUseAreLoggedAndLeaveTheCopyAsItWas)
{
    Connect({Came(0, 100)});
    Halyard::Test::LogCapture capture;
    OpenLogOutput(capture.FileName());
    // A repeat of the newest record of its alarm.
    Push(RecordPayload(::Alarm::Function::AppendEntry, Came(0, 100)));
    // This push is well formed, so it is queued and fails only when applied to the copy. The ones
    // below are turned down while being read and never reach the queue.
    m_Queue.Run();
    Bytes undefined = RecordPayload(::Alarm::Function::AppendEntry, Came(1, 100));
    // Offset 12 within the record, after the function byte, is the id; 40 has no definition.
    undefined[1 + 12] = 40;
    Push(undefined);
    Push({3, 0});
    EXPECT_TRUE(m_Queue.tasks.empty());
    Bytes shortList = ListPayload(::Alarm::Function::Container, Packed({Came(2, 1), Came(3, 1)}));
    // The count still says two records, but the last byte of the second is missing. The exception
    // comes before anything is queued, so the first record is not applied either.
    shortList.pop_back();
    EXPECT_THROW(Push(shortList), MarshallReadBufferUnderflow);
    EXPECT_THROW(Push({0, 1, 2}), MarshallReadBufferUnderflow);
    EXPECT_TRUE(m_Queue.tasks.empty());
    CloseLogOutput();
    EXPECT_EQ(Records(), (Strings{"0:1"}));
    for (const char* line : {"[Alarm]: HWS: Handle AppendEntry failed\n",
                             "[Alarm]: HWS: AppendEntry: message unpacking failed\n",
                             "[Alarm]: HWS: received not supported function 3\n"}) {
        EXPECT_NE(capture.Text().find(line), std::string::npos) << line << capture.Text();
    }
}

TEST_F(WebSideTest, ARecordPushedWhileTheHistoryIsFetchedShowsOnce)
{
    const ::Alarm::Alarm record = Came(2, 500);
    // Runs inside the write of the fetch, while the service is still being made. The push finds a
    // handler only because that is registered before the history is asked for.
    m_Script = [&](const Frame&) -> std::optional<Bytes> {
        // The daemon's push goes out before its reply to the fetch, which holds it already.
        Push(RecordPayload(::Alarm::Function::AppendEntry, record));
        return ListPayload(1, Packed({Came(1, 400), record}));
    };
    ::Alarm::FactoryHWS factory(m_Client, &m_Queue);
    m_Runtime.SetAlarmSink(factory.Create(m_Runtime));
    // The push waits in the queue while the fetched list becomes the copy.
    EXPECT_EQ(m_Queue.tasks.size(), 1u);
    // Now the push is applied to a copy that already ends with the same record, and is dropped as
    // a repeat. Were it not, alarm 2 would be listed twice.
    m_Queue.Run();
    EXPECT_EQ(Records(), (Strings{"1:1", "2:1"}));
}

TEST_F(WebSideTest, ASilentDaemonFailsEachOperationOnceAndAsksNothingMore)
{
    // Active alarms may be confirmed: three confirmable records.
    m_Runtime.SetConfirmActiveAlarms(true);
    ::Alarm::ServiceAbs& service = Connect({Came(0, 100), Came(2, 200), Came(4, 300)});
    const std::size_t entries = AlarmEntries().size();
    // Only now, since making the service needs an answer to its fetch.
    Silence();
    struct Case
    {
        const char* name;
        std::function<void()> operation;
        std::vector<int> requests;
    };
    // The expected requests show where an operation gave up. ConfirmAll has three records to
    // confirm but sends one AppendEntry, and a single Confirm does not go on to the status tags.
    const std::vector<Case> cases = {
        {"load: no status-tag request",
         [&] { EXPECT_FALSE(service.LoadHistory(false)); },
         {::Alarm::Function::LoadHistory}},
        {"confirm all: stops after the first",
         [&] { service.ConfirmAll(false); },
         {::Alarm::Function::AppendEntry}},
        {"confirm one: no status-tag request",
         [&] { service.Confirm(*service.Begin()); },
         {::Alarm::Function::AppendEntry}},
        {"clear all", [&] { service.ClearAllHistory(); }, {::Alarm::Function::ClearAllHistory}},
        {"clear system",
         [&] { service.ClearSystemHistory(); },
         {::Alarm::Function::ClearSystemHistory}},
        {"clear in mask",
         [&] { EXPECT_FALSE(service.ClearHistoryInMask({0xFF})); },
         {::Alarm::Function::ClearHistoryInMask}},
        {"status tags", [&] { service.UpdateStatusTags(); }, {::Alarm::Function::UpdateStatusTags}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and messages are cleared for each case, while the event log and the copy are
        // compared once after the last, since none of the operations may have touched them.
        m_Requests.clear();
        m_Messages.Clear();
        c.operation();
        EXPECT_EQ(m_Requests, c.requests);
        EXPECT_EQ(Failures(), 1);
    }
    EXPECT_EQ(AlarmEntries().size(), entries) << "nothing that did not happen is logged";
    EXPECT_EQ(service.GetCount(), 3u);
}

TEST_F(WebSideTest, ClearsAreLoggedAfterTheDaemonSaidItClearedAndRefusalsAreNoFailures)
{
    ::Alarm::ServiceAbs& service = Connect({Came(0, 100)});
    std::size_t entries = AlarmEntries().size();
    service.ClearAllHistory();
    service.ClearSystemHistory();
    // One entry for each of the two clears, written because the daemon answered 1.
    EXPECT_EQ(AlarmEntries().size(), entries + 2);

    // From here on the daemon refuses everything, which is an answer and not silence.
    m_Script = [](const Frame&) -> std::optional<Bytes> { return Bytes{0}; };
    entries = AlarmEntries().size();
    service.ClearAllHistory();
    service.Confirm(*service.Begin());
    // A refused load returns false just as a timed-out one does; the difference lies in the
    // message, which is shown only when no answer came.
    EXPECT_FALSE(service.LoadHistory(true));
    EXPECT_EQ(AlarmEntries().size(), entries);
    EXPECT_EQ(Failures(), 0) << "the daemon answered";
}

} // namespace
} // namespace AlarmServiceTest
