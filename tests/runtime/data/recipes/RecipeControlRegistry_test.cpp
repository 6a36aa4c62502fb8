/*
 * Checks how a registry ties controls to recipe numbers and keeps a redraw mark per control:
 * marking reaches the registered controls of one recipe except the control passed in, and clearing
 * or unregistering takes the mark away.
 */
#include <recipes/RecipeControlRegistry.h>

#include <gtest/gtest.h>

namespace {

// Makes distinct addresses, 16 bytes apart, such as 0x20 for n = 2. No object lives there, so they
// serve as keys and must not be dereferenced.
const Controls::RecipeControl* Control(std::uintptr_t n)
{
    return reinterpret_cast<const Controls::RecipeControl*>(n * 16);
}

TEST(RecipeControlRegistry, MarksOnlyTheOtherControlsOfTheRecipe)
{
    RecipeControlRegistry registry;
    registry.Register(Control(1), 3);
    registry.Register(Control(2), 3);
    registry.Register(Control(3), 4);
    registry.MarkOthers(Control(1), 3);
    EXPECT_FALSE(registry.NeedsRedraw(Control(1)));
    EXPECT_TRUE(registry.NeedsRedraw(Control(2)));
    EXPECT_FALSE(registry.NeedsRedraw(Control(3)));
    registry.ClearMark(Control(2));
    EXPECT_FALSE(registry.NeedsRedraw(Control(2)));

    // A control that is not registered marks every control of the recipe.
    registry.MarkOthers(Control(9), 3);
    EXPECT_TRUE(registry.NeedsRedraw(Control(1)));
    EXPECT_TRUE(registry.NeedsRedraw(Control(2)));
    EXPECT_FALSE(registry.NeedsRedraw(Control(9)));
}

TEST(RecipeControlRegistry, TheFirstRegistrationHolds)
{
    RecipeControlRegistry registry;
    registry.Register(Control(1), 3);
    registry.Register(Control(1), 4);
    registry.Register(Control(2), 4);
    registry.MarkOthers(Control(2), 4);
    EXPECT_FALSE(registry.NeedsRedraw(Control(1)));
    // Control 1 still answers to recipe 3, so its second registration with 4 changed nothing.
    registry.MarkOthers(Control(2), 3);
    EXPECT_TRUE(registry.NeedsRedraw(Control(1)));
    EXPECT_EQ(registry.Size(), 2u);

    registry.Unregister(Control(1));
    registry.Unregister(Control(7));
    registry.ClearMark(Control(7));
    EXPECT_FALSE(registry.NeedsRedraw(Control(1)));
    EXPECT_EQ(registry.Size(), 1u);
}

} // namespace
