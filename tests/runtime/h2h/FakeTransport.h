// A transport of the link in the caller's thread for the suites of the link's users: records what
// is written and lets a test answer at once.
#pragma once

#include <h2h/Dispatch.h>
#include <h2h/Transport.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Halyard::Test {

using namespace H2H;

class FakeTransport final : public TransportAbs
{
public:
    void Start() override {}
    void Write(int, const std::uint8_t* data, std::size_t size) override { Write(data, size); }
    void Write(const std::uint8_t* data, std::size_t size) override
    {
        written.emplace_back(data, data + size);
        if (onWrite) {
            onWrite(written.back());
        }
    }
    void WriteToAllBut(int, const std::uint8_t* data, std::size_t size) override
    {
        Write(data, size);
    }
    void RegisterCompletionHandler(CompletionHandlerAbs& handler) override
    {
        completion.Register(handler);
    }
    void UnregisterCompletionHandler(CompletionHandlerAbs& handler) override
    {
        completion.Unregister(handler);
    }
    void RegisterServiceHandler(std::uint8_t id, std::shared_ptr<ServiceHandlerAbs> h) override
    {
        services[id] = std::move(h);
    }
    void UnregisterServiceHandler(std::uint8_t id) override { services.erase(id); }
    void AddConnectHandler(std::function<void(int)>) override {}
    void AddCloseHandler(std::function<void(int)>) override {}
    std::uint32_t GetThreadId() const override { return threadId; }
    std::uint16_t GetPort() const override { return 0; }
    std::size_t GetMaxMessageSize() const override { return limit; }
    void SetMaxMessageSize(std::size_t bytes) override { limit = bytes; }
    bool IsLinkDown() const override { return down; }

    // The token of the last message written.
    Token LastToken() const
    {
        detail::ReadStream stream(written.back().data(), written.back().size());
        detail::Header header;
        detail::UnmarshallHeader(header, stream);
        return header.token;
    }

    // A reply with one byte, through the completion service as the I/O thread would hand it.
    void Reply(Token token, std::uint8_t value)
    {
        detail::SafeInvoke([&] { completion.Handle(0, token, &value, 1); });
    }

    detail::ServiceHandlerCompletion completion;
    std::vector<std::vector<std::uint8_t>> written;
    std::function<void(const std::vector<std::uint8_t>&)> onWrite;
    std::map<std::uint8_t, std::shared_ptr<ServiceHandlerAbs>> services;
    std::uint32_t threadId = 0;
    std::size_t limit = 1024;
    bool down = false;
};

} // namespace Halyard::Test
