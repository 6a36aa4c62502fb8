// The WinSock text table and the mapping of errno values onto WinSock numbers.
#include <protocols/WinSockError.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using kc::Protocol::WinSockErrorFromErrno;
using kc::Protocol::WinSockErrorText;

// Pins down two lookups that work in sequence: an errno value becomes a WinSock number, and the
// number becomes the text a caller sees. ECONNREFUSED, for example, gives 10061 and then
// "WSA:Connection refused", which the socket tests expect word for word. Both tests walk a list of
// expected pairs and go on after a mismatch, so one run shows each wrong entry. A changed text or
// number has to be changed here as well.
TEST(WinSockErrorText, EveryNumberOfTheTable)
{
    struct Case
    {
        int m_Code;
        const char* m_Text;
    };
    // The rows ascend by number and leave gaps, such as 10059 between 10058 and 10060; the second
    // loop below probes that gap.
    const Case cases[] = {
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
    for (const auto& c : cases) {
        // Wrapping the expected text in std::string compares characters; two plain char pointers
        // would be compared by address.
        EXPECT_EQ(std::string(c.m_Text), WinSockErrorText(c.m_Code)) << c.m_Code;
    }
    // Numbers outside the table share one fallback text. That covers 0, which has no success text
    // of its own, a negative value, a gap inside the table and 11005, one past the last entry.
    for (int unknown : {0, -1, 1, 12345, 10000, 10059, 11005}) {
        EXPECT_EQ(std::string("WSA:Unspecified Winsock failure"), WinSockErrorText(unknown))
            << unknown;
    }
}

TEST(WinSockErrorFromErrno, NumbersThatRulesAndTextsDependOn)
{
    struct Case
    {
        int m_Errno;
        int m_WinSock;
    };
    // Several errno values may share a number: EPIPE and ECONNRESET both become 10054, and EBADF
    // and ENOTSOCK both become 10038. The mapping therefore cannot be reversed. On Linux
    // EWOULDBLOCK and EAGAIN are the same value, which is harmless in a list but would clash as
    // two labels of one switch.
    const Case cases[] = {
        {0, 0},
        {ECONNRESET, 10054},
        {EPIPE, 10054},
        {ECONNREFUSED, 10061},
        {ETIMEDOUT, 10060},
        {EWOULDBLOCK, 10035},
        {EAGAIN, 10035},
        {EINPROGRESS, 10036},
        {EISCONN, 10056},
        {ENOTCONN, 10057},
        {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049},
        {ENETUNREACH, 10051},
        {EHOSTUNREACH, 10065},
        {EBADF, 10038},
        {ENOTSOCK, 10038},
        {EMFILE, 10024},
        {EINVAL, 10022},
        {EACCES, 10013},
        {EINTR, 10004},
        // Without a WinSock counterpart.
        {ENOENT, 10107},
        {EIO, 10107},
    };
    for (const auto& c : cases) {
        // Zero must stay 0 and not fall into the group without a counterpart, which ends at 10107,
        // "WSA:System call failure". The errno value is printed on a mismatch to identify the row.
        EXPECT_EQ(c.m_WinSock, WinSockErrorFromErrno(c.m_Errno)) << c.m_Errno;
    }
}
