// The Modbus address of one tag: memory type, station, unit and position, parsed from its bag.
#pragma once

#include <modbus/BadTagAddressCast.h>

#include <any>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

namespace kc::Driver::Modbus {

namespace MemoryType {
enum Type : uint8_t
{
    Invalid = 0,
    HoldingRegister = 1,
    InputRegister = 2,
    Coil = 3,
    DiscreteInput = 4,
};

// 'R' 1, 'W' 2, 'M' 3, 'X' 4; any other letter 0.
Type FromLetter(char letter);
// The letter of a code; '\0' for every code outside 1 to 4.
char ToLetter(uint8_t code);
// "HoldingRegister", ...; "Invalid" for every code outside 1 to 4.
const char* Name(uint8_t code);
// Holding and input registers: quantities count 16-bit registers, not bits.
inline bool IsRegister(uint8_t code)
{
    return code == HoldingRegister || code == InputRegister;
}
} // namespace MemoryType

struct TagAddress
{
    uint16_t WordIdx = 0;
    uint16_t BitIdx = 0;
    uint8_t MemoryType = MemoryType::Invalid;
    uint8_t RemoteIP3 = 0;
    uint8_t UnitId = 0;

    // The bag is any sequence of (key, std::any) pairs sorted by key byte by byte; a key that is
    // absent or holds another type than its own fails. Throws bad_tag_address_cast naming the
    // first key that fails, in the order Type, RemoteIP3, UnitID, WordIdx, BitIdx.
    template <class Bag> static TagAddress Parse(const Bag& bag);

    // MemoryType=HoldingRegister, RemoteIP3=0x5, UnitID=0x1, WordIdx=100, BitIdx=0
    static std::ostream& Print(std::ostream& stream, const TagAddress& address);
};

namespace detail {

inline const char* KeyText(const char* key)
{
    return key;
}
inline const char* KeyText(const std::string& key)
{
    return key.c_str();
}

template <class T, class Bag> T Lookup(const Bag& bag, const char* key)
{
    auto first = bag.begin();
    auto count = static_cast<long>(bag.end() - first);
    while (count > 0) {
        const long half = count / 2;
        auto middle = first + half;
        const int order = std::strcmp(KeyText(middle->first), key);
        if (order == 0) {
            if (const T* value = std::any_cast<T>(&middle->second)) {
                return *value;
            }
            break;
        }
        if (order < 0) {
            first = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    throw kc::Core::TagAddress::bad_tag_address_cast(std::string("Cannot find value id '") + key +
                                                     "'");
}

} // namespace detail

template <class Bag> TagAddress TagAddress::Parse(const Bag& bag)
{
    TagAddress address;
    address.MemoryType = MemoryType::FromLetter(detail::Lookup<char>(bag, "Type"));
    address.RemoteIP3 = detail::Lookup<unsigned char>(bag, "RemoteIP3");
    address.UnitId = detail::Lookup<unsigned char>(bag, "UnitID");
    address.WordIdx = detail::Lookup<unsigned short>(bag, "WordIdx");
    address.BitIdx = detail::Lookup<unsigned short>(bag, "BitIdx");
    return address;
}

} // namespace kc::Driver::Modbus
