// The gauge control: its factory and limit handles, the build of its parts and how they follow
// tag changes, size changes and scales that cannot be drawn.
#include "runtime/controls/ControlFixture.h"
#include "support/VertexRecordingGraphics.h"

#include <gauge/Gauge.h>

#include <controls/Shapes.h>
#include <controls/SmallControls.h>
#include <controls/StateButton.h>

#include <kit/GUI.h>

#include <algorithm>

using namespace Halyard::Test;
using Controls::GaugeRecord;

namespace {

class GaugeTest : public ControlTest
{
protected:
    // Stores a new value under the tag and returns it as its concrete type. The static_cast is
    // valid because the value was created with the same T just before.
    template <class T> Tag::NumericValue<T>& Put(uint32_t index, T initial)
    {
        Tag::ValueManager::Instance()->SetValue(FirstTag + index, Tag::Value::Create<T>(initial));
        return static_cast<Tag::NumericValue<T>&>(*TagAt(index));
    }

    // A 270-degree dial from 0 to 100 with every part, on tag 0.
    static GaugeRecord Full()
    {
        GaugeRecord r;
        r.tag = FirstTag;
        r.minimum = 0;
        r.maximum = 100;
        r.startAngle = -45;
        r.sweepAngle = 270;
        r.direction = 0;
        r.scaleArcShown = true;
        r.scaleArcWidth = 3;
        r.rangeWidth = 6;
        r.rangeShown = {true, true, true};
        r.labelStep = 20;
        r.labelsShown = true;
        r.labelDistance = 2;
        // The last number of a set is its step: 10 gives 11 ticks from 0 to 100, and 2 gives 51.
        // The third set keeps its defaults, which is why BuildsEveryPartInsideTheControl expects
        // two.
        r.ticks[0] = {true, 10, 2, 0xFF000000u, 10};
        r.ticks[1] = {true, 5, 1, 0xFF000000u, 2};
        r.valueTextShown = true;
        r.valueTextPosition = 1;
        r.hub = {12, 0xFF0000FFu};
        r.needle = {0, 6, -5, 0xFFFF0000u};
        return r;
    }

    // Goes through the factory as the runtime does, so the result is null when the factory refuses
    // the tag. The control is square, with size as both width and height.
    std::unique_ptr<Controls::GaugeBase> Make(const GaugeRecord& record, int16_t size = 240)
    {
        Controls::ItemHead head = Controls::ItemHead::FromRect(0, 0, size, size, 0, 0);
        head.itemType = 1017;
        return Controls::GaugeFactory::Create(&root, &host, nullptr, head, record, {});
    }

    // A part that was not built counts as hidden, so a negative check does not tell null from
    // invisible.
    static bool Shown(const CGUIObject* object) { return object && !object->IsInvisible(); }

    // Declared before root, so the recording adaptor is there when root is constructed and is
    // destroyed after it.
    ScopedVertexGraphics graphics;
    CGUI root{0, 0, 800, 600};
};

TEST_F(GaugeTest, RecordFieldsSitAtTheirOffsets)
{
    // A body without a picture, all zero except for the bytes set below, so a field read from a
    // wrong offset gives 0 or a neighbour's value.
    std::vector<uint8_t> b(184);
    b[0] = 0x65;
    b[4] = 0x13;
    b[6] = 2;
    b[8] = 0xFF;
    // Numbers are little-endian: byte 19 is the top byte of the float that starts at 16.
    b[19] = 0x3F; // start 0.5 (0x3F000000)
    b[24] = 1;
    b[37] = 1;
    b[41] = 1;
    b[85] = 1;
    b[86] = 0xF6; // -10
    b[100] = 1;
    b[101] = 12;
    b[124] = 1;
    b[130] = 2;
    b[156] = 7;
    b[164] = 3;
    b[166] = 0xFB; // -5
    b[172] = 0x44;
    const GaugeRecord r = GaugeRecord::Parse(b);
    EXPECT_EQ(0x65u, r.tag);
    EXPECT_EQ(0x13, r.limitFlags);
    EXPECT_EQ(2, r.formatEntry);
    EXPECT_EQ(0xFFu, r.minimum);
    EXPECT_EQ(0.5f, r.startAngle);
    EXPECT_EQ(1, r.direction);
    EXPECT_TRUE(r.rangesOutside);
    EXPECT_EQ((std::array<bool, 3>{false, true, false}), r.rangeShown);
    EXPECT_TRUE(r.labelsOutside);
    // The byte after 0xF6 is 0, so -10 comes out only when the field is read as one signed byte;
    // read as 16 bits it would be 246. The needle's offset of -5 works the same way.
    EXPECT_EQ(-10, r.labelDistance);
    EXPECT_TRUE(r.ticks[1].shown);
    EXPECT_EQ(12, r.ticks[1].length);
    EXPECT_TRUE(r.ticksOutside);
    EXPECT_EQ(2, r.valueTextLabel);
    EXPECT_EQ(7, r.hub.size);
    EXPECT_EQ(3, r.needle.type);
    EXPECT_EQ(-5, r.needle.lengthOffset);
    EXPECT_EQ(0x44u, r.frameColour);
}

TEST_F(GaugeTest, FactoryRefusesTypesWithoutGaugeAndMissingTags)
{
    Tag::ValueManager::Instance()->SetValue(FirstTag + 1, Tag::Value::Create<bool>(false));
    Put<uint64_t>(2, 0);
    Put<double>(3, 0);
    Tag::ValueManager::Instance()->SetValue(FirstTag + 4, Tag::Value::CreateString("x", 8));
    GaugeRecord r = Full();
    // Tags 1 to 4 exist with types that have no gauge (bool, 64-bit integer, double, string); 99
    // was not created.
    for (uint32_t index : {1u, 2u, 3u, 4u, 99u}) {
        r.tag = FirstTag + index;
        EXPECT_EQ(nullptr, Make(r)) << index;
    }
    Put<short>(5, 0);
    r.tag = FirstTag + 5;
    // A short is accepted, so the refusals above come from the type or the missing tag and not
    // from the rest of the record.
    EXPECT_NE(nullptr, Make(r));
}

TEST_F(GaugeTest, LimitHandlesFromFlags)
{
    auto& tag = Put<int>(1, 0);
    tag.SetMinimum(-50);
    tag.SetMaximum(50);
    struct Case
    {
        uint8_t flags;
        uint32_t minimum, maximum;
        double expectedMinimum, expectedMaximum;
    };
    // The same 32 bits mean different numbers by flag. 0xFFFFFFFF as minimum is 4294967295 with
    // 0x04 and -1 without it; 0x08 does the same for the maximum, where 0x80000000 becomes
    // 2147483648. In the first case 777 and 778 must be ignored.
    const Case cases[] = {
        // The tag's own limits win over every other flag.
        {0x10 | 0x01 | 0x02 | 0x04, 777, 778, -50, 50},
        {0x04, 0xFFFFFFFFu, 10, 4294967295.0, 10},
        {0x00, 0xFFFFFFFFu, 10, -1, 10},
        {0x08, 0, 0x80000000u, 0, 2147483648.0},
    };
    for (const Case& c : cases) {
        GaugeRecord r = Full();
        r.tag = FirstTag + 1;
        r.limitFlags = c.flags;
        r.minimum = c.minimum;
        r.maximum = c.maximum;
        auto gauge = Make(r);
        // The limit handles belong to the typed gauge, and an int tag must have produced the int
        // version.
        auto* typed = dynamic_cast<Controls::TypedGauge<int>*>(gauge.get());
        ASSERT_NE(nullptr, typed);
        // Compared as double, which holds both the negative and the large unsigned limits exactly.
        EXPECT_EQ(c.expectedMinimum, typed->GetMinimumHandle()->AsDouble()) << int{c.flags};
        EXPECT_EQ(c.expectedMaximum, typed->GetMaximumHandle()->AsDouble()) << int{c.flags};
    }
}

TEST_F(GaugeTest, BuildsEveryPartInsideTheControl)
{
    GaugeRecord r = Full();
    r.hub.size = 7;
    auto gauge = Make(r);
    const auto& layout = gauge->GetLayout();
    EXPECT_EQ(3, layout.input.hubRadius);
    EXPECT_FALSE(layout.fitFailed);
    EXPECT_FALSE(layout.radiiFailed);
    EXPECT_TRUE(Shown(gauge->GetNeedle()));
    EXPECT_TRUE(Shown(gauge->GetScaleArc()));
    EXPECT_TRUE(Shown(gauge->GetValueText()));
    ASSERT_EQ(2u, gauge->GetTickSetCount());
    // 100 / 10 + 1 = 11 ticks, 100 / 2 + 1 = 51 and, for labels, 100 / 20 + 1 = 6. Both ends count
    // because a sweep of 270 degrees does not bring the maximum back onto the minimum.
    EXPECT_EQ(11u, gauge->GetTickList(0)->GetLineCount());
    EXPECT_EQ(51u, gauge->GetTickList(1)->GetLineCount());
    EXPECT_EQ(6u, gauge->GetLabels().size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Shown(gauge->GetRangeArc(i))) << i;
    EXPECT_GT(layout.radii.dial, 0);
    EXPECT_LE(layout.centre.x + layout.radii.dial, 240);
}

TEST_F(GaugeTest, AMaximumTagRedrawsNeedleTicksRangesAndLabelsALimitTagOnlyTheRanges)
{
    auto& value = Put<int>(1, 50);
    auto& maximum = Put<int>(2, 100);
    auto& high = Put<int>(3, 80);
    // The high limit of the value is itself a tag, so the border between the normal and high
    // ranges can move while the scale stays as it is.
    value.GetLimits().highLimit.Bind(high);
    GaugeRecord r = Full();
    r.tag = FirstTag + 1;
    r.limitFlags = GaugeRecord::MaximumIsTag;
    r.maximum = FirstTag + 2;
    auto gauge = Make(r);
    const auto drawArcs = [&] {
        for (size_t i = 0; i < 3; ++i)
            gauge->GetRangeArc(i)->DoDraw();
    };
    // Drawing builds the arcs. Without it they might still be waiting for their first build, and
    // NeedsRebuild would prove nothing about the tag change.
    drawArcs();
    // Matrix and points are kept as copies, so they hold the old state after the gauge has changed
    // its own.
    const auto matrix = gauge->GetNeedle()->GetMatrix();
    const auto ticks = gauge->GetTickList(0)->GetPoints();

    high.Set(60);
    gauge->OnValueChanged(high.GetData());
    // The normal range ends at the high limit, so its arc is out of date, while needle and ticks
    // depend on the scale alone.
    EXPECT_TRUE(gauge->GetRangeArc(1)->NeedsRebuild());
    EXPECT_EQ(matrix, gauge->GetNeedle()->GetMatrix());
    EXPECT_EQ(ticks.size(), gauge->GetTickList(0)->GetPoints().size());

    // Clears the rebuild marks left by the limit change before the maximum is tested.
    drawArcs();
    maximum.Set(200);
    gauge->OnValueChanged(maximum.GetData());
    // The value stays at 50 but is now a quarter of the scale instead of half: the needle goes
    // from 135 to 67.5 degrees along the sweep.
    EXPECT_NE(matrix, gauge->GetNeedle()->GetMatrix());
    // With a maximum of 200 there are 200 / 10 + 1 = 21 ticks and 200 / 20 + 1 = 11 labels.
    EXPECT_EQ(21u, gauge->GetTickList(0)->GetLineCount());
    EXPECT_TRUE(gauge->GetRangeArc(2)->NeedsRebuild());
    EXPECT_EQ(11u, gauge->GetLabels().size());

    // The value itself turns the needle only.
    const auto before = gauge->GetNeedle()->GetMatrix();
    // 150 lies inside the new scale, so the needle moves to a place of its own and not to a
    // clamped end.
    value.Set(150);
    gauge->OnValueChanged(value.GetData());
    EXPECT_NE(before, gauge->GetNeedle()->GetMatrix());
}

TEST_F(GaugeTest, OnlyARealSizeChangeRelayouts)
{
    auto gauge = Make(Full());
    // Construction may lay out the gauge too, so only the difference from here on counts.
    const uint32_t before = gauge->GetRelayoutCount();
    gauge->SetWidth(gauge->GetWidth());
    gauge->SetHeight(gauge->GetHeight());
    EXPECT_EQ(before, gauge->GetRelayoutCount());
    gauge->SetWidth(120);
    EXPECT_EQ(before + 1, gauge->GetRelayoutCount());
    // A 270-degree dial reaches its full radius to the left and right, so a width of 120 leaves at
    // most 60.
    EXPECT_LT(gauge->GetLayout().radii.dial, 70);
}

TEST_F(GaugeTest, ScalesThatCannotBeDrawnHideWhatNeedsThem)
{
    struct Case
    {
        const char* what;
        uint32_t minimum, maximum;
        uint8_t flags;
        bool needle;
        size_t ticks;
    };
    // An empty scale still has a place for the needle, its start, but no ticks or labels. A
    // reversed scale, or one whose maximum tag 9999 does not exist, has no place for the needle
    // either.
    const Case cases[] = {
        {"minimum above maximum", 100, 0, 0, false, 0},
        {"minimum equals maximum", 50, 50, 0, true, 0},
        {"maximum tag missing", 0, 9999, GaugeRecord::MaximumIsTag, false, 0},
    };
    for (const Case& c : cases) {
        GaugeRecord r = Full();
        r.minimum = c.minimum;
        r.maximum = c.maximum;
        r.limitFlags = c.flags;
        auto gauge = Make(r);
        EXPECT_EQ(c.needle, Shown(gauge->GetNeedle())) << c.what;
        EXPECT_EQ(0u, gauge->GetLabels().size()) << c.what;
        EXPECT_EQ(c.ticks, gauge->GetTickList(0)->GetLineCount()) << c.what;
        // The arc follows from the angles and the size alone, so a bad scale does not hide it.
        EXPECT_TRUE(Shown(gauge->GetScaleArc())) << c.what;
    }
    // Smaller than the hub: everything is hidden.
    GaugeRecord r = Full();
    // A hub of 200 has a radius of 100, which cannot fit into a control of 60.
    r.hub.size = 200;
    auto tiny = Make(r, 60);
    EXPECT_TRUE(tiny->GetLayout().fitFailed);
    EXPECT_FALSE(Shown(tiny->GetNeedle()));
    EXPECT_FALSE(Shown(tiny->GetScaleArc()));
    EXPECT_FALSE(Shown(tiny->GetTickList(0)));
    EXPECT_FALSE(Shown(tiny->GetValueText()));
}

TEST_F(GaugeTest, ReversedLimitsHideTheRangeArcs)
{
    auto& value = Put<int>(1, 50);
    // The low limit lies above the high one. All three arcs must go, not just the normal range
    // between the limits.
    value.SetLowLimit(70);
    value.SetHighLimit(30);
    GaugeRecord r = Full();
    r.tag = FirstTag + 1;
    auto gauge = Make(r);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Shown(gauge->GetRangeArc(i))) << i;
}

TEST_F(GaugeTest, AValueTextOnALimitTagIsMeasuredWithTheExtremeOfItsType)
{
    auto& value = Put<short>(1, 0);
    auto& maximum = Put<short>(2, 100);
    auto& limit = Put<short>(3, 1000);
    // The maximum tag's own upper limit is now another tag and can change at run time. No fixed
    // number bounds the text, so the largest short, 32767, is measured; the lower limit is a plain
    // -5 and is measured as it is.
    maximum.GetLimits().maximum.Bind(limit);
    maximum.SetMinimum(-5);
    GaugeRecord r = Full();
    r.tag = FirstTag + 1;
    r.limitFlags = GaugeRecord::MaximumIsTag;
    r.maximum = FirstTag + 2;
    (void)value;
    // Only texts measured while the gauge is built may count.
    graphics.adaptor->measured.clear();
    auto gauge = Make(r);
    const auto& measured = graphics.adaptor->measured;
    EXPECT_NE(measured.end(), std::find(measured.begin(), measured.end(), "32767"));
    EXPECT_NE(measured.end(), std::find(measured.begin(), measured.end(), "-5"));
    EXPECT_EQ(35, gauge->GetLayout().input.valueTextWidth);
}

} // namespace

namespace {

TEST_F(GaugeTest, AHugeMaximumStopsAtOneTickAndLabelPerPixelOfArc)
{
    GaugeRecord r = Full();
    // 2000000000 still fits a signed 32-bit integer, so no unsigned flag is needed. With a step of
    // 1 the scale alone would ask for two billion ticks.
    r.maximum = 2000000000;
    r.ticks[0].step = 1;
    r.labelStep = 1;
    auto gauge = Make(r);
    const auto& layout = gauge->GetLayout();
    // Arc length in pixels is radius times sweep in radians, cut to a whole number, plus one for
    // the start. A radius of 100 over 270 degrees gives 471 + 1 = 472.
    const auto arc = [](float radius, float sweep) {
        return static_cast<size_t>(radius * sweep) + 1;
    };
    const float sweep = layout.angles.sweepRadians;
    EXPECT_EQ(arc(layout.radii.tickBase, sweep), gauge->GetTickList(0)->GetLineCount());
    // Labels have a radius of their own, so their cap differs from that of the ticks.
    EXPECT_EQ(arc(layout.radii.label, sweep), gauge->GetLabels().size());
    // A bound that does not use the layout's numbers: a dial of at most 120 pixels over 270
    // degrees has an arc of about 565.
    EXPECT_LT(gauge->GetLabels().size(), 1000u);
}

} // namespace
