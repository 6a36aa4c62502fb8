// Durations as the 16-bit S7 time word (a 2-bit time base and three BCD digits) and its errors.
#pragma once

#include <datamodel/Duration.h>

#include <error/Exception.h>
#include <error/MessageAbs.h>
#include <error/Types.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace Tiller::Utility {

// "Bad DEC -> BCD conversion: " and the reason.
class BadDecToBcdConversion : public std::logic_error
{
public:
    explicit BadDecToBcdConversion(const std::string& reason);
};

// "Bad BCD -> DEC conversion: " and the reason.
class BadBcdToDecConversion : public std::logic_error
{
public:
    explicit BadBcdToDecConversion(const std::string& reason);
};

// Four BCD digits, ones in bits 0 to 3. A number outside 0 to 9999 throws BadDecToBcdConversion
// "value too large": a negative one as well, which as a 16-bit count would wrap around.
std::uint16_t DecToBcd(std::int64_t value);
// Eight BCD digits; a nibble above 9 throws BadBcdToDecConversion "invalid format".
std::uint32_t BcdToDec(std::uint32_t bcd);

} // namespace Tiller::Utility

namespace Tag::detail {

// The message of one duration error kind: its class, no number until the error manager stores
// it, and its text under the default language.
template <class Kind> class DurationErrorMessage : public kc::Error::MessageAbs
{
public:
    DurationErrorMessage() : MessageAbs(kc::Error::ECL(Kind::Class), kc::Error::NoECN)
    {
        AddMessage(kc::Error::Language::Default, Kind::Text);
    }
};

} // namespace Tag::detail

#define HALYARD_DURATION_ERROR(kind, errorClass, text)                                             \
    struct kind                                                                                    \
    {                                                                                              \
        static constexpr int Class = errorClass;                                                   \
        static constexpr const char* Text = text;                                                  \
        using Message = ::Tag::detail::DurationErrorMessage<kind>;                                 \
    };                                                                                             \
    using ErrorMsg_##kind##__Class = ::Tag::detail::DurationErrorMessage<kind>

// Thrown as kc::Error::ExceptionT0<kind>.
namespace kc::Core {
HALYARD_DURATION_ERROR(E_DURATION_NOT_SUPPORTED, 5, "Duration not supported");
} // namespace kc::Core

namespace kc::Driver::SiemensS7 {
HALYARD_DURATION_ERROR(E_DURATION_CONVERT_DEC_TO_BCD_FAILED, 6,
                       "Duration: conversion decimal -> BCD failed");
HALYARD_DURATION_ERROR(E_DURATION_NO_SUITABLE_REPRESENATION, 6,
                       "Duration: no suitable representation");
HALYARD_DURATION_ERROR(E_DURATION_SIZE_MISMATCH, 5, "Duration: size mismatch");
HALYARD_DURATION_ERROR(E_DURATION_INVALID_TIME_BASE_CODE, 5, "Duration: invalid time base code");
HALYARD_DURATION_ERROR(E_DURATION_CONVERT_BCD_TO_DEC_FAILED, 5,
                       "Duration: conversion BCD -> decimal failed");
} // namespace kc::Driver::SiemensS7

#undef HALYARD_DURATION_ERROR

namespace Tag {

// The time word of the duration's milliseconds, whatever its format code: the smallest of the
// bases 10, 100, 1000 and 10000 ms that divides them with a count of at most 999. Throws
// E_DURATION_NO_SUITABLE_REPRESENATION when none does, E_DURATION_CONVERT_DEC_TO_BCD_FAILED for
// a negative duration.
std::uint16_t DurationToS7Time(const DataModel::Duration& duration);

// Replaces the duration's milliseconds by those of the single time word and keeps its format
// code; bits 15 and 14 are ignored. Throws E_DURATION_SIZE_MISMATCH unless there is exactly one
// word, E_DURATION_CONVERT_BCD_TO_DEC_FAILED for a digit above 9; the duration is then unchanged.
void S7TimeToDuration(std::span<const std::uint16_t> words, DataModel::Duration& duration);

// Milliseconds of the time base code 0 to 3; any other throws E_DURATION_INVALID_TIME_BASE_CODE.
std::uint32_t S7TimeBase(unsigned int code);

} // namespace Tag
