// Reads one conversion (a switchable list of display formats) of the project's conversion section.
#pragma once

#include <cstdint>
#include <vector>

namespace Project {
class SectionStream;
}

namespace Tag {

// The persisted current position of a switchable conversion (the Configuration's AppState).
class CurrentConversionSourceAbs
{
public:
    virtual ~CurrentConversionSourceAbs() = default;
    virtual uint16_t GetCurrentConversion(uint16_t conversionId) const = 0;
};

struct ConversionDefinition
{
    static constexpr uint16_t NotSwitchable = 0xFFFF;

    std::vector<uint16_t> entries; // format entry numbers
    uint16_t currentPosition = 0;
    uint16_t conversionId = 0;
};

class ConversionReader
{
public:
    ConversionReader(Project::SectionStream& stream, const CurrentConversionSourceAbs& source);

    // At the stream's position: an 8-byte head whose byte 6 is the entry count n, then n 16-bit
    // entry numbers. id is the number of switchable conversions (two or more entries) read
    // before this one. False, with "Wrong file structure (conversions)", when the file ends first.
    bool Read(uint16_t id, ConversionDefinition& conversion);

private:
    Project::SectionStream& m_Stream;
    const CurrentConversionSourceAbs& m_Source;
};

} // namespace Tag
