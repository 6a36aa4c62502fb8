// What a recipe control reaches beyond its screen, recorded: beeps, log events, keyboards
// opened, dialogs asked and the control last worked on; the registry is a real one.
#pragma once

#include <controls/RecipeControl.h>

#include <recipes/RecipeControlRegistry.h>

#include <string>
#include <vector>

namespace Halyard::Test {

class FakeRecipeControlServices final : public Controls::RecipeControlServicesAbs
{
public:
    explicit FakeRecipeControlServices(RecipeManager* manager) : manager(manager) {}

    RecipeManager* GetRecipeManager() const override { return manager; }
    RecipeControlRegistry* GetRegistry() const override
    {
        return withRegistry ? &registry : nullptr;
    }
    void SetLastRecipeControl(Controls::RecipeControl* control) override { lastUsed = control; }
    void Beep(unsigned frequencyHz, unsigned durationMs) override
    {
        beeps.push_back(std::to_string(frequencyHz) + "/" + std::to_string(durationMs));
    }
    void Log(Controls::RecipeLogEvent event, const std::string& name) override
    {
        static constexpr const char* Names[] = {"paste", "clear", "restore", "mark", "copy next"};
        log.push_back(std::string(Names[static_cast<int>(event)]) + " " + name);
    }
    // Eight pixels a character, ten high.
    void MeasureText(int32_t, const std::string& text, float& width, float& height) const override
    {
        width = 8.0f * static_cast<float>(text.size());
        height = 10.0f;
    }
    PreviousScreenStack* GetScreenHistory() const override { return nullptr; }
    void OpenKeyboard(uint16_t screen, Tag::ValueFormatter& formatter,
                      Controls::RecipeControl&) override
    {
        keyboards.push_back(screen);
        input = &formatter;
    }
    bool HandleDialog(uint16_t dialog, uint16_t function, const SF::Param&,
                      const SF::Param&) override
    {
        dialogs.push_back(std::to_string(dialog) + " " + std::to_string(function));
        return dialogStops;
    }

    RecipeManager* manager;
    mutable RecipeControlRegistry registry;
    bool withRegistry = true;
    bool dialogStops = false;
    Controls::RecipeControl* lastUsed = nullptr;
    // The name input of the last keyboard opened.
    Tag::ValueFormatter* input = nullptr;
    std::vector<std::string> beeps;
    std::vector<std::string> log;
    std::vector<uint16_t> keyboards;
    std::vector<std::string> dialogs;
};

} // namespace Halyard::Test
