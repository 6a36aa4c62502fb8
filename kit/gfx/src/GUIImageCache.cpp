#include <kit/GUIImageCache.h>

std::vector<ImageResource_t> CGUIImageCache::Insert(ImageResource_t id, uint64_t bytes)
{
    Remove(id);
    m_Order.push_back(Entry{id, bytes});
    m_Index[id] = std::prev(m_Order.end());
    m_UsedBytes += bytes;
    return Trim();
}

bool CGUIImageCache::Remove(ImageResource_t id)
{
    const auto it = m_Index.find(id);
    if (it == m_Index.end())
        return false;
    m_UsedBytes -= it->second->bytes;
    m_Order.erase(it->second);
    m_Index.erase(it);
    return true;
}

std::vector<ImageResource_t> CGUIImageCache::Trim()
{
    std::vector<ImageResource_t> evicted;
    while (m_UsedBytes > m_MaxBytes && !m_Order.empty()) {
        const Entry oldest = m_Order.front();
        Remove(oldest.id);
        evicted.push_back(oldest.id);
    }
    return evicted;
}

std::vector<ImageResource_t> CGUIImageCache::TakeAll()
{
    std::vector<ImageResource_t> all;
    for (const Entry& entry : m_Order)
        all.push_back(entry.id);
    m_Order.clear();
    m_Index.clear();
    m_UsedBytes = 0;
    return all;
}
