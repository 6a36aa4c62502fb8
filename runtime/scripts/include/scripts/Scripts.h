// The script service of a runtime that runs scripts: cyclic and resident scripts kept in memory,
// main and alternate scripts read from the project file at each call, the nesting levels with
// the tags each level has read, the trigger slots, the sync latch and the scratch values.
#pragma once

#include <scripts/ScriptHost.h>
#include <scripts/ScriptInterpreter.h>
#include <scripts/ScriptTables.h>
#include <scripts/ScriptsAbs.h>
#include <tags/Value.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Scripting {

// Forwards what lies outside the service to the environment (the runtime, or a test's fake) and
// answers the service's own state itself.
class Scripts : public ScriptsAbs, public ScriptHost
{
public:
    Scripts(ScriptHost& environment, std::string projectFile);
    ~Scripts() override;

    bool Init(Tiller::Utility::TextFile& file, const Project::ProjectHeader& header) override;
    bool Execute(std::uint16_t number, bool alternate, bool* screenChanged) override;
    bool RunCyclicScripts() override;
    bool ExecuteWithParameters(std::uint16_t list, bool alternate, bool* screenChanged) override;
    std::uint16_t MapScriptId(std::uint16_t externalId) const override;
    bool HasScript(std::uint16_t number) const override;

    // The service's own state.
    std::string GetScriptName(std::uint16_t number, bool resident, bool alternate) override;
    bool GetSyncLatch() override { return m_Latch; }
    void SetSyncLatch() override { m_Latch = true; }
    std::vector<std::uint32_t>& TriggerSlots() override { return m_Slots; }
    ScriptScratchValues& ScratchValues() override { return m_Scratch; }
    bool CallScript(std::uint8_t mode, std::uint16_t number) override;
    std::size_t LevelCapacity() const { return m_Levels.size(); }

    // The environment's part.
    Tag::Value* FindTag(std::uint32_t id) override { return m_Env.FindTag(id); }
    std::string GetProjectText(std::uint32_t id) override { return m_Env.GetProjectText(id); }
    std::string GetLanguageText(TextTable table, std::uint32_t id) override
    {
        return m_Env.GetLanguageText(table, id);
    }
    void SuspendAppStateSave() override { m_Env.SuspendAppStateSave(); }
    void ResumeAppStateSave() override { m_Env.ResumeAppStateSave(); }
    bool GetSyncStatus() override { return m_Env.GetSyncStatus(); }
    Tiller::Utility::LocalDateTime Now() override { return m_Env.Now(); }
    std::uint32_t TickMs() override { return m_Env.TickMs(); }
    void ExecuteSpecialFunction(std::uint16_t id, const SF::Param& first, const SF::Param& second,
                                SF::Caller caller, std::uint16_t value) override
    {
        m_Env.ExecuteSpecialFunction(id, first, second, caller, value);
    }
    bool LoadRecipeEntry(std::uint16_t recipe, std::uint32_t entry) override
    {
        return m_Env.LoadRecipeEntry(recipe, entry);
    }
    bool LoadRecipeSelectedEntry(std::uint16_t recipe) override
    {
        return m_Env.LoadRecipeSelectedEntry(recipe);
    }
    bool WriteRecipeEntry(std::uint16_t recipe, std::uint32_t entry) override
    {
        return m_Env.WriteRecipeEntry(recipe, entry);
    }
    std::uint32_t GetRecipeCurrentEntry(std::uint16_t recipe) override
    {
        return m_Env.GetRecipeCurrentEntry(recipe);
    }
    bool TakeRecipeLoadedMark(std::uint16_t recipe) override
    {
        return m_Env.TakeRecipeLoadedMark(recipe);
    }
    // The script mark is lifted for the read, so that the value the PLC sends is stored.
    void ReadTagNow(Tag::Value& value) override;
    void WriteTagNow(Tag::Value& value) override { m_Env.WriteTagNow(value); }
    bool InputTagChanged(const Tag::Value& value) override { return m_Env.InputTagChanged(value); }
    void StartErrorRefresh() override { m_Env.StartErrorRefresh(); }
    void ExecuteOnAll() override { m_Env.ExecuteOnAll(); }
    void ExecuteOnAllOther() override { m_Env.ExecuteOnAllOther(); }
    std::uint8_t GetNumberOfCommunications() override { return m_Env.GetNumberOfCommunications(); }
    void PriorityReadSync(std::uint8_t index, const std::vector<Tag::Value*>& values) override
    {
        m_Env.PriorityReadSync(index, values);
    }
    int GetLogMode() override { return m_Env.GetLogMode(); }
    void SetLogMode(int mode) override { m_Env.SetLogMode(mode); }
    std::uint16_t GetCurrentScreenId() override { return m_Env.GetCurrentScreenId(); }
    void ChangeScreen(std::uint16_t id, std::uint8_t transition) override
    {
        m_Env.ChangeScreen(id, transition);
    }
    void ClosePopupsIfOpen() override { m_Env.ClosePopupsIfOpen(); }
    void OpenDialogScreen(std::uint16_t id, std::uint8_t a, bool b, bool c) override
    {
        m_Env.OpenDialogScreen(id, a, b, c);
    }
    void CloseDialogScreen() override { m_Env.CloseDialogScreen(); }
    void OpenPopupScreen(std::uint16_t id, std::uint16_t x, std::uint16_t y, bool a, bool b,
                         bool c) override
    {
        m_Env.OpenPopupScreen(id, x, y, a, b, c);
    }
    void PostConversionRedraw() override { m_Env.PostConversionRedraw(); }
    void UserLogin(const std::string& name, const std::string& password) override
    {
        m_Env.UserLogin(name, password);
    }
    bool GroupExists(const std::string& group) override { return m_Env.GroupExists(group); }
    void CreateUser(const std::string& name, const std::string& password,
                    const std::string& group) override
    {
        m_Env.CreateUser(name, password, group);
    }
    std::string GetCurrentUser() override { return m_Env.GetCurrentUser(); }
    bool CheckCredentials(const std::string& name, const std::string& password) override
    {
        return m_Env.CheckCredentials(name, password);
    }
    bool UserExists(const std::string& name) override { return m_Env.UserExists(name); }
    void ChangePassword(const std::string& name, const std::string& password,
                        bool rightsChecked) override
    {
        m_Env.ChangePassword(name, password, rightsChecked);
    }

private:
    // The tags one level of calls has read, per communication; used holds each once (the
    // level's mark list).
    struct Level
    {
        std::vector<Tag::Value*> read[8];
        std::set<Tag::Value*, std::less<>> used;
    };

    // Adds the tags to the current level (skipping those an enclosing level read) and reads
    // them in one synchronous read per communication.
    void ReadTags(const std::vector<std::uint32_t>& ids, std::uint32_t level, bool clear);
    bool ReadInOuterLevel(const Tag::Value* value, std::uint32_t level) const;
    bool RunResident(std::uint16_t number);

    ScriptHost& m_Env;
    std::string m_ProjectFile;
    ScriptTables m_Tables;
    std::vector<std::uint32_t> m_Slots;
    // The values of the cyclic-script tag list that the pool knows, announced as used.
    std::vector<Tag::Value*> m_CyclicTags;
    std::vector<std::unique_ptr<ScriptInterpreter>> m_Cyclic;
    std::vector<bool> m_CyclicStopped;
    std::vector<std::unique_ptr<ScriptInterpreter>> m_Resident;
    std::vector<Level> m_Levels = std::vector<Level>(4);
    bool m_Latch = false;
    ScriptScratchValues m_Scratch;
    std::vector<Tag::Value::OwnedPtr> m_ScratchOwned;
};

} // namespace Scripting
