// A kill during saves leaves the old or the new data base, never a torn one.
#include "RecipesFixture.h"

#include <support/WaitFor.h>

#include <platform/Process.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

using Halyard::Test::DataBaseLines;
using Halyard::Test::RecipesFixture;
using Halyard::Test::WaitFor;

// Oven with enough entries for a data base of several megabytes: a save copies all of it, so
// that a kill lands inside the writing of its temporary file.
std::string LargeOvenRecipe(int entries)
{
    std::string json = Halyard::Test::OvenRecipe();
    const std::string count = "\"entries\": \"5\"";
    json.replace(json.find(count), count.size(),
                 "\"entries\": \"" + std::to_string(entries) + "\"");
    return json;
}

std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

class RecipeKill : public RecipesFixture
{
};

TEST_F(RecipeKill, AKillDuringSavesLeavesAWholeDataBaseAndTheNextStartNoLeftovers)
{
    constexpr int Entries = 40000;
    WriteProject();
    WriteRecipe(LargeOvenRecipe(Entries));
    WriteRecipe(Halyard::Test::DryerRecipe());
    ASSERT_TRUE(Read());
    const std::string base = DataDir() + "Oven.tab";
    ASSERT_GT(std::filesystem::file_size(base), 3u << 20);
    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int cutShort = 0;
    for (int round = 0; round < 12; ++round) {
        std::filesystem::remove(ProjectDir() + "started");
        Platform::ProcessId child = 0;
        ASSERT_EQ(Platform::SpawnProcess(HALYARD_RECIPE_CHILD, {HALYARD_RECIPE_CHILD, ProjectDir()},
                                         std::nullopt, "", child),
                  0);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(ProjectDir() + "started"); },
                            std::chrono::seconds(60)));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
        ASSERT_TRUE(Platform::SignalProcess(child, Platform::StopSignal::Kill));
        Platform::ExitStatus status;
        ASSERT_EQ(Platform::WaitForProcess(child, std::nullopt, &status),
                  Platform::WaitResult::Exited);
        EXPECT_NE(status.signal, 0) << "the child stopped by itself with " << status.code;
        cutShort += Temporaries(DataDir()).empty() ? 0 : 1;

        RecipeDefinition definition(m_LoadServices->values);
        ASSERT_TRUE(definition.Load(ProjectDir() + "appl/Oven.ref", RecipeDefinition::Reference));
        definition.BuildFields(true);
        EXPECT_FALSE(Manager()->DataBaseNeedsConversion(base, definition)) << "round " << round;
        const std::vector<std::string> lines = DataBaseLines(base);
        ASSERT_EQ(lines.size(), Entries + 1u);
        EXPECT_EQ(lines[1].substr(0, 13), " \tAlpha     \t") << "entries not saved stay";
        EXPECT_EQ(lines[2].substr(0, 13), "*\tBeta      \t");
        EXPECT_EQ(lines[3].substr(2, 5), "Round") << "round " << round;

        // The next start removes what the killed save left beside the data base.
        ASSERT_TRUE(Read());
        EXPECT_EQ(Temporaries(DataDir()), std::vector<std::string>{}) << "round " << round;
    }
    // Else no kill landed inside a save and the leftovers were never looked for.
    EXPECT_GT(cutShort, 0);
}

} // namespace
