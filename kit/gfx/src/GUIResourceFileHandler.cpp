/*
 * Finds the bytes of a resource by name, first in memory and then on disk. Memory holds two maps
 * behind one mutex: blocks added one by one, which this code owns, and entries that point into a
 * pack supplied by the caller. ParsePack checks a pack's directory, SetResourceData publishes the
 * result, and Read copies the bytes out for the caller.
 */
#include <kit/GUIResourceFileHandler.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace {

// A view without ownership: the pack given to SetResourceData must stay in memory unchanged until
// it is replaced or ClearMemoryResources runs.
struct Block
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct Store
{
    std::mutex mutex;
    std::map<std::string, Block> pack; // points into the caller's pack
    std::map<std::string, std::vector<uint8_t>> added;
};

Store& GetStore()
{
    static Store store;
    return store;
}

uint32_t ReadBE32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

} // namespace

// A pack starts with four big-endian words: the format number 1, the header size, the entry count
// and the total size. Each entry is a zero-terminated name padded to a multiple of 4 bytes, then
// its length and offset. "abc" takes 4 bytes, but "abcd" takes 8 because the zero needs another
// group. On failure entries is empty.
bool CGUIResourceFileHandler::ParsePack(const void* packData, size_t size,
                                        std::map<std::string, PackEntry>& entries)
{
    entries.clear();
    const auto* pack = static_cast<const uint8_t*>(packData);
    if (!pack || size < 16)
        return false;
    if (ReadBE32(pack) != 1 || ReadBE32(pack + 12) != size)
        return false;
    const uint32_t headerSize = ReadBE32(pack + 4);
    const uint32_t count = ReadBE32(pack + 8);
    size_t pos = 16;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        bool ended = false;
        while (!ended) {
            if (pos + 4 > size) {
                entries.clear();
                return false;
            }
            for (size_t k = 0; k < 4; ++k) {
                const uint8_t c = pack[pos + k];
                if (c == 0)
                    ended = true;
                if (!ended)
                    name.push_back(static_cast<char>(c));
            }
            pos += 4;
        }
        if (pos + 8 > size) {
            entries.clear();
            return false;
        }
        const uint32_t length = ReadBE32(pack + pos);
        const uint32_t offset = ReadBE32(pack + pos + 4);
        pos += 8;
        // The sum is made in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits
        // and pass the check.
        if (uint64_t{offset} + length > size) {
            entries.clear();
            return false;
        }
        entries[name] = PackEntry{offset, length};
    }
    // The directory must end exactly where the header says, or the count and the entries do not
    // agree.
    if (pos != headerSize) {
        entries.clear();
        return false;
    }
    return true;
}

bool CGUIResourceFileHandler::SetResourceData(const void* pack, size_t size)
{
    // Parsing happens before the lock is taken. A bad pack gives an empty map, so it still
    // replaces the previous pack and leaves no packed resources.
    std::map<std::string, PackEntry> parsed;
    const bool ok = ParsePack(pack, size, parsed);
    std::map<std::string, Block> entries;
    for (const auto& [name, entry] : parsed)
        entries[name] = Block{static_cast<const uint8_t*>(pack) + entry.offset, entry.length};
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    store.pack = std::move(entries);
    return ok;
}

void CGUIResourceFileHandler::AddMemoryResource(const std::string& name, std::vector<uint8_t> data)
{
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    store.added[name] = std::move(data);
}

void CGUIResourceFileHandler::ClearMemoryResources()
{
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    store.pack.clear();
    store.added.clear();
}

bool CGUIResourceFileHandler::ReadMemory(const std::string& name, std::vector<uint8_t>& data)
{
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    // An added resource hides a packed one of the same name.
    if (auto it = store.added.find(name); it != store.added.end()) {
        data = it->second;
        return true;
    }
    if (auto it = store.pack.find(name); it != store.pack.end()) {
        data.assign(it->second.data, it->second.data + it->second.size);
        return true;
    }
    return false;
}

bool CGUIResourceFileHandler::Read(const std::string& name, std::vector<uint8_t>& data,
                                   uint64_t maxBytes)
{
    if (name.empty())
        return false;
    if (ReadMemory(name, data))
        return true;
    // A name with directories also matches a resource stored under its bare file name:
    // "images/a.png" finds "a.png".
    const std::string fileName = std::filesystem::path(name).filename().string();
    if (fileName != name && !fileName.empty() && ReadMemory(fileName, data))
        return true;

    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error))
        return false;
    // The size is checked before the buffer is resized, so a huge file costs no memory.
    const auto size = std::filesystem::file_size(name, error);
    if (error || size > maxBytes)
        return false;
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    data.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken gives a short read and counts as a failure.
    return static_cast<uint64_t>(in.gcount()) == size;
}
