// A span of time in milliseconds that behaves as a signed 64-bit value and keeps its format code.
#pragma once

#include <tags/NumericValue.h>

#include <datamodel/Duration.h>

#include <cstdint>
#include <memory>

namespace Tag {

class DurationValue final : public NumericValue<std::int64_t>
{
public:
    DurationValue(int formatCode, std::int64_t milliseconds);
    ~DurationValue() override = default;

    Value* Clone() const override;
    bool IsDuration() const override { return true; }
    // A duration is never assigned to another value this way.
    bool AssignTo(Value&) const override { return false; }
    void Print(std::ostream& stream) const override;

    // Replaces the milliseconds and keeps the format code.
    bool StoreRaw(const std::int64_t& milliseconds) override;
    std::int64_t LoadRaw() const override;
    std::int64_t GetInitial() const override { return m_Initial; }
    const DataModel::DataAbs* GetData() const override { return m_Data.get(); }
    DataModel::DataAbs* GetData() override { return m_Data.get(); }
    ObservedData<DataModel::Duration>& GetObservedData() { return *m_Data; }
    int GetFormatCode() const;

private:
    std::unique_ptr<ObservedData<DataModel::Duration>> m_Data;
    std::int64_t m_Initial;
};

} // namespace Tag
