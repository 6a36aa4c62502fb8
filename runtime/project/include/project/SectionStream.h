// Reads of the open project file that are checked against the file's size before anything is
// reserved or read, and the loader's message for a section that does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tiller::Utility {
class TextFile;
}

namespace Project {

class SectionStream
{
public:
    // The file's size is taken once; the stream is borrowed.
    explicit SectionStream(Tiller::Utility::TextFile& file);

    uint64_t FileSize() const { return m_Size; }
    // The borrowed file, for readers that take the file itself.
    Tiller::Utility::TextFile& File() const { return m_File; }
    uint64_t Position() const { return m_Position; }

    // True when length bytes from offset lie inside the file (no overflow).
    bool Fits(uint64_t offset, uint64_t length) const;
    // True when count records of recordSize bytes from offset lie inside the file.
    bool FitsRecords(uint64_t offset, uint64_t count, uint64_t recordSize) const;
    // The bytes left after the current position.
    uint64_t Remaining() const { return m_Position <= m_Size ? m_Size - m_Position : 0; }

    // Positions the stream; false when the offset lies beyond the file (the end itself is
    // allowed, so an empty read there succeeds).
    bool Seek(uint64_t offset);
    // Exactly n bytes from the current position, or false with nothing promised about the
    // destination; n beyond the rest of the file fails before anything is read.
    bool Read(void* destination, std::size_t n);
    bool ReadAt(uint64_t offset, void* destination, std::size_t n);
    // count records of recordSize bytes from offset in one read; false, before anything is
    // reserved, when they do not lie inside the file.
    bool ReadRecords(uint64_t offset, uint64_t count, uint64_t recordSize,
                     std::vector<uint8_t>& bytes);

private:
    Tiller::Utility::TextFile& m_File;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};

// System message 1 "Wrong file structure (<section>)" with the continue action: the operator
// sees it and the caller reports the section as failed.
void ReportWrongStructure(const std::string& section);

// Little-endian fields of a record in memory.
inline uint16_t Le16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t Le32(const uint8_t* bytes)
{
    return Le16(bytes) | (static_cast<uint32_t>(Le16(bytes + 2)) << 16);
}

} // namespace Project
