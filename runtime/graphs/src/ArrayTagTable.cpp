/*
 * Loads a table of array entries from a stream and answers lookups by array id, which is simply
 * the entry's index. An id outside the table gives a count of 0 and NoTag, and so does every id
 * after a failed Read, because the old entries are dropped first.
 */
#include <graphs/ArrayTagTable.h>

namespace Graphs {

bool ArrayTagTable::Read(std::istream& stream, std::uint32_t offset, std::uint16_t count)
{
    m_Entries.clear();
    if (count == 0) {
        return true;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * EntrySize);
    // A stream left at its end or failed by an earlier read would refuse the seek.
    stream.clear();
    stream.seekg(offset);
    if (!stream || !stream.read(reinterpret_cast<char*>(bytes.data()),
                                static_cast<std::streamsize>(bytes.size()))) {
        return false;
    }
    m_Entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes.data() + i * EntrySize;
        // Low byte first, whatever the machine's order: the bytes 10 27 00 00 03 00 (hex) give
        // first tag 10000 and count 3.
        m_Entries[i].firstTag =
            static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        m_Entries[i].count = static_cast<std::uint16_t>(static_cast<unsigned>(p[4]) |
                                                        static_cast<unsigned>(p[5]) << 8);
    }
    return true;
}

std::uint16_t ArrayTagTable::GetCount(std::uint32_t arrayId) const
{
    return arrayId < m_Entries.size() ? m_Entries[arrayId].count : 0;
}

std::uint32_t ArrayTagTable::GetFirstTag(std::uint32_t arrayId) const
{
    return arrayId < m_Entries.size() ? m_Entries[arrayId].firstTag : NoTag;
}

} // namespace Graphs
