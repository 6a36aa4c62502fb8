// The concrete data objects: a value of one of the fourteen tag types and the lock that guards it.
#pragma once

#include <datamodel/DataAbs.h>
#include <datamodel/DataFwd.h>
#include <datamodel/Duration.h>
#include <datamodel/String.h>
#include <datamodel/VisitorAbs.h>
#include <datamodel/export.h>

#include <platform/CriticalSection.h>

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

namespace DataModel {

namespace detail {

template <typename T>
inline constexpr int TypeCode = -1;
template <> inline constexpr int TypeCode<bool> = 2;
template <> inline constexpr int TypeCode<signed char> = 3;
template <> inline constexpr int TypeCode<short> = 4;
template <> inline constexpr int TypeCode<int> = 5;
template <> inline constexpr int TypeCode<std::int64_t> = 6;
template <> inline constexpr int TypeCode<unsigned char> = 7;
template <> inline constexpr int TypeCode<unsigned short> = 8;
template <> inline constexpr int TypeCode<unsigned int> = 9;
template <> inline constexpr int TypeCode<std::uint64_t> = 10;
template <> inline constexpr int TypeCode<float> = 11;
template <> inline constexpr int TypeCode<double> = 12;
template <> inline constexpr int TypeCode<String> = 13;
template <> inline constexpr int TypeCode<Duration> = 14;
// Not a tag type of the runtime; a word array travels as 16 bits per element.
template <> inline constexpr int TypeCode<std::vector<unsigned short>> = 15;

template <typename T>
    requires std::is_arithmetic_v<T>
BitSize GetBufferSize(const T&)
{
    return std::is_same_v<T, bool> ? 1 : static_cast<BitSize>(8 * sizeof(T));
}

inline BitSize GetBufferSize(const std::vector<unsigned short>& words)
{
    return static_cast<BitSize>(16 * words.size());
}

}  // namespace detail

// Shared between the runtime's threads and a driver's thread: whoever touches the value holds
// GetLock() for the duration of the access. Accept is exported by KC.datamodel and adds no lock.
template <typename T, typename Enable>
class KC_DATAMODEL_EXPORT Data : public DataAbs
{
    static_assert(std::is_void_v<Enable>);
    static_assert(detail::TypeCode<T> >= 0, "not a data model type");

public:
    using ValueType = T;

    Data() : m_Value() {}
    explicit Data(const T& value) : m_Value(value) {}
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    int GetType() const override { return detail::TypeCode<T>; }
    BitSize GetBufferSize() const override
    {
        std::lock_guard guard(m_Lock);
        return detail::GetBufferSize(m_Value);
    }
    void Accept(VisitorAbs& visitor) const override;
    void Accept(VisitorAbs& visitor) override;

    Platform::CriticalSection& GetLock() const { return m_Lock; }
    // Unguarded access; the caller holds GetLock().
    T& Value() { return m_Value; }
    const T& Value() const { return m_Value; }

    // Guarded copies in and out. Storing into a string keeps the target's description.
    T GetValue() const
    {
        std::lock_guard guard(m_Lock);
        return m_Value;
    }
    void SetValue(const T& value)
    {
        std::lock_guard guard(m_Lock);
        m_Value = value;
    }

private:
    T m_Value;
    mutable Platform::CriticalSection m_Lock;
};

}  // namespace DataModel
