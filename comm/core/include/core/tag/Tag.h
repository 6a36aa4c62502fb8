// The registration record of one addressed tag: a value, or an array or structure of parts.
#pragma once

#include <manager/CoreTypes.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace kc::Core::Tag {

// Simple records carry a data object; arrays and structures carry their parts in order. Every
// part has its own address; the driver places the parts after the first itself.
template <class Address, class Data> class Base
{
public:
    enum class Kind
    {
        Simple,
        Array,
        Structure,
    };

    Base(Address address, Data data, uint32_t ioMode, uint16_t cycleRate)
        : m_Kind(Kind::Simple), m_Address(std::move(address)), m_Data(data), m_IOMode(ioMode),
          m_CycleRate(cycleRate)
    {}
    Base(Kind kind, Address address, std::vector<Base> parts)
        : m_Kind(kind), m_Address(std::move(address)), m_Data(), m_Parts(std::move(parts))
    {}

    Kind GetKind() const { return m_Kind; }
    const Address& GetAddress() const { return m_Address; }
    Data GetData() const { return m_Data; }
    uint32_t GetIOMode() const { return m_IOMode; }
    uint16_t GetCycleRate() const { return m_CycleRate; }
    const std::vector<Base>& GetParts() const { return m_Parts; }

private:
    Kind m_Kind;
    Address m_Address;
    Data m_Data;
    uint32_t m_IOMode = 0;
    uint16_t m_CycleRate = 0;
    std::vector<Base> m_Parts;
};

} // namespace kc::Core::Tag
