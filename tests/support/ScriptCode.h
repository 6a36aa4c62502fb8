// Writes script byte code for tests: instruction headers and little-endian operands.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Halyard::Test {

// Appends bytes to one growing buffer; the writers return the object, so calls chain and their
// order is the byte order. Wider values are all built from U8, low byte first, whatever the host's
// own byte order. The instruction helpers write just a header and at most one 32-bit operand, so
// anything more must be appended by the caller.
class ScriptCode
{
public:
    ScriptCode& Op(std::uint8_t group, std::uint8_t subOp) { return U8(group).U8(subOp); }
    ScriptCode& U8(std::uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    ScriptCode& U16(std::uint16_t value)
    {
        // The first cast keeps the low byte: 0x1234 is written as 34 12.
        return U8(static_cast<std::uint8_t>(value)).U8(static_cast<std::uint8_t>(value >> 8));
    }
    ScriptCode& U32(std::uint32_t value)
    {
        return U16(static_cast<std::uint16_t>(value)).U16(static_cast<std::uint16_t>(value >> 16));
    }
    ScriptCode& Tag(std::uint32_t id) { return U32(id); }
    // Typed constants: 0 unsigned, 1 float, 2 signed, 3 project text id.
    ScriptCode& Unsigned(std::uint32_t value) { return U8(0).U32(value); }
    // Stores the bit pattern, not a converted integer: 1.0f gives 01 00 00 80 3F.
    ScriptCode& Float(float value) { return U8(1).U32(std::bit_cast<std::uint32_t>(value)); }
    ScriptCode& Signed(std::int32_t value) { return U8(2).U32(static_cast<std::uint32_t>(value)); }
    ScriptCode& TextConstant(std::uint32_t textId) { return U8(3).U32(textId); }
    ScriptCode& Block(std::uint8_t type, std::initializer_list<std::uint8_t> bytes)
    {
        // The length counts the payload alone, without type or length field, and has 16 bits, so
        // bytes may hold at most 65535 entries.
        U8(type).U16(static_cast<std::uint16_t>(bytes.size()));
        m_Bytes.insert(m_Bytes.end(), bytes);
        return *this;
    }

    // Common instructions.
    ScriptCode& End() { return Op(0, 1); }
    ScriptCode& Jump(std::uint32_t offset) { return Op(0, 2).U32(offset); }
    ScriptCode& Evaluate(std::uint32_t target) { return Op(0, 3).Tag(target); }
    ScriptCode& SkipIf(std::uint32_t tag) { return Op(1, 0).Tag(tag); }
    ScriptCode& SetConstant(std::uint32_t tag) { return Op(2, 0).Tag(tag); }
    ScriptCode& Increment(std::uint32_t tag) { return Op(2, 2).Tag(tag); }

    std::uint32_t Size() const { return static_cast<std::uint32_t>(m_Bytes.size()); }
    const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }
    operator std::vector<std::uint8_t>() const { return m_Bytes; }

private:
    std::vector<std::uint8_t> m_Bytes;
};

} // namespace Halyard::Test
