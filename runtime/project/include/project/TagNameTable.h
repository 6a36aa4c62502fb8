// The project's tag name records: element number, name text and parent, for structured tag names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tiller::Utility {
class StringMap;
}

namespace Project {

class SectionStream;

struct TagNameRecord
{
    int32_t elementNumber = 0;
    int32_t textId = -1; // -1: no name
    uint32_t parent = 0; // not below the record count: a top-level record
};

class TagNameTable
{
public:
    static constexpr uint32_t RecordSize = 12;

    // The texts are the project's, borrowed for the table's lifetime.
    explicit TagNameTable(const Tiller::Utility::StringMap& texts) : m_Texts(texts) {}

    // A count of 0 leaves the table as it is; records outside the file fail before any read.
    bool Read(SectionStream& stream, uint32_t offset, uint32_t count);
    void Add(const TagNameRecord& record) { m_Records.push_back(record); }
    std::size_t Size() const { return m_Records.size(); }
    const std::vector<TagNameRecord>& Records() const { return m_Records; }

    // Empty for an index outside the table or a record without a name.
    std::string GetName(uint32_t index) const;
    // The ancestors' names, outermost first, each non-empty one followed by ".". A chain that
    // comes back to a record stops after as many steps as the table has records.
    std::string GetPath(uint32_t index) const;
    // "[element number]" with the flag and an index inside the table, else empty.
    std::string GetIndexSuffix(bool withIndex, uint32_t index) const;
    // Path, name and suffix; empty for the index 0xFFFFFFFF.
    std::string GetDisplayName(uint32_t index, bool withIndex) const;

private:
    const Tiller::Utility::StringMap& m_Texts;
    std::vector<TagNameRecord> m_Records;
};

} // namespace Project
