#include "util/StringMap.h"

#include <utility>

namespace Tiller::Utility {

StringMap::StringMap()
{
    m_Texts.max_load_factor(1.0f);
}

bool StringMap::Insert(uint32_t id, std::string text)
{
    return m_Texts.try_emplace(id, std::move(text)).second;
}

bool StringMap::Set(uint32_t id, std::string text)
{
    const auto it = m_Texts.find(id);
    if (it == m_Texts.end()) {
        return false;
    }
    it->second = std::move(text);
    return true;
}

const std::string& StringMap::Get(uint32_t id) const
{
    static const std::string empty;
    const auto it = m_Texts.find(id);
    return it == m_Texts.end() ? empty : it->second;
}

std::string_view StringMap::GetView(uint32_t id) const
{
    const auto it = m_Texts.find(id);
    if (it == m_Texts.end() || it->second.empty()) {
        return {};
    }
    return it->second;
}

} // namespace Tiller::Utility
