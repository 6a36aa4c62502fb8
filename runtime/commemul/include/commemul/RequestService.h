// The daemon's side of the communication emulation: the service that receives the web-server
// processes' requests on the link's I/O thread, runs them on the daemon's own communications
// through the task queue, and sends each outcome back as a callback to the requesting process.
#pragma once

#include <commemul/Messages.h>
#include <commemul/TagIds.h>

#include <commemul_h2h/IOAbs.h>
#include <h2h/RpcClient.h>
#include <services/TaskQueue.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace CommEmulH2H::Rpc {

namespace detail {

// The daemon's communications through the process's PLC access. An index that is not one of
// them gives false (an asynchronous completion is then never called).
class IO final : public IOAbs
{
public:
    bool PriorityReadSync(int index, const kc::Core::DataList& list) override;
    bool PriorityWriteSync(int index, const kc::Core::DataList& list) override;
    bool PriorityReadAsync(int index, const kc::Core::DataList& list,
                           const kc::Core::Completion& completion) override;
    bool PriorityWriteAsync(int index, const kc::Core::DataList& list,
                            const kc::Core::Completion& completion) override;
    bool Execute(int index, const kc::Core::Command::Abs& command) override;
};

} // namespace detail

class CallbackClient
{
public:
    explicit CallbackClient(std::shared_ptr<H2H::RpcClient> client) : m_Client(std::move(client)) {}
    // To that connection only; a connection that closed meanwhile receives nothing. Any thread.
    void SendCallback(int connectionId, std::uint8_t index, std::uint16_t id, bool result);

private:
    std::shared_ptr<H2H::RpcClient> m_Client;
};

// Runs the requests on the thread of the task queue.
class IOHandler
{
public:
    // The longest a command waits for the future of a communication switch.
    static constexpr std::uint32_t DefaultFutureTimeoutMs = 10000;

    IOHandler(std::shared_ptr<CallbackClient> callbacks, std::shared_ptr<IOAbs> io)
        : m_Callbacks(std::move(callbacks)), m_Io(std::move(io))
    {}

    void SetFutureTimeout(std::uint32_t ms) { m_FutureTimeoutMs = ms; }

    // Starts the operation with a completion that reports to completionId, then acknowledges
    // whether it started.
    void HandleRead(int connectionId, std::uint8_t index, std::uint16_t acknowledgementId,
                    const kc::Core::DataList& list, std::uint16_t completionId);
    void HandleWrite(int connectionId, std::uint8_t index, std::uint16_t acknowledgementId,
                     const kc::Core::DataList& list, std::uint16_t completionId);
    // Builds the command of the function id anew and executes it (not 11, see RunNameCommand).
    void HandleCommand(int connectionId, const CommandRequest& request);
    // The callbacks of a command whose communication does not exist, as a failed Execute sends
    // them.
    void RefuseCommand(int connectionId, const CommandRequest& request);
    // Function id 11: the result and the communication's name.
    bool RunNameCommand(std::uint8_t index, std::string& name);
    // The acknowledgement of a read or write that cannot start.
    void RefuseData(int connectionId, std::uint8_t index, std::uint16_t acknowledgementId);

private:
    void SendCallback(int connectionId, std::uint8_t index, std::uint16_t id, bool result)
    {
        m_Callbacks->SendCallback(connectionId, index, id, result);
    }
    kc::Core::Completion CompletionTo(int connectionId, std::uint8_t index, std::uint16_t id);

    std::shared_ptr<CallbackClient> m_Callbacks;
    std::shared_ptr<IOAbs> m_Io;
    std::uint32_t m_FutureTimeoutMs = DefaultFutureTimeoutMs;
};

namespace detail {

class RequestServiceHandler final : public H2H::ServiceHandlerAbs
{
public:
    // How many communications the daemon has; an index at or beyond it is refused before
    // anything is queued.
    using CommunicationCount = std::function<unsigned()>;

    RequestServiceHandler(std::shared_ptr<TagIdsAbs> tagIds, std::shared_ptr<H2H::RpcClient> client,
                          std::shared_ptr<IOHandler> handler, Tiller::Utility::TaskQueueAbs& queue,
                          CommunicationCount count);
    // Replies 1 once the work is queued, 0 for an unknown type or function id; a body shorter
    // than its fields throws the link's underflow and gets no reply.
    void Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override;

private:
    kc::Core::DataList CollectDataList(const std::vector<std::uint32_t>& tagIds) const;
    bool Known(std::uint8_t index) const { return index < m_Count(); }

    std::shared_ptr<TagIdsAbs> m_TagIds;
    std::shared_ptr<H2H::RpcClient> m_Client;
    std::shared_ptr<IOHandler> m_Handler;
    Tiller::Utility::TaskQueueAbs& m_Queue;
    CommunicationCount m_Count;
};

} // namespace detail

// The emulation's objects of a web daemon over its link: the request service on service 5,
// removed again when this goes.
class DaemonSide
{
public:
    // Over the process's PLC access and task queue.
    DaemonSide(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<TagIdsAbs> tagIds);
    DaemonSide(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<TagIdsAbs> tagIds,
               std::shared_ptr<IOAbs> io, Tiller::Utility::TaskQueueAbs& queue,
               detail::RequestServiceHandler::CommunicationCount count);
    DaemonSide(const DaemonSide&) = delete;
    DaemonSide& operator=(const DaemonSide&) = delete;

    const std::shared_ptr<IOHandler>& GetHandler() const { return m_Handler; }

private:
    std::shared_ptr<IOHandler> m_Handler;
    H2H::ServiceRegistration m_Registration;
};

} // namespace CommEmulH2H::Rpc
