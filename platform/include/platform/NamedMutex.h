// A lock shared by the processes of one user under a name.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// An advisory lock on a file in the user's private runtime directory. The lock belongs to this
// object: a second object of the same name, in this process or another, waits for it. The
// system drops the lock when the object or its process ends; no child process keeps it (the
// descriptor is closed on exec and in every forked child).
class NamedMutex
{
public:
    static constexpr uint32_t Infinite = 0xFFFFFFFF;

    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens the lock file of the name, creating it when needed. Returns 0 or an errno value
    // (ENOTDIR when no private directory can be had, ELOOP when the lock file is a link).
    int Open(const std::string& name);
    void Close();
    bool IsOpen() const { return m_Fd >= 0; }

    bool TryLock();
    // Waits at most the time (Infinite: as long as needed); false on time-out or when not open.
    bool Lock(uint32_t timeoutMs);
    void Unlock();
    bool IsLocked() const { return m_Locked; }
    // The holder writes its process id into the lock file, so that a waiter can name it; 0 when
    // the file names none.
    void RecordOwner();
    long ReadOwner() const;
    // When the lock is held but the process the file names is gone, the holder is a stray
    // process that took the descriptor along (a fork that did not exec): the file is replaced by
    // a new one, which is locked here. True when this object holds the lock now.
    bool TakeOverFromLostOwner();

    // The directory lock files go to: $XDG_RUNTIME_DIR, else /tmp/halyard-<uid> (created), each
    // only when it is a real directory of this user with mode 0700. Empty when neither is.
    static std::string LockDirectory();
    // Why $XDG_RUNTIME_DIR is not used for lock files ("it is a symbolic link", ...); empty when
    // it is used or not set.
    static std::string RuntimeDirectoryRefusal();
    // The file name of a mutex name: the name with every byte outside [A-Za-z0-9._-] written as
    // "%XX", so no name reaches outside the directory and different names never share a file.
    // Empty for an empty name or one too long for a file name.
    static std::string LockFileName(const std::string& name);

private:
    int m_Fd = -1;
    bool m_Locked = false;
    std::string m_FileName;
};

} // namespace Platform
