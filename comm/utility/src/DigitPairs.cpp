#include "util/DigitPairs.h"

#include <cstring>
#include <type_traits>

namespace Tiller::Utility::DigitPairs {

namespace {

constexpr char Pairs[] = "00010203040506070809"
                         "10111213141516171819"
                         "20212223242526272829"
                         "30313233343536373839"
                         "40414243444546474849"
                         "50515253545556575859"
                         "60616263646566676869"
                         "70717273747576777879"
                         "80818283848586878889"
                         "90919293949596979899";

// Enough for the 20 digits of 2^64 - 1 and a sign.
constexpr std::size_t MaxChars = 21;

template <typename T>
void Write(T value, std::string& output, std::size_t position, std::size_t width, bool keepSize)
{
    using Unsigned = std::make_unsigned_t<T>;
    char chars[MaxChars];
    char* begin = chars + MaxChars;

    bool negative = false;
    uint64_t rest = static_cast<Unsigned>(value);
    if constexpr (std::is_signed_v<T>) {
        if (value < 0) {
            negative = true;
            // Unsigned negation also holds the most negative value.
            rest = static_cast<Unsigned>(Unsigned{0} - static_cast<Unsigned>(value));
        }
    }
    while (rest >= 100) {
        const std::size_t pair = static_cast<std::size_t>(rest % 100) * 2;
        rest /= 100;
        begin -= 2;
        begin[0] = Pairs[pair];
        begin[1] = Pairs[pair + 1];
    }
    if (rest >= 10) {
        begin -= 2;
        begin[0] = Pairs[rest * 2];
        begin[1] = Pairs[rest * 2 + 1];
    } else {
        *--begin = static_cast<char>('0' + rest);
    }
    if (negative) {
        *--begin = '-';
    }

    const std::size_t count = static_cast<std::size_t>(chars + MaxChars - begin);
    if (!keepSize) {
        output.resize(count);
    }
    const std::size_t start = (width >= count) ? position + width - count : position;
    if (output.size() < start + count) {
        output.resize(start + count);
    }
    std::memcpy(output.data() + start, begin, count);
}

template <typename T>
std::string Format(T value, std::size_t position, std::size_t width, bool keepSize)
{
    std::string text;
    Write(value, text, position, width, keepSize);
    return text;
}

} // namespace

#define TILLER_DEFINE_WRITER(name, type)                                                           \
    void name(type value, std::string& output, std::size_t position, std::size_t width,            \
              bool keepSize)                                                                       \
    {                                                                                              \
        Write(value, output, position, width, keepSize);                                           \
    }
TILLER_DEFINE_WRITER(WriteInt8, int8_t)
TILLER_DEFINE_WRITER(WriteUInt8, uint8_t)
TILLER_DEFINE_WRITER(WriteInt16, int16_t)
TILLER_DEFINE_WRITER(WriteUInt16, uint16_t)
TILLER_DEFINE_WRITER(WriteInt32, int32_t)
TILLER_DEFINE_WRITER(WriteUInt64, uint64_t)
TILLER_DEFINE_WRITER(WriteInt64, int64_t)
#undef TILLER_DEFINE_WRITER

std::string FormatUInt16(uint16_t value, std::size_t position, std::size_t width, bool keepSize)
{
    return Format(value, position, width, keepSize);
}

std::string FormatInt32(int32_t value, std::size_t position, std::size_t width, bool keepSize)
{
    return Format(value, position, width, keepSize);
}

std::string FormatUInt64(uint64_t value, std::size_t position, std::size_t width, bool keepSize)
{
    return Format(value, position, width, keepSize);
}

std::string FormatInt64(int64_t value, std::size_t position, std::size_t width, bool keepSize)
{
    return Format(value, position, width, keepSize);
}

} // namespace Tiller::Utility::DigitPairs
