// The control base: disable rules, visibility conditions, geometry tags, state groups and the
// binding switch, on object and composite controls.
#include "ControlFixture.h"

#include <controls/HalfSecondTicker.h>

#include <tags/ValueFormatter.h>

#include <array>

using namespace Halyard::Test;
using Controls::ControlBase;
using Controls::ControlBlock;

namespace {

// Counts its runs in an integer of the test, which stays readable after the action itself has been
// moved into a control.
class CountingAction final : public Controls::ValueChangeActionAbs
{
public:
    explicit CountingAction(int* runs) : m_Runs(runs) {}
    void Execute() override { ++*m_Runs; }

private:
    int* m_Runs;
};

// Builds a block with the rules in the order given. That order matters, since the first rule in
// force decides the look. The list must fit the block's arrays, as the count is not checked here.
ControlBlock RuleBlock(std::initializer_list<std::array<int32_t, 4>> rules)
{
    // Each rule: tag id, kind, invert, parameter.
    ControlBlock block;
    for (const auto& rule : rules) {
        const size_t i = block.ruleCount++;
        block.ruleTags[i] = rule[0];
        block.ruleKinds[i] = static_cast<uint8_t>(rule[1]);
        // Bit 0x40 inverts the rule of this slot. The same flags byte also carries 0x80 for the
        // visibility condition of that slot, so the bit is added with an OR.
        block.flags[i] |= rule[2] ? 0x40 : 0;
        block.ruleParameters[i] = static_cast<uint32_t>(rule[3]);
    }
    return block;
}

} // namespace

// One rule on one tag and what it should lead to. A plain rule is in force while its tag is zero,
// an inverted one while it is not zero; the last three fields are the expected results.
struct RuleCase
{
    uint8_t kind;
    int32_t value;
    bool invert;
    bool disabled;
    size_t overlays;
    uint8_t alpha;
};

class RuleKinds : public ControlTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(RuleKinds, DisableAndLookFollowTheRuleInForce)
{
    const RuleCase c = GetParam();
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 20, 10), true, false, false);
    control.AddStateElement(std::make_unique<ProbeElement>(&control, &log, "a"));
    // The value is set before InitFromItem, so the rule is judged during the initialisation and no
    // change has to be delivered.
    TagAt(0)->Set(c.value);
    control.InitFromItem(false, RuleBlock({{IdOf(0), c.kind, c.invert, 0x7F00FF00}}), {});

    EXPECT_EQ(c.disabled, control.IsDisabled());
    // GetActiveRule gives the index of the rule, 0 here, and not its kind. With nothing in force
    // it gives NoRule, and the parameter below reads 0.
    EXPECT_EQ(c.disabled ? 0 : ControlBase::NoRule, control.GetActiveRule());
    EXPECT_EQ(c.overlays, control.GetOverlayCount());
    EXPECT_EQ(c.alpha, control.GetElement(0)->GetAlpha());
    // Kinds 1, 2 and 4 each have a query of their own, and it must answer true only while the rule
    // is in force.
    EXPECT_EQ(c.disabled && c.kind == 1, control.IsColourRuleActive());
    EXPECT_EQ(c.disabled && c.kind == 2, control.IsGreyRuleActive());
    EXPECT_EQ(c.disabled && c.kind == 4, control.IsCoverRuleActive());
    EXPECT_EQ(c.disabled ? 0x7F00FF00u : 0u, control.GetRuleParameter());
}

// Kinds 3 and 4 add one overlay, kind 5 sets the alpha to 128, and kinds 0 to 2 change neither.
// The row with kind 4 and value -1 shows that a negative value counts as not zero.
INSTANTIATE_TEST_SUITE_P(
    Table, RuleKinds,
    ::testing::Values(RuleCase{0, 0, false, true, 0, 255}, RuleCase{0, 1, false, false, 0, 255},
                      RuleCase{1, 0, false, true, 0, 255}, RuleCase{1, 5, true, true, 0, 255},
                      RuleCase{2, 0, false, true, 0, 255}, RuleCase{2, 0, true, false, 0, 255},
                      RuleCase{3, 0, false, true, 1, 255}, RuleCase{3, 1, false, false, 0, 255},
                      RuleCase{4, 0, false, true, 1, 255}, RuleCase{4, -1, true, true, 1, 255},
                      RuleCase{5, 0, false, true, 0, 128}, RuleCase{5, 0, true, false, 0, 255}));

TEST_F(ControlTest, TheFirstRuleInForceGivesTheLook)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 20, 10), true, false, false);
    control.AddStateElement(std::make_unique<ProbeElement>(&control, &log, "a"));
    TagAt(0)->Set(int32_t{1}); // rule 0 (cover) not in force
    // Tags 1 and 2 were never set and read zero, so rules 1 and 2 are both in force. Rule 1 wins
    // by position, and the missing overlay shows that rule 2 adds nothing to the look.
    control.InitFromItem(
        false, RuleBlock({{IdOf(0), 4, 0, 0}, {IdOf(1), 5, 0, 0}, {IdOf(2), 3, 0, 0}}), {});
    EXPECT_EQ(1, control.GetActiveRule());
    EXPECT_EQ(128, control.GetElement(0)->GetAlpha());
    EXPECT_EQ(0u, control.GetOverlayCount());

    // The new look replaces the old one: the overlay appears and the alpha of 128 goes back to
    // 255. The control stays disabled throughout.
    Change(control, 0, 0); // now the cover rule comes first
    EXPECT_EQ(0, control.GetActiveRule());
    EXPECT_EQ(1u, control.GetOverlayCount());
    EXPECT_EQ(255, control.GetElement(0)->GetAlpha());
    EXPECT_TRUE(control.IsDisabled());
}

TEST_F(ControlTest, TranslucentRuleGoesBackToFullAlpha)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 20, 10), true, false, false);
    // With two elements to a state, a to d form two states and the fifth element starts a third
    // that stays incomplete.
    control.SetStateSize(2);
    for (const char* name : {"a", "b", "c", "d"})
        control.AddStateElement(std::make_unique<ProbeElement>(&control, &log, name));
    control.AddStateElement(std::make_unique<ProbeElement>(&control, &log, "incomplete"));
    control.AddFixedElement(std::make_unique<ProbeElement>(&control, &log, "fixed"));
    control.InitFromItem(false, RuleBlock({{IdOf(0), 5, 0, 0}}), {});
    // The alpha byte is scaled by the control's 128 out of 255, so FF becomes 80 while the colour
    // bytes stay. A colour with alpha 0 remains fully transparent.
    EXPECT_EQ(0x8000FF00u, control.ApplyAlpha(0xFF00FF00u));
    EXPECT_EQ(0x00123456u, control.ApplyAlpha(0x00123456u));
    // The elements of the hidden second state are dimmed too, so that selecting it later shows the
    // same look.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(128, control.GetElement(i)->GetAlpha()) << i;
    // An element outside every complete state group keeps its alpha.
    EXPECT_EQ(255, control.GetElement(4)->GetAlpha());

    Change(control, 0, 1);
    EXPECT_FALSE(control.IsDisabled());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(255, control.GetElement(i)->GetAlpha()) << i;
    EXPECT_EQ(255, control.GetAlpha());
}

TEST_F(ControlTest, ForcedDisabledWithoutARuleInForce)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 20, 10), true, false, false);
    TagAt(0)->Set(int32_t{1});
    // Forced disabling is separate from the rules: the control is disabled, yet no rule becomes
    // active and the cover overlay is not added.
    control.SetForcedDisabled(true);
    control.InitFromItem(false, RuleBlock({{IdOf(0), 4, 0, 0}}), {});
    EXPECT_TRUE(control.IsDisabled());
    EXPECT_EQ(ControlBase::NoRule, control.GetActiveRule());
    TagAt(0)->Set(int32_t{2});
    // The tag goes from 1 to 2 and the rule stays out of force, but the call still returns true.
    // The result therefore means that the rules were run, not that something changed.
    EXPECT_TRUE(control.UpdateRules(TagAt(0)->GetData(), false)) << "runs its steps every time";
    EXPECT_TRUE(control.IsDisabled());
    EXPECT_EQ(0u, control.GetOverlayCount());
    // A change of an unrelated tag is not looked at.
    EXPECT_FALSE(control.UpdateRules(TagAt(5)->GetData(), false));
}

TEST_F(ControlTest, NoRulesConditionsOrGeometryChangeNothing)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(3, 4, 20, 10), true, false, false);
    int runs = 0;
    control.SetValueChangeAction(std::make_unique<CountingAction>(&runs));
    ControlBlock block;
    // Slots whose tag cannot be found are left out when the block is read, so the counts below are
    // 0 although the block announces two rules and one condition.
    block.ruleCount = 2; // both tags unknown or absent: skipped
    block.ruleTags[0] = 99999;
    block.visibilityCount = 1;
    block.xTag = 99999;
    control.InitFromItem(false, block, {});
    EXPECT_EQ(0u, control.GetRuleCount());
    EXPECT_EQ(0u, control.GetVisibilityCount());
    // With nothing bound, even a call that names no changed tag and passes true reports false, and
    // the value change action does not run.
    EXPECT_FALSE(control.UpdateRules(nullptr, true));
    EXPECT_FALSE(control.UpdateVisibility(nullptr, true));
    EXPECT_FALSE(control.UpdateGeometry(nullptr, true));
    EXPECT_FALSE(control.IsDisabled());
    EXPECT_FALSE(control.IsInvisible());
    EXPECT_EQ(CGUIRect(3, 4, 20, 10), control.GetRelRect());
    EXPECT_EQ(0, runs);
    EXPECT_TRUE(host.subscriptions.empty());
}

// The conditions are combined with AND: the control shows while tag 0 is not zero and tag 1 is
// zero.
TEST_F(ControlTest, VisibilityBetweenTwoNonZeroValuesStaysVisibleButRunsTheAction)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 20, 10), false, false, false);
    int runs = 0;
    control.SetValueChangeAction(std::make_unique<CountingAction>(&runs));
    ControlBlock block;
    block.visibilityCount = 2;
    block.visibilityTags[0] = IdOf(0);
    block.visibilityTags[1] = IdOf(1);
    block.flags[1] = 0x80; // the second shows while its tag is zero
    TagAt(0)->Set(int32_t{1});
    control.InitFromItem(false, block, {});
    EXPECT_FALSE(control.IsInvisible());
    // The initialisation already runs the action once, so the later count starts from 1.
    EXPECT_EQ(1, runs);

    TagAt(0)->Set(int32_t{2});
    // Going from 1 to 2 leaves the condition true, so the call returns false because the
    // visibility did not flip. The action runs all the same, since the value did change.
    EXPECT_FALSE(control.UpdateVisibility(TagAt(0)->GetData(), false));
    EXPECT_FALSE(control.IsInvisible());
    EXPECT_EQ(2, runs);

    // One failing condition is enough to hide the control, though tag 0 still holds 2.
    Change(control, 1, 7);
    EXPECT_TRUE(control.IsInvisible());
    TagAt(1)->Set(int32_t{0});
    // Here the control goes from hidden to shown, and the call returns true.
    EXPECT_TRUE(control.UpdateVisibility(TagAt(1)->GetData(), false));
    EXPECT_FALSE(control.IsInvisible());
}

TEST_F(ControlTest, CompositeRulesAndVisibilityReachTheChildren)
{
    CGUICompositeObject screen(nullptr, CGUIRect(0, 0, 100, 100));
    auto* group = new Controls::CompositeControl(&screen, &host, CGUIRect(10, 10, 50, 50));
    auto* child = new CGUIObject(group, CGUIRect(0, 0, 5, 5));
    // Tag 0 reads zero, so the cover rule is in force from the start and the child is disabled
    // along with its group.
    ControlBlock block = RuleBlock({{IdOf(0), 4, 0, 0}});
    block.visibilityCount = 1;
    block.visibilityTags[0] = IdOf(1);
    // The visibility tag must be set before the initialisation, otherwise the group would start
    // hidden.
    TagAt(1)->Set(int32_t{1});
    group->InitFromItem(false, block, {});
    EXPECT_TRUE(child->IsDisabled());
    Change(*group, 0, 1);
    EXPECT_FALSE(child->IsDisabled());
    Change(*group, 1, 0);
    EXPECT_TRUE(group->IsInvisible());
    // The condition belongs to the group alone; the child is reported as not visible because its
    // parent is hidden.
    EXPECT_FALSE(child->IsVisible());
}

// The x and width fields are tag values, while the expected rectangle is given as left, top, right
// and bottom. Every case starts from the design rectangle 50, 20, 80, 40, which is 30 wide.
struct GeometryCase
{
    const char* name;
    bool relativePosition;
    bool relativeSize;
    bool sizeIsEdge;
    float inset;
    int32_t x, width;
    CGUIRect expected;
    bool mirroredX;
};

class Geometry : public ControlTest, public ::testing::WithParamInterface<GeometryCase>
{
};

TEST_P(Geometry, TagsPlaceTheControl)
{
    const GeometryCase c = GetParam();
    Controls::ObjectControl control(nullptr, &host, CGUIRect(50, 20, 80, 40), false, false, false);
    // The edge and inset settings come before InitFromItem, because the tags place the control
    // during that call.
    control.SetSizeIsEdge(c.sizeIsEdge);
    control.SetInset(c.inset);
    ControlBlock block;
    // Only the horizontal tags are bound, so top and bottom stay at 20 and 40 in each case, even
    // in the one with an inset.
    block.xTag = IdOf(0);
    block.widthTag = IdOf(1);
    TagAt(0)->Set(c.x);
    TagAt(1)->Set(c.width);
    control.InitFromItem(false, block, {c.relativePosition, c.relativeSize});
    EXPECT_EQ(c.expected, control.GetRelRect())
        << c.name << ": " << control.GetRelXPos() << "," << control.GetWidth();
    EXPECT_EQ(c.mirroredX, control.IsMirroredX()) << c.name;
}

// A relative x adds to the design position, 50 + 10 = 60, and a relative size to the design width,
// 30 + 5 = 35. A relative edge adds to the right edge, 80 - 5 = 75. When the size comes out
// negative, as in 30 - 40 = -10, the control spans 0 to 10 and counts as mirrored. The inset of 2
// widens both sides, from 10..70 to 8..72.
INSTANTIATE_TEST_SUITE_P(Table, Geometry,
                         ::testing::Values(GeometryCase{"absolute x", false, false, false, 0, 10,
                                                        30, CGUIRect(10, 20, 40, 40), false},
                                           GeometryCase{"relative x", true, false, false, 0, 10, 30,
                                                        CGUIRect(60, 20, 90, 40), false},
                                           GeometryCase{"relative size", false, true, false, 0, 10,
                                                        5, CGUIRect(10, 20, 45, 40), false},
                                           GeometryCase{"negative width", false, false, false, 0,
                                                        10, -4, CGUIRect(6, 20, 10, 40), true},
                                           GeometryCase{"relative negative", false, true, false, 0,
                                                        10, -40, CGUIRect(0, 20, 10, 40), true},
                                           GeometryCase{"size is edge", false, false, true, 0, 10,
                                                        70, CGUIRect(10, 20, 70, 40), false},
                                           GeometryCase{"edge before start", false, false, true, 0,
                                                        10, 4, CGUIRect(4, 20, 10, 40), true},
                                           GeometryCase{"relative edge", false, true, true, 0, 10,
                                                        -5, CGUIRect(10, 20, 75, 40), false},
                                           GeometryCase{"inset", false, false, true, 2, 10, 70,
                                                        CGUIRect(8, 20, 72, 40), false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so the spaces are replaced.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(ControlTest, AMirroredControlGrowsFromItsMirroredEdge)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(50, 20, 80, 40), false, false, false);
    control.AddStateElement(std::make_unique<ProbeElement>(&control, &log, "a"));
    ControlBlock block;
    block.xTag = IdOf(0);
    block.widthTag = IdOf(1);
    // A start of 50 and a width of -10 give the span 40 to 50, with the x tag's position at the
    // right edge.
    TagAt(0)->Set(int32_t{50});
    TagAt(1)->Set(int32_t{-10});
    control.InitFromItem(false, block, {});
    EXPECT_EQ(CGUIRect(40, 20, 50, 40), control.GetRelRect());
    // Clears the entries of the first placement, so the check below proves that one change causes
    // one relayout.
    log.clear();
    // Only the x tag changes: the width stays -10 from the right edge that is now the start.
    Change(control, 0, 30);
    EXPECT_EQ(CGUIRect(20, 20, 30, 40), control.GetRelRect());
    EXPECT_TRUE(control.IsMirroredX());
    EXPECT_EQ((std::vector<std::string>{"relayout a"}), log);
    // The new span starts at 30, the value of the x tag, and not at 20, the left edge of the
    // mirrored rectangle. The position must therefore be kept apart from the rectangle on screen.
    Change(control, 1, 5);
    EXPECT_EQ(CGUIRect(30, 20, 35, 40), control.GetRelRect());
    EXPECT_FALSE(control.IsMirroredX());
}

TEST_F(ControlTest, StateGroupsOfTwo)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 20, 10), false, false, false);
    control.SetStateSize(2);
    // A null element is ignored: it logs nothing and takes no index, so a0 is still element 0.
    control.AddStateElement(nullptr);
    for (const char* name : {"a0", "a1", "b0", "b1", "c0"})
        control.AddStateElement(
            std::make_unique<ProbeElement>(&control, &log, name, name[1] == '1'));
    // Each added element makes the control activate the elements of the shown state again. Once a0
    // and a1 are complete, adding b0, b1 and c0 gives three more such pairs, but no element of a
    // later state is shown.
    EXPECT_EQ((std::vector<std::string>{"show a0", "activate a0", "show a1", "activate a0",
                                        "activate a1", "activate a0", "activate a1", "activate a0",
                                        "activate a1", "activate a0", "activate a1"}),
              log);
    EXPECT_EQ(2u, control.GetStateCount());
    EXPECT_EQ(0u, control.GetCurrentState());
    // The element that stands for a state is the last of its group: state 1 with two elements ends
    // at index 1 * 2 + 1 = 3, which is b1.
    EXPECT_EQ(control.GetElement(3), control.GetStateElement(1));
    EXPECT_EQ(nullptr, control.GetStateElement(2)) << "state 2 is incomplete";
    EXPECT_TRUE(control.HasMultiElementStates());

    log.clear();
    control.SelectState(1);
    // The whole old group is hidden before the new one is shown, and activation comes last, when
    // both new elements are visible.
    EXPECT_EQ((std::vector<std::string>{"hide a0", "hide a1", "show b0", "show b1", "refresh b1",
                                        "activate b0", "activate b1"}),
              log);
    EXPECT_EQ(1u, control.GetCurrentState());
    log.clear();
    // Selecting the current state again does nothing, so nothing is hidden or redrawn without
    // need.
    control.SelectState(1);
    EXPECT_TRUE(log.empty());
    control.SelectState(7); // beyond the states: the old group hides, nothing shows
    EXPECT_EQ((std::vector<std::string>{"hide b0", "hide b1"}), log);
    log.clear();
    // With no state shown, Draw reports false and reaches no element.
    EXPECT_FALSE(control.Draw());
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlTest, SeeThroughQueriesOfTheShownState)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 20, 10), false, false, false);
    // Without elements there is no shown state to see through, so both queries answer false.
    EXPECT_FALSE(control.IsShownStateSeeThrough());
    EXPECT_FALSE(control.IsLastStateElementSeeThrough());
    control.SetStateSize(2);
    auto first = std::make_unique<ProbeElement>(&control, &log, "a");
    auto second = std::make_unique<ProbeElement>(&control, &log, "b");
    // The pointers are taken before the elements are moved into the control, which owns them from
    // then on. They are valid only as long as it keeps them.
    ProbeElement* a = first.get();
    ProbeElement* b = second.get();
    control.AddStateElement(std::move(first));
    control.AddStateElement(std::move(second));
    a->seeThrough = true;
    // One see-through element is not enough; the state counts as see-through only when both of its
    // elements do. The query for the last element looks at b.
    EXPECT_FALSE(control.IsShownStateSeeThrough());
    b->seeThrough = true;
    EXPECT_TRUE(control.IsShownStateSeeThrough());
    EXPECT_TRUE(control.IsLastStateElementSeeThrough());
}

// The control keeps its own binding and at most one switched binding. A second switch replaces the
// first one, and the own binding remains the one to return to.
TEST_F(ControlTest, TheDoubleSwitchDetachesTheFirstSwitchedBinding)
{
    auto own = std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr(TagAt(0), true), 0);
    // Both formatters are declared outside the inner block, so they outlive the control that is
    // given their addresses.
    Tag::ValueFormatter first(Tag::Value::OwnedPtr(TagAt(1), true), 0);
    Tag::ValueFormatter second(Tag::Value::OwnedPtr(TagAt(2), true), 0);
    int runs = 0;
    {
        Controls::ValueObjectControl control(
            nullptr, &host, Controls::ItemHead::FromRect(0, 0, 9, 9, 0, 1), std::move(own));
        control.SetValueChangeAction(std::make_unique<CountingAction>(&runs));
        EXPECT_TRUE(control.IsInteractive());
        EXPECT_EQ(1u, TagAt(0)->GetUsageCount());

        control.ShowFormatter(&first);
        // Passing null is ignored and does not restore the own binding; RestoreFormatter is the
        // way back.
        control.ShowFormatter(nullptr);
        EXPECT_EQ(&first, control.GetBinding());
        control.ShowFormatter(&second);
        EXPECT_EQ(&second, control.GetBinding());
        // Asserted, because the pointer is dereferenced on the next line.
        ASSERT_NE(nullptr, control.GetPreviousBinding());
        EXPECT_EQ(TagAt(0), control.GetPreviousBinding()->GetValue());
        EXPECT_EQ(1u, TagAt(0)->GetUsageCount()) << "the own binding stays attached";
        EXPECT_EQ(0u, TagAt(1)->GetUsageCount()) << "the first switched binding is detached";
        EXPECT_EQ(0u, host.CountFor(TagAt(1)));
        EXPECT_EQ(1u, TagAt(2)->GetUsageCount());

        // While switched, a change of the shown binding's value runs the action.
        Change(control, 2, 4);
        // A count of 1 also shows that the switches above did not run the action.
        EXPECT_EQ(1, runs);
        // Going back counts as a change of the shown value and runs the action once more. The
        // switched binding is detached and the own one is shown again.
        control.RestoreFormatter();
        EXPECT_EQ(2, runs);
        EXPECT_EQ(TagAt(0), control.GetBinding()->GetValue());
        EXPECT_EQ(nullptr, control.GetPreviousBinding());
        EXPECT_EQ(0u, TagAt(2)->GetUsageCount());
        EXPECT_EQ(0u, host.CountFor(TagAt(2)));
        control.RestoreFormatter(); // nothing to restore
        EXPECT_EQ(2, runs);
        // Leaves the own and the switched binding both attached when the control is destroyed, so
        // its destructor has to release the two of them.
        control.ShowFormatter(&first); // destroyed while switched
    }
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(0u, TagAt(i)->GetUsageCount()) << i;
    EXPECT_TRUE(host.subscriptions.empty());
    EXPECT_EQ(0, host.unknownRemovals);
}

TEST_F(ControlTest, DestructionDetachesEveryTag)
{
    {
        Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 20, 10), false, false,
                                        false);
        // Both rules use tag 0, and each attaches by itself, so the usage count is 2. With the
        // condition, the x tag and the height tag that makes five subscriptions.
        ControlBlock block = RuleBlock({{IdOf(0), 0, 0, 0}, {IdOf(0), 3, 0, 0}});
        block.visibilityCount = 1;
        block.visibilityTags[0] = IdOf(1);
        block.xTag = IdOf(2);
        block.heightTag = IdOf(3);
        // The first argument is true here, which makes the rules plain: the second one is of kind
        // 3 and in force, but adds no overlay.
        control.InitFromItem(true, block, {});
        EXPECT_EQ(2u, TagAt(0)->GetUsageCount());
        EXPECT_EQ(5u, host.subscriptions.size());
        EXPECT_EQ(0u, control.GetOverlayCount()) << "plain rules have no look";
    }
    // The control is gone at this point, so every subscription and usage count must have been
    // given back, including both for tag 0.
    EXPECT_TRUE(host.subscriptions.empty());
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(0u, TagAt(i)->GetUsageCount()) << i;
}
