// A private tag pool with alarm tags (and value tags) for the alarm history's tests.
#pragma once

#include <tags/AlarmValue.h>
#include <tags/NumericValue.h>
#include <tags/ValueManagerImpl.h>

#include <cstdint>

namespace Halyard::Test {

class AlarmTags
{
public:
    static constexpr std::uint32_t FirstId = 0x20000;
    static constexpr std::uint32_t FirstValueId = 0x30000;

    explicit AlarmTags(std::uint32_t count = 64)
    {
        m_Pool.AddBucket(FirstId, count);
        m_Pool.AddBucket(FirstValueId, count);
        for (std::uint32_t id = 0; id < count; ++id) {
            auto* tag = new Tag::AlarmValue(false);
            tag->alarmOrdinal = static_cast<std::uint16_t>(id);
            tag->alarmNumber = 100 + id;
            tag->alarmRef = 1000 + id;
            m_Pool.SetValue(FirstId + id, Tag::Value::OwnedPtr(tag));
        }
    }

    Tag::AlarmValue& operator[](std::uint32_t id)
    {
        return *static_cast<Tag::AlarmValue*>(m_Pool.Find(FirstId + id));
    }

    // Definition flags A logged, B needs confirmation, C persistent, D value format.
    Tag::AlarmValue& Define(std::uint32_t id, bool confirm, bool persistent,
                            bool valueFormat = false)
    {
        Tag::AlarmValue& tag = (*this)[id];
        tag.alarmFlag0 = true;
        tag.alarmFlag1 = confirm;
        tag.alarmFlag2 = persistent;
        tag.alarmFlag3 = valueFormat;
        return tag;
    }

    // Gives the alarm a value tag of type T with this value.
    template <typename T> Tag::Value& GiveValueTag(std::uint32_t id, T value)
    {
        m_Pool.SetValue(FirstValueId + id, Tag::Value::Create<T>(value));
        Tag::Value* tag = m_Pool.Find(FirstValueId + id);
        (*this)[id].valueTag = tag;
        return *tag;
    }

    Tag::ValueManager* Pool() { return &m_Pool; }

private:
    Tag::ValueManagerImpl m_Pool;
};

} // namespace Halyard::Test
