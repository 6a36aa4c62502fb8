// Where the kit reads resource files: named blocks held in memory (the built-in resource pack
// and blocks added one by one) before files on disk. Any thread.
#pragma once

#include <kitgfx/export.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KIT_GFX_EXPORT CGUIResourceFileHandler
{
public:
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
