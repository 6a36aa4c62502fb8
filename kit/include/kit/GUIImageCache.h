// The image cache: loaded images without a user, kept for their next use up to a byte
// budget; the least recently released ones go first when the budget is exceeded.
#pragma once

#include <kitgfx/export.h>

#include <kit/GfxWrap.h>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

class KIT_GFX_EXPORT CGUIImageCache
{
public:
    explicit CGUIImageCache(uint64_t maxBytes = 32u * 1024u * 1024u) : m_MaxBytes(maxBytes) {}

    void SetMaxSize(uint64_t bytes) { m_MaxBytes = bytes; }
    uint64_t GetMaxSize() const { return m_MaxBytes; }
    uint64_t GetUsedSize() const { return m_UsedBytes; }

    // An image lost its last user: keep it (most recent). Returns ids to unload now.
    std::vector<ImageResource_t> Insert(ImageResource_t id, uint64_t bytes);
    // The image is used again (or unloaded): it leaves the cache. False when not held.
    bool Remove(ImageResource_t id);
    bool Contains(ImageResource_t id) const { return m_Index.count(id) != 0; }
    // Ids to unload so that the used size fits the budget; they leave the cache.
    std::vector<ImageResource_t> Trim();
    // Every held id; the cache is empty afterwards.
    std::vector<ImageResource_t> TakeAll();

private:
    struct Entry
    {
        ImageResource_t id;
        uint64_t bytes;
    };
    uint64_t m_MaxBytes;
    uint64_t m_UsedBytes = 0;
    std::list<Entry> m_Order; // front = oldest
    std::unordered_map<ImageResource_t, std::list<Entry>::iterator> m_Index;
};
