// The bargraph: its factory and record, the range holders, the value-to-pixel mapping, the range
// colours and blinking, and what it draws in which order.
#include "runtime/controls/ControlFixture.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <bargraph/Bargraph.h>

#include <controls/HalfSecondTicker.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Halyard::Test;
using Controls::BargraphRecord;

namespace {

// Builds bargraphs straight from records through the factory and checks what they compute and
// draw, with no screen file. A test puts a tag in the value manager, adjusts a record made by
// Range, hands both to Make, and then either reads the geometry after UpdateGeometry or compares
// the text of the calls that DoDraw left in the recording adaptor. Bars only borrow their tag, so
// a test can change the tag and ask the same bar again. The value manager and the half-second
// ticker are shared by the whole process, which is why blinking has to be undone after each test.
class BargraphTest : public ControlTest
{
protected:
    void TearDown() override
    {
        // Emptied before the tick below, so that the phase is turned back with no bargraph
        // registered.
        Controls::HalfSecondTicker::Shared().Clear();
        // A tick flips the phase. The next test must start in the phase that shows blinking bars,
        // so a phase left on is ticked once more.
        if (Controls::HalfSecondTicker::Shared().GetPhase())
            Controls::HalfSecondTicker::Shared().Tick();
        ControlTest::TearDown();
    }

    // Replaces the tag at the index by a new one of type T and returns it typed. The cast is
    // unchecked and holds only because the value was created with the same T just before. The
    // initial value matters beyond the first reading: in tag-definition mode it becomes the bar's
    // zero point, so tests that need zero at 0 create the tag with 0 and call Set afterwards.
    template <class T> Tag::NumericValue<T>& Put(uint32_t index, T initial)
    {
        Tag::ValueManager::Instance()->SetValue(FirstTag + index, Tag::Value::Create<T>(initial));
        return static_cast<Tag::NumericValue<T>&>(*TagAt(index));
    }

    // A vertical 40 x 200 bargraph (or the given rectangle) on the tag.
    std::unique_ptr<Controls::BargraphBase> Make(Tag::Value* tag, const BargraphRecord& record,
                                                 int16_t width = 40, int16_t height = 200)
    {
        // Returns null where the factory refuses the tag, and lets its logic_error through for a
        // bad direction or scale. The formatter borrows the tag, so the tag must outlive the
        // returned bar.
        Controls::ItemHead head = Controls::ItemHead::FromRect(0, 0, width, height, 0, 0);
        head.itemType = 1006;
        return Controls::BargraphFactory::Create(
            nullptr, &host, head,
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(tag), 0), record);
    }

    // Limits are stored as raw 32-bit patterns, so -1 becomes 0xFFFFFFFF and the record's range
    // flags decide how it is read back. For a float bar the caller passes the bits of the float,
    // not its number.
    static BargraphRecord Range(int32_t minimum, int32_t zero, int32_t maximum)
    {
        BargraphRecord r;
        r.minimum = static_cast<uint32_t>(minimum);
        r.zero = static_cast<uint32_t>(zero);
        r.maximum = static_cast<uint32_t>(maximum);
        // Each part has a colour of its own, so a recorded call tells what it drew: 01 the
        // background, AA, BB and CC the bar above, within and below the tag's limits, DD the scale
        // and the zero line.
        r.background = 0xFF000001u;
        r.colourAbove = 0xFF0000AAu;
        r.colourWithin = 0xFF0000BBu;
        r.colourBelow = 0xFF0000CCu;
        r.scaleColour = 0xFF0000DDu;
        return r;
    }

    // Records draw calls as text, in order. Tests clear the list right before DoDraw so that only
    // that draw is compared.
    ScopedRecordingGraphics graphics;
};

TEST_F(BargraphTest, RecordFieldsSitAtTheirOffsetsAndAShortRecordReadsAsZero)
{
    // Multi-byte fields are little-endian: 0x34 at 28 and 0x12 at 29 give the keyboard 0x1234, and
    // 0x80 at 43, the last byte of the maximum, gives 0x80000000.
    std::vector<uint8_t> bytes(BargraphRecord::Size);
    bytes[0] = 0x67;
    bytes[4] = 3;
    bytes[5] = 2;
    bytes[6] = 7;
    bytes[8] = 0x11;
    bytes[28] = 0x34;
    bytes[29] = 0x12;
    bytes[30] = 0x05;
    bytes[31] = 0x52;
    bytes[32] = 0xFF;
    bytes[36] = 0x02;
    bytes[43] = 0x80;
    bytes[44] = 0x09;
    const BargraphRecord r = BargraphRecord::Parse(bytes);
    EXPECT_EQ(0x67u, r.tag);
    EXPECT_EQ(3, r.direction);
    EXPECT_EQ(2, r.scalePosition);
    EXPECT_EQ(7, r.divisions);
    EXPECT_EQ(0x11u, r.scaleColour);
    EXPECT_EQ(0x1234, r.keyboard);
    EXPECT_EQ(0x05, r.blinkFlags);
    EXPECT_EQ(0x52, r.rangeFlags);
    EXPECT_EQ(0xFFu, r.minimum);
    EXPECT_EQ(0x02u, r.zero);
    EXPECT_EQ(0x80000000u, r.maximum);
    EXPECT_EQ(9, r.formatEntry);

    // Thirty bytes end exactly behind the keyboard at 28 and 29, so that field survives, while the
    // range flags at 31 and the maximum at 40 to 43 are cut off and must read as zero.
    const BargraphRecord shortOne = BargraphRecord::Parse(std::span(bytes).first(30));
    EXPECT_EQ(0x1234, shortOne.keyboard);
    EXPECT_EQ(0, shortOne.rangeFlags);
    EXPECT_EQ(0u, shortOne.maximum);
}

TEST_F(BargraphTest, FactoryRefusesTypesWithoutBarAndChecksDirectionBeforeScale)
{
    // Bool and string tags, like a null tag, are answered with a null pointer; exceptions are kept
    // for bad record fields.
    Tag::ValueManager::Instance()->SetValue(FirstTag + 1, Tag::Value::Create<bool>(false));
    Tag::ValueManager::Instance()->SetValue(FirstTag + 2, Tag::Value::CreateString("x", 8));
    EXPECT_EQ(nullptr, Make(TagAt(1), Range(0, 0, 100)));
    EXPECT_EQ(nullptr, Make(TagAt(2), Range(0, 0, 100)));
    EXPECT_EQ(nullptr, Make(nullptr, Range(0, 0, 100)));

    struct Case
    {
        uint8_t direction;
        uint8_t scale;
        const char* message;
    };
    // In the first case both fields are out of range and the direction's message is expected,
    // which pins the order of the checks. Valid directions end at 3 and valid scale positions at
    // 2.
    const Case cases[] = {
        {4, 5, "BargraphFactory: Invalid direction value"},
        {255, 0, "BargraphFactory: Invalid direction value"},
        {3, 3, "BargraphFactory: Invalid scale position value"},
    };
    for (const Case& c : cases) {
        BargraphRecord r = Range(0, 0, 100);
        r.direction = c.direction;
        r.scalePosition = c.scale;
        try {
            Make(TagAt(0), r);
            // Reached only if Make did not throw; without it a factory that accepts the record
            // would pass unnoticed.
            ADD_FAILURE() << "no exception for " << int{c.direction} << "/" << int{c.scale};
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(c.message, error.what());
        }
    }
    for (int type : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        // Owns the value for this round. The bar made below borrows it and is a temporary, gone
        // before the value is.
        Tag::Value::OwnedPtr value;
        switch (type) {
        case 3:
            value = Tag::Value::Create<signed char>(0);
            break;
        case 4:
            value = Tag::Value::Create<short>(0);
            break;
        case 5:
            value = Tag::Value::Create<int>(0);
            break;
        case 6:
            value = Tag::Value::Create<int64_t>(0);
            break;
        case 7:
            value = Tag::Value::Create<unsigned char>(0);
            break;
        case 8:
            value = Tag::Value::Create<unsigned short>(0);
            break;
        case 9:
            value = Tag::Value::Create<unsigned int>(0);
            break;
        case 10:
            value = Tag::Value::Create<uint64_t>(0);
            break;
        case 11:
            value = Tag::Value::Create<float>(0);
            break;
        default:
            value = Tag::Value::Create<double>(0);
            break;
        }
        EXPECT_NE(nullptr, Make(value.Get(), Range(0, 0, 100))) << type;
    }
}

TEST_F(BargraphTest, ConstantsAreWidenedBySignOrTakenAsFloatBits)
{
    auto& int16 = Put<short>(1, 0);
    // The same stored pattern, 0xFFFFFFFF, is read twice: without a flag it is extended by sign to
    // -1, with MinimumUnsigned it is 4294967295.
    BargraphRecord r = Range(-1, 0, 100);
    auto signedBar = Make(&int16, r);
    auto* typed = dynamic_cast<Controls::Bargraph<short>*>(signedBar.get());
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ(-1, typed->GetMinimum()->AsInt64());

    r.rangeFlags = BargraphRecord::MinimumUnsigned;
    auto unsignedBar = Make(&int16, r);
    typed = dynamic_cast<Controls::Bargraph<short>*>(unsignedBar.get());
    // This does not fit the tag's own short, so limits must be held wider than the tag's type.
    EXPECT_EQ(4294967295, typed->GetMinimum()->AsInt64());

    auto& real = Put<float>(2, 0);
    r = Range(0x3F800000, 0, 0x42C80000);           // 1.0 and 100.0
    r.rangeFlags = BargraphRecord::MinimumUnsigned; // ignored for float bars
    auto floatBar = Make(&real, r);
    auto* typedFloat = dynamic_cast<Controls::Bargraph<float>*>(floatBar.get());
    ASSERT_NE(nullptr, typedFloat);
    EXPECT_EQ(1.0, typedFloat->GetMinimum()->AsDouble());
    EXPECT_EQ(100.0, typedFloat->GetMaximum()->AsDouble());
}

TEST_F(BargraphTest, GeometryObjectsPlaceTheBarAndItsZeroLine)
{
    using Controls::BarDirection;
    using Controls::BarScalePosition;
    struct Case
    {
        BarDirection direction;
        BarScalePosition scale;
        CGUIRect inset;
        float zero;
        float value;
        CGUIRect bar;
        CGUIRect line;
    };
    // Zero and value are pixel distances from the edge where the direction starts: bottom for Up,
    // top for Down, left for Right, right for Left. A scale takes 16 px off its side. In the
    // second case the left edge moves from 10 to 26, zero 20 lies at y 200 - 20 = 180 and value 5
    // at 195, so the bar hangs below its zero line.
    const Case cases[] = {
        {BarDirection::Up,
         BarScalePosition::None,
         {0, 0, 40, 200},
         0,
         50,
         {0, 150, 40, 200},
         {0, 201, 40, 200}},
        {BarDirection::Up,
         BarScalePosition::LeftOrTop,
         {10, 0, 110, 200},
         20,
         5,
         {26, 180, 110, 195},
         {26, 180, 110, 181}},
        {BarDirection::Down,
         BarScalePosition::RightOrBottom,
         {10, 0, 110, 200},
         20,
         50,
         {10, 20, 94, 50},
         {10, 20, 94, 21}},
        {BarDirection::Right,
         BarScalePosition::RightOrBottom,
         {0, 0, 300, 40},
         10,
         60,
         {10, 0, 60, 24},
         {10, 0, 9, 24}},
        {BarDirection::Left,
         BarScalePosition::None,
         {0, 0, 300, 40},
         20,
         5,
         {280, 0, 295, 40},
         {280, 0, 279, 40}},
        {BarDirection::Left,
         BarScalePosition::LeftOrTop,
         {0, 0, 300, 40},
         5,
         20,
         {280, 16, 295, 40},
         {294, 16, 295, 40}},
    };
    for (const Case& c : cases) {
        const bool vertical = Controls::IsVertical(c.direction);
        auto area = Controls::MakeBarArea(vertical, c.scale);
        auto direction = Controls::MakeBarDirection(c.direction);
        auto line = Controls::MakeZeroLine(c.direction, 0xFF000000u);
        CGUIRect bar = c.inset;
        // The order counts: the area cuts the scale's strip off across the bar, the direction then
        // sets the extent along it, and the zero line is taken from the finished bar. Which end of
        // the bar holds the line depends on whether the value lies above zero.
        area->Apply(bar, c.inset);
        direction->Place(bar, c.inset, c.zero, c.value);
        line->Place(bar, c.value > c.zero);
        const auto text = [](const CGUIRect& r) {
            return RecordingGraphicsAdaptor::Coords({r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2()});
        };
        const std::string what = std::to_string(static_cast<int>(c.direction)) + "/" +
                                 std::to_string(static_cast<int>(c.scale));
        EXPECT_EQ(text(c.bar), text(bar)) << what;
        EXPECT_EQ(text(c.line), text(line->GetLine())) << what;
    }
}

TEST_F(BargraphTest, ValuesMapToPixelsFromTheDirectionsOriginEdge)
{
    struct Case
    {
        int32_t minimum, zero, maximum, value;
        // Pixels from the bottom edge of a bar area 200 px high, since Make's default size has no
        // scale here.
        float zeroPosition, valuePosition;
        bool zeroLine;
    };
    // Position is (value - minimum) * 200 / (maximum - minimum). For -100 to 100 the factor is 1,
    // so zero lies at 100 and -50 at 50. The zero line shows only for a zero point strictly inside
    // the range: in the third case it equals the maximum and there is none. For 5 in 0 to 400, 2.5
    // px plus one half gives 3.
    const Case cases[] = {
        {0, 0, 100, 50, 0, 100, false},
        {-100, 0, 100, -50, 100, 50, true},
        {-100, 100, 100, 0, 200, 100, false},
        // Outside the range the bar runs past the area; the clip cuts it.
        {0, 0, 100, 150, 0, 300, false},
        // Rounded half up, then toward zero: -2.5 px is -2.
        {0, 0, 200, -3, 0, -2, false},
        {0, 0, 400, 5, 0, 3, false},
    };
    for (const Case& c : cases) {
        TagAt(0)->Set(c.value);
        auto bar = Make(TagAt(0), Range(c.minimum, c.zero, c.maximum));
        auto* typed = dynamic_cast<Controls::Bargraph<int>*>(bar.get());
        // Computes the positions read below, so it has to come first.
        ASSERT_TRUE(typed->UpdateGeometry());
        EXPECT_EQ(c.zeroPosition, typed->GetZeroPosition()) << c.value;
        EXPECT_EQ(c.valuePosition, typed->GetValuePosition()) << c.value;
        EXPECT_EQ(c.zeroLine, typed->IsZeroLineVisible()) << c.value;
    }
}

TEST_F(BargraphTest, EmptyAndUnreadableRangesGiveNoBar)
{
    // Equal limits: no scale factor.
    auto equal = Make(TagAt(0), Range(5, 5, 5));
    EXPECT_FALSE(equal->UpdateGeometry());

    // An int64 tag's own limits span the whole type: the difference must not overflow.
    auto& wide = Put<int64_t>(1, 0);
    // The range is 2^64 - 1 wide, more than an int64 holds. Zero, the initial value, falls in the
    // middle at 100 px and the largest value at 200, hence a bar of 100 px.
    wide.Set(std::numeric_limits<int64_t>::max());
    BargraphRecord own = Range(0, 0, 0);
    own.rangeFlags = BargraphRecord::FromTagDefinition;
    auto extreme = Make(&wide, own);
    ASSERT_TRUE(extreme->UpdateGeometry());
    EXPECT_EQ(100, extreme->GetBarRect().GetHeight());

    // A float value that is not a number.
    auto& real = Put<double>(2, std::nan(""));
    // 0x42C80000 holds the float bits of 100.0, and 0 those of 0.0.
    auto nanBar = Make(&real, Range(0, 0, 0x42C80000));
    EXPECT_FALSE(nanBar->UpdateGeometry());
    auto& huge = Put<double>(3, 1e300);
    auto hugeBar = Make(&huge, Range(0, 0, 0x42C80000));
    // Huge but finite still counts as readable: only a value that is not a number takes the bar
    // away.
    EXPECT_TRUE(hugeBar->UpdateGeometry());

    // A range tag id that names no tag: nothing to draw, no crash.
    BargraphRecord missing = Range(0, 0, 100);
    // With this flag the maximum field is a tag id, not a limit.
    missing.rangeFlags = BargraphRecord::MaximumIsTag;
    missing.maximum = 9999;
    auto noTag = Make(TagAt(0), missing);
    EXPECT_FALSE(noTag->UpdateGeometry());
    graphics.adaptor->calls.clear();
    // A bar without geometry still draws successfully, but only its background.
    EXPECT_TRUE(noTag->DoDraw());
    EXPECT_EQ(std::vector<std::string>{"FilledRect 0,0,40,200 ff000001 w1"},
              graphics.adaptor->Matching("FilledRect"));
}

TEST_F(BargraphTest, RangeColourAndBlinkFollowTheTagsLimits)
{
    auto& tag = Put<int>(1, 0);
    tag.SetLowLimit(10);
    tag.SetHighLimit(90);
    BargraphRecord r = Range(0, 0, 100);
    // One bit per range: 0x04 stands for below the low limit, and 0x02, used in the blinking test
    // further down, for within the limits.
    r.blinkFlags = 0x04; // below only
    auto bar = Make(&tag, r);
    struct Case
    {
        int value;
        uint32_t colour;
        bool blinks;
    };
    // Both limits belong to the range within: 10 and 90 still take the middle colour, 9 and 91 do
    // not.
    const Case cases[] = {
        {9, 0xFF0000CCu, true},   {10, 0xFF0000BBu, false}, {50, 0xFF0000BBu, false},
        {90, 0xFF0000BBu, false}, {91, 0xFF0000AAu, false},
    };
    for (const Case& c : cases) {
        tag.Set(c.value);
        EXPECT_EQ(c.colour, bar->GetRangeColour()) << c.value;
        EXPECT_EQ(c.blinks, bar->IsRangeBlinking()) << c.value;
    }

    // A limit tag gives its current value.
    auto& high = Put<int>(2, 40);
    // The bound tag replaces the constant 90, so 50 is now above the limit of 40. Raising that tag
    // to 60 brings the same value back within, although the bar's own tag was not touched: the
    // colour must be worked out from current limits at each request.
    tag.GetLimits().highLimit.Bind(high);
    tag.Set(50);
    EXPECT_EQ(0xFF0000AAu, bar->GetRangeColour());
    high.Set(60);
    EXPECT_EQ(0xFF0000BBu, bar->GetRangeColour());
}

TEST_F(BargraphTest, KeyboardIdNoneDisablesTheKitObject)
{
    // 0xFFFF is the id for no keyboard; any other id, such as 3, leaves the object enabled. The
    // record is read when the bar is made, hence a new bar for each id.
    BargraphRecord r = Range(0, 0, 100);
    r.keyboard = 0xFFFF;
    EXPECT_TRUE(Make(TagAt(0), r)->IsDisabled());
    r.keyboard = 3;
    EXPECT_FALSE(Make(TagAt(0), r)->IsDisabled());
}

TEST_F(BargraphTest, TagDefinitionModeFollowsLimitTagsAndCopiesConstantsOnce)
{
    auto& tag = Put<int>(1, 7);
    auto& maximum = Put<int>(2, 100);
    // Must be set before Make, because a constant limit is copied when the bar is made.
    tag.SetMinimum(-100);
    tag.GetLimits().maximum.Bind(maximum);
    BargraphRecord r = Range(1, 2, 3);
    // The tag definition outranks the rest: the record's 1, 2 and 3 are not used, nor is the 1
    // looked up as a tag id despite MinimumIsTag.
    r.rangeFlags = BargraphRecord::FromTagDefinition | BargraphRecord::MinimumIsTag;
    auto bar = Make(&tag, r);
    auto* typed = dynamic_cast<Controls::Bargraph<int>*>(bar.get());
    EXPECT_EQ(-100, typed->GetMinimum()->AsInt64());
    EXPECT_EQ(100, typed->GetMaximum()->AsInt64());
    // The zero point comes from the tag's initial value, 7, and stays there when the tag is set to
    // 50 below.
    EXPECT_EQ(7, typed->GetZeroPoint()->AsInt64());

    maximum.Set(300);
    tag.SetMinimum(0);
    tag.Set(50);
    EXPECT_EQ(300, typed->GetMaximum()->AsInt64());
    EXPECT_EQ(-100, typed->GetMinimum()->AsInt64());
    EXPECT_EQ(7, typed->GetZeroPoint()->AsInt64());
    ASSERT_TRUE(typed->UpdateGeometry());
    // The range is now -100 to 300, so 50 lies at 150 * 200 / 400 = 75 px. Had the new minimum of
    // 0 been taken over, it would be 33.
    EXPECT_EQ(75, typed->GetValuePosition());
}

TEST_F(BargraphTest, DrawsBackgroundScaleBarZeroLineInThatOrder)
{
    TagAt(0)->Set(-50);
    BargraphRecord r = Range(-100, 0, 100);
    r.scalePosition = 1;
    r.divisions = 0; // taken as 1: two long ticks
    auto bar = Make(TagAt(0), r);
    graphics.adaptor->calls.clear();
    EXPECT_TRUE(bar->DoDraw());
    // Comparing the whole list pins the order and rules out extra calls. The range of 200 over 200
    // px gives one pixel per unit: zero is 100 px and -50 is 50 px from the bottom, so the bar
    // runs from y 100 to 150, and it starts at x 16, right of the scale.
    EXPECT_EQ((std::vector<std::string>{
                  "FilledRect 0,0,40,200 ff000001 w1",
                  "Line 10,0,10,199 ff0000dd w1",
                  "Line 10,0,0,0 ff0000dd w1",
                  "Line 10,199,0,199 ff0000dd w1",
                  "FilledRect 16,100,40,150 ff0000bb w1",
                  "FilledRect 16,100,40,101 ff0000dd w1",
                  // The appearance element's frame lies over the bar.
                  "BevelFrame 0,0,40,200 state 1",
              }),
              graphics.adaptor->calls);
}

TEST_F(BargraphTest, TheOffPhaseHidesABlinkingBarAndItsZeroLine)
{
    TagAt(0)->Set(-50);
    BargraphRecord r = Range(-100, 0, 100);
    r.blinkFlags = 0x02;
    auto bar = Make(TagAt(0), r);
    // Puts the bar on the ticker, since -50 is within the limits and 0x02 makes that range blink.
    bar->UpdateBlink();
    auto& ticker = Controls::HalfSecondTicker::Shared();
    EXPECT_TRUE(ticker.Contains(bar.get()));
    // The hidden phase is the one where GetPhase is true; ticking only when needed makes the test
    // independent of the phase it starts in.
    if (!ticker.GetPhase())
        ticker.Tick();
    graphics.adaptor->calls.clear();
    bar->DoDraw();
    EXPECT_EQ(std::vector<std::string>{"FilledRect 0,0,40,200 ff000001 w1"},
              graphics.adaptor->Matching("FilledRect"));
    ticker.Tick();
    graphics.adaptor->calls.clear();
    bar->DoDraw();
    // The background, the bar and the zero line.
    EXPECT_EQ(3u, graphics.adaptor->Matching("FilledRect").size());

    // Out of the blinking range the bargraph leaves the ticker.
    TagAt(0)->Set(0);
    // With the high limit at -60 the value 0 is above the limits, a range whose blink bit is not
    // set. The following UpdateBlink takes the bar off the ticker.
    static_cast<Tag::NumericValue<int>*>(TagAt(0))->SetHighLimit(-60);
    bar->UpdateBlink();
    EXPECT_FALSE(ticker.Contains(bar.get()));
}

} // namespace

namespace {

// A tag without limits spans its whole type: in tag-definition mode the bar grows from the
// initial value (0) to the value, across half the bar area for a value at either end of
// a signed type and across all of it for the top of an unsigned one (the area is 200 px high).
TEST_F(BargraphTest, TagsWithoutLimitsSpanTheirType)
{
    BargraphRecord own = Range(0, 0, 0);
    own.rangeFlags = BargraphRecord::FromTagDefinition;
    uint32_t index = 0;
    // Each call uses a tag index of its own. The tag is created with zero and set afterwards,
    // because the initial value becomes the zero point. A failed assertion leaves only the lambda,
    // so the remaining types are still checked.
    const auto check = [&]<class T>(T value, const char* what, int length) {
        SCOPED_TRACE(what);
        auto& tag = Put<T>(++index, T{});
        tag.Set(value);
        auto bar = Make(&tag, own);
        ASSERT_TRUE(bar->UpdateGeometry()) << "no bar";
        EXPECT_EQ(length, bar->GetBarRect().GetHeight());
    };
    // The width of this range, largest minus lowest, is itself beyond a double, so a plain
    // subtraction would give infinity and no usable scale factor.
    check(std::numeric_limits<double>::max(), "double, largest", 100);
    check(std::numeric_limits<double>::lowest(), "double, lowest", 100);
    check(std::numeric_limits<float>::max(), "float", 100);
    // The full 200 px at the largest int64 mean that the range of an unsigned 64-bit tag ends
    // there; with 2^64 - 1 as its end the bar would cover only half the area.
    check(uint64_t{std::numeric_limits<int64_t>::max()}, "unsigned 64 bits", 200);
    check(std::numeric_limits<uint32_t>::max(), "unsigned 32 bits", 200);
}

} // namespace

// Every value above the minimum fills a bar from the minimum's edge, in each direction and with
// the scale on either side or none: the fill is drawn over the scale, never left out.
TEST_F(BargraphTest, EveryValueAboveTheMinimumIsFilled)
{
    for (uint8_t direction = 0; direction < 4; ++direction) {
        for (uint8_t scale = 0; scale < 3; ++scale) {
            // Starts at 1, since a value equal to the zero point gives a bar of no length.
            for (int32_t value = 1; value <= 100; ++value) {
                SCOPED_TRACE("direction " + std::to_string(direction) + ", scale " +
                             std::to_string(scale) + ", value " + std::to_string(value));
                TagAt(0)->Set(value);
                BargraphRecord r = Range(0, 0, 100);
                r.direction = direction;
                r.scalePosition = scale;
                r.divisions = 5;
                const bool vertical = direction < 2;
                // The long side follows the direction, so one unit is 2 px in either orientation.
                auto bar = Make(TagAt(0), r, vertical ? 40 : 200, vertical ? 200 : 40);
                graphics.adaptor->calls.clear();
                ASSERT_TRUE(bar->DoDraw());
                const auto& calls = graphics.adaptor->calls;
                // The tag has no limits set, so its fill has the colour for within.
                const auto fill = std::find_if(calls.begin(), calls.end(), [](const auto& call) {
                    return call.rfind("FilledRect", 0) == 0 &&
                           call.find("ff0000bb") != std::string::npos;
                });
                ASSERT_NE(fill, calls.end());
                // Drawn after the scale's lines.
                const auto lastScale =
                    std::find_if(calls.rbegin(), calls.rend(), [](const auto& call) {
                        return call.find("ff0000dd") != std::string::npos &&
                               call.rfind("Line", 0) == 0;
                    });
                // Without a scale there are no lines and nothing to compare.
                if (lastScale != calls.rend()) {
                    // Turns the reverse iterator into a forward index: in five calls with the last
                    // line at index 2, rend() - lastScale is 3, less one is 2.
                    EXPECT_GT(fill - calls.begin(), calls.rend() - lastScale - 1);
                }
            }
        }
    }
}
