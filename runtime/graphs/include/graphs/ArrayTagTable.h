// The project's array tags: runs of consecutive tags that the project declares as one array,
// each given by the id of its first element and its element count. The entry's place in the
// table is the array id.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

namespace Graphs {

class ArrayTagTable
{
public:
    static constexpr std::size_t EntrySize = 8;
    static constexpr std::uint32_t NoTag = 0xFFFFFFFF;

    struct Entry
    {
        std::uint32_t firstTag = NoTag;
        std::uint16_t count = 0;
    };

    // Count 0 reads nothing; false on a short read or a failed seek (the table is then empty).
    bool Read(std::istream& stream, std::uint32_t offset, std::uint16_t count);
    // 0 for an id outside the table.
    std::uint16_t GetCount(std::uint32_t arrayId) const;
    // NoTag for an id outside the table.
    std::uint32_t GetFirstTag(std::uint32_t arrayId) const;
    std::size_t Size() const { return m_Entries.size(); }
    void Add(std::uint32_t firstTag, std::uint16_t count)
    {
        m_Entries.push_back({firstTag, count});
    }
    void Clear() { m_Entries.clear(); }

private:
    std::vector<Entry> m_Entries;
};

} // namespace Graphs
