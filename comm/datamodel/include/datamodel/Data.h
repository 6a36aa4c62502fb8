// The concrete data objects: a value of one of the fourteen tag types and the lock that guards it.
#pragma once

#include <datamodel/ChangeObserverAbs.h>
#include <datamodel/DataAbs.h>
#include <datamodel/DataFwd.h>
#include <datamodel/Duration.h>
#include <datamodel/String.h>
#include <datamodel/VisitorAbs.h>
#include <datamodel/export.h>

#include <platform/CriticalSection.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace DataModel {

namespace detail {

template <typename T> inline constexpr int TypeCode = -1;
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
requires std::is_arithmetic_v<T> BitSize GetBufferSize(const T&)
{
    return std::is_same_v<T, bool> ? 1 : static_cast<BitSize>(8 * sizeof(T));
}

inline BitSize GetBufferSize(const std::vector<unsigned short>& words)
{
    return static_cast<BitSize>(16 * words.size());
}

// Whether a store changes the value: texts compare by their text, durations by their
// milliseconds.
template <typename T> bool SameContent(const T& a, const T& b)
{
    return a == b;
}
inline bool SameContent(const String& a, const String& b)
{
    return a.GetText() == b.GetText();
}
inline bool SameContent(const Duration& a, const Duration& b)
{
    return a.GetValue() == b.GetValue();
}

} // namespace detail

// Shared between the runtime's threads and a driver's thread: whoever touches the value holds
// GetLock() for the duration of the access. Accept is exported by KC.datamodel and adds no lock.
// The observers of the value's changes are guarded by the same lock and run under it.
template <typename T, typename Enable> class KC_DATAMODEL_EXPORT Data : public DataAbs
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
    KC_DATAMODEL_EXPORT void Accept(VisitorAbs& visitor) const override;
    KC_DATAMODEL_EXPORT void Accept(VisitorAbs& visitor) override;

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
    // Tells the observers when the content changed.
    void SetValue(const T& value)
    {
        std::lock_guard guard(m_Lock);
        const bool changed = !detail::SameContent(m_Value, value);
        m_Value = value;
        if (changed) {
            NotifyChanged();
        }
    }

    void AttachObserver(const std::shared_ptr<ChangeObserverAbs>& observer) override
    {
        if (observer) {
            std::lock_guard guard(m_Lock);
            m_Observers.push_back({observer, observer.get()});
        }
    }
    void DetachObserver(const ChangeObserverAbs* observer) override
    {
        if (observer != nullptr) {
            std::lock_guard guard(m_Lock);
            std::erase_if(m_Observers,
                          [observer](const Entry& entry) { return entry.key == observer; });
        }
    }
    // By index: an observer may detach itself while it is told, and the next one is still told.
    void NotifyChanged() override
    {
        std::lock_guard guard(m_Lock);
        for (std::size_t i = 0; i < m_Observers.size();) {
            const auto observer = m_Observers[i].observer.lock();
            if (!observer) {
                m_Observers.erase(m_Observers.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            observer->OnChanged(*this);
            if (i < m_Observers.size() && m_Observers[i].key == observer.get()) {
                ++i;
            }
        }
    }

private:
    struct Entry
    {
        std::weak_ptr<ChangeObserverAbs> observer;
        // Identifies the entry for a detach, also after the observer has gone.
        const ChangeObserverAbs* key;
    };

    T m_Value;
    std::vector<Entry> m_Observers;
    mutable Platform::CriticalSection m_Lock;
};

// Accept is defined in Data.cpp and instantiated there for these types, the only ones a Data
// holds (TypeCode above). Its own export mark keeps it visible from the library whatever the
// compiler makes of the class template's mark for an explicit instantiation (clang hides it).
#define KC_DATAMODEL_INSTANTIATED(T)                                                               \
    extern template void Data<T>::Accept(VisitorAbs&) const;                                       \
    extern template void Data<T>::Accept(VisitorAbs&)
KC_DATAMODEL_INSTANTIATED(std::vector<unsigned short>);
KC_DATAMODEL_INSTANTIATED(Duration);
KC_DATAMODEL_INSTANTIATED(String);
KC_DATAMODEL_INSTANTIATED(double);
KC_DATAMODEL_INSTANTIATED(float);
KC_DATAMODEL_INSTANTIATED(std::int64_t);
KC_DATAMODEL_INSTANTIATED(int);
KC_DATAMODEL_INSTANTIATED(short);
KC_DATAMODEL_INSTANTIATED(signed char);
KC_DATAMODEL_INSTANTIATED(std::uint64_t);
KC_DATAMODEL_INSTANTIATED(unsigned int);
KC_DATAMODEL_INSTANTIATED(unsigned short);
KC_DATAMODEL_INSTANTIATED(unsigned char);
KC_DATAMODEL_INSTANTIATED(bool);
#undef KC_DATAMODEL_INSTANTIATED

} // namespace DataModel
