// Graph data arrays: capacities and sources per array, X from the element
// index or from arrays, refused element types, and the gathered refresh after element changes.
#include <trend/GraphDataArray.h>

#include <support/ManualClock.h>

#include <graphs/GraphBlock.h>
#include <tags/NumericValue.h>
#include <tags/Value.h>

#include <kit/GUIException.h>
#include <kit/GUITimer.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace Graphs;

namespace {

// Builds GraphDataArray objects over small sets of tag arrays and checks the sources they hand
// out, the tags they observe and the refreshes they ask for. Project plays the tag table and the
// tag lookup, and RecordingOwner stands in as both owner and viewer, noting observed tags and
// counting text updates. A test fills the Project first, then constructs the array from its table
// and Finder, and reads sources through ValuesOf or SourceAt. The refresh test also needs a manual
// clock, because a change is reported only after time has passed and the timer has been processed.
class RecordingOwner final : public GraphArrayOwnerAbs, public GraphViewerAbs
{
public:
    void ObserveValue(Tag::Value& value) override { observed.insert(&value); }
    void WithdrawValue(Tag::Value& value) override { observed.erase(&value); }
    void UpdateValueTexts() override { ++refreshes; }
    void OnNewData() override {}
    void Invalidate() override {}
    void SetCurvesVisible(bool) override {}
    void AddCurveNames(std::vector<std::string>&) override {}

    std::set<Tag::Value*> observed;
    int refreshes = 0;
};

// Tags by id; array n's elements are 100 * (n + 1) onwards with the values 10 * element.
struct Project
{
    // The order of the calls gives the array index: the first call makes array 0, the second array
    // 1. The value is cast to T, so a bool array holds false for element 0 and true from element 1
    // on.
    template <typename T> void AddArray(std::uint16_t count, std::uint32_t firstTag)
    {
        table.Add(firstTag, count);
        for (std::uint32_t k = 0; k < count; ++k)
            tags[firstTag + k] = Tag::Value::Create<T>(static_cast<T>(10 * k));
    }
    // The returned function keeps a pointer to this Project, so the Project has to outlive
    // whatever holds the finder. An id without a tag gives null, which is how the tests make
    // holes.
    TagFinder Finder()
    {
        return [this](std::uint32_t id) -> Tag::Value* {
            auto found = tags.find(id);
            return found == tags.end() ? nullptr : &*found->second;
        };
    }

    ArrayTable table;
    std::map<std::uint32_t, Tag::Value::OwnedPtr> tags;
};

std::vector<double> ValuesOf(const GraphDataSource& source)
{
    std::vector<double> out;
    for (std::uint32_t i = 0; i < source.GetCapacity(); ++i)
        out.push_back(source.GetValue(i));
    return out;
}

} // namespace

TEST(GraphDataArray, CapacityIsLimitedAndEachSourceKeepsItsOwn)
{
    Project project;
    project.AddArray<std::int16_t>(5, 100);
    project.AddArray<std::int16_t>(10, 200);
    RecordingOwner owner;
    GraphArraySettings settings;
    settings.maximumLength = 8;
    GraphDataArray array(owner, project.table, project.Finder(), settings, {0, 1}, {});

    EXPECT_EQ(array.GetCapacity(), 8u);
    EXPECT_EQ(array.GetCurveCount(), 2u);
    ASSERT_NE(array.SourceAt(0), nullptr);
    ASSERT_NE(array.SourceAt(1), nullptr);
    EXPECT_EQ(array.SourceAt(0)->GetCapacity(), 5u);
    // Ten elements are cut to the maximum of 8. Elements 0 to 7 are kept and the last two are
    // dropped, which is why the newest value read below is 70 and not 90.
    EXPECT_EQ(array.SourceAt(1)->GetCapacity(), 8u);
    // Logical 0 is the last element the source holds.
    EXPECT_EQ(ValuesOf(*array.SourceAt(0)), (std::vector<double>{40, 30, 20, 10, 0}));
    EXPECT_EQ(ValuesOf(*array.SourceAt(1)), (std::vector<double>{70, 60, 50, 40, 30, 20, 10, 0}));
    // One past the capacity of 5 reads as 0 and does not fail.
    EXPECT_EQ(array.SourceAt(0)->GetValue(5), 0);
    EXPECT_EQ(array.GetTimeSource(false).GetCapacity(), 8u);
    EXPECT_EQ(array.FindTagSource(1, false), array.SourceAt(1));
    EXPECT_EQ(array.GetSamplePeriod(), 1);
}

TEST(GraphDataArray, IndexSourceFollowsModeOffsetAndStep)
{
    struct Case
    {
        std::uint16_t mode;
        std::int32_t offset, step;
        std::vector<double> expected;
    };
    // In mode 3 X is the bare element index, and offset and step have no effect. In mode 0 it is
    // offset + step * element: logical 0 is element 3 of four, so 100 + 10 * 3 = 130 comes first.
    const Case cases[] = {
        {3, 100, 10, {3, 2, 1, 0}},
        {0, 100, 10, {130, 120, 110, 100}},
        // Signed all the way: a negative offset stays negative.
        {0, -100, 10, {-70, -80, -90, -100}},
        {0, 0, -5, {-15, -10, -5, 0}},
    };
    for (const Case& c : cases) {
        Project project;
        project.AddArray<float>(4, 100);
        RecordingOwner owner;
        GraphArraySettings settings;
        settings.xMode = c.mode;
        settings.xOffset = c.offset;
        settings.xStep = c.step;
        GraphDataArray array(owner, project.table, project.Finder(), settings, {0}, {});
        GraphDataSource& x = array.GetTimeSource(false);
        EXPECT_EQ(ValuesOf(x), c.expected) << "mode " << c.mode << " offset " << c.offset;
        // Past the end the answer is a plain 0, even where the offset is 100 or -100.
        EXPECT_EQ(x.GetValue(4), 0);
        EXPECT_FALSE(x.IsSearchable());
    }
}

TEST(GraphDataArray, XArraysStandAfterTheCurvesAndEveryIdFindsItsOwnSource)
{
    Project project;
    project.AddArray<std::uint8_t>(3, 100);  // y 0
    project.AddArray<std::uint16_t>(3, 200); // y 1
    project.AddArray<std::int32_t>(3, 300);  // x 2
    project.AddArray<std::uint32_t>(3, 400); // x 3
    project.AddArray<std::int8_t>(3, 500);   // x 4
    RecordingOwner owner;
    GraphDataArray array(owner, project.table, project.Finder(), {}, {0, 1}, {2, 3, 4});

    EXPECT_EQ(array.GetCurveCount(), 3u);
    // The curve count is the larger of two Y and three X arrays, and the list holds that many Y
    // places followed by the X places: 3 + 3 = 6. Place 2 belongs to the Y array that was not
    // given, so it stays null and the X arrays begin at 3.
    ASSERT_EQ(array.SourceListSize(), 6u);
    EXPECT_NE(array.SourceAt(0), nullptr);
    EXPECT_NE(array.SourceAt(1), nullptr);
    EXPECT_EQ(array.SourceAt(2), nullptr);
    for (std::size_t position = 3; position < 6; ++position)
        EXPECT_NE(array.SourceAt(position), nullptr) << position;
    EXPECT_EQ(array.FindTagSource(2, false), array.SourceAt(3));
    EXPECT_EQ(array.FindTagSource(4, false), array.SourceAt(5));
    EXPECT_EQ(array.FindTagSource(9, false), nullptr);
    // With arrays supplying X, the index source has nothing to offer.
    EXPECT_EQ(array.GetTimeSource(false).GetCapacity(), 0u);
}

TEST(GraphDataArray, MissingArraysAndTagsGiveNoSource)
{
    Project project;
    project.AddArray<std::int16_t>(4, 100);
    project.tags.erase(101);   // a hole: the rest close up
    project.table.Add(900, 3); // no element exists
    RecordingOwner owner;
    // Array 1 has a table entry but no tags, and array 7 has no table entry; both keep a null
    // place in the list.
    GraphDataArray array(owner, project.table, project.Finder(), {}, {0, 1, 7}, {});

    EXPECT_EQ(array.GetCapacity(), 4u);
    ASSERT_NE(array.SourceAt(0), nullptr);
    // The capacity stays 4 although three tags were found. They close up as 0, 20, 30, which
    // leaves the last slot empty, and reading starts from the last slot: 0, 30, 20, 0.
    EXPECT_EQ(ValuesOf(*array.SourceAt(0)), (std::vector<double>{0, 30, 20, 0}));
    EXPECT_EQ(array.SourceAt(1), nullptr);
    EXPECT_EQ(array.SourceAt(2), nullptr);
    EXPECT_EQ(array.FindTagSource(7, false), nullptr);
}

TEST(GraphDataArray, RangesByElementType)
{
    Project project;
    project.AddArray<bool>(2, 100);
    project.AddArray<std::int16_t>(2, 200);
    // The limits are set on the array's first element alone, and the source reports them for the
    // whole array.
    dynamic_cast<Tag::NumericValue<std::int16_t>&>(*project.tags[200]).SetMinimum(-5);
    dynamic_cast<Tag::NumericValue<std::int16_t>&>(*project.tags[200]).SetMaximum(50);
    RecordingOwner owner;
    GraphDataArray array(owner, project.table, project.Finder(), {}, {0, 1}, {});
    float lower = 0, upper = 0;
    array.SourceAt(0)->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);
    array.SourceAt(1)->GetSecondRange(lower, upper);
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(upper, 50);
    EXPECT_TRUE(array.SourceAt(1)->HoldsTagValues());
}

TEST(GraphDataArray, UnsupportedElementTypesAreRefused)
{
    for (int which = 0; which < 3; ++which) {
        // AddArray takes its type at compile time, so the loop picks the type by branches and
        // needs a fresh Project for every round.
        Project project;
        if (which == 0)
            project.AddArray<double>(2, 100);
        else if (which == 1)
            project.AddArray<std::int64_t>(2, 100);
        else
            project.AddArray<std::uint64_t>(2, 100);
        RecordingOwner owner;
        EXPECT_THROW(GraphDataArray(owner, project.table, project.Finder(), {}, {0}, {}),
                     CGUIException)
            << which;
    }
}

TEST(GraphDataArray, AttachObservesEveryElementAndDetachWithdrawsThem)
{
    Project project;
    project.AddArray<std::int16_t>(3, 100);
    project.AddArray<std::int16_t>(2, 200);
    RecordingOwner owner;
    {
        GraphDataArray array(owner, project.table, project.Finder(), {}, {0}, {1});
        array.AttachGraph(owner, false);
        // Three elements of the Y array and two of the X array: X elements are observed as well.
        EXPECT_EQ(owner.observed.size(), 5u);
        EXPECT_TRUE(array.HoldsElement(&*project.tags[201]));
        array.DetachGraph(owner, true);
        EXPECT_TRUE(owner.observed.empty());
        array.AttachGraph(owner, false);
    }
    // Destroyed while attached: nothing stays observed.
    EXPECT_TRUE(owner.observed.empty());
}

TEST(GraphDataArray, BurstOfChangesGivesOneRefreshAfterThePeriod)
{
    // The clock has to be in place before the array starts a timer, so that the timer counts
    // manual time.
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped(clock);
    Project project;
    project.AddArray<std::int16_t>(3, 100);
    RecordingOwner owner;
    GraphDataArray array(owner, project.table, project.Finder(), {}, {0}, {});
    array.AttachGraph(owner, false);

    // Changes come at 0, 5, up to 45 ms, and the loop ends at 50 ms. The period runs from the
    // first change and later ones do not extend it: the refresh is due at 100 ms, not at 145.
    for (int i = 0; i < 10; ++i) {
        array.OnValueChanged(100);
        clock.AdvanceMs(5);
        CGUITimer::Instance().Process();
    }
    EXPECT_EQ(owner.refreshes, 0);
    clock.AdvanceMs(49); // 99 ms after the first change
    CGUITimer::Instance().Process();
    EXPECT_EQ(owner.refreshes, 0);
    clock.AdvanceMs(1);
    CGUITimer::Instance().Process();
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_FALSE(array.IsRefreshPending());
    // The timer does not repeat: without a new change no second refresh follows.
    clock.AdvanceMs(500);
    CGUITimer::Instance().Process();
    EXPECT_EQ(owner.refreshes, 1);

    // Without an attached graph the timer runs out quietly.
    array.DetachGraph(owner, false);
    // The change still starts the timer. When it runs out the pending state is cleared, but the
    // owner's count stays at 1.
    array.OnValueChanged(100);
    clock.AdvanceMs(100);
    CGUITimer::Instance().Process();
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_FALSE(array.IsRefreshPending());
}
