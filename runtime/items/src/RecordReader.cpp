/*
 * Reads a record's bytes in sequence, moving m_Position only after a whole read, and decodes
 * little-endian numbers.
 */
#include "RecordReader.h"

namespace Items {

bool RecordReader::Read(void* destination, size_t size)
{
    if (size > m_FileEnd - std::min(m_Position, m_FileEnd))
        return false;
    size_t count = 0;
    if (!m_Stream.Read(destination, size, &count) || count != size)
        return false;
    m_Position += size;
    return true;
}

bool RecordReader::Body(RawBody& body, size_t size)
{
    // Checked before resizing, so a length from the file cannot ask for more memory than the file
    // has bytes left.
    if (size > m_FileEnd - std::min(m_Position, m_FileEnd))
        return false;
    body.resize(size);
    return size == 0 || Read(body.data(), size);
}

// Dividing avoids an overflowing product: with 10 bytes left and size 4, count 2 fits and 3 does
// not.
bool RecordReader::FitsRecord(uint64_t count, uint64_t size) const
{
    const uint64_t left = m_RecordEnd - std::min(m_Position, m_RecordEnd);
    return size == 0 || count <= left / size;
}

uint16_t Get16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t Get32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
           (uint32_t{bytes[3]} << 24);
}

} // namespace Items
