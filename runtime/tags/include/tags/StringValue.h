// A string tag: UTF-8 text kept in the length that its encoding can store in the PLC buffer.
#pragma once

#include <tags/ObservedData.h>
#include <tags/Value.h>

#include <datamodel/String.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Tag {

// Unlike the numeric setters, SetText returns false when the text did not change, and also when
// the text cannot be converted into the string's encoding (the value then stays unchanged).
class StringValue : public Value
{
public:
    StringValue(std::uint16_t size, int encoding);
    StringValue(const std::string& text, std::uint16_t size);
    StringValue(const std::string& text, int encoding, int termination, std::uint16_t size);
    ~StringValue() override = default;

    Value* Clone() const override;
    std::uint32_t GetSize() const override { return m_Size; }
    bool IsString() const override { return true; }
    bool AssignTo(Value& target) const override;
    int GetDataType() const override { return TypeString; }
    bool Set(const std::string& text) override { return SetText(text); }
    using Value::Set;
    std::string ToText() const override { return GetText(); }
    void ResetToInitial() override;
    const DataModel::DataAbs* GetData() const override { return m_Data.get(); }
    DataModel::DataAbs* GetData() override { return m_Data.get(); }
    void Accept(ValueVisitor& visitor) override;
    void Print(std::ostream& stream) const override;

    std::string GetText() const;
    int GetEncoding() const;
    bool SetText(const std::string& text);
    ObservedData<DataModel::String>& GetObservedData() { return *m_Data; }

    // The text cut to what the encoding stores in size bytes; false when it cannot be converted.
    static bool FitText(const std::string& text, int encoding, std::size_t size,
                        std::string& fitted);

private:
    std::unique_ptr<ObservedData<DataModel::String>> m_Data;
    std::uint16_t m_Size;
};

} // namespace Tag
