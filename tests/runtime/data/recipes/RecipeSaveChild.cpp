// Saves entries of the recipe Oven of the given project directory until it is killed; after the
// first save it creates the file "started" there.
#include "RecipesFixture.h"

#include <project/ProjectFile.h>
#include <project/ProjectReader.h>

#include <fstream>
#include <string>

// Each exit code names the step that failed: 2 no directory given, 3 project file not opened, 4
// project not read or without recipes, 5 recipe not usable, 6 save refused. There is no exit for
// success, since the loop has no end.
int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/";
    Tag::PlcAccess::Instance().SetAssignAndSyncWriteService(
        std::make_shared<Tag::AssignAndSyncWriteHalyard>());
    RuntimeImpl runtime(false, false, false, false);
    Halyard::Test::RecipeLoadServices services(nullptr);
    Project::ProjectFile file(directory, "Local");
    if (!file.Open()) {
        return 3;
    }
    runtime.SetVisualizationName("Local");
    runtime.SetVisualizationGroup("Local");
    Project::ProjectReader reader(directory, file.GetHeader(), file.GetStream(), services);
    if (!reader.Read(runtime) || runtime.GetRecipeManager() == nullptr) {
        return 4;
    }
    Recipe* recipe = runtime.GetRecipeManager()->AcquireRecipe(0);
    if (recipe == nullptr || !recipe->IsUsable()) {
        return 5;
    }
    Tag::Value* temp = services.values.Find(0);
    bool started = false;
    for (std::int32_t round = 0;; ++round) {
        // Stays below 32767, the largest value of the int16 tag.
        temp->Set(round % 30000);
        // Entry 3 is protected.
        const std::int32_t entry = round % 2 == 0 ? 2 : 4;
        // Names must be unique. 1000 is even, so even numbers go to entry 2 and odd ones to entry
        // 4, and the two never clash, even after the number wraps.
        if (!recipe->SaveEntryAs(entry, "Round" + std::to_string(round % 1000), Recipe::SaveTags,
                                 1)) {
            return 6;
        }
        if (!started) {
            // Written only once a save has returned; the temporary stream closes the file at the
            // end of the statement.
            std::ofstream(directory + "started") << "1";
            started = true;
        }
    }
}
