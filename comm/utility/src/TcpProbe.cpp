#include "util/TcpProbe.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace Tiller::Utility {
namespace {

constexpr int Attempts = 10;
constexpr uint32_t NoAddress = 0xFFFFFFFF;

// Four decimal parts of 0 to 255 each, host order. A part above 255 makes the text no address
// at all rather than the address of some other host.
std::optional<uint32_t> ParseDottedAddress(const std::string& text)
{
    uint32_t address = 0;
    size_t position = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (position >= text.size() || text[position] != '.') {
                return std::nullopt;
            }
            ++position;
        }
        const size_t start = position;
        uint32_t value = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[position] - '0');
            if (value > 255) {
                return std::nullopt;
            }
            ++position;
        }
        if (position == start) {
            return std::nullopt;
        }
        address = (address << 8) | value;
    }
    if (position != text.size()) {
        return std::nullopt;
    }
    return address;
}

std::vector<uint32_t> ResolveIpv4(const std::string& host)
{
    std::vector<uint32_t> addresses;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) {
        return addresses;
    }
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) {
            continue;
        }
        // Linux would take 0.0.0.0 for this host itself; neither it nor broadcast is a peer.
        const uint32_t address =
            ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
        if (address != 0 && address != NoAddress) {
            addresses.push_back(address);
        }
    }
    freeaddrinfo(found);
    return addresses;
}

// poll() reports a failed connect as writable too; the socket's own error tells them apart.
bool Connected(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLOUT, 0};
    int ready;
    do {
        ready = poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

} // namespace

TcpProbe::TcpProbe(uint16_t port, uint32_t timeoutMs) : m_Port(port), m_TimeoutMs(timeoutMs) {}

TcpProbe::~TcpProbe()
{
    Close();
}

bool TcpProbe::Connect(const std::string& host)
{
    if (m_Socket >= 0) {
        return true;
    }
    if (m_Address != NoAddress) {
        return false;
    }

    std::vector<uint32_t> addresses;
    std::optional<uint32_t> dotted = ParseDottedAddress(host);
    if (dotted && *dotted != 0 && *dotted != NoAddress) {
        addresses.push_back(*dotted);
    } else {
        addresses = ResolveIpv4(host);
    }
    if (addresses.empty()) {
        return false;
    }

    const int attemptTimeoutMs = static_cast<int>(m_TimeoutMs / Attempts);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        m_Address = addresses[static_cast<size_t>(attempt) % addresses.size()];
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        int one = 1;
        if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
            close(fd);
            return false;
        }
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(m_Port);
        peer.sin_addr.s_addr = htonl(m_Address);
        int rc = connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
        if (rc == 0 || errno == EISCONN ||
            (errno == EINPROGRESS && Connected(fd, attemptTimeoutMs))) {
            m_Socket = fd;
            return true;
        }
        close(fd);
    }
    return false;
}

int TcpProbe::Close()
{
    if (m_Socket < 0) {
        return -1;
    }
    shutdown(m_Socket, SHUT_RDWR);
    int rc = close(m_Socket);
    m_Socket = -1;
    m_Address = NoAddress;
    return rc;
}

} // namespace Tiller::Utility
