// Where the kit reads resource files: named blocks held in memory (the built-in resource pack
// and blocks added one by one) before files on disk. Any thread.
#pragma once

#include <kitgfx/export.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class KIT_GFX_EXPORT CGUIResourceFileHandler
{
public:
    // Where one named block of a pack lies, counted from the pack's first byte.
    struct PackEntry
    {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    // Reads the entry table of a resource pack (big-endian: version 1, header size, entry count,
    // total size, then per entry a name padded with zeros to a multiple of four bytes, ending in
    // the first group of four that holds a zero, its length and offset). False, with `entries`
    // empty, when any count, length or offset points outside the pack or the table does not end
    // exactly at the header size.
    static bool ParsePack(const void* pack, size_t size, std::map<std::string, PackEntry>& entries);

    // Takes a resource pack (big-endian: version 1, header size, entry count, total size,
    // then per entry a zero-padded name, length and offset); the memory must outlive its use.
    // An invalid pack is refused (false) and the previous pack is dropped.
    static bool SetResourceData(const void* pack, size_t size);
    // Adds or replaces one named block (copied).
    static void AddMemoryResource(const std::string& name, std::vector<uint8_t> data);
    static void ClearMemoryResources(); // both the pack and the added blocks

    // True when a memory block of that name (exact) exists; its bytes are copied out.
    static bool ReadMemory(const std::string& name, std::vector<uint8_t>& data);
    // Memory block of that name, or of the path's file name, else the file. False when
    // neither exists or the file is larger than `maxBytes`.
    static bool Read(const std::string& name, std::vector<uint8_t>& data,
                     uint64_t maxBytes = 256u * 1024u * 1024u);
};
