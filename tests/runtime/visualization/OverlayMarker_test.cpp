/*
 * Checks overlay markers at three levels: the square worked out for the button, the counted list
 * on a bare composite, and a full root where a fitted marker also takes over input and focus. A
 * number shown again gives the same marker and raises its count, and only the last release removes
 * it. Focus is handed back through the services' deferred calls, so those tests must call
 * RunDeferred before they look at it. Two further tests cover the panel transition kinds and the
 * order in which pop-ups close.
 */
#include "FakeVisualizationServices.h"
#include "RootFixture.h"
#include "support/FakeSubscriptionHost.h"

#include <screens/Keyboard.h>
#include <tags/ValueFormatter.h>
#include <visualization/OverlayMarker.h>
#include <visualization/RootVisualization.h>

#include <gtest/gtest.h>

#include <kit/GUICompositeObject.h>
#include <kit/GUIEvent.h>

namespace {

TEST(OverlayMarkerTest, ButtonSquareFromTheRectangleOrCentred)
{
    const CGUIRect given(10, 20, 110, 60);
    // The side is the smaller of width 100 and height 40, and the square keeps the rectangle's top
    // left corner.
    const CGUIRect square = MarkerButtonRect(given, 800, 480);
    EXPECT_EQ(square.GetX1(), 10);
    EXPECT_EQ(square.GetY1(), 20);
    EXPECT_EQ(square.GetWidth(), 40);
    EXPECT_EQ(square.GetHeight(), 40);

    // A tenth of the smaller side (48), halved by a shift around the centre.
    const CGUIRect centred = MarkerButtonRect(CGUIRect(), 800, 480);
    // The centre is (400, 240) and half of 48 is 24, so x runs from 400 - 24 = 376 to 424 and y
    // from 216 to 264.
    EXPECT_EQ(centred.GetX1(), 376);
    EXPECT_EQ(centred.GetY1(), 216);
    EXPECT_EQ(centred.GetX2(), 424);
    EXPECT_EQ(centred.GetY2(), 264);
    // A rectangle with no width counts as empty even though it is 45 high. The side is 475 / 10 =
    // 47, and the sum is shifted as a whole: (801 + 47) >> 1 is 424, while halving each part first
    // would give 400 + 23 = 423 and lose a pixel.
    const CGUIRect odd = MarkerButtonRect(CGUIRect(5, 5, 5, 50), 801, 475);
    EXPECT_EQ(odd.GetX1(), (801 - 47) >> 1);
    EXPECT_EQ(odd.GetX2(), (801 + 47) >> 1);
}

TEST(OverlayMarkerTest, ReferenceCountedAndAlwaysOnTop)
{
    CGUICompositeObject root(nullptr, CGUIRect(0, 0, 800, 480));
    auto* screen = new CGUICompositeObject(&root, CGUIRect(0, 0, 800, 480));
    // Declared after root, so it is destroyed before the composite it works on.
    OverlayMarkers markers(root);

    OverlayMarker& second = markers.Show(2, CGUIRect(100, 100, 150, 130), false);
    OverlayMarker& first = markers.Show(1, CGUIRect(), true);
    // Showing an open number again ignores the new rectangle: the button stays at x 100, as
    // checked below.
    EXPECT_EQ(&markers.Show(2, CGUIRect(), false), &second);
    EXPECT_EQ(markers.GetCount(2), 2u);
    EXPECT_TRUE(first.GetItemFlag());
    EXPECT_EQ(first.GetItemType(), 9005);
    EXPECT_EQ(first.GetAbsRect().GetWidth(), 800) << "fit: the root's rectangle";
    EXPECT_EQ(second.GetButton().GetAbsRect().GetX1(), 100);
    EXPECT_EQ(second.GetButton().GetAbsRect().GetWidth(), 30);

    // The screen is put above both markers first, so BringToTop has something to undo. Marker 1
    // must end up below marker 2 although 2 was shown first.
    root.BringObjectToTop(screen);
    markers.BringToTop();
    EXPECT_EQ(root.GetChild(1), &first);
    EXPECT_EQ(root.GetChild(2), &second);

    EXPECT_TRUE(markers.Move(2, 5, 6));
    EXPECT_EQ(second.GetButton().GetRelXPos(), 5);
    EXPECT_FALSE(markers.Move(9, 0, 0));

    // Releasing a number that was not shown is ignored and leaves the other counts alone.
    markers.Release(9);
    markers.Release(2);
    EXPECT_EQ(markers.Find(2), &second) << "shown twice, released once";
    markers.Release(2);
    EXPECT_EQ(markers.Find(2), nullptr);
    // The screen and marker 1 are left; marker 2 has gone from the kit tree as well.
    EXPECT_EQ(root.GetNumberOfChildren(), 2u);
}

TEST(PanelTransitionTest, KindsByEdgeAndTheirReversal)
{
    const int32_t over[] = {1, 2, 3, 4};
    // Sliding over gives edge + 1, but pushing swaps neighbours: edge 0 gives 10 and edge 1 gives
    // 9.
    const int32_t push[] = {10, 9, 12, 11};
    for (uint8_t edge = 0; edge < 4; ++edge) {
        EXPECT_EQ(PanelTransitionKind(edge, true), over[edge]);
        EXPECT_EQ(PanelTransitionKind(edge, false), push[edge]);
    }
    // Kinds 1 to 4 reverse by adding 4, so 2 becomes 6. The pushing kinds are each other's reverse
    // in pairs, so reversing 9 twice gives 9 again.
    const std::pair<int32_t, int32_t> reversed[] = {{1, 5},  {2, 6},  {3, 7},   {4, 8},
                                                    {9, 10}, {10, 9}, {11, 12}, {12, 11}};
    for (const auto& [kind, back] : reversed) {
        EXPECT_EQ(ReversePanelTransition(kind), back) << kind;
    }
}

// A pop-up with fixed answers to the two questions that decide whether CloseAllPopups may go past
// it.
class Popup final : public Screens::StandardScreen
{
public:
    Popup(CGUICompositeObject* parent, bool active, bool modal)
        : StandardScreen(parent, nullptr, CGUIRect(100, 100, 300, 200), 500, 35, nullptr),
          m_Active(active), m_Modal(modal)
    {}
    bool IsActive() const override { return m_Active; }
    bool IsModal() const override { return m_Modal; }

private:
    bool m_Active;
    bool m_Modal;
};

TEST(RootPopupsTest, CloseAllStopsAtAPopupThatIsNeitherActiveNorModal)
{
    Halyard::Test::ScopedUsageCounting usage;
    CGUICompositeObject top(nullptr, CGUIRect(0, 0, 800, 480));
    Halyard::Test::FakeVisualizationServices services;
    auto* root = new RootVisualization(&top, services, 1);
    services.parent = root;
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));

    auto* passive = new Popup(root, false, false);
    auto* modal = new Popup(root, false, true);
    auto* active = new Popup(root, true, false);
    // The order of adding is the stacking order: passive at the bottom, active on top.
    root->AddPopup(*passive);
    root->AddPopup(*modal);
    root->AddPopup(*active);
    EXPECT_EQ(root->GetActivePopup(), active);
    // The modal pop-up is open but lies beneath a top one that is not modal, so it is not
    // reported.
    EXPECT_EQ(root->GetTopModalPopup(), nullptr);

    // Closing goes from the top down: active goes, then modal, and passive ends the loop, which
    // takes the count from 3 to 1.
    root->CloseAllPopups();
    EXPECT_EQ(root->GetPopupCount(), 1u);
    EXPECT_EQ(root->GetTopPopup(), passive);
    EXPECT_TRUE(active->IsInvisible());
    EXPECT_TRUE(modal->IsInvisible());
    EXPECT_FALSE(passive->IsInvisible());
    EXPECT_FALSE(root->HasActivePopup());
}

} // namespace

namespace {

class RootMarkersTest : public Halyard::Test::RootFixture
{
};

TEST_F(RootMarkersTest, TheFirstReleaseGivesTheFocusBackAndTheLastRemovesTheMarker)
{
    auto* field = new CGUIObject(&root->GetCurrentScreen()->GetObject(), 10, 10, 50, 20);
    ASSERT_TRUE(gui.SetFocus(field));
    OverlayMarker& marker = root->ShowMarker(3, CGUIRect(), true);
    EXPECT_EQ(&root->ShowMarker(3, CGUIRect(), true), &marker);
    EXPECT_EQ(gui.GetInputRoot(), &marker) << "a fitted marker takes the input";
    EXPECT_EQ(root->FindMarker(3), &marker);
    EXPECT_EQ(marker.GetButton().GetAbsRect(), CGUIRect(376, 216, 424, 264));
    // The focus is cleared by hand, so that finding it on field at the end can only come from the
    // deferred restore.
    gui.SetFocus(nullptr);

    root->ReleaseMarker(3);
    EXPECT_EQ(root->FindMarker(3), &marker) << "shown twice";
    // The restore is queued by the first release, while the count only drops from 2 to 1 and the
    // marker stays.
    ASSERT_EQ(services.deferred.size(), 1u);
    EXPECT_EQ(gui.GetFocusedObject(), nullptr) << "given back after the kit's commands";
    root->ReleaseMarker(3);
    EXPECT_EQ(root->FindMarker(3), nullptr);
    EXPECT_EQ(services.deferred.size(), 1u) << "one restore for one guard";
    EXPECT_EQ(gui.GetInputRoot(), &gui);
    services.RunDeferred();
    EXPECT_EQ(gui.GetFocusedObject(), field);

    EXPECT_FALSE(root->MoveMarker(3, 1, 2));
    root->ReleaseMarker(9);
}

// With a keyboard open, the marker remembers the keyboard's focused key and ends the press on it;
// the focus comes back to the key.
TEST_F(RootMarkersTest, AnOpenKeyboardsFocusAndPressAreTheOnesTheMarkerTakes)
{
    std::unique_ptr<Screens::Keyboard> made = Screens::Keyboard::CreateByDataType(
        root, nullptr, CGUIRect(0, 0, 200, 100), 65001, Screens::ScreenAbs::KindKeyboard, false,
        nullptr, Tag::Value::TypeInt32);
    // The raw pointer is needed to register the keyboard with the services, where
    // OpenKeyboardPopup must find it under 65001.
    Screens::Keyboard* keyboard = made.release();
    services.keyboards[65001] = keyboard;
    Tag::ValueFormatter bound(Tag::Value::Create<int32_t>(0), 0);
    ASSERT_EQ(root->OpenKeyboardPopup(65001, nullptr, &bound), keyboard);
    auto* key = new CGUIObject(keyboard, 10, 10, 50, 20);
    key->SetFocusable(true);
    ASSERT_TRUE(gui.SetFocus(key));
    // The event takes absolute coordinates; 5 pixels in from the key's corner is well within its
    // 50 by 20 area.
    gui.HandleEvent(
        CGUIMouseEvent(ET_LBUTTONDOWN, key->GetAbsXPos() + 5, key->GetAbsYPos() + 5, 0, 0));
    ASSERT_EQ(gui.GetPressedObject(), key);

    // No button-up event is sent, so only showing the marker can have ended the press.
    root->ShowMarker(4, CGUIRect(), true);
    EXPECT_EQ(gui.GetPressedObject(), nullptr) << "the press on the key went on";
    root->ReleaseMarker(4);
    gui.SetFocus(nullptr);
    services.RunDeferred();
    EXPECT_EQ(gui.GetFocusedObject(), key);
}

TEST_F(RootMarkersTest, MarkersStayAboveTheScreensAfterAChange)
{
    OverlayMarker& marker = root->ShowMarker(1, CGUIRect(100, 100, 140, 120), false);
    EXPECT_EQ(gui.GetInputRoot(), &gui) << "only fitted markers take the input";
    EXPECT_TRUE(root->MoveMarker(1, 5, 6));
    ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    // The last child is drawn on top, so the marker must be last again after the new screen has
    // been added.
    EXPECT_EQ(root->GetChild(root->GetNumberOfChildren() - 1), &marker);
    EXPECT_GT(root->GetChildIndex(&marker),
              root->GetChildIndex(&root->GetCurrentScreen()->GetObject()));
}

} // namespace
