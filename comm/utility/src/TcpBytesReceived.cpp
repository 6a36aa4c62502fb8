// Apart from the probe: the kernel's own TCP_INFO record, which has the received-byte count that
// the C library's older copy of it lacks.
#include "util/TcpProbe.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

namespace Tiller::Utility {

std::optional<uint64_t> TcpBytesReceived(int socket)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (socket < 0 || getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return std::nullopt;
    return info.tcpi_bytes_received;
}

} // namespace Tiller::Utility
