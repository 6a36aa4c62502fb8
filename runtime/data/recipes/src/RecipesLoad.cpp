#include <recipes/RecipeManager.h>
#include <recipes/RecipesLoad.h>

#include <app/Runtime.h>

namespace Recipes {

bool CheckRecipes(Runtime& runtime, Project::SectionStream& stream,
                  const Project::ProjectHeader& header, Tag::ValueManager& values,
                  std::shared_ptr<RecipeServicesAbs> services)
{
    auto manager = std::make_shared<RecipeManager>(runtime, values, std::move(services));
    runtime.SetRecipeManager(manager);
    return manager->CheckAllAtStartup(stream, header);
}

} // namespace Recipes
