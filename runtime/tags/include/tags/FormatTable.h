// The project's display formats (scaling, digits, decimals, leading zeros, label) and conversions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tag {

// The text of a project text id in the current language (the runner GUI's text map); empty when
// the id is absent. Installed by the runner GUI once its texts are loaded; an empty function
// removes it, and without one every label is empty. Calls may come from any thread.
using LabelTextLookup = std::function<std::string(std::uint32_t textId)>;
void SetLabelTextLookup(LabelTextLookup lookup);

class FormatEntry
{
public:
    virtual ~FormatEntry() = default;

    std::uint8_t scalingMode = 0; // 0 none, 1 gain then offset, 2 offset then gain
    std::uint8_t digits = 0;
    std::uint8_t decimals = 0;
    std::uint8_t leadingZeros = 0; // bit 0
    std::uint32_t gainNumerator = 1;
    std::uint32_t gainDenominator = 1;
    std::int64_t offset = 0;
    std::uint32_t labelTextId = 0;

    // The text of labelTextId in the current language, through the installed label texts.
    std::string GetLabel() const;

    double ToDisplay(double x, bool raw) const;
    std::int64_t ToDisplay(std::int64_t x, bool raw) const;
    double FromDisplay(double x, bool raw) const;
    std::int64_t FromDisplay(std::int64_t x, bool raw) const;
    std::uint64_t FromDisplayUnsigned(std::uint64_t x, bool raw) const;
    bool HasLeadingZeros() const { return (leadingZeros & 1u) != 0; }
};

// A switchable choice among format entries; every change of the position is handed to the store.
class Conversion
{
public:
    using Store = std::function<void(std::uint16_t id, std::uint16_t position)>;

    Conversion(Store store, std::vector<std::uint16_t> entries, std::uint16_t current,
               std::uint16_t id);

    void SelectNext();
    void Select(std::uint16_t entryNumber);
    std::uint16_t GetCurrent() const { return m_Current; }
    // False when the current position lies outside the list.
    bool GetEntryNumber(std::uint16_t& number) const;

private:
    Store m_Store;
    std::vector<std::uint16_t> m_Entries;
    std::uint16_t m_Current;
    std::uint16_t m_Id;
};

class FormatTable
{
public:
    static constexpr std::uint16_t NoConversion = 0xFFFF;

    // Null for no conversion, an unknown one or a selection outside the entries.
    FormatEntry* GetEntry(std::uint16_t conversionIndex) const;
    bool GetEntryNumber(std::uint16_t conversionIndex, std::uint16_t& number) const;
    void AddEntry(std::unique_ptr<FormatEntry> entry) { m_Entries.push_back(std::move(entry)); }
    void AddConversion(std::unique_ptr<Conversion> conversion)
    {
        m_Conversions.push_back(std::move(conversion));
    }
    Conversion* GetConversion(std::uint16_t index) const
    {
        return index < m_Conversions.size() ? m_Conversions[index].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<Conversion>> m_Conversions;
    std::vector<std::unique_ptr<FormatEntry>> m_Entries;
};

} // namespace Tag
