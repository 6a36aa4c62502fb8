/*
 * Checks when PopupHidePolicy reports an object as covered, meaning that something drawn later
 * hides it completely. The setting picks the test: 0 hides nothing, 2 runs the deep test against
 * later items in the kit tree, and other values run the simple test against the opaque pop-ups
 * above the object. The fake host supplies the root, the pop-up list and the keyboard state, and
 * the objects lie in a real tree, where the order of creation is the drawing order. Coordinates
 * given to an item are relative to its parent, while covering is judged on absolute ones.
 */
#include <visualization/PopupHidePolicy.h>

#include <controls/ScreenItem.h>

#include <gtest/gtest.h>

#include <kit/GUICompositeObject.h>

#include <vector>

namespace {

// A runtime item in the kit tree: a composite so that it can hold children too.
class Item final : public CGUICompositeObject, public Controls::ScreenItem
{
public:
    Item(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value w, eC_Value h,
         uint16_t type = 1, bool flag = false)
        : CGUICompositeObject(parent, x, y, w, h), m_Type(type), m_Flag(flag)
    {}
    bool GetItemFlag() const override { return m_Flag; }
    uint16_t GetItemType() const override { return m_Type; }
    uint32_t GetItemNumber() const override { return 0; }

private:
    uint16_t m_Type;
    bool m_Flag;
};

// A drawn item without children (lines, polygons and most controls).
class Leaf final : public CGUIObject, public Controls::ScreenItem
{
public:
    // The type has no default here, unlike in Item, because the deep test depends on it: each test
    // has to name it.
    Leaf(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value w, eC_Value h, uint16_t type,
         bool flag = false)
        : CGUIObject(parent, x, y, w, h), m_Type(type), m_Flag(flag)
    {}
    bool GetItemFlag() const override { return m_Flag; }
    uint16_t GetItemType() const override { return m_Type; }
    uint32_t GetItemNumber() const override { return 0; }

private:
    uint16_t m_Type;
    bool m_Flag;
};

// Entry i of popups and entry i of opaque describe the same pop-up, lowest first, so pop-ups
// should be added through AddPopup, which fills both.
class Host final : public PopupHideHostAbs
{
public:
    Host() : root(nullptr, 0, 0, 800, 480) {}
    CGUICompositeObject& GetRootObject() override { return root; }
    size_t GetPopupCount() const override { return popups.size(); }
    // A wrong index throws from at() and fails the test instead of reading past the end.
    CGUIObject* GetPopupObject(size_t index) const override { return popups.at(index); }
    bool IsPopupOpaque(size_t index) const override { return opaque.at(index); }
    bool IsKeyboardOpen() const override { return keyboard; }

    Item* AddPopup(eC_Value x, eC_Value y, eC_Value w, eC_Value h, bool isOpaque = true)
    {
        // The new pop-up becomes the root's last child, so the list and the drawing order agree as
        // long as pop-ups are only added.
        auto* popup = new Item(&root, x, y, w, h, 9000);
        popups.push_back(popup);
        opaque.push_back(isOpaque);
        return popup;
    }

    CGUICompositeObject root;
    std::vector<CGUIObject*> popups;
    std::vector<bool> opaque;
    bool keyboard = false;
};

class PopupHidePolicyTest : public testing::Test
{
protected:
    // The screen needs host.root, so host has to stay declared before screen. Being made first,
    // the screen lies under all pop-ups.
    PopupHidePolicyTest() : screen(new Item(&host.root, 0, 0, 800, 480, 9000)) {}

    Host host;
    Item* screen;
};

TEST(PopupHidePolicyChoice, OverlapCheckPicksTheTest)
{
    using T = PopupHidePolicy::Test;
    EXPECT_EQ(PopupHidePolicy::TestFor(0), T::Never);
    EXPECT_EQ(PopupHidePolicy::TestFor(1), T::Simple);
    EXPECT_EQ(PopupHidePolicy::TestFor(2), T::Deep);
    EXPECT_EQ(PopupHidePolicy::TestFor(3), T::Simple);
    // Only 0 and 2 have a meaning of their own; any other value, however large, falls back to the
    // simple test.
    EXPECT_EQ(PopupHidePolicy::TestFor(0xFFFFFFFF), T::Simple);
}

TEST(RectContainsTest, RightAndBottomEdgesAreExclusive)
{
    const CGUIRect outer(10, 10, 110, 60);
    // A rectangle does not contain itself: the inner right edge of 110 would have to be below the
    // outer 110. Left and top edges may coincide, as the third check shows.
    EXPECT_FALSE(RectContains(outer, outer));
    EXPECT_TRUE(RectContains(outer, CGUIRect(11, 11, 109, 59)));
    EXPECT_TRUE(RectContains(outer, CGUIRect(10, 10, 109, 59)));
    EXPECT_FALSE(RectContains(outer, CGUIRect(10, 10, 110, 59)));
    EXPECT_FALSE(RectContains(CGUIRect(), CGUIRect(11, 11, 20, 20)));
}

TEST_F(PopupHidePolicyTest, SimpleTestHidesOnlyWhatAnOpaquePopupFullyCovers)
{
    // In absolute terms this spans 101 to 299 by 101 to 199, strictly within the pop-up's 100 to
    // 300 by 100 to 200.
    auto* control = new Item(screen, 101, 101, 198, 98);
    auto* exact = new Item(screen, 100, 100, 200, 100);
    auto* popup = host.AddPopup(100, 100, 200, 100);
    auto* inPopup = new Item(popup, 10, 10, 20, 20);

    for (uint32_t setting : {1u, 3u}) {
        SCOPED_TRACE(setting);
        PopupHidePolicy policy(host, setting);
        EXPECT_TRUE(policy.IsCovered(control)) << "one pixel smaller on each side";
        EXPECT_FALSE(policy.IsCovered(exact)) << "equal size";
        EXPECT_FALSE(policy.IsCovered(inPopup));
        EXPECT_FALSE(policy.IsCovered(popup));
        EXPECT_FALSE(policy.IsCovered(nullptr));
    }
    EXPECT_FALSE(PopupHidePolicy(host, 0).IsCovered(control));

    host.keyboard = true;
    // While a keyboard is open nothing counts as covered, even with an opaque pop-up over the
    // control.
    EXPECT_FALSE(PopupHidePolicy(host, 1).IsCovered(control));
    host.keyboard = false;

    host.opaque[0] = false;
    EXPECT_FALSE(PopupHidePolicy(host, 1).IsCovered(control)) << "a translucent popup";
}

TEST_F(PopupHidePolicyTest, SimpleTestLooksOnlyAtPopupsAboveTheObject)
{
    auto* lower = host.AddPopup(100, 100, 300, 200);
    auto* inLower = new Item(lower, 20, 20, 50, 50);
    auto* upper = host.AddPopup(110, 110, 200, 100);
    auto* beside = host.AddPopup(500, 300, 100, 100);
    (void)upper;
    (void)beside;
    PopupHidePolicy policy(host, 1);
    // The item spans 120 to 170 both ways, within upper's 110 to 310 by 110 to 210. One covering
    // pop-up is enough, although the topmost one lies elsewhere.
    EXPECT_TRUE(policy.IsCovered(inLower)) << "inside the lower popup, under the upper one";

    // At 350 to 370 by 250 to 270 it is outside upper, and only its own pop-up surrounds it.
    auto* alsoInLower = new Item(lower, 250, 150, 20, 20);
    EXPECT_FALSE(policy.IsCovered(alsoInLower)) << "its own popup does not hide it";

    // A layer drawn after the top popup lies above every popup.
    auto* overlay = new Item(&host.root, 0, 0, 800, 480);
    // Its position is within both lower and upper, so only the drawing order keeps it from being
    // covered.
    auto* marker = new Item(overlay, 150, 150, 10, 10);
    EXPECT_FALSE(policy.IsCovered(marker));
}

TEST_F(PopupHidePolicyTest, DeepTestHidesBeneathLaterFilledItems)
{
    auto* control = new Item(screen, 101, 101, 98, 48);
    auto* line = new Leaf(screen, 100, 100, 100, 50, 2);
    auto* polygon = new Leaf(screen, 100, 100, 100, 50, 6);
    const CGUIRect fullClip(0, 0, 800, 480);
    PopupHidePolicy policy(host, 2, [&] { return fullClip; });
    EXPECT_FALSE(policy.IsCovered(control)) << "lines and polygons do not hide";
    (void)line;
    (void)polygon;

    auto* flagged = new Leaf(screen, 100, 100, 100, 50, 1, true);
    EXPECT_FALSE(policy.IsCovered(control)) << "an item with its flag set does not hide";
    (void)flagged;

    // Same rectangle as the line, the polygon and the flagged item, so the type and the flag alone
    // make the difference.
    auto* box = new Leaf(screen, 100, 100, 100, 50, 3);
    EXPECT_TRUE(policy.IsCovered(control));
    EXPECT_FALSE(policy.IsCovered(box)) << "only items drawn later hide";

    // Invisible coverers do not count.
    box->SetInvisible(true);
    EXPECT_FALSE(policy.IsCovered(control));
    box->SetInvisible(false);

    // A popup above the screen covers a screen control through the root's list.
    auto* other = new Item(screen, 400, 300, 50, 50);
    EXPECT_FALSE(policy.IsCovered(other));
    host.AddPopup(390, 290, 100, 100);
    EXPECT_TRUE(policy.IsCovered(other));
}

TEST_F(PopupHidePolicyTest, DeepTestClipsTheObjectFirst)
{
    auto* control = new Item(screen, 100, 100, 200, 100);
    new Item(screen, 90, 90, 120, 120, 3);
    CGUIRect clip(0, 0, 800, 480);
    // The lambda captures clip by reference, so the change below reaches this same policy object.
    PopupHidePolicy policy(host, 2, [&] { return clip; });
    // The control reaches x = 300 but the later item ends at 210. Clipped to 100 to 200 both ways,
    // the control fits within the item's 90 to 210.
    EXPECT_FALSE(policy.IsCovered(control));
    // Only the part in the clip rectangle has to be covered.
    clip = CGUIRect(100, 100, 200, 200);
    EXPECT_TRUE(policy.IsCovered(control));
}

TEST_F(PopupHidePolicyTest, DeepTestOfARootChild)
{
    // A pop-up is a direct child of the root, so it is compared with its later siblings: the
    // second one spans 90 to 390 by 90 to 290 and covers it, while nothing comes after the second.
    auto* popup = host.AddPopup(100, 100, 200, 100);
    const CGUIRect fullClip(0, 0, 800, 480);
    PopupHidePolicy policy(host, 2, [&] { return fullClip; });
    EXPECT_FALSE(policy.IsCovered(popup));
    auto* above = host.AddPopup(90, 90, 300, 200);
    EXPECT_TRUE(policy.IsCovered(popup));
    EXPECT_FALSE(policy.IsCovered(above));
}

} // namespace
