/*
 * Keeps a duration as milliseconds plus a format code in one observed data object. Raw reads and
 * writes deal in the milliseconds alone, while the format code stays with the data.
 */
#include <tags/DurationValue.h>

#include <ostream>

namespace Tag {

DurationValue::DurationValue(int formatCode, std::int64_t milliseconds)
    : m_Data(std::make_unique<ObservedData<DataModel::Duration>>(
          DataModel::Duration(formatCode, milliseconds))),
      m_Initial(milliseconds)
{}

Value* DurationValue::Clone() const
{
    // One read supplies both parts, so format and milliseconds belong together; the current time
    // also becomes the clone's initial value.
    const DataModel::Duration current = m_Data->GetValue();
    auto* clone = new DurationValue(current.GetFormat(), current.GetValue());
    clone->SetFlag(Internal, true);
    return clone;
}

void DurationValue::Print(std::ostream& stream) const
{
    stream << LoadRaw() << " ms";
}

bool DurationValue::StoreRaw(const std::int64_t& milliseconds)
{
    // Starts from the stored duration because a new one would lose the format code.
    DataModel::Duration duration = m_Data->GetValue();
    duration.SetValue(milliseconds);
    return m_Data->Store(duration);
}

std::int64_t DurationValue::LoadRaw() const
{
    return m_Data->GetValue().GetValue();
}

int DurationValue::GetFormatCode() const
{
    return m_Data->GetValue().GetFormat();
}

} // namespace Tag
