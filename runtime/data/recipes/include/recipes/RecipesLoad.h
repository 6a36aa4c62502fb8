// The recipe step of the project load: the manager made and handed to the runtime, then the
// descriptors read and every recipe's files checked.
#pragma once

#include <memory>

class RecipeServicesAbs;
class Runtime;

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace Tag {
class ValueManager;
}

namespace Recipes {

// False when the recipe section does not lie in the file; a fatal check error throws
// ShutDownError with its message posted.
bool CheckRecipes(Runtime& runtime, Project::SectionStream& stream,
                  const Project::ProjectHeader& header, Tag::ValueManager& values,
                  std::shared_ptr<RecipeServicesAbs> services = nullptr);

} // namespace Recipes
