/*
 * Carries alarm history operations from a client station to the daemon that holds the history, and
 * mirrors the outcome locally. Outgoing, ServiceHWS turns user actions into RpcHWS calls, which
 * write a function byte and its data, wait for the reply and give back an RpcAnswer. Incoming,
 * RpcServiceHandlerHWS decodes entries and whole containers and posts them to a task queue, where
 * the executer changes the ServiceBackend shared with the service. A request therefore does not
 * touch the local history itself. The handler has to be set before ServiceHWS is built, because
 * that constructor fetches the history.
 */
#include <alarmservice/AlarmExchangeDaemon.h>
#include <alarmservice/AlarmExchangeHWS.h>

#include <eventlog/HalyardLogServer.h>

#include <h2h/Service.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>

#include <stdexcept>

namespace Alarm {

using namespace H2H::detail;

namespace {

// Anything but Sent and TimedOut ends as Failed, so a result added to the client later counts as a
// failure until it gets a case here.
RpcAnswer::Status StatusOf(int call)
{
    switch (call) {
    case H2H::RpcClient::Sent:
        return RpcAnswer::Answered;
    case H2H::RpcClient::TimedOut:
        return RpcAnswer::TimedOut;
    default:
        return RpcAnswer::Failed;
    }
}

} // namespace

RpcHWS::RpcHWS(std::shared_ptr<H2H::RpcClient> client, std::uint32_t firstAlarmTagId,
               Tag::ValueManager* values)
    : m_Client(std::move(client)), m_FirstAlarmTagId(firstAlarmTagId), m_Values(values)
{}

RpcHWS::~RpcHWS() = default;

void RpcHWS::SetHandler(std::shared_ptr<H2H::ServiceHandlerAbs> handler)
{
    // The registration object remembers the tie between link and handler, so Stop can end it
    // without being given the handler again.
    m_Registration.Register(m_Client, H2H::ServiceId::Alarms, std::move(handler));
}

void RpcHWS::Stop()
{
    m_Registration.Unregister();
}

// Serves the functions whose data fits in one byte; those without an argument pass 0, so the
// payload is two bytes either way. The lambdas refer to locals of this call and rely on Call being
// done with them when it returns.
RpcAnswer RpcHWS::Request(std::uint8_t function, std::uint8_t argument)
{
    RpcAnswer answer;
    answer.status = StatusOf(m_Client->Call(
        H2H::ServiceId::Alarms, 2,
        [&](WriteStream& stream) {
            MarshallWriteUInt8(stream, function);
            MarshallWriteUInt8(stream, argument);
        },
        [&](ReadStream& stream) { MarshallReadUInt8(stream, answer.result); }));
    return answer;
}

RpcAnswer RpcHWS::AppendEntry(const Alarm& record)
{
    const PackedAlarm packed = PackAlarm(record);
    RpcAnswer answer;
    // The size given to Call has to match what the writer puts out: one function byte, then a
    // record of fixed size.
    answer.status = StatusOf(m_Client->Call(
        H2H::ServiceId::Alarms, 1 + WireRecordSize,
        [&](WriteStream& stream) {
            MarshallWriteUInt8(stream, Function::AppendEntry);
            WriteWireRecord(stream, packed);
        },
        [&](ReadStream& stream) { MarshallReadUInt8(stream, answer.result); }));
    return answer;
}

RpcAnswer RpcHWS::ClearAllHistory()
{
    return Request(Function::ClearAllHistory, 0);
}

RpcAnswer RpcHWS::ClearSystemHistory()
{
    return Request(Function::ClearSystemHistory, 0);
}

RpcAnswer RpcHWS::ClearHistoryInMask(const std::vector<std::uint8_t>& mask)
{
    RpcAnswer answer;
    // The length travels in 16 bits, so 65535 bytes is the longest mask that can be sent. The cast
    // further down would turn 65536 into 0, so a longer mask returns here without any call to the
    // daemon.
    if (mask.size() > 0xFFFF) {
        return answer;
    }
    answer.status = StatusOf(m_Client->Call(
        H2H::ServiceId::Alarms, 1 + H2H::detail::TextFieldSize(mask.size()),
        [&](WriteStream& stream) {
            MarshallWriteUInt8(stream, Function::ClearHistoryInMask);
            MarshallWriteUInt16(stream, static_cast<std::uint16_t>(mask.size()));
            MarshallWriteBytes(stream, mask.data(), mask.data() + mask.size());
        },
        [&](ReadStream& stream) { MarshallReadUInt8(stream, answer.result); }));
    return answer;
}

RpcAnswer RpcHWS::LoadHistory(bool keepUnsaved)
{
    return Request(Function::LoadHistory, keepUnsaved ? 1 : 0);
}

// The reply callback only fills the packed list; the alarms are built from it after Call has
// returned, on the caller's thread. When the request does not succeed, container stays as the
// caller passed it.
RpcAnswer RpcHWS::GetHistory(AlarmContainer& container)
{
    RpcAnswer answer;
    PackedAlarmList list;
    answer.status = StatusOf(m_Client->Call(
        H2H::ServiceId::Alarms, 2,
        [&](WriteStream& stream) {
            MarshallWriteUInt8(stream, Function::GetHistory);
            MarshallWriteUInt8(stream, 0);
        },
        [&](ReadStream& stream) {
            // Read on the link's thread: a reply that ends early must still end the wait.
            try {
                MarshallReadUInt8(stream, answer.result);
                ReadWireList(stream, list);
            } catch (const MarshallReadBufferUnderflow& error) {
                // The reply may end after a result byte of 1 was already read. Overwriting it with
                // 0, which the daemon side also replies for a failed load, keeps a half-read list
                // from being unpacked below.
                answer.result = 0;
                HALYARD_LOG(kc::Logger::Log::Error, "Alarm")
                    << "HWS: history reply refused: " << error.what() << std::endl;
            }
        }));
    if (answer.Succeeded()) {
        UnpackAlarmList(list, m_Values, m_FirstAlarmTagId, container);
    }
    return answer;
}

RpcAnswer RpcHWS::UpdateStatusTags()
{
    return Request(Function::UpdateStatusTags, 0);
}

bool RpcServiceHandlerHWS::HandleAppendEntry(ServiceBackend& backend, const Alarm& record)
{
    switch (backend.AddEntry(record)) {
    case ServiceBackend::Added:
        return true;
    case ServiceBackend::NotAdded:
        return false;
    // Other results, AddedAndRebuilt among them, are not expected for a single pushed entry and
    // throw instead of being reported as a plain failure.
    default:
        throw std::runtime_error("RpcServiceHandlerHWS::HandleAppendEntry: internal error");
    }
}

void RpcServiceHandlerHWSExecuter::AppendEntry(const Alarm& record)
{
    if (!RpcServiceHandlerHWS::HandleAppendEntry(*m_Backend, record)) {
        HALYARD_LOG(kc::Logger::Log::Error, "Alarm")
            << "HWS: Handle AppendEntry failed" << std::endl;
    }
}

void RpcServiceHandlerHWSExecuter::SetContainer(AlarmContainer container)
{
    m_Backend->Assign(std::move(container));
    m_Backend->Refresh();
}

// Members are initialised in the order the class declares them, so m_Values has to be declared
// ahead of m_Executer: the latter moves backend away, and GetValues would then be called through
// an empty pointer. A null queue selects the shared TaskQueue instance.
RpcServiceHandlerHWS::RpcServiceHandlerHWS(std::shared_ptr<ServiceBackend> backend,
                                           std::uint32_t firstAlarmTagId,
                                           Tiller::Utility::TaskQueueAbs* queue)
    : m_FirstAlarmTagId(firstAlarmTagId), m_Values(backend->GetValues()),
      m_Executer(std::move(backend)),
      m_Queue(queue != nullptr ? *queue : Tiller::Utility::TaskQueue::Instance())
{}

// Decodes on the calling thread and leaves changes of the history to the queue. The tasks own
// decoded copies, so payload has to stay valid only during this call. An unknown function is
// logged and dropped.
void RpcServiceHandlerHWS::Handle(int, H2H::Token, const std::uint8_t* payload, std::size_t length)
{
    ReadStream stream(payload, length);
    std::uint8_t function = 0;
    MarshallReadUInt8(stream, function);
    switch (function) {
    case Function::AppendEntry: {
        PackedAlarm packed;
        ReadWireRecord(stream, packed);
        Alarm record;
        if (!UnpackAlarm(packed, m_Values, m_FirstAlarmTagId, record)) {
            HALYARD_LOG(kc::Logger::Log::Error, "Alarm")
                << "HWS: AppendEntry: message unpacking failed" << std::endl;
            return;
        }
        // The task carries its own copy of the executer and no pointer to this handler, so it can
        // still run after the handler is gone.
        m_Queue.Post([executer = m_Executer, record]() mutable { executer.AppendEntry(record); });
        return;
    }
    case Function::Container: {
        AlarmContainer container;
        ReadWireListInto(stream, m_Values, m_FirstAlarmTagId, container);
        // The history is moved into the task and on into the executer. Without mutable the
        // captured container would be const, and the inner std::move would silently copy it.
        m_Queue.Post([executer = m_Executer, container = std::move(container)]() mutable {
            executer.SetContainer(std::move(container));
        });
        return;
    }
    default:
        HALYARD_LOG(kc::Logger::Log::Error, "Alarm")
            << "HWS: received not supported function " << static_cast<int>(function) << std::endl;
        return;
    }
}

ServiceHWS::ServiceHWS(std::shared_ptr<ServiceBackend> backend,
                       std::shared_ptr<AlarmTextService> texts, std::shared_ptr<RpcHWS> client)
    : ServiceAbs(backend, std::move(texts)), m_Backend(std::move(backend)),
      m_Client(std::move(client))
{
    AlarmContainer history;
    // A service that could not fetch the history is never completed: the exception leaves the
    // constructor, so an existing ServiceHWS has started from the daemon's state.
    if (!m_Client->GetHistory(history).Succeeded()) {
        throw GettingHistoryFailed();
    }
    m_Backend->Assign(history);
}

ServiceHWS::~ServiceHWS()
{
    m_Client->Stop();
}

// Posts an error to the user when no answer came. A refusal by the daemon still counts as reached,
// so callers that need the operation done must check Succeeded as well.
bool ServiceHWS::Reached(const RpcAnswer& answer)
{
    if (!answer.Reached()) {
        SystemMessage::PostError(RequestFailedText);
    }
    return answer.Reached();
}

// The event log gets the record only after the daemon accepted it. The return value says whether
// the daemon answered, not whether it added the entry: a refused record gives true.
bool ServiceHWS::Append(const Alarm& record)
{
    const RpcAnswer answer = m_Client->AppendEntry(record);
    if (answer.Succeeded()) {
        if (HalyardLogServer* log = HalyardLogServer::Instance()) {
            log->LogAlarm(record);
        }
    }
    return Reached(answer);
}

void ServiceHWS::AppendEntry(const Alarm& record)
{
    Append(record);
}

bool ServiceHWS::ConfirmOne(const Alarm& record)
{
    Alarm confirmation;
    // Having nothing to confirm is reported as true, because false stands for a daemon that did
    // not answer and would end the loop in ConfirmAll.
    if (!MakeConfirmation(record, m_Backend->Now(), confirmation)) {
        return true;
    }
    return Append(confirmation);
}

// If three records are confirmable and the second request times out, the first stays confirmed,
// the third is not tried, and the status tag request is dropped too, since it would wait just as
// long.
void ServiceHWS::ConfirmAll(bool windowFilter)
{
    std::vector<Alarm> confirmable;
    m_Backend->CollectConfirmable(confirmable, windowFilter);
    for (const Alarm& record : confirmable) {
        // With the daemon silent each further request would block for another time-out.
        if (!ConfirmOne(record)) {
            return;
        }
    }
    UpdateStatusTags();
}

void ServiceHWS::Confirm(const Alarm& record)
{
    if (ConfirmOne(record)) {
        UpdateStatusTags();
    }
}

void ServiceHWS::UpdateStatusTags()
{
    Reached(m_Client->UpdateStatusTags());
}

void ServiceHWS::ClearAllHistory()
{
    const RpcAnswer answer = m_Client->ClearAllHistory();
    // Logged after the daemon reports success, whereas ServiceHalyard, which clears its own
    // backend, logs before clearing.
    if (Reached(answer) && answer.Succeeded()) {
        if (HalyardLogServer* log = HalyardLogServer::Instance()) {
            log->LogClearAllHistories();
        }
    }
}

bool ServiceHWS::ClearHistoryInMask(const std::vector<std::uint8_t>& mask)
{
    const RpcAnswer answer = m_Client->ClearHistoryInMask(mask);
    return Reached(answer) && answer.Succeeded();
}

bool ServiceHWS::LoadHistory(bool keepUnsaved)
{
    const RpcAnswer answer = m_Client->LoadHistory(keepUnsaved);
    if (!Reached(answer) || !answer.Succeeded()) {
        return false;
    }
    // The daemon's executer does not update the status tags when it loads on request, so this
    // needs a request of its own.
    UpdateStatusTags();
    return true;
}

void ServiceHWS::ClearSystemHistory()
{
    const RpcAnswer answer = m_Client->ClearSystemHistory();
    if (Reached(answer) && answer.Succeeded()) {
        if (HalyardLogServer* log = HalyardLogServer::Instance()) {
            log->LogClearSystemHistory();
        }
    }
}

} // namespace Alarm
