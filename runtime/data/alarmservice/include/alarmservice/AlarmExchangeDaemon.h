// The daemon's side of the alarm exchange (service 4 of the link): the sender that pushes every
// change of the history to the web-server processes and answers their requests, and the handler
// that reads their requests on the link's thread and runs them on the GUI thread.
//
// Requests (web -> daemon, answered on service 1 with a result byte): 0 append entry (wire
// record), 1 clear all, 2 clear system history, 3 clear in mask (16-bit length, mask bytes),
// 4 load history (keep-unsaved byte), 6 get history (answered with result 1 and the wire list),
// 7 update status tags; requests 1, 2, 6 and 7 carry one unread byte. Pushes (daemon -> every
// web-server process, no reply): 0 one new record, 5 the whole history.
#pragma once

#include <alarmservice/ServiceHalyard.h>

#include <alarms/AlarmWire.h>
#include <alarms/RpcHalyard.h>

#include <h2h/RpcClient.h>
#include <services/TaskQueue.h>

#include <cstdint>
#include <memory>

namespace Alarm {

namespace Function {
inline constexpr std::uint8_t AppendEntry = 0;
inline constexpr std::uint8_t ClearAllHistory = 1;
inline constexpr std::uint8_t ClearSystemHistory = 2;
inline constexpr std::uint8_t ClearHistoryInMask = 3;
inline constexpr std::uint8_t LoadHistory = 4;
inline constexpr std::uint8_t Container = 5;
inline constexpr std::uint8_t GetHistory = 6;
inline constexpr std::uint8_t UpdateStatusTags = 7;
} // namespace Function

// Any thread; every message is marshalled and sent under the client's lock.
class RpcHalyard final : public RpcHalyardAbs
{
public:
    RpcHalyard(std::shared_ptr<H2H::RpcClient> client, std::uint32_t firstAlarmTagId);
    ~RpcHalyard() override;

    void SetHandler(std::shared_ptr<H2H::ServiceHandlerAbs> handler) override;
    void Stop() override;
    Result SendEntry(const Alarm& record) override;
    // A history of more than 65535 records cannot be counted on the wire: not sent, logged.
    Result SendContainer(const AlarmContainer& container) override;
    Result ReplyList(std::uint32_t connection, std::uint32_t token, std::uint8_t result,
                     const PackedAlarmList& list) override;
    Result Reply(std::uint32_t connection, std::uint32_t token, std::uint8_t result) override;

    std::uint32_t GetFirstAlarmTagId() const { return m_FirstAlarmTagId; }

private:
    std::shared_ptr<H2H::RpcClient> m_Client;
    std::uint32_t m_FirstAlarmTagId;
    H2H::ServiceRegistration m_Registration;
};

// Reads a request on the link's thread; all that touches the backend runs on the GUI thread
// through the queue, which replies afterwards. A request for an alarm without definition, or of
// a function that is not served, is answered 0 at once and never reaches the GUI thread.
class RpcServiceHandlerHalyard final : public H2H::ServiceHandlerAbs
{
public:
    // The queue is the process's task queue when none is given; a given one outlives the handler.
    RpcServiceHandlerHalyard(std::shared_ptr<ServiceBackend> backend,
                             std::shared_ptr<RpcHalyardAbs> sender, std::uint32_t firstAlarmTagId,
                             Tiller::Utility::TaskQueueAbs* queue = nullptr);

    // Throws MarshallReadBufferUnderflow for a request that ends early: nothing is done and
    // nothing is answered.
    void Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override;

    // GUI thread: 0 added (pushed), 2 added and the history rebuilt (the whole history pushed),
    // 1 not added: false.
    static bool HandleAppendEntry(ServiceBackend& backend, RpcHalyardAbs& sender,
                                  const Alarm& record);

private:
    std::shared_ptr<ServiceBackend> m_Backend;
    std::shared_ptr<RpcHalyardAbs> m_Sender;
    std::uint32_t m_FirstAlarmTagId;
    RpcServiceHandlerHalyardExecuter m_Executer;
    Tiller::Utility::TaskQueueAbs& m_Queue;
};

} // namespace Alarm
