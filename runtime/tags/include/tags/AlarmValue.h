// The tag of one alarm: a bool alarm bit and the alarm's definition from its project record.
#pragma once

#include <tags/ObservedData.h>
#include <tags/Value.h>

#include <cstdint>
#include <memory>

namespace Tag {

// Every numeric setter stores (x != 0) and returns true, with no limit check and no report.
class AlarmValue final : public Value
{
public:
    explicit AlarmValue(bool initial);
    ~AlarmValue() override = default;

    Value* Clone() const override;
    std::uint32_t GetSize() const override { return 1; }
    bool IsBool() const override { return true; }
    bool AssignTo(Value& target) const override { return target.Set(Get()); }
    int GetDataType() const override { return TypeAlarm; }

    bool Set(double x) override { return Store(x != 0.0); }
    bool Set(float x) override { return Store(x != 0.0f); }
    bool Set(std::uint64_t x) override { return Store(x != 0); }
    bool Set(std::uint32_t x) override { return Store(x != 0); }
    bool Set(std::uint16_t x) override { return Store(x != 0); }
    bool Set(std::uint8_t x) override { return Store(x != 0); }
    bool Set(std::int64_t x) override { return Store(x != 0); }
    bool Set(std::int32_t x) override { return Store(x != 0); }
    bool Set(std::int16_t x) override { return Store(x != 0); }
    bool Set(std::int8_t x) override { return Store(x != 0); }
    bool Set(bool x) override { return Store(x); }
    using Value::Set;

    bool AsBool() const override { return Get(); }
    std::int8_t AsInt8() const override { return Get(); }
    std::int16_t AsInt16() const override { return Get(); }
    std::int32_t AsInt32() const override { return Get(); }
    std::int64_t AsInt64() const override { return Get(); }
    std::uint8_t AsUInt8() const override { return Get(); }
    std::uint16_t AsUInt16() const override { return Get(); }
    std::uint32_t AsUInt32() const override { return Get(); }
    std::uint64_t AsUInt64() const override { return Get(); }
    float AsFloat() const override { return Get() ? 1.0f : 0.0f; }
    double AsDouble() const override { return Get() ? 1.0 : 0.0; }
    std::string ToText() const override { return Get() ? "1" : "0"; }
    const DataModel::DataAbs* GetData() const override { return m_Data.get(); }
    DataModel::DataAbs* GetData() override { return m_Data.get(); }
    void Accept(ValueVisitor& visitor) override;
    void Print(std::ostream& stream) const override;

    bool Get() const { return m_Data->GetValue(); }
    ObservedData<bool>& GetObservedData() { return *m_Data; }
    // A state restored from the alarm history: no write to the PLC that owns the alarm bit.
    void RestoreState(bool active) { m_Data->StoreLocally(active); }

    std::uint32_t alarmRef = 0;
    std::uint32_t alarmParam = 0;
    std::uint32_t alarmNumber = 0;
    std::uint16_t alarmOrdinal = 0;
    std::uint8_t alarmCode = 0;
    bool alarmFlag0 = false;
    bool alarmFlag1 = false;
    bool alarmFlag2 = false;
    bool alarmFlag3 = false;
    // The tag whose value an alarm record captures as its extra value; null when none.
    const Value* valueTag = nullptr;

private:
    bool Store(bool bit)
    {
        if (!MayChange())
            return false;
        m_Data->Store(bit);
        return true;
    }

    std::unique_ptr<ObservedData<bool>> m_Data;
};

} // namespace Tag
