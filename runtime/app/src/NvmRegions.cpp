#include <app/Hwapi.h>

#include <services/PathMapper.h>

#include <platform/StaleTemporaries.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Hwapi {

namespace {

// Writes through NvmWriteUnsynced so far, and how many of the first of them the sync thread has
// brought to the disk.
std::atomic<uint64_t> g_UnsyncedWrites{0};
std::atomic<uint64_t> g_SyncedWrites{0};

constexpr uint32_t HeaderSize = 24;

void PutLe32(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

uint32_t GetLe32(const uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

std::string NameBytes(const std::u16string& name)
{
    std::string bytes;
    for (char16_t c : name) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

bool ReadExactly(int fd, uint64_t offset, void* buffer, std::size_t length)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        const ssize_t n = pread(fd, out, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        out += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteExactly(int fd, uint64_t offset, const void* buffer, std::size_t length)
{
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (length > 0) {
        const ssize_t n = pwrite(fd, in, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        in += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

uint32_t Fnv1a(uint32_t hash, const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

// A durable write first lands in a journal beside the region file, as one or more records:
// "HNVJ", kind (0 data that follows, 1 a fill with 0xFF), offset, length, FNV-1a over kind,
// offset, length and data. Complete records are replayed in order up to the first that is not,
// so a kill or power loss leaves the old or the new bytes of each.
constexpr char JournalMagic[4] = {'H', 'N', 'V', 'J'};
constexpr uint32_t JournalHeaderSize = 20;
constexpr uint32_t FillChunk = 64 * 1024;

void FillJournalHeader(uint8_t (&header)[JournalHeaderSize], uint32_t kind, uint32_t offset,
                       uint32_t length, const void* data)
{
    std::memcpy(header, JournalMagic, 4);
    auto put = [&header](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            header[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    put(4, kind);
    put(8, offset);
    put(12, length);
    uint32_t hash = Fnv1a(2166136261u, header + 4, 12);
    if (kind == 0) {
        hash = Fnv1a(hash, data, length);
    }
    put(16, hash);
}

// Fills [offset, offset + length) of the file with 0xFF in chunks.
bool FillErased(int fd, uint64_t offset, uint64_t length)
{
    std::vector<uint8_t> chunk(static_cast<std::size_t>(std::min<uint64_t>(length, FillChunk)),
                               0xFF);
    while (length > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(length, chunk.size()));
        if (!WriteExactly(fd, offset, chunk.data(), n)) {
            return false;
        }
        offset += n;
        length -= n;
    }
    return true;
}

void SyncFolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

class Region final : public NonVolatileMemoryAccess
{
public:
    Region(MemoryKind kind, std::string path, int fd, const Guid& guid, uint32_t size,
           std::string name)
        : m_Kind(kind), m_Path(std::move(path)), m_Fd(fd), m_Guid(guid), m_Size(size),
          m_Name(std::move(name))
    {}
    ~Region() override
    {
        Sync();
        if (m_JournalFd >= 0) {
            close(m_JournalFd);
        }
        close(m_Fd);
    }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    uint32_t GetSize(uint32_t* size) const override
    {
        if (!size) {
            return InvalidArgument;
        }
        *size = m_Size;
        return Success;
    }

    uint32_t Read(uint32_t offset, void* buffer, uint32_t length) override
    {
        if (!buffer || static_cast<uint64_t>(offset) + length > m_Size) {
            return InvalidArgument;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!HasItsSize()) {
            return Failure;
        }
        if (IsDeferred()) {
            std::memcpy(buffer, m_Image.data() + offset, length);
            return Success;
        }
        return length == 0 || ReadExactly(m_Fd, DataStart() + offset, buffer, length) ? Success
                                                                                      : Failure;
    }

    uint32_t Write(uint32_t offset, const void* buffer, uint32_t length) override
    {
        if (!buffer || static_cast<uint64_t>(offset) + length > m_Size) {
            return InvalidArgument;
        }
        return Journalled(0, offset, length, buffer);
    }

    uint32_t WriteUnsynced(uint32_t offset, const void* buffer, uint32_t length) override
    {
        if (!buffer || static_cast<uint64_t>(offset) + length > m_Size) {
            return InvalidArgument;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Failed || !HasItsSize()) {
            return Failure;
        }
        if (IsDeferred()) {
            std::vector<uint8_t> record(JournalHeaderSize + length);
            uint8_t header[JournalHeaderSize];
            FillJournalHeader(header, 0, offset, length, buffer);
            std::memcpy(record.data(), header, JournalHeaderSize);
            std::memcpy(record.data() + JournalHeaderSize, buffer, length);
            if (!AppendToJournal(record.data(), record.size())) {
                return Failure;
            }
            std::memcpy(m_Image.data() + offset, buffer, length);
            return Success;
        }
        if (!WriteExactly(m_Fd, DataStart() + offset, buffer, length)) {
            return Failure;
        }
        m_Dirty = true;
        return Success;
    }

    uint32_t EraseUnsynced() override
    {
        if (m_Kind != MemoryKind::Flash) {
            return NotSupportedResult;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Failed || !HasItsSize()) {
            return Failure;
        }
        const bool opened = !IsDeferred();
        if (opened) {
            const std::string journal = m_Path + ".journal";
            m_JournalFd =
                open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_JournalFd < 0) {
                return Failure;
            }
            m_JournalEnd = 0;
        }
        uint8_t header[JournalHeaderSize];
        FillJournalHeader(header, 1, 0, m_Size, nullptr);
        if (!AppendToJournal(header, JournalHeaderSize)) {
            if (opened) {
                // Nothing was deferred: the region and its file stand as they were.
                close(m_JournalFd);
                m_JournalFd = -1;
                unlink((m_Path + ".journal").c_str());
            }
            return Failure;
        }
        m_Image.assign(m_Size, 0xFF);
        return Success;
    }

    uint32_t Sync() override
    {
        std::lock_guard<std::mutex> settle(m_SettleMutex);
        if (Settle() != Success) {
            return Failure;
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Dirty) {
                return Success;
            }
            m_Dirty = false;
        }
        // Outside the lock: writers never wait for the disk.
        if (fdatasync(m_Fd) != 0) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Dirty = true;
            return Failure;
        }
        return Success;
    }

    bool IsDirty()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Dirty;
    }

    uint32_t ReadDirect(uint32_t offset, void* buffer, uint32_t length) override
    {
        return m_Kind == MemoryKind::Flash ? NotSupportedResult : Read(offset, buffer, length);
    }

    uint32_t WriteDirect(uint32_t offset, const void* buffer, uint32_t length) override
    {
        return m_Kind == MemoryKind::Flash ? NotSupportedResult : Write(offset, buffer, length);
    }

    uint32_t Erase() override
    {
        if (m_Kind != MemoryKind::Flash) {
            return NotSupportedResult;
        }
        return Journalled(1, 0, m_Size, nullptr);
    }

    const Guid& GetGuid() const { return m_Guid; }
    uint32_t m_References = 1;

    // Completes a write that a kill or power loss interrupted; drops a partial journal.
    static bool ReplayJournal(const std::string& path, int fd, uint64_t dataStart, uint32_t size)
    {
        const std::string journal = path + ".journal";
        const int in = open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0) {
            return errno == ENOENT;
        }
        bool ok = true;
        bool applied = false;
        for (uint64_t at = 0; ok;) {
            uint8_t header[JournalHeaderSize];
            bool apply = ReadExactly(in, at, header, JournalHeaderSize) &&
                         std::memcmp(header, JournalMagic, 4) == 0;
            const uint32_t kind = apply ? GetLe32(header + 4) : 0;
            const uint32_t offset = apply ? GetLe32(header + 8) : 0;
            const uint32_t length = apply ? GetLe32(header + 12) : 0;
            apply = apply && kind <= 1 && static_cast<uint64_t>(offset) + length <= size;
            std::vector<uint8_t> data;
            if (apply && kind == 0) {
                data.resize(length);
                apply = length == 0 || ReadExactly(in, at + JournalHeaderSize, data.data(), length);
            }
            if (apply) {
                uint8_t expected[JournalHeaderSize];
                FillJournalHeader(expected, kind, offset, length, data.data());
                apply = std::memcmp(expected + 16, header + 16, 4) == 0;
            }
            if (!apply) {
                break;
            }
            ok = kind == 0 ? WriteExactly(fd, dataStart + offset, data.data(), length)
                           : FillErased(fd, dataStart + offset, length);
            applied = true;
            at += JournalHeaderSize + (kind == 0 ? length : 0);
        }
        close(in);
        ok = ok && (!applied || fdatasync(fd) == 0);
        return ok && unlink(journal.c_str()) == 0;
    }

private:
    uint64_t DataStart() const { return HeaderSize + m_Name.size(); }

    // A file cut short or grown by someone else is a failure, never zero-filled data.
    bool HasItsSize() const
    {
        struct stat info
        {
        };
        return fstat(m_Fd, &info) == 0 &&
               static_cast<uint64_t>(info.st_size) == DataStart() + m_Size;
    }

    bool IsDeferred() const { return m_JournalFd >= 0; }

    // Under m_Mutex, while deferred.
    bool AppendToJournal(const void* bytes, std::size_t length)
    {
        if (!WriteExactly(m_JournalFd, m_JournalEnd, bytes, length)) {
            return false;
        }
        m_JournalEnd += length;
        ++m_Appended;
        m_Dirty = true;
        return true;
    }

    // Brings a deferred erase and the writes behind it to the disk: the journal first, so that
    // from then on a kill or power loss replays it; then the region's bytes as the image has
    // them; then the journal goes and writes go to the file again. The caller holds
    // m_SettleMutex; writers wait for the disk at no step.
    uint32_t Settle()
    {
        int journal = -1;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!IsDeferred()) {
                return Success;
            }
            journal = m_JournalFd;
        }
        const std::string journalPath = m_Path + ".journal";
        bool ok = fdatasync(journal) == 0;
        if (ok) {
            SyncFolderOf(journalPath);
        }
        uint64_t written = 0;
        if (ok) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            written = m_Appended;
            ok = WriteExactly(m_Fd, DataStart(), m_Image.data(), m_Size);
        }
        ok = ok && fdatasync(m_Fd) == 0;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // What came after the region's sync is in the journal only: the file takes it too, as an
        // unsynced write, before the journal goes.
        const bool more = m_Appended != written;
        if (ok && more) {
            ok = WriteExactly(m_Fd, DataStart(), m_Image.data(), m_Size);
        }
        if (!ok) {
            // The journal stays for the next open; every later write is refused.
            m_Failed = true;
            return Failure;
        }
        m_Dirty = more;
        close(m_JournalFd);
        m_JournalFd = -1;
        unlink(journalPath.c_str());
        std::vector<uint8_t>().swap(m_Image);
        SyncFolderOf(journalPath);
        return Success;
    }

    uint32_t Journalled(uint32_t kind, uint32_t offset, uint32_t length, const void* data)
    {
        std::lock_guard<std::mutex> settle(m_SettleMutex);
        if (Settle() != Success) {
            return Failure;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Failed || !HasItsSize()) {
            return Failure;
        }
        const std::string journal = m_Path + ".journal";
        const int out =
            open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) {
            return Failure;
        }
        uint8_t header[JournalHeaderSize];
        FillJournalHeader(header, kind, offset, length, data);
        const bool journalled =
            WriteExactly(out, 0, header, JournalHeaderSize) &&
            (kind != 0 || length == 0 || WriteExactly(out, JournalHeaderSize, data, length)) &&
            fdatasync(out) == 0;
        close(out);
        if (!journalled) {
            // The region is untouched: the old content stands.
            unlink(journal.c_str());
            return Failure;
        }
        SyncFolderOf(journal);
        const bool ok = (kind == 0 ? WriteExactly(m_Fd, DataStart() + offset, data, length)
                                   : FillErased(m_Fd, DataStart() + offset, length)) &&
                        fdatasync(m_Fd) == 0;
        // A journal that could not be applied stays: the next open completes the write.
        if (ok) {
            unlink(journal.c_str());
            m_Dirty = false;
        }
        return ok ? Success : Failure;
    }

    MemoryKind m_Kind;
    std::string m_Path;
    int m_Fd;
    Guid m_Guid;
    uint32_t m_Size;
    std::string m_Name; // UTF-16LE bytes
    std::mutex m_Mutex;
    bool m_Dirty = false;
    // Held by whoever brings a deferred erase to the disk, before m_Mutex.
    std::mutex m_SettleMutex;
    // While an erase is deferred: its journal, where the next record goes, and the region's
    // bytes as every reader sees them.
    int m_JournalFd = -1;
    uint64_t m_JournalEnd = 0;
    uint64_t m_Appended = 0;
    std::vector<uint8_t> m_Image;
    bool m_Failed = false;
};

class NvmRegistry
{
public:
    static NvmRegistry& Instance()
    {
        static NvmRegistry registry;
        return registry;
    }

    ~NvmRegistry()
    {
        {
            std::lock_guard<std::mutex> lock(m_SyncMutex);
            m_Stop = true;
        }
        m_SyncWake.notify_one();
        if (m_SyncThread.joinable()) {
            m_SyncThread.join();
        }
    }

    std::mutex mutex;
    std::string emulationPath;
    bool initialised = false;
    std::vector<std::unique_ptr<Region>> regions;

    std::string FilePath(MemoryKind kind, const Guid& guid) const
    {
        static const char* const folders[] = {"/Flash/", "/Eeprom/", "/Nvram/"};
        // Folder and file names are matched without regard to case, as every other path from
        // project data: regions copied from a panel whose file system ignores case are found.
        return Tiller::Utility::PathMapper::Instance()->Resolve(
            emulationPath + folders[static_cast<uint32_t>(kind)] + guid.ToString() + ".dat");
    }

    Region* Find(const Guid& guid)
    {
        for (auto& region : regions) {
            if (region->GetGuid().bytes == guid.bytes) {
                return region.get();
            }
        }
        return nullptr;
    }

    // Requests a sync of every region written without one. The sync thread starts at once, so
    // requests that come while it syncs are served together by its next round.
    void RequestSync()
    {
        {
            std::lock_guard<std::mutex> lock(m_SyncMutex);
            m_SyncRequested = true;
            if (!m_SyncThread.joinable()) {
                m_SyncThread = std::thread([this] { SyncLoop(); });
            }
        }
        m_SyncWake.notify_one();
    }

private:
    void SyncLoop()
    {
        std::unique_lock<std::mutex> lock(m_SyncMutex);
        while (true) {
            m_SyncWake.wait(lock, [this] { return m_SyncRequested || m_Stop; });
            if (m_Stop) {
                return;
            }
            m_SyncRequested = false;
            lock.unlock();
            // Every write counted before the round is in its file, so the round syncs it.
            const uint64_t covered = g_UnsyncedWrites.load();
            bool synced = true;
            {
                // The registry lock keeps regions from closing under the sync; writers take
                // only their region's lock and never wait for the disk.
                std::lock_guard<std::mutex> regionsLock(mutex);
                for (auto& region : regions) {
                    synced = region->Sync() == Success && synced;
                }
            }
            if (synced) {
                g_SyncedWrites.store(covered);
            }
            lock.lock();
        }
    }

    std::mutex m_SyncMutex;
    std::condition_variable m_SyncWake;
    bool m_SyncRequested = false;
    bool m_Stop = false;
    std::thread m_SyncThread;
};

bool ValidKind(MemoryKind kind)
{
    return static_cast<uint32_t>(kind) <= 2;
}

// The file's header and name; 1 for a short or unreadable file, 14 for another GUID.
uint32_t ReadHeader(const std::string& path, const Guid& guid, uint32_t& size, std::string& name)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return Failure;
    }
    uint8_t header[HeaderSize];
    uint32_t result = Success;
    if (!ReadExactly(fd, 0, header, HeaderSize)) {
        result = Failure;
    } else if (std::memcmp(header, guid.bytes.data(), 16) != 0) {
        result = Incompatible;
    } else {
        size = GetLe32(header + 16);
        const uint32_t nameBytes = GetLe32(header + 20);
        struct stat info
        {
        };
        if (fstat(fd, &info) != 0 ||
            static_cast<uint64_t>(info.st_size) != uint64_t{HeaderSize} + nameBytes + size) {
            result = Failure;
        } else {
            name.resize(nameBytes);
            if (nameBytes > 0 && !ReadExactly(fd, HeaderSize, name.data(), nameBytes)) {
                result = Failure;
            }
        }
    }
    close(fd);
    return result;
}

} // namespace

std::string Guid::ToString() const
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

bool Guid::Parse(const std::string& text, Guid& guid)
{
    Guid parsed;
    std::size_t at = 0;
    for (std::size_t i = 0; i < parsed.bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            if (at >= text.size() || text[at] != '-') {
                return false;
            }
            ++at;
        }
        uint8_t value = 0;
        for (int half = 0; half < 2; ++half, ++at) {
            if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at]))) {
                return false;
            }
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
            value = static_cast<uint8_t>(value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10));
        }
        parsed.bytes[i] = value;
    }
    if (at != text.size()) {
        return false;
    }
    guid = parsed;
    return true;
}

uint32_t NvmSetEmulationPath(const std::string& path)
{
    if (path.empty()) {
        return InvalidArgument;
    }
    std::string directory = path;
    // A data directory in Windows form ("d:/data/", "e:\site\data", a share) is mapped the way
    // every other path from project data or settings is.
    const bool windowsForm =
        path.size() >= 2 &&
        ((std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') || path[0] == '\\' ||
         path.rfind("//", 0) == 0);
    if (windowsForm) {
        directory = Tiller::Utility::PathMapper::Instance()->ToNative(path);
    }
    if (directory.empty() || directory[0] != '/') {
        return InvalidEmulationDrive;
    }
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    NvmRegistry& registry = NvmRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto mapper = Tiller::Utility::PathMapper::Instance();
    for (const std::string& folder :
         {directory, mapper->Resolve(directory + "/Flash"), mapper->Resolve(directory + "/Eeprom"),
          mapper->Resolve(directory + "/Nvram")}) {
        // An existing entry counts only when it is a directory: a plain file of that name
        // would let every region open fail later, far from the cause.
        struct stat info
        {
        };
        if (mkdir(folder.c_str(), 0700) != 0 &&
            (errno != EEXIST || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
            registry.initialised = false;
            return Failure;
        }
    }
    registry.emulationPath = directory;
    registry.initialised = true;
    return Success;
}

namespace {

// Writes a new region file through a temporary file: header, name, then 0xFF in chunks, so a
// region of any size costs no more memory than one chunk. 9 when the volume has no room.
uint32_t CreateRegionFile(const std::string& path, const Guid& guid, uint32_t size,
                          const std::string& nameBytes)
{
    const uint64_t total = uint64_t{HeaderSize} + nameBytes.size() + size;
    const std::size_t slash = path.find_last_of('/');
    struct statvfs volume
    {
    };
    if (statvfs(path.substr(0, slash + 1).c_str(), &volume) == 0 &&
        static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize < total) {
        return AllocationFailure;
    }
    // A creation killed before its rename left its whole temporary file; nobody holds its lock.
    Platform::RemoveStaleTemporaries(path, path.substr(slash + 1) + ".tmp");
    std::string temporary;
    const int fd = Platform::CreateLockedTemporary(path + ".tmp", 0600, temporary);
    if (fd < 0) {
        return Failure;
    }
    std::string head(guid.bytes.begin(), guid.bytes.end());
    PutLe32(head, size);
    PutLe32(head, static_cast<uint32_t>(nameBytes.size()));
    head += nameBytes;
    bool ok = WriteExactly(fd, 0, head.data(), head.size()) && FillErased(fd, head.size(), size) &&
              fsync(fd) == 0;
    const bool noRoom = !ok && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG);
    // Renamed while the temporary's lock is held.
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
    }
    close(fd);
    if (!ok) {
        return noRoom ? AllocationFailure : Failure;
    }
    SyncFolderOf(path);
    return Success;
}

// Opens the region file for reading and writing in place and completes an interrupted write.
int OpenRegionFile(const std::string& path, uint64_t dataStart, uint32_t size)
{
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && !Region::ReplayJournal(path, fd, dataStart, size)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The C-style interface never lets an exception out: a failed allocation is result 9.
template <typename F> uint32_t Guarded(F&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return AllocationFailure;
    } catch (const std::length_error&) {
        return AllocationFailure;
    }
}

} // namespace

uint32_t NvmOpen(const Guid* guid, MemoryKind kind, uint32_t size, const std::u16string& name,
                 NonVolatileMemoryAccess** region)
{
    if (!guid || !region) {
        return InvalidArgument;
    }
    return Guarded([&]() -> uint32_t {
        NvmRegistry& registry = NvmRegistry::Instance();
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (Region* open = registry.Find(*guid)) {
            uint32_t openSize = 0;
            open->GetSize(&openSize);
            if (openSize != size) {
                return Incompatible;
            }
            ++open->m_References;
            *region = open;
            return Success;
        }
        if (!registry.initialised || !ValidKind(kind)) {
            return Failure;
        }
        const std::string path = registry.FilePath(kind, *guid);
        const std::string nameBytes = NameBytes(name);
        struct stat info
        {
        };
        if (lstat(path.c_str(), &info) != 0 || (S_ISREG(info.st_mode) && info.st_size == 0)) {
            if (const uint32_t created = CreateRegionFile(path, *guid, size, nameBytes);
                created != Success) {
                return created;
            }
        } else {
            uint32_t storedSize = 0;
            std::string storedName;
            const uint32_t result = ReadHeader(path, *guid, storedSize, storedName);
            if (result != Success) {
                return result;
            }
            if (storedSize != size || storedName != nameBytes) {
                return Incompatible;
            }
        }
        const int fd = OpenRegionFile(path, HeaderSize + nameBytes.size(), size);
        if (fd < 0) {
            return Failure;
        }
        registry.regions.push_back(
            std::make_unique<Region>(kind, path, fd, *guid, size, nameBytes));
        *region = registry.regions.back().get();
        return Success;
    });
}

uint32_t NvmOpenExisting(const Guid* guid, MemoryKind kind, NonVolatileMemoryAccess** region)
{
    if (!guid || !region) {
        return InvalidArgument;
    }
    return Guarded([&]() -> uint32_t {
        NvmRegistry& registry = NvmRegistry::Instance();
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (Region* open = registry.Find(*guid)) {
            ++open->m_References;
            *region = open;
            return Success;
        }
        if (!registry.initialised || !ValidKind(kind)) {
            return Failure;
        }
        const std::string path = registry.FilePath(kind, *guid);
        uint32_t size = 0;
        std::string name;
        const uint32_t result = ReadHeader(path, *guid, size, name);
        if (result != Success) {
            return result;
        }
        const int fd = OpenRegionFile(path, HeaderSize + name.size(), size);
        if (fd < 0) {
            return Failure;
        }
        registry.regions.push_back(std::make_unique<Region>(kind, path, fd, *guid, size, name));
        *region = registry.regions.back().get();
        return Success;
    });
}

uint32_t NvmSetAside(const Guid* guid, MemoryKind kind)
{
    if (!guid) {
        return InvalidArgument;
    }
    return Guarded([&]() -> uint32_t {
        NvmRegistry& registry = NvmRegistry::Instance();
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (registry.Find(*guid) || !registry.initialised || !ValidKind(kind)) {
            return Failure;
        }
        const std::string path = registry.FilePath(kind, *guid);
        struct stat info
        {
        };
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            return Failure;
        }
        const std::string aside = path + ".damaged";
        // The journal first: left behind, it would be replayed into the new region.
        if (rename((path + ".journal").c_str(), (aside + ".journal").c_str()) != 0 &&
            errno != ENOENT) {
            return Failure;
        }
        if (rename(path.c_str(), aside.c_str()) != 0) {
            return Failure;
        }
        SyncFolderOf(path);
        return Success;
    });
}

uint32_t NvmClose(NonVolatileMemoryAccess** handle)
{
    if (!handle) {
        return InvalidArgument;
    }
    if (!*handle) {
        return Success;
    }
    NvmRegistry& registry = NvmRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (auto it = registry.regions.begin(); it != registry.regions.end(); ++it) {
        if (it->get() == *handle) {
            // The last close syncs what was written without a sync (the destructor does).
            if (--(*it)->m_References == 0) {
                registry.regions.erase(it);
            }
            break;
        }
    }
    *handle = nullptr;
    return Success;
}

uint32_t NvmGetSize(NonVolatileMemoryAccess* region, uint32_t* size)
{
    return region ? region->GetSize(size) : InvalidArgument;
}

uint32_t NvmRead(NonVolatileMemoryAccess* region, uint32_t offset, void* buffer, uint32_t length)
{
    return region ? region->Read(offset, buffer, length) : InvalidArgument;
}

uint32_t NvmWrite(NonVolatileMemoryAccess* region, uint32_t offset, const void* buffer,
                  uint32_t length)
{
    return region ? region->Write(offset, buffer, length) : InvalidArgument;
}

uint32_t NvmWriteUnsynced(NonVolatileMemoryAccess* region, uint32_t offset, const void* buffer,
                          uint32_t length)
{
    if (!region) {
        return InvalidArgument;
    }
    const uint32_t result = region->WriteUnsynced(offset, buffer, length);
    if (result == Success) {
        g_UnsyncedWrites.fetch_add(1);
        NvmRegistry::Instance().RequestSync();
    }
    return result;
}

uint64_t NvmUnsyncedWriteCount()
{
    return g_UnsyncedWrites.load();
}

uint64_t NvmSyncedWriteCount()
{
    return g_SyncedWrites.load();
}

uint32_t NvmSync(NonVolatileMemoryAccess* region)
{
    return region ? region->Sync() : InvalidArgument;
}

uint32_t NvmErase(NonVolatileMemoryAccess* region)
{
    return region ? region->Erase() : InvalidArgument;
}

uint32_t NvmEraseUnsynced(NonVolatileMemoryAccess* region)
{
    if (!region) {
        return InvalidArgument;
    }
    const uint32_t result = region->EraseUnsynced();
    if (result == Success) {
        g_UnsyncedWrites.fetch_add(1);
        NvmRegistry::Instance().RequestSync();
    }
    return result;
}

} // namespace Hwapi
