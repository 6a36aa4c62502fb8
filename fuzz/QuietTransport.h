// A link transport that connects nothing and sends nowhere, for the payload fuzzers (each one
// counts the writes it cares about and leaves the rest as they are here) and the link's bench.
#pragma once

#include <h2h/Transport.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Fuzz {

class QuietTransport : public H2H::TransportAbs
{
public:
    void Start() override {}
    void Write(int, const std::uint8_t*, std::size_t) override {}
    void Write(const std::uint8_t*, std::size_t) override {}
    void WriteToAllBut(int, const std::uint8_t*, std::size_t) override {}
    void RegisterCompletionHandler(H2H::CompletionHandlerAbs&) override {}
    void UnregisterCompletionHandler(H2H::CompletionHandlerAbs&) override {}
    void RegisterServiceHandler(std::uint8_t, std::shared_ptr<H2H::ServiceHandlerAbs>) override {}
    void UnregisterServiceHandler(std::uint8_t) override {}
    void AddConnectHandler(std::function<void(int)>) override {}
    void AddCloseHandler(std::function<void(int)>) override {}
    std::uint32_t GetThreadId() const override { return 0; }
    std::uint16_t GetPort() const override { return 0; }
    std::size_t GetMaxMessageSize() const override { return 16777216; }
    void SetMaxMessageSize(std::size_t) override {}
    bool IsLinkDown() const override { return false; }
};

} // namespace Fuzz
