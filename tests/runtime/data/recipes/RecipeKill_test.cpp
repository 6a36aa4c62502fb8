// A kill during saves leaves the old or the new data base, never a torn one.
#include "RecipesFixture.h"

#include <support/WaitFor.h>

#include <platform/Process.h>

#include <chrono>
#include <thread>

namespace {

using Halyard::Test::DataBaseLines;
using Halyard::Test::RecipesFixture;
using Halyard::Test::WaitFor;

class RecipeKill : public RecipesFixture
{
};

TEST_F(RecipeKill, AKillDuringSavesLeavesAWholeDataBase)
{
    Load();
    const std::string base = DataDir() + "Oven.tab";
    for (int round = 0; round < 4; ++round) {
        std::filesystem::remove(ProjectDir() + "started");
        Platform::ProcessId child = 0;
        ASSERT_EQ(Platform::SpawnProcess(HALYARD_RECIPE_CHILD, {HALYARD_RECIPE_CHILD, ProjectDir()},
                                         std::nullopt, "", child),
                  0);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(ProjectDir() + "started"); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 15 * round));
        ASSERT_TRUE(Platform::SignalProcess(child, Platform::StopSignal::Kill));
        Platform::ExitStatus status;
        ASSERT_EQ(Platform::WaitForProcess(child, std::nullopt, &status),
                  Platform::WaitResult::Exited);
        EXPECT_NE(status.signal, 0) << "the child stopped by itself with " << status.code;

        RecipeDefinition definition(m_LoadServices->values);
        ASSERT_TRUE(definition.Load(ProjectDir() + "appl/Oven.ref", RecipeDefinition::Reference));
        definition.BuildFields(true);
        EXPECT_FALSE(Manager()->DataBaseNeedsConversion(base, definition)) << "round " << round;
        const std::vector<std::string> lines = DataBaseLines(base);
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[1].substr(0, 13), " \tAlpha     \t") << "entries not saved stay";
        EXPECT_EQ(lines[2].substr(0, 13), "*\tBeta      \t");
        EXPECT_EQ(lines[3].substr(2, 5), "Round") << "round " << round;
    }
}

} // namespace
