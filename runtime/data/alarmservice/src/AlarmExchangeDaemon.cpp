/*
 * Pushes history changes from the daemon to the web-server processes and serves the requests they
 * send back. The sender writes a leading byte, then the packed data, through the shared client.
 * The handler decodes a request completely before it posts a task, so a request that cannot be
 * read leaves nothing queued. The posted task works on the backend, pushes the change if there is
 * one to push, and replies with the connection and token of the request.
 */
#include <alarmservice/AlarmExchangeDaemon.h>

#include <h2h/Service.h>
#include <services/LogSetup.h>

#include <stdexcept>

namespace Alarm {

using namespace H2H::detail;

namespace {

// Folds the client's result codes into two: whatever is not Sent counts as Failed.
RpcHalyardAbs::Result Outcome(int sent)
{
    return sent == H2H::RpcClient::Sent ? RpcHalyardAbs::Sent : RpcHalyardAbs::Failed;
}

} // namespace

RpcHalyard::RpcHalyard(std::shared_ptr<H2H::RpcClient> client, std::uint32_t firstAlarmTagId)
    : m_Client(std::move(client)), m_FirstAlarmTagId(firstAlarmTagId)
{}

RpcHalyard::~RpcHalyard() = default;

// m_Registration holds the link between client and handler, which lasts until Stop or a later
// change of the registration.
void RpcHalyard::SetHandler(std::shared_ptr<H2H::ServiceHandlerAbs> handler)
{
    m_Registration.Register(m_Client, H2H::ServiceId::Alarms, std::move(handler));
}

// Ends only the receiving side; m_Client is kept, so the send methods can still be called.
void RpcHalyard::Stop()
{
    m_Registration.Unregister();
}

RpcHalyardAbs::Result RpcHalyard::SendEntry(const Alarm& record)
{
    // Packed before the call, so the writer below only has to copy finished data into the stream.
    const PackedAlarm packed = PackAlarm(record);
    // The announced size must match what the writer produces: one function byte plus one wire
    // record.
    return Outcome(m_Client->MarshalAndSend(H2H::ServiceId::Alarms, H2H::NoReply,
                                            1 + WireRecordSize, [&](WriteStream& stream) {
                                                MarshallWriteUInt8(stream, Function::AppendEntry);
                                                WriteWireRecord(stream, packed);
                                            }));
}

RpcHalyardAbs::Result RpcHalyard::SendContainer(const AlarmContainer& container)
{
    // Checked before anything is marshalled, so an oversized history never goes out in part.
    if (container.GetCount() > MaxWireListCount) {
        HALYARD_LOG(kc::Logger::Log::Error, "Alarm")
            << "Alarm: history of " << container.GetCount()
            << " records not sent to the web-server processes" << std::endl;
        return Failed;
    }
    // Packed straight into the one message that every peer is sent.
    return Outcome(m_Client->MarshalAndSend(H2H::ServiceId::Alarms, H2H::NoReply,
                                            1 + WireListSize(container.GetCount()),
                                            [&](WriteStream& stream) {
                                                MarshallWriteUInt8(stream, Function::Container);
                                                WriteWireContainer(stream, container);
                                            }));
}

RpcHalyardAbs::Result RpcHalyard::ReplyList(std::uint32_t connection, std::uint32_t token,
                                            std::uint8_t result, const PackedAlarmList& list)
{
    if (list.size() > MaxWireListCount) {
        HALYARD_LOG(kc::Logger::Log::Error, "Alarm")
            << "Alarm: history of " << list.size() << " records not sent" << std::endl;
        return Failed;
    }
    // Goes to the one connection that asked, on the reply service. The token tells the requester
    // which request is answered, and the result byte stands where pushes carry their function
    // byte.
    return Outcome(m_Client->MarshalAndSendTo(static_cast<int>(connection), H2H::ServiceId::Reply,
                                              token, 1 + WireListSize(list.size()),
                                              [&](WriteStream& stream) {
                                                  MarshallWriteUInt8(stream, result);
                                                  WriteWireList(stream, list);
                                              }));
}

RpcHalyardAbs::Result RpcHalyard::Reply(std::uint32_t connection, std::uint32_t token,
                                        std::uint8_t result)
{
    // Handle widened the connection id to unsigned for the trip through the queue; the cast turns
    // it back into the link's own id.
    return Outcome(m_Client->SendReply(static_cast<int>(connection), token, result));
}

// The members copy the pointers before the executer moves them out of the parameters. This relies
// on m_Backend and m_Sender being declared ahead of m_Executer.
RpcServiceHandlerHalyard::RpcServiceHandlerHalyard(std::shared_ptr<ServiceBackend> backend,
                                                   std::shared_ptr<RpcHalyardAbs> sender,
                                                   std::uint32_t firstAlarmTagId,
                                                   Tiller::Utility::TaskQueueAbs* queue)
    : m_Backend(backend), m_Sender(sender), m_FirstAlarmTagId(firstAlarmTagId),
      m_Executer(std::move(backend), std::move(sender), firstAlarmTagId),
      m_Queue(queue != nullptr ? *queue : Tiller::Utility::TaskQueue::Instance())
{}

// One added record is pushed alone, but after a rebuild a single record would not bring the copies
// into step, so the whole history goes out. The result of the push is not looked at: true means
// that the backend stored the record.
bool RpcServiceHandlerHalyard::HandleAppendEntry(ServiceBackend& backend, RpcHalyardAbs& sender,
                                                 const Alarm& record)
{
    switch (backend.AddEntry(record)) {
    case ServiceBackend::Added:
        // Sends the record as it was received; AddEntry merged earlier data into its own copy.
        sender.SendEntry(record);
        return true;
    case ServiceBackend::AddedAndRebuilt:
        sender.SendContainer(backend.GetContainer());
        return true;
    case ServiceBackend::NotAdded:
        return false;
    }
    throw std::runtime_error("RpcServiceHandlerHalyard::HandleAppendEntry");
}

// Tasks capture values and shared pointers, never the payload or the handler itself, so they can
// run after this call has returned and even after the handler is gone.
void RpcServiceHandlerHalyard::Handle(int connectionId, H2H::Token token,
                                      const std::uint8_t* payload, std::size_t length)
{
    ReadStream stream(payload, length);
    std::uint8_t function = 0;
    MarshallReadUInt8(stream, function);
    const auto connection = static_cast<std::uint32_t>(connectionId);
    // A copy for the tasks to capture; their lambdas are mutable because the executer's methods
    // are not const.
    RpcServiceHandlerHalyardExecuter executer = m_Executer;
    switch (function) {
    case Function::AppendEntry: {
        PackedAlarm packed;
        ReadWireRecord(stream, packed);
        Alarm record;
        if (!UnpackAlarm(packed, m_Backend->GetValues(), m_FirstAlarmTagId, record)) {
            m_Sender->Reply(connection, token, 0);
            return;
        }
        // The push is handed to the client before the reply, so the requester's answer follows the
        // change it caused.
        m_Queue.Post([backend = m_Backend, sender = m_Sender, record, connection, token] {
            const bool added = HandleAppendEntry(*backend, *sender, record);
            sender->Reply(connection, token, added ? 1 : 0);
        });
        return;
    }
    // The argument byte is not read, so a payload holding only the function byte is accepted as
    // well.
    case Function::ClearAllHistory:
        m_Queue.Post([executer, connection, token]() mutable {
            executer.ClearAllHistory(token, connection);
        });
        return;
    case Function::ClearSystemHistory:
        m_Queue.Post([executer, connection, token]() mutable {
            executer.ClearSystemHistory(token, connection);
        });
        return;
    case Function::ClearHistoryInMask: {
        std::vector<std::uint8_t> mask;
        MarshallReadString(stream, mask);
        // The mask is moved into the task, which owns it until the clearing is done.
        m_Queue.Post([executer, connection, token, mask = std::move(mask)]() mutable {
            executer.ClearHistoryInMask(token, connection, mask);
        });
        return;
    }
    case Function::LoadHistory: {
        std::uint8_t keepUnsaved = 0;
        MarshallReadUInt8(stream, keepUnsaved);
        // Every nonzero byte means keep: 2 acts like 1.
        m_Queue.Post([executer, connection, token, keep = keepUnsaved != 0]() mutable {
            executer.LoadHistory(token, connection, keep);
        });
        return;
    }
    case Function::GetHistory:
        m_Queue.Post([backend = m_Backend, sender = m_Sender, connection, token] {
            // Packed when the task runs, not when the request arrives, so the history is read on
            // the thread that also changes it.
            sender->ReplyList(connection, token, 1, PackAlarmList(backend->GetContainer()));
        });
        return;
    case Function::UpdateStatusTags:
        m_Queue.Post([executer, connection, token]() mutable {
            executer.UpdateStatusTags(token, connection);
        });
        return;
    // Also catches Container, which is a push and not a request. Answering 0 spares the requester,
    // which blocks for a reply, the wait for its time-out.
    default:
        m_Sender->Reply(connection, token, 0);
        return;
    }
}

} // namespace Alarm
