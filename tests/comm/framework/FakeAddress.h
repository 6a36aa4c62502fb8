// A Modbus-like tag address for the framework tests: memory area, unit, device, word and bit.
#pragma once

#include <cstdint>
#include <ostream>

namespace Halyard::Test {

struct FakeAddress
{
    enum Area : uint8_t
    {
        Coil,
        DiscreteInput,
        InputRegister,
        HoldingRegister,
    };

    Area area = HoldingRegister;
    uint16_t word = 0;
    uint16_t bit = 0;
    uint8_t unit = 1;
    uint8_t ip3 = 0;

    Area GetMemoryType() const { return area; }
    uint8_t GetUnitId() const { return unit; }
    uint8_t GetRemoteIp3() const { return ip3; }
    uint16_t GetWordIdx() const { return word; }
    uint16_t GetBitIdx() const { return bit; }
    // FakeClient counts in single positions for these areas (word 10, bit 3 is position 13) and in
    // 16-bit registers for the others.
    bool IsBitArea() const { return area == Coil || area == DiscreteInput; }

    // Unit and device are left out, so addresses that differ only in those print the same text.
    static std::ostream& Print(std::ostream& out, const FakeAddress& address)
    {
        // Indexed by the enum value, so the names must keep the order of Area, and a new area
        // needs its name here.
        static const char* const names[] = {"Coil", "DiscreteInput", "InputRegister",
                                            "HoldingRegister"};
        return out << "MemoryType=" << names[address.area] << ", WordIdx=" << address.word
                   << ", BitIdx=" << address.bit;
    }
};

} // namespace Halyard::Test
