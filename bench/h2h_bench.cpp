// The link's costs side by side with a reference in the same run:
// (1) a synchronous call with a one-byte reply to h2h_peer as the daemon, against a TCP
//     ping-pong of the same sizes on loopback between this process and a child of its own whose
//     two ends also hand each message to a second thread (as the link's I/O thread hands the
//     reply to the waiting caller); aim: ratio <= 1.5. The daemon answers with its silent
//     service (10): its recording service prints a line per request, a write to a pipe and a
//     wake-up of this process's reader on every call that are h2h_peer's and not the link's,
//     and that the ping-pong's child has no counterpart for;
// (2) this process as the daemon broadcasting 1 KiB notifications to 50 h2h_peer processes,
//     against raw socket writes of the same bytes, gathered up to 64 KiB a write as the link
//     gathers its queue, to 50 child processes that only read them; aim: ratio >= 0.5 of the raw
//     throughput;
// (3) heap allocations of marshalling into the RpcClient buffer after warm-up; aim: 0;
// and the I/O thread's CPU per call and per notification, and a call that times out against
// H2H.RpcResponseTimeout (aim: within 50 ms of it).
//
//     h2h_bench [rounds] [notifications]     (defaults 20000 and 2000; --quick 2000 and 200)
// The children run this program again: "--echo <port> <rounds>" answers the ping-pong,
// "--sink <port> <bytes>" reads that many bytes and answers one.
#include <h2h/LaunchCredentials.h>
#include <h2h/Module.h>

#include <support/PipedChild.h>

#include "../fuzz/QuietTransport.h"
#include "Aims.h"
#include "ProcessFigures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// User and system time of one thread of this process, in clock ticks.
long ThreadTicks(std::uint32_t tid);

constexpr std::size_t PingBytes = 13;

std::string SelfPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// A listening socket on a free loopback port.
int Listen(std::uint16_t& port, int backlog)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, backlog);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return listener;
}

// The next connection, or -1 when none comes within 10 s (a child that did not start).
int Accept(int listener)
{
    pollfd wait{listener, POLLIN, 0};
    if (poll(&wait, 1, 10000) != 1) {
        return -1;
    }
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int one = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return connection;
}

int Connect(std::uint16_t port)
{
    const int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return -1;
    }
    const int one = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return connection;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// The far end of the ping-pong, in a child process: its reader hands each request to a second
// thread, which answers it.
int RunEcho(std::uint16_t port, int rounds)
{
    const int connection = Connect(port);
    if (connection < 0) {
        return 1;
    }
    HandOver handOver;
    std::thread worker([&] {
        const char reply[PingBytes] = {};
        for (int i = 0; i < rounds; ++i) {
            handOver.Take();
            send(connection, reply, sizeof reply, MSG_NOSIGNAL);
        }
    });
    char request[PingBytes];
    for (int i = 0; i < rounds; ++i) {
        if (!ReadAll(connection, request, sizeof request)) {
            // The bench went away: let the worker end.
            for (; i < rounds; ++i) {
                handOver.Put();
            }
            break;
        }
        handOver.Put();
    }
    worker.join();
    close(connection);
    return 0;
}

// A reader of the raw broadcast, in a child process: takes `bytes`, then answers one byte.
int RunSink(std::uint16_t port, std::uint64_t bytes)
{
    const int connection = Connect(port);
    if (connection < 0) {
        return 1;
    }
    std::vector<char> buffer(65536);
    while (bytes > 0) {
        const ssize_t got = recv(connection, buffer.data(), buffer.size(), 0);
        if (got <= 0) {
            return 1;
        }
        bytes -= std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>(got));
    }
    const char done = 1;
    send(connection, &done, 1, MSG_NOSIGNAL);
    close(connection);
    return 0;
}

// The reference: 13-byte requests and replies over loopback to a child process; each end's
// reader thread hands the message to a second thread that acts on it. Negative when the child
// did not connect.
double PingPongMicros(int rounds)
{
    std::uint16_t port = 0;
    const int listener = Listen(port, 1);
    Halyard::Test::PipedChild echo(SelfPath(),
                                   {"--echo", std::to_string(port), std::to_string(rounds)});
    const int client = Accept(listener);
    close(listener);
    if (client < 0) {
        return -1;
    }
    HandOver replies;
    std::thread reader([&] {
        char reply[PingBytes];
        for (int i = 0; i < rounds && ReadAll(client, reply, sizeof reply); ++i) {
            replies.Put();
        }
    });
    const char request[PingBytes] = {};
    const auto begin = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        send(client, request, sizeof request, MSG_NOSIGNAL);
        replies.Take();
    }
    const double micros = Micros(Clock::now() - begin) / rounds;
    reader.join();
    close(client);
    echo.Finish();
    return micros;
}

constexpr int BroadcastPeers = 50;
constexpr std::size_t NotificationBytes = 1024;
// What a notification is on the wire: the link's 12-byte header and the payload.
constexpr std::size_t WireBytes = 12 + NotificationBytes;

struct Throughput
{
    double seconds = 0;
    double ioMicrosPerMessage = 0;
    bool ok = false;
};

// Raw writes of the link's bytes, gathered as the link gathers its queue: up to 64 KiB of
// notifications in one write to each of the sinks in turn. (One send per message and peer would
// be no ceiling: the link itself writes what queued up at once.)
Throughput RawBroadcast(int notifications)
{
    Throughput result;
    std::uint16_t port = 0;
    const int listener = Listen(port, BroadcastPeers);
    std::vector<std::unique_ptr<Halyard::Test::PipedChild>> sinks;
    const std::uint64_t total = std::uint64_t{WireBytes} * notifications;
    for (int i = 0; i < BroadcastPeers; ++i) {
        sinks.push_back(std::make_unique<Halyard::Test::PipedChild>(
            SelfPath(),
            std::vector<std::string>{"--sink", std::to_string(port), std::to_string(total)}));
    }
    std::vector<int> connections;
    for (int i = 0; i < BroadcastPeers; ++i) {
        const int connection = Accept(listener);
        if (connection < 0) {
            break;
        }
        connections.push_back(connection);
    }
    close(listener);
    if (connections.size() == BroadcastPeers) {
        constexpr int Gathered = 65536 / WireBytes;
        const std::vector<char> messages(WireBytes * Gathered, 'n');
        const auto begin = Clock::now();
        bool written = true;
        for (int n = 0; n < notifications && written; n += Gathered) {
            const std::size_t bytes = WireBytes * std::min(Gathered, notifications - n);
            for (const int connection : connections) {
                written = written && WriteAll(connection, messages.data(), bytes);
            }
        }
        int answered = 0;
        for (const int connection : connections) {
            char done = 0;
            answered += recv(connection, &done, 1, 0) == 1 ? 1 : 0;
        }
        result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        result.ok = written && answered == BroadcastPeers;
    }
    for (const int connection : connections) {
        close(connection);
    }
    for (auto& sink : sinks) {
        sink->Finish();
    }
    return result;
}

// This process as the daemon, 50 h2h_peer processes as its authenticated web-server processes:
// the time from the first notification until every peer counted the last one.
Throughput LinkBroadcast(int notifications)
{
    Throughput result;
    H2H::ModuleHalyardDaemon daemon(0, H2H::LinkSettings{});
    std::mutex lock;
    std::condition_variable changed;
    int connected = 0;
    daemon.GetTransport()->AddConnectHandler([&](int count) {
        std::lock_guard<std::mutex> guard(lock);
        connected = count;
        changed.notify_all();
    });
    auto rpc = daemon.GetRpcClient();
    rpc->Start();
    std::vector<std::unique_ptr<Halyard::Test::PipedChild>> peers;
    for (int i = 0; i < BroadcastPeers; ++i) {
        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        daemon.AddPeer(credentials.id, credentials.secret);
        peers.push_back(std::make_unique<Halyard::Test::PipedChild>(
            H2H_PEER_PATH, std::vector<std::string>{"client", std::to_string(daemon.GetPort())},
            std::vector<std::string>{std::string(H2H::Launch::IdVariable) + "=" +
                                         H2H::Hello::IdText(credentials.id),
                                     std::string(H2H::Launch::SecretVariable) + "=" +
                                         H2H::Hello::SecretText(credentials.secret)}));
        if (!peers.back()->WaitFor("ready ")) {
            std::fprintf(stderr, "h2h_bench: web-server peer %d did not connect\n", i);
            return result;
        }
        peers.back()->Send("start");
        peers.back()->WaitFor("started");
    }
    {
        std::unique_lock<std::mutex> guard(lock);
        if (!changed.wait_for(guard, std::chrono::seconds(10),
                              [&] { return connected == BroadcastPeers; })) {
            std::fprintf(stderr, "h2h_bench: %d of %d peers authenticated\n", connected,
                         BroadcastPeers);
            return result;
        }
    }
    const std::vector<std::uint8_t> payload(NotificationBytes, 'n');
    const auto write = [&](H2H::detail::WriteStream& stream) {
        H2H::detail::MarshallWriteBytes(stream, payload.data(), payload.data() + payload.size());
    };
    const long ioBefore = ThreadTicks(rpc->GetIOThreadId());
    const auto begin = Clock::now();
    int refused = 0;
    for (int n = 0; n < notifications; ++n) {
        refused += rpc->MarshalAndSend(8, H2H::NoReply, payload.size(), write) != 0 ? 1 : 0;
    }
    for (auto& peer : peers) {
        peer->Send("await " + std::to_string(notifications));
    }
    int counted = 0;
    for (auto& peer : peers) {
        counted += peer->WaitFor("counted ", std::chrono::seconds(60)) ? 1 : 0;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const long ioTicks = ThreadTicks(rpc->GetIOThreadId()) - ioBefore;
    result.ioMicrosPerMessage = ioTicks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK)) /
                                (static_cast<double>(notifications) * BroadcastPeers);
    result.ok = refused == 0 && counted == BroadcastPeers;
    for (auto& peer : peers) {
        peer->Send("quit");
    }
    for (auto& peer : peers) {
        peer->Finish();
    }
    return result;
}

// User and system time of one thread of this process, in clock ticks.
long ThreadTicks(std::uint32_t tid)
{
    return Halyard::Bench::StatTicks("/proc/self/task/" + std::to_string(tid) + "/stat");
}

// Discards what it is given: the marshalling alone is measured.
using NullTransport = Fuzz::QuietTransport;

} // namespace

void* operator new(std::size_t size)
{
    ++g_Allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// Not inlined: where the compiler sees free() at a delete of memory from new, it warns of a
// mismatch that the replaced pair does not have.
[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--echo") {
        return RunEcho(static_cast<std::uint16_t>(std::atoi(argv[2])), std::atoi(argv[3]));
    }
    if (argc == 4 && std::string(argv[1]) == "--sink") {
        return RunSink(static_cast<std::uint16_t>(std::atoi(argv[2])),
                       std::strtoull(argv[3], nullptr, 10));
    }
    Halyard::Bench::Aims aims("h2h_bench", argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : aims.Quick() ? 2000 : 20000;
    const int notifications = argc > 2       ? std::max(1, std::atoi(argv[2]))
                              : aims.Quick() ? 200
                                             : 2000;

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
    // Whatever the daemon prints (its system messages) is read, so that its pipe never fills.
    std::atomic<bool> measuring{true};
    std::thread drain([&] {
        while (measuring.load()) {
            daemon.ReadLine(std::chrono::milliseconds(10));
        }
    });
    for (int i = 0; i < 200; ++i) {
        call(10);
    }
    const long ioBefore = ThreadTicks(client->GetIOThreadId());
    auto begin = Clock::now();
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        failed += call(10) != 0;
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
    daemon.Send("quit");
    daemon.Finish();

    // (2) Broadcasting, raw writes first.
    const Throughput raw = RawBroadcast(notifications);
    const Throughput broadcast = LinkBroadcast(notifications);
    const double megabytes =
        static_cast<double>(WireBytes) * notifications * BroadcastPeers / (1024.0 * 1024.0);

    std::printf("h2h_bench (%d rounds)\n", rounds);
    std::printf("  synchronous call, 1-byte reply: %.1f us; TCP ping-pong with hand-overs: "
                "%.1f us; ratio %.2f (aim <= 1.5); %d failed\n",
                callMicros, pingMicros, callMicros / pingMicros, failed);
    std::printf("  I/O thread CPU per call: %.2f us\n",
                ioTicks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK)) / rounds);
    if (raw.ok && broadcast.ok) {
        std::printf("  broadcast of %d 1 KiB notifications to %d h2h_peer processes: %.0f MB/s; "
                    "raw writes of the same bytes to %d readers: %.0f MB/s; ratio %.2f "
                    "(aim >= 0.5); I/O thread CPU per notification and peer: %.2f us\n",
                    notifications, BroadcastPeers, megabytes / broadcast.seconds, BroadcastPeers,
                    megabytes / raw.seconds, raw.seconds / broadcast.seconds,
                    broadcast.ioMicrosPerMessage);
    } else {
        std::printf("  broadcast: not measured (%s did not complete)\n",
                    raw.ok ? "the link's" : "the raw one");
    }
    std::printf("  heap allocations of marshalling after warm-up: %ld in %d messages (aim 0)\n",
                marshalAllocations, rounds);
    std::printf("  unanswered call: result %d after %.1f ms (H2H.RpcResponseTimeout 200)\n",
                timedOut, timeoutMs);
    aims.RatioAtMost("call", callMicros, pingMicros, "us", 1.5);
    if (raw.ok && broadcast.ok) {
        aims.RatioAtLeast("broadcast", megabytes / broadcast.seconds, megabytes / raw.seconds,
                          "MB/s", 0.5);
    }
    aims.AtMost("marshal allocations", static_cast<double>(marshalAllocations), "", 0,
                Halyard::Bench::Judge::Always);
    aims.AtMost("timeout", timeoutMs - 200, "ms late", 50);
    aims.Check("every call answered", failed == 0 && pingMicros > 0);
    aims.Check("both broadcasts complete", raw.ok && broadcast.ok);
    aims.Check("the unanswered call fails", timedOut != 0);
    return aims.Exit();
}
