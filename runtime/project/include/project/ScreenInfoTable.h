// The screen-info table: per index the screen of the help screen and how its help text is shown.
#pragma once

#include <project/ProjectHeader.h>

#include <cstdint>
#include <vector>

namespace Project {

class SectionStream;

// Expanded from a 44-byte record; only the screen id is interpreted here, the other fields go
// unchanged to the help screen.
struct ScreenInfoEntry
{
    uint16_t screenId = 0; // 0xFFFF: none
    uint32_t fieldA = 0;
    uint32_t fieldB = 0;
    uint16_t fieldC = 0;
    uint32_t fontId = 0;
    float x = 0;
    float y = 0;
    uint32_t fieldE = 0;
    uint32_t colour = 0; // ARGB of the help text
    uint8_t fieldG = 0;
    uint8_t fieldH = 0;
    uint8_t fieldI = 0;
    float fieldJ = 0;
    uint32_t fieldK = 0;
    float fieldL = 0;
    float fieldM = 0;
    float fieldN = 0;
    float fieldO = 0;
};

class ScreenInfoTable
{
public:
    static constexpr uint32_t RecordSize = 44;
    static constexpr uint16_t NoScreen = 0xFFFF;

    // Count 0: true and nothing read. A section that does not lie inside the file or cannot be
    // read posts "Wrong file structure (screen info)", leaves the table empty and gives false.
    bool Read(SectionStream& stream, SectionRef section);
    // Null when the index is not below the entry count.
    const ScreenInfoEntry* GetEntry(uint16_t index) const;
    std::size_t Size() const { return m_Entries.size(); }

private:
    std::vector<ScreenInfoEntry> m_Entries;
};

} // namespace Project
