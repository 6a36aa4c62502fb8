// Named blocks of a resource pack held in memory: the default pictures and the default font are
// served from it instead of files.
#pragma once

#include <kit/GUIResourceFileHandler.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class ResourcePack
{
public:
    using Range = std::pair<const uint8_t*, const uint8_t*>;

    // The memory must outlive the object; nothing is read before the first Find.
    ResourcePack(const void* pack, size_t size);

    // (begin, end) of the block of exactly that name (case-sensitive); (null, null) when the
    // name is absent or the pack is invalid.
    Range Find(const std::string& name);

private:
    const uint8_t* m_Pack;
    size_t m_Size;
    bool m_Parsed = false;
    std::map<std::string, CGUIResourceFileHandler::PackEntry> m_Entries;
};
