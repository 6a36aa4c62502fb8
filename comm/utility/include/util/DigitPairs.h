// Decimal writers without streams or locales, two digits per step, for date/time and value texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tiller::Utility::DigitPairs {

// Every writer puts the decimal text of the value ("-" before a negative one) into output:
// at position when width is 0, else right-aligned in the field of that width that starts at
// position. With keepSize false the output is first resized to the number of characters written,
// so position 0 and width 0 make it exactly the number's text; with keepSize true the rest of the
// output stays (fill a field with '0' first for zero padding).
// Callers keep the field inside the output. Should one not, nothing is written outside it: a
// number wider than its field starts at position, and a field beyond the end grows the output
// with NUL characters.
void WriteInt8(int8_t value, std::string& output, std::size_t position, std::size_t width,
               bool keepSize);
void WriteUInt8(uint8_t value, std::string& output, std::size_t position, std::size_t width,
                bool keepSize);
void WriteInt16(int16_t value, std::string& output, std::size_t position, std::size_t width,
                bool keepSize);
void WriteUInt16(uint16_t value, std::string& output, std::size_t position, std::size_t width,
                 bool keepSize);
void WriteInt32(int32_t value, std::string& output, std::size_t position, std::size_t width,
                bool keepSize);
void WriteUInt64(uint64_t value, std::string& output, std::size_t position, std::size_t width,
                 bool keepSize);
void WriteInt64(int64_t value, std::string& output, std::size_t position, std::size_t width,
                bool keepSize);

// The matching writer applied to a new empty string.
std::string FormatUInt16(uint16_t value, std::size_t position, std::size_t width, bool keepSize);
std::string FormatInt32(int32_t value, std::size_t position, std::size_t width, bool keepSize);
std::string FormatUInt64(uint64_t value, std::size_t position, std::size_t width, bool keepSize);
std::string FormatInt64(int64_t value, std::size_t position, std::size_t width, bool keepSize);

} // namespace Tiller::Utility::DigitPairs
