// The web-server process's side of the alarm exchange: the client that sends the operator's
// requests to the daemon and waits for the reply, the handler of the daemon's pushes, and the
// alarm service over a local copy of the daemon's history that only those pushes change.
#pragma once

#include <alarms/AlarmExceptions.h>
#include <alarms/AlarmWire.h>
#include <alarms/ServiceAbs.h>
#include <alarms/ServiceBackend.h>

#include <h2h/RpcClient.h>
#include <services/TaskQueue.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Alarm {

class GettingHistoryFailed : public Exception
{
public:
    GettingHistoryFailed() : Exception("Getting the history from server failed") {}
};

// What the user sees when a request to the daemon fails (system message 1).
inline constexpr const char* RequestFailedText = "Alarm request to the web daemon failed";

// The outcome of one request to the daemon.
struct RpcAnswer
{
    enum Status : int
    {
        Answered = 0,
        TimedOut = 1,
        Failed = 2,
    };
    Status status = Failed;
    std::uint8_t result = 0;

    bool Reached() const { return status == Answered; }
    // Answered with a nonzero result.
    bool Succeeded() const { return status == Answered && result != 0; }
};

// Blocks the calling thread until the reply or the client's response time-out; never on the
// link's own thread (the call then fails).
class RpcHWS
{
public:
    // Records are unpacked over the pool's alarm tags.
    RpcHWS(std::shared_ptr<H2H::RpcClient> client, std::uint32_t firstAlarmTagId,
           Tag::ValueManager* values);
    ~RpcHWS();
    RpcHWS(const RpcHWS&) = delete;
    RpcHWS& operator=(const RpcHWS&) = delete;

    void SetHandler(std::shared_ptr<H2H::ServiceHandlerAbs> handler);
    void Stop();

    RpcAnswer AppendEntry(const Alarm& record);
    RpcAnswer ClearAllHistory();
    RpcAnswer ClearSystemHistory();
    RpcAnswer ClearHistoryInMask(const std::vector<std::uint8_t>& mask);
    RpcAnswer LoadHistory(bool keepUnsaved);
    // Appends the daemon's records to the container only when the answer succeeded; a reply
    // that cannot be read counts as refused.
    RpcAnswer GetHistory(AlarmContainer& container);
    RpcAnswer UpdateStatusTags();

private:
    RpcAnswer Request(std::uint8_t function, std::uint8_t argument);

    std::shared_ptr<H2H::RpcClient> m_Client;
    std::uint32_t m_FirstAlarmTagId;
    Tag::ValueManager* m_Values;
    H2H::ServiceRegistration m_Registration;
};

// Runs on the GUI thread; a copy goes with every task the push handler posts.
class RpcServiceHandlerHWSExecuter
{
public:
    explicit RpcServiceHandlerHWSExecuter(std::shared_ptr<ServiceBackend> backend)
        : m_Backend(std::move(backend))
    {}

    // A record the backend refuses (a duplicate, say) is logged and leaves the copy as it was.
    void AppendEntry(const Alarm& record);
    void SetContainer(AlarmContainer container);

private:
    std::shared_ptr<ServiceBackend> m_Backend;
};

// Reads the daemon's pushes on the link's thread and posts the change of the copy to the GUI
// thread; nothing is ever answered.
class RpcServiceHandlerHWS final : public H2H::ServiceHandlerAbs
{
public:
    // The queue is the process's task queue when none is given; a given one outlives the handler.
    RpcServiceHandlerHWS(std::shared_ptr<ServiceBackend> backend, std::uint32_t firstAlarmTagId,
                         Tiller::Utility::TaskQueueAbs* queue = nullptr);

    // A push that ends early throws MarshallReadBufferUnderflow and posts nothing.
    void Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override;

    // 0 true, 1 false; anything else is an internal error.
    static bool HandleAppendEntry(ServiceBackend& backend, const Alarm& record);

private:
    std::uint32_t m_FirstAlarmTagId;
    Tag::ValueManager* m_Values;
    RpcServiceHandlerHWSExecuter m_Executer;
    Tiller::Utility::TaskQueueAbs& m_Queue;
};

// GUI thread. Every operation that changes the history goes to the daemon; the copy follows
// when the daemon's push comes back. A request that fails posts RequestFailedText.
class ServiceHWS final : public ServiceAbs
{
public:
    // Fetches the daemon's history into the backend; GettingHistoryFailed when that fails.
    ServiceHWS(std::shared_ptr<ServiceBackend> backend, std::shared_ptr<AlarmTextService> texts,
               std::shared_ptr<RpcHWS> client);
    ~ServiceHWS() override;

    void AppendEntry(const Alarm& record) override;
    // Stops at the first request that fails, without the status-tag update.
    void ConfirmAll(bool windowFilter) override;
    void Confirm(const Alarm& record) override;
    void UpdateStatusTags() override;
    // The event-log entry follows the daemon's reply that the history was cleared.
    void ClearAllHistory() override;
    bool ClearHistoryInMask(const std::vector<std::uint8_t>& mask) override;
    bool LoadHistory(bool keepUnsaved) override;
    void ClearSystemHistory() override;

private:
    // The request's outcome; a request that did not reach the daemon is reported.
    static bool Reached(const RpcAnswer& answer);
    // False when the request did not reach the daemon.
    bool Append(const Alarm& record);
    bool ConfirmOne(const Alarm& record);

    std::shared_ptr<ServiceBackend> m_Backend;
    std::shared_ptr<RpcHWS> m_Client;
};

} // namespace Alarm
