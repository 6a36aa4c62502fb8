// Feeds arbitrary byte streams to a real daemon-side link over loopback: before the hello (a
// stranger's bytes go to the hello reader) and after it (the transport's framing, resynchronising
// and the payload readers of a service). Nothing may crash or stop the link: a fresh process that
// proves itself is still served after any input.
#include <h2h/Module.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::atomic<int> g_Handled{0};

// Reads a text and a number the way the services read their requests; short payloads throw.
class ReadingService final : public H2H::ServiceHandlerAbs
{
public:
    void Handle(int, H2H::Token, const std::uint8_t* payload, std::size_t length) override
    {
        ++g_Handled;
        H2H::detail::ReadStream stream(payload, length);
        std::string text;
        std::uint32_t number = 0;
        std::vector<std::uint8_t> bytes;
        H2H::detail::MarshallReadText(stream, text);
        H2H::detail::MarshallReadUInt32(stream, number);
        H2H::detail::MarshallReadString(stream, bytes);
    }
};

struct Daemon
{
    Daemon()
    {
        // OpenSSL registers its clean-up at exit on first use: using it before this static is
        // made lets the clean-up come after the destructor has ended the link's thread.
        (void)H2H::Hello::ClientProof(H2H::Secret{}, H2H::Challenge{}, 0);
        H2H::LinkSettings settings;
        settings.maxMessageSize = 4096;
        module = std::make_unique<H2H::ModuleHalyardDaemon>(0, settings);
        module->GetRpcClient()->RegisterServiceHandler(4, std::make_shared<ReadingService>());
        module->GetRpcClient()->Start();
    }
    std::unique_ptr<H2H::ModuleHalyardDaemon> module;
};

Daemon& TheDaemon()
{
    static Daemon daemon;
    return daemon;
}

Bytes Frame(std::uint8_t service, const Bytes& payload)
{
    Bytes bytes(12 + payload.size());
    H2H::detail::WriteStream stream(bytes.data(), bytes.size());
    H2H::detail::MarshallHeader({service, H2H::NoReply, static_cast<std::uint32_t>(payload.size())},
                                stream);
    H2H::detail::MarshallWriteBytes(stream, payload.data(), payload.data() + payload.size());
    return bytes;
}

bool ReadExactly(int fd, std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t got = recv(fd, data + done, size - done, 0);
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

int Connect()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(TheDaemon().module->GetPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Fuzz::Check(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    return fd;
}

// A connection past the hello, as a web-server process that its daemon started.
int Authenticated()
{
    const int fd = Connect();
    std::array<std::uint8_t, 12 + 32> challengeFrame{};
    Fuzz::Check(ReadExactly(fd, challengeFrame.data(), challengeFrame.size()));
    H2H::Challenge challenge{};
    std::copy(challengeFrame.begin() + 12, challengeFrame.end(), challenge.begin());
    const H2H::Credentials credentials = H2H::Hello::NewCredentials();
    TheDaemon().module->AddPeer(credentials.id, credentials.secret);
    const H2H::Digest proof =
        H2H::Hello::ClientProof(credentials.secret, challenge, credentials.id);
    Bytes answer;
    for (int i = 0; i < 4; ++i) {
        answer.push_back(static_cast<std::uint8_t>(credentials.id >> (8 * i)));
    }
    answer.insert(answer.end(), proof.begin(), proof.end());
    answer.insert(answer.end(), 32, 0x5A);
    const Bytes frame = Frame(0, answer);
    Fuzz::Check(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(frame.size()));
    std::array<std::uint8_t, 12 + 32> serverProof{};
    Fuzz::Check(ReadExactly(fd, serverProof.data(), serverProof.size()));
    return fd;
}

// The link still serves a process that proves itself.
void CheckAlive()
{
    const int fd = Authenticated();
    const int before = g_Handled.load();
    const Bytes message = Frame(4, {0, 0, 1, 2, 3, 4, 0, 0});
    Fuzz::Check(send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(message.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_Handled.load() == before) {
        Fuzz::Check(std::chrono::steady_clock::now() < deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int runs = 0;
    if (runs++ % 512 == 0) {
        CheckAlive();
    }
    if (size == 0) {
        return 0;
    }
    // The first byte chooses: odd, the bytes come from a stranger before any hello.
    int fd = -1;
    if ((data[0] & 1) != 0) {
        fd = Connect();
        std::array<std::uint8_t, 12 + 32> challenge{};
        Fuzz::Check(ReadExactly(fd, challenge.data(), challenge.size()));
    } else {
        fd = Authenticated();
    }
    if (size > 1) {
        // A stranger may be refused before everything is written: errors are the point.
        (void)send(fd, data + 1, size - 1, MSG_NOSIGNAL);
    }
    close(fd);
    return 0;
}
