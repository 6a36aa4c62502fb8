// The square of a system image popup, the popup over its parent and the popups by index.
#include "ButtonFixture.h"
#include "support/SystemMessageRecorder.h"

#include <controls/SystemImagePopup.h>

#include <gtest/gtest.h>

// Checks where a system image popup puts its square, then the popup as a child of the root, and
// last the collection that keeps one popup per index. The square function works on plain numbers;
// the popup tests rely on its results in an 800 x 480 root, such as the centred 376, 216, 424,
// 264. Modal popups are followed through the root's input root, which must fall back to the root
// when they go.
TEST(SystemImagePopup, SquareInTheRectangleOrCentredOnTheParent)
{
    struct Case
    {
        float x1, y1, x2, y2;
        Controls::PopupSquare square;
    };
    // A usable rectangle gives a square at its top left with the shorter side: 100 x 50 gives 50.
    // The side is cut to whole pixels after subtracting, so 40.2 - 10.9 = 29.3 gives 29 and the
    // right edge is 39. An empty or reversed rectangle gives the centred square.
    for (const Case c :
         {Case{0, 0, 0, 0, {376, 216, 424, 264}}, Case{10, 20, 110, 70, {10, 20, 60, 70}},
          Case{10.9f, 20.5f, 40.2f, 80, {10, 20, 39, 49}},
          Case{50, 50, 20, 90, {376, 216, 424, 264}}}) {
        EXPECT_EQ(c.square, Controls::SystemImagePopupSquare(c.x1, c.y1, c.x2, c.y2, 800, 480))
            << c.x1 << "," << c.y1;
    }
    // The centred side is a tenth of the height in both sizes: 48 for 480 and 24 for 240, hence
    // (320 - 24) / 2 = 148.
    EXPECT_EQ((Controls::PopupSquare{148, 108, 172, 132}),
              Controls::SystemImagePopupSquare(0, 0, 0, 0, 320, 240));
}

namespace Halyard::Test {
namespace {

class SystemImagePopupTest : public ButtonTest
{
protected:
    SystemMessageRecorder messages;
};

TEST_F(SystemImagePopupTest, TheImageLiesInItsSquareAboveTheParent)
{
    auto* centred = new Controls::SystemImagePopup(&root, 3, 0, 0, 0, 0, false);
    ASSERT_NE(centred->GetImage(), nullptr);
    EXPECT_EQ(centred->GetImage()->GetAbsRect(), CGUIRect(376, 216, 424, 264));
    EXPECT_TRUE(centred->GetItemFlag());
    EXPECT_EQ(centred->GetItemType(), 9005);
    EXPECT_EQ(centred->GetItemNumber(), 0xFFFFFFFFu);
    EXPECT_EQ(root.GetInputRoot(), &root) << "not modal";

    auto* placed = new Controls::SystemImagePopup(&root, 3, 10, 20, 110, 70, false);
    EXPECT_EQ(placed->GetImage()->GetAbsRect(), CGUIRect(10, 20, 60, 70));
    // Moves the corner and keeps the side of 50.
    placed->SetPosition(200, 100);
    EXPECT_EQ(placed->GetImage()->GetAbsRect(), CGUIRect(200, 100, 250, 150));

    // Something opened since covers the popup until it comes to the front again.
    auto* later = new CGUICompositeObject(&root, 0, 0, 800, 480);
    EXPECT_EQ(root.GetChild(root.GetNumberOfChildren() - 1), later);
    // The last child is the one in front, so coming to the front means moving to the end of the
    // list.
    placed->BringToFront();
    EXPECT_EQ(root.GetChild(root.GetNumberOfChildren() - 1), placed);
}

// A modal popup covers the whole parent although its image is small.
TEST_F(SystemImagePopupTest, AModalPopupTakesTheInputUntilItGoes)
{
    auto* popup = new Controls::SystemImagePopup(&root, 1, 0, 0, 110, 110, true);
    EXPECT_EQ(root.GetInputRoot(), popup);
    EXPECT_EQ(popup->GetAbsRect(), CGUIRect(0, 0, 800, 480)) << "it spans its parent";
    EXPECT_EQ(popup->GetImage()->GetAbsRect(), CGUIRect(0, 0, 110, 110));
    delete popup;
    EXPECT_EQ(root.GetInputRoot(), &root);
}

TEST_F(SystemImagePopupTest, AnimationsAreFurtherStatesAndAPopupWithoutParentHasNone)
{
    auto* popup = new Controls::SystemImagePopup(&root, 1, 0, 0, 110, 110, false);
    EXPECT_EQ(popup->GetStateCount(), 1u);
    // The return value is the index of the new state. The still image is state 0, so two starts
    // give 1 and 2, three states in all.
    EXPECT_EQ(popup->StartAnimation(0), 1u);
    EXPECT_EQ(popup->StartAnimation(0), 2u) << "callers guard a second start themselves";
    EXPECT_EQ(popup->GetStateCount(), 3u);
    popup->SelectState(1);

    // Lives on the stack as no parent holds it. Each call must cope with the absent image, and
    // asking for modal must not change the input root.
    Controls::SystemImagePopup orphan(nullptr, 1, 0, 0, 110, 110, true);
    EXPECT_EQ(orphan.GetImage(), nullptr);
    EXPECT_EQ(orphan.StartAnimation(0), 0u);
    EXPECT_EQ(orphan.GetStateCount(), 0u);
    orphan.SelectState(1);
    orphan.SetPosition(5, 5);
    orphan.BringToFront();
    EXPECT_EQ(root.GetInputRoot(), &root);
}

TEST_F(SystemImagePopupTest, OnePopupPerIndex)
{
    Controls::SystemImagePopups popups(root);
    popups.Open(1, 0, 0, 110, 110, true);
    popups.Open(1, 0, 0, 110, 110, true);
    popups.Open(2, 0, 0, 0, 0, false);
    EXPECT_EQ(root.GetNumberOfChildren(), 2u) << "a second open replaces the first";
    EXPECT_TRUE(popups.IsOpen(1));
    EXPECT_EQ(root.GetInputRoot(), popups.Get(1));
    popups.StartAnimation(1, 0);
    EXPECT_EQ(popups.GetStateCount(1), 2u);
    // Popup 2 was opened with an empty rectangle, so its side is 48 and the moved square ends at
    // 10 + 48 = 58.
    popups.Move(2, 10, 10);
    EXPECT_EQ(popups.Get(2)->GetImage()->GetAbsRect(), CGUIRect(10, 10, 58, 58));

    popups.Close(1);
    EXPECT_FALSE(popups.IsOpen(1));
    EXPECT_EQ(popups.GetStateCount(1), 0u);
    EXPECT_EQ(root.GetInputRoot(), &root);
    // Index 7 was never opened: both calls do nothing, and popup 2 remains as the one child.
    popups.Close(7);
    popups.Move(7, 1, 1);
    EXPECT_EQ(root.GetNumberOfChildren(), 1u);
}

} // namespace
} // namespace Halyard::Test
