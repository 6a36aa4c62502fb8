// What a script reaches outside the script service in a running program: the value pool and the
// PLC access, the project and language texts, the configuration's AppState hold, the clock, the
// special-function registry, the recipes, the root visualization and the user list.
#pragma once

#include <scripts/ScriptHost.h>

#include <memory>
#include <vector>

class Runtime;

namespace SF {
class RecipeControlAbs;
class FrontScreenAbs;
class SpecialFunctions;
} // namespace SF

namespace Startup {

class RuntimeScriptHost final : public Scripting::ScriptHost
{
public:
    // The runtime must outlive the host.
    explicit RuntimeScriptHost(Runtime& runtime);
    ~RuntimeScriptHost() override;
    RuntimeScriptHost(const RuntimeScriptHost&) = delete;
    RuntimeScriptHost& operator=(const RuntimeScriptHost&) = delete;

    // The registry the SpecFunc group calls; without one the call is logged and dropped.
    void SetSpecialFunctions(std::shared_ptr<SF::SpecialFunctions> functions);
    // Where the recipe loads look for a recipe control on the front screen first (not owned;
    // null: the recipes are loaded from the recipe manager).
    void SetRecipeControls(SF::FrontScreenAbs* controls) { m_RecipeControls = controls; }
    SF::FrontScreenAbs* GetRecipeControls() const { return m_RecipeControls; }

    Tag::Value* FindTag(std::uint32_t id) override;
    std::string GetProjectText(std::uint32_t id) override;
    std::string GetLanguageText(Scripting::TextTable table, std::uint32_t id) override;
    void SuspendAppStateSave() override;
    void ResumeAppStateSave() override;
    bool GetSyncStatus() override;
    Tiller::Utility::LocalDateTime Now() override;
    std::uint32_t TickMs() override;

    // The script service keeps these itself and never asks its environment for them.
    std::string GetScriptName(std::uint16_t, bool, bool) override { return {}; }
    bool GetSyncLatch() override { return false; }
    void SetSyncLatch() override {}
    std::vector<std::uint32_t>& TriggerSlots() override { return m_NoSlots; }
    Scripting::ScriptScratchValues& ScratchValues() override { return m_NoScratch; }
    bool CallScript(std::uint8_t, std::uint16_t) override { return false; }

    void ExecuteSpecialFunction(std::uint16_t id, const SF::Param& first, const SF::Param& second,
                                SF::Caller caller, std::uint16_t value) override;

    bool LoadRecipeEntry(std::uint16_t recipe, std::uint32_t entry) override;
    bool LoadRecipeSelectedEntry(std::uint16_t recipe) override;
    bool WriteRecipeEntry(std::uint16_t recipe, std::uint32_t entry) override;
    std::uint32_t GetRecipeCurrentEntry(std::uint16_t recipe) override;
    bool TakeRecipeLoadedMark(std::uint16_t recipe) override;

    void ReadTagNow(Tag::Value& value) override;
    void WriteTagNow(Tag::Value& value) override;
    bool InputTagChanged(const Tag::Value& value) override;
    void StartErrorRefresh() override;
    void ExecuteOnAll() override;
    void ExecuteOnAllOther() override;
    std::uint8_t GetNumberOfCommunications() override;
    void PriorityReadSync(std::uint8_t index, const std::vector<Tag::Value*>& values) override;
    int GetLogMode() override;
    void SetLogMode(int mode) override;

    std::uint16_t GetCurrentScreenId() override;
    void ChangeScreen(std::uint16_t id, std::uint8_t transition) override;
    void ClosePopupsIfOpen() override;
    void OpenDialogScreen(std::uint16_t id, std::uint8_t edge, bool slideOver, bool dim) override;
    void CloseDialogScreen() override;
    void OpenPopupScreen(std::uint16_t id, std::uint16_t x, std::uint16_t y, bool fixed,
                         bool modalBackground, bool singleInstance) override;
    void PostConversionRedraw() override;

    void UserLogin(const std::string& name, const std::string& password) override;
    bool GroupExists(const std::string& group) override;
    void CreateUser(const std::string& name, const std::string& password,
                    const std::string& group) override;
    std::string GetCurrentUser() override;
    bool CheckCredentials(const std::string& name, const std::string& password) override;
    bool UserExists(const std::string& name) override;
    void ChangePassword(const std::string& name, const std::string& password,
                        bool rightsChecked) override;

private:
    // Loads or writes entry n of recipe r; false when the recipe or the operation fails.
    bool WithRecipe(std::uint16_t recipe, bool load, std::int32_t entry);
    // The control on the front screen that shows recipe r (by index); null when none.
    SF::RecipeControlAbs* ShownRecipeControl(std::uint16_t recipe);

    Runtime& m_Runtime;
    std::shared_ptr<SF::SpecialFunctions> m_Functions;
    SF::FrontScreenAbs* m_RecipeControls = nullptr;
    std::vector<std::uint32_t> m_NoSlots;
    Scripting::ScriptScratchValues m_NoScratch;
};

} // namespace Startup
