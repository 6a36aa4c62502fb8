#include <commemul/RequestClient.h>

#include <core/command/Commands.h>
#include <h2h/Service.h>
#include <h2h/Transport.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <tags/NotShared.h>
#include <util/Promise.h>

#include <limits>
#include <optional>

namespace CommEmulH2H::Rpc {

namespace {

using namespace H2H::detail;

constexpr std::uint8_t Accepted = 1;

std::uint8_t LowByte(int index)
{
    return static_cast<std::uint8_t>(index & 0xFF);
}

} // namespace

// One outcome the caller waits for: registered before the request is sent, so that a callback
// that comes ahead of the reply is kept by the promise.
class RequestClient::Waiter
{
public:
    Waiter(detail::CallbackBuffer& buffer, std::uint32_t timeoutMs)
        : m_Buffer(buffer), m_TimeoutMs(timeoutMs)
    {
        auto state = m_Promise.GetFuture();
        m_Id = m_Buffer.Add([state](bool value) { state->Set(value); });
    }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    std::uint16_t Id() const { return m_Id; }
    Tiller::Utility::Promise<bool>::Future Future() const { return m_Promise.GetFuture(); }
    // Forgets the entry when nobody will wait for it.
    void Drop() { m_Buffer.Remove(m_Id); }
    // The value of the callback; nothing, with the entry forgotten, when none came in time.
    std::optional<bool> WaitOutcome()
    {
        bool value = false;
        if (!m_Promise.GetFuture()->GetFor(m_TimeoutMs, value)) {
            Drop();
            return std::nullopt;
        }
        return value;
    }
    bool Wait() { return WaitOutcome().value_or(false); }

private:
    detail::CallbackBuffer& m_Buffer;
    std::uint32_t m_TimeoutMs;
    Tiller::Utility::Promise<bool> m_Promise;
    std::uint16_t m_Id = NoCallback;
};

namespace detail {

// Carries each command kind as its function id; one command at a time (the client's command
// lock), so the index of the command being forwarded is a member.
class CommandForwarder final : public kc::Core::Command::Executor
{
public:
    explicit CommandForwarder(RequestClient& client) : m_Client(client) {}

    void SetIndex(std::uint8_t index) { m_Index = index; }

    bool Visit(const kc::Core::Command::DisableCommunication& command) override
    {
        return Switch(Function::DisableCommunication, command.delaySeconds, command.result);
    }
    bool Visit(const kc::Core::Command::EnableCommunication& command) override
    {
        return Switch(Function::EnableCommunication, command.delaySeconds, command.result);
    }
    bool Visit(const kc::Core::Command::IsCommunicationEnabled& command) override
    {
        RequestClient::Waiter result(Buffer(), Timeout());
        RequestClient::Waiter output(Buffer(), Timeout());
        CommandRequest request = Request(Function::IsCommunicationEnabled, result);
        request.otherId = output.Id();
        request.flag = command.result ? 1 : 0;
        if (!Send(request)) {
            result.Drop();
            output.Drop();
            return false;
        }
        const std::optional<bool> executed = result.WaitOutcome();
        if (!executed) {
            output.Drop();
            return false;
        }
        command.result = output.Wait();
        return *executed;
    }
    bool Visit(const kc::Core::Command::DisableErrorReporting&) override
    {
        return Simple(Function::DisableErrorReporting);
    }
    bool Visit(const kc::Core::Command::EnableErrorReporting&) override
    {
        return Simple(Function::EnableErrorReporting);
    }
    bool Visit(const kc::Core::Command::ResetValueCounters&) override
    {
        return Simple(Function::ResetValueCounters);
    }
    bool Visit(const kc::Core::Command::OpenLogFile&) override
    {
        throw EnableFileLoggerNotSupported();
    }
    bool Visit(const kc::Core::Command::CloseLogFile&) override
    {
        throw DisableFileLoggerNotSupported();
    }
    bool Visit(const kc::Core::Command::SetLogLevel&) override
    {
        throw SetFileLoggerLevelNotSupported();
    }
    bool Visit(const kc::Core::Command::ReadAllRegisteredTags& command) override
    {
        RequestClient::Waiter result(Buffer(), Timeout());
        CommandRequest request = Request(Function::ReadAllRegisteredTags, result);
        if (command.completion) {
            request.otherId = Buffer().Add(command.completion);
        }
        const auto dropCompletion = [&] {
            if (request.otherId != NoCallback) {
                Buffer().Remove(request.otherId);
            }
        };
        if (!Send(request)) {
            result.Drop();
            dropCompletion();
            return false;
        }
        const bool executed = result.Wait();
        if (!executed) {
            // Not started (or not known to be): its completion will not come.
            dropCompletion();
        }
        return executed;
    }
    bool Visit(const kc::Core::Command::EnableErrorLogInFileLogger&) override
    {
        throw EnableErrorLogInFileLoggerNotSupported();
    }
    bool Visit(const kc::Core::Command::SuspendCommunication&) override
    {
        throw SuspendThreadNotSupported();
    }
    bool Visit(const kc::Core::Command::ResumeCommunication&) override
    {
        throw ResumeThreadNotSupported();
    }
    bool Visit(const kc::Core::Command::SetBreakTime& command) override
    {
        RequestClient::Waiter result(Buffer(), Timeout());
        CommandRequest request = Request(Function::SetBreakTime, result);
        request.value = static_cast<std::uint32_t>(command.breakTimeMs);
        return SendAndWait(request, result);
    }
    bool Visit(const kc::Core::Command::RestoreBreakTime&) override
    {
        return Simple(Function::RestoreBreakTime);
    }
    bool Visit(const kc::Core::Command::TurnOffImplicitWrites&) override { return false; }
    bool Visit(const kc::Core::Command::TurnOnImplicitWrites&) override { return false; }
    bool Visit(const kc::Core::Command::RemoveImplicitWrites&) override { return false; }
    bool Visit(const kc::Core::Command::ChangeImplicitWriteFwdState&) override { return false; }
    bool Visit(const kc::Core::Command::SetConnectionStateCallback&) override { return false; }
    bool Visit(const kc::Core::Command::GetCommunicationName& command) override
    {
        std::uint8_t result = 0;
        std::string text;
        CommandRequest request;
        request.function = Function::GetCommunicationName;
        request.index = m_Index;
        const int sent = m_Client.m_Client->Call(
            H2H::ServiceId::CommEmulation, CommandPayloadSize(request.function),
            [&](WriteStream& stream) { WriteCommand(stream, request); },
            [&](ReadStream& stream) {
                MarshallReadUInt8(stream, result);
                MarshallReadText(stream, text);
            });
        if (sent != H2H::RpcClient::Sent) {
            return false;
        }
        command.name = text;
        return result != 0;
    }
    bool Visit(const kc::Core::Command::SetTagHistoryRefreshTime&) override { return false; }
    bool Visit(const kc::Core::Command::GetIOMode&) override { return false; }
    bool Visit(const kc::Core::Command::HasAnswered&) override { return false; }

private:
    CallbackBuffer& Buffer() { return *m_Client.m_Buffer; }
    std::uint32_t Timeout() const { return m_Client.m_OutcomeTimeoutMs; }

    CommandRequest Request(std::uint8_t function, const RequestClient::Waiter& result) const
    {
        CommandRequest request;
        request.function = function;
        request.index = m_Index;
        request.resultId = result.Id();
        return request;
    }
    bool Send(const CommandRequest& request)
    {
        return m_Client.Call(CommandPayloadSize(request.function),
                             [&](WriteStream& stream) { WriteCommand(stream, request); });
    }
    bool SendAndWait(const CommandRequest& request, RequestClient::Waiter& result)
    {
        if (!Send(request)) {
            result.Drop();
            return false;
        }
        return result.Wait();
    }
    bool Simple(std::uint8_t function)
    {
        RequestClient::Waiter result(Buffer(), Timeout());
        return SendAndWait(Request(function, result), result);
    }
    // The command's future becomes the one the daemon's future callback sets; it stays
    // registered while the switch may still come (the daemon bounds its own wait).
    bool Switch(std::uint8_t function, std::uint32_t value,
                kc::Core::Command::BoolFuture& commandFuture)
    {
        RequestClient::Waiter future(Buffer(), Timeout());
        RequestClient::Waiter result(Buffer(), Timeout());
        CommandRequest request = Request(function, result);
        request.otherId = future.Id();
        request.value = value;
        if (!Send(request)) {
            future.Drop();
            result.Drop();
            return false;
        }
        commandFuture = future.Future();
        const std::optional<bool> executed = result.WaitOutcome();
        if (!executed) {
            future.Drop();
        }
        return executed.value_or(false);
    }

    RequestClient& m_Client;
    std::uint8_t m_Index = 255;
};

void CallbackServiceHandler::Handle(int, H2H::Token, const std::uint8_t* payload,
                                    std::size_t length)
{
    ReadStream stream(payload, length);
    std::uint8_t type = 0;
    std::uint8_t function = 0;
    MarshallReadUInt8(stream, type);
    MarshallReadUInt8(stream, function);
    if (type != RequestType::Callback) {
        return;
    }
    Callback callback;
    ReadCallbackBody(stream, callback);
    m_Buffer->Complete(callback.id, callback.result);
}

} // namespace detail

RequestClient::RequestClient(std::shared_ptr<H2H::RpcClient> client,
                             std::shared_ptr<TagIdsAbs> tagIds,
                             std::shared_ptr<detail::CallbackBuffer> buffer)
    : m_Client(std::move(client)), m_TagIds(std::move(tagIds)), m_Buffer(std::move(buffer)),
      m_Forwarder(std::make_unique<detail::CommandForwarder>(*this))
{}

RequestClient::~RequestClient() = default;

void RequestClient::SetValuesAhead(std::shared_ptr<ValuesAheadAbs> values)
{
    std::lock_guard<std::mutex> lock(m_ValuesLock);
    m_ValuesAhead = std::move(values);
}

bool RequestClient::Call(std::size_t payloadSize, H2H::PayloadWriter write)
{
    std::uint8_t reply = 0;
    const int sent =
        m_Client->Call(H2H::ServiceId::CommEmulation, payloadSize, write,
                       [&reply](ReadStream& stream) { MarshallReadUInt8(stream, reply); });
    return sent == H2H::RpcClient::Sent && reply == Accepted;
}

RequestClient::Tagged RequestClient::CollectTagIds(const kc::Core::DataList& list) const
{
    Tagged tagged;
    tagged.data.reserve(list.size());
    tagged.ids.reserve(list.size());
    for (DataModel::DataAbs* data : list) {
        if (auto id = m_TagIds->GetTagId(data)) {
            tagged.data.push_back(data);
            tagged.ids.push_back(*id);
        } else {
            SystemMessage::PostError("tags: Cannot evaluate tag id");
        }
    }
    return tagged;
}

bool RequestClient::SendDataRequest(std::uint8_t type, int index,
                                    const std::vector<std::uint32_t>& tagIds,
                                    std::uint16_t completionId)
{
    if (tagIds.size() > std::numeric_limits<std::uint16_t>::max()) {
        SystemMessage::PostError("Communication emulation: more than 65535 tags in one request");
        return false;
    }
    Waiter acknowledgement(*m_Buffer, m_OutcomeTimeoutMs);
    DataRequest request;
    request.type = type;
    request.index = LowByte(index);
    request.completionId = completionId;
    request.acknowledgementId = acknowledgement.Id();
    request.tagIds = tagIds;
    if (!Call(DataRequestPayloadSize(tagIds.size()),
              [&](WriteStream& stream) { WriteDataRequest(stream, request); })) {
        acknowledgement.Drop();
        return false;
    }
    return acknowledgement.Wait();
}

bool RequestClient::PrepareWrite(const Tagged& tagged)
{
    bool shared = true;
    for (std::uint32_t id : tagged.ids) {
        if (!m_TagIds->IsShared(id)) {
            shared = false;
            Tag::ReportNotShared(id);
        }
    }
    if (!shared) {
        return false;
    }
    std::shared_ptr<ValuesAheadAbs> values;
    {
        std::lock_guard<std::mutex> lock(m_ValuesLock);
        values = m_ValuesAhead;
    }
    if (!values) {
        HALYARD_LOG(kc::Logger::Log::Error, "tags")
            << "tags: a write to the daemon's PLC needs the tag exchange" << std::endl;
        return false;
    }
    return values->SendValuesSync(tagged.data);
}

bool RequestClient::RunSync(std::uint8_t type, int index, const kc::Core::DataList& list)
{
    const Tagged tagged = CollectTagIds(list);
    if (type == RequestType::WriteSync && !PrepareWrite(tagged)) {
        return false;
    }
    Waiter completion(*m_Buffer, m_OutcomeTimeoutMs);
    if (!SendDataRequest(type, index, tagged.ids, completion.Id())) {
        completion.Drop();
        return false;
    }
    return completion.Wait();
}

bool RequestClient::RunAsync(std::uint8_t type, int index, const kc::Core::DataList& list,
                             const kc::Core::Completion& completion)
{
    const Tagged tagged = CollectTagIds(list);
    if (type == RequestType::WriteAsync && !PrepareWrite(tagged)) {
        return false;
    }
    const std::uint16_t completionId = completion ? m_Buffer->Add(completion) : NoCallback;
    if (!SendDataRequest(type, index, tagged.ids, completionId)) {
        if (completionId != NoCallback) {
            m_Buffer->Remove(completionId);
        }
        return false;
    }
    return true;
}

bool RequestClient::PriorityReadSync(int index, const kc::Core::DataList& list)
{
    return RunSync(RequestType::ReadSync, index, list);
}

bool RequestClient::PriorityWriteSync(int index, const kc::Core::DataList& list)
{
    return RunSync(RequestType::WriteSync, index, list);
}

bool RequestClient::PriorityReadAsync(int index, const kc::Core::DataList& list,
                                      const kc::Core::Completion& completion)
{
    return RunAsync(RequestType::ReadAsync, index, list, completion);
}

bool RequestClient::PriorityWriteAsync(int index, const kc::Core::DataList& list,
                                       const kc::Core::Completion& completion)
{
    return RunAsync(RequestType::WriteAsync, index, list, completion);
}

bool RequestClient::Execute(int index, const kc::Core::Command::Abs& command)
{
    std::lock_guard<std::mutex> lock(m_CommandLock);
    m_Forwarder->SetIndex(LowByte(index));
    return command.Accept(*m_Forwarder);
}

ClientSide::ClientSide(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<TagIdsAbs> tagIds)
    : m_Buffer(std::make_shared<detail::CallbackBuffer>()),
      m_RequestClient(std::make_shared<RequestClient>(client, std::move(tagIds), m_Buffer))
{
    m_Registration.Register(client, H2H::ServiceId::CommEmulation,
                            std::make_shared<detail::CallbackServiceHandler>(m_Buffer));
    if (auto transport = client->GetIO().lock()) {
        std::weak_ptr<detail::CallbackBuffer> buffer = m_Buffer;
        transport->AddCloseHandler([buffer](int) {
            if (auto alive = buffer.lock()) {
                alive->CompleteAll(false);
            }
        });
    }
}

ClientSide::~ClientSide() = default;

} // namespace CommEmulH2H::Rpc
