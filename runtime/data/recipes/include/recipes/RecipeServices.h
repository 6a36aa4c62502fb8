// What the recipes ask of their neighbours: the recipe-busy indicator, the speaker, the splash
// screen and the event log.
#pragma once

#include <string>

// The defaults do what the runtime does without the neighbour: no indicator, the silent
// speaker, no splash; the event log entries go to the log server when one exists.
class RecipeServicesAbs
{
public:
    virtual ~RecipeServicesAbs() = default;

    // On while an entry load runs; the control/status service's recipe-busy bit.
    virtual void SetRecipeBusy(bool) {}
    virtual void Beep(unsigned frequencyHz, unsigned durationMs);
    // The start-up check's progress texts.
    virtual void SetSplashStatus(const std::string&) {}

    virtual void LogLoadRecipeStart(const std::string& name);
    virtual void LogLoadRecipeEnd(const std::string& name);
    virtual void LogSaveRecipe(const std::string& name);
    virtual void LogSaveRecipeAndLoad(const std::string& name);
    virtual void LogRecipeNewToNext(const std::string& name);
    virtual void LogRecipeSaveToNext(const std::string& name);
    virtual void LogRenameRecipe(const std::string& oldName, const std::string& newName);
    virtual void LogProtectRecipe(const std::string& name);
};
