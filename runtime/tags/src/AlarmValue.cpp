/*
 * Implements a boolean tag that carries alarm attributes beside its observed state, with copying,
 * visitor dispatch and printing as 1 or 0.
 */
#include <tags/AlarmValue.h>
#include <tags/ValueVisitor.h>

#include <ostream>

namespace Tag {

AlarmValue::AlarmValue(bool initial) : m_Data(std::make_unique<ObservedData<bool>>(initial)) {}

// The copy starts from the current state in a data object of its own and is marked Internal; the
// caller owns the returned pointer.
Value* AlarmValue::Clone() const
{
    auto* clone = new AlarmValue(Get());
    clone->SetFlag(Internal, true);
    clone->alarmRef = alarmRef;
    clone->alarmParam = alarmParam;
    clone->alarmNumber = alarmNumber;
    clone->alarmOrdinal = alarmOrdinal;
    clone->alarmCode = alarmCode;
    clone->alarmFlag0 = alarmFlag0;
    clone->alarmFlag1 = alarmFlag1;
    clone->alarmFlag2 = alarmFlag2;
    clone->alarmFlag3 = alarmFlag3;
    clone->valueTag = valueTag;
    return clone;
}

void AlarmValue::Accept(ValueVisitor& visitor)
{
    visitor.Visit(*this);
}

void AlarmValue::Print(std::ostream& stream) const
{
    stream << (Get() ? "1" : "0");
}

} // namespace Tag
