#include "LocalAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kc::Protocol::detail {

unsigned int LocalIpv4Address(int handle)
{
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (handle < 0 || getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
        local.sin_family != AF_INET) {
        return 0;
    }
    return ntohl(local.sin_addr.s_addr);
}

} // namespace kc::Protocol::detail
