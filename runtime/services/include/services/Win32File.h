// A thin owner of one open file: open by flags, read, write and position, 64-bit offsets.
#pragma once

#include <util/ScopedResource.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tiller::Utility {

class Win32File
{
public:
    static constexpr uint32_t AccessRead = 0x01;
    static constexpr uint32_t AccessWrite = 0x02;
    static constexpr uint32_t MoveToEnd = 0x04;
    static constexpr uint32_t CreateAlways = 0x08;
    static constexpr uint32_t OpenExisting = 0x10;
    static constexpr uint32_t ShareRead = 0x20;

    // The path goes through the path mapper. Sharing is kept among the runtime's own opens
    // (advisory locks): with ShareRead others may read, without it nobody else may open the
    // file. OpenExisting wins over CreateAlways; with neither the open fails. A file created
    // always is emptied only once the lock is held. The new file replaces the previous one.
    bool Open(const std::string& path, uint32_t flags);
    // True when the read succeeds, also for fewer bytes than asked.
    bool Read(void* buffer, size_t n, size_t& bytesRead);
    // True only when all n bytes were written.
    bool Write(const void* buffer, size_t n);
    bool SeekTo(uint64_t position);
    // The written data reaches the medium (fdatasync); false on failure.
    bool Sync();
    bool SeekToEnd();
    uint64_t Tell() const;
    uint64_t Size() const;
    bool AtEnd() const;
    bool IsInvalid() const { return !m_Handle.IsValid(); }
    void Close() { m_Handle.Close(); }
    const std::string& GetPath() const { return m_Path; }

private:
    int Descriptor() const { return static_cast<int>(m_Handle.Get()); }

    std::string m_Path;
    ScopedHandle m_Handle;
};

} // namespace Tiller::Utility
