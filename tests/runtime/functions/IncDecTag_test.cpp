/*
 * Runs the four step functions directly on one tag in the process's value pool and checks the
 * value left behind. Make puts a tag of the wanted type and limits under a fixed id, Press steps
 * it by 1 or 10 with an optional format, and the test reads the tag again. A step counts in
 * display units and is made whole or refused; it is not cut down to reach a limit. The pool has a
 * bucket but no value at first, so a test sets a tag before pressing.
 */
#include <sf/IncDecTag.h>

#include <tags/FormatTable.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueManager.h>

#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using SF::Caller;
using SF::Param;
using SF::SpecialFunctions;

namespace {

constexpr std::uint16_t Down1 = 1681;
constexpr std::uint16_t Down10 = 1682;
constexpr std::uint16_t Up1 = 1683;
constexpr std::uint16_t Up10 = 1684;
constexpr std::uint32_t TagId = 500;
// The format numbers follow the order in which the constructor adds the conversions, so the two
// must change together.
constexpr std::uint16_t OneDecimal = 0;
constexpr std::uint16_t Tenths = 1;

// Tags in the process's value pool and two formats: one decimal, and display = raw / 10.
class IncDecTagTest : public ::testing::Test
{
protected:
    IncDecTagTest()
    {
        Tag::ValueManager::Instance()->AddBucket(TagId, 1);
        auto oneDecimal = std::make_unique<Tag::FormatEntry>();
        oneDecimal->decimals = 1;
        formats.AddEntry(std::move(oneDecimal));
        auto tenths = std::make_unique<Tag::FormatEntry>();
        // The gain is 1/10, so a raw 250 is shown as 25 and one shown unit is ten raw ones.
        tenths->scalingMode = 1;
        tenths->gainNumerator = 1;
        tenths->gainDenominator = 10;
        formats.AddEntry(std::move(tenths));
        formats.AddConversion(
            std::make_unique<Tag::Conversion>(nullptr, std::vector<std::uint16_t>{0}, 0, 0));
        formats.AddConversion(
            std::make_unique<Tag::Conversion>(nullptr, std::vector<std::uint16_t>{1}, 0, 1));
    }
    // The pool belongs to the process; releasing it lets the next test add the same bucket to a
    // fresh one.
    ~IncDecTagTest() override { Tag::ValueManager::Release(); }

    // Puts a new value in place of the tag's old one, so a reference from an earlier call must not
    // be used afterwards. The cast holds because the value was just created with the same T.
    template <typename T> Tag::NumericValue<T>& Make(T value, T minimum, T maximum)
    {
        Tag::ValueManager::Instance()->SetValue(TagId, Tag::Value::Create<T>(value));
        auto& tag = static_cast<Tag::NumericValue<T>&>(*Tag::ValueManager::Instance()->Find(TagId));
        tag.SetMinimum(minimum);
        tag.SetMaximum(maximum);
        return tag;
    }

    // Calls the function object without a registry, so the caller given here meets no table of
    // permissions. The result tells whether the step was made.
    bool Press(std::uint16_t id, std::uint16_t format = SF::IncDecTag::NoFormat)
    {
        SpecialFunctions::Completion completion;
        return SF::IncDecTag{&formats}(id, Param::FromValue(0, TagId), Param::FromValue(9, format),
                                       0, Caller::Plc, completion);
    }

    Tag::FormatTable formats;
    Halyard::Test::SystemMessageRecorder messages;
};

} // namespace

TEST_F(IncDecTagTest, IntegerStepsStayInsideMinimumAndMaximum)
{
    struct Case
    {
        std::int32_t start;
        std::uint16_t id;
        std::int32_t result;
    };
    // A step that lands on a limit is made, 90 + 10 = 100, and one that passes it is dropped, 95 +
    // 10 = 105. The last case starts at -3, already above its maximum of -5, and stays there.
    const Case cases[] = {
        {5, Down10, 5}, {5, Down1, 4},  {100, Up1, 100}, {100, Down1, 99},
        {0, Down1, 0},  {95, Up10, 95}, {90, Up10, 100}, {-3, Up1, -3},
    };
    for (const Case& c : cases) {
        auto& tag = Make<std::int32_t>(c.start, c.start < 0 ? -10 : 0, c.start < 0 ? -5 : 100);
        // Above the upper limit but below the maximum: the state limits play no part.
        tag.SetHighLimit(10);
        Press(c.id);
        EXPECT_EQ(c.result, tag.AsInt32()) << c.start << " " << c.id;
    }
    // A step that does not fit writes nothing and says so.
    Make<std::int32_t>(5, 0, 100);
    EXPECT_FALSE(Press(Down10));
    EXPECT_TRUE(Press(Down1));
}

TEST_F(IncDecTagTest, UnsignedBoolAndSixtyFourBitLimits)
{
    auto& unsignedTag = Make<std::uint16_t>(0, 0, 10);
    EXPECT_FALSE(Press(Down1));
    EXPECT_EQ(0, unsignedTag.AsUInt16());

    auto& flag = Make<bool>(false, false, true);
    // A bool steps from false to true once; the next step up is refused and does not wrap back to
    // false.
    EXPECT_TRUE(Press(Up1));
    EXPECT_TRUE(flag.AsBool());
    EXPECT_FALSE(Press(Up1));
    EXPECT_TRUE(flag.AsBool());

    constexpr auto Max64 = std::numeric_limits<std::uint64_t>::max();
    // Adding 10 to Max64 - 5 would wrap round to 4, which lies inside the limits, so the overflow
    // itself must be noticed. The step of 1 must come out exact, which a detour through double
    // could not give.
    auto& wide = Make<std::uint64_t>(Max64 - 5, 0, Max64);
    EXPECT_FALSE(Press(Up10));
    EXPECT_TRUE(Press(Up1));
    EXPECT_EQ(Max64 - 4, wide.AsUInt64());

    constexpr auto Min64 = std::numeric_limits<std::int64_t>::min();
    constexpr auto Top64 = std::numeric_limits<std::int64_t>::max();
    // Min64 + 3 - 10 and, below, Top64 + 1 do not fit the signed type, so both are refused; the
    // step of 1 down still fits.
    auto& signedWide = Make<std::int64_t>(Min64 + 3, Min64, Top64);
    EXPECT_FALSE(Press(Down10));
    EXPECT_TRUE(Press(Down1));
    EXPECT_EQ(Min64 + 2, signedWide.AsInt64());
    auto& top = Make<std::int64_t>(Top64, Min64, Top64);
    EXPECT_FALSE(Press(Up1));
    EXPECT_EQ(Top64, top.AsInt64());
}

TEST_F(IncDecTagTest, FloatingPointStepsInDisplayUnits)
{
    // With one decimal the step starts from the value as shown: 2.46 is shown as 2.5, and one more
    // is 3.5. Without a format, below, it starts from the stored value and gives 3.46.
    auto& tag = Make<double>(2.46, 0.0, 100.0);
    EXPECT_TRUE(Press(Up1, OneDecimal));
    EXPECT_DOUBLE_EQ(3.5, tag.AsDouble());

    Make<double>(2.46, 0.0, 100.0);
    EXPECT_TRUE(Press(Up1));
    EXPECT_DOUBLE_EQ(3.46, Tag::ValueManager::Instance()->Find(TagId)->AsDouble());

    // No step fits: the tag keeps 2.46 (nothing is written back rounded).
    auto& capped = Make<double>(2.46, 0.0, 3.0);
    EXPECT_FALSE(Press(Up1, OneDecimal));
    EXPECT_DOUBLE_EQ(2.46, capped.AsDouble());
    // Down starts from the shown value too: 2.5 - 1 = 1.5.
    EXPECT_TRUE(Press(Down1, OneDecimal));
    EXPECT_DOUBLE_EQ(1.5, capped.AsDouble());
}

TEST_F(IncDecTagTest, AScaledFormatStepsTheRawValueByTheScale)
{
    // 250 is shown as 25, so one up gives 26, raw 260, and ten down gives 16, raw 160.
    auto& tag = Make<std::int32_t>(250, 0, 1000);
    EXPECT_TRUE(Press(Up1, Tenths));
    EXPECT_EQ(260, tag.AsInt32());
    EXPECT_TRUE(Press(Down10, Tenths));
    EXPECT_EQ(160, tag.AsInt32());
    // The maximum is 100 in display units.
    Make<std::int32_t>(995, 0, 1000);
    // 995 is shown as 99.5, and 109.5 would pass the maximum.
    EXPECT_FALSE(Press(Up10, Tenths));
}

TEST_F(IncDecTagTest, AnIntegerShownWithDecimalsStepsByOneShownUnit)
{
    // 25 is shown as 2.5; the maximum 100 as 10.0.
    auto& tag = Make<std::int32_t>(25, 0, 100);
    EXPECT_TRUE(Press(Up1, OneDecimal));
    EXPECT_EQ(35, tag.AsInt32());
    // 35 is shown as 3.5: ten down would be -6.5 and ten up 13.5, both outside 0 to 10.0.
    EXPECT_FALSE(Press(Down10, OneDecimal));
    EXPECT_FALSE(Press(Up10, OneDecimal));
    EXPECT_EQ(35, tag.AsInt32());
    auto& nearTop = Make<std::int32_t>(90, 0, 100);
    EXPECT_TRUE(Press(Up1, OneDecimal));
    EXPECT_EQ(100, nearTop.AsInt32());
    EXPECT_FALSE(Press(Up1, OneDecimal));
}

TEST_F(IncDecTagTest, TextTagsAndMissingTagsAreLeftAlone)
{
    // The text looks like a number, but a string tag is not stepped.
    Tag::ValueManager::Instance()->SetValue(TagId, Tag::Value::CreateString("12", 10));
    EXPECT_FALSE(Press(Up1));
    EXPECT_EQ("12", Tag::ValueManager::Instance()->Find(TagId)->ToText());
    SpecialFunctions::Completion completion;
    EXPECT_FALSE(SF::IncDecTag{&formats}(Up1, Param::FromValue(0, 99999), {}, 0, Caller::Screen,
                                         completion));
    // Both refusals, the text tag and the missing one, stay silent.
    EXPECT_TRUE(messages.All().empty());
}

// A tag without limits of its own has the type's range as minimum and maximum; a scaled format
// cannot show the ends of a 64-bit or floating-point range, and the step must still be made.
TEST_F(IncDecTagTest, ATagWithoutLimitsStepsInsideItsTypesRange)
{
    auto& real =
        Make<double>(50, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    // 50 is shown as 5, so ten up gives 15, raw 150.
    EXPECT_TRUE(Press(Up10, Tenths));
    EXPECT_DOUBLE_EQ(150, real.AsDouble());
    EXPECT_TRUE(Press(Down1, Tenths));
    EXPECT_DOUBLE_EQ(140, real.AsDouble());

    constexpr auto Max64 = std::numeric_limits<std::uint64_t>::max();
    auto& wide = Make<std::uint64_t>(50, 0, Max64);
    EXPECT_TRUE(Press(Up10, Tenths));
    EXPECT_EQ(150u, wide.AsUInt64());
    // The unsigned minimum 0 stays a bound.
    auto& zero = Make<std::uint64_t>(0, 0, Max64);
    EXPECT_FALSE(Press(Down1, Tenths));
    EXPECT_EQ(0u, zero.AsUInt64());

    constexpr auto Min64 = std::numeric_limits<std::int64_t>::min();
    auto& signedWide = Make<std::int64_t>(-50, Min64, std::numeric_limits<std::int64_t>::max());
    // -50 is shown as -5, and ten down gives -15, raw -150.
    EXPECT_TRUE(Press(Down10, Tenths));
    EXPECT_EQ(-150, signedWide.AsInt64());
}
