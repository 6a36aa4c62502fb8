#include "protocols/WinSockError.h"

#include <cerrno>

namespace kc::Protocol {

namespace {

struct ErrnoEntry
{
    int m_Errno;
    int m_WinSock;
};

// EPIPE comes from a send on a connection the peer has reset, which WinSock reports as a reset.
constexpr ErrnoEntry ErrnoTable[] = {
    {EINTR, 10004},           {EACCES, 10013},
    {EPERM, 10013},           {EFAULT, 10014},
    {EINVAL, 10022},          {EMFILE, 10024},
    {ENFILE, 10024},          {EAGAIN, 10035},
    {EINPROGRESS, 10036},     {EALREADY, 10037},
    {ENOTSOCK, 10038},        {EBADF, 10038},
    {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},      {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},     {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},
    {EPIPE, 10054},           {ENOBUFS, 10055},
    {EISCONN, 10056},         {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},    {ENOMEM, 8},
};

struct TextEntry
{
    int m_Code;
    const char* m_Text;
};

constexpr TextEntry TextTable[] = {
    {6, "WSA:Specified event object handle is invalid"},
    {8, "WSA:Insufficient memory available"},
    {87, "WSA:One or more parameters are invalid"},
    {995, "WSA:Overlapped operation aborted"},
    {996, "WSA:Overlapped I/O event object not in signaled state"},
    {997, "WSA:Overlapped operations will complete later"},
    {10004, "WSA:Interrupted function call"},
    {10013, "WSA:Permission denied"},
    {10014, "WSA:Bad address"},
    {10022, "WSA:Invalid argument"},
    {10024, "WSA:Too many open files"},
    {10035, "WSA:Resource temporarily unavailable"},
    {10036, "WSA:Operation now in progress"},
    {10037, "WSA:Operation already in progress"},
    {10038, "WSA:Socket operation on nonsocket"},
    {10039, "WSA:Destination address required"},
    {10040, "WSA:Message too long"},
    {10041, "WSA:Protocol wrong type for socket"},
    {10042, "WSA:Bad protocol option"},
    {10043, "WSA:Protocol not supported"},
    {10044, "WSA:Socket type not supported"},
    {10045, "WSA:Operation not supported"},
    {10046, "WSA:Protocol family not supported"},
    {10047, "WSA:Address family not supported by protocol family"},
    {10048, "WSA:Address already in use"},
    {10049, "WSA:Cannot assign requested address"},
    {10050, "WSA:Network is down"},
    {10051, "WSA:Network is unreachable"},
    {10052, "WSA:Network dropped connection on reset"},
    {10053, "WSA:Software caused connection abort"},
    {10054, "WSA:Connection reset by peer"},
    {10055, "WSA:No buffer space available"},
    {10056, "WSA:Socket is already connected"},
    {10057, "WSA:Socket is not connected"},
    {10058, "WSA:Cannot send after socket shutdown"},
    {10060, "WSA:Connection timed out"},
    {10061, "WSA:Connection refused"},
    {10064, "WSA:Host is down"},
    {10065, "WSA:No route to host"},
    {10067, "WSA:Too many processes"},
    {10091, "WSA:Network subsystem is unavailable"},
    {10092, "WSA:Winsock.dll version out of range"},
    {10093, "WSA:Successful WSAStartup not yet performed"},
    {10101, "WSA:Graceful shutdown in progress"},
    {10107, "WSA:System call failure"},
    {10109, "WSA:Class type not found"},
    {11001, "WSA:Host not found"},
    {11002, "WSA:Nonauthoritative host not found"},
    {11003, "WSA:This is a nonrecoverable error"},
    {11004, "WSA:Valid name, no data record of requested type"},
};

} // namespace

int WinSockErrorFromErrno(int error)
{
    if (error == 0) {
        return 0;
    }
    if (error == EWOULDBLOCK) {
        return WinSock::WouldBlock;
    }
    for (const auto& entry : ErrnoTable) {
        if (entry.m_Errno == error) {
            return entry.m_WinSock;
        }
    }
    return WinSock::SystemCallFailure;
}

const char* WinSockErrorText(int code)
{
    for (const auto& entry : TextTable) {
        if (entry.m_Code == code) {
            return entry.m_Text;
        }
    }
    return "WSA:Unspecified Winsock failure";
}

} // namespace kc::Protocol
