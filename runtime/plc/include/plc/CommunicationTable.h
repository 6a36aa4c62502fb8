// The read-only view of a load's communications joined with its tag rows, address records and
// address-area names, which the registration, the start-up read and the print-out ask.
#pragma once

#include <plc/CommunicationSet.h>
#include <plc/TagRow.h>

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Runtime;

namespace Plc {

class CommBuilderAbs;

// The three tag rows that the project header names.
struct SpecialTagRows
{
    std::uint32_t statusWords = NoIndex;  // header offset 324
    std::uint32_t controlWords = NoIndex; // header offset 320
    std::uint32_t dateTime = NoIndex;     // header offset 328
};

// Registration modes of a tag on one communication.
namespace IoMode {
constexpr std::uint8_t Read = 1;
constexpr std::uint8_t Write = 2;
constexpr std::uint8_t CyclicRead = 4;
constexpr std::uint8_t CyclicWrite = 8;
} // namespace IoMode

// The range-tested accessors throw std::out_of_range for a bad index.
class CommunicationTable
{
public:
    static constexpr std::uint8_t NoCommunication = 255;
    static constexpr std::uint16_t DefaultLifeTimeCycle = 10;

    // Nothing is copied: the loader keeps every part for as long as the table lives.
    CommunicationTable(const CommunicationSet& set, SpecialTagRows rows,
                       const std::vector<TagRow>& tagRows,
                       const std::vector<AddressRecord>& addresses,
                       const std::vector<std::string>& areaNames);

    Runtime& GetRuntime() const { return m_Set.GetRuntime(); }
    CommBuilderAbs& GetBuilder() const { return m_Set.GetBuilder(); }
    std::uint8_t GetNumCommunications() const { return m_Set.GetCount(); }
    kc::CommunicationProxy GetCommunication(std::uint8_t i) const
    {
        return m_Set.GetCommunication(i);
    }
    bool UsesNumericAddresses(std::uint8_t i) const { return m_Set.UsesNumericAddresses(i); }
    const std::shared_ptr<KCJ::CreatorAbs>& GetCreator(std::uint8_t i) const
    {
        return m_Set.GetCreator(i);
    }
    const std::string& GetProjectString(std::uint32_t id) const
    {
        return m_Set.GetProjectString(id);
    }

    std::uint32_t GetStatusWordsTagRow() const { return m_Rows.statusWords; }
    std::uint32_t GetControlWordsTagRow() const { return m_Rows.controlWords; }
    std::uint32_t GetDateTimeTagRow() const { return m_Rows.dateTime; }

    bool IsValidTag(std::uint32_t row) const { return row != NoIndex && row < m_TagRows.size(); }
    bool IsValidAddress(std::uint32_t index) const
    {
        return index != NoIndex && index < m_Addresses.size();
    }
    const TagRow& GetTagRow(std::uint32_t row) const { return m_TagRows.at(row); }
    std::size_t GetTagRowCount() const { return m_TagRows.size(); }
    std::size_t GetAddressCount() const { return m_Addresses.size(); }
    // std::out_of_range "area index K, the project has N area names" for a k beyond them.
    const std::string& GetAddressAreaName(std::uint8_t k) const;

    // None for a row or record index that names nothing.
    const AddressRecord* FindAddress(std::uint32_t row, std::uint8_t i) const;
    bool IsStructureTag(std::uint32_t row) const { return GetTagRow(row).IsStructure(); }
    bool IsArrayTag(std::uint32_t row) const
    {
        const TagRow& tagRow = GetTagRow(row);
        return !tagRow.IsStructure() && tagRow.ElementCount() != 1;
    }
    bool NeedsAlarmCheck(std::uint8_t kind, std::uint32_t row) const;
    // The lowest communication with an active address of the row; NoCommunication when none.
    std::uint8_t FindFirstCommunication(std::uint32_t row) const;

    // IoMode bits of the row's registration on communication i.
    std::uint8_t GetRegistrationFlags(std::uint32_t row, std::uint8_t i) const;
    // Seconds; the status words use the communication's life-time cycle.
    std::uint16_t GetCycle(std::uint32_t row, std::uint8_t i) const;
    // "LifeTimeCycle" of Comm.ini; a text that is no number up to 65535 gives 10 and posts why,
    // once per communication (the status words and the control words both ask for it).
    std::uint16_t GetLifeTimeCycle(std::uint8_t i) const;

private:
    bool HasActiveAddress(std::uint32_t row, std::uint8_t i) const;

    const CommunicationSet& m_Set;
    SpecialTagRows m_Rows;
    const std::vector<TagRow>& m_TagRows;
    const std::vector<AddressRecord>& m_Addresses;
    const std::vector<std::string>& m_AreaNames;
    mutable std::bitset<256> m_LifeTimeCycleReported;
};

} // namespace Plc
