// The web-server process's side of the communication emulation: the request client that the
// emulation driver finds under "Io", and the handler of the daemon's callbacks.
#pragma once

#include <commemul/CallbackBuffer.h>
#include <commemul/TagIds.h>

#include <commemul_h2h/IOAbs.h>
#include <h2h/RpcClient.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CommEmulH2H::Rpc {

namespace detail {
class CommandForwarder;
} // namespace detail

// Every operation blocks its caller: at most the link's response time-out for the daemon's reply,
// then at most the outcome time-out (Halyard.ini H2H.CommEmulationTimeout) for each callback it
// waits for. A call that gives up forgets what it registered; link loss ends every wait with
// false at once. Never call it on the link's I/O thread, which delivers the callbacks.
class RequestClient final : public IOAbs
{
public:
    static constexpr std::uint32_t DefaultOutcomeTimeoutMs = 30000;

    RequestClient(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<TagIdsAbs> tagIds,
                  std::shared_ptr<detail::CallbackBuffer> buffer);
    ~RequestClient() override;

    void SetOutcomeTimeout(std::uint32_t ms) { m_OutcomeTimeoutMs = ms; }
    std::uint32_t GetOutcomeTimeout() const { return m_OutcomeTimeoutMs; }
    // The tag exchange that carries a write's values ahead of it. Without one every write is
    // refused: the daemon would write its own, older values.
    void SetValuesAhead(std::shared_ptr<ValuesAheadAbs> values);

    bool PriorityReadSync(int index, const kc::Core::DataList& list) override;
    // Refused (false, nothing sent) when a tag of the list is not shared with the daemon or
    // its values could not be sent ahead.
    bool PriorityWriteSync(int index, const kc::Core::DataList& list) override;
    // False, with the completion forgotten and never called, when the request failed, timed out
    // or the daemon could not start the operation.
    bool PriorityReadAsync(int index, const kc::Core::DataList& list,
                           const kc::Core::Completion& completion) override;
    bool PriorityWriteAsync(int index, const kc::Core::DataList& list,
                            const kc::Core::Completion& completion) override;
    // The daemon's result for the forwarded kinds; false without sending for the kinds the
    // link ignores; throws a LogicException for the kinds it refuses. One command at a time.
    bool Execute(int index, const kc::Core::Command::Abs& command) override;

private:
    friend class detail::CommandForwarder;

    // Registers a waiter; Wait gives its value, or false (and forgets it) after the time-out.
    class Waiter;
    bool RunSync(std::uint8_t type, int index, const kc::Core::DataList& list);
    bool RunAsync(std::uint8_t type, int index, const kc::Core::DataList& list,
                  const kc::Core::Completion& completion);
    // Sends the request with a fresh acknowledgement waiter; true when it was answered 1 and the
    // daemon started the operation.
    bool SendDataRequest(std::uint8_t type, int index, const std::vector<std::uint32_t>& tagIds,
                         std::uint16_t completionId);
    // The list's data objects that have a tag id, and their ids ("tags: Cannot evaluate tag id"
    // for each without).
    struct Tagged
    {
        kc::Core::DataList data;
        std::vector<std::uint32_t> ids;
    };
    Tagged CollectTagIds(const kc::Core::DataList& list) const;
    // The shared check (a refusal reported once per tag) and the values ahead of a write.
    bool PrepareWrite(const Tagged& tagged);
    // A synchronous call of service 5 with a one-byte reply; false unless answered 1.
    bool Call(std::size_t payloadSize, H2H::PayloadWriter write);

    std::shared_ptr<H2H::RpcClient> m_Client;
    std::shared_ptr<TagIdsAbs> m_TagIds;
    std::shared_ptr<detail::CallbackBuffer> m_Buffer;
    std::unique_ptr<detail::CommandForwarder> m_Forwarder;
    std::mutex m_CommandLock;
    std::atomic<std::uint32_t> m_OutcomeTimeoutMs{DefaultOutcomeTimeoutMs};
    std::mutex m_ValuesLock;
    std::shared_ptr<ValuesAheadAbs> m_ValuesAhead;
};

namespace detail {

// The daemon's callbacks (type 4) complete the waiting functions; other types are ignored.
class CallbackServiceHandler final : public H2H::ServiceHandlerAbs
{
public:
    explicit CallbackServiceHandler(std::shared_ptr<CallbackBuffer> buffer)
        : m_Buffer(std::move(buffer))
    {}
    void Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override;

private:
    std::shared_ptr<CallbackBuffer> m_Buffer;
};

} // namespace detail

// The emulation's objects of a web-server process over its link: the callback buffer, the
// request client and the callback service, with every waiting function ended with false when
// the link closes.
class ClientSide
{
public:
    ClientSide(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<TagIdsAbs> tagIds);
    ~ClientSide();
    ClientSide(const ClientSide&) = delete;
    ClientSide& operator=(const ClientSide&) = delete;

    const std::shared_ptr<RequestClient>& GetRequestClient() const { return m_RequestClient; }
    const std::shared_ptr<detail::CallbackBuffer>& GetBuffer() const { return m_Buffer; }

private:
    std::shared_ptr<detail::CallbackBuffer> m_Buffer;
    std::shared_ptr<RequestClient> m_RequestClient;
    H2H::ServiceRegistration m_Registration;
};

} // namespace CommEmulH2H::Rpc
