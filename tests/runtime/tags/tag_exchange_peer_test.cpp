// The tag exchange over the real link on loopback: a daemon side and web-server sides in this
// process, each with a value pool of its own that holds the same tags under the same ids.
#include <tags/AssignAndSyncWrite.h>
#include <tags/AssignAndSyncWriteHWS.h>
#include <tags/DurationValue.h>
#include <tags/NotShared.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/Subscriptions.h>
#include <tags/TagExchange.h>
#include <tags/TagUsageRegistry.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManagerImpl.h>
#include <tags/ValuePublishing.h>

#include <h2h/Module.h>
#include <services/LogSetup.h>
#include <services/RuntimeExceptions.h>
#include <services/TaskQueue.h>

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/LogCapture.h>
#include <support/ModbusPeer.h>
#include <support/PlcAccessPeerLink.h>
#include <support/SharedTagProject.h>
#include <support/SystemMessageRecorder.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tag;
using namespace Tag::Rpc;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

using namespace Halyard::Test::SharedTags;
constexpr std::uint32_t SharedInt16 = Int16;
constexpr std::uint32_t SharedInt32 = Int32;
constexpr std::uint32_t SharedBool = Bool;
constexpr std::uint32_t SharedText = Text;
constexpr std::uint32_t SharedDuration = Duration;

std::unique_ptr<ValueManagerImpl> MakePool()
{
    auto pool = std::make_unique<ValueManagerImpl>();
    AddTo(*pool);
    return pool;
}

// What a handler or a publisher saw, on whichever thread it ran.
template <typename T> class Recorded
{
public:
    void Add(T item)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Items.push_back(std::move(item));
    }
    std::vector<T> All()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Items;
    }

private:
    std::mutex m_Lock;
    std::vector<T> m_Items;
};

// A service that records what reaches it: what the daemon forwards, seen from a raw client.
class Inbox final : public H2H::ServiceHandlerAbs
{
public:
    void Handle(int, H2H::Token, const std::uint8_t* payload, std::size_t length) override
    {
        m_Got.Add(Bytes(payload, payload + length));
    }
    std::vector<Bytes> Got() { return m_Got.All(); }

private:
    Recorded<Bytes> m_Got;
};

struct DaemonSide
{
    explicit DaemonSide(std::shared_ptr<UserLoggerAbs> logger = nullptr)
    {
        link->GetRpcClient()->RegisterServiceHandler(
            H2H::ServiceId::TagExchange,
            std::make_shared<ServiceHandlerHalyard>(server, std::make_shared<Subscriber>(mapper),
                                                    std::make_shared<AssignAndSyncWriteHalyard>(),
                                                    std::move(logger)));
        SetUpDaemonPublishing(SharedData(AllData(*pool), *mapper), server, observer);
    }
    ~DaemonSide() { link->GetRpcClient()->UnregisterServiceHandler(H2H::ServiceId::TagExchange); }

    Value& At(std::uint32_t id) { return *pool->Find(id); }

    // The link's thread ends before the values and their observer go.
    std::unique_ptr<ValueManagerImpl> pool = MakePool();
    ValueChangeObserver observer;
    std::shared_ptr<H2H::ModuleHalyardDaemon> link =
        std::make_shared<H2H::ModuleHalyardDaemon>(0, H2H::LinkSettings{});
    std::shared_ptr<IDMapper> mapper = std::make_shared<IDMapper>(pool.get());
    std::shared_ptr<Server> server = std::make_shared<Server>(link->GetRpcClient(), mapper);
};

struct PeerSide
{
    explicit PeerSide(DaemonSide& daemon, bool setUp = true,
                      std::shared_ptr<UserLoggerAbs> logger = nullptr)
        : link(Connect(daemon)), client(std::make_shared<Client>(link->GetRpcClient(), mapper)),
          syncWrite(std::make_shared<AssignAndSyncWriteHWS>(client))
    {
        link->GetRpcClient()->RegisterServiceHandler(
            H2H::ServiceId::TagExchange,
            std::make_shared<ServiceHandlerHWS>(client, syncWrite, std::move(logger)));
        if (setUp) {
            SetUpHWSPublishing(SharedData(AllData(*pool), *mapper), client, observer);
        }
    }

    static std::shared_ptr<H2H::ModuleHWS> Connect(DaemonSide& daemon)
    {
        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        daemon.link->AddPeer(credentials.id, credentials.secret);
        return std::make_shared<H2H::ModuleHWS>(daemon.link->GetPort(), credentials,
                                                H2H::LinkSettings{});
    }

    Value& At(std::uint32_t id) { return *pool->Find(id); }

    // A payload of service 2 with a reply expected: (result, reply byte).
    std::pair<int, int> Call(const Bytes& payload)
    {
        std::uint8_t reply = 0xEE;
        const int result = link->GetRpcClient()->Call(
            H2H::ServiceId::TagExchange, payload.size(),
            [&](H2H::detail::WriteStream& stream) {
                H2H::detail::MarshallWriteBytes(stream, payload.data(),
                                                payload.data() + payload.size());
            },
            [&](H2H::detail::ReadStream& stream) {
                H2H::detail::MarshallReadUInt8(stream, reply);
            });
        return {result, reply};
    }

    std::unique_ptr<ValueManagerImpl> pool = MakePool();
    std::shared_ptr<IDMapper> mapper = std::make_shared<IDMapper>(pool.get());
    ValueChangeObserver observer;
    std::shared_ptr<H2H::ModuleHWS> link;
    std::shared_ptr<Client> client;
    std::shared_ptr<AssignAndSyncWriteHWS> syncWrite;
};

// A raw client of the daemon that records the messages of service 2 it is sent.
struct Watcher
{
    // Ready once the daemon has proved itself to the watcher, which it does after it took the
    // watcher's connection among those it publishes to: a change published before that, which a
    // loaded machine makes likely, would not reach the watcher.
    explicit Watcher(DaemonSide& daemon) : side(daemon, false)
    {
        side.link->GetRpcClient()->RegisterServiceHandler(H2H::ServiceId::TagExchange, inbox);
        auto accepted = std::make_shared<std::atomic<bool>>(false);
        side.link->GetRpcClient()->GetIO().lock()->AddConnectHandler(
            [accepted](int) { accepted->store(true); });
        side.client->Start();
        EXPECT_TRUE(Halyard::Test::WaitFor([&] { return accepted->load(); }, 20s))
            << "the daemon never accepted the watcher";
    }

    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    PeerSide side;
};

Bytes Le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// A values message payload: function 0, then the entries.
Bytes ValuesPayload(const std::vector<std::pair<std::uint32_t, Bytes>>& entries)
{
    Bytes payload{0, static_cast<std::uint8_t>(entries.size()), 0};
    for (const auto& [id, bytes] : entries) {
        const Bytes idBytes = Le32(id);
        payload.insert(payload.end(), idBytes.begin(), idBytes.end());
        payload.push_back(static_cast<std::uint8_t>(bytes.size()));
        payload.push_back(0);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    }
    return payload;
}

// Runs the GUI thread's tasks (the publishing) until the condition holds.
template <typename Condition> bool PumpUntil(Condition condition)
{
    return Halyard::Test::WaitFor(
        [&] {
            Tiller::Utility::TaskQueue::Instance().Run();
            return condition();
        },
        20s);
}

std::size_t CountOf(const Halyard::Test::SystemMessageRecorder& messages, const std::string& text)
{
    std::size_t count = 0;
    for (const auto& message : messages.All()) {
        count += message.text == text ? 1 : 0;
    }
    return count;
}

class TagExchange : public testing::Test
{
protected:
    void TearDown() override { Tiller::Utility::TaskQueue::Instance().Run(); }

    Halyard::Test::SystemMessageRecorder messages;
};

TEST_F(TagExchange, TheStartUpReadTakesTheDaemonsSharedValues)
{
    DaemonSide daemon;
    daemon.At(SharedInt16).Set(std::int16_t{0x1234});
    daemon.At(SharedText).Set(std::string("abc"));
    daemon.At(SharedDuration).Set(std::int64_t{1230});
    daemon.At(LocalInt16).Set(std::int16_t{99});
    PeerSide peer(daemon);
    EXPECT_EQ(peer.At(SharedInt16).AsInt16(), 0x1234);
    EXPECT_EQ(peer.At(SharedText).ToText(), "abc");
    EXPECT_EQ(peer.At(SharedDuration).AsInt64(), 1230);
    // A local tag stays the process's own.
    EXPECT_EQ(peer.At(LocalInt16).AsInt16(), 0);
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(TagExchange, AReadIsAnsweredInRequestOrderAndAnUnknownIdLeavesItsValueAlone)
{
    DaemonSide daemon;
    PeerSide peer(daemon);
    daemon.At(SharedInt32).Set(std::int32_t{-2});
    daemon.At(SharedBool).Set(true);
    peer.At(SharedInt16).Set(std::int16_t{5});

    // An id that the daemon does not have gets an entry of no bytes, which changes nothing.
    ValueManagerImpl other;
    other.AddBucket(Unknown, 1);
    auto* kept = new NumericValueImpl<short>(7);
    other.SetValue(Unknown, Value::OwnedPtr(kept));
    Client stranger(peer.link->GetRpcClient(), std::make_shared<IDMapper>(&other));
    EXPECT_TRUE(stranger.ReadValues({kept->GetData()}));
    EXPECT_EQ(kept->AsInt16(), 7);

    EXPECT_TRUE(
        peer.client->ReadValues({peer.At(SharedBool).GetData(), peer.At(SharedInt32).GetData(),
                                 peer.At(SharedInt16).GetData()}));
    EXPECT_TRUE(peer.At(SharedBool).AsBool());
    EXPECT_EQ(peer.At(SharedInt32).AsInt32(), -2);
    EXPECT_EQ(peer.At(SharedInt16).AsInt16(), 0);
    EXPECT_TRUE(messages.All().empty());
}

// A daemon that answers every read with the same reply payload.
class CannedReads final : public H2H::ServiceHandlerAbs
{
public:
    CannedReads(std::shared_ptr<H2H::RpcClient> link, Bytes reply)
        : m_Link(std::move(link)), m_Reply(std::move(reply))
    {}
    void Handle(int connectionId, H2H::Token token, const std::uint8_t*, std::size_t) override
    {
        m_Link->MarshalAndSendTo(connectionId, H2H::ServiceId::Reply, token, m_Reply.size(),
                                 [&](H2H::detail::WriteStream& stream) {
                                     H2H::detail::MarshallWriteBytes(
                                         stream, m_Reply.data(), m_Reply.data() + m_Reply.size());
                                 });
    }

private:
    std::shared_ptr<H2H::RpcClient> m_Link;
    Bytes m_Reply;
};

TEST_F(TagExchange, AReadAnswerThatDoesNotMatchTheRequestIsRefusedWhole)
{
    struct Case
    {
        const char* name;
        Bytes reply;
    };
    const Bytes two = ValuesPayload({{SharedInt16, {5, 0}}, {SharedInt32, {6, 0, 0, 0}}});
    const Bytes three =
        ValuesPayload({{SharedInt16, {5, 0}}, {SharedInt32, {6, 0, 0, 0}}, {SharedBool, {1}}});
    const auto answer = [](std::uint8_t second, const Bytes& list) {
        Bytes reply{1, second};
        reply.insert(reply.end(), list.begin() + 1, list.end());
        return reply;
    };
    Bytes truncated = answer(1, three);
    truncated.pop_back();
    const std::vector<Case> cases = {
        {"two entries for three ids", answer(1, two)},
        {"second byte 0", answer(0, three)},
        {"truncated", truncated},
    };
    for (const Case& c : cases) {
        DaemonSide daemon;
        daemon.link->GetRpcClient()->RegisterServiceHandler(
            H2H::ServiceId::TagExchange,
            std::make_shared<CannedReads>(daemon.link->GetRpcClient(), c.reply));
        PeerSide peer(daemon, false);
        peer.client->Start();
        EXPECT_FALSE(
            peer.client->ReadValues({peer.At(SharedInt16).GetData(), peer.At(SharedInt32).GetData(),
                                     peer.At(SharedBool).GetData()}))
            << c.name;
        EXPECT_EQ(peer.At(SharedInt16).AsInt16(), 0) << c.name;
        EXPECT_EQ(peer.At(SharedInt32).AsInt32(), 0) << c.name;
        EXPECT_FALSE(peer.At(SharedBool).AsBool()) << c.name;
    }
    // The matching answer applies.
    DaemonSide daemon;
    daemon.link->GetRpcClient()->RegisterServiceHandler(
        H2H::ServiceId::TagExchange,
        std::make_shared<CannedReads>(daemon.link->GetRpcClient(), answer(1, three)));
    PeerSide peer(daemon, false);
    peer.client->Start();
    EXPECT_TRUE(
        peer.client->ReadValues({peer.At(SharedInt16).GetData(), peer.At(SharedInt32).GetData(),
                                 peer.At(SharedBool).GetData()}));
    EXPECT_EQ(peer.At(SharedInt32).AsInt32(), 6);
    EXPECT_TRUE(peer.At(SharedBool).AsBool());
}

TEST_F(TagExchange, AValuesMessageReachesTheDaemonAndEveryOtherPeerButNotItsSender)
{
    DaemonSide daemon;
    PeerSide sender(daemon);
    PeerSide other(daemon);
    Watcher watcher(daemon);
    const std::shared_ptr<Inbox>& inbox = watcher.inbox;

    const Bytes payload = ValuesPayload({{SharedInt16, {0x34, 0x12}}, {SharedBool, {1}}});
    EXPECT_EQ(sender.Call(payload), std::make_pair(0, 1));
    EXPECT_EQ(daemon.At(SharedInt16).AsInt16(), 0x1234);
    ASSERT_TRUE(PumpUntil([&] { return other.At(SharedInt16).AsInt16() == 0x1234; }));
    EXPECT_TRUE(other.At(SharedBool).AsBool());
    ASSERT_TRUE(PumpUntil([&] { return !inbox->Got().empty(); }));
    // Forwarded as it came: nothing published twice by the daemon's own observer.
    EXPECT_EQ(inbox->Got(), std::vector<Bytes>{payload});
    // The sender changes nothing of its own: the value never came back to it.
    EXPECT_EQ(sender.At(SharedInt16).AsInt16(), 0);
}

TEST_F(TagExchange, RefusedEntriesAreSkippedAndOnlyTheAppliedOnesForwarded)
{
    DaemonSide daemon;
    PeerSide sender(daemon);
    Watcher watcher(daemon);
    const std::shared_ptr<Inbox>& inbox = watcher.inbox;

    // A local tag, an unknown id, a short and a long entry around two that fit.
    EXPECT_EQ(sender.Call(ValuesPayload({{LocalInt16, {9, 0}},
                                         {Unknown, {1}},
                                         {SharedInt32, {1, 2}},
                                         {SharedInt16, {7, 0}},
                                         {SharedBool, {1, 0}},
                                         {SharedText, {'o', 'k'}}})),
              std::make_pair(0, 1));
    EXPECT_EQ(daemon.At(LocalInt16).AsInt16(), 0);
    EXPECT_EQ(daemon.At(SharedInt32).AsInt32(), 0) << "a short entry is never taken for 0";
    EXPECT_FALSE(daemon.At(SharedBool).AsBool());
    EXPECT_EQ(daemon.At(SharedInt16).AsInt16(), 7);
    EXPECT_EQ(daemon.At(SharedText).ToText(), "ok");
    ASSERT_TRUE(PumpUntil([&] { return !inbox->Got().empty(); }));
    EXPECT_EQ(inbox->Got(),
              std::vector<Bytes>{ValuesPayload({{SharedInt16, {7, 0}}, {SharedText, {'o', 'k'}}})});
    EXPECT_EQ(CountOf(messages, CannotEvaluateTagId), 1u);
    EXPECT_EQ(CountOf(messages, "tags: value of 2 bytes does not fit tag 1"), 1u);

    // Nothing applied: nothing forwarded. The next message shows that none was sent before it.
    EXPECT_EQ(sender.Call(ValuesPayload({{LocalInt16, {1, 0}}})), std::make_pair(0, 1));
    EXPECT_EQ(sender.Call(ValuesPayload({{SharedInt16, {8, 0}}})), std::make_pair(0, 1));
    ASSERT_TRUE(PumpUntil([&] { return inbox->Got().size() >= 2; }));
    EXPECT_EQ(inbox->Got().back(), ValuesPayload({{SharedInt16, {8, 0}}}));
}

TEST_F(TagExchange, RequestsOfOtherKindsAreAnsweredAsDecided)
{
    DaemonSide daemon;
    PeerSide peer(daemon);
    struct Case
    {
        const char* name;
        Bytes payload;
        std::pair<int, int> answer;
    };
    const std::vector<Case> cases = {
        {"function 7", {7}, {0, 0}},
        {"subscribe with an unknown id", {2, 1, 0, Unknown, 0, 0, 0}, {0, 1}},
        {"unsubscribe of a tag nobody used", {3, 1, 0, SharedInt16, 0, 0, 0}, {0, 1}},
        {"assign text to a local tag", {4, LocalInt16, 0, 0, 0, 1, 0, '5'}, {0, 0}},
        {"assign text to an unknown id", {4, Unknown, 0, 0, 0, 1, 0, '5'}, {0, 0}},
        // The link reports the short payload; the sender learns at once.
        {"truncated values", {0, 2, 0, SharedInt16, 0, 0, 0, 2, 0, 1}, {0, 0}},
        {"absurd count", {0, 0xFF, 0xFF}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(peer.Call(c.payload), c.answer) << c.name;
    }
    EXPECT_EQ(daemon.At(SharedInt16).AsInt16(), 0);
    EXPECT_EQ(daemon.At(LocalInt16).AsInt16(), 0);
    // Reported by the link, which goes on: the next message is handled.
    EXPECT_EQ(CountOf(messages, "H2H: Demarshalling: buffer underflow in reading from stream, "
                                "i.e. too less data"),
              2u);
    EXPECT_EQ(peer.Call(ValuesPayload({{SharedInt16, {3, 0}}})), std::make_pair(0, 1));
    EXPECT_EQ(daemon.At(SharedInt16).AsInt16(), 3);
}

TEST_F(TagExchange, APeerAnswersOnlyTheAssignResultAndNeverAValuesMessage)
{
    DaemonSide daemon;
    PeerSide peer(daemon);
    ASSERT_TRUE(
        Halyard::Test::WaitFor([&] { return daemon.link->GetTransport() != nullptr; }, 10s));
    // The daemon's side of the connection is its only one.
    std::uint8_t reply = 0xEE;
    const auto call = [&](const Bytes& payload) {
        reply = 0xEE;
        return daemon.link->GetRpcClient()->CallTo(
            0, H2H::ServiceId::TagExchange, payload.size(),
            [&](H2H::detail::WriteStream& stream) {
                H2H::detail::MarshallWriteBytes(stream, payload.data(),
                                                payload.data() + payload.size());
            },
            [&](H2H::detail::ReadStream& stream) {
                H2H::detail::MarshallReadUInt8(stream, reply);
            });
    };
    daemon.link->SetRpcResponseTimeout(300);
    EXPECT_EQ(call({7}), H2H::RpcClient::Sent);
    EXPECT_EQ(reply, 0);
    // A late assign result (nobody waits) is answered 0.
    EXPECT_EQ(call({5, 1, 0, 0, 0, 0}), H2H::RpcClient::Sent);
    EXPECT_EQ(reply, 0);
    EXPECT_EQ(call(ValuesPayload({{SharedInt16, {4, 0}}})), H2H::RpcClient::TimedOut);
    EXPECT_EQ(peer.At(SharedInt16).AsInt16(), 4);
}

TEST_F(TagExchange, ChangesArePublishedOnceBatchedAndNeverForLocalTags)
{
    DaemonSide daemon;
    PeerSide peer(daemon);
    PeerSide other(daemon);

    // A change in one peer reaches the daemon and the other peer.
    peer.At(SharedInt32).Set(std::int32_t{41});
    ASSERT_TRUE(PumpUntil([&] { return other.At(SharedInt32).AsInt32() == 41; }));
    EXPECT_EQ(daemon.At(SharedInt32).AsInt32(), 41);

    // A local tag is never sent.
    daemon.At(LocalInt16).Set(std::int16_t{12});
    daemon.At(SharedInt16).Set(std::int16_t{13});
    ASSERT_TRUE(PumpUntil([&] { return peer.At(SharedInt16).AsInt16() == 13; }));
    EXPECT_EQ(peer.At(LocalInt16).AsInt16(), 0);
}

TEST_F(TagExchange, ChangesBetweenSuspendAndResumeGoOutAsOneMessage)
{
    DaemonSide daemon;
    PeerSide peer(daemon);
    Watcher watcher(daemon);
    const std::shared_ptr<Inbox>& inbox = watcher.inbox;

    // An empty values message is valid: 12 header bytes, the function id and the count.
    EXPECT_TRUE(daemon.server->Publish({}));
    ASSERT_TRUE(PumpUntil([&] { return !inbox->Got().empty(); }));
    EXPECT_EQ(inbox->Got(), (std::vector<Bytes>{Bytes{0, 0, 0}}));

    auto& observed = dynamic_cast<NumericValueImpl<short>&>(daemon.At(SharedInt16));
    observed.GetObservedData().SuspendRefresh();
    for (std::int16_t v : {1, 2, 3}) {
        daemon.At(SharedInt16).Set(v);
    }
    Tiller::Utility::TaskQueue::Instance().Run();
    observed.GetObservedData().ResumeRefresh();
    ASSERT_TRUE(PumpUntil([&] { return inbox->Got().size() >= 2; }));
    // One entry per change, each with the value as it is when the message goes out.
    EXPECT_EQ(inbox->Got().back(),
              ValuesPayload({{SharedInt16, {3, 0}}, {SharedInt16, {3, 0}}, {SharedInt16, {3, 0}}}));
    EXPECT_EQ(inbox->Got().size(), 2u);
}

class CountingPublisher final : public PublisherAbs
{
public:
    std::uint32_t GetLinkThreadId() const override { return 0; }
    void Publish(DataSpan data) override { published.push_back(data.size()); }
    std::vector<std::size_t> published;
};

TEST_F(TagExchange, NothingIsPublishedBeforeTheSetUp)
{
    ValueChangeObserver observer;
    auto pool = MakePool();
    auto& observed = dynamic_cast<NumericValueImpl<short>&>(*pool->Find(SharedInt16));
    observed.GetObservedData().AddObserver(OwnedPtr<DataObserverAbs>::Borrow(&observer));
    observed.Set(std::int16_t{3});
    EXPECT_EQ(observer.GetLinkThreadId(), 0u);

    // The change before the model came left nothing behind to publish.
    auto publisher = std::make_shared<CountingPublisher>();
    observer.SetModel(std::make_shared<ValueChangeObserver::Model>(publisher));
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_TRUE(publisher->published.empty());
    observed.Set(std::int16_t{4});
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(publisher->published, std::vector<std::size_t>{1});
    observed.GetObservedData().RemoveObserver(&observer);
}

// Each message's data objects, in the order they were published; the first failures throw.
class RecordingPublisher final : public PublisherAbs
{
public:
    std::uint32_t GetLinkThreadId() const override { return 0; }
    void Publish(DataSpan data) override
    {
        if (failures > 0) {
            --failures;
            throw std::runtime_error("link gone");
        }
        messages.Add(DataList(data.begin(), data.end()));
    }
    Recorded<DataList> messages;
    std::atomic<int> failures{0};
};

TEST_F(TagExchange, AChangeOnTheGuiThreadWaitsBehindTheChangesAlreadyWaiting)
{
    auto pool = MakePool();
    ValueChangeObserver observer;
    auto publisher = std::make_shared<RecordingPublisher>();
    observer.SetModel(std::make_shared<ValueChangeObserver::Model>(publisher));
    DataModel::DataAbs* first = pool->Find(SharedInt16)->GetData();
    DataModel::DataAbs* second = pool->Find(SharedInt32)->GetData();
    AttachBorrowedObserver(first, &observer);
    AttachBorrowedObserver(second, &observer);

    // The queue's first turn makes this the GUI thread; from then on its changes go out at once.
    std::thread([&] { pool->Find(SharedInt16)->Set(std::int16_t{1}); }).join();
    Tiller::Utility::TaskQueue::Instance().Run();
    pool->Find(SharedInt32)->Set(std::int32_t{2});
    EXPECT_EQ(publisher->messages.All(), (std::vector<DataList>{{first}, {second}}));

    // A change from another thread is waiting: the GUI thread's own comes after it.
    std::thread([&] { pool->Find(SharedInt16)->Set(std::int16_t{3}); }).join();
    pool->Find(SharedInt32)->Set(std::int32_t{4});
    EXPECT_EQ(publisher->messages.All().size(), 2u);
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(publisher->messages.All(),
              (std::vector<DataList>{{first}, {second}, {first}, {second}}));
    DetachObserver(first, &observer);
    DetachObserver(second, &observer);
}

TEST_F(TagExchange, AFailedPublishingNeitherReachesTheSetterNorStopsThePublishing)
{
    auto pool = MakePool();
    ValueChangeObserver observer;
    auto publisher = std::make_shared<RecordingPublisher>();
    observer.SetModel(std::make_shared<ValueChangeObserver::Model>(publisher));
    Value& value = *pool->Find(SharedInt16);
    AttachBorrowedObserver(value.GetData(), &observer);
    std::thread([&] { value.Set(std::int16_t{1}); }).join();
    Tiller::Utility::TaskQueue::Instance().Run();
    ASSERT_EQ(publisher->messages.All().size(), 1u);

    // Sent at once on this thread: the failure stays with the link (a throw into the setter
    // fails the test), the value is set and the failed message is not counted.
    publisher->failures = 1;
    value.Set(std::int16_t{2});
    EXPECT_EQ(value.AsInt16(), 2);
    EXPECT_EQ(publisher->messages.All().size(), 1u);
    value.Set(std::int16_t{3});
    EXPECT_EQ(publisher->messages.All().size(), 2u);

    // Through the task: the failure leaves the queue's turn, the drain's other messages go out.
    publisher->failures = 1;
    std::thread([&] {
        value.Set(std::int16_t{4});
        value.Set(std::int16_t{5});
    }).join();
    EXPECT_THROW(Tiller::Utility::TaskQueue::Instance().Run(), std::runtime_error);
    EXPECT_EQ(publisher->messages.All().size(), 3u);
    value.Set(std::int16_t{6});
    EXPECT_EQ(publisher->messages.All().size(), 4u);
    DetachObserver(value.GetData(), &observer);
}

// The entries of a values message payload: (id, bytes).
std::vector<std::pair<std::uint32_t, Bytes>> EntriesOf(const Bytes& payload)
{
    std::vector<std::pair<std::uint32_t, Bytes>> entries;
    H2H::detail::ReadStream stream(payload.data() + 1, payload.size() - 1);
    for (const ValueEntry& entry : ReadValuesList(stream)) {
        entries.emplace_back(entry.id, Bytes(entry.bytes, entry.bytes + entry.size));
    }
    return entries;
}

TEST_F(TagExchange, ChangesFromSeveralThreadsAtOnceAllArriveAndEachTagEndsAtItsLastChange)
{
    DaemonSide daemon;
    PeerSide peer(daemon);
    Watcher watcher(daemon);
    const std::shared_ptr<Inbox>& inbox = watcher.inbox;
    // This thread is the daemon's GUI thread from the queue's first turn on.
    daemon.At(SharedBool).Set(true);
    ASSERT_TRUE(PumpUntil([&] { return inbox->Got().size() == 1; }));

    // Two driver threads and the GUI thread change a tag each, counting up.
    constexpr int Changes = 1000;
    std::thread int16s([&] {
        for (int n = 1; n <= Changes; ++n) {
            daemon.At(SharedInt16).Set(static_cast<std::int16_t>(n));
        }
    });
    std::thread int32s([&] {
        for (int n = 1; n <= Changes; ++n) {
            daemon.At(SharedInt32).Set(static_cast<std::int32_t>(n));
        }
    });
    for (int n = 1; n <= Changes; ++n) {
        daemon.At(SharedText).Set(std::to_string(n));
        if (n % 7 == 0) {
            Tiller::Utility::TaskQueue::Instance().Run();
        }
    }
    int16s.join();
    int32s.join();
    ASSERT_TRUE(PumpUntil([&] { return inbox->Got().size() == 1 + 3 * Changes; }))
        << inbox->Got().size() << " messages";

    // One message of one entry per change; a message carries the value as it was sent, so each
    // tag's values never go back and end at its last change.
    std::map<std::uint32_t, std::vector<long>> seen;
    for (const Bytes& payload : inbox->Got()) {
        const auto entries = EntriesOf(payload);
        ASSERT_EQ(entries.size(), 1u);
        const auto& [id, bytes] = entries.front();
        long value = 0;
        if (id == SharedText) {
            value = std::stol(std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)));
        } else {
            for (std::size_t i = bytes.size(); i-- > 0;) {
                value = value * 256 + bytes[i];
            }
        }
        seen[id].push_back(value);
    }
    for (std::uint32_t id : {SharedInt16, SharedInt32, SharedText}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(seen[id].size(), static_cast<std::size_t>(Changes));
        EXPECT_TRUE(std::is_sorted(seen[id].begin(), seen[id].end()));
        EXPECT_EQ(seen[id].back(), Changes);
    }
    ASSERT_TRUE(PumpUntil([&] { return peer.At(SharedText).ToText() == std::to_string(Changes); }));
    EXPECT_EQ(peer.At(SharedInt16).AsInt16(), Changes);
    EXPECT_EQ(peer.At(SharedInt32).AsInt32(), Changes);
}

TEST_F(TagExchange, ASilentDaemonFailsTheRequestAfterTheResponseTimeOut)
{
    DaemonSide daemon;
    // A peer whose daemon handles nothing of service 2.
    daemon.link->GetRpcClient()->UnregisterServiceHandler(H2H::ServiceId::TagExchange);
    daemon.link->GetRpcClient()->RegisterServiceHandler(H2H::ServiceId::TagExchange,
                                                        std::make_shared<Inbox>());
    PeerSide peer(daemon, false);
    peer.link->SetRpcResponseTimeout(200);
    peer.client->Start();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(peer.client->Subscribe({peer.At(SharedInt16).GetData()}));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 10s);

    try {
        SetUpHWSPublishing(SharedData(AllData(*peer.pool), *peer.mapper), peer.client,
                           peer.observer);
        ADD_FAILURE() << "the start-up read passed";
    } catch (const ShutDownError& error) {
        EXPECT_STREQ(error.what(), "sync tags from daemon failed");
    }
}

// The daemon's registry as the test sees it: who was announced and withdrawn, and each commit.
class RecordingRegistry final : public TagUsageRegistry::Implementation
{
public:
    explicit RecordingRegistry(std::shared_ptr<std::vector<std::string>> calls)
        : m_Calls(std::move(calls))
    {}
    bool Add(Value* value) override { return Record("add", value); }
    bool Remove(Value* value) override { return Record("remove", value); }
    void Commit() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Calls->push_back("commit");
    }
    void SetCommunicationCount(std::uint8_t) override {}
    std::uint8_t GetCommunicationCount() const override { return 0; }

private:
    bool Record(const char* what, Value* value)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Calls->push_back(std::string(what) +
                           (value != nullptr ? " " + value->ToText() : " null"));
        return value != nullptr;
    }

    std::mutex m_Lock;
    std::shared_ptr<std::vector<std::string>> m_Calls;
};

TEST_F(TagExchange, APeerSubscribesOnlySharedTagsAtTheDaemon)
{
    DaemonSide daemon;
    daemon.At(SharedInt16).Set(std::int16_t{16});
    daemon.At(SharedInt32).Set(std::int32_t{32});
    PeerSide peer(daemon);
    auto calls = std::make_shared<std::vector<std::string>>();
    TagUsageRegistry::Instance().SetImplementation(std::make_unique<RecordingRegistry>(calls));

    SubscriptionsHWS subscriptions(peer.client);
    EXPECT_TRUE(subscriptions.Add(&peer.At(SharedInt16)));
    EXPECT_TRUE(subscriptions.Add(&peer.At(LocalInt16)));
    EXPECT_TRUE(subscriptions.Add(&peer.At(SharedInt16)));
    subscriptions.Commit();
    EXPECT_EQ(peer.At(SharedInt16).GetUsageCount(), 2u);
    EXPECT_EQ(peer.At(LocalInt16).GetUsageCount(), 1u);
    // Nothing to unsubscribe: one request, for the shared tag only.
    EXPECT_EQ(*calls, (std::vector<std::string>{"add 16", "commit"}));

    calls->clear();
    EXPECT_TRUE(subscriptions.Remove(&peer.At(SharedInt16)));
    subscriptions.Commit();
    EXPECT_TRUE(calls->empty()) << "still used once";
    EXPECT_TRUE(subscriptions.Remove(&peer.At(SharedInt16)));
    EXPECT_TRUE(subscriptions.Add(&peer.At(SharedInt32)));
    subscriptions.Commit();
    EXPECT_EQ(*calls, (std::vector<std::string>{"remove 16", "commit", "add 32", "commit"}));
    TagUsageRegistry::Instance().SetImplementation(nullptr);
}

// Runs the web-server side's assign on a thread of its own while this thread, the GUI thread of
// the daemon, works off the task queue.
bool AssignFromPeer(PeerSide& peer, Value& value, const std::string& text)
{
    ValueFormatter formatter(Value::OwnedPtr::Borrow(&value), 0);
    std::atomic<int> result{-1};
    std::thread assigning([&] { result = peer.syncWrite->AssignAndSyncWrite(formatter, text); });
    PumpUntil([&] { return result.load() >= 0; });
    assigning.join();
    return result.load() == 1;
}

TEST_F(TagExchange, AnAssignIsWrittenByTheDaemonAndComesBackPublished)
{
    DaemonSide daemon;
    PeerSide peer(daemon);
    EXPECT_TRUE(AssignFromPeer(peer, peer.At(SharedInt16), "321"));
    EXPECT_EQ(daemon.At(SharedInt16).AsInt16(), 321);
    ASSERT_TRUE(PumpUntil([&] { return peer.At(SharedInt16).AsInt16() == 321; }));

    // A local tag never involves the daemon.
    EXPECT_TRUE(AssignFromPeer(peer, peer.At(LocalInt16), "9"));
    EXPECT_EQ(peer.At(LocalInt16).AsInt16(), 9);
    EXPECT_EQ(daemon.At(LocalInt16).AsInt16(), 0);
    EXPECT_EQ(peer.client->AssignText(peer.At(LocalInt16).GetData(), "5"), 0);
    EXPECT_EQ(daemon.At(LocalInt16).AsInt16(), 0);
}

// An entry into a PLC tag that the daemon does not share changes nothing anywhere: the process's
// copy keeps the PLC's value, and the operator learns why once per tag.
TEST_F(TagExchange, AnEntryIntoAPlcTagNotSharedIsRefusedUntouched)
{
    Tag::ForgetNotSharedShown();
    Halyard::Test::SystemMessageRecorder messages;
    Halyard::Test::LogCapture log;
    OpenLogOutput(log.FileName());
    DaemonSide daemon;
    PeerSide peer(daemon);
    Value& plcTag = peer.At(LocalInt16);
    plcTag.SetCommunicationMask(1);
    plcTag.Set(std::int16_t{11});
    EXPECT_FALSE(AssignFromPeer(peer, plcTag, "55"));
    EXPECT_FALSE(AssignFromPeer(peer, plcTag, "56"));
    EXPECT_EQ(plcTag.AsInt16(), 11);
    EXPECT_EQ(daemon.At(LocalInt16).AsInt16(), 0);
    const std::string text = NotSharedText(LocalInt16);
    EXPECT_EQ(text,
              "tags: tag " + std::to_string(LocalInt16) + " is not shared with the web daemon");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{text}) << "shown once per tag";
    // A tag on a PLC row that the project does not share has no communication of its own: the
    // mark of the project load refuses it all the same.
    plcTag.SetCommunicationMask(0);
    Tag::MarkPlcTagNotShared(plcTag);
    EXPECT_FALSE(AssignFromPeer(peer, plcTag, "57"));
    EXPECT_EQ(plcTag.AsInt16(), 11);
    plcTag.SetFlag(Tag::Value::NotShared, false);
    EXPECT_TRUE(AssignFromPeer(peer, plcTag, "58")) << "a tag of the process's own";
    EXPECT_EQ(plcTag.AsInt16(), 58);
    CloseLogOutput();
    std::size_t logged = 0;
    for (const std::string& line : log.Lines()) {
        logged += line.find("[tag]: " + text) != std::string::npos;
    }
    EXPECT_EQ(logged, 1u) << "logged once per tag as well: " << log.Text();
}

// A process's notice of a refused write names a tag: the daemon shows its own text for it, once,
// and only for a tag that it does not share itself; a notice never carries a text.
TEST_F(TagExchange, TheDaemonShowsANoticeOfARefusedWriteOnlyForATagItDoesNotShare)
{
    Tag::ForgetNotSharedShown();
    DaemonSide daemon;
    PeerSide peer(daemon);
    daemon.At(LocalInt16).SetCommunicationMask(1);
    struct Case
    {
        const char* name;
        Bytes payload;
        std::pair<int, int> answer;
    };
    const Bytes refused = Le32(LocalInt16);
    const std::vector<Case> cases = {
        {"a PLC tag without the shared flag", {6, refused[0], 0, 0, 0}, {0, 1}},
        {"the same tag again", {6, refused[0], 0, 0, 0}, {0, 1}},
        {"a shared tag", {6, SharedInt16, 0, 0, 0}, {0, 0}},
        {"an unknown id", {6, Unknown, 0, 0, 0}, {0, 0}},
        {"no tag", {6, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0}},
        {"a truncated id", {6, refused[0], 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(peer.Call(c.payload), c.answer) << c.name;
    }
    EXPECT_EQ(CountOf(messages, NotSharedText(LocalInt16)), 0u)
        << "shown on the GUI thread, not the link's";
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(CountOf(messages, NotSharedText(LocalInt16)), 1u);
    EXPECT_EQ(CountOf(messages, NotSharedText(SharedInt16)), 0u);

    // A tag that the project load marked, and the process's own sending of the notice.
    daemon.At(LocalInt16).SetCommunicationMask(0);
    Tag::MarkPlcTagNotShared(daemon.At(Int32));
    daemon.At(Int32).SetFlag(Value::SyncWrite, false);
    peer.client->TellNotShared(Int32);
    peer.client->TellNotShared(LocalInt16);
    ASSERT_TRUE(PumpUntil([&] { return CountOf(messages, NotSharedText(Int32)) == 1; }));
    EXPECT_EQ(peer.Call({6, refused[0], 0, 0, 0}), std::make_pair(0, 0))
        << "a tag of the daemon's own is no PLC tag";
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(CountOf(messages, NotSharedText(LocalInt16)), 1u);
    Tag::ForgetNotSharedShown();
}

TEST_F(TagExchange, AnAssignWithoutResultEndsFalseAndALateResultChangesNothing)
{
    DaemonSide daemon;
    PeerSide peer(daemon);
    peer.syncWrite->SetResultTimeout(300);
    ValueFormatter formatter(Value::OwnedPtr::Borrow(&peer.At(SharedInt16)), 0);
    // The daemon takes request 4, but its GUI thread (this one) does not run the write yet.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(peer.syncWrite->AssignAndSyncWrite(formatter, "55"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 290ms);
    // Now the write runs and its result comes late: answered 0, the peer's wait is over.
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(daemon.At(SharedInt16).AsInt16(), 55);
    EXPECT_FALSE(peer.syncWrite->SetResult(true));
}

// A daemon that takes every request (answers 1) and never does anything more.
class TakesEverything final : public H2H::ServiceHandlerAbs
{
public:
    explicit TakesEverything(std::shared_ptr<H2H::RpcClient> link) : m_Link(std::move(link)) {}
    void Handle(int connectionId, H2H::Token token, const std::uint8_t*, std::size_t) override
    {
        m_Link->SendReply(connectionId, token, 1);
        ++taken;
    }
    std::atomic<int> taken{0};

private:
    std::shared_ptr<H2H::RpcClient> m_Link;
};

TEST_F(TagExchange, AnAssignWaitingForItsResultEndsWhenTheLinkGoes)
{
    auto daemon = std::make_unique<DaemonSide>();
    PeerSide peer(*daemon);
    auto takes = std::make_shared<TakesEverything>(daemon->link->GetRpcClient());
    daemon->link->GetRpcClient()->RegisterServiceHandler(H2H::ServiceId::TagExchange, takes);
    ValueFormatter formatter(Value::OwnedPtr::Borrow(&peer.At(SharedInt16)), 0);
    std::atomic<int> result{-1};
    std::thread assigning([&] { result = peer.syncWrite->AssignAndSyncWrite(formatter, "8"); });
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return takes->taken.load() == 1; }, 20s));
    // The result would be waited for 30 s; the link's end cuts the wait short.
    const auto start = std::chrono::steady_clock::now();
    daemon.reset();
    assigning.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(TagExchange, AnAssignWithTheDaemonGoneFailsWithinOneTimeOut)
{
    auto daemon = std::make_unique<DaemonSide>();
    PeerSide peer(*daemon);
    peer.link->SetRpcResponseTimeout(200);
    daemon.reset();
    ASSERT_TRUE(
        Halyard::Test::WaitFor([&] { return peer.link->GetTransport()->IsLinkDown(); }, 20s));
    ValueFormatter formatter(Value::OwnedPtr::Borrow(&peer.At(SharedInt16)), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(peer.syncWrite->AssignAndSyncWrite(formatter, "1"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(peer.At(SharedInt16).AsInt16(), 0);
}

// A user log that collects while its state is 1; the daemon's assignment is logged as the log
// server would log the written value.
class RecordingUserLog final : public UserLoggerAbs
{
public:
    void LogRecord(int category, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_State == 1) {
            m_Pending.push_back({"", category, text});
        } else {
            m_Logged.push_back(std::to_string(category) + " " + text);
        }
    }
    void SetLoggerState(std::uint16_t state) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_State = state;
        m_States.push_back(state);
    }
    std::size_t GetPendingCount() const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Pending.size();
    }
    std::optional<PendingUserRecord> GetPendingRecord(std::size_t index) const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (index >= m_Pending.size()) {
            return std::nullopt;
        }
        return m_Pending[index];
    }
    void ClearPendingRecords() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Pending.clear();
    }
    std::vector<std::string> Logged() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Logged;
    }
    std::vector<std::uint16_t> States() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_States;
    }

private:
    mutable std::mutex m_Lock;
    std::uint16_t m_State = 0;
    std::vector<PendingUserRecord> m_Pending;
    std::vector<std::string> m_Logged;
    std::vector<std::uint16_t> m_States;
};

// Writes the written value into the user log, as the log server does for a logged tag.
class LoggingObserver final : public DataObserverAbs
{
public:
    LoggingObserver(UserLoggerAbs& log, Value& value) : m_Log(log), m_Value(value) {}
    void Update(DataModel::DataAbs*) override { m_Log.LogRecord(3, "value " + m_Value.ToText()); }
    void SuspendRefresh(DataModel::DataAbs*) override {}
    void ResumeRefresh(DataModel::DataAbs*) override {}

private:
    UserLoggerAbs& m_Log;
    Value& m_Value;
};

TEST_F(TagExchange, AnAssignInAPeerWritesTheRegisterThroughTheDaemonAndLogsThere)
{
    ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
    Halyard::Test::ServerProcess modbus({"--port", "0"});
    ASSERT_TRUE(modbus.IsReady()) << "the libmodbus test server did not start";
    Halyard::Test::ServerClient plc(modbus.Port());
    ASSERT_TRUE(plc.IsConnected());

    auto daemonLog = std::make_shared<RecordingUserLog>();
    auto peerLog = std::make_shared<RecordingUserLog>();
    DaemonSide daemon(daemonLog);
    Halyard::Test::PlcAccessPeerLink link;
    ASSERT_NO_FATAL_FAILURE(link.Connect(modbus.Port(), daemon.At(SharedInt16), 300));
    LoggingObserver logging(*daemonLog, daemon.At(SharedInt16));
    AttachBorrowedObserver(daemon.At(SharedInt16).GetData(), &logging);
    PeerSide peer(daemon, true, peerLog);

    EXPECT_TRUE(AssignFromPeer(peer, peer.At(SharedInt16), "1234"));
    EXPECT_EQ(plc.Read(300), 1234);
    // The daemon's record went to the peer's user log, not to the daemon's.
    EXPECT_EQ(peerLog->Logged(), std::vector<std::string>{"3 value 1234"});
    EXPECT_TRUE(daemonLog->Logged().empty());
    EXPECT_EQ(daemonLog->States(), (std::vector<std::uint16_t>{1, 0}));
    EXPECT_EQ(daemonLog->GetPendingCount(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return peer.At(SharedInt16).AsInt16() == 1234; }));

    // A short entry never reaches the PLC as 0; the next whole one does, after it.
    EXPECT_EQ(peer.Call(ValuesPayload({{SharedInt16, {7}}})), std::make_pair(0, 1));
    EXPECT_EQ(peer.Call(ValuesPayload({{SharedInt16, {0x39, 0x05}}})), std::make_pair(0, 1));
    int seen = 1234;
    ASSERT_TRUE(PumpUntil([&] {
        const int now = plc.Read(300);
        EXPECT_TRUE(now == 1234 || now == 1337) << now;
        seen = now;
        return now == 1337;
    }));
    EXPECT_EQ(seen, 1337);

    // A PLC that is gone: the write fails, and the peer learns it.
    modbus.Stop();
    EXPECT_FALSE(AssignFromPeer(peer, peer.At(SharedInt16), "99"));
    DetachObserver(daemon.At(SharedInt16).GetData(), &logging);
}

} // namespace
