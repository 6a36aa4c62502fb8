#include <app/Hwapi.h>

#include <util/AtomicFile.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Hwapi {

namespace {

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

bool ReadWholeFile(const std::string& path, std::string& content)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info
    {
    };
    bool ok = fstat(fd, &info) == 0;
    if (ok) {
        content.resize(static_cast<std::size_t>(info.st_size));
        ok = content.empty() || ReadExactly(fd, 0, content.data(), content.size());
    }
    close(fd);
    return ok;
}

class Region final : public NonVolatileMemoryAccess
{
public:
    Region(MemoryKind kind, std::string path, const Guid& guid, uint32_t size, std::string name)
        : m_Kind(kind), m_Path(std::move(path)), m_Guid(guid), m_Size(size), m_Name(std::move(name))
    {}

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
        const int fd = open(m_Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return Failure;
        }
        const bool ok = length == 0 || ReadExactly(fd, DataStart() + offset, buffer, length);
        close(fd);
        return ok ? Success : Failure;
    }

    uint32_t Write(uint32_t offset, const void* buffer, uint32_t length) override
    {
        if (!buffer || static_cast<uint64_t>(offset) + length > m_Size) {
            return InvalidArgument;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::string content;
        if (!ReadWholeFile(m_Path, content) || content.size() != DataStart() + m_Size) {
            return Failure;
        }
        std::memcpy(content.data() + DataStart() + offset, buffer, length);
        return Tiller::Utility::FileSystem::WriteFileAtomically(m_Path, content) ? Success
                                                                                 : Failure;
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
        const std::string erased(m_Size, '\xFF');
        return Write(0, erased.data(), m_Size);
    }

    const Guid& GetGuid() const { return m_Guid; }
    uint32_t m_References = 1;

private:
    uint64_t DataStart() const { return HeaderSize + m_Name.size(); }

    MemoryKind m_Kind;
    std::string m_Path;
    Guid m_Guid;
    uint32_t m_Size;
    std::string m_Name; // UTF-16LE bytes
    std::mutex m_Mutex;
};

class NvmRegistry
{
public:
    static NvmRegistry& Instance()
    {
        static NvmRegistry registry;
        return registry;
    }

    std::mutex mutex;
    std::string emulationPath;
    bool initialised = false;
    std::vector<std::unique_ptr<Region>> regions;

    std::string FilePath(MemoryKind kind, const Guid& guid) const
    {
        static const char* const folders[] = {"/Flash/", "/Eeprom/", "/Nvram/"};
        return emulationPath + folders[static_cast<uint32_t>(kind)] + guid.ToString() + ".dat";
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
};

bool ValidKind(MemoryKind kind)
{
    return static_cast<uint32_t>(kind) <= 2;
}

// The file's header and name; 1 for a short or unreadable file, 14 for another GUID.
uint32_t ReadHeader(const std::string& path, const Guid& guid, uint32_t& size, std::string& name)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    if (path[0] != '/') {
        return InvalidEmulationDrive;
    }
    std::string directory = path;
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    NvmRegistry& registry = NvmRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const std::string& folder :
         {directory, directory + "/Flash", directory + "/Eeprom", directory + "/Nvram"}) {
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

uint32_t NvmOpen(const Guid* guid, MemoryKind kind, uint32_t size, const std::u16string& name,
                 NonVolatileMemoryAccess** region)
{
    if (!guid || !region) {
        return InvalidArgument;
    }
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
    if (stat(path.c_str(), &info) != 0 || info.st_size == 0) {
        std::string content(guid->bytes.begin(), guid->bytes.end());
        PutLe32(content, size);
        PutLe32(content, static_cast<uint32_t>(nameBytes.size()));
        content += nameBytes;
        content.append(size, '\xFF');
        if (!Tiller::Utility::FileSystem::WriteFileAtomically(path, content)) {
            return Failure;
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
    registry.regions.push_back(std::make_unique<Region>(kind, path, *guid, size, nameBytes));
    *region = registry.regions.back().get();
    return Success;
}

uint32_t NvmOpenExisting(const Guid* guid, MemoryKind kind, NonVolatileMemoryAccess** region)
{
    if (!guid || !region) {
        return InvalidArgument;
    }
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
    registry.regions.push_back(std::make_unique<Region>(kind, path, *guid, size, name));
    *region = registry.regions.back().get();
    return Success;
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

uint32_t NvmErase(NonVolatileMemoryAccess* region)
{
    return region ? region->Erase() : InvalidArgument;
}

} // namespace Hwapi
