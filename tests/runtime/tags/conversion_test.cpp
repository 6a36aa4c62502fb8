/*
 * Checks how numeric values convert when they are set from, or read as, another type. A table pins
 * single results as text, the getters are held to the same rules, and a template sweep runs every
 * pair of types against the limits of the target. The common rule is saturation: a number out of
 * range becomes the nearest limit, and a fraction is cut toward zero for integer targets. The last
 * test covers the text and stream forms on which the table relies.
 */
#include <tags/AlarmValue.h>
#include <tags/DurationValue.h>
#include <tags/NumericValue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Tag {
namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Sets a fresh value of type T from x and reads its content as text.
template <typename T, typename U> std::string Stored(U x)
{
    NumericValueImpl<T> value{T{}};
    // The argument type U is the source type under test, which is why the table spells out types
    // such as std::int8_t{-5}: a plain -5 would test int.
    value.Set(x);
    return value.ToText();
}

// The reverse direction: U is the type that holds the content and T the type the getter returns.
// For example, int16 -5 read through AsUInt32 gives 0.
template <typename T, typename U> T Read(U content, T (Value::*getter)() const)
{
    NumericValueImpl<U> value{content};
    return (value.*getter)();
}

// Each row instantiates Stored with other types; the std::function and the text result give them
// one common form.
struct Case
{
    const char* what;
    std::function<std::string()> actual;
    std::string expected;
};

TEST(ConversionTest, SetConvertsEverySourceIntoTheTargetBySaturation)
{
    using std::int64_t, std::uint64_t;
    // NaN has no nearest limit, so its result depends on the target: 0 for int8, uint16 and
    // uint32, the minimum for int32 and int64, 2^63 for uint64 and true for bool. 2^63+2048 is the
    // next double above 2^63 and must pass through unchanged. The largest float is 2^128-2^104 and
    // half a step is 2^103, so 2^128-2^103 is the border that already rounds to infinity. The
    // largest uint64 has no exact double and becomes 2^64.
    const std::vector<Case> cases = {
        {"int8 <- int32 300", [] { return Stored<signed char>(300); }, "127"},
        {"int8 <- int32 -300", [] { return Stored<signed char>(-300); }, "-128"},
        {"int8 <- double 126.9", [] { return Stored<signed char>(126.9); }, "126"},
        {"int8 <- double -0.9", [] { return Stored<signed char>(-0.9); }, "0"},
        {"int8 <- double NaN", [] { return Stored<signed char>(Nan); }, "0"},
        {"int8 <- double +inf", [] { return Stored<signed char>(Inf); }, "127"},
        {"int8 <- double -inf", [] { return Stored<signed char>(-Inf); }, "-128"},
        {"uint8 <- int8 -5", [] { return Stored<unsigned char>(std::int8_t{-5}); }, "0"},
        {"uint8 <- uint64 max", [] { return Stored<unsigned char>(~uint64_t{0}); }, "255"},
        {"int16 <- uint16 65535", [] { return Stored<short>(std::uint16_t{65535}); }, "32767"},
        {"uint16 <- int16 -1", [] { return Stored<unsigned short>(std::int16_t{-1}); }, "0"},
        {"uint16 <- float NaN", [] { return Stored<unsigned short>(std::nanf("")); }, "0"},
        {"int32 <- double NaN", [] { return Stored<int>(Nan); }, "-2147483648"},
        {"int32 <- uint32 4e9", [] { return Stored<int>(4000000000u); }, "2147483647"},
        {"int32 <- float 2^31", [] { return Stored<int>(2147483648.0f); }, "2147483647"},
        {"uint32 <- int32 -5", [] { return Stored<unsigned int>(-5); }, "0"},
        {"uint32 <- float 2^32", [] { return Stored<unsigned int>(4294967296.0f); }, "4294967295"},
        {"uint32 <- float -1", [] { return Stored<unsigned int>(-1.0f); }, "0"},
        {"uint32 <- double NaN", [] { return Stored<unsigned int>(Nan); }, "0"},
        {"int64 <- uint64 max", [] { return Stored<int64_t>(~uint64_t{0}); },
         "9223372036854775807"},
        {"int64 <- double 1e19", [] { return Stored<int64_t>(1e19); }, "9223372036854775807"},
        {"int64 <- double -1e19", [] { return Stored<int64_t>(-1e19); }, "-9223372036854775808"},
        {"int64 <- double NaN", [] { return Stored<int64_t>(Nan); }, "-9223372036854775808"},
        {"uint64 <- int16 -1", [] { return Stored<uint64_t>(std::int16_t{-1}); }, "0"},
        {"uint64 <- double 2^63+2048", [] { return Stored<uint64_t>(9223372036854777856.0); },
         "9223372036854777856"},
        {"uint64 <- double 2^64", [] { return Stored<uint64_t>(18446744073709551616.0); },
         "18446744073709551615"},
        {"uint64 <- double NaN", [] { return Stored<uint64_t>(Nan); }, "9223372036854775808"},
        {"uint64 <- double -3", [] { return Stored<uint64_t>(-3.0); }, "0"},
        {"float <- double 1e300", [] { return Stored<float>(1e300); }, "inf"},
        {"float <- double -1e300", [] { return Stored<float>(-1e300); }, "-inf"},
        // Rounded to the nearest float: half a step above the largest float is the border.
        {"float <- double 3.4028235e38", [] { return Stored<float>(3.4028235e38); },
         "3.402823e+38"},
        {"float <- double below the border",
         [] { return Stored<float>(std::nextafter(0x1p128 - 0x1p103, 0.0)); }, "3.402823e+38"},
        {"float <- double at the border", [] { return Stored<float>(-(0x1p128 - 0x1p103)); },
         "-inf"},
        {"double <- uint64 max", [] { return Stored<double>(~uint64_t{0}); },
         "18446744073709551616"},
        {"double <- int8 -128", [] { return Stored<double>(std::int8_t{-128}); }, "-128"},
        {"bool <- double 0.5", [] { return Stored<bool>(0.5); }, "1"},
        {"bool <- double NaN", [] { return Stored<bool>(Nan); }, "1"},
        {"bool <- int32 0", [] { return Stored<bool>(0); }, "0"},
        {"bool <- uint64 2^40", [] { return Stored<bool>(uint64_t{1} << 40); }, "1"},
        {"int16 <- bool true", [] { return Stored<short>(true); }, "1"},
        {"double <- double 123456.789", [] { return Stored<double>(123456.789); }, "123456.789"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual(), c.expected) << c.what;
}

TEST(ConversionTest, GettersUseTheSameRules)
{
    EXPECT_EQ(Read<std::uint32_t>(std::int16_t{-5}, &Value::AsUInt32), 0u);
    EXPECT_EQ(Read<std::int32_t>(4000000000u, &Value::AsInt32), 2147483647);
    // Written as a subtraction because 2147483648 does not fit into int, so its negation would
    // have a wider type.
    EXPECT_EQ(Read<std::int32_t>(std::nanf(""), &Value::AsInt32), -2147483647 - 1);
    EXPECT_TRUE(std::isinf(Read<float>(1e300, &Value::AsFloat)));
    // isinf is true for both signs, so the sign needs a check of its own.
    EXPECT_GT(Read<float>(1e300, &Value::AsFloat), 0.0f);
    EXPECT_EQ(Read<std::int16_t>(std::int64_t{-100000}, &Value::AsInt16), -32768);
    EXPECT_EQ(Read<std::uint8_t>(std::int64_t{-100000}, &Value::AsUInt8), 0);
    EXPECT_EQ(Read<std::int32_t>(std::uint64_t{5000000000}, &Value::AsInt32), 2147483647);
    EXPECT_EQ(Read<std::uint64_t>(std::int64_t{-1}, &Value::AsUInt64), 0u);
    // 2^63 is a power of two and therefore exact in a double.
    EXPECT_EQ(Read<double>(std::uint64_t{1} << 63, &Value::AsDouble), 9223372036854775808.0);
    EXPECT_EQ(Read<std::int64_t>(std::numeric_limits<std::uint64_t>::max(), &Value::AsInt64),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(Read<bool>(Nan, &Value::AsBool));
    EXPECT_FALSE(Read<bool>(0.0, &Value::AsBool));
    EXPECT_EQ(Read<double>(true, &Value::AsDouble), 1.0);
    // lowest() is the most negative double; min() would be the smallest positive one and give 0.
    EXPECT_EQ(Read<std::int8_t>(std::numeric_limits<double>::lowest(), &Value::AsInt8), -128);
}

// Every pair of numeric types: a value in range survives, the source's extremes saturate at the
// target's (or convert exactly when the target holds them).
template <typename T, typename S> void CheckPair()
{
    using TL = std::numeric_limits<T>;
    using SL = std::numeric_limits<S>;
    NumericValueImpl<T> target{T{}};
    // 1 is the one non-zero number that every type in the list holds, bool included.
    target.Set(static_cast<S>(1));
    EXPECT_EQ(target.Get(), T(1));
    target.Set(SL::max());
    if constexpr (std::is_same_v<T, bool>) {
        EXPECT_TRUE(target.Get());
    } else if constexpr (std::is_floating_point_v<T>) {
        // Compares with ConvertNumber itself, so it shows that Set uses the same conversion; the
        // float results as such are pinned by the table above.
        EXPECT_EQ(target.Get(), ConvertNumber<T>(SL::max()));
    } else {
        // Both limits are compared as long double, because a signed and an unsigned limit have no
        // common integer type that holds both. From int8 to uint8 this gives min(127, 255) = 127.
        const long double expected = std::min<long double>(SL::max(), TL::max());
        EXPECT_EQ(static_cast<long double>(target.Get()), std::floor(expected));
    }
    target.Set(SL::lowest());
    // bool counts as an integral type in the standard traits, so it has to be excluded by name.
    // From int8 to uint8 the expected value is max(-128, 0) = 0.
    if constexpr (!std::is_same_v<T, bool> && std::is_integral_v<T>) {
        const long double expected = std::max<long double>(SL::lowest(), TL::lowest());
        EXPECT_EQ(static_cast<long double>(target.Get()), std::ceil(expected));
    }
}

// The fold over the comma operator calls CheckPair once per source type, in the order of the list.
template <typename T, typename... S> void CheckTarget()
{
    (CheckPair<T, S>(), ...);
}

// The list of sources is fixed here while the targets come from the caller; a new numeric type has
// to be added in both places.
template <typename... T> void CheckAll()
{
    (CheckTarget<T, bool, signed char, unsigned char, short, unsigned short, int, unsigned int,
                 std::int64_t, std::uint64_t, float, double>(),
     ...);
}

TEST(ConversionTest, EveryPairOfTypesSaturatesAtTheTargetLimits)
{
    // Eleven targets times eleven sources: 121 pairs.
    CheckAll<bool, signed char, unsigned char, short, unsigned short, int, unsigned int,
             std::int64_t, std::uint64_t, float, double>();
}

TEST(ConversionTest, TextAndPrintForms)
{
    std::ostringstream printed;
    // The char types must print as numbers and not as characters; a duration adds its unit, which
    // ToText leaves out.
    printed << NumericValueImpl<signed char>(-5) << ' ' << NumericValueImpl<unsigned char>(200)
            << ' ' << NumericValueImpl<bool>(true) << ' ' << DurationValue(0, 1500);
    EXPECT_EQ(printed.str(), "-5 200 1 1500 ms");
    EXPECT_EQ(NumericValueImpl<signed char>(-5).ToText(), "-5");
    EXPECT_EQ(NumericValueImpl<unsigned char>(200).ToText(), "200");
    // A float gives scientific text with six decimals, unlike the double below.
    EXPECT_EQ(NumericValueImpl<float>(1.5f).ToText(), "1.500000e+00");
    EXPECT_EQ(NumericValueImpl<double>(0.1).ToText(), "0.1");
    EXPECT_EQ(NumericValueImpl<bool>(false).ToText(), "0");
    EXPECT_EQ(AlarmValue(true).ToText(), "1");
    // The double's text must carry enough digits to read back as the identical number.
    EXPECT_EQ(std::stod(NumericValueImpl<double>(1.0 / 3.0).ToText()), 1.0 / 3.0);
}

} // namespace
} // namespace Tag
