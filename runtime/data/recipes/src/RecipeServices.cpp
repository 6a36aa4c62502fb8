#include <recipes/RecipeServices.h>

#include <eventlog/HalyardLogServer.h>
#include <services/ProcessServices.h>

namespace {

template <typename F> void WithLogServer(F&& f)
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        f(*server);
    }
}

} // namespace

void RecipeServicesAbs::Beep(unsigned frequencyHz, unsigned durationMs)
{
    Tiller::Utility::Sound::Beep(frequencyHz, durationMs);
}

void RecipeServicesAbs::LogLoadRecipeStart(const std::string& name)
{
    WithLogServer([&](HalyardLogServer& s) { s.LogLoadRecipeStart(name); });
}

void RecipeServicesAbs::LogLoadRecipeEnd(const std::string& name)
{
    WithLogServer([&](HalyardLogServer& s) { s.LogLoadRecipeEnd(name); });
}

void RecipeServicesAbs::LogSaveRecipe(const std::string& name)
{
    WithLogServer([&](HalyardLogServer& s) { s.LogSaveRecipe(name); });
}

void RecipeServicesAbs::LogSaveRecipeAndLoad(const std::string& name)
{
    WithLogServer([&](HalyardLogServer& s) { s.LogSaveRecipeAndLoad(name); });
}

void RecipeServicesAbs::LogRecipeNewToNext(const std::string& name)
{
    WithLogServer([&](HalyardLogServer& s) { s.LogRecipeNewToNext(name); });
}

void RecipeServicesAbs::LogRecipeSaveToNext(const std::string& name)
{
    WithLogServer([&](HalyardLogServer& s) { s.LogRecipeSaveToNext(name); });
}

void RecipeServicesAbs::LogRenameRecipe(const std::string& oldName, const std::string& newName)
{
    WithLogServer([&](HalyardLogServer& s) { s.LogRenameRecipe(oldName, newName); });
}

void RecipeServicesAbs::LogProtectRecipe(const std::string& name)
{
    WithLogServer([&](HalyardLogServer& s) { s.LogProtectRecipe(name); });
}
