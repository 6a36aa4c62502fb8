// The image cache: every loaded image that may be kept counts against a byte budget, the ones
// in use as much as the idle ones (images without a user, kept for their next use). Only idle
// images can make room: the least recently released go first when the budget is exceeded.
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
    static constexpr uint64_t kDefaultBytes = 32u * 1024u * 1024u;

    explicit CGUIImageCache(uint64_t maxBytes = kDefaultBytes) : m_MaxBytes(maxBytes) {}

    void SetMaxSize(uint64_t bytes) { m_MaxBytes = bytes; }
    uint64_t GetMaxSize() const { return m_MaxBytes; }
    // Bytes of every held image, in use or idle.
    uint64_t GetUsedSize() const { return m_UsedBytes; }

    // The image is loaded (bytes) or requested again (bytes 0 keeps the size it was held with):
    // it is held in use. Returns idle ids to unload now.
    std::vector<ImageResource_t> Use(ImageResource_t id, uint64_t bytes = 0);
    // An image lost its last user: idle, the most recent. Returns ids to unload now (it may be
    // one of them). An image not held is ignored.
    std::vector<ImageResource_t> Release(ImageResource_t id);
    // The image is unloaded: it leaves the cache. False when not held.
    bool Remove(ImageResource_t id);
    bool Contains(ImageResource_t id) const { return m_Entries.count(id) != 0; }
    bool IsIdle(ImageResource_t id) const;
    // Idle ids to unload so that the used size fits the budget; they leave the cache.
    std::vector<ImageResource_t> Trim();
    // Every idle id; they leave the cache, the images in use stay.
    std::vector<ImageResource_t> TakeIdle();

private:
    struct Entry
    {
        uint64_t bytes = 0;
        bool idle = false;
        std::list<ImageResource_t>::iterator order; // valid while idle
    };
    uint64_t m_MaxBytes;
    uint64_t m_UsedBytes = 0;
    std::list<ImageResource_t> m_IdleOrder; // front = released first
    std::unordered_map<ImageResource_t, Entry> m_Entries;
};
