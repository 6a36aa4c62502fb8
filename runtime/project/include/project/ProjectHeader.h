// The fixed 648-byte head of the binary project file, read in one piece and lent to every reader.
#pragma once

#include <project/HeaderLayout.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Project {

// A section as the header names it; a count of 0 is an empty section whose offset is not used.
struct SectionRef
{
    uint32_t offset = 0;
    uint32_t count = 0;
};

class ProjectHeader
{
public:
    static constexpr std::size_t Size = 648;

    ProjectHeader() { m_Bytes.fill(0); }

    uint8_t* Data() { return m_Bytes.data(); }
    const uint8_t* Data() const { return m_Bytes.data(); }

    // Little-endian numbers at byte offsets of the header; 0 outside it.
    uint8_t U8(std::size_t offset) const;
    uint16_t U16(std::size_t offset) const;
    uint32_t U32(std::size_t offset) const;
    void SetU8(std::size_t offset, uint8_t value);
    void SetU16(std::size_t offset, uint16_t value);
    void SetU32(std::size_t offset, uint32_t value);

    // A setting of the layout table: the number, or 0/1 for a bit field.
    uint32_t Get(const HeaderField& field) const;
    void Set(const HeaderField& field, uint32_t value);

    SectionRef Section(SectionId id) const;
    void SetSection(SectionId id, SectionRef ref);

    uint32_t BuildCount() const { return U32(16); }
    uint32_t CompilerVersion() const { return U32(12); }
    // 0 in the file means the default of 650 ms.
    uint16_t TransitionDuration() const;
    // 1 web daemon without GUI, 2 web daemon with GUI, any other value none.
    uint8_t WebMode() const { return U8(336); }
    uint8_t CommunicationCount() const { return U8(212); }
    uint16_t DisplayWidth() const { return U16(72); }
    uint16_t DisplayHeight() const { return U16(74); }
    uint8_t DefaultAlarmPriority() const { return U8(132); }
    uint8_t DefaultLanguage() const { return U8(357); }
    // The project name: its byte length and where its bytes lie.
    uint16_t ProjectNameLength() const { return U16(228); }
    uint32_t ProjectNameOffset() const { return U32(232); }

private:
    std::array<uint8_t, Size> m_Bytes;
};

} // namespace Project
