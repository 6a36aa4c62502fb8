// The link's costs side by side with a reference in the same run:
// (1) a synchronous call with a one-byte reply to h2h_peer as the daemon, against a TCP
//     ping-pong of the same sizes on loopback whose two ends also hand each message to a second
//     thread (as the link's I/O thread hands the reply to the waiting caller); aim: ratio <= 1.5;
// (2) heap allocations of marshalling into the RpcClient buffer after warm-up; aim: 0;
// (3) the I/O thread's CPU per call, and a call that times out against H2H.RpcResponseTimeout.
#include <h2h/Module.h>

#include <support/PipedChild.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <thread>

namespace {

std::atomic<long> g_Allocations{0};

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// A one-slot hand-over between two threads, as the link's I/O thread and a waiting caller.
class HandOver
{
public:
    void Put()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Full = true;
        m_Ready.notify_one();
    }
    void Take()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Ready.wait(lock, [this] { return m_Full; });
        m_Full = false;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Ready;
    bool m_Full = false;
};

bool ReadAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = recv(fd, data, size, 0);
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The reference: 13-byte requests and replies over loopback; each end's reader thread hands the
// message to a second thread that acts on it.
double PingPongMicros(int rounds)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int server = accept(listener, nullptr, nullptr);
    const int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    std::thread echo([&] {
        HandOver handOver;
        std::thread worker([&] {
            char reply[13] = {};
            for (int i = 0; i < rounds; ++i) {
                handOver.Take();
                send(server, reply, sizeof reply, MSG_NOSIGNAL);
            }
        });
        char request[13];
        for (int i = 0; i < rounds && ReadAll(server, request, sizeof request); ++i) {
            handOver.Put();
        }
        worker.join();
    });
    HandOver replies;
    std::thread reader([&] {
        char reply[13];
        for (int i = 0; i < rounds && ReadAll(client, reply, sizeof reply); ++i) {
            replies.Put();
        }
    });
    const char request[13] = {};
    const auto begin = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        send(client, request, sizeof request, MSG_NOSIGNAL);
        replies.Take();
    }
    const double micros = Micros(Clock::now() - begin) / rounds;
    reader.join();
    echo.join();
    close(client);
    close(server);
    close(listener);
    return micros;
}

// User and system time of one thread of this process, in clock ticks.
long ThreadTicks(std::uint32_t tid)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stol(field);
        } else if (i == 15) {
            stime = std::stol(field);
        }
    }
    return utime + stime;
}

// Discards what it is given: the marshalling alone is measured.
class NullTransport final : public H2H::TransportAbs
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

} // namespace

void* operator new(std::size_t size)
{
    ++g_Allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;

    // (2) Marshalling into the client's buffer.
    auto null = std::make_shared<NullTransport>();
    H2H::RpcClient marshal(null);
    const std::string text(200, 't');
    auto send = [&] {
        return marshal.MarshalAndSend(6, H2H::NoReply, 4 + 2 + text.size() + 5,
                                      [&](H2H::detail::WriteStream& stream) {
                                          H2H::detail::MarshallWriteUInt32(stream, 20);
                                          H2H::detail::MarshallWriteText(stream, text);
                                          H2H::detail::MarshallWriteUInt8(stream, 0);
                                          H2H::detail::MarshallWriteUInt32(stream, 0);
                                      });
    };
    for (int i = 0; i < 100; ++i) {
        send();
    }
    const long before = g_Allocations.load();
    for (int i = 0; i < rounds; ++i) {
        send();
    }
    const long marshalAllocations = g_Allocations.load() - before;

    // (1) Calls to h2h_peer as the daemon.
    Halyard::Test::PipedChild daemon(H2H_PEER_PATH, {"server", "0"});
    auto ready = daemon.WaitFor("ready ");
    if (!ready) {
        std::fprintf(stderr, "h2h_bench: h2h_peer did not start\n");
        return 1;
    }
    const auto port = static_cast<std::uint16_t>(std::stoi(ready->substr(6)));
    const H2H::Credentials credentials = H2H::Hello::NewCredentials();
    daemon.Send("peer " + H2H::Hello::IdText(credentials.id) + " " +
                H2H::Hello::SecretText(credentials.secret));
    daemon.Send("start");
    daemon.WaitFor("started");
    H2H::ModuleHWS link(port, credentials, H2H::LinkSettings{});
    auto client = link.GetRpcClient();
    client->Start();
    std::uint8_t reply = 0;
    const std::uint8_t request = 1;
    auto call = [&](std::uint8_t service) {
        return client->Call(
            service, 1,
            [&](H2H::detail::WriteStream& s) { H2H::detail::MarshallWriteUInt8(s, request); },
            [&](H2H::detail::ReadStream& s) { H2H::detail::MarshallReadUInt8(s, reply); });
    };
    // The daemon prints a line per request: keep its pipe drained, or it stalls the link.
    std::atomic<bool> measuring{true};
    std::thread drain([&] {
        while (measuring.load()) {
            daemon.ReadLine(std::chrono::milliseconds(10));
        }
    });
    for (int i = 0; i < 200; ++i) {
        call(5);
    }
    const long ioBefore = ThreadTicks(client->GetIOThreadId());
    auto begin = Clock::now();
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        failed += call(5) != 0;
    }
    const double callMicros = Micros(Clock::now() - begin) / rounds;
    const long ioTicks = ThreadTicks(client->GetIOThreadId()) - ioBefore;
    const double pingMicros = PingPongMicros(rounds);

    // (3) A call nobody answers (service 7 has no handler in the daemon).
    client->SetRpcResponseTimeout(200);
    begin = Clock::now();
    const int timedOut = call(7);
    const double timeoutMs = Micros(Clock::now() - begin) / 1000.0;
    measuring.store(false);
    drain.join();

    std::printf("h2h_bench (%d rounds)\n", rounds);
    std::printf("  synchronous call, 1-byte reply: %.1f us; TCP ping-pong with hand-overs: "
                "%.1f us; ratio %.2f (aim <= 1.5); %d failed\n",
                callMicros, pingMicros, callMicros / pingMicros, failed);
    std::printf("  I/O thread CPU per call: %.2f us\n",
                ioTicks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK)) / rounds);
    std::printf("  heap allocations of marshalling after warm-up: %ld in %d messages (aim 0)\n",
                marshalAllocations, rounds);
    std::printf("  unanswered call: result %d after %.1f ms (H2H.RpcResponseTimeout 200)\n",
                timedOut, timeoutMs);
    daemon.Send("quit");
    daemon.Finish();
    return 0;
}
