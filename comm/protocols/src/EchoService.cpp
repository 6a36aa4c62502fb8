#include "EchoService.h"

#include "SocketIo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kc::Protocol::detail {

namespace {

// The request data: 17 characters and the terminating zero, 18 bytes.
constexpr char EchoData[] = "0FEDCBA9876543210";
constexpr size_t EchoDataSize = sizeof EchoData;
constexpr size_t HeaderSize = 8;
constexpr size_t ReplyDataSize = 100;
constexpr size_t MaxIpHeaderSize = 60;

std::atomic<uint16_t> g_Sequence{0};

// The system refuses ICMP datagram sockets to this process (ping_group_range, no support).
bool IsRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EPROTONOSUPPORT || error == EAFNOSUPPORT ||
           error == ESOCKTNOSUPPORT;
}

// The ones' complement sum of the message, as ICMP wants it in its header.
uint16_t InternetChecksum(const unsigned char* bytes, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        sum += static_cast<uint32_t>((bytes[i] << 8) | bytes[i + 1]);
    }
    if (size % 2 != 0) {
        sum += static_cast<uint32_t>(bytes[size - 1] << 8);
    }
    while (sum >> 16 != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<uint16_t>(~sum);
}

// A raw socket gets every ICMP message of the host: the identifier tells this process's replies.
uint16_t RawIdentifier()
{
    return static_cast<uint16_t>(getpid());
}

} // namespace

EchoHandle::EchoHandle()
{
    m_Handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_Handle < 0 && IsRefusal(errno)) {
        m_Handle = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        m_Raw = m_Handle >= 0;
    }
    m_Valid = m_Handle >= 0 || IsRefusal(errno);
}

EchoHandle::~EchoHandle()
{
    if (m_Handle >= 0) {
        close(m_Handle);
    }
}

bool EchoHandle::Echo(uint32_t address, uint32_t timeoutMs)
{
    if (m_Handle < 0) {
        return false;
    }
    // The kernel fills in the identifier and the checksum of datagram echo requests and hands
    // this socket only the replies to its own identifier; a raw request is complete as sent.
    const uint16_t sequence = ++g_Sequence;
    unsigned char request[HeaderSize + EchoDataSize] = {};
    request[0] = ICMP_ECHO;
    request[6] = static_cast<unsigned char>(sequence >> 8);
    request[7] = static_cast<unsigned char>(sequence & 0xFF);
    std::memcpy(request + HeaderSize, EchoData, EchoDataSize);
    if (m_Raw) {
        const uint16_t identifier = RawIdentifier();
        request[4] = static_cast<unsigned char>(identifier >> 8);
        request[5] = static_cast<unsigned char>(identifier & 0xFF);
        const uint16_t checksum = InternetChecksum(request, sizeof request);
        request[2] = static_cast<unsigned char>(checksum >> 8);
        request[3] = static_cast<unsigned char>(checksum & 0xFF);
    }

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(address);
    if (sendto(m_Handle, request, sizeof request, MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&destination), sizeof destination) < 0) {
        return false;
    }

    const int64_t deadline = MonotonicUs() + int64_t(timeoutMs) * 1000;
    for (;;) {
        const int64_t left = deadline - MonotonicUs();
        if (left <= 0) {
            return false;
        }
        short revents = 0;
        if (WaitForEvents(m_Handle, POLLIN, left, revents) != 1 || (revents & POLLIN) == 0) {
            return false;
        }
        unsigned char packet[MaxIpHeaderSize + HeaderSize + ReplyDataSize] = {};
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got = recvfrom(m_Handle, packet, sizeof packet, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        // A raw socket hands over the IP header too, and every ICMP message of the host: its own
        // request on the loopback, others' echoes.
        size_t start = 0;
        if (m_Raw) {
            start = got > 0 ? static_cast<size_t>(packet[0] & 0x0F) * 4 : 0;
        }
        if (static_cast<size_t>(got) < start + HeaderSize) {
            continue;
        }
        const unsigned char* reply = packet + start;
        const uint16_t replySequence = static_cast<uint16_t>((reply[6] << 8) | reply[7]);
        const uint16_t replyIdentifier = static_cast<uint16_t>((reply[4] << 8) | reply[5]);
        if (reply[0] == ICMP_ECHOREPLY && replySequence == sequence &&
            (!m_Raw || replyIdentifier == RawIdentifier()) &&
            from.sin_addr.s_addr == destination.sin_addr.s_addr) {
            return true;
        }
    }
}

int ReachabilityTest(uint32_t address)
{
    EchoHandle handle;
    if (!handle.IsValid()) {
        return -1;
    }
    return handle.Echo(address, ReachabilityTimeoutMs) ? 0 : 1;
}

} // namespace kc::Protocol::detail
