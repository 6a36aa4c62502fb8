#include <project/TagModelSink.h>

#include <app/Runtime.h>
#include <tags/AlarmValue.h>
#include <tags/DurationValue.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueManager.h>

#include <bit>
#include <limits>

namespace Tag {
namespace {

// Calls f with a value of the numeric type of a tag type code; false for other codes.
template <typename F> bool WithNumericType(uint8_t typeCode, F&& f)
{
    switch (typeCode) {
    case 2:
        f(uint8_t{});
        return true;
    case 3:
        f(int8_t{});
        return true;
    case 4:
        f(uint16_t{});
        return true;
    case 5:
        f(int16_t{});
        return true;
    case 6:
        f(uint32_t{});
        return true;
    case 7:
        f(int32_t{});
        return true;
    case 10:
        f(float{});
        return true;
    default:
        return false;
    }
}

// A constant of the file: the number in the low-order bytes, a float as its bits.
template <typename T> T FromSource(uint32_t source)
{
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<float>(source);
    } else {
        return static_cast<T>(source);
    }
}

template <typename T> Value::OwnedPtr NewNumeric(T initial)
{
    return Value::OwnedPtr(new NumericValueImpl<T>(initial));
}

template <typename T> Value::OwnedPtr NewInternal()
{
    Value::OwnedPtr value = NewNumeric<T>(T{});
    value->SetFlag(Value::Internal, true);
    return value;
}

template <typename T> class LimitBinder
{
public:
    LimitBinder(ValueManager& values, NumericValue<T>& value) : m_Values(values), m_Value(value) {}

    void Reset()
    {
        LimitEntries<T>& limits = m_Value.GetLimits();
        limits.maximum.SetConstant(std::numeric_limits<T>::max());
        limits.highLimit.SetConstant(std::numeric_limits<T>::max());
        limits.lowLimit.SetConstant(std::numeric_limits<T>::lowest());
        limits.minimum.SetConstant(std::numeric_limits<T>::lowest());
    }

    void Bind(const NumericPayload& payload)
    {
        LimitEntries<T>& limits = m_Value.GetLimits();
        BindLimit((payload.limitFlags & LimitMaximumIsTag) != 0, limits.maximum, payload.maximum);
        BindLimit((payload.limitFlags & LimitHighIsTag) != 0, limits.highLimit, payload.highLimit);
        BindLimit((payload.limitFlags & LimitLowIsTag) != 0, limits.lowLimit, payload.lowLimit);
        BindLimit((payload.limitFlags & LimitMinimumIsTag) != 0, limits.minimum, payload.minimum);
    }

private:
    void BindLimit(bool isTag, LimitEntry<T>& entry, uint32_t source)
    {
        if (!isTag) {
            entry.SetConstant(FromSource<T>(source));
            return;
        }
        Value* found = m_Values.Find(source);
        if (found == nullptr) {
            Value::OwnedPtr fresh = NewNumeric<T>(T{});
            found = fresh.Get();
            m_Values.SetValue(source, std::move(fresh));
        }
        if (auto* typed = dynamic_cast<NumericValue<T>*>(found);
            typed != nullptr && !found->IsDuration()) {
            entry.Bind(*typed);
        } else {
            entry.SetConstant(ConvertNumber<T>(found->AsDouble()));
        }
    }

    ValueManager& m_Values;
    NumericValue<T>& m_Value;
};

} // namespace

TagModelSink::TagModelSink(ValueManager& values, Runtime& runtime,
                           SystemValueCreatorAbs* systemValues)
    : m_Values(values), m_Runtime(runtime), m_SystemValues(systemValues)
{}

void TagModelSink::InsertBucket(uint32_t count)
{
    m_TagList.reserve(count);
    m_Values.InsertBucket(0, 0, count);
}

void TagModelSink::CountType(uint8_t typeCode, uint32_t tagId)
{
    m_Runtime.SetFirstOfStatus(typeCode, tagId);
    m_Runtime.CountStatus(typeCode);
}

Value::OwnedPtr TagModelSink::CreateValue(const TagDefinition& definition)
{
    Value::OwnedPtr created;
    if (WithNumericType(definition.typeCode, [&](auto zero) {
            created = NewNumeric(FromSource<decltype(zero)>(definition.numeric.initial));
        })) {
        return created;
    }
    switch (definition.type->kind) {
    case TagKind::Bool:
        return NewNumeric<bool>(definition.initialBool);
    case TagKind::Alarm: {
        auto* alarm = new AlarmValue(false);
        created.Reset(alarm);
        alarm->alarmRef = definition.alarm.alarmRef;
        alarm->alarmParam = definition.alarm.alarmParam;
        alarm->alarmNumber = definition.alarm.alarmNumber;
        alarm->alarmOrdinal = static_cast<uint16_t>(definition.alarm.alarmOrdinal);
        alarm->alarmCode = definition.alarm.alarmCode;
        alarm->alarmFlag0 = (definition.alarm.alarmFlags & 0x01) != 0;
        alarm->alarmFlag1 = (definition.alarm.alarmFlags & 0x02) != 0;
        alarm->alarmFlag2 = (definition.alarm.alarmFlags & 0x04) != 0;
        alarm->alarmFlag3 = (definition.alarm.alarmFlags & 0x08) != 0;
        if (definition.alarm.startupReadRef != 0xFFFFFFFF) {
            m_StartupRead.emplace(definition.alarm.startupReadRef, alarm);
        }
        return created;
    }
    case TagKind::String:
        return Value::OwnedPtr(
            new StringValue(definition.string.initialText, definition.string.encoding,
                            definition.string.terminationKind, definition.string.bufferSize));
    case TagKind::Duration:
        return Value::OwnedPtr(new DurationValue(0, 0));
    case TagKind::SystemBool:
    case TagKind::SystemUInt32:
    case TagKind::SystemText:
        if (m_SystemValues == nullptr) {
            return created;
        }
        created = definition.type->kind == TagKind::SystemBool
                      ? m_SystemValues->CreateBool(definition.systemValueId)
                  : definition.type->kind == TagKind::SystemUInt32
                      ? m_SystemValues->CreateUInt32(definition.systemValueId)
                      : m_SystemValues->CreateText(definition.systemValueId);
        if (created) {
            m_Runtime.AddSystemValue(definition.systemValueId & 0xFF, created.Get());
        }
        return created;
    case TagKind::Internal:
        switch (definition.typeCode) {
        case 50:
            return NewInternal<bool>();
        case 51:
            return NewInternal<uint8_t>();
        case 52:
            return NewInternal<uint16_t>();
        case 53:
            return NewInternal<int32_t>();
        default:
            return NewInternal<double>();
        }
    case TagKind::Numeric:
        break;
    }
    return created;
}

void TagModelSink::AddDefinition(const TagDefinition& definition)
{
    if (definition.type == nullptr) {
        return;
    }
    Value::OwnedPtr created = CreateValue(definition);
    Value* value = created.Get();
    if (value == nullptr) {
        return;
    }
    m_Values.SetValue(definition.id, std::move(created));
    value->SetDefinition(
        definition.helpId, definition.nameIndex, (definition.flags & FlagArray) != 0,
        (definition.flags & FlagLogChanges) != 0, (definition.flags & FlagShared) != 0);
    m_TagList.push_back({definition.record, value, value->GetData()});
}

void TagModelSink::ResetLimits(const TagDefinition& definition)
{
    Value* value = m_Values.Find(definition.id);
    WithNumericType(definition.typeCode, [&](auto zero) {
        using T = decltype(zero);
        if (auto* typed = dynamic_cast<NumericValue<T>*>(value)) {
            LimitBinder<T>(m_Values, *typed).Reset();
        }
    });
}

void TagModelSink::BindLimits(const TagDefinition& definition)
{
    Value* value = m_Values.Find(definition.id);
    WithNumericType(definition.typeCode, [&](auto zero) {
        using T = decltype(zero);
        if (auto* typed = dynamic_cast<NumericValue<T>*>(value)) {
            LimitBinder<T>(m_Values, *typed).Bind(definition.numeric);
        }
    });
}

} // namespace Tag
