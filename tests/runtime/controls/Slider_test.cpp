// The slider: scale and rounding per data type, range ends from settings, tags and the value's
// own limits, and the knob's grab, drag and release through the kit's dispatch.
#include "ControlFixture.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/RefusingNotShared.h"
#include "support/SystemMessageRecorder.h"

#include <controls/Slider.h>

#include <tags/NotShared.h>
#include <tags/ValueFormatter.h>

#include <kit/GUI.h>

#include <datamodel/DataAbs.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Halyard::Test;
using Controls::Slider;
using Controls::SliderSettings;
using Controls::TypedSlider;

namespace {

// Builds one slider at a time on the tag at index Bound and drives it in two ways: through the kit
// widget (SetValue, then WriteValue) to check the arithmetic, or with mouse events at the root to
// check grab and drag. With a travel of 200 the knob's left edge runs from x = 100 to x = 300,
// which is where the pixel numbers in the tests come from.
class SliderTest : public ControlTest
{
protected:
    // Index of the tag that Make binds. Range and limit tags take indexes 1 and 2, so they never
    // replace it.
    static constexpr uint32_t Bound = 0;

    // The sliders go before the tags they are bound to.
    void TearDown() override
    {
        root.RemoveAllObjects();
        ControlTest::TearDown();
    }

    // Puts a new tag in the slot in place of the one there, so a test that loops starts each pass
    // with a fresh value. A slider made for the earlier tag has to be deleted first, because its
    // binding only borrows the tag. The returned pointer does not own the tag, and it is null if
    // the slot holds another type.
    template <class T> Tag::NumericValue<T>* MakeTag(uint32_t index, T initial)
    {
        Tag::ValueManager::Instance()->SetValue(FirstTag + index, Tag::Value::Create<T>(initial));
        return dynamic_cast<Tag::NumericValue<T>*>(TagAt(index));
    }
    // A horizontal slider of width 20 + travel with a knob of 20 at (100, 100).
    Slider* Make(const SliderSettings& settings, int16_t travel = 200, uint8_t inputByte = 1)
    {
        // The right edge is 100 + 20 + travel, so with a knob length of 20 exactly travel pixels
        // are left for the knob to move: 200 gives a right edge of 320 and a last knob position of
        // 300.
        auto head =
            Controls::ItemHead::FromRect(100, 100, static_cast<int16_t>(120 + travel), 130, 0, 1);
        head.inputByte = inputByte;
        // The formatter borrows the tag, so deleting the slider leaves the tag alive and tests can
        // still read it afterwards.
        auto binding =
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(TagAt(Bound)), 0);
        return Controls::CreateSlider(&root, &host, head, std::move(binding), settings, appearance);
    }
    // The knob length of 20 has to match the 20 pixels that Make adds to the width, otherwise the
    // travel and the expected pixel positions no longer agree.
    static SliderSettings Range(int32_t minimum, int32_t maximum, uint8_t orientation = 2)
    {
        SliderSettings settings;
        settings.orientation = orientation;
        settings.knobLength = 20;
        settings.minimum = minimum;
        settings.maximum = maximum;
        return settings;
    }
    // The cast to a reference throws std::bad_cast when the slider was created for another data
    // type, so a wrong choice by CreateSlider fails the test. The slider must not be null.
    template <class T> static TypedSlider<T>& As(Slider* slider)
    {
        return dynamic_cast<TypedSlider<T>&>(*slider);
    }
    // The tag's change delivered to the slider as the task queue would.
    static void Deliver(Slider* slider, Tag::Value* value)
    {
        slider->OnValueChanged(value->GetData());
    }
    void Press(float x, float y)
    {
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, x, y, GUIModifier::LeftButton, 0));
    }
    // A move with the button held, which is what drags a grabbed knob. The target follows from the
    // distance to the press: a press at knob + 5 and a move to knob + 55 shift the knob by 50.
    void Move(float x, float y)
    {
        root.HandleEvent(CGUIMouseEvent(ET_MOUSEMOVE_ARMED, x, y, GUIModifier::LeftButton, 0));
    }
    void Release(float x, float y) { root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, x, y, 0, 0)); }
    float KnobLeft(Slider* slider) const { return slider->GetKnob().GetAbsXPos(); }

    // Members are destroyed in reverse order, so the root goes first, while the appearance
    // settings and the recording graphics still exist.
    ScopedRecordingGraphics graphics;
    Controls::AppearanceSettings appearance;
    CGUI root{0, 0, 800, 480};
};

} // namespace

// The span of 20 is spread over 20000 kit steps, 1000 for each unit. The tag's 1 lies 11 units
// above the minimum of -10, hence position 11000.
TEST_F(SliderTest, ShortRangeOnALongTrackGetsTwentyThousandStepsAndRounds)
{
    MakeTag<short>(Bound, 1);
    Slider* slider = Make(Range(-10, 10));
    auto& typed = As<short>(slider);
    EXPECT_DOUBLE_EQ(1000, typed.GetScale());
    EXPECT_EQ(20000, slider->GetWidget().GetRange().GetMaxValue());
    EXPECT_EQ(11000, slider->GetWidget().GetValue());

    // Positions turn back into values by -10 + position / 1000, rounded to the nearest integer
    // with halves going away from zero: 10499 is 0.499 and gives 0, 10500 is 0.5 and gives 1, 9500
    // is -0.5 and gives -1.
    const std::pair<int32_t, short> positions[] = {{10499, 0}, {10500, 1}, {9500, -1},
                                                   {9501, 0},  {0, -10},   {20000, 10}};
    for (const auto& [position, expected] : positions) {
        slider->GetWidget().SetValue(position);
        slider->WriteValue(true);
        EXPECT_EQ(expected, TagAt(Bound)->AsInt16()) << position;
    }
}

// The kit's range is the span times the scale. A span of 50000 is squeezed into 20000 steps, so
// the scale falls to 0.4 and neighbouring positions lie 2.5 units apart; 1000 and 32766 keep one
// step per unit.
TEST_F(SliderTest, ScaleByTrackAndSpan)
{
    struct Case
    {
        int32_t minimum, maximum;
        int16_t travel;
        double scale;
        int32_t kitMaximum;
    };
    const Case cases[] = {
        {0, 50000, 200, 0.4, 20000}, // very large range
        {0, 1000, 200, 1, 1000},     // a range longer than the track: one step per unit
        {0, 32766, 200, 1, 32766},
        {5, 5, 200, 20000, 1}, // equal ends: the span counts as 1
    };
    for (const Case& c : cases) {
        MakeTag<int32_t>(Bound, 5);
        Slider* slider = Make(Range(c.minimum, c.maximum), c.travel);
        auto& typed = As<int32_t>(slider);
        EXPECT_DOUBLE_EQ(c.scale, typed.GetScale()) << c.maximum;
        EXPECT_EQ(c.kitMaximum, slider->GetWidget().GetRange().GetMaxValue()) << c.maximum;
        // With equal ends the kit still has the positions 0 and 1. Position 1 stands for 5 +
        // 1/20000, which rounds to 5, so the tag cannot leave the only permitted value.
        if (c.minimum == c.maximum) {
            slider->GetWidget().SetValue(1);
            slider->WriteValue(true);
            EXPECT_EQ(5, TagAt(Bound)->AsInt32());
        }
        // Deleted before the next pass puts a new tag in the slot this slider is bound to.
        delete slider;
    }
}

// The settings ask for 0 to 1000, but an unsigned char ends at 255. The topmost position must
// therefore write 255, not a larger number that would wrap around in the tag.
TEST_F(SliderTest, TheValuesOwnLimitsCutTheRange)
{
    MakeTag<unsigned char>(Bound, 0);
    Slider* slider = Make(Range(0, 1000));
    auto& typed = As<unsigned char>(slider);
    EXPECT_DOUBLE_EQ(255, typed.GetRangeMaximum());
    slider->GetWidget().SetValue(slider->GetWidget().GetRange().GetMaxValue());
    slider->WriteValue(true);
    EXPECT_EQ(255, TagAt(Bound)->AsUInt8());
}

TEST_F(SliderTest, FloatValuesAreNotRoundedAndPositionsAreCut)
{
    MakeTag<float>(Bound, 0.25f);
    // The zeros are placeholders. For a float slider the two fields carry the bit pattern of a
    // float, so the ends are copied in with memcpy; a plain assignment would convert the number
    // instead of keeping its bits.
    SliderSettings settings = Range(0, 0);
    const float zero = 0.0f;
    const float ten = 10.0f;
    std::memcpy(&settings.minimum, &zero, sizeof zero);
    std::memcpy(&settings.maximum, &ten, sizeof ten);
    Slider* slider = Make(settings);
    auto& typed = As<float>(slider);
    // 20000 steps over a span of 10 give 2000 for each unit, so 0.25 sits at position 500. In the
    // other direction position 1001 gives 1001 / 2000 = 0.5005, written as it is.
    EXPECT_DOUBLE_EQ(2000, typed.GetScale());
    EXPECT_EQ(500, slider->GetWidget().GetValue());
    TagAt(Bound)->Set(0.49995f);
    Deliver(slider, TagAt(Bound));
    EXPECT_EQ(999, slider->GetWidget().GetValue()); // 999.9 cut, not rounded
    slider->GetWidget().SetValue(1001);
    slider->WriteValue(true);
    EXPECT_FLOAT_EQ(0.5005f, TagAt(Bound)->AsFloat());
}

// CreateSlider answers null for these types, and the child count of 0 shows that a refused slider
// leaves nothing behind in the root.
TEST_F(SliderTest, NoSliderForBoolOrString)
{
    MakeTag<bool>(Bound, false);
    EXPECT_EQ(nullptr, Make(Range(0, 1)));
    Tag::ValueManager::Instance()->SetValue(FirstTag, Tag::Value::CreateString(20, 0));
    EXPECT_EQ(nullptr, Make(Range(0, 1)));
    EXPECT_EQ(0u, root.GetNumberOfChildren());
}

// With MaximumIsTag the maximum field holds a tag ID instead of a number. The slider registers
// with the host for that tag and has to give the registration up when it is deleted.
TEST_F(SliderTest, RangeTagsRescaleAtOnceAndConstantsStay)
{
    MakeTag<int32_t>(Bound, 50);
    auto* maximum = MakeTag<int32_t>(1, 100);
    SliderSettings settings = Range(0, IdOf(1));
    settings.flags = SliderSettings::MaximumIsTag;
    Slider* slider = Make(settings);
    auto& typed = As<int32_t>(slider);
    EXPECT_TRUE(typed.IsMaximumTag());
    EXPECT_FALSE(typed.IsMinimumTag());
    EXPECT_EQ(1u, host.CountFor(maximum));
    EXPECT_DOUBLE_EQ(100, typed.GetRangeMaximum());
    EXPECT_EQ(10000, slider->GetWidget().GetValue());

    // The scale goes from 200 to 20000 / 50000 = 0.4, so the unchanged value 50 moves from
    // position 10000 to 50 * 0.4 = 20. The bound tag is not delivered again; the range tag's
    // change alone moves the knob.
    maximum->Set(int32_t{50000});
    Deliver(slider, maximum);
    EXPECT_DOUBLE_EQ(0.4, typed.GetScale());
    EXPECT_EQ(20, slider->GetWidget().GetValue());
    delete slider;
    EXPECT_EQ(0u, host.CountFor(maximum));
    EXPECT_EQ(50000, maximum->AsInt32()); // referenced, not owned
}

// Both IDs point to tags that do not exist. The range then comes from the bound tag's own limits,
// -20 and 30, and the slider does not report the minimum as a tag, since there is none to follow.
TEST_F(SliderTest, AMissingRangeTagTakesTheValuesOwnLimit)
{
    auto* bound = MakeTag<short>(Bound, 0);
    bound->SetMinimum(-20);
    bound->SetMaximum(30);
    SliderSettings settings = Range(IdOf(14) + 1000, IdOf(15) + 1000);
    settings.flags = SliderSettings::MinimumIsTag | SliderSettings::MaximumIsTag;
    auto& typed = As<short>(Make(settings));
    EXPECT_DOUBLE_EQ(-20, typed.GetRangeMinimum());
    EXPECT_DOUBLE_EQ(30, typed.GetRangeMaximum());
    EXPECT_FALSE(typed.IsMinimumTag());
}

// RangeFromTagLimits makes the slider ignore the 0 to 1000 of its settings and follow the tags
// bound as the value's limits. It observes both, so a delivered change of either limit takes
// effect at once, and deleting it must end both registrations.
TEST_F(SliderTest, TheValuesLimitTagsGiveTheRangeWithBitFive)
{
    auto* low = MakeTag<int32_t>(1, -5);
    auto* high = MakeTag<int32_t>(2, 5);
    auto* bound = MakeTag<int32_t>(Bound, 0);
    bound->GetLimits().minimum.Bind(*low);
    bound->GetLimits().maximum.Bind(*high);
    SliderSettings settings = Range(0, 1000);
    settings.flags = SliderSettings::RangeFromTagLimits;
    Slider* slider = Make(settings);
    auto& typed = As<int32_t>(slider);
    EXPECT_TRUE(typed.IsMinimumTag());
    EXPECT_TRUE(typed.IsMaximumTag());
    EXPECT_DOUBLE_EQ(-5, typed.GetRangeMinimum());
    EXPECT_DOUBLE_EQ(5, typed.GetRangeMaximum());

    high->Set(int32_t{15});
    Deliver(slider, high);
    EXPECT_DOUBLE_EQ(15, typed.GetRangeMaximum());
    delete slider;
    EXPECT_EQ(0u, host.CountFor(low));
    EXPECT_EQ(0u, host.CountFor(high));
}

TEST_F(SliderTest, DraggingPastEitherEndGivesThatEndsValue)
{
    // Orientation 2 has the maximum at the right, orientation 3 at the left.
    for (const uint8_t orientation : {uint8_t{2}, uint8_t{3}}) {
        MakeTag<int32_t>(Bound, 50);
        Slider* slider = Make(Range(0, 100, orientation));
        // 50 is the middle of 0 to 100, so the knob starts at x = 200 in both orientations and the
        // same mouse path serves for each.
        const float start = KnobLeft(slider);
        Press(start + 5, 110);
        ASSERT_TRUE(slider->GetKnob().IsEditTarget()) << int(orientation);
        // The pointer goes 200 pixels beyond the track, but the knob stops at 300, its last
        // position. The value is taken from the knob and not from the pointer, so the release
        // writes exactly the end of the range.
        Move(start + 400, 110);
        EXPECT_FLOAT_EQ(100 + 200, KnobLeft(slider)) << int(orientation);
        Move(start + 400, 110);
        Release(start + 400, 110);
        EXPECT_EQ(orientation == 2 ? 100 : 0, TagAt(Bound)->AsInt32()) << int(orientation);

        Press(KnobLeft(slider) + 5, 110);
        Move(0, 110);
        EXPECT_FLOAT_EQ(100, KnobLeft(slider));
        Release(0, 110);
        EXPECT_EQ(orientation == 2 ? 0 : 100, TagAt(Bound)->AsInt32()) << int(orientation);
        EXPECT_FALSE(slider->GetKnob().IsEditTarget());
        delete slider;
    }
}

// Bit seven of the input byte (0x80) writes the tag at each move; the low bits stay at input mode
// 1. Travel and span are both 200, so one pixel is one unit. The working value follows the knob in
// both modes, and without the bit the tag receives it only on release.
TEST_F(SliderTest, TheTagIsWrittenOnReleaseUnlessBitSevenWritesEveryStep)
{
    for (const bool everyStep : {false, true}) {
        MakeTag<int32_t>(Bound, 0);
        Slider* slider = Make(Range(0, 200), 200, everyStep ? 0x81 : 0x01);
        const float start = KnobLeft(slider);
        Press(start + 5, 110);
        Move(start + 55, 110);
        EXPECT_EQ(everyStep ? 50 : 0, TagAt(Bound)->AsInt32());
        EXPECT_EQ(50, slider->GetWorkingValue()->AsInt32());
        Move(start + 105, 110);
        EXPECT_EQ(everyStep ? 100 : 0, TagAt(Bound)->AsInt32());
        Release(start + 105, 110);
        EXPECT_EQ(100, TagAt(Bound)->AsInt32());
        delete slider;
    }
}

TEST_F(SliderTest, ATrackClickWithoutGrabChangesNothing)
{
    MakeTag<int32_t>(Bound, 20);
    Slider* slider = Make(Range(0, 200));
    // The value 20 puts the knob at x = 120 to 140, so the press at 250 hits the track well to its
    // right.
    const float knob = KnobLeft(slider);
    const int32_t position = slider->GetWidget().GetValue();
    Press(250, 110); // on the track, far from the knob
    EXPECT_FALSE(slider->GetKnob().IsEditTarget());
    Release(250, 110);
    Deliver(slider, TagAt(Bound)); // the redisplay that the end of the drag asks for
    EXPECT_EQ(20, TagAt(Bound)->AsInt32());
    EXPECT_EQ(position, slider->GetWidget().GetValue());
    EXPECT_FLOAT_EQ(knob, KnobLeft(slider));
}

// In these two modes a plain press must not grab the knob, and each mode refuses the other's
// gesture by returning false. The gesture handlers are called directly, so the test needs no real
// waiting time.
TEST_F(SliderTest, InputModesTwoAndThreeGrabOnlyByLongPressOrDoubleClick)
{
    MakeTag<int32_t>(Bound, 0);
    Slider* modeTwo = Make(Range(0, 200), 200, 0x02);
    const float knob = KnobLeft(modeTwo);
    Press(knob + 5, 110);
    EXPECT_FALSE(modeTwo->GetKnob().IsEditTarget());
    EXPECT_FALSE(modeTwo->DoDoubleClick(knob + 5, 110));
    EXPECT_TRUE(modeTwo->DoLongClick(knob + 5, 110));
    EXPECT_TRUE(modeTwo->IsArmed2());
    Move(knob + 35, 110);
    Release(knob + 35, 110);
    EXPECT_EQ(30, TagAt(Bound)->AsInt32());
    delete modeTwo;

    // The first slider left 30 in the tag. Back at 0, the second slider's knob stands where the
    // first one's stood, and the saved coordinate can be used again.
    TagAt(Bound)->Set(int32_t{0});
    Slider* modeThree = Make(Range(0, 200), 200, 0x03);
    ASSERT_FLOAT_EQ(knob, KnobLeft(modeThree));
    Press(knob + 5, 110);
    EXPECT_FALSE(modeThree->GetKnob().IsEditTarget());
    EXPECT_FALSE(modeThree->DoLongClick(knob + 5, 110));
    EXPECT_TRUE(modeThree->DoDoubleClick(knob + 5, 110));
    EXPECT_TRUE(modeThree->GetKnob().IsEditTarget());
    // A click ends nothing until armed: the grab stays.
    EXPECT_FALSE(modeThree->DoClick(knob + 5, 110));
    EXPECT_TRUE(modeThree->GetKnob().IsEditTarget());
    // The button-up ends the grab even though the knob was never moved.
    modeThree->DoButtonUp(knob + 5, 110);
    EXPECT_FALSE(modeThree->GetKnob().IsEditTarget());
}

TEST_F(SliderTest, AValueTheTagRefusesPutsTheKnobBackOnTheTagsValue)
{
    auto* bound = MakeTag<int32_t>(Bound, 10);
    bound->SetMaximum(50);
    bound->EnableLimitCheck(true);
    Slider* slider = Make(Range(0, 200));
    // The working copy still reaches 200; the tag's maximum of 50 cuts the range first.
    EXPECT_DOUBLE_EQ(50, As<int32_t>(slider).GetRangeMaximum());
    // Lowered after the slider has taken 50 as its range end, so the full drag asks for more than
    // the tag accepts. With the limit check on, the tag refuses the write and stays at 10.
    bound->SetMaximum(40);
    const float knob = KnobLeft(slider);
    Press(knob + 5, 110);
    Move(knob + 400, 110);
    Release(knob + 400, 110);
    EXPECT_EQ(10, bound->AsInt32());
    // The refusal leaves the tag unchanged; it is this delivery that brings the working value back
    // to 10 and the knob back to the matching position.
    Deliver(slider, bound);
    EXPECT_EQ(10, slider->GetWorkingValue()->AsInt32());
    EXPECT_EQ(slider->GetWidget().PositionFromValue(slider->GetWidget().GetValue()),
              slider->GetKnobRect().GetX1());
}

// In a web-server process a slider on a PLC tag that the daemon does not share moves no value:
// each write is refused, the operator is told once, and the knob goes back to the tag's value.
TEST_F(SliderTest, ASliderOnATagThatIsNotSharedWritesNothing)
{
    SystemMessageRecorder messages;
    RefusingNotShared refusing;
    for (const bool everyStep : {false, true}) {
        SCOPED_TRACE(everyStep ? "every step" : "on release");
        auto* bound = MakeTag<int32_t>(Bound, 10);
        // Each pass makes a new tag, so the mark has to be set again.
        Tag::MarkPlcTagNotShared(*bound);
        Slider* slider = Make(Range(0, 200), 200, everyStep ? 0x81 : 0x01);
        const float knob = KnobLeft(slider);
        Press(knob + 5, 110);
        Move(knob + 55, 110);
        Move(knob + 105, 110);
        Release(knob + 105, 110);
        EXPECT_EQ(10, bound->AsInt32());
        Deliver(slider, bound); // the redisplay that the end of the drag asks for
        EXPECT_EQ(10, slider->GetWorkingValue()->AsInt32());
        EXPECT_FLOAT_EQ(knob, KnobLeft(slider));
        delete slider;
    }
    // Both passes together leave exactly one message, although the second one attempts a write at
    // each move: the operator is told once for the tag, not once for each refused write.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Tag::NotSharedText(FirstTag + Bound)});
}

// No limit tags are bound, so the range is that of int64_t itself. Its span of 2^64 - 1 does not
// fit into an int64_t, and as a double its maximum rounds up to 2^63, one too many. The ends must
// therefore be clamped to the exact limits, and the scale, about 1e-15, must not drop to zero.
TEST_F(SliderTest, TheWholeSixtyFourBitRangeSaturatesAtItsEnds)
{
    MakeTag<int64_t>(Bound, 0);
    SliderSettings settings = Range(0, 0);
    settings.flags = SliderSettings::RangeFromTagLimits;
    Slider* slider = Make(settings);
    auto& typed = As<int64_t>(slider);
    EXPECT_EQ(20000, slider->GetWidget().GetRange().GetMaxValue());
    EXPECT_EQ(10000, slider->GetWidget().GetValue());
    const float knob = KnobLeft(slider);
    Press(knob + 5, 110);
    Move(knob + 1000, 110);
    Release(knob + 1000, 110);
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), TagAt(Bound)->AsInt64());
    Press(KnobLeft(slider) + 5, 110);
    Move(0, 110);
    Release(0, 110);
    EXPECT_EQ(std::numeric_limits<int64_t>::lowest(), TagAt(Bound)->AsInt64());
    EXPECT_GT(typed.GetScale(), 0);
}

// While the owner is invisible a delivered change leaves the widget at 10000. Refresh then fetches
// the tag's current value, 25 at 200 steps for each unit, which is 5000, and later deliveries move
// the knob again.
TEST_F(SliderTest, AHiddenSliderKeepsItsKnobUntilItIsShownAgain)
{
    auto* bound = MakeTag<int32_t>(Bound, 50);
    Slider* slider = Make(Range(0, 100));
    ASSERT_NE(nullptr, dynamic_cast<Controls::NotifyAction*>(slider->GetValueChangeAction()));
    EXPECT_EQ(10000, slider->GetWidget().GetValue());

    slider->GetOwner()->SetInvisible(true);
    bound->Set(int32_t{25});
    Deliver(slider, bound);
    EXPECT_EQ(10000, slider->GetWidget().GetValue());

    slider->GetOwner()->SetInvisible(false);
    slider->Refresh();
    EXPECT_EQ(5000, slider->GetWidget().GetValue());
    bound->Set(int32_t{75});
    Deliver(slider, bound);
    EXPECT_EQ(15000, slider->GetWidget().GetValue());
}
