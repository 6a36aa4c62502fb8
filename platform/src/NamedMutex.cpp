/*
 * Lets processes of one user exclude each other by name, through a flock on a file in a directory
 * private to that user. Open maps the name to the file, TryLock and Lock take the flock, and
 * RecordOwner notes the holder's pid in the file. TakeOverFromLostOwner reads that pid and
 * replaces the file when the process is gone but the lock is still held.
 */
#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace Platform {
namespace {

constexpr size_t MaxFileName = 255;

// A flock belongs to the open file, which a forked child shares: a child that runs on without
// exec (a library's helper, such as SDL2's X11 message box) would hold the lock for as long as it
// lives, also after this process has ended. The descriptors are close-on-exec, and every forked
// child closes them at once, so that only this process holds its locks.
// Each slot holds a descriptor plus one; 0 is a free slot.
std::atomic<int> g_LockFds[16];

// Runs in the child right after fork, so it keeps to atomics and close. Closing the child's copy
// does not release the parent's lock.
void CloseLocksInChild()
{
    for (std::atomic<int>& slot : g_LockFds) {
        const int held = slot.exchange(0);
        if (held > 0) {
            close(held - 1);
        }
    }
}

void Remember(int fd)
{
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(nullptr, nullptr, &CloseLocksInChild); });
    for (std::atomic<int>& slot : g_LockFds) {
        int expected = 0;
        if (slot.compare_exchange_strong(expected, fd + 1)) {
            return;
        }
    }
}

void Forget(int fd)
{
    for (std::atomic<int>& slot : g_LockFds) {
        int expected = fd + 1;
        if (slot.compare_exchange_strong(expected, 0)) {
            return;
        }
    }
}

// Opened without following links, so the checks below are about the directory we then use.
int OpenPrivateDirectory(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info
    {
    };
    // The mask takes in the set-id and sticky bits, so 01700 is refused as well as 0755.
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 07777) != 0700) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string FallbackDirectory()
{
    return "/tmp/halyard-" + std::to_string(getuid());
}

// Processes exclude each other only if they arrive at the same directory here. An existing
// fallback is accepted from mkdir because OpenPrivateDirectory then checks who owns it and its
// mode.
int OpenLockDirectory(std::string* path)
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && runtimeDir[0] == '/') {
        int fd = OpenPrivateDirectory(runtimeDir);
        if (fd >= 0) {
            if (path != nullptr) {
                *path = runtimeDir;
            }
            return fd;
        }
    }
    const std::string fallback = FallbackDirectory();
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    int fd = OpenPrivateDirectory(fallback);
    if (fd >= 0 && path != nullptr) {
        *path = fallback;
    }
    return fd;
}

// Neither '/' nor '%' is plain: the first would split the path, the second would make escapes
// ambiguous.
bool IsPlainByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

int Flock(int fd, int operation)
{
    int rc;
    do {
        rc = flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

NamedMutex::~NamedMutex()
{
    Close();
}

int NamedMutex::Open(const std::string& name)
{
    Close();
    const std::string fileName = LockFileName(name);
    if (fileName.empty()) {
        return name.empty() ? EINVAL : ENAMETOOLONG;
    }
    int directory = OpenLockDirectory(nullptr);
    if (directory < 0) {
        return ENOTDIR;
    }
    int fd = openat(directory, fileName.c_str(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    // Saved first, since close may change errno.
    int openError = errno;
    close(directory);
    if (fd < 0) {
        return openError;
    }
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return EINVAL;
    }
    m_Fd = fd;
    m_FileName = fileName;
    Remember(fd);
    return 0;
}

void NamedMutex::Close()
{
    if (m_Fd >= 0) {
        // Forgotten before the close: once closed, the number may be reused, and a forked child
        // would then close an unrelated file.
        Forget(m_Fd);
        close(m_Fd);
    }
    m_Fd = -1;
    m_Locked = false;
}

// Repeated calls on a held lock return true but are not counted, so one Unlock releases it.
bool NamedMutex::TryLock()
{
    if (m_Fd < 0) {
        return false;
    }
    if (!m_Locked && Flock(m_Fd, LOCK_EX | LOCK_NB) == 0) {
        m_Locked = true;
    }
    return m_Locked;
}

bool NamedMutex::Lock(uint32_t timeoutMs)
{
    if (m_Fd < 0) {
        return false;
    }
    if (TryLock()) {
        return true;
    }
    if (timeoutMs == Infinite) {
        m_Locked = Flock(m_Fd, LOCK_EX) == 0;
        return m_Locked;
    }
    // flock has no time-out of its own: look again in short steps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    constexpr auto step = std::chrono::milliseconds(5);
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return TryLock();
        }
        // The last step is cut to the time left: a time-out of 12 ms sleeps about 5, 5 and 2 ms.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(step, deadline - now));
        if (TryLock()) {
            return true;
        }
    }
}

void NamedMutex::Unlock()
{
    if (m_Locked && m_Fd >= 0) {
        Flock(m_Fd, LOCK_UN);
    }
    m_Locked = false;
}

void NamedMutex::RecordOwner()
{
    if (!m_Locked || m_Fd < 0) {
        return;
    }
    const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
    if (ftruncate(m_Fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(m_Fd, pid.data(), pid.size(), 0);
    }
}

// A flock can outlive the recorded owner when another process shares its open file. Such a lock
// cannot be broken, so the name is moved to a new file, on which the old lock has no effect.
bool NamedMutex::TakeOverFromLostOwner()
{
    if (m_Fd < 0 || m_Locked) {
        return m_Locked;
    }
    const long owner = ReadOwner();
    // Signal 0 only asks whether the process exists. A refusal such as EPERM means that it does,
    // so ESRCH alone counts as lost.
    if (owner <= 0 || owner == static_cast<long>(getpid()) ||
        kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) {
        return false;
    }
    int directory = OpenLockDirectory(nullptr);
    if (directory < 0) {
        return false;
    }
    // Starts that find the same lost owner take turns, so that only one of them replaces the file
    // and the others then wait for that one.
    bool taken = false;
    if (Flock(directory, LOCK_EX) == 0) {
        struct stat held
        {
        };
        struct stat named
        {
        };
        // Unlinked only while the name still leads to the file held here. Say two starts hold
        // inode 10: the first replaces it with 11 and locks that. The second then sees 10 against
        // 11, leaves the file alone, opens 11 and fails in TryLock, but its later Lock waits on
        // the right file.
        const bool same =
            fstat(m_Fd, &held) == 0 &&
            fstatat(directory, m_FileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino;
        if (same && unlinkat(directory, m_FileName.c_str(), 0) != 0) {
            Flock(directory, LOCK_UN);
            close(directory);
            return false;
        }
        // The name now leads to a new file (made here, or by the start that came first).
        int fd = openat(directory, m_FileName.c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        struct stat info
        {
        };
        if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            close(fd);
            fd = -1;
        }
        if (fd >= 0) {
            Forget(m_Fd);
            close(m_Fd);
            m_Fd = fd;
            Remember(fd);
            // Done under the directory lock, so that the next start in turn finds the new file
            // already locked and its owner recorded.
            taken = TryLock();
            if (taken) {
                RecordOwner();
            }
        }
        Flock(directory, LOCK_UN);
    }
    close(directory);
    return taken;
}

// Returns 0 when no owner can be read, as from an empty file; "4321" and a newline give 4321.
long NamedMutex::ReadOwner() const
{
    if (m_Fd < 0) {
        return 0;
    }
    char text[24] = {};
    const ssize_t count = pread(m_Fd, text, sizeof text - 1, 0);
    if (count <= 0) {
        return 0;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

// Creates the fallback directory if it is needed and missing.
std::string NamedMutex::LockDirectory()
{
    std::string path;
    int fd = OpenLockDirectory(&path);
    if (fd < 0) {
        return {};
    }
    close(fd);
    return path;
}

// Empty when the variable is unset or nothing is wrong. The tests mirror those of
// OpenPrivateDirectory and must change with them; lstat is used because a link is refused there
// too.
std::string NamedMutex::RuntimeDirectoryRefusal()
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr || runtimeDir[0] == '\0') {
        return {};
    }
    if (runtimeDir[0] != '/') {
        return "it is not an absolute path";
    }
    struct stat info
    {
    };
    if (lstat(runtimeDir, &info) != 0) {
        return "it cannot be found";
    }
    if (S_ISLNK(info.st_mode)) {
        return "it is a symbolic link";
    }
    if (!S_ISDIR(info.st_mode)) {
        return "it is not a directory";
    }
    if (info.st_uid != getuid()) {
        return "it belongs to another user";
    }
    if ((info.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return std::string("its mode is ") + mode + ", not 0700";
    }
    return {};
}

// Bytes that are not plain become % and two hex digits: "My App/1" gives
// "halyard-My%20App%2F1.lock". A result that is too long is refused, not cut, since two long names
// could then share one lock. The fixed parts take 13 bytes, which leaves room for 242 plain bytes
// or 80 escaped ones.
std::string NamedMutex::LockFileName(const std::string& name)
{
    if (name.empty()) {
        return {};
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string fileName = "halyard-";
    for (unsigned char c : name) {
        if (IsPlainByte(c)) {
            fileName += static_cast<char>(c);
        } else {
            fileName += '%';
            fileName += hex[c >> 4];
            fileName += hex[c & 0x0F];
        }
    }
    fileName += ".lock";
    if (fileName.size() > MaxFileName) {
        return {};
    }
    return fileName;
}

} // namespace Platform
