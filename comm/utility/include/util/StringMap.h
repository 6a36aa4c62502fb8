// Id-to-text table: the project's texts and file names by their 32-bit ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tiller::Utility {

class StringMap
{
public:
    StringMap();

    // Adds the text unless the id is present: the first text of an id wins.
    bool Insert(uint32_t id, std::string text);
    // Replaces the text of an id that is present; false, and nothing stored, when it is absent.
    bool Set(uint32_t id, std::string text);

    // A process-wide empty text when the id is absent.
    const std::string& Get(uint32_t id) const;
    // Null data and length 0 both when the id is absent and when its text is empty.
    std::string_view GetView(uint32_t id) const;

    std::size_t Size() const { return m_Texts.size(); }
    // Calls f(id, text) for every entry, in no particular order.
    template <typename F> void ForEach(F&& f) const
    {
        for (const auto& [id, text] : m_Texts) {
            f(id, text);
        }
    }

private:
    std::unordered_map<uint32_t, std::string> m_Texts;
};

} // namespace Tiller::Utility
