/*
 * Reads one conversion from the stream's current position: an 8-byte head whose byte 6 gives the
 * number of entries, then that many 16-bit values, so a record with n = 3 takes 14 bytes. Nothing
 * is sought here, so the caller places the stream first.
 */
#include "project/ConversionReader.h"

#include "project/SectionStream.h"

namespace Tag {

ConversionReader::ConversionReader(Project::SectionStream& stream,
                                   const CurrentConversionSourceAbs& source)
    : m_Stream(stream), m_Source(source)
{}

bool ConversionReader::Read(uint16_t id, ConversionDefinition& conversion)
{
    conversion = ConversionDefinition{};
    uint8_t head[8] = {};
    if (!m_Stream.Read(head, sizeof head)) {
        Project::ReportWrongStructure("conversions");
        return false;
    }
    const uint8_t n = head[6];
    std::vector<uint8_t> bytes(static_cast<std::size_t>(n) * 2);
    if (!m_Stream.Read(bytes.data(), bytes.size())) {
        Project::ReportWrongStructure("conversions");
        return false;
    }
    conversion.entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        conversion.entries.push_back(Project::Le16(bytes.data() + 2 * i));
    }
    // A single entry leaves nothing to switch between. With 0 entries the id is still set, but the
    // source is not asked for a position.
    if (n == 1) {
        conversion.conversionId = ConversionDefinition::NotSwitchable;
    } else {
        conversion.conversionId = id;
        if (n >= 2) {
            conversion.currentPosition = m_Source.GetCurrentConversion(id);
        }
    }
    return true;
}

} // namespace Tag
