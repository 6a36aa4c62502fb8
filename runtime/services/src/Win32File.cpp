/*
 * File access with Win32-style open flags on top of POSIX descriptors. Open resolves the path,
 * opens and locks the file and then stores the handle, which the other methods use after checking
 * that it is valid. Reads and writes continue after partial transfers and interrupted calls, so
 * callers see one complete operation or a failure.
 */
#include "services/Win32File.h"

#include "services/PathMapper.h"

#include <util/FileSystem.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Tiller::Utility {

bool Win32File::Open(const std::string& path, uint32_t flags)
{
    using FileSystem::FileAccess;
    using FileSystem::FileDisposition;
    const bool read = (flags & AccessRead) != 0;
    const bool write = (flags & AccessWrite) != 0;
    // At least one access flag and one disposition flag are required; OpenExisting wins when both
    // dispositions are given.
    if ((!read && !write) || (flags & (OpenExisting | CreateAlways)) == 0) {
        return false;
    }
    const FileAccess access = read && write ? FileAccess::ReadWrite
                              : write       ? FileAccess::Write
                                            : FileAccess::Read;
    const bool existing = (flags & OpenExisting) != 0;
    const std::string native = PathMapper::Instance()->Resolve(path);
    if (native.empty()) {
        return false;
    }
    // CreateAlways does not truncate here: clearing the file before the lock is held would wipe a
    // file that another holder is using.
    ScopedHandle handle = FileSystem::CreateFile(
        native, access, existing ? FileDisposition::OpenExisting : FileDisposition::OpenAlways);
    if (!handle.IsValid()) {
        return false;
    }
    const int fd = static_cast<int>(handle.Get());
    struct stat info
    {
    };
    // POSIX lets a directory be opened for reading, so it is turned away here.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        return false;
    }
    // Only a reader that asked for ShareRead shares its lock; others lock exclusively. LOCK_NB
    // makes a held lock fail the open instead of blocking.
    const int lock = (flags & ShareRead) != 0 && !write ? LOCK_SH : LOCK_EX;
    int locked;
    do {
        locked = flock(fd, lock | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        return false;
    }
    if (!existing && ftruncate(fd, 0) != 0) {
        return false;
    }
    if ((flags & MoveToEnd) != 0 && lseek(fd, 0, SEEK_END) < 0) {
        return false;
    }
    // Stored only after every step has succeeded, so a failed Open leaves the previous handle and
    // path in place. The path is kept as the caller gave it, not resolved.
    m_Handle = std::move(handle);
    m_Path = path;
    return true;
}

// Reaching the end of the file is success with a short count: asking for 100 bytes with 30 left
// returns true and 30. After an error, bytesRead holds what arrived before it.
bool Win32File::Read(void* buffer, size_t n, size_t& bytesRead)
{
    bytesRead = 0;
    if (IsInvalid()) {
        return false;
    }
    auto* out = static_cast<char*>(buffer);
    while (bytesRead < n) {
        const ssize_t got = read(Descriptor(), out + bytesRead, n - bytesRead);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        bytesRead += static_cast<size_t>(got);
    }
    return true;
}

// A false result can leave part of the data written, with the position moved accordingly.
bool Win32File::Write(const void* buffer, size_t n)
{
    if (IsInvalid()) {
        return false;
    }
    const auto* in = static_cast<const char*>(buffer);
    size_t written = 0;
    while (written < n) {
        const ssize_t put = write(Descriptor(), in + written, n - written);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(put);
    }
    return true;
}

bool Win32File::SeekTo(uint64_t position)
{
    if (IsInvalid()) {
        return false;
    }
    const off_t at = lseek(Descriptor(), static_cast<off_t>(position), SEEK_SET);
    // The comparison catches positions too large for off_t, which the cast would have altered.
    return at >= 0 && static_cast<uint64_t>(at) == position;
}

bool Win32File::Sync()
{
    if (IsInvalid()) {
        return false;
    }
    int result;
    do {
        // fdatasync flushes the data and the metadata needed to read it back, but may skip things
        // like timestamps.
        result = fdatasync(Descriptor());
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool Win32File::SeekToEnd()
{
    return !IsInvalid() && lseek(Descriptor(), 0, SEEK_END) >= 0;
}

// Returns 0 for an invalid handle or a failed seek as well as for the start of the file.
uint64_t Win32File::Tell() const
{
    if (IsInvalid()) {
        return 0;
    }
    const off_t at = lseek(Descriptor(), 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

// Asks the descriptor instead of seeking, so the file position is left alone.
uint64_t Win32File::Size() const
{
    struct stat info
    {
    };
    if (IsInvalid() || fstat(Descriptor(), &info) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(info.st_size);
}

bool Win32File::AtEnd() const
{
    // Without an open file both values are 0, so the result is true and a loop that reads until
    // the end stops.
    return Tell() >= Size();
}

} // namespace Tiller::Utility
