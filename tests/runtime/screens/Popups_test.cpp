// Scroll screens, popup placement and remembered positions, and the modal shade.
#include "ScreenFixture.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <screens/ModalShade.h>
#include <screens/PopupScreen.h>
#include <screens/PopupWindow.h>
#include <screens/ScrollScreen.h>

#include <kit/GUITouchScrollView.h>

#include <map>

using namespace Halyard::Test;
using Screens::PopupPositionStore;
using Screens::PopupScreen;
using Screens::ScrollScreen;

namespace {

// A popup small enough to drive by hand: closing it does nothing but call SavePosition, so a test
// triggers the save path by calling OnClosePopup itself. TakeFocus is emptied and the popup
// reports that no cache owns it, which leaves its lifetime to the test or to the parent it sits
// in.
class TestPopup final : public PopupScreen
{
public:
    TestPopup(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, bool near)
        : PopupScreen(parent, runtime, rect, 50, KindPopupWindow, false, near)
    {}
    void TakeFocus() override {}
    void OnClosePopup() override { SavePosition(); }
    bool IsOwnedByCache() const override { return false; }
};

// The configuration's 16-bit position records.
struct WordRecords
{
    // Keyed by position id. Keeping the words here, apart from the map handed to Store, lets a
    // test drop that map and still find what was saved.
    std::map<uint32_t, std::pair<uint16_t, uint16_t>> records;

    // Both lambdas capture this, so the object has to stay in place for as long as the returned
    // store may read or write. The map is the caller's as well and stands for what one run
    // remembers.
    PopupPositionStore Store(PopupPositionStore::PositionMap& map)
    {
        return PopupPositionStore::OverWords(
            map,
            [this](uint32_t id, uint16_t& x, uint16_t& y) {
                const auto found = records.find(id);
                // A missing id is reported through the result and leaves x and y untouched, so a
                // caller can tell it apart from a record of 0,0.
                if (found == records.end())
                    return false;
                x = found->second.first;
                y = found->second.second;
                return true;
            },
            [this](uint32_t id, uint16_t x, uint16_t y) {
                // Saving an id again replaces its earlier record.
                records[id] = {x, y};
            });
    }
};

class PopupTest : public ScreenTest
{
protected:
    // The popup gets a null runtime from Make and starts at 0,0 in the 800 by 480 parent; near is
    // the initial value of its place-near-owner flag.
    TestPopup* Popup(float width, float height, bool near = true)
    {
        return Make<TestPopup>(CGUIRect(0, 0, width, height), near);
    }
    static std::pair<float, float> Where(const PopupScreen& popup)
    {
        return {popup.GetRelXPos(), popup.GetRelYPos()};
    }
};

TEST_F(PopupTest, ScrollModeFollowsWhichSideExceedsTheDisplay)
{
    struct Case
    {
        float width, height;
        ScrollScreen::ScrollMode mode;
        float viewWidth, viewHeight;
    };
    // The view is the smaller of screen and display on both axes: 1600x480 gives an 800x480 view
    // that scrolls sideways, while 400x300 keeps its own size and does not scroll. When both sides
    // are too large, as with 1600x960, vertical scrolling wins.
    for (const Case& c : {Case{1600, 480, ScrollScreen::ScrollHorizontal, 800, 480},
                          Case{800, 960, ScrollScreen::ScrollVertical, 800, 480},
                          Case{1600, 960, ScrollScreen::ScrollVertical, 800, 480},
                          Case{800, 480, ScrollScreen::ScrollNone, 800, 480},
                          Case{400, 300, ScrollScreen::ScrollNone, 400, 300}}) {
        auto* screen = Make<ScrollScreen>(CGUIRect(0, 0, c.width, c.height), 3, 800.0f, 480.0f);
        EXPECT_EQ(c.mode, screen->GetScrollMode()) << c.width << "x" << c.height;
        EXPECT_EQ(Screens::ScreenAbs::KindContent, screen->GetKind());
        const CGUITouchScrollView& list = screen->GetScrollList();
        EXPECT_EQ(c.viewWidth, list.GetWidth());
        EXPECT_EQ(c.viewHeight, list.GetHeight());
        EXPECT_EQ(c.mode == ScrollScreen::ScrollVertical, list.IsVerticalTouchScrolling());
        EXPECT_EQ(c.mode == ScrollScreen::ScrollHorizontal, list.IsHorizontalTouchScrolling());
        EXPECT_EQ(CGUITouchScrollView::SCROLLBAR_HIDDEN, list.GetVerticalScrollBarMode());
        EXPECT_EQ(CGUITouchScrollView::SCROLLBAR_HIDDEN, list.GetHorizontalScrollBarMode());
        // The content keeps the full width, 1600 behind an 800 wide view; that difference is what
        // there is to scroll.
        EXPECT_EQ(c.width, screen->GetContent().GetWidth());
        delete screen;
    }
}

TEST_F(PopupTest, ScrollScreenItemsLandInTheContentAndGoWithIt)
{
    auto* screen = Make<ScrollScreen>(CGUIRect(0, 0, 800, 960), 3, 800.0f, 480.0f);
    ProbeControl* item = AddProbe(*screen, 7, "c");
    // AddProbe passes the screen as parent, yet the control ends up under the content object. Code
    // that walks the screen's direct children will therefore not meet it.
    EXPECT_EQ(&screen->GetContent(), item->GetParent());
    EXPECT_EQ(1u, screen->GetNumberOfChildren()) << "only the scroll list sits on the screen";
    screen->SetInvisible(false);
    screen->OnEnter();
    EXPECT_TRUE(screen->HasFocusGuard());
    screen->OnLeave();
    EXPECT_FALSE(screen->HasFocusGuard());
    // Clearing the controls empties the content but must leave the scroll list standing, or the
    // probe added next would have nowhere to go.
    screen->RemoveAllControls();
    EXPECT_EQ(0u, screen->GetContent().GetNumberOfChildren());
    EXPECT_EQ(1u, screen->GetNumberOfChildren());
    // The same type number is registered a second time after the clearing, and the screen is then
    // deleted with the control still inside.
    AddProbe(*screen, 7, "d");
    delete screen;
}

TEST_F(PopupTest, PlaceNearOwnerTriesRightLeftBelowAbove)
{
    TestPopup* popup = Popup(200, 150);
    struct Case
    {
        CGUIRect owner;
        bool placed;
        float x, y;
    };
    // The popup is 200 by 150 in an area of 800 by 480. For the first owner, right would end at
    // 780 + 200 = 980, so left is taken at 700 - 200 + 1 = 501; above follows the same sum, 300 -
    // 150 + 1 = 151. Right and below start exactly on the owner's edge. In the third case aligned
    // tops would reach 400 + 150 = 550, so the bottoms are aligned instead, at 440 - 150 = 290.
    for (const Case& c : {
             Case{CGUIRect(700, 100, 780, 140), true, 501, 100}, // right fails, left fits
             Case{CGUIRect(100, 100, 180, 140), true, 180, 100}, // right, tops aligned
             Case{CGUIRect(100, 400, 180, 440), true, 180, 290}, // right, bottoms aligned
             Case{CGUIRect(0, 10, 790, 40), true, 0, 40},        // below
             Case{CGUIRect(0, 300, 790, 470), true, 0, 151},     // above
             Case{CGUIRect(0, 0, 790, 470), false, -1, -1},      // nowhere
             Case{CGUIRect(700, 100, 780, 100), false, -1, -1},  // zero height
         }) {
        // Starting from -1 shows that a refused placement leaves both outputs as they were, so a
        // caller must look at the result before using them.
        float x = -1;
        float y = -1;
        EXPECT_EQ(c.placed, popup->PlaceNearOwner(x, y, c.owner)) << c.owner.GetX1();
        EXPECT_EQ(c.x, x) << c.owner.GetX1() << "," << c.owner.GetY1();
        EXPECT_EQ(c.y, y) << c.owner.GetX1() << "," << c.owner.GetY1();
    }
    // With the flag off, even the owner that fitted on the right in the second case is refused.
    popup->SetPlaceNearOwner(false);
    float x = -1;
    float y = -1;
    EXPECT_FALSE(popup->PlaceNearOwner(x, y, CGUIRect(100, 100, 180, 140)));
}

TEST_F(PopupTest, AlignmentCodesPlaceOnTheGrid)
{
    TestPopup* popup = Popup(200, 100, false);
    struct Case
    {
        uint8_t code;
        float x, y;
    };
    // Codes run in rows of three from the top left. A 200 by 100 popup has 800 - 200 = 600 and 480
    // - 100 = 380 to spare, so code 5 halves both to 300,190 and code 9 uses them whole. Code 12
    // lies outside the grid and falls back to 0,0.
    for (const Case& c : {Case{1, 0, 0}, Case{2, 300, 0}, Case{3, 600, 0}, Case{5, 300, 190},
                          Case{7, 0, 380}, Case{9, 600, 380}, Case{12, 0, 0}}) {
        popup->Position(true, true, c.code);
        EXPECT_EQ(std::make_pair(c.x, c.y), Where(*popup)) << int(c.code);
        EXPECT_TRUE(popup->IsAligned());
        EXPECT_FALSE(popup->IsMovable());
    }
}

TEST_F(PopupTest, AnOwnerWithoutHeightCentresThePopupOnCodeZero)
{
    TestPopup* popup = Popup(200, 150, false);
    // Top and bottom are both 100, so this rectangle cannot serve as an owner. Placement then
    // centres the popup: (800 - 200) / 2 = 300 and (480 - 150) / 2 = 165.
    popup->SetOwnerRect(false, CGUIRect(700, 100, 780, 100));
    popup->Position(false, true, 0);
    // The popup was built with the flag off, so it is Position that switched it on.
    EXPECT_TRUE(popup->GetPlaceNearOwner()) << "code 0 asks for placement near the owner";
    EXPECT_EQ(std::make_pair(300.0f, 165.0f), Where(*popup));
    EXPECT_TRUE(popup->IsMovable());
}

TEST_F(PopupTest, PositionsSurviveARestartSignedAndReachable)
{
    WordRecords configuration;
    struct Case
    {
        float savedX, savedY;
        float x, y;
    };
    // A negative coordinate has to survive the unsigned 16-bit record: -20 is held as 65516 and
    // must be read back as -20. Reachability is judged on what remains inside the display: at -20
    // there are 180 pixels left and at y 400 there are 80, both accepted, whereas at x 790 or y
    // 470 only 10 remain.
    for (const Case& c : {
             Case{-20, 10, -20, 10}, // dragged past the left edge, still reachable
             Case{650, 400, 650, 400},
             Case{-190, 10, 300, 165}, // 10 pixels left inside: centred
             Case{790, 10, 300, 165},
             Case{100, 470, 300, 165},
         }) {
        {
            // This map stands for the first run and ends with the block. The 16-bit records
            // outlive it and are the one route by which the position reaches the second popup.
            PopupPositionStore::PositionMap run;
            TestPopup* popup = Popup(200, 150, false);
            popup->SetPositionStore(std::make_unique<PopupPositionStore>(configuration.Store(run)));
            popup->Position(false, false, 1);
            // The move has to come after Position, which sets the coordinates itself and would
            // overwrite it.
            popup->SetRelPos(c.savedX, c.savedY);
            popup->OnClosePopup();
            // No position id was set, so the entry lies under the default id of -1.
            EXPECT_EQ(std::make_pair(c.savedX, c.savedY), run.at(-1));
            delete popup;
        }
        PopupPositionStore::PositionMap afterRestart;
        TestPopup* popup = Popup(200, 150, false);
        popup->SetPositionStore(
            std::make_unique<PopupPositionStore>(configuration.Store(afterRestart)));
        popup->Position(false, false, 1);
        EXPECT_EQ(std::make_pair(c.x, c.y), Where(*popup)) << c.savedX << "," << c.savedY;
        // The position after the check is what gets noted: a popup saved at -190,10 leaves 300,165
        // here.
        EXPECT_EQ(std::make_pair(c.x, c.y), afterRestart.at(-1)) << "noted for this run";
        delete popup;
    }
}

TEST_F(PopupTest, OnlyAMovedStoreBackedPopupIsRemembered)
{
    WordRecords configuration;
    PopupPositionStore::PositionMap run;
    TestPopup* popup = Popup(200, 150, false);
    popup->SetPositionStore(std::make_unique<PopupPositionStore>(configuration.Store(run)));
    // From here on, records are filed under 7 instead of the default -1, which is where the last
    // check looks.
    popup->SetPositionId(7);
    popup->Position(false, false, 1);
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), Where(*popup)) << "nothing stored";
    popup->OnClosePopup();
    EXPECT_TRUE(configuration.records.empty()) << "not moved";

    // The second argument makes this an aligned placement, so the move that follows is not stored
    // even though the popup is no longer where code 9 put it.
    popup->Position(false, true, 9);
    popup->SetRelPos(10, 10);
    popup->OnClosePopup();
    EXPECT_TRUE(configuration.records.empty()) << "an aligned position is not saved";

    // Positioning again without alignment lifts that block, and the same steps of moving and
    // closing now produce a record.
    popup->Position(false, false, 1);
    popup->SetRelPos(10.7f, 20.2f);
    popup->OnClosePopup();
    // The record holds whole pixels and the fraction is cut off, not rounded: 10.7 becomes 10.
    EXPECT_EQ((std::pair<uint16_t, uint16_t>{10, 20}), configuration.records.at(7));
}

TEST_F(PopupTest, TheFocusGuardLivesBetweenEnterAndLeave)
{
    TestPopup* popup = Popup(200, 150);
    popup->OnEnter();
    EXPECT_TRUE(popup->HasFocusGuard());
    EXPECT_FALSE(popup->HasLeft());
    popup->OnLeave();
    // Leaving twice is allowed; the second call finds no guard to give up and must do no harm.
    popup->OnLeave();
    EXPECT_FALSE(popup->HasFocusGuard());
}

TEST_F(PopupTest, TheShadeCoversAllButTheHole)
{
    ScopedRecordingGraphics graphics;
    auto* shade = new Screens::ModalShade(&top, 800, 480);
    // Added after the shade, so it starts out above it. Show has to move the shade to the end of
    // the parent's child list for the next checks to hold.
    auto* other = new CGUIObject(&top, CGUIRect(0, 0, 10, 10));
    EXPECT_TRUE(shade->IsInvisible());
    EXPECT_EQ(9004, shade->GetItemType());
    EXPECT_EQ(0xFFFFFFFFu, shade->GetItemNumber());

    shade->Show(CGUIRect(100, 50, 300, 200));
    EXPECT_FALSE(shade->IsInvisible());
    EXPECT_EQ(shade, top.GetChild(top.GetNumberOfChildren() - 1)) << "on top";
    EXPECT_NE(other, top.GetChild(top.GetNumberOfChildren() - 1));
    // The recorder keeps adding calls, so it is emptied before a draw to compare the rectangles of
    // that draw alone.
    graphics.adaptor->calls.clear();
    EXPECT_TRUE(shade->DoDraw());
    // The strips above and below the hole span the full width, and those at its sides cover just
    // its height, 50 to 200. The four meet without overlapping, so no spot is painted twice.
    EXPECT_EQ((std::vector<std::string>{
                  "FilledRect 0,0,800,50 80000000 w1", "FilledRect 0,200,800,480 80000000 w1",
                  "FilledRect 0,50,100,200 80000000 w1", "FilledRect 300,50,800,200 80000000 w1"}),
              graphics.adaptor->Matching("FilledRect"));

    // Top and bottom are both 50, so there is no hole to leave out and one rectangle covers
    // everything.
    shade->Show(CGUIRect(100, 50, 300, 50));
    graphics.adaptor->calls.clear();
    shade->DoDraw();
    EXPECT_EQ((std::vector<std::string>{"FilledRect 0,0,800,480 80000000 w1"}),
              graphics.adaptor->Matching("FilledRect"));
    shade->Hide();
    EXPECT_TRUE(shade->IsInvisible());
}

} // namespace

namespace {

class PopupWindowTest : public ScreenTest
{
};

TEST_F(PopupWindowTest, KeepInsideMovesTheWindowBackIntoItsParent)
{
    struct Case
    {
        float width, x, y;
        float keptX, keptY;
        bool moved;
    };
    // A window that fits may have x from 0 to 800 - width, so 700 becomes 600, and y stops at 480
    // - 150 = 330. For the 900 wide window the range turns round and runs from 800 - 900 = -100 to
    // 0: -200 is pulled to -100, 50 to 0, and -50 stays. The result is true when the position was
    // changed.
    for (const Case& c : {Case{200, -30, 10, 0, 10, true}, Case{200, 700, 400, 600, 330, true},
                          Case{200, 100, 100, 100, 100, false},
                          Case{900, -200, 0, -100, 0, true}, // wider: its right edge stays inside
                          Case{900, 50, 0, 0, 0, true}, Case{900, -50, 0, -50, 0, false}}) {
        auto* window =
            Make<Screens::PopupWindow>(CGUIRect(0, 0, c.width, 150), 9, false, false, nullptr);
        window->SetRelPos(c.x, c.y);
        EXPECT_EQ(c.moved, window->KeepInside()) << c.width << " at " << c.x;
        EXPECT_EQ(c.keptX, window->GetRelXPos()) << c.width << " at " << c.x;
        EXPECT_EQ(c.keptY, window->GetRelYPos()) << c.width << " at " << c.x;
        delete window;
    }
}

TEST_F(PopupWindowTest, AWindowTakesTheInputAndIsNotRememberedBeforeItIsPlaced)
{
    auto* window = Make<Screens::PopupWindow>(CGUIRect(0, 0, 200, 150), 9, false, false, nullptr);
    EXPECT_TRUE(window->IsActive());
    EXPECT_FALSE(window->IsOwnedByCache());
    EXPECT_EQ(Screens::ScreenAbs::KindPopupWindow, window->GetKind());
    // The window counts as aligned before Position was ever called, and an aligned position is not
    // saved.
    EXPECT_TRUE(window->IsAligned());
    EXPECT_EQ(9, window->GetPositionId());
    window->SetRelPos(40, 40);
    // Closing has to cope with having no store: Make passes a null runtime, and the test sets no
    // store of its own.
    window->OnClosePopup();
    EXPECT_EQ(nullptr, window->GetPositionStore()) << "no configuration, nothing to remember in";
}

} // namespace
