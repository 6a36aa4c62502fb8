#include <runner/ResourcePack.h>

ResourcePack::ResourcePack(const void* pack, size_t size)
    : m_Pack(static_cast<const uint8_t*>(pack)), m_Size(size)
{}

ResourcePack::Range ResourcePack::Find(const std::string& name)
{
    if (!m_Parsed) {
        // An invalid pack stays invalid: parse it once and keep the empty table.
        m_Parsed = true;
        CGUIResourceFileHandler::ParsePack(m_Pack, m_Size, m_Entries);
    }
    const auto it = m_Entries.find(name);
    if (it == m_Entries.end())
        return {nullptr, nullptr};
    const uint8_t* begin = m_Pack + it->second.offset;
    return {begin, begin + it->second.length};
}
