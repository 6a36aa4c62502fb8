// The saturating conversions between the numeric tag types, shared by getters and setters.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace Tag {

namespace detail {

// What the processor's truncating conversion yields for NaN, narrowed to the target.
template <typename T> constexpr T NanInteger()
{
    if constexpr (std::is_same_v<T, int>)
        return std::numeric_limits<int>::min();
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return std::numeric_limits<std::int64_t>::min();
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return std::uint64_t{1} << 63;
    else
        return T{0};
}

} // namespace detail

template <typename T, typename S> T ConvertNumber(S source)
{
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_same_v<T, S>) {
        return source;
    } else if constexpr (std::is_same_v<S, bool>) {
        return source ? T(1) : T(0);
    } else if constexpr (std::is_same_v<T, bool>) {
        return source != S(0);
    } else if constexpr (std::is_integral_v<T> && std::is_integral_v<S>) {
        if (std::cmp_less(source, Limits::lowest()))
            return Limits::lowest();
        if (std::cmp_greater(source, Limits::max()))
            return Limits::max();
        return static_cast<T>(source);
    } else if constexpr (std::is_floating_point_v<T> && std::is_integral_v<S>) {
        return static_cast<T>(source);
    } else if constexpr (std::is_integral_v<T>) {
        if (std::isnan(source))
            return detail::NanInteger<T>();
        if (source <= static_cast<S>(Limits::lowest()))
            return Limits::lowest();
        if (source >= static_cast<S>(Limits::max()))
            return Limits::max();
        return static_cast<T>(source);
    } else if constexpr (std::is_same_v<T, float>) {
        // Rounded to the nearest float: what lies within half a step above the largest float
        // (3.4028235e38 as written) is the largest float; only beyond that comes an infinity.
        constexpr double Largest = std::numeric_limits<float>::max();
        constexpr double HalfStep = 0x1p103; // half the spacing of floats at the top
        if (std::isfinite(source) && std::fabs(source) > Largest) {
            const float magnitude = std::fabs(source) < Largest + HalfStep
                                        ? std::numeric_limits<float>::max()
                                        : std::numeric_limits<float>::infinity();
            return std::copysign(magnitude, static_cast<float>(source > 0 ? 1 : -1));
        }
        return static_cast<float>(source);
    } else {
        return static_cast<T>(source);
    }
}

// Equality of the type itself: a NaN never equals anything.
template <typename T> bool SameNumber(T a, T b)
{
    return a == b;
}

} // namespace Tag
