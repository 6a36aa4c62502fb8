// Feeds arbitrary payloads to the two readers of the communication emulation (service 5) as the
// link hands them over: the daemon's request service and the web-server process's callback
// handler. A truncated payload may only throw the link's underflow; a decoded request is answered
// exactly once, and what it queued runs on the daemon's communications without a crash.
#include <commemul/RequestClient.h>
#include <commemul/RequestService.h>

#include <services/SystemMessageHub.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "FuzzQueue.h"
#include "FuzzSupport.h"
#include "QuietTransport.h"

namespace {

// Counts the replies (service 1) the daemon's service sends.
class Replies final : public Fuzz::QuietTransport
{
public:
    void Write(int, const std::uint8_t* data, std::size_t size) override { Count(data, size); }
    void Write(const std::uint8_t* data, std::size_t size) override { Count(data, size); }
    void WriteToAllBut(int, const std::uint8_t* data, std::size_t size) override
    {
        Count(data, size);
    }
    void RegisterServiceHandler(std::uint8_t, std::shared_ptr<H2H::ServiceHandlerAbs> h) override
    {
        handler = std::move(h);
    }

    int replies = 0;
    std::shared_ptr<H2H::ServiceHandlerAbs> handler;

private:
    void Count(const std::uint8_t* data, std::size_t size)
    {
        replies += size > 3 && data[3] == H2H::ServiceId::Reply;
    }
};

// Two communications that start every operation and complete it at once.
class Communications final : public CommEmulH2H::Rpc::IOAbs
{
public:
    bool PriorityReadSync(int, const kc::Core::DataList&) override { return true; }
    bool PriorityWriteSync(int, const kc::Core::DataList&) override { return true; }
    bool PriorityReadAsync(int, const kc::Core::DataList&,
                           const kc::Core::Completion& completion) override
    {
        completion(true);
        return true;
    }
    bool PriorityWriteAsync(int, const kc::Core::DataList&,
                            const kc::Core::Completion& completion) override
    {
        completion(false);
        return true;
    }
    bool Execute(int, const kc::Core::Command::Abs&) override { return true; }
};

class NoTags final : public CommEmulH2H::TagIdsAbs
{
public:
    std::optional<std::uint32_t> GetTagId(const DataModel::DataAbs*) const override
    {
        return std::nullopt;
    }
    DataModel::DataAbs* GetData(std::uint32_t) const override { return nullptr; }
    bool IsShared(std::uint32_t) const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fuzz::Queue queue;
    static auto transport = std::make_shared<Replies>();
    static auto link = std::make_shared<H2H::RpcClient>(transport);
    static CommEmulH2H::Rpc::DaemonSide daemon(link, std::make_shared<NoTags>(),
                                               std::make_shared<Communications>(), queue,
                                               [] { return 2u; });
    static auto requests = transport->handler;
    static auto buffer = std::make_shared<CommEmulH2H::Rpc::detail::CallbackBuffer>();
    static CommEmulH2H::Rpc::detail::CallbackServiceHandler callbacks(buffer);
    // Unknown tag ids post messages; nobody shows them here.
    static const bool quiet = [] {
        SystemMessage::DestroyHub();
        return true;
    }();
    (void)quiet;

    try {
        buffer->Add([](bool) {});
        callbacks.Handle(H2H::ClientConnection, H2H::NoReply, data, size);
    } catch (const H2H::detail::MarshallReadBufferUnderflow&) {
    }
    buffer->CompleteAll(false);

    const int before = transport->replies;
    bool decoded = true;
    try {
        requests->Handle(3, 1, data, size);
    } catch (const H2H::detail::MarshallReadBufferUnderflow&) {
        decoded = false;
    }
    Fuzz::Check(transport->replies == before + (decoded ? 1 : 0));
    queue.Run();
    Fuzz::Check(transport->replies == before + (decoded ? 1 : 0));
    return 0;
}
