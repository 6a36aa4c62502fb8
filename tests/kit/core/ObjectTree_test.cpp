// Object tree: ownership, z-order, geometry, hit test, flags, invalidation and redraw.
#include "KitHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include <algorithm>

using namespace KitTest;

namespace {

class ObjectTree : public ::testing::Test
{
protected:
    Harness h;
    std::vector<std::string> log;
};

TEST_F(ObjectTree, ChildrenKeepZOrderAndMoveBetweenParents)
{
    auto* panel = new ProbeComposite(&h.root, CGUIRect(100, 100, 300, 300), "panel", log);
    auto* a = new Probe(panel, CGUIRect(0, 0, 50, 50), "a", log);
    auto* b = new Probe(panel, CGUIRect(0, 0, 50, 50), "b", log);
    auto* c = new Probe(panel, CGUIRect(0, 0, 50, 50), "c", log);
    ASSERT_EQ(panel->GetNumberOfChildren(), 3u);
    EXPECT_TRUE(panel->BringObjectToTop(a));
    EXPECT_EQ(panel->GetChild(0), b);
    EXPECT_EQ(panel->GetChild(2), a);
    EXPECT_TRUE(panel->SendObjectToBottom(a));
    EXPECT_EQ(panel->GetChildIndex(a), 0);

    // Adding a child of another parent moves it; a parent cannot become its own child's child.
    EXPECT_TRUE(h.root.AddObject(c));
    EXPECT_EQ(c->GetParent(), &h.root);
    EXPECT_EQ(panel->GetChildIndex(c), -1);
    auto* inner = new ProbeComposite(panel, CGUIRect(0, 0, 10, 10), "inner", log);
    EXPECT_FALSE(inner->AddObject(panel));
    EXPECT_FALSE(panel->AddObject(panel));
    EXPECT_FALSE(panel->AddObject(nullptr));

    // Deleting a child takes it out of its parent.
    delete b;
    EXPECT_EQ(panel->GetNumberOfChildren(), 2u);
    EXPECT_TRUE(panel->RemoveObject(a));
    EXPECT_EQ(a->GetParent(), nullptr);
    delete a;
}

TEST_F(ObjectTree, RemoveAllSurvivesAChildThatDeletesASibling)
{
    struct Killer : CGUIObject
    {
        Killer(CGUICompositeObject* parent, CGUIObject* victim)
            : CGUIObject(parent, 0, 0, 1, 1), victim(victim)
        {}
        ~Killer() override { delete victim; }
        CGUIObject* victim;
    };
    auto* panel = new CGUICompositeObject(&h.root, 0, 0, 100, 100);
    auto* victim = new CGUIObject(panel, 0, 0, 1, 1);
    new Killer(panel, victim); // topmost: deleted first, takes the victim with it
    panel->RemoveAllObjects();
    EXPECT_EQ(panel->GetNumberOfChildren(), 0u);
}

TEST_F(ObjectTree, AbsolutePositionsAddUpTheParents)
{
    auto* panel = new CGUICompositeObject(&h.root, 100, 50, 400, 300);
    auto* inner = new CGUICompositeObject(panel, 10, 20, 200, 200);
    auto* leaf = new CGUIObject(inner, 5, 5, 30, -4);
    EXPECT_EQ(leaf->GetAbsRect(), CGUIRect(115, 75, 145, 75)); // negative height stored as 0
    panel->SetRelPos(0, 0);
    EXPECT_EQ(leaf->GetAbsXPos(), 15);
    EXPECT_EQ(leaf->GetAbsYPos(), 25);
}

TEST_F(ObjectTree, HitTestSkipsInvisibleAndPassThroughObjects)
{
    // panel [100,100 - 400,400] holds, bottom to top: button, cover (pass-through), a hidden
    // overlay, and a pass-through group whose child stays hittable.
    auto* panel = new CGUICompositeObject(&h.root, 100, 100, 300, 300);
    auto* button = new CGUIObject(panel, 0, 0, 100, 100);
    auto* cover = new CGUIObject(panel, 0, 0, 300, 300);
    cover->SetPassThrough(true);
    auto* hidden = new CGUIObject(panel, 150, 0, 100, 100);
    hidden->SetInvisible(true);
    auto* group = new CGUICompositeObject(panel, 0, 200, 300, 100);
    group->SetPassThrough(true);
    auto* groupChild = new CGUIObject(group, 0, 0, 50, 50);
    // A child that reaches outside its parent is not hit outside it.
    auto* overhang = new CGUIObject(panel, 280, 0, 100, 50);

    struct Case
    {
        eC_Value x, y;
        CGUIObject* expected;
    };
    const Case cases[] = {
        {150, 150, button},     // under the pass-through cover
        {300, 150, panel},      // the hidden overlay is skipped
        {110, 310, groupChild}, // child of a pass-through group
        {200, 350, panel},      // the group itself is not hit
        {390, 110, overhang},   // inside both
        {420, 110, &h.root},    // outside the panel: the part of overhang beyond it is not hit
        {400, 400, &h.root},    // right/bottom edge lies outside
        {-1, 10, nullptr},      // outside the root
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.root.HitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    panel->SetInvisible(true);
    EXPECT_EQ(h.root.HitTest(150, 150), &h.root);
}

TEST_F(ObjectTree, BringToTopChangesWhatIsHit)
{
    auto* lower = new CGUIObject(&h.root, 0, 0, 100, 100);
    auto* upper = new CGUIObject(&h.root, 50, 50, 100, 100);
    EXPECT_EQ(h.root.HitTest(75, 75), upper);
    h.root.BringObjectToTop(lower);
    EXPECT_EQ(h.root.HitTest(75, 75), lower);
}

TEST_F(ObjectTree, VisibilityAndInputFlagsFollowAncestors)
{
    auto* panel = new CGUICompositeObject(&h.root, 0, 0, 100, 100);
    auto* inner = new CGUICompositeObject(panel, 0, 0, 50, 50);
    auto* leaf = new CGUIObject(inner, 0, 0, 10, 10);
    panel->SetInvisible(true);
    EXPECT_FALSE(leaf->IsInvisible());
    EXPECT_FALSE(leaf->IsVisible());
    panel->SetInvisible(false);

    panel->SetDisabled(true);
    EXPECT_FALSE(leaf->IsDisabled());
    EXPECT_TRUE(leaf->IsInputDisabled());
    panel->SetDisabled(false);

    panel->SetDisabledRecursive(true);
    EXPECT_TRUE(inner->IsDisabled());
    EXPECT_TRUE(leaf->IsDisabled());
    panel->SetDisabledRecursive(false);
    EXPECT_FALSE(leaf->IsInputDisabled());
}

TEST_F(ObjectTree, ParentVisibilityNoticeReachesEveryDescendant)
{
    struct Listener : CGUIObject
    {
        using CGUIObject::CGUIObject;
        void OnParentVisibilityChanged(bool hidden) override { notices.push_back(hidden); }
        std::vector<bool> notices;
    };
    auto* panel = new CGUICompositeObject(&h.root, 0, 0, 100, 100);
    auto* inner = new CGUICompositeObject(panel, 0, 0, 50, 50);
    auto* deep = new Listener(inner, 0, 0, 10, 10);
    auto* near = new Listener(panel, 0, 0, 10, 10);
    panel->NotifyChildrenOfVisibility(true);
    EXPECT_EQ(deep->notices, std::vector<bool>{true});
    EXPECT_EQ(near->notices, std::vector<bool>{true});
}

// --- Invalidation and redraw ----------------------------------------------------------------

class Redraw : public ObjectTree
{
protected:
    void TearDown() override { Probe::s_LogDraws = false; }
    void SetUp() override
    {
        Probe::s_LogDraws = true;
        h.Turn(); // the root's first full redraw
        h.gfx.ClearRecords();
        log.clear();
    }
};

TEST_F(Redraw, InvalidationMergesOverlappingRectangles)
{
    auto* a = new CGUIObject(&h.root, 10, 10, 100, 100);
    auto* b = new CGUIObject(&h.root, 60, 60, 100, 100);
    auto* far = new CGUIObject(&h.root, 500, 300, 50, 50);
    h.gfx.ClearInvalidatedRects();

    a->InvalidateArea();
    b->InvalidateArea();
    ASSERT_EQ(h.gfx.GetInvalidatedRects().size(), 1u);
    EXPECT_EQ(h.gfx.GetInvalidatedRects()[0], CGUIRect(10, 10, 160, 160));

    far->InvalidateArea();
    EXPECT_EQ(h.gfx.GetInvalidatedRects().size(), 2u);
    // Contained: nothing changes.
    auto* inner = new CGUIObject(&h.root, 20, 20, 10, 10);
    h.gfx.ClearInvalidatedRects();
    a->InvalidateArea();
    inner->InvalidateArea();
    ASSERT_EQ(h.gfx.GetInvalidatedRects().size(), 1u);
    EXPECT_EQ(h.gfx.GetInvalidatedRects()[0], a->GetAbsRect());
}

TEST_F(Redraw, HiddenOrDetachedObjectsInvalidateNothing)
{
    auto* panel = new CGUICompositeObject(&h.root, 0, 0, 100, 100);
    auto* leaf = new CGUIObject(panel, 0, 0, 10, 10);
    CGUIObject detached(nullptr, 0, 0, 10, 10);
    panel->SetInvisible(true);
    h.gfx.ClearInvalidatedRects();
    leaf->InvalidateArea();
    detached.InvalidateArea();
    EXPECT_TRUE(h.gfx.GetInvalidatedRects().empty());

    // Showing invalidates the panel; moving invalidates the old and the new place.
    panel->SetInvisible(false);
    EXPECT_EQ(h.gfx.GetInvalidatedRects().size(), 1u);
    h.gfx.ClearInvalidatedRects();
    leaf->SetRelXPos(500); // outside the panel: only the old place can show
    ASSERT_EQ(h.gfx.GetInvalidatedRects().size(), 1u);
    EXPECT_EQ(h.gfx.GetInvalidatedRects()[0], CGUIRect(0, 0, 10, 10));
}

TEST_F(Redraw, DrawsOnlyWhatLiesInTheAreaInZOrderWithClip)
{
    auto* panel = new ProbeComposite(&h.root, CGUIRect(0, 0, 400, 400), "panel", log);
    new Probe(panel, CGUIRect(0, 0, 100, 100), "a", log);
    new Probe(panel, CGUIRect(50, 50, 150, 150), "b", log);
    new Probe(panel, CGUIRect(300, 300, 350, 350), "far", log);
    auto* hidden = new Probe(panel, CGUIRect(0, 0, 100, 100), "hidden", log);
    hidden->SetInvisible(true);
    h.Turn();
    log.clear();

    h.root.InvalidateRect(CGUIRect(60, 60, 90, 90));
    ASSERT_TRUE(h.Turn());
    EXPECT_EQ(log, (std::vector<std::string>{"panel:draw", "a:draw", "b:draw", "panel:postdraw"}));
    // Nothing invalid: no redraw in the next turn.
    log.clear();
    h.Turn();
    EXPECT_TRUE(log.empty());
}

TEST_F(Redraw, ClipIsTheAreaCutToTheAncestors)
{
    struct Filler : CGUIObject
    {
        using CGUIObject::CGUIObject;
        bool DoDraw() override
        {
            CGfxWrap::GetInstance()->FilledRect(GetAbsRect());
            return true;
        }
    };
    auto* panel = new CGUICompositeObject(&h.root, 100, 100, 200, 200);
    new Filler(panel, 100, 100, 300, 300); // reaches beyond its parent
    new Filler(&h.root, 500, 300, 200, 200);
    h.Turn();
    h.gfx.ClearRecords();
    h.root.InvalidateRect(CGUIRect(250, 250, 600, 600));
    h.Turn();
    const auto fills = h.gfx.GetRecords(GfxRecord::Kind::FilledRect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].clip, CGUIRect(250, 250, 300, 300)); // cut to the panel
    EXPECT_EQ(fills[1].clip, CGUIRect(250, 250, 600, 480)); // the area within the root
    EXPECT_EQ(h.gfx.GetRecords(GfxRecord::Kind::Present).size(), 1u);
}

// Fills its rectangle in its own colour (after its children too, with the top bit set): a
// record names the object and the clip it saw.
struct Filler : CGUICompositeObject
{
    Filler(CGUICompositeObject* parent, const CGUIRect& r, uint32_t colour)
        : CGUICompositeObject(parent, r), m_Colour(colour)
    {}
    bool DoDraw() override { return Fill(m_Colour); }
    bool DoPostDraw() override { return Fill(m_Colour | 0x80000000u); }
    bool Fill(uint32_t colour)
    {
        CGfxWrap::GetInstance()->SetForegroundColor(colour);
        CGfxWrap::GetInstance()->FilledRect(GetAbsRect());
        return true;
    }
    uint32_t m_Colour;
};

TEST_F(Redraw, SeveralAreasDrawInOneWalkAsEachAreaAlone)
{
    // A panel across both areas, a child of it reaching beyond it across both, one child per
    // area, and a hidden one.
    auto* panel = new Filler(&h.root, CGUIRect(0, 0, 400, 200), 1);
    new Filler(panel, CGUIRect(20, 20, 600, 80), 2);
    new Filler(panel, CGUIRect(10, 100, 60, 150), 3);
    auto* right = new Filler(panel, CGUIRect(300, 100, 350, 150), 4);
    new Filler(right, CGUIRect(310, 110, 320, 120), 5);
    new Filler(&h.root, CGUIRect(330, 0, 700, 300), 6);
    (new Filler(panel, CGUIRect(0, 0, 400, 200), 7))->SetInvisible(true);
    h.Turn();

    const std::vector<CGUIRect> areas{CGUIRect(0, 30, 100, 130), CGUIRect(290, 60, 420, 140)};
    using Drawn = std::vector<std::pair<uint32_t, CGUIRect>>; // colour, clip
    const auto redraw = [&](const std::vector<CGUIRect>& invalid) {
        h.gfx.ClearRecords();
        for (const CGUIRect& area : invalid)
            h.root.InvalidateRect(area);
        EXPECT_EQ(h.gfx.GetInvalidatedRects().size(), invalid.size());
        h.Turn();
        Drawn drawn;
        for (const GfxRecord& r : h.gfx.GetRecords(GfxRecord::Kind::FilledRect))
            drawn.emplace_back(r.colour & 0x800000FFu, r.clip);
        return drawn;
    };
    const Drawn both = redraw(areas);
    Drawn alone;
    for (const CGUIRect& area : areas) {
        const Drawn one = redraw({area});
        alone.insert(alone.end(), one.begin(), one.end());
    }
    ASSERT_FALSE(alone.empty());
    // The same draws with the same clips; within each area (the pixels it owns) in the same order.
    for (const CGUIRect& area : areas) {
        const auto inside = [&](const Drawn& all) {
            Drawn kept;
            for (const auto& d : all)
                if (area.Intersection(d.second) == d.second)
                    kept.push_back(d);
            return kept;
        };
        EXPECT_EQ(inside(both), inside(alone));
    }
    EXPECT_EQ(both.size(), alone.size());
    // The child reaching beyond the panel is cut to it in the second area.
    EXPECT_NE(
        std::find(both.begin(), both.end(), Drawn::value_type{2, CGUIRect(290, 60, 400, 140)}),
        both.end());
}

TEST_F(Redraw, ManyAreasOfMixedHeightsMeetTheSameObjectsAsEachAlone)
{
    // A short area below a tall one, areas one pixel high, areas between the tiles: each tile
    // must meet exactly the areas it overlaps, whichever the walk looks at first.
    uint32_t colour = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            new Filler(&h.root,
                       CGUIRect::FromSize(static_cast<eC_Value>(x * 60 + y * 3),
                                          static_cast<eC_Value>(y * 45), 50, 30),
                       ++colour);
    h.Turn();
    const std::vector<CGUIRect> areas{CGUIRect(0, 0, 40, 300),      CGUIRect(50, 200, 120, 205),
                                      CGUIRect(130, 30, 170, 45),   CGUIRect(200, 10, 260, 15),
                                      CGUIRect(300, 0, 310, 360),   CGUIRect(400, 100, 420, 101),
                                      CGUIRect(430, 75, 480, 90),   CGUIRect(500, 0, 590, 20),
                                      CGUIRect(500, 300, 590, 360), CGUIRect(50, 340, 100, 350)};
    const auto byColourAndClip = [](const auto& a, const auto& b) {
        return std::make_tuple(a.first, a.second.GetX1(), a.second.GetY1()) <
               std::make_tuple(b.first, b.second.GetX1(), b.second.GetY1());
    };
    const auto redraw = [&](const std::vector<CGUIRect>& invalid) {
        h.gfx.ClearRecords();
        for (const CGUIRect& area : invalid)
            h.root.InvalidateRect(area);
        h.Turn();
        std::vector<std::pair<uint32_t, CGUIRect>> drawn;
        for (const GfxRecord& r : h.gfx.GetRecords(GfxRecord::Kind::FilledRect))
            drawn.emplace_back(r.colour, r.clip);
        std::sort(drawn.begin(), drawn.end(), byColourAndClip);
        return drawn;
    };
    const auto both = redraw(areas);
    std::vector<std::pair<uint32_t, CGUIRect>> alone;
    for (const CGUIRect& area : areas) {
        const auto one = redraw({area});
        alone.insert(alone.end(), one.begin(), one.end());
    }
    std::sort(alone.begin(), alone.end(), byColourAndClip);
    EXPECT_GT(both.size(), areas.size());
    EXPECT_EQ(alone, both);
}

} // namespace

// Drawing code that sets the looks of what it is about to paint (its own or its children's)
// asks for no frame of its own; what it changes outside the area being painted, or on an
// object that is not its own, still gets one.
TEST_F(Redraw, ChangesMadeWhilePaintingAskForAFrameOnlyWherePaintedAlready)
{
    struct Painter : CGUICompositeObject
    {
        using CGUICompositeObject::CGUICompositeObject;
        bool DoDraw() override
        {
            ++draws;
            if (onDraw)
                onDraw();
            return true;
        }
        std::function<void()> onDraw;
        int draws = 0;
    };
    auto* painter = new Painter(&h.root, 0, 0, 200, 100);
    auto* child = new CGUIObject(painter, 10, 10, 50, 50);
    auto* sibling = new CGUIObject(&h.root, 400, 0, 50, 50);
    h.Turn();

    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool framed; // a further frame is asked for
    };
    const Case cases[] = {
        {"itself", [&] { painter->InvalidateArea(); }, false},
        {"its child", [&] { child->InvalidateArea(); }, false},
        {"its child moved", [&] { child->SetRelXPos(child->GetRelXPos() == 10 ? 20 : 10); }, false},
        {"an object elsewhere", [&] { sibling->InvalidateArea(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        painter->onDraw = c.change;
        painter->InvalidateArea();
        h.Turn();
        const int draws = painter->draws;
        EXPECT_EQ(h.gfx.GetInvalidatedRects().empty(), !c.framed);
        h.Turn();
        h.gfx.ClearInvalidatedRects();
        painter->onDraw = nullptr;
        EXPECT_EQ(painter->draws, draws); // the painter itself is not drawn again
    }
}

// Invalidations that come faster than the display refreshes share the next frame; the loop
// waits for it rather than spinning.
TEST_F(Redraw, FramesComeAtMostOncePerMinimumInterval)
{
    auto* probe = new Probe(&h.root, CGUIRect(0, 0, 100, 100), "probe", log);
    h.root.SetMinFrameInterval(16);
    h.clock.AdvanceMs(16);
    h.Turn();
    h.clock.AdvanceMs(16);
    log.clear();

    probe->InvalidateArea();
    h.Turn();
    EXPECT_EQ(log, std::vector<std::string>{"probe:draw"});
    log.clear();

    h.clock.AdvanceMs(5);
    probe->InvalidateArea();
    h.Turn();
    EXPECT_TRUE(log.empty()) << "a second frame within 5 ms";
    ASSERT_FALSE(h.input.Waits().empty());
    EXPECT_EQ(h.input.Waits().back(), 11u) << "the wait is what is left of the interval";

    h.clock.AdvanceMs(11);
    h.Turn();
    EXPECT_EQ(log, std::vector<std::string>{"probe:draw"});
    log.clear();
    // Nothing invalid: the loop waits as long as it may.
    h.Turn();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(h.input.Waits().back(), h.root.GetMaxWait());
}
