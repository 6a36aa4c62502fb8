/*
 * Reads the tag rows and the address area names of a project from its stream, at places taken from
 * the project header. Tag rows have no table of offsets: each is followed directly by its element
 * descriptions, if it has them, so they can only be read in sequence from the first. Read failures
 * travel up as false; the two ReadProject functions at the end turn them into a report or an empty
 * list.
 */
#include <plc/TagRowReader.h>

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>

#include <algorithm>
#include <cstring>

namespace Plc {

// Appends to rows. After a failure the rows read before it are still in the vector, so the result
// must be checked before they are used.
bool TagRowReader::ReadAll(std::vector<TagRow>& rows)
{
    if (m_Count == 0) {
        return true;
    }
    // Every row takes at least its 48 bytes: a count that cannot fit is refused before anything
    // is reserved.
    if (!m_Stream.FitsRecords(m_Offset, m_Count, TagRow::Size) || !m_Stream.Seek(m_Offset)) {
        return false;
    }
    rows.reserve(rows.size() + m_Count);
    for (std::uint32_t i = 0; i < m_Count; ++i) {
        if (!ReadRow(rows)) {
            return false;
        }
    }
    return true;
}

bool TagRowReader::ReadRow(std::vector<TagRow>& rows)
{
    TagRow row;
    if (!m_Stream.Read(row.bytes.data(), row.bytes.size())) {
        return false;
    }
    if (row.Marker() != TagRow::PlainMarker) {
        // Set even when the element count is 0, so a row without the plain marker stays distinct
        // from a plain one, whose elements remain unset.
        row.elements.emplace();
        if (!ReadElementDescriptions(row.ElementCount(), *row.elements)) {
            return false;
        }
    }
    // Reached only when the descriptions were read too, so no half-read row gets into the list.
    rows.push_back(std::move(row));
    return true;
}

bool TagRowReader::ReadElementDescriptions(std::uint16_t count,
                                           std::vector<ElementDescription>& elements)
{
    if (count == 0) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    // Starts right behind the row's own bytes, and the next row is read from where this leaves the
    // stream.
    if (!m_Stream.ReadRecords(m_Stream.Position(), count, ElementDescription::Size, bytes)) {
        return false;
    }
    elements.resize(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::memcpy(elements[i].bytes.data(), bytes.data() + i * ElementDescription::Size,
                    ElementDescription::Size);
    }
    return true;
}

namespace {

// One NUL-terminated text from the current position; false when the file ends first.
bool ReadTerminatedText(Project::SectionStream& stream, std::string& text)
{
    char chunk[256];
    while (stream.Remaining() > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, stream.Remaining()));
        // A chunk usually reaches past the end of the text, so its start is kept to work out where
        // the text really ended.
        const std::uint64_t start = stream.Position();
        if (!stream.Read(chunk, n)) {
            return false;
        }
        const char* end = static_cast<const char*>(std::memchr(chunk, '\0', n));
        if (end != nullptr) {
            text.append(chunk, static_cast<std::size_t>(end - chunk));
            // Continues just behind the NUL: a chunk from 1000 with the NUL at index 4 leaves the
            // stream at 1005.
            return stream.Seek(start + static_cast<std::uint64_t>(end - chunk) + 1);
        }
        // No NUL in this chunk: the text goes on in the next one.
        text.append(chunk, n);
    }
    return false;
}

} // namespace

// Only the first and last table entries are read. The names between them are cut out of one block
// at their NULs; the last has no following entry to mark its end, so it is read up to its own NUL.
bool AddressAreaNames::Read(Project::SectionStream& stream, std::uint32_t tableOffset,
                            std::uint8_t count)
{
    m_Names.clear();
    if (count == 0) {
        return true;
    }
    std::uint8_t entry[4];
    if (!stream.ReadAt(tableOffset, entry, sizeof entry)) {
        return false;
    }
    const std::uint32_t first = Project::Le32(entry);
    // For a table at 400 with 3 entries the last is at 408. The sum is formed in 64 bits so that a
    // large offset cannot wrap round.
    if (!stream.ReadAt(static_cast<std::uint64_t>(tableOffset) + 4u * (count - 1u), entry,
                       sizeof entry)) {
        return false;
    }
    const std::uint32_t last = Project::Le32(entry);
    // A block that ends before it starts is damaged: no names rather than a huge read.
    if (last < first) {
        return false;
    }
    m_Names.reserve(count);
    // Equal offsets, as with a single entry, mean there is no block before the last name.
    if (first != last) {
        std::vector<std::uint8_t> block;
        if (!stream.ReadRecords(first, last - first, 1, block)) {
            return false;
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < block.size(); ++i) {
            // Two NULs in a row give an empty name, which keeps the later names at their
            // positions.
            if (block[i] == 0) {
                m_Names.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(start),
                                     block.begin() + static_cast<std::ptrdiff_t>(i));
                start = i + 1;
            }
        }
    }
    std::string name;
    if (!stream.Seek(last) || !ReadTerminatedText(stream, name)) {
        return false;
    }
    m_Names.push_back(std::move(name));
    return true;
}

bool ReadProjectTagRows(Project::SectionStream& stream, const Project::ProjectHeader& header,
                        std::vector<TagRow>& rows)
{
    if (!TagRowReader(stream, header.U32(276), header.U32(272)).ReadAll(rows)) {
        Project::ReportWrongStructure("data cells");
        return false;
    }
    return true;
}

std::vector<std::string> ReadProjectAreaNames(Project::SectionStream& stream,
                                              const Project::ProjectHeader& header)
{
    AddressAreaNames names;
    // Names collected before a failure are dropped; the caller gets the same empty list as for a
    // count of 0.
    if (!names.Read(stream, header.U32(496), header.U8(500))) {
        return {};
    }
    return std::move(names.Names());
}

} // namespace Plc
