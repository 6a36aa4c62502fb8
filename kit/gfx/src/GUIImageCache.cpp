/*
 * Keeps the byte total of cached images within a limit by dropping idle ones, oldest first. Use()
 * takes an image off the idle list, Release() puts it at the end, and both then trim. The ids
 * returned are already forgotten here.
 */
#include <kit/GUIImageCache.h>

std::vector<ImageResource_t> CGUIImageCache::Use(ImageResource_t id, uint64_t bytes)
{
    auto [it, added] = m_Entries.try_emplace(id);
    Entry& entry = it->second;
    if (entry.idle) {
        m_IdleOrder.erase(entry.order);
        entry.idle = false;
    }
    // For a known image, zero bytes means the size is unchanged.
    if (added || bytes != 0) {
        m_UsedBytes = m_UsedBytes - entry.bytes + bytes;
        entry.bytes = bytes;
    }
    return Trim();
}

std::vector<ImageResource_t> CGUIImageCache::Release(ImageResource_t id)
{
    const auto it = m_Entries.find(id);
    if (it == m_Entries.end())
        return {};
    Entry& entry = it->second;
    if (entry.idle)
        m_IdleOrder.erase(entry.order);
    entry.idle = true;
    entry.order = m_IdleOrder.insert(m_IdleOrder.end(), id);
    return Trim();
}

bool CGUIImageCache::Remove(ImageResource_t id)
{
    const auto it = m_Entries.find(id);
    if (it == m_Entries.end())
        return false;
    if (it->second.idle)
        m_IdleOrder.erase(it->second.order);
    m_UsedBytes -= it->second.bytes;
    m_Entries.erase(it);
    return true;
}

bool CGUIImageCache::IsIdle(ImageResource_t id) const
{
    const auto it = m_Entries.find(id);
    return it != m_Entries.end() && it->second.idle;
}

std::vector<ImageResource_t> CGUIImageCache::Trim()
{
    std::vector<ImageResource_t> evicted;
    // Images in use are not dropped, so the total can stay above the limit. With limit 100, total
    // 130 and idle sizes 20 and 25, both go, leaving 85.
    while (m_UsedBytes > m_MaxBytes && !m_IdleOrder.empty()) {
        const ImageResource_t oldest = m_IdleOrder.front();
        Remove(oldest);
        evicted.push_back(oldest);
    }
    return evicted;
}

std::vector<ImageResource_t> CGUIImageCache::TakeIdle()
{
    // A copy, because Remove() erases from m_IdleOrder.
    std::vector<ImageResource_t> idle(m_IdleOrder.begin(), m_IdleOrder.end());
    for (ImageResource_t id : idle)
        Remove(id);
    return idle;
}
