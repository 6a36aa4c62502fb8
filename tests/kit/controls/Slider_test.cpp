// The integer range, the slider's value/position mapping and pointer handling, and the scroll
// bar's knob length and paging, driven through the headless kit harness.
#include "KitHarness.h"

#include <kit/GUIScrollBar.h>
#include <kit/GUISlider.h>

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace KitTest;

namespace {

// Keeps the reported values in the order they arrive, so a test can check how often and in which
// order an observer was told, not just the final value.
struct ValueLog : CGUIRangeObserver
{
    void OnValueChanged(const CGUIRange&, int32_t value) override { values.push_back(value); }
    std::vector<int32_t> values;
};

// --- Range -------------------------------------------------------------------------------------

struct RangeCase
{
    int32_t min, max, step, set, expected;
    // GoogleTest finds this function by argument lookup and prints a failing case as, say, "0..100
    // step 10 set 44" instead of its raw bytes.
    friend void PrintTo(const RangeCase& c, std::ostream* os)
    {
        *os << c.min << ".." << c.max << " step " << c.step << " set " << c.set;
    }
};

class RangeLimits : public ::testing::TestWithParam<RangeCase>
{
};

// The range starts at its minimum; note that its constructor takes the value before the step,
// unlike the order in RangeCase. The two bound checks also hold for limits given the wrong way
// round, so the range has to put them in order.
TEST_P(RangeLimits, ValueIsClampedAndSnappedToTheStepGrid)
{
    const RangeCase& c = GetParam();
    CGUIRange range(c.min, c.max, c.min, c.step);
    range.SetValue(c.set);
    EXPECT_EQ(range.GetValue(), c.expected);
    EXPECT_GE(range.GetValue(), range.GetMinValue());
    EXPECT_LE(range.GetValue(), range.GetMaxValue());
}

// The grid counts from the minimum, not from zero: with 5 and step 10 the stops are 5, 15, 25, so
// 14 goes to 15. Halfway goes up, 45 to 50. Steps of 0 and -3 leave 7 where it is, as a step of 1
// would. In the case with step 1000000000 the value 1 lies 2147483649 above the minimum, more than
// a signed 32-bit number holds; the nearest stop is two steps up, -2147483648 + 2000000000 =
// -147483648.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeLimits,
    ::testing::Values(RangeCase{0, 100, 1, 42, 42}, RangeCase{0, 100, 1, -5, 0},
                      RangeCase{0, 100, 1, 500, 100}, RangeCase{0, 100, 10, 44, 40},
                      RangeCase{0, 100, 10, 45, 50}, RangeCase{5, 100, 10, 14, 15},
                      // The last grid point lies past the maximum: the maximum is still a stop.
                      RangeCase{0, 95, 10, 94, 95}, RangeCase{100, 0, 1, 50, 50},
                      RangeCase{0, 10, 0, 7, 7}, RangeCase{0, 10, -3, 7, 7},
                      RangeCase{INT32_MIN, INT32_MAX, 1, INT32_MAX, INT32_MAX},
                      RangeCase{INT32_MIN, INT32_MAX, 1000000000, 1, -147483648},
                      RangeCase{-10, -10, 1, 99, -10}));

TEST(Range, ObserversHearEachChangeOnceAndNothingWhenUnchanged)
{
    CGUIRange range(0, 100, 0, 5);
    ValueLog log;
    range.AddObserver(&log);
    // Adding the same observer twice must not make it hear a change twice.
    range.AddObserver(&log);
    range.SetValue(12);   // snaps to 10
    range.SetValue(11);   // still 10
    range.SetRange(0, 5); // the limit moves the value
    range.StepDown();
    range.StepDown(); // already at the minimum
    // Five calls leave three entries: 10 from the first SetValue, 5 from the narrowed range and 0
    // from the first StepDown.
    EXPECT_EQ(log.values, (std::vector<int32_t>{10, 5, 0}));
}

// The list of observers changes while the range is walking through it. The second observer is
// removed before its turn comes, so it must not hear even the change that is being reported.
TEST(Range, ObserverMayRemoveItselfAndOthersWhileBeingTold)
{
    CGUIRange range(0, 100);
    struct Remover : CGUIRangeObserver
    {
        CGUIRange* range = nullptr;
        CGUIRangeObserver* other = nullptr;
        int calls = 0;
        void OnValueChanged(const CGUIRange&, int32_t) override
        {
            ++calls;
            range->RemoveObserver(this);
            range->RemoveObserver(other);
        }
    } remover;
    ValueLog later;
    remover.range = &range;
    remover.other = &later;
    range.AddObserver(&remover);
    range.AddObserver(&later);
    range.SetValue(1);
    // Nobody is registered any more, so this change leaves the call count at 1.
    range.SetValue(2);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_TRUE(later.values.empty());
}

// --- Slider mapping ------------------------------------------------------------------------------

struct MappingCase
{
    CGUISlider::Orientation_t orientation;
    bool inverted;
    int32_t value;
    CGUIRect knob; // relative to the slider
    friend void PrintTo(const MappingCase& c, std::ostream* os)
    {
        *os << (c.orientation == CGUISlider::SLD_HORIZONTAL ? "horizontal" : "vertical")
            << (c.inverted ? " inverted" : "") << " value " << c.value;
    }
};

class SliderMapping : public ::testing::TestWithParam<MappingCase>
{
protected:
    Harness h;
};

// Checks both directions of the mapping: the value gives the knob's rectangle, and the start edge
// of that rectangle gives the value again.
TEST_P(SliderMapping, KnobSitsWhereTheValueSaysAndMapsBack)
{
    const MappingCase& c = GetParam();
    const bool horizontal = c.orientation == CGUISlider::SLD_HORIZONTAL;
    // A 210-pixel track with a 10-pixel knob: 200 pixels of travel for 0..100.
    auto* slider = new CGUISlider(&h.root, 0, 0, horizontal ? 210 : 30, horizontal ? 30 : 210,
                                  c.value, 0, 100, 1, c.orientation);
    slider->GetRange().SetInverted(c.inverted);
    EXPECT_EQ(slider->GetKnobTravel(), 200);
    EXPECT_EQ(slider->GetKnobRect(), c.knob);
    // ValueFromPosition takes the knob's start edge along the track, not its centre and not the
    // pointer.
    const eC_Value along = horizontal ? c.knob.GetX1() : c.knob.GetY1();
    EXPECT_EQ(slider->ValueFromPosition(along), c.value);
}

// One unit of value is 2 pixels. Upright, 50 puts the knob at 100; inverted, the distance counts
// from the far end, so 25 puts it at 200 - 50 = 150.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderMapping,
    ::testing::Values(MappingCase{CGUISlider::SLD_HORIZONTAL, false, 0, CGUIRect(0, 0, 10, 30)},
                      MappingCase{CGUISlider::SLD_HORIZONTAL, false, 50, CGUIRect(100, 0, 110, 30)},
                      MappingCase{CGUISlider::SLD_HORIZONTAL, false, 100,
                                  CGUIRect(200, 0, 210, 30)},
                      MappingCase{CGUISlider::SLD_HORIZONTAL, true, 0, CGUIRect(200, 0, 210, 30)},
                      MappingCase{CGUISlider::SLD_HORIZONTAL, true, 25, CGUIRect(150, 0, 160, 30)},
                      MappingCase{CGUISlider::SLD_VERTICAL, false, 25, CGUIRect(0, 50, 30, 60)},
                      MappingCase{CGUISlider::SLD_VERTICAL, true, 0, CGUIRect(0, 200, 30, 210)},
                      MappingCase{CGUISlider::SLD_VERTICAL, true, 100, CGUIRect(0, 0, 30, 10)}));

TEST(SliderTravel, SetEndsAreOrderedAndBoundTheKnob)
{
    Harness h;
    auto* slider = new CGUISlider(&h.root, 0, 0, 210, 30, 0, 0, 100, 1);
    // The first size runs along the track, the second across it: 10 in a track 30 high leaves 10
    // above and below.
    slider->SetKnobSize(20, 10);
    slider->SetKnobTravel(180, 10); // given the wrong way round
    EXPECT_EQ(slider->GetKnobTravelStart(), 10);
    EXPECT_EQ(slider->GetKnobTravelEnd(), 180);
    EXPECT_EQ(slider->GetKnobRect(), CGUIRect(10, 10, 30, 20)); // centred across the track
    slider->SetValue(100);
    // The travel's end is where the knob's start edge stops, so the knob itself reaches 180 + 20 =
    // 200.
    EXPECT_EQ(slider->GetKnobRect().GetX1(), 180);
    // Positions outside the travel count as its nearer end.
    EXPECT_EQ(slider->ValueFromPosition(0), 0);
    EXPECT_EQ(slider->ValueFromPosition(1000), 100);
}

TEST(SliderTravel, DegenerateTracksAndRangesNeverDivideByZero)
{
    Harness h;
    // With no travel there is no length to divide by: the position falls back to the minimum and
    // the knob stays at the start, although the slider was made with the value 7.
    auto* tiny = new CGUISlider(&h.root, 0, 0, 4, 4, 7, 0, 100, 1);
    EXPECT_EQ(tiny->GetKnobTravel(), 0); // the knob is longer than the track
    EXPECT_EQ(tiny->ValueFromPosition(3), 0);
    EXPECT_EQ(tiny->GetKnobRect().GetX1(), 0);

    // Here the track has no size and the range just one value, so neither direction of the mapping
    // has anything to divide by.
    auto* empty = new CGUISlider(&h.root, 0, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(empty->ValueFromPosition(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(empty->PositionFromValue(INT32_MAX), 0);

    // The span from INT32_MIN to INT32_MAX does not fit a signed 32-bit number, yet both ends must
    // be hit exactly.
    auto* wide = new CGUISlider(&h.root, 0, 0, 210, 30, 0, INT32_MIN, INT32_MAX, 1);
    EXPECT_EQ(wide->ValueFromPosition(200), INT32_MAX);
    EXPECT_EQ(wide->ValueFromPosition(0), INT32_MIN);
    EXPECT_EQ(wide->PositionFromValue(INT32_MAX), 200);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN end drops the whole pair, so the 5 has no effect either. The NaN sizes leave a knob
    // 1 pixel long and as high as the track, hence the travel of 210 - 1 = 209.
    wide->SetKnobTravel(nan, 5);
    wide->SetKnobSize(nan, nan);
    wide->SetMinKnobLength(nan);
    EXPECT_EQ(wide->GetKnobTravel(), 209); // the auto travel for a knob of 1
    EXPECT_EQ(wide->GetKnobRect().GetWidth(), 1);
    EXPECT_EQ(wide->GetKnobRect().GetHeight(), 30);
}

// --- Slider pointer handling
// ----------------------------------------------------------------------

class SliderInput : public ::testing::Test
{
protected:
    // The slider already exists here, since the initialisers of all members run before this body.
    // They run in the order of declaration: parent needs h and log, and slider needs parent, so
    // these lines must keep their order.
    SliderInput() { slider->GetRange().AddObserver(&values); }
    Harness h;
    std::vector<std::string> log;
    ProbeComposite* parent =
        new ProbeComposite(&h.root, CGUIRect(100, 100, 400, 200), "parent", log, false);
    // Absolute track 100..310, knob 10 long: value = (knob left - 100) / 2.
    CGUISlider* slider = new CGUISlider(parent, 0, 0, 210, 30, 0, 0, 100, 1);
    ValueLog values;
};

// The grab offset of 8 is taken off each pointer position: at 158 the knob starts at 150, which is
// (150 - 100) / 2 = 25. Without it the knob would jump at the first move.
TEST_F(SliderInput, GrabbedKnobFollowsThePointerKeepingItsGrabOffset)
{
    h.Press(108, 115); // 8 pixels into the knob
    EXPECT_TRUE(slider->IsKnobGrabbed());
    h.Move(158, 115);
    EXPECT_EQ(slider->GetValue(), 25);
    h.Move(208, 115);
    EXPECT_EQ(slider->GetValue(), 50);
    // GetKnobRect is relative to the slider, so its absolute left edge of 100 is added before the
    // grab offset.
    EXPECT_EQ(slider->GetKnobRect().GetX1() + 100 + 8, 208); // still under the finger
    h.Release(208, 115);
    EXPECT_FALSE(slider->IsKnobGrabbed());
    EXPECT_EQ(slider->GetValue(), 50); // a release after a drag does not jump
    EXPECT_EQ(values.values, (std::vector<int32_t>{25, 50}));
    // The slider moves and lets the event go on: the parent sees the press and the click.
    EXPECT_EQ(log, (std::vector<std::string>{"parent:down", "parent:click"}));
}

// The pointer leaves the slider, and even the screen on the left, and still drives the knob until
// the release.
TEST_F(SliderInput, DragPastEitherEndStopsAtTheLimit)
{
    h.Press(105, 115);
    h.Move(700, 115);
    EXPECT_EQ(slider->GetValue(), 100);
    h.Move(-300, 115);
    EXPECT_EQ(slider->GetValue(), 0);
    h.Release(-300, 115);
}

TEST_F(SliderInput, ClickOnTheTrackJumpsThereOnTheStepGrid)
{
    slider->GetRange().SetStepSize(10);
    h.Click(250, 115); // knob centred at 150 -> left 145 -> 72.5 -> grid 70
    EXPECT_EQ(slider->GetValue(), 70);
    // At 70 the knob starts at 140, so the click falls on 242, two pixels into the knob.
    h.Click(slider->GetKnobRect().GetX1() + 102, 115); // on the knob: no jump
    EXPECT_EQ(slider->GetValue(), 70);
}

TEST_F(SliderInput, StepLimitsHoldWhileDragging)
{
    slider->GetRange().SetStepSize(25);
    h.Press(105, 115);
    // The last step is x = 308. The knob was grabbed 5 pixels in, so it would start at 203, past
    // the travel of 200, and the value stops at 100.
    for (int x = 105; x <= 310; x += 7)
        h.Move(x, 115);
    h.Release(310, 115);
    // The log holds each value passed on the way, so a stop off the grid in the middle of the drag
    // would show here.
    for (int32_t v : values.values)
        EXPECT_EQ(v % 25, 0) << v;
    EXPECT_EQ(slider->GetValue(), 100);
}

// Tries a drag of the knob as well as a click on the track; neither may change the value or reach
// the observer.
TEST_F(SliderInput, DisabledSliderKeepsItsValue)
{
    slider->SetDisabled(true);
    h.Press(105, 115);
    h.Move(250, 115);
    h.Release(250, 115);
    h.Click(250, 115);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_TRUE(values.values.empty());
}

// The observer deletes the slider, and the range with it, while that range is reporting a change.
// The code that returns from the call must not touch either again, and the events that follow must
// not reach the deleted slider through a grab that was kept.
TEST_F(SliderInput, SliderDeletedByAnObserverDuringItsDrag)
{
    struct Deleter : CGUIRangeObserver
    {
        CGUISlider* slider;
        void OnValueChanged(const CGUIRange&, int32_t) override
        {
            delete slider;
            slider = nullptr;
        }
    } deleter;
    deleter.slider = slider;
    slider->GetRange().RemoveObserver(&values);
    slider->GetRange().AddObserver(&deleter);
    h.Press(105, 115);
    // This move brings the first change and with it the deletion; the next move and the release
    // arrive when the slider is gone.
    h.Move(200, 115);
    h.Move(250, 115);
    h.Release(250, 115);
    EXPECT_EQ(deleter.slider, nullptr);
    EXPECT_EQ(parent->GetNumberOfChildren(), 0u);
}

// The first redraw comes before any image is set, so it may not blit at all.
TEST(SliderDraw, ImagesGoToTrackAndKnobAndNothingIsDrawnWithout)
{
    Harness h;
    auto* slider = new CGUISlider(&h.root, 50, 60, 210, 30, 50, 0, 100, 1);
    h.gfx.SetNOFImages(8);
    h.gfx.ClearRecords();
    h.root.Redraw();
    EXPECT_TRUE(h.gfx.GetRecords(GfxRecord::Kind::Blit).empty());

    // Two by two pixels at four bytes each make the 16 bytes.
    const CGUIImageData pixels{2, 2, std::vector<uint8_t>(16, 255)};
    ASSERT_TRUE(h.gfx.LoadImg(pixels, 4));
    ASSERT_TRUE(h.gfx.LoadImg(pixels, 6));
    // Images 5 and 7 are named but were not loaded; the redraw uses 4 for the track and 6 for the
    // knob.
    slider->SetSliderImages(4, 5, 6, 7);
    h.root.Redraw();
    const auto blits = h.gfx.GetRecords(GfxRecord::Kind::Blit);
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[0].image, 4);
    EXPECT_EQ(blits[1].image, 6);
    EXPECT_EQ(blits[1].x1, 150); // knob at 50 + 100
}

// --- Scroll bar ---------------------------------------------------------------------------------

struct KnobCase
{
    int32_t max, page;
    eC_Value length;
    friend void PrintTo(const KnobCase& c, std::ostream* os)
    {
        *os << "max " << c.max << " page " << c.page;
    }
};

class ScrollBarKnob : public ::testing::TestWithParam<KnobCase>
{
protected:
    Harness h;
};

// The page's share of the whole content, max + page, sets the knob's share of the track: 200 * 100
// / (300 + 100) = 50. The knob and its travel always fill the track together.
TEST_P(ScrollBarKnob, LengthShowsTheVisiblePart)
{
    const KnobCase& c = GetParam();
    auto* bar = new CGUIScrollBar(&h.root, 0, 0, 16, 200, CGUISlider::SLD_VERTICAL);
    bar->SetMaxPosition(c.max);
    bar->SetPageSize(c.page);
    EXPECT_EQ(bar->GetKnobLength(), c.length);
    EXPECT_EQ(bar->GetKnobTravel(), 200 - c.length);
}

// With nothing to scroll, or a negative maximum, the knob fills the track. A negative page ends at
// the minimum length of 16. INT32_MAX plus a page of 1 would overflow a 32-bit sum.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarKnob,
                         ::testing::Values(KnobCase{300, 100, 50}, KnobCase{100, 100, 100},
                                           KnobCase{0, 100, 200}, KnobCase{0, 0, 200},
                                           KnobCase{100000, 10, 16}, // at least the minimum
                                           KnobCase{INT32_MAX, 1, 16}, KnobCase{-50, 100, 200},
                                           KnobCase{300, -7, 16}));

// A click beside the knob moves the value by one page towards the pointer instead of jumping to
// it, as a plain slider does.
TEST(ScrollBar, TrackClicksPageTowardsThePointer)
{
    Harness h;
    auto* bar = new CGUIScrollBar(&h.root, 0, 0, 16, 200, CGUISlider::SLD_VERTICAL);
    bar->SetMaxPosition(300);
    bar->SetPageSize(100); // knob 50 long, travel 150
    h.Click(8, 190);
    EXPECT_EQ(bar->GetValue(), 100);
    h.Click(8, 190);
    EXPECT_EQ(bar->GetValue(), 200);
    h.Click(8, 190);
    // At 300 the knob covers 150 to 200, so this click lands on it and changes nothing.
    h.Click(8, 190);
    EXPECT_EQ(bar->GetValue(), 300);
    h.Click(8, 5);
    EXPECT_EQ(bar->GetValue(), 200);
    // Dragging the knob maps travel to range: 150 pixels for 300.
    const eC_Value knobTop = bar->GetKnobRect().GetY1();
    // At 200 the knob's top is at 100. Dragging it up by 75 leaves it at 25, and 25 / 150 * 300 =
    // 50.
    h.Press(8, int(knobTop) + 10);
    h.Move(8, int(knobTop) + 10 - 75);
    h.Release(8, int(knobTop) + 10 - 75);
    EXPECT_EQ(bar->GetValue(), 50);

    // Inverted, the values grow towards the start of the track.
    auto* inverted = new CGUIScrollBar(&h.root, 100, 300, 200, 16, CGUISlider::SLD_HORIZONTAL);
    inverted->GetRange().SetInverted(true);
    inverted->SetMaxPosition(300);
    inverted->SetPageSize(100);
    // At 0 the inverted knob sits at the right end, so a click at the left end pages up and one at
    // the right end pages down again.
    h.Click(105, 308);
    EXPECT_EQ(inverted->GetValue(), 100);
    h.Click(295, 308);
    EXPECT_EQ(inverted->GetValue(), 0);
}

// The bar's alpha has to show in the top byte of both fills, track and knob, and must not stay
// behind in the graphics state, where it would dim whatever is drawn next.
TEST(ScrollBar, AlphaAppliesToTheWholeBar)
{
    Harness h;
    auto* bar = new CGUIScrollBar(&h.root, 0, 0, 16, 200, CGUISlider::SLD_VERTICAL);
    bar->SetMaxPosition(100);
    bar->SetPageSize(100);
    bar->SetAlpha(166);
    h.gfx.ClearRecords();
    h.root.Redraw();
    const auto fills = h.gfx.GetRecords(GfxRecord::Kind::FilledRect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].colour >> 24, 166u);
    EXPECT_EQ(fills[1].colour >> 24, 166u);
    EXPECT_EQ(fills[1].y2 - fills[1].y1, 100); // the knob
    EXPECT_EQ(h.gfx.GetGlobalAlpha(), 255);    // restored afterwards
}

} // namespace
