/*
 * Serves, in the daemon, the requests of its web-server processes to read and write tags and to
 * run communication commands. RequestServiceHandler::Handle decodes a request, posts the work to
 * the task queue and replies only whether the request was taken; the outcome travels separately,
 * as callbacks carrying the ids the request brought. IOHandler does the queued work through the IO
 * interface and sends those callbacks through CallbackClient. The name query differs: it runs
 * inside Handle, and its reply carries the result. DaemonSide builds these objects and registers
 * the handler last.
 */
#include <commemul/RequestService.h>

#include <core/command/Commands.h>
#include <h2h/Service.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <tags/PlcAccess.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace CommEmulH2H::Rpc {

namespace {

using namespace H2H::detail;
namespace Command = kc::Core::Command;

// The reply byte tells whether a request was taken, not whether its work succeeded; success or
// failure comes by callback.
constexpr std::uint8_t Refused = 0;
constexpr std::uint8_t Accepted = 1;

// PlcAccess counts communications in 8 bits; a larger index is none of them.
bool Fits(int index)
{
    // 255 passes, while -1 and 256 do not. Unchecked, the cast to 8 bits in the callers would turn
    // 256 into 0 and reach another communication.
    return index >= 0 && index <= std::numeric_limits<std::uint8_t>::max();
}

bool IsDataRequest(std::uint8_t type)
{
    // Relies on the numbering of the request types: the data requests come first, up to
    // WriteAsync, and Command has to lie above them or it would be decoded as a data request.
    return type <= RequestType::WriteAsync;
}

bool IsRead(std::uint8_t type)
{
    // The sync and async forms are told apart no further: Handle sends both to HandleRead, which
    // starts an asynchronous read, so a sync request does not hold the GUI thread.
    return type == RequestType::ReadSync || type == RequestType::ReadAsync;
}

// Runs the work on the daemon's GUI thread; a communication that throws is reported, the web-server
// process gets false, and the queue goes on with the next task.
template <typename Work, typename Refuse> void Guarded(const Work& work, const Refuse& refuse)
{
    try {
        work();
    } catch (const std::exception& error) {
        SystemMessage::PostError(std::string("Communication emulation: ") + error.what());
        refuse();
    }
}

// The process's task queue as it is when a request comes: the core module may make it anew.
class ProcessQueue final : public Tiller::Utility::TaskQueueAbs
{
public:
    void Post(Task task) override { Tiller::Utility::TaskQueue::Instance().Post(std::move(task)); }
    void Run() override { Tiller::Utility::TaskQueue::Instance().Run(); }
};

// Made on first use and kept until the program ends, as RequestServiceHandler holds its queue by
// reference.
ProcessQueue& TheProcessQueue()
{
    static ProcessQueue queue;
    return queue;
}

// Which process had which communication read or write, and how it ended: the daemon's log shows
// what its web-server processes asked of the PLCs.
struct DataStep
{
    // Kept as a bare pointer and copied into completions that may run much later, so it must point
    // to a string literal, as "read" and "write" do.
    const char* what;
    std::size_t count;
    std::uint8_t index;
    int connectionId;
};

void LogStep(const DataStep& step, const char* outcome)
{
    // The index is widened to unsigned because a stream prints an 8-bit value as a character:
    // communication 65 would appear as "A".
    HALYARD_LOG(kc::Logger::Log::Debug, "CommEmulation")
        << "Communication emulation: priority " << step.what << " of " << step.count
        << " tags on communication " << unsigned{step.index} << " " << outcome << " (connection "
        << step.connectionId << ")" << std::endl;
}

kc::Core::Completion Logged(const DataStep& step, kc::Core::Completion completion)
{
    // The step is captured by value, since the caller's temporary is gone by the time an
    // asynchronous completion runs.
    return [step, completion = std::move(completion)](bool result) {
        LogStep(step, result ? "done" : "failed");
        completion(result);
    };
}

// Starts the read or write with its completion: the log shows it asked, then done, failed or
// refused.
template <typename Start>
bool StartLogged(const DataStep& step, kc::Core::Completion completion, const Start& start)
{
    LogStep(step, "asked");
    const bool started = start(Logged(step, std::move(completion)));
    if (!started) {
        LogStep(step, "refused");
    }
    return started;
}

} // namespace

namespace detail {

// The range check comes first in each of these methods, so an index that does not fit returns
// false without touching PlcAccess, and a completion passed along is not called from here.
bool IO::PriorityReadSync(int index, const kc::Core::DataList& list)
{
    return Fits(index) &&
           Tag::PlcAccess::Instance().PriorityReadSync(static_cast<std::uint8_t>(index), list);
}

bool IO::PriorityWriteSync(int index, const kc::Core::DataList& list)
{
    return Fits(index) &&
           Tag::PlcAccess::Instance().PriorityWriteSync(static_cast<std::uint8_t>(index), list);
}

bool IO::PriorityReadAsync(int index, const kc::Core::DataList& list,
                           const kc::Core::Completion& completion)
{
    return Fits(index) && Tag::PlcAccess::Instance().PriorityReadAsync(
                              static_cast<std::uint8_t>(index), list, completion);
}

bool IO::PriorityWriteAsync(int index, const kc::Core::DataList& list,
                            const kc::Core::Completion& completion)
{
    return Fits(index) && Tag::PlcAccess::Instance().PriorityWriteAsync(
                              static_cast<std::uint8_t>(index), list, completion);
}

// Commands that yield something carry it in their own fields, which the caller reads from the same
// object after this returns.
bool IO::Execute(int index, const kc::Core::Command::Abs& command)
{
    return Fits(index) &&
           Tag::PlcAccess::Instance().Execute(static_cast<std::uint8_t>(index), command);
}

} // namespace detail

void CallbackClient::SendCallback(int connectionId, std::uint8_t index, std::uint16_t id,
                                  bool result)
{
    Callback callback;
    callback.index = index;
    callback.id = id;
    callback.result = result;
    // Sent with NoReply in place of a request's token, because that request has already had its
    // reply; the receiver has the index and id to match the callback by.
    m_Client->MarshalAndSendTo(connectionId, H2H::ServiceId::CommEmulation, H2H::NoReply,
                               CallbackPayloadSize,
                               [&](WriteStream& stream) { WriteCallback(stream, callback); });
}

kc::Core::Completion IOHandler::CompletionTo(int connectionId, std::uint8_t index, std::uint16_t id)
{
    // Held weakly, so a read or write still under way does not keep the client alive. When the
    // client is gone, the result is dropped; otherwise lock keeps it alive for the length of the
    // send.
    std::weak_ptr<CallbackClient> callbacks = m_Callbacks;
    return [callbacks, connectionId, index, id](bool result) {
        if (auto client = callbacks.lock()) {
            client->SendCallback(connectionId, index, id, result);
        }
    };
}

// Two ids, two callbacks: acknowledgementId tells whether the read was started, completionId how
// it ended. The second comes from the completion handed to PriorityReadAsync.
void IOHandler::HandleRead(int connectionId, std::uint8_t index, std::uint16_t acknowledgementId,
                           const kc::Core::DataList& list, std::uint16_t completionId)
{
    const bool started = StartLogged(
        {"read", list.size(), index, connectionId}, CompletionTo(connectionId, index, completionId),
        [&](kc::Core::Completion completion) {
            return m_Io->PriorityReadAsync(index, list, std::move(completion));
        });
    SendCallback(connectionId, index, acknowledgementId, started);
}

// Follows the same pattern as HandleRead, with the acknowledgement telling only that the write was
// started.
void IOHandler::HandleWrite(int connectionId, std::uint8_t index, std::uint16_t acknowledgementId,
                            const kc::Core::DataList& list, std::uint16_t completionId)
{
    const bool started = StartLogged(
        {"write", list.size(), index, connectionId},
        CompletionTo(connectionId, index, completionId), [&](kc::Core::Completion completion) {
            return m_Io->PriorityWriteAsync(index, list, std::move(completion));
        });
    SendCallback(connectionId, index, acknowledgementId, started);
}

// Answers the acknowledgement alone, as no read or write was started whose end could be reported.
void IOHandler::RefuseData(int connectionId, std::uint8_t index, std::uint16_t acknowledgementId)
{
    SendCallback(connectionId, index, acknowledgementId, false);
}

namespace {

// Waits for the switch's future at most timeoutMs; false when there is none or it did not come.
bool AwaitSwitch(const Command::BoolFuture& future, std::uint32_t timeoutMs)
{
    bool value = false;
    // The null check must stay first. A switch that came in time but reports false also gives
    // false, so the caller cannot tell it from a timeout.
    return future && future->GetFor(timeoutMs, value) && value;
}

} // namespace

void IOHandler::HandleCommand(int connectionId, const CommandRequest& request)
{
    const std::uint8_t index = request.index;
    switch (request.function) {
    case Function::DisableCommunication:
    case Function::EnableCommunication: {
        Command::BoolFuture future;
        bool executed = false;
        if (request.function == Function::DisableCommunication) {
            Command::DisableCommunication command;
            command.delaySeconds = request.value;
            executed = m_Io->Execute(index, command);
            // Taken after Execute and kept outside the block, because the command itself ends here
            // and the wait comes later.
            future = command.result;
        } else {
            Command::EnableCommunication command;
            command.delaySeconds = request.value;
            executed = m_Io->Execute(index, command);
            future = command.result;
        }
        // Sent before the wait, so the process learns that the command was executed without
        // waiting for the switch itself.
        SendCallback(connectionId, index, request.resultId, executed);
        // Bounded: the task queue is the daemon's GUI thread.
        SendCallback(connectionId, index, request.otherId,
                     executed && AwaitSwitch(future, m_FutureTimeoutMs));
        return;
    }
    case Function::IsCommunicationEnabled: {
        Command::IsCommunicationEnabled command;
        // Starts from the flag the caller sent, so when Execute leaves the result alone, the
        // caller gets its own value back.
        command.result = request.flag != 0;
        const bool executed = m_Io->Execute(index, command);
        SendCallback(connectionId, index, request.resultId, executed);
        SendCallback(connectionId, index, request.otherId, command.result);
        return;
    }
    case Function::ReadAllRegisteredTags: {
        Command::ReadAllRegisteredTags command;
        // Must be set before Execute, which takes the command as const. The otherId is answered by
        // this completion and not below.
        command.completion = CompletionTo(connectionId, index, request.otherId);
        const bool executed = m_Io->Execute(index, command);
        SendCallback(connectionId, index, request.resultId, executed);
        return;
    }
    case Function::SetBreakTime: {
        Command::SetBreakTime command;
        command.breakTimeMs = static_cast<std::int32_t>(request.value);
        SendCallback(connectionId, index, request.resultId, m_Io->Execute(index, command));
        return;
    }
    case Function::DisableErrorReporting:
        SendCallback(connectionId, index, request.resultId,
                     m_Io->Execute(index, Command::DisableErrorReporting{}));
        return;
    case Function::EnableErrorReporting:
        SendCallback(connectionId, index, request.resultId,
                     m_Io->Execute(index, Command::EnableErrorReporting{}));
        return;
    case Function::ResetValueCounters:
        SendCallback(connectionId, index, request.resultId,
                     m_Io->Execute(index, Command::ResetValueCounters{}));
        return;
    case Function::RestoreBreakTime:
        SendCallback(connectionId, index, request.resultId,
                     m_Io->Execute(index, Command::RestoreBreakTime{}));
        return;
    // GetCommunicationName does not come this way: Handle answers it through RunNameCommand before
    // anything is queued.
    default:
        return;
    }
}

// Gives the callbacks HandleCommand would have given, with failure in them, so that a process
// waiting on both ids is not left without the second.
void IOHandler::RefuseCommand(int connectionId, const CommandRequest& request)
{
    SendCallback(connectionId, request.index, request.resultId, false);
    switch (request.function) {
    case Function::DisableCommunication:
    case Function::EnableCommunication:
        SendCallback(connectionId, request.index, request.otherId, false);
        break;
    case Function::IsCommunicationEnabled:
        // Mirrors the preset in HandleCommand: with flag 1 on an unknown communication, resultId
        // gets false and otherId gets true.
        SendCallback(connectionId, request.index, request.otherId, request.flag != 0);
        break;
    default:
        break;
    }
}

// Runs on the thread that calls Handle, not through the queue. The name is overwritten even when
// the command was not executed.
bool IOHandler::RunNameCommand(std::uint8_t index, std::string& name)
{
    Command::GetCommunicationName command;
    const bool executed = m_Io->Execute(index, command);
    name = command.name;
    return executed;
}

namespace detail {

RequestServiceHandler::RequestServiceHandler(std::shared_ptr<TagIdsAbs> tagIds,
                                             std::shared_ptr<H2H::RpcClient> client,
                                             std::shared_ptr<IOHandler> handler,
                                             Tiller::Utility::TaskQueueAbs& queue,
                                             CommunicationCount count)
    : m_TagIds(std::move(tagIds)), m_Client(std::move(client)), m_Handler(std::move(handler)),
      m_Queue(queue), m_Count(std::move(count))
{}

// An id without data is reported and left out, so the list can be shorter than the request: three
// ids with one unknown give two entries, and the work goes on with those. The log then counts two
// tags.
kc::Core::DataList
RequestServiceHandler::CollectDataList(const std::vector<std::uint32_t>& tagIds) const
{
    kc::Core::DataList list;
    list.reserve(tagIds.size());
    for (std::uint32_t id : tagIds) {
        if (DataModel::DataAbs* data = m_TagIds->GetData(id)) {
            list.push_back(data);
        } else {
            SystemMessage::PostError("tags: Cannot evaluate tag id");
        }
    }
    return list;
}

// The order of reads is fixed by the message: type, then function, then the body, whose layout
// depends on the type. Each path sends exactly one reply for the token.
void RequestServiceHandler::Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                                   std::size_t length)
{
    ReadStream stream(payload, length);
    std::uint8_t type = 0;
    std::uint8_t function = 0;
    MarshallReadUInt8(stream, type);
    MarshallReadUInt8(stream, function);

    if (IsDataRequest(type)) {
        DataRequest request;
        request.type = type;
        ReadDataBody(stream, request);
        // An unknown communication is refused here without a task being queued. The reply is still
        // Accepted, and the refusal arrives as the acknowledgement callback.
        if (!Known(request.index)) {
            m_Handler->RefuseData(connectionId, request.index, request.acknowledgementId);
        } else {
            // The task owns copies of what it needs, including a share of the handler, as the
            // payload and the request are gone when it runs. The tag ids are resolved now, not
            // when the task runs.
            m_Queue.Post([handler = m_Handler, connectionId, read = IsRead(type),
                          index = request.index, acknowledgement = request.acknowledgementId,
                          list = CollectDataList(request.tagIds),
                          completion = request.completionId] {
                Guarded(
                    [&] {
                        if (read) {
                            handler->HandleRead(connectionId, index, acknowledgement, list,
                                                completion);
                        } else {
                            handler->HandleWrite(connectionId, index, acknowledgement, list,
                                                 completion);
                        }
                    },
                    [&] { handler->RefuseData(connectionId, index, acknowledgement); });
            });
        }
        m_Client->SendReply(connectionId, token, Accepted);
        return;
    }
    // A function with a payload size of 0 is not a known command. It gets Refused and no
    // callbacks, since its body, and so its callback ids, cannot be read.
    if (type != RequestType::Command || CommandPayloadSize(function) == 0) {
        m_Client->SendReply(connectionId, token, Refused);
        return;
    }
    CommandRequest request;
    request.function = function;
    ReadCommandBody(stream, request);
    if (function == Function::GetCommunicationName) {
        std::string name;
        // The index is checked first; for an unknown one the reply holds 0 and an empty name.
        const bool executed =
            Known(request.index) && m_Handler->RunNameCommand(request.index, name);
        // Cut to 65535 bytes before the reply's size is worked out, so the declared size and the
        // written text agree.
        if (name.size() > std::numeric_limits<std::uint16_t>::max()) {
            name.resize(std::numeric_limits<std::uint16_t>::max());
        }
        // The size is the flag byte plus the text field and has to match what the lambda writes.
        m_Client->MarshalAndSendTo(connectionId, H2H::ServiceId::Reply, token,
                                   1 + TextFieldSize(name.size()), [&](WriteStream& out) {
                                       MarshallWriteUInt8(out, executed ? 1 : 0);
                                       MarshallWriteText(out, name);
                                   });
        return;
    }
    if (!Known(request.index)) {
        m_Handler->RefuseCommand(connectionId, request);
    } else {
        m_Queue.Post([handler = m_Handler, connectionId, request] {
            Guarded([&] { handler->HandleCommand(connectionId, request); },
                    [&] { handler->RefuseCommand(connectionId, request); });
        });
    }
    m_Client->SendReply(connectionId, token, Accepted);
}

} // namespace detail

// Wires in the process's own IO and queue. The number of communications is passed as a function,
// so it is asked of PlcAccess when needed and not fixed at construction.
DaemonSide::DaemonSide(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<TagIdsAbs> tagIds)
    : DaemonSide(client, std::move(tagIds), std::make_shared<detail::IO>(), TheProcessQueue(),
                 [] { return unsigned{Tag::PlcAccess::Instance().GetNumberOfCommunications()}; })
{}

// Takes the IO, queue and count from outside. The queue must outlive the registered handler, which
// keeps only a reference.
DaemonSide::DaemonSide(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<TagIdsAbs> tagIds,
                       std::shared_ptr<IOAbs> io, Tiller::Utility::TaskQueueAbs& queue,
                       detail::RequestServiceHandler::CommunicationCount count)
    : m_Handler(
          std::make_shared<IOHandler>(std::make_shared<CallbackClient>(client), std::move(io)))
{
    // Comes last because requests can arrive once the service is registered, and m_Handler must
    // exist by then.
    m_Registration.Register(client, H2H::ServiceId::CommEmulation,
                            std::make_shared<detail::RequestServiceHandler>(
                                std::move(tagIds), client, m_Handler, queue, std::move(count)));
}

} // namespace CommEmulH2H::Rpc
