// A Modbus server for tests and the demo: TCP on loopback (prints "PORT n") or RTU on a serial
// device, with modes that misbehave on purpose.
//
//   modbus_server [--port N] [--rtu DEVICE] [--delay MS] [--drop] [--silent] [--garbage]
//                 [--wrong-transaction] [--animate] [--refuse-write N] [--refuse-read N]
//
// Input register i starts as i, discrete input i as i % 2. Input register 9999 counts the
// requests served. --animate increments holding register 0 and input register 1 every 100 ms and
// toggles coil 0. --refuse-write N answers every write that touches holding register N with
// exception 4 (server device failure); --refuse-read N answers every read of holding registers
// that touches register N with exception 2 (illegal data address). The RTU server is unit 1. The
// server ends with its parent, so that a test that dies leaves no server behind.
#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t g_Stop = 0;
pid_t g_Parent = 0;

bool Running()
{
    return !g_Stop && ::getppid() == g_Parent;
}

void OnSignal(int)
{
    g_Stop = 1;
}

struct Options
{
    int port = 0;
    std::string rtu;
    int delayMs = 0;
    bool drop = false;
    bool silent = false;
    bool garbage = false;
    bool wrongTransaction = false;
    bool animate = false;
    int refusedRegister = -1;
    int refusedRead = -1;
};

Options Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--port") {
            options.port = std::atoi(next().c_str());
        } else if (arg == "--rtu") {
            options.rtu = next();
        } else if (arg == "--delay") {
            options.delayMs = std::atoi(next().c_str());
        } else if (arg == "--drop") {
            options.drop = true;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--garbage") {
            options.garbage = true;
        } else if (arg == "--wrong-transaction") {
            options.wrongTransaction = true;
        } else if (arg == "--animate") {
            options.animate = true;
        } else if (arg == "--refuse-write") {
            options.refusedRegister = std::atoi(next().c_str());
        } else if (arg == "--refuse-read") {
            options.refusedRead = std::atoi(next().c_str());
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            std::exit(2);
        }
    }
    return options;
}

constexpr int Size = 10000;

modbus_mapping_t* MakeMapping()
{
    modbus_mapping_t* mapping = modbus_mapping_new(Size, Size, Size, Size);
    for (int i = 0; i < Size; ++i) {
        mapping->tab_input_registers[i] = static_cast<uint16_t>(i);
        mapping->tab_input_bits[i] = static_cast<uint8_t>(i % 2);
    }
    return mapping;
}

std::chrono::steady_clock::time_point g_LastAnimation;

void Animate(const Options& options, modbus_mapping_t* mapping)
{
    if (!options.animate) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - g_LastAnimation < std::chrono::milliseconds(100)) {
        return;
    }
    g_LastAnimation = now;
    ++mapping->tab_registers[0];
    ++mapping->tab_input_registers[1];
    mapping->tab_bits[0] = !mapping->tab_bits[0];
}

// A register write (function 6 or 16) whose range holds the refused register.
bool RefusesWrite(modbus_t* ctx, const Options& options, const uint8_t* query)
{
    if (options.refusedRegister < 0) {
        return false;
    }
    const int offset = modbus_get_header_length(ctx);
    const int function = query[offset];
    const int first = (query[offset + 1] << 8) | query[offset + 2];
    const int count = function == 16 ? (query[offset + 3] << 8) | query[offset + 4] : 1;
    return (function == 6 || function == 16) && first <= options.refusedRegister &&
           options.refusedRegister < first + count;
}

// A holding-register read (function 3) whose range holds the refused register.
bool RefusesRead(modbus_t* ctx, const Options& options, const uint8_t* query)
{
    if (options.refusedRead < 0) {
        return false;
    }
    const int offset = modbus_get_header_length(ctx);
    const int first = (query[offset + 1] << 8) | query[offset + 2];
    const int count = (query[offset + 3] << 8) | query[offset + 4];
    return query[offset] == 3 && first <= options.refusedRead &&
           options.refusedRead < first + count;
}

// Answers one request; false when the connection is to be closed.
bool Serve(modbus_t* ctx, modbus_mapping_t* mapping, const Options& options, int socket)
{
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    const int length = modbus_receive(ctx, query);
    if (length == 0) {
        return true;
    }
    if (length < 0) {
        // A broken TCP connection is closed; a serial line keeps listening.
        return !options.rtu.empty();
    }
    ++mapping->tab_input_registers[Size - 1];
    if (options.drop) {
        return false;
    }
    if (options.silent) {
        return true;
    }
    if (options.delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
    }
    if (options.garbage && socket >= 0) {
        const uint8_t junk[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x03, 0x01, 0x83, 0x02};
        return ::send(socket, junk, sizeof junk, MSG_NOSIGNAL) == sizeof junk;
    }
    if (RefusesWrite(ctx, options, query)) {
        return modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE) >= 0;
    }
    if (RefusesRead(ctx, options, query)) {
        return modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS) >= 0;
    }
    if (options.wrongTransaction && socket >= 0) {
        query[0] ^= 0x55;
    }
    return modbus_reply(ctx, query, length, mapping) >= 0;
}

int RunTcp(const Options& options, modbus_mapping_t* mapping)
{
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", options.port);
    const int server = modbus_tcp_listen(ctx, 4);
    if (server < 0) {
        std::fprintf(stderr, "listen: %s\n", modbus_strerror(errno));
        return 1;
    }
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &size);
    std::printf("PORT %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    std::vector<int> clients;
    while (Running()) {
        std::vector<pollfd> fds{{server, POLLIN, 0}};
        for (int client : clients) {
            fds.push_back({client, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 20) < 0 && errno != EINTR) {
            break;
        }
        Animate(options, mapping);
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(server, nullptr, nullptr);
            if (client >= 0) {
                clients.push_back(client);
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            modbus_set_socket(ctx, fds[i].fd);
            if (!Serve(ctx, mapping, options, fds[i].fd)) {
                ::close(fds[i].fd);
                std::erase(clients, fds[i].fd);
            }
        }
    }
    for (int client : clients) {
        ::close(client);
    }
    ::close(server);
    modbus_free(ctx);
    return 0;
}

int RunRtu(const Options& options, modbus_mapping_t* mapping)
{
    modbus_t* ctx = modbus_new_rtu(options.rtu.c_str(), 19200, 'E', 8, 1);
    if (ctx == nullptr || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "open %s: %s\n", options.rtu.c_str(), modbus_strerror(errno));
        return 1;
    }
    // A serial server answers only requests to its own unit.
    modbus_set_slave(ctx, 1);
    std::printf("READY\n");
    std::fflush(stdout);
    const int fd = modbus_get_socket(ctx);
    while (Running()) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 20) > 0) {
            Serve(ctx, mapping, options, -1);
        }
        Animate(options, mapping);
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    g_Parent = ::getppid();
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    const Options options = Parse(argc, argv);
    modbus_mapping_t* mapping = MakeMapping();
    const int result = options.rtu.empty() ? RunTcp(options, mapping) : RunRtu(options, mapping);
    modbus_mapping_free(mapping);
    return result;
}
