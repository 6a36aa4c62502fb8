// The small project tables that the runtime object keeps for its readers: the settings record,
// the pair set, the multi-file images, the array table and the tag display-format references.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Tag {
class Value;
}

// Nine ARGB colours (entries 0 to 8) and six small numbers (entries 9 to 14) that the frame and
// appearance elements of the controls are built from.
using SettingsRecord = std::array<uint32_t, 15>;

// (16-bit number, 8-bit number) pairs; the keyboard of an input type.
using ProjectPairSet = std::set<std::pair<uint16_t, uint8_t>>;

// One image made of several files: its own image id and the values that follow it.
struct MultiFileImage
{
    uint32_t imageId = 0;
    std::vector<uint32_t> values;
};
using MultiFileImageTable = std::vector<MultiFileImage>;

// Arrays by number, in file order: the first element's tag id and the element count.
class ArrayTable
{
public:
    static constexpr uint32_t NoTag = 0xFFFFFFFF;

    struct Entry
    {
        uint32_t firstTagId = NoTag;
        uint16_t count = 0;
    };

    void Add(uint32_t firstTagId, uint16_t count) { m_Entries.push_back({firstTagId, count}); }
    void Clear() { m_Entries.clear(); }
    std::size_t Size() const { return m_Entries.size(); }
    // 0 for a number out of range.
    uint16_t GetElementCount(std::size_t number) const
    {
        return number < m_Entries.size() ? m_Entries[number].count : 0;
    }
    // NoTag for a number out of range.
    uint32_t GetFirstTagId(std::size_t number) const
    {
        return number < m_Entries.size() ? m_Entries[number].firstTagId : NoTag;
    }

private:
    std::vector<Entry> m_Entries;
};

// A tag's display format: index into the value formats (0xFFFF none) and its variant.
struct TagFormatRef
{
    uint16_t formatIndex = 0xFFFF;
    uint8_t variant = 0;
};
using TagRefTable = std::map<const Tag::Value*, TagFormatRef>;
