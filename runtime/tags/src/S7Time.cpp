/*
 * Converts between durations in milliseconds and a 16-bit word with a three-digit BCD count in the
 * low twelve bits and a time base code in the two bits above them. Both directions use the BCD
 * helpers and turn their logic errors into driver exceptions.
 */
#include <tags/S7Time.h>

#include <array>

namespace Tiller::Utility {

BadDecToBcdConversion::BadDecToBcdConversion(const std::string& reason)
    : std::logic_error("Bad DEC -> BCD conversion: " + reason)
{}

BadBcdToDecConversion::BadBcdToDecConversion(const std::string& reason)
    : std::logic_error("Bad BCD -> DEC conversion: " + reason)
{}

std::uint16_t DecToBcd(std::int64_t value)
{
    if (value < 0 || value >= 10000)
        throw BadDecToBcdConversion("value too large");
    std::uint16_t bcd = 0;
    // Takes the lowest digit first, one per nibble: 250 gives 0, then 5 << 4, then 2 << 8,
    // together 0x250. Zero skips the loop.
    for (int shift = 0; value != 0; shift += 4, value /= 10)
        bcd = static_cast<std::uint16_t>(bcd | (value % 10) << shift);
    return bcd;
}

std::uint32_t BcdToDec(std::uint32_t bcd)
{
    std::uint32_t value = 0;
    std::uint32_t weight = 1;
    // Reverses the packing: 0x250 gives 0 + 5 * 10 + 2 * 100 = 250. Eight digits reach 99999999 at
    // most, which fits into 32 bits.
    for (int nibble = 0; nibble < 8; ++nibble, bcd >>= 4, weight *= 10) {
        const std::uint32_t digit = bcd & 0xF;
        if (digit > 9)
            throw BadBcdToDecConversion("invalid format");
        value += digit * weight;
    }
    return value;
}

} // namespace Tiller::Utility

namespace Tag {

namespace {

namespace S7 = kc::Driver::SiemensS7;

constexpr std::array<std::uint32_t, 4> TimeBases{10, 100, 1000, 10000};
constexpr std::int64_t MaximumCount = 999;

} // namespace

std::uint32_t S7TimeBase(unsigned int code)
{
    if (code >= TimeBases.size())
        throw kc::Error::ExceptionT0<S7::E_DURATION_INVALID_TIME_BASE_CODE>();
    return TimeBases[code];
}

std::uint16_t DurationToS7Time(const DataModel::Duration& duration)
{
    const std::int64_t milliseconds = duration.GetValue();
    // The finest base that fits wins. 2500 ms is 250 * 10 and gives 0x0250; 15000 ms would need a
    // count of 1500 there, so base 100 gives 0x1150. 12345 ms is no multiple of a base and ends in
    // the exception below.
    for (unsigned int code = 0; code < TimeBases.size(); ++code) {
        const std::int64_t base = TimeBases[code];
        // Signed on purpose: a negative multiple of 10 passes here and is refused by the BCD step.
        if (milliseconds % base != 0 || milliseconds / base > MaximumCount)
            continue;
        std::uint16_t bcd = 0;
        try {
            bcd = Tiller::Utility::DecToBcd(milliseconds / base);
        } catch (const Tiller::Utility::BadDecToBcdConversion&) {
            throw kc::Error::ExceptionT0<S7::E_DURATION_CONVERT_DEC_TO_BCD_FAILED>();
        }
        return static_cast<std::uint16_t>(code << 12 | bcd);
    }
    throw kc::Error::ExceptionT0<S7::E_DURATION_NO_SUITABLE_REPRESENATION>();
}

void S7TimeToDuration(std::span<const std::uint16_t> words, DataModel::Duration& duration)
{
    if (words.size() != 1)
        throw kc::Error::ExceptionT0<S7::E_DURATION_SIZE_MISMATCH>();
    const std::uint16_t word = words.front();
    // The mask drops the top two bits, so the code is 0 to 3 and the range check in S7TimeBase
    // cannot fail here.
    const std::uint32_t base = S7TimeBase((word >> 12) & 0x3u);
    std::uint32_t count = 0;
    try {
        count = Tiller::Utility::BcdToDec(word & 0x0FFFu);
    } catch (const Tiller::Utility::BadBcdToDecConversion&) {
        throw kc::Error::ExceptionT0<S7::E_DURATION_CONVERT_BCD_TO_DEC_FAILED>();
    }
    // The largest product is 10000 * 999 = 9990000, well within 32 bits before the cast.
    duration.SetValue(static_cast<std::int64_t>(base * count));
}

} // namespace Tag
