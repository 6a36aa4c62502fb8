/*
 * Checks how a setting that holds either a constant or a tag ID resolves to a text, a time or a
 * number, how an axis range without positive width is widened, and how a click flips one bit of a
 * curve mask. The fixture fills a fake host and hands out finder callbacks that look IDs up in it
 * at call time, so a tag added in the middle of a test is found by the next lookup.
 */
#include <graphs/ConstDynamic.h>

#include <services/RuntimeExceptions.h>
#include <support/FakeGraphHost.h>

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace Graphs;

class ConstDynamicTest : public ::testing::Test
{
protected:
    ConstDynamicTest()
    {
        host.AddTag<std::int32_t>(1, 3);
        host.AddTag<std::int32_t>(2, 5);
        host.tags[3] = Tag::Value::CreateString("dir", 100);
        host.texts[9] = "Trend";
    }
    TagFinder Tags()
    {
        return [this](std::uint32_t id) { return host.FindTag(id); };
    }
    TextFinder Texts()
    {
        return [this](std::uint32_t id) { return host.GetText(id); };
    }
    Halyard::Test::FakeGraphHost host;
};

TEST_F(ConstDynamicTest, TextsTimesAndTheirRefusals)
{
    EXPECT_EQ(ConstDynamicText(Tags(), Texts(), 0xFFFFFFFF, false).GetText(), "");
    EXPECT_EQ(ConstDynamicText(Tags(), Texts(), 9, false).GetText(), "Trend");
    EXPECT_EQ(ConstDynamicText(Tags(), Texts(), 3, true).GetText(), "dir");
    EXPECT_EQ(ConstDynamicTime(Tags(), 0, false).GetMilliseconds(), 0);
    // The constant arrives as 32 raw bits and is read as signed seconds: 0xFFFFFFFF is -1 s, hence
    // -1000 ms.
    EXPECT_EQ(ConstDynamicTime(Tags(), 0xFFFFFFFF, false).GetMilliseconds(), -1000);
    EXPECT_EQ(ConstDynamicTime(Tags(), 1, true).GetMilliseconds(), 3000);
    host.AddTag<std::int64_t>(4, std::numeric_limits<std::int64_t>::max());
    EXPECT_GT(ConstDynamicTime(Tags(), 4, true).GetMilliseconds(), 0); // saturates
    struct Case
    {
        // Construction is wrapped in a callable so that the exception is raised inside the try
        // block below, not while the table is built.
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {[&] { ConstDynamicText(Tags(), Texts(), 1, true); }, "Invalid string tag ID"},
        {[&] { ConstDynamicText(Tags(), Texts(), 99, true); }, "Invalid string tag ID"},
        {[&] { ConstDynamicTime(Tags(), 3, true); }, "Invalid time tag"},
        {[&] { ConstDynamicNumber(Tags(), 99, true, false); }, "Invalid tag"},
    };
    for (const Case& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << c.message;
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(ConstDynamicTest, AxisRangeFixUps)
{
    auto constant = [](float value) {
        // The constructor takes raw 32-bit data, so a float travels as its bit pattern; the last
        // argument says how to read it back.
        return ConstDynamicNumber({}, std::bit_cast<std::uint32_t>(value), false, true);
    };
    {
        ConstDynamicNumber lo = constant(10), hi = constant(10);
        EXPECT_EQ(FixAxisRange(lo, hi, false), 0.0);
        EXPECT_EQ(hi.Get(), 10.0f);
        EXPECT_EQ(FixAxisRange(lo, hi, true), 1.0);
        EXPECT_EQ(hi.Get(), 11.0f);
    }
    {
        ConstDynamicNumber lo = constant(5), hi(Tags(), 1, true, false); // tag holds 3
        // The upper end lies below the lower one, so 5 + 1 = 6 is written through to the tag.
        EXPECT_EQ(FixAxisRange(lo, hi, false), 1.0);
        EXPECT_EQ(host.tags[1]->AsInt32(), 6);
    }
    {
        ConstDynamicNumber lo(Tags(), 2, true, false), hi = constant(4); // tag holds 5
        // Here the upper end is constant, so the lower tag moves instead, to 4 - 1 = 3.
        EXPECT_EQ(FixAxisRange(lo, hi, false), 1.0);
        EXPECT_EQ(host.tags[2]->AsInt32(), 3);
    }
    ConstDynamicNumber integer({}, static_cast<std::uint32_t>(-7), false, false);
    EXPECT_EQ(integer.Get(), -7.0f);
}

TEST(CurveLegendTest, ClicksToggleTheCurvesBit)
{
    std::uint32_t mask = 0xFFFFFFFF;
    ToggleCurve(mask, 3);
    EXPECT_EQ(mask, 0xFFFFFFF7u);
    ToggleCurve(mask, 3);
    EXPECT_EQ(mask, 0xFFFFFFFFu); // two clicks restore the mask
    ToggleCurve(mask, 31);
    EXPECT_EQ(mask, 0x7FFFFFFFu);
    ToggleCurve(mask, 40); // no such curve: inert
    // 32 is the first index past the mask. Shifting a 32-bit value that far is undefined, so the
    // index must be checked before the shift.
    ToggleCurve(mask, 32);
    EXPECT_EQ(mask, 0x7FFFFFFFu);
}

} // namespace
