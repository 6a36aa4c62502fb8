// The scripts' recipe loads in the running program: a recipe control on the front screen loads
// its recipe itself, else the recipe manager's recipe does; the real recipe files of the recipes
// suite.
#include "RecipesFixture.h"

#include <startup/RuntimeScriptHost.h>

#include <support/FakeRecipeControl.h>

#include <gtest/gtest.h>

namespace {

using Halyard::Test::FakeRecipeControl;
using Halyard::Test::FakeRecipeScreen;
namespace RecipeTags = Halyard::Test::RecipeTags;

// Oven: index 0, id 7; entries Alpha (Temp 42), Beta (-7), Gamma (100).
constexpr std::uint16_t Oven = 0;
constexpr std::uint16_t OvenId = 7;

class ScriptRecipesTest : public Halyard::Test::RecipesFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Load());
        m_Host = std::make_unique<Startup::RuntimeScriptHost>(*m_Runtime);
        m_Host->SetRecipeControls(&m_Screen);
    }
    void TearDown() override
    {
        m_Control.reset();
        m_Host.reset();
    }
    std::int16_t Temp() { return TagOf(RecipeTags::Temp)->AsInt16(); }
    FakeRecipeControl& Show(std::int32_t cursor)
    {
        m_Control = std::make_unique<FakeRecipeControl>(*Manager(), Oven);
        m_Control->cursor = cursor;
        m_Screen.shown[OvenId] = m_Control.get();
        return *m_Control;
    }

    FakeRecipeScreen m_Screen;
    std::unique_ptr<FakeRecipeControl> m_Control;
    std::unique_ptr<Startup::RuntimeScriptHost> m_Host;
};

TEST_F(ScriptRecipesTest, WithoutAControlTheSelectedEntryLoadIsTheFirstEntry)
{
    TagOf(RecipeTags::Temp)->Set(std::int16_t{0});
    EXPECT_TRUE(m_Host->LoadRecipeSelectedEntry(Oven));
    EXPECT_EQ(42, Temp());
    EXPECT_TRUE(m_Host->LoadRecipeEntry(Oven, 2));
    EXPECT_EQ(100, Temp());
}

TEST_F(ScriptRecipesTest, AShownControlLoadsItsRecipe)
{
    FakeRecipeControl& control = Show(2);
    EXPECT_TRUE(m_Host->LoadRecipeSelectedEntry(Oven));
    EXPECT_EQ(100, Temp()) << "the control's cursor line";
    EXPECT_TRUE(control.calls.empty()) << "the control's recipe loads, not the control";

    EXPECT_TRUE(m_Host->LoadRecipeEntry(Oven, 1));
    EXPECT_EQ((std::vector<std::string>{"load 1 1"}), control.calls);
    EXPECT_EQ(-7, Temp());

    // A control of another recipe is not asked.
    EXPECT_TRUE(m_Host->LoadRecipeEntry(1, 0));
    EXPECT_EQ(1u, control.calls.size());

    // Nothing selected in the control: nothing loads.
    control.cursor = -1;
    TagOf(RecipeTags::Temp)->Set(std::int16_t{5});
    EXPECT_FALSE(m_Host->LoadRecipeSelectedEntry(Oven));
    EXPECT_EQ(5, Temp());
}

} // namespace
