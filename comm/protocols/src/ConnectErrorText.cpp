#include "ConnectErrorText.h"

namespace kc::Protocol::Socket::detail {

std::string ConnectErrorText(ConnectError code)
{
    switch (code) {
    case BindFailed:
        return "Binding failed";
    case AlreadyConnecting:
        return "Is already connecting";
    case WaitEndedUnready:
        return "Unknown error";
    case SameHost:
        return "Called connect for same host";
    case InvalidEndpoint:
        return "Resolving host's IP address failed";
    case InternalError:
        return "Internal error";
    case SelectError:
        return "Select error";
    case ConnectFailed:
        return "Socket is not non-blocking";
    case NonBlockingFailed:
        return "Cannot set to non-blocking mode";
    case SocketCreationFailed:
        return "Socket creation failed";
    case Connected:
        return "";
    case Timeout:
        return "Connection timeout";
    case HostUnreachable:
        return "Connection timeout because host not reachable";
    }
    return "Unknown error (" + std::to_string(static_cast<int>(code)) + ")";
}

} // namespace kc::Protocol::Socket::detail
