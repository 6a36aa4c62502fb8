// ICMP echo ("ping") over an unprivileged ICMP datagram socket (a raw one where only that is
// allowed), and the reachability test.
#pragma once

#include <cstdint>

namespace kc::Protocol::detail {

// The datagram socket needs the process's group in net.ipv4.ping_group_range; where it is
// refused, a process with the raw-socket right (root, CAP_NET_RAW) echoes over a raw socket.
// Where the system allows neither, the handle is still valid but no echo request ever gets a
// reply. It is invalid only when no socket could be made for another reason (out of handles or
// memory).
class EchoHandle
{
public:
    EchoHandle();
    ~EchoHandle();
    EchoHandle(const EchoHandle&) = delete;
    EchoHandle& operator=(const EchoHandle&) = delete;

    bool IsValid() const { return m_Valid; }
    // One echo request to a host-order address; true when the reply came within timeoutMs.
    bool Echo(uint32_t address, uint32_t timeoutMs);

private:
    int m_Handle = -1;
    bool m_Raw = false;
    bool m_Valid = false;
};

constexpr uint32_t ReachabilityTimeoutMs = 3000;

// 0 the host answered within 3000 ms, 1 it did not, -1 no valid echo handle.
int ReachabilityTest(uint32_t address);

} // namespace kc::Protocol::detail
