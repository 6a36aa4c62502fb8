/*
 * Wraps a file with a known size and a tracked position, so that a read outside the file is
 * refused before any byte is fetched. ReadRecords and ReadAt check the range, seek and then call
 * Read, which checks again from the tracked position.
 */
#include "project/SectionStream.h"

#include <services/SystemMessages.h>
#include <services/TextFile.h>

namespace Project {

SectionStream::SectionStream(Tiller::Utility::TextFile& file) : m_File(file)
{
    if (!m_File.GetSize(m_Size)) {
        // With size 0 every read of at least one byte fails.
        m_Size = 0;
    }
}

bool SectionStream::Fits(uint64_t offset, uint64_t length) const
{
    // Subtracting instead of adding keeps the test from wrapping: with size 100, offset 90 and
    // length 20, it compares 20 with 10 and fails.
    return offset <= m_Size && length <= m_Size - offset;
}

bool SectionStream::FitsRecords(uint64_t offset, uint64_t count, uint64_t recordSize) const
{
    // The division bounds the count first, so count * recordSize below cannot wrap.
    if (recordSize != 0 && count > m_Size / recordSize) {
        return false;
    }
    return Fits(offset, count * recordSize);
}

bool SectionStream::Seek(uint64_t offset)
{
    if (offset > m_Size) {
        return false;
    }
    // The file refuses a position at its end; nothing can be read there anyway.
    if (offset < m_Size && !m_File.Seek(static_cast<uint32_t>(offset))) {
        return false;
    }
    m_Position = offset;
    return true;
}

bool SectionStream::Read(void* destination, std::size_t n)
{
    if (n == 0) {
        return true;
    }
    if (!Fits(m_Position, n)) {
        return false;
    }
    std::size_t count = 0;
    const bool read = m_File.Read(destination, n, &count);
    // Advanced even on a short read, to keep the position in step with the file.
    m_Position += count;
    return read && count == n;
}

bool SectionStream::ReadAt(uint64_t offset, void* destination, std::size_t n)
{
    return Fits(offset, n) && Seek(offset) && Read(destination, n);
}

bool SectionStream::ReadRecords(uint64_t offset, uint64_t count, uint64_t recordSize,
                                std::vector<uint8_t>& bytes)
{
    if (!FitsRecords(offset, count, recordSize)) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(count * recordSize));
    return ReadAt(offset, bytes.data(), bytes.size());
}

void ReportWrongStructure(const std::string& section)
{
    SystemMessage::PostError("Wrong file structure (" + section + ")",
                             SystemMessage::Action::Continue);
}

} // namespace Project
