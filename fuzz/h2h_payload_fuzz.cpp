// Feeds arbitrary payloads to the readers of services 6 (system messages), 3 (remote special
// functions), 4 (alarms, both sides) and 2 (the tag exchange, both sides) as the link hands
// them over, and runs what they queue: a truncated payload may only throw the link's underflow,
// and a decoded request is answered.
#include <alarms/FlashHistory.h>
#include <alarms/History.h>
#include <alarmservice/AlarmExchangeDaemon.h>
#include <alarmservice/AlarmExchangeHWS.h>
#include <h2h/SystemMessageLink.h>
#include <sf/RemoteLink.h>
#include <tags/AlarmValue.h>
#include <tags/AssignAndSyncWriteHWS.h>
#include <tags/DurationValue.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/TagExchange.h>
#include <tags/ValueManagerImpl.h>

#include <services/RuntimeExceptions.h>
#include <services/SystemMessageHub.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "FuzzQueue.h"
#include "FuzzSupport.h"
#include "QuietTransport.h"

namespace {

// Counts the replies the daemon's service sends.
class Replies final : public Fuzz::QuietTransport
{
public:
    void Write(int, const std::uint8_t*, std::size_t) override { ++count; }
    void Write(const std::uint8_t*, std::size_t) override { ++count; }
    void WriteToAllBut(int, const std::uint8_t*, std::size_t) override { ++count; }
    int count = 0;
};

// The daemon's answers to one connection apart from its pushes to all.
class AlarmLink final : public Fuzz::QuietTransport
{
public:
    void Write(int, const std::uint8_t*, std::size_t) override { ++replies; }
    void Write(const std::uint8_t*, std::size_t) override { ++pushes; }
    void WriteToAllBut(int, const std::uint8_t*, std::size_t) override { ++pushes; }
    int replies = 0;
    int pushes = 0;
};

// Four alarm definitions at ids 100 to 103; records of other ids have none.
constexpr std::uint32_t FirstAlarmTagId = 100;
constexpr std::uint32_t AlarmCount = 4;

Tag::ValueManager* AlarmPool()
{
    static Tag::ValueManagerImpl pool;
    static const bool filled = [] {
        pool.AddBucket(FirstAlarmTagId, AlarmCount);
        for (std::uint32_t id = 0; id < AlarmCount; ++id) {
            auto* tag = new Tag::AlarmValue(false);
            tag->alarmOrdinal = static_cast<std::uint16_t>(id);
            tag->alarmFlag0 = true;
            tag->alarmFlag1 = id % 2 == 0;
            pool.SetValue(FirstAlarmTagId + id, Tag::Value::OwnedPtr(tag));
        }
        return true;
    }();
    (void)filled;
    return &pool;
}

std::shared_ptr<Alarm::ServiceBackend> AlarmBackend()
{
    return std::make_shared<Alarm::ServiceBackend>(
        std::make_shared<Alarm::History>(std::make_shared<Alarm::FlashHistoryNull>(), AlarmCount,
                                         64),
        nullptr, AlarmPool(), FirstAlarmTagId, false, nullptr, nullptr);
}

// Shared tags of several types under ids 0 to 4, and a local one under 5.
std::unique_ptr<Tag::ValueManagerImpl> MakePool()
{
    auto pool = std::make_unique<Tag::ValueManagerImpl>();
    pool->AddBucket(0, 6);
    const auto shared = [](Tag::Value* value) {
        value->SetFlag(Tag::Value::SyncWrite, true);
        return Tag::Value::OwnedPtr(value);
    };
    pool->SetValue(0, shared(new Tag::NumericValueImpl<short>(0)));
    pool->SetValue(1, shared(new Tag::NumericValueImpl<double>(0)));
    pool->SetValue(2, shared(new Tag::NumericValueImpl<bool>(false)));
    pool->SetValue(3, shared(new Tag::StringValue("", 8)));
    pool->SetValue(4, shared(new Tag::DurationValue(0, 0)));
    pool->SetValue(5, Tag::Value::OwnedPtr(new Tag::NumericValueImpl<int>(0)));
    return pool;
}

// Both sides of the tag exchange over the counting transport; an assignment that the daemon's
// side queues runs at once and its result goes out without waiting.
void FeedTagExchange(const std::shared_ptr<H2H::RpcClient>& link, Replies& replies,
                     const std::uint8_t* data, std::size_t size)
{
    static auto pool = MakePool();
    static auto mapper = std::make_shared<Tag::Rpc::IDMapper>(pool.get());
    static auto server = std::make_shared<Tag::Rpc::Server>(link, mapper);
    static auto client = std::make_shared<Tag::Rpc::Client>(link, mapper);
    static Tag::Rpc::ServiceHandlerHalyard daemon(
        server, std::make_shared<Tag::Rpc::Subscriber>(mapper),
        std::make_shared<Tag::AssignAndSyncWriteHalyard>(), nullptr);
    static Tag::Rpc::ServiceHandlerHWS peer(
        client, std::make_shared<Tag::AssignAndSyncWriteHWS>(client), nullptr);

    int before = replies.count;
    try {
        daemon.Handle(0, 1, data, size);
    } catch (const H2H::detail::MarshallReadBufferUnderflow&) {
    }
    // Every request is answered, a truncated one too (with 0); applied values are also forwarded.
    Fuzz::Check(replies.count > before);
    Tiller::Utility::TaskQueue::Instance().Run();
    before = replies.count;
    try {
        peer.Handle(H2H::ClientConnection, H2H::NoReply, data, size);
    } catch (const H2H::detail::MarshallReadBufferUnderflow&) {
    }
    Fuzz::Check(replies.count == before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fuzz::Queue queue;
    static auto replies = std::make_shared<Replies>();
    static auto link = std::make_shared<H2H::RpcClient>(replies);
    static auto registry = [] {
        // A received message may ask to abort; here that must not end the run.
        SystemMessage::SetAbortHandler([] {});
        SystemMessage::CreateCollector();
        return std::make_shared<SF::SpecialFunctions>(nullptr, &queue);
    }();
    static auto functions = std::make_shared<SF::detail::RpcServiceHandler>(link, registry, queue);
    static SystemMessage::detail::RpcServiceHandler messages(queue);
    static auto alarmLink = std::make_shared<AlarmLink>();
    static auto alarmClient = std::make_shared<H2H::RpcClient>(alarmLink);
    static Alarm::RpcServiceHandlerHalyard daemonAlarms(
        AlarmBackend(), std::make_shared<Alarm::RpcHalyard>(alarmClient, FirstAlarmTagId),
        FirstAlarmTagId, &queue);
    static Alarm::RpcServiceHandlerHWS webAlarms(AlarmBackend(), FirstAlarmTagId, &queue);
    link->SetRpcResponseTimeout(0);
    FeedTagExchange(link, *replies, data, size);

    try {
        messages.Handle(-1, H2H::NoReply, data, size);
    } catch (const H2H::detail::MarshallReadBufferUnderflow&) {
    }
    const int before = replies->count;
    bool decoded = true;
    try {
        functions->Handle(0, 1, data, size);
    } catch (const H2H::detail::MarshallReadBufferUnderflow&) {
        decoded = false;
    }
    // A received message may carry the shut-down action, which the hub applies by throwing out of
    // its task; the tasks behind it (the special function's reply) still run here.
    while (!queue.tasks.empty()) {
        try {
            queue.Run();
        } catch (const ShutDownError&) {
        }
    }
    Fuzz::Check(replies->count == before + (decoded ? 1 : 0));

    // Every request the daemon reads is answered exactly once, at once or from the GUI thread;
    // a push a web-server process reads is answered never.
    const int repliesBefore = alarmLink->replies;
    bool alarmDecoded = true;
    try {
        daemonAlarms.Handle(0, 1, data, size);
    } catch (const H2H::detail::MarshallReadBufferUnderflow&) {
        alarmDecoded = false;
    }
    try {
        webAlarms.Handle(H2H::ClientConnection, H2H::NoReply, data, size);
    } catch (const H2H::detail::MarshallReadBufferUnderflow&) {
    }
    queue.Run();
    Fuzz::Check(alarmLink->replies == repliesBefore + (alarmDecoded ? 1 : 0));
    return 0;
}
