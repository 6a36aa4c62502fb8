// Turns a value into display text by its display kind and format entry, and entered text back.
#pragma once

#include <tags/FormatTable.h>
#include <tags/Value.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Tag {

// Display kinds: 0 decimal, 1 hexadecimal, 2 octal, 3 binary, 4 BCD, 5 m:ss from seconds,
// 6 and 7 empty, 8 "##:##:##", 9 "##.###", 10 "##:##.###", 11 and 12 "##:##", 13 decimal
// (floating point divided by 10^decimals first).
class ValueFormatter
{
public:
    ValueFormatter(Value::OwnedPtr value, std::uint8_t kind, const FormatTable* table = nullptr,
                   std::uint16_t conversionIndex = FormatTable::NoConversion,
                   std::uint8_t labelPosition = 0);
    ValueFormatter(std::shared_ptr<Value> value, std::uint8_t kind, const FormatTable* table,
                   std::uint16_t conversionIndex, std::uint8_t labelPosition);
    virtual ~ValueFormatter() = default;
    ValueFormatter(ValueFormatter&&) noexcept = default;
    ValueFormatter& operator=(ValueFormatter&&) noexcept = default;

    const std::string& GetText(bool unmasked = false);
    std::string GetTextCopy() { return GetText(false); }
    std::string GetTextWithLabel();
    // A refused text leaves the value unchanged; GetError then says why.
    bool SetFromText(const std::string& text);
    // Parses as SetFromText would and writes the number that would be assigned into out.
    bool SetFromTextInto(const std::string& text, std::string& out);
    const std::string& GetError() const { return m_Error; }
    std::string GetLabel() const;
    std::uint8_t GetDecimals() const;
    const FormatEntry* GetEntry() const;
    bool SelectionChanged() const;
    std::unique_ptr<ValueFormatter> Clone() const;
    bool AssignFrom(const ValueFormatter& other);
    Value* GetValue() const { return m_Value ? m_Value.Get() : m_SharedValue.get(); }
    std::uint8_t GetLabelPosition() const { return m_LabelPosition; }
    void SetLabelPosition(std::uint8_t position) { m_LabelPosition = position; }

    static bool IsTimeKind(std::uint8_t kind) { return kind >= 8 && kind <= 12; }

    bool raw = false;
    bool password = false;

private:
    enum class Parse
    {
        Ok,
        Refused,
    };
    struct Number;

    bool ParseEntered(const std::string& text, Number& number);
    bool Apply(const Number& number, std::string* out);

    Value::OwnedPtr m_Value;
    std::shared_ptr<Value> m_SharedValue;
    const FormatTable* m_Table = nullptr;
    std::uint16_t m_ConversionIndex = FormatTable::NoConversion;
    mutable std::uint16_t m_SelectedEntry = 0xFFFF;
    std::uint8_t m_Kind = 0;
    std::uint8_t m_LabelPosition = 0;
    std::string m_Text;
    std::string m_Error;
};

// Plain text without a display format.
std::string ValueToText(const Value& value);
bool TextToValue(Value& value, const std::string& text);
// The tag exchange's assignment: strings take the text; numbers are read as a 64-bit integer,
// else as a double. False when the text is no number.
bool AssignTextLexical(Value& value, const std::string& text);

// The representation rules, for callers that format without a value.
std::string FormatInteger(std::int64_t value, std::uint8_t kind, std::uint32_t size,
                          std::uint8_t digits, std::uint8_t decimals, bool leadingZeros, bool raw);
std::string FormatDouble(double value, std::uint8_t kind, std::uint8_t digits,
                         std::uint8_t decimals, bool leadingZeros);

} // namespace Tag
