// The scrolling line list: cursor moves, the visible-line count, scrolling limits, touch with
// drag threshold and kinetic scrolling on a manual clock, and the position memory in the real
// screen history.
#include "support/ManualClock.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/ListBoxHelper.h>
#include <controls/PreviousScreenStack.h>
#include <controls/ScreenChangeRequest.h>
#include <controls/ScreenChanger.h>

#include <kit/GUICompositeObject.h>
#include <kit/GUITimer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Halyard::Test;
using Controls::ListBoxHelper;

namespace {

// The model behind the lists: it answers a fixed line count and, given a log, turns each draw call
// into a short text, so a test can compare what was drawn and in which order. The log belongs to
// the caller and must outlive the model; null switches logging off.
class CountingModel final : public ListBoxHelper::LineModel
{
public:
    explicit CountingModel(int count, std::vector<std::string>* log = nullptr)
        : m_Count(count), m_Log(log)
    {}
    void BeginPass() override
    {
        if (m_Log != nullptr)
            m_Log->push_back("pass");
    }
    void DrawLine(int line, int, bool selected, ListBoxHelper::LineSlot& slot) override
    {
        if (m_Log != nullptr)
            m_Log->push_back(std::to_string(line) + (selected ? "*" : "") + "@" +
                             std::to_string(static_cast<int>(slot.Object()->GetRelYPos())));
    }
    void DrawScrollButton(bool up, CGUIObject&) override
    {
        if (m_Log != nullptr)
            m_Log->push_back(up ? "up" : "down");
    }
    int GetLineCount() const override { return m_Count; }

private:
    int m_Count;
    std::vector<std::string>* m_Log;
};

constexpr float Border = 2;
constexpr float Left = 10;
constexpr float Top = 20;

// A list in a kit object at (10, 20) with a 2-pixel border; rows of 20 pixels.
struct ListFixture
{
    // The object is 104 wide and height + 4 high, so 100 by height is left for the lines inside
    // the border. The list and its model hold addresses of members, so a fixture has to stay where
    // it was built.
    ListFixture(int lines, float height, bool buttons = false,
                PreviousScreenStack* history = nullptr)
        : object(nullptr, CGUIRect(Left, Top, Left + 104, Top + height + 2 * Border)),
          list(&object, history, Border, 100, height, 20,
               std::make_unique<CountingModel>(lines, &log), buttons)
    {}
    // Absolute y of a point that far below the top of the line area.
    static float At(float y) { return Top + Border + y; }

    // The declaration order counts: log and object exist before the list that receives their
    // addresses, and the list is destroyed before them.
    std::vector<std::string> log;
    CGUICompositeObject object;
    ListBoxHelper list;
};

class ListBoxHelperTest : public ::testing::Test
{
protected:
    // Runs the kit timer for one period.
    void Tick(uint32_t ms)
    {
        // The clock moves first, so that Process finds the timers that have come due by the new
        // time.
        clock.AdvanceMs(ms);
        CGUITimer::Instance().Process();
    }

    ManualClock clock;
    ScopedClock scoped{clock};
};

} // namespace

TEST_F(ListBoxHelperTest, CursorMovesStopAtBothEnds)
{
    struct Case
    {
        int start;
        const char* move;
        bool (ListBoxHelper::*op)();
        int expected;
        bool moved;
    };
    // Ten lines, five visible: a page moves by four.
    const Case cases[] = {
        {0, "Previous", &ListBoxHelper::Previous, 0, false},
        {0, "PageUp", &ListBoxHelper::PageUp, 0, true},
        {3, "PageUp", &ListBoxHelper::PageUp, 0, true},
        {6, "PageUp", &ListBoxHelper::PageUp, 2, true},
        {0, "Next", &ListBoxHelper::Next, 1, true},
        {9, "Next", &ListBoxHelper::Next, 9, false},
        {2, "PageDown", &ListBoxHelper::PageDown, 6, true},
        {7, "PageDown", &ListBoxHelper::PageDown, 9, true},
        {9, "PageDown", &ListBoxHelper::PageDown, 9, true},
        {5, "First", &ListBoxHelper::First, 0, true},
        {5, "Last", &ListBoxHelper::Last, 9, true},
    };
    for (const Case& c : cases) {
        // A new list for each case, so neither the selection nor the scroll position of one
        // reaches the next.
        ListFixture f(10, 100);
        ASSERT_TRUE(f.list.Select(c.start));
        EXPECT_EQ(c.moved, (f.list.*c.op)()) << c.move << " from " << c.start;
        EXPECT_EQ(c.expected, f.list.GetSelected()) << c.move << " from " << c.start;
        EXPECT_GE(c.expected, f.list.GetTop());
        EXPECT_LE(c.expected, f.list.LastVisibleLine()) << "the selected line stays in view";
    }

    ListFixture empty(0, 100);
    EXPECT_FALSE(empty.list.First());
    EXPECT_FALSE(empty.list.Last());
    EXPECT_FALSE(empty.list.PageDown());
    EXPECT_FALSE(empty.list.Select(0));
    ListFixture f(10, 100);
    EXPECT_FALSE(f.list.Select(10));
    EXPECT_FALSE(f.list.Select(-1));
    // GetPrevious gives the line selected before the current one: selecting 4 and then 8 leaves 4.
    f.list.Select(4);
    f.list.Select(8);
    EXPECT_EQ(4, f.list.GetPrevious());
}

TEST_F(ListBoxHelperTest, VisibleLineCountPeeksOneMoreLineWhenScrolled)
{
    // 100 / 20 leaves no remainder: six slots, five lines, six once scrolled by a pixel.
    ListFixture exact(20, 100);
    EXPECT_EQ(6, exact.list.GetSlotCount());
    EXPECT_EQ(5, exact.list.VisibleLineCount());
    exact.list.ScrollTo(-1);
    EXPECT_EQ(6, exact.list.VisibleLineCount());
    EXPECT_EQ(-1, exact.list.GetScrollOffset());

    // 110 / 20 leaves 10: seven slots, six lines, seven once more than 10 pixels are scrolled.
    ListFixture partial(20, 110);
    EXPECT_EQ(7, partial.list.GetSlotCount());
    EXPECT_EQ(6, partial.list.VisibleLineCount());
    // At offset 0 the sixth line shows 10 of its 20 pixels. Scrolling by 10 brings in the rest, as
    // 110 + 10 = 6 x 20, and the eleventh pixel uncovers a seventh line.
    partial.list.ScrollTo(-10);
    EXPECT_EQ(6, partial.list.VisibleLineCount());
    partial.list.ScrollTo(-11);
    EXPECT_EQ(7, partial.list.VisibleLineCount());

    ListFixture few(3, 100);
    EXPECT_EQ(3, few.list.VisibleLineCount()) << "limited to the line count";
}

TEST_F(ListBoxHelperTest, SelectingTheLastLineAlignsItWithTheBottom)
{
    // Ten rows are 200 pixels, so the lowest position in a view of 110 is 110 - 200 = -90. That is
    // four whole rows and 10 pixels of the next, hence top 4 and offset -10.
    ListFixture f(10, 110);
    ASSERT_TRUE(f.list.Select(9));
    EXPECT_EQ(4, f.list.GetTop());
    EXPECT_EQ(-10, f.list.GetScrollOffset());
    f.log.clear();
    f.list.Draw();
    // Slot k at offset + border + k x row.
    EXPECT_EQ((std::vector<std::string>{"pass", "4@-8", "5@12", "6@32", "7@52", "8@72", "9*@92"}),
              f.log);
    ASSERT_TRUE(f.list.Select(2));
    EXPECT_EQ(2, f.list.GetTop());
    EXPECT_EQ(0, f.list.GetScrollOffset());
    EXPECT_EQ(nullptr, f.list.GetLineObject(1));
    EXPECT_NE(nullptr, f.list.GetLineObject(8));
    EXPECT_EQ(nullptr, f.list.GetLineObject(2 + f.list.GetSlotCount()));
}

TEST_F(ListBoxHelperTest, ScrollToLimitsThePosition)
{
    struct Case
    {
        int asked;
        // False means that the position had to be limited, not that the list stood still: -150
        // moves it to -100, which is top 5.
        bool inRange;
        int top;
        // The position is offset - top x 20, with the offset between -19 and 0: -45 is -5 - 40 and
        // -99 is -19 - 80.
        int offset;
    };
    // Ten rows of 20 in a view of 100: positions from -100 to 0.
    const Case cases[] = {
        {0, true, 0, 0},    {5, false, 0, 0},    {-45, true, 2, -5},
        {-100, true, 5, 0}, {-150, false, 5, 0}, {-99, true, 4, -19},
    };
    for (const Case& c : cases) {
        ListFixture f(10, 100);
        EXPECT_EQ(c.inRange, f.list.ScrollTo(c.asked)) << c.asked;
        EXPECT_EQ(c.top, f.list.GetTop()) << c.asked;
        EXPECT_EQ(c.offset, f.list.GetScrollOffset()) << c.asked;
    }

    ListFixture f(10, 100);
    f.list.ScrollTo(-40);
    // The cut goes toward zero: -7.9 becomes -7, and -40 - 7 = -47, where rounding would give -48.
    f.list.ScrollBy(-7.9f);
    EXPECT_EQ(-47, f.list.GetAbsolutePosition()) << "the delta is truncated";
    // Five rows of 20 fill the 100 pixels exactly, so 0 is the one position allowed.
    ListFixture fits(5, 100);
    fits.list.ScrollBy(-30);
    EXPECT_EQ(0, fits.list.GetAbsolutePosition()) << "a list that fits does not scroll";
}

TEST_F(ListBoxHelperTest, ShortDragDoesNotScrollAndTheClickStillSelects)
{
    ListFixture f(20, 100);
    EXPECT_FALSE(f.list.DoButtonDown(50, ListFixture::At(30)));
    // Ten pixels are still within the threshold. DoDrag answers true all the same but neither
    // scrolls nor marks a drag, so the click that follows counts.
    EXPECT_TRUE(f.list.DoDrag(0, -10, 50, ListFixture::At(20)));
    EXPECT_FALSE(f.list.IsDragging());
    EXPECT_EQ(0, f.list.GetAbsolutePosition());
    EXPECT_EQ(0, f.list.GetSelected());
    EXPECT_TRUE(f.list.DoClick(50, ListFixture::At(20)));
    EXPECT_EQ(1, f.list.GetSelected());

    // Eleven pixels start the drag; that step already scrolls.
    f.list.DoButtonDown(50, ListFixture::At(60));
    // The whole 11 pixels are scrolled, not just the one beyond the threshold.
    EXPECT_TRUE(f.list.DoDrag(0, -11, 50, ListFixture::At(49)));
    EXPECT_TRUE(f.list.IsDragging());
    EXPECT_EQ(-11, f.list.GetAbsolutePosition());
    EXPECT_TRUE(f.list.IsIndicatorShown());
    // Taken as a click, this would change the selection: with 11 pixels scrolled, y 49 lies on
    // line (49 + 11) / 20 = 3.
    EXPECT_FALSE(f.list.DoClick(50, ListFixture::At(49))) << "the end of a drag is no click";
    EXPECT_EQ(1, f.list.GetSelected());

    // A click below the last line selects nothing and clears the previous line.
    ListFixture few(3, 100);
    // Row 90 / 20 = 4 is past the three lines. The click is still answered with true, so that
    // value does not tell whether a line was hit.
    few.list.DoButtonDown(50, ListFixture::At(90));
    EXPECT_TRUE(few.list.DoClick(50, ListFixture::At(90)));
    EXPECT_EQ(0, few.list.GetSelected());
    EXPECT_EQ(-1, few.list.GetPrevious());
}

TEST_F(ListBoxHelperTest, KineticScrollingStartsAboveSevenAndFadesOutAtPointTwo)
{
    struct Case
    {
        // The last two drag steps before the release, which decide together: -4 and -3 make 7 and
        // are not enough, -4 and -4 make 8.
        int older;
        int last;
        bool kinetic;
    };
    const Case cases[] = {{-4, -3, false}, {-4, -4, true}, {0, -8, true}, {7, 0, false}};
    for (const Case& c : cases) {
        ListFixture f(100, 100);
        f.list.DoButtonDown(50, ListFixture::At(80));
        // This step passes the drag threshold but has dropped out of the sum by the release:
        // followed by -4 and -3 it starts nothing, though all three make 27.
        f.list.DoDrag(0, -20, 50, ListFixture::At(60));
        f.list.DoDrag(0, static_cast<float>(c.older), 50, ListFixture::At(60 + c.older));
        f.list.DoDrag(0, static_cast<float>(c.last), 50, ListFixture::At(60 + c.older + c.last));
        // The release point adds no step of its own: after 7 and 0 the finger was last at 67, and
        // lifting it at 50 still starts nothing.
        EXPECT_TRUE(f.list.DoButtonUp(50, ListFixture::At(50)));
        EXPECT_EQ(c.kinetic, f.list.IsAnimating()) << c.older << " + " << c.last;
        EXPECT_FALSE(f.list.IsDragging());
    }

    ListFixture f(100, 100);
    f.list.DoButtonDown(50, ListFixture::At(80));
    f.list.DoDrag(0, -20, 50, ListFixture::At(60));
    f.list.DoDrag(0, -8, 50, ListFixture::At(52));
    f.list.DoButtonUp(50, ListFixture::At(52));
    ASSERT_TRUE(f.list.IsAnimating());
    const int released = f.list.GetAbsolutePosition();
    Tick(19);
    EXPECT_EQ(released, f.list.GetAbsolutePosition()) << "20 ms periods";
    int ticks = 0;
    // The bound of 1000 ends the loop should the animation never stop.
    while (f.list.IsAnimating() && ticks < 1000) {
        const float before = f.list.GetVelocity();
        // The first pass adds the 1 ms still missing after the 19 above, the later ones a full 20,
        // so each pass runs exactly one period.
        Tick(1 + (ticks == 0 ? 0 : 19));
        ++ticks;
        EXPECT_FLOAT_EQ(before * 0.95f, f.list.GetVelocity());
        // The speed is reduced before it is compared, so the animation ends in the same period in
        // which the speed falls to 0.2 or less.
        EXPECT_EQ(std::fabs(f.list.GetVelocity()) > 0.2f, f.list.IsAnimating());
    }
    EXPECT_FALSE(f.list.IsIndicatorShown());
    EXPECT_LT(f.list.GetAbsolutePosition(), released - 30) << "the list ran on by itself";
    // After 60 periods 0.95^60, about 0.046 of the speed, is left, so lasting longer takes a
    // starting speed above about 4.3.
    EXPECT_GT(ticks, 60);

    // A press during kinetic scrolling stops it and does nothing else.
    f.list.DoButtonDown(50, ListFixture::At(80));
    f.list.DoDrag(0, -20, 50, ListFixture::At(60));
    f.list.DoDrag(0, -9, 50, ListFixture::At(51));
    f.list.DoButtonUp(50, ListFixture::At(51));
    ASSERT_TRUE(f.list.IsAnimating());
    const int selected = f.list.GetSelected();
    // An ordinary press answers false as well, so the return value does not tell that scrolling
    // was stopped.
    EXPECT_FALSE(f.list.DoButtonDown(50, ListFixture::At(30)));
    EXPECT_FALSE(f.list.IsAnimating());
    EXPECT_EQ(selected, f.list.GetSelected());
}

TEST_F(ListBoxHelperTest, ScrollButtonsScrollByARowWhileHeld)
{
    // Ten rows in 100 pixels: buttons take the first and the last row, three rows of view.
    ListFixture f(10, 100, true);
    ASSERT_TRUE(f.list.HasScrollButtons());
    // Two button rows of 20 leave 60 of the 100 pixels, and the lower button starts at 80.
    EXPECT_EQ(60, f.list.GetViewHeight());
    EXPECT_EQ(Top + Border + 80, f.list.GetButton(false)->GetAbsYPos());
    EXPECT_FALSE(f.list.DoButtonDown(50, ListFixture::At(95)));
    // The press itself scrolls one row at once; the timer adds the next after 150 ms.
    EXPECT_EQ(-20, f.list.GetAbsolutePosition());
    EXPECT_TRUE(f.list.IsAnimating());
    Tick(150);
    EXPECT_EQ(-40, f.list.GetAbsolutePosition());
    EXPECT_FALSE(f.list.DoDrag(0, -3, 50, ListFixture::At(92))) << "no drag on a button";
    f.list.DoButtonUp(50, ListFixture::At(95));
    // A further period passes after the release and must not move the list.
    Tick(150);
    EXPECT_FALSE(f.list.IsAnimating());
    EXPECT_EQ(-40, f.list.GetAbsolutePosition());

    // Below the up button, the first row of the view is line top.
    f.list.DoButtonDown(50, ListFixture::At(25));
    EXPECT_TRUE(f.list.DoClick(50, ListFixture::At(25)));
    EXPECT_EQ(2, f.list.GetSelected());

    f.log.clear();
    f.list.Draw();
    // The buttons are drawn after the lines, so they are the last two entries.
    EXPECT_EQ("up", f.log[f.log.size() - 2]);
    EXPECT_EQ("down", f.log.back());

    ListFixture fits(3, 100, true);
    EXPECT_FALSE(fits.list.HasScrollButtons()) << "buttons only when the lines do not fit";
    EXPECT_EQ(100, fits.list.GetViewHeight());
}

TEST_F(ListBoxHelperTest, IndicatorBarWhileDragging)
{
    ScopedRecordingGraphics graphics;
    ListFixture f(20, 100);
    f.list.ScrollTo(-100);
    f.list.DoButtonDown(50, ListFixture::At(60));
    // -100 - 12 gives position -112, the 112 in the sum below.
    f.list.DoDrag(0, -12, 50, ListFixture::At(48));
    ASSERT_TRUE(f.list.IsIndicatorShown());
    graphics.adaptor->calls.clear();
    f.list.Draw();
    // 400 pixels of lines in a view of 100: a bar of 25 shifted by 100 x 112 / 400 = 28.
    EXPECT_EQ((std::vector<std::string>{"FilledRect 107,51,111,76 ff808080 w1"}),
              graphics.adaptor->Matching("FilledRect"));
    // The finger rests before it lifts: no kinetic scrolling, the bar goes.
    f.list.DoDrag(0, 0, 50, ListFixture::At(48));
    // Two still steps have now pushed the -12 out of the last two, whose sum is 0.
    f.list.DoDrag(0, 0, 50, ListFixture::At(48));
    f.list.DoButtonUp(50, ListFixture::At(48));
    EXPECT_FALSE(f.list.IsAnimating());
    graphics.adaptor->calls.clear();
    f.list.Draw();
    EXPECT_TRUE(graphics.adaptor->Matching("FilledRect").empty());
}

TEST_F(ListBoxHelperTest, LayoutAndRowHeightMoveTheSlots)
{
    ListFixture f(10, 100);
    f.list.SetRowHeight(30);
    EXPECT_EQ(30, f.list.GetRowHeight());
    // Three whole rows of 30, the 10 pixels of a fourth and one spare make five slots.
    EXPECT_EQ(5, f.list.GetSlotCount());
    EXPECT_EQ(Border + 60, f.list.GetLineObject(2)->Object()->GetRelYPos());
    f.list.SetRowHeight(0);
    EXPECT_EQ(1, f.list.GetRowHeight()) << "a row is at least one pixel";
    EXPECT_EQ(101, f.list.GetSlotCount());
    f.log.clear();
    f.list.Draw();
    // One "pass" and ten lines: the 91 slots without a line draw nothing.
    EXPECT_EQ(11u, f.log.size()) << "every line has a slot";

    ListFixture g(10, 100);
    g.list.Select(9);
    g.list.Layout(CGUIRect(0, 0, 100, 300));
    EXPECT_EQ(0, g.list.GetTop()) << "the top moves up when all lines fit";
    EXPECT_EQ(16, g.list.GetSlotCount());
}

namespace {

// Screens of two lists each as the real previous-screen command changes them.
class TwoListScreens final : public ScreenChangerAbs
{
public:
    struct Screen
    {
        explicit Screen(PreviousScreenStack& stack)
            : first(20, 100, false, &stack), second(20, 110, false, &stack)
        {
            first.list.RestorePosition(-1);
            second.list.RestorePosition(3);
        }
        ~Screen()
        {
            // Saving belongs in the destructor body, while both lists still exist. Each list has
            // its own history slot, 0 or 1, so the reversed order does not swap their positions.
            second.list.SavePosition();
            first.list.SavePosition();
        }
        ListFixture first;
        ListFixture second;
    };

    int32_t GetCurrentScreenId() const override { return current; }
    bool ChangeScreen(int32_t screenId, uint8_t, bool, bool) override
    {
        // The old screen goes before the new one is built, so its lists have saved their positions
        // by the time new lists restore theirs.
        screen.reset();
        current = screenId;
        if (screenId == 2)
            screen = std::make_unique<Screen>(stack);
        return true;
    }
    bool HasActivePopup() const override { return false; }
    void CloseAllPopups() override {}
    void ReloadCurrentScreen() override {}
    PreviousScreenStack& GetPreviousScreenStack() override { return stack; }
    // The plain screen change: the screen left is filed first.
    void GoTo(int32_t screenId)
    {
        // The entry has to be on the stack before ChangeScreen destroys the old screen, whose
        // lists then save their positions to the history.
        stack.Push(static_cast<uint16_t>(current));
        ChangeScreen(screenId, 0, true, false);
    }

    // Declared before screen and so destroyed after it: a screen still open at the end saves into
    // this stack from its destructor.
    PreviousScreenStack stack;
    std::unique_ptr<Screen> screen;
    int32_t current = 1;
};

} // namespace

TEST_F(ListBoxHelperTest, PositionsComeBackOnReturnAndStartFreshOnANewVisit)
{
    TwoListScreens screens;
    screens.GoTo(2);
    ASSERT_TRUE(screens.screen);
    EXPECT_EQ(0, screens.screen->first.list.GetSelected());
    EXPECT_EQ(3, screens.screen->second.list.GetSelected());
    EXPECT_EQ(0, screens.screen->first.list.GetHistorySlot());
    EXPECT_EQ(1, screens.screen->second.list.GetHistorySlot());
    screens.screen->first.list.Select(12);
    screens.screen->second.list.Select(7);
    // Scrolled after the selection, because Select may itself move the list.
    screens.screen->second.list.ScrollTo(-53);
    // Copied now, as leaving the screen destroys the list.
    const int firstPosition = screens.screen->first.list.GetAbsolutePosition();

    screens.GoTo(3);
    PreviousScreenCommand(screens.stack, 0, screens).Do();
    // A screen object exists for id 2 alone; with any other id the checks below would go through a
    // null pointer.
    ASSERT_EQ(2, screens.current);
    EXPECT_EQ(12, screens.screen->first.list.GetSelected());
    EXPECT_EQ(firstPosition, screens.screen->first.list.GetAbsolutePosition());
    EXPECT_EQ(7, screens.screen->second.list.GetSelected());
    EXPECT_EQ(-53, screens.screen->second.list.GetAbsolutePosition());

    screens.GoTo(3);
    screens.GoTo(2);
    EXPECT_EQ(0, screens.screen->first.list.GetSelected()) << "a new visit starts afresh";
    EXPECT_EQ(0, screens.screen->first.list.GetAbsolutePosition());
    EXPECT_EQ(3, screens.screen->second.list.GetSelected());
}
