// One argument of a special function: a number and a text; what they mean is the function's
// business.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tag {
class Value;
}

namespace SF {

struct Param
{
    // A text that is not UTF-8 stands in as this.
    static constexpr const char* InvalidText = "<invalid string format>";

    std::uint32_t number = 0;
    std::string text;

    // Type 9 (a 16-bit PLC word) keeps the low 16 bits; every other type the whole value.
    static Param FromValue(std::uint16_t type, std::uint32_t value);
    static Param FromNumberAndText(std::uint32_t number, std::string text);
    // Types 0, 10 and 34 are texts (up to the first zero byte); 26 a 32-bit float kept bit for
    // bit; any other type a little-endian number from the first four bytes, missing bytes 0.
    static Param FromBytes(std::uint8_t type, const std::vector<std::uint8_t>& bytes);

    // The tag whose id is the number; null when the pool has none.
    Tag::Value* GetTag() const;

    bool operator==(const Param&) const = default;
};

} // namespace SF
