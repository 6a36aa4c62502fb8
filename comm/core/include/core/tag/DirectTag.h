// The registered tag record: one request's worth of PLC data with its value proxies.
#pragma once

#include <core/IOMode.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kc::Adapter::Direct {

// ValueHandle is a shared handle of the tag's value-proxy list; that list is the tag's identity.
template <class AddressT, class ValueHandle> class Tag
{
public:
    using Address = AddressT;
    using AddressPtr = std::shared_ptr<const Address>;
    using Value = ValueHandle;

    Tag() = default;
    // The size is the bit span of the value list at the time the record is made.
    Tag(uint16_t cycleRate, uint32_t ioMode, AddressPtr address, Value value)
        : m_CycleRate(cycleRate), m_Size(value ? value->GetSize() : 0), m_IOMode(ioMode),
          m_Address(std::move(address)), m_Value(std::move(value))
    {}

    uint16_t GetCycleRate() const { return m_CycleRate; }
    int32_t GetSize() const { return m_Size; }
    uint32_t GetIOMode() const { return m_IOMode; }
    const AddressPtr& GetAddress() const { return m_Address; }
    const Value& GetValue() const { return m_Value; }
    // Number of value proxies; 0 without a list.
    std::size_t ValueCount() const { return m_Value ? m_Value->Count() : 0; }

private:
    uint16_t m_CycleRate = 0;
    int32_t m_Size = 0;
    uint32_t m_IOMode = 0;
    AddressPtr m_Address;
    Value m_Value;
};

// Orders records by the ownership of their value lists (not by address or name).
struct IdentityLess
{
    template <class T> bool operator()(const T& a, const T& b) const
    {
        return a.GetValue().owner_before(b.GetValue());
    }
};

inline constexpr auto SameIdentity = [](const auto& a, const auto& b) {
    return !IdentityLess()(a, b) && !IdentityLess()(b, a);
};

// Sorts by identity and keeps one record per tag.
template <class T> void SortUniqueByIdentity(std::vector<T>& tags)
{
    std::sort(tags.begin(), tags.end(), IdentityLess());
    tags.erase(std::unique(tags.begin(), tags.end(), SameIdentity), tags.end());
}

} // namespace kc::Adapter::Direct

namespace kc::Core::detail {

// The block records of one registration, as posted to the scheduler in one message.
template <class TagRecord> using TagContainer = std::vector<TagRecord>;

} // namespace kc::Core::detail
