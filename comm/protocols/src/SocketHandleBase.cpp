#include "protocols/SocketHandleBase.h"

#include "SocketIo.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace kc::Protocol::Socket {

using Lock = std::lock_guard<Platform::CriticalSection>;

SocketHandleBase::~SocketHandleBase()
{
    Lock lock(m_SocketLock);
    CloseHandle();
    for (int handle : m_Retired) {
        detail::CloseQuietly(handle);
    }
    m_Retired.clear();
}

int SocketHandleBase::GetHandle() const
{
    Lock lock(m_SocketLock);
    return m_Handle;
}

bool SocketHandleBase::HasHandle() const
{
    Lock lock(m_SocketLock);
    return m_Handle != InvalidSocket;
}

int SocketHandleBase::CreateHandle()
{
    Lock lock(m_SocketLock);
    CloseHandle();
    const int handle = detail::CreateTcpSocket();
    if (handle < 0) {
        return errno != 0 ? errno : EMFILE;
    }
    m_Handle = handle;
    return 0;
}

bool SocketHandleBase::CloseHandle()
{
    Lock lock(m_SocketLock);
    if (m_Handle == InvalidSocket) {
        return false;
    }
    const int handle = m_Handle;
    m_Handle = InvalidSocket;
    ++m_Interrupts;
    detail::ShutdownBoth(handle);
    if (m_Leases > 0) {
        m_Retired.push_back(handle);
    } else {
        detail::CloseQuietly(handle);
    }
    return true;
}

void SocketHandleBase::InterruptHandle()
{
    Lock lock(m_SocketLock);
    ++m_Interrupts;
    if (m_Handle != InvalidSocket) {
        detail::ShutdownBoth(m_Handle);
    }
}

SocketHandleBase::Lease SocketHandleBase::AcquireHandle()
{
    Lock lock(m_SocketLock);
    ++m_Leases;
    return Lease{m_Handle, m_Interrupts};
}

bool SocketHandleBase::WasInterrupted(const Lease& lease) const
{
    Lock lock(m_SocketLock);
    return lease.m_Interrupts != m_Interrupts;
}

bool SocketHandleBase::ReleaseHandle(const Lease& lease)
{
    Lock lock(m_SocketLock);
    const int handle = lease.m_Handle;
    const bool retired = std::find(m_Retired.begin(), m_Retired.end(), handle) != m_Retired.end();
    if (--m_Leases == 0) {
        for (int old : m_Retired) {
            detail::CloseQuietly(old);
        }
        m_Retired.clear();
    }
    return !retired && handle != InvalidSocket && handle == m_Handle;
}

} // namespace kc::Protocol::Socket
