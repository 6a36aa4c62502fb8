// Reads one item record's body from the list stream: every read comes whole or fails, never
// past the file's end, and reads sized by a count from the file also stay inside the record.
#pragma once

#include <items/ItemSettings.h>

#include <services/TextFile.h>

#include <cstddef>
#include <cstdint>

namespace Items {

class RecordReader
{
public:
    RecordReader(Tiller::Utility::TextFile& stream, uint64_t position, uint64_t recordEnd,
                 uint64_t fileEnd)
        : m_Stream(stream), m_Position(position), m_RecordEnd(recordEnd), m_FileEnd(fileEnd)
    {}

    Tiller::Utility::TextFile& Stream() { return m_Stream; }
    uint64_t Position() const { return m_Position; }
    uint64_t RecordEnd() const { return m_RecordEnd; }

    bool Read(void* destination, size_t size);
    bool Body(RawBody& body, size_t size);
    bool Text(TextBlock& block) { return Read(block.data(), block.size()); }
    bool Image(ImageBlock& block) { return Read(block.data(), block.size()); }
    // True when count records of size bytes fit in what is left of the record.
    bool FitsRecord(uint64_t count, uint64_t size) const;

private:
    Tiller::Utility::TextFile& m_Stream;
    uint64_t m_Position;
    uint64_t m_RecordEnd;
    uint64_t m_FileEnd;
};

uint16_t Get16(const uint8_t* bytes);
uint32_t Get32(const uint8_t* bytes);

} // namespace Items
