// A script host over a map of tags, with recorded calls, a settable clock and resident scripts
// that the call-script instruction runs; nested calls go through the real nesting bound.
#pragma once

#include <scripts/ScriptHost.h>
#include <scripts/ScriptInterpreter.h>
#include <scripts/ScriptNesting.h>
#include <services/SystemMessages.h>
#include <tags/NumericValue.h>
#include <tags/Value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

class FakeScriptHost : public Scripting::ScriptHost
{
public:
    struct SpecialCall
    {
        std::uint16_t id;
        SF::Param first;
        SF::Param second;
        SF::Caller caller;
        std::uint16_t value;
    };
    struct RecipeCall
    {
        char kind; // 'L' load, 'S' load selected, 'W' write
        std::uint16_t recipe;
        std::uint32_t entry;
    };

    FakeScriptHost()
    {
        for (int set = 0; set < 2; ++set) {
            m_Scratch.push_back(Tag::Value::Create<std::uint64_t>(0));
            scratch.unsignedValue[set] = m_Scratch.back().Get();
            m_Scratch.push_back(Tag::Value::Create<std::int64_t>(0));
            scratch.signedValue[set] = m_Scratch.back().Get();
            m_Scratch.push_back(Tag::Value::Create<double>(0.0));
            scratch.doubleValue[set] = m_Scratch.back().Get();
            m_Scratch.push_back(Tag::Value::CreateString(std::string(), 255));
            scratch.textValue[set] = m_Scratch.back().Get();
        }
    }

    template <typename T> Tag::Value& AddTag(std::uint32_t id, const T& initial)
    {
        m_Tags[id] = Tag::Value::Create<T>(initial);
        return *m_Tags[id];
    }
    Tag::Value& AddText(std::uint32_t id, const std::string& text)
    {
        m_Tags[id] = Tag::Value::CreateString(text, 255);
        return *m_Tags[id];
    }
    void AdoptTag(std::uint32_t id, Tag::Value::OwnedPtr value) { m_Tags[id] = std::move(value); }
    Tag::Value& TagAt(std::uint32_t id) { return *m_Tags.at(id); }

    // A resident script that mode 2 of the call-script instruction runs.
    void AddResident(std::uint16_t number, std::vector<std::uint8_t> code)
    {
        m_Resident[number] = std::make_unique<Scripting::ScriptInterpreter>(*this, code, number,
                                                                            true, true, nullptr);
    }
    // A main-table script that mode 1 runs with a fresh interpreter at each call.
    void AddMain(std::uint16_t number, std::vector<std::uint8_t> code) { m_Main[number] = code; }

    Tag::Value* FindTag(std::uint32_t id) override
    {
        auto found = m_Tags.find(id);
        return found == m_Tags.end() ? nullptr : found->second.Get();
    }
    std::string GetProjectText(std::uint32_t id) override
    {
        auto found = projectTexts.find(id);
        return found == projectTexts.end() ? std::string() : found->second;
    }
    std::string GetLanguageText(Scripting::TextTable table, std::uint32_t id) override
    {
        return std::to_string(static_cast<int>(table)) + ":" + std::to_string(id);
    }
    std::string GetScriptName(std::uint16_t number, bool resident, bool alternate) override
    {
        (void)resident;
        (void)alternate;
        auto found = names.find(number);
        return found == names.end() ? std::string() : found->second;
    }
    void SuspendAppStateSave() override { ++suspended; }
    void ResumeAppStateSave() override { --suspended; }
    bool GetSyncLatch() override { return latch; }
    void SetSyncLatch() override { latch = true; }
    bool GetSyncStatus() override { return syncStatus; }
    std::vector<std::uint32_t>& TriggerSlots() override { return slots; }
    Scripting::ScriptScratchValues& ScratchValues() override { return scratch; }
    Tiller::Utility::LocalDateTime Now() override { return now; }
    std::uint32_t TickMs() override { return tick; }

    bool CallScript(std::uint8_t mode, std::uint16_t number) override
    {
        ++calls;
        if (mode == 1) {
            auto found = m_Main.find(number);
            if (found == m_Main.end()) {
                return false;
            }
            Scripting::ScriptNesting level;
            if (!level.Entered()) {
                SystemMessage::PostScriptError("depth");
                return false;
            }
            Scripting::ScriptInterpreter interpreter(*this, found->second, number, false, false,
                                                     nullptr);
            return interpreter.Run();
        }
        auto found = m_Resident.find(number);
        if (found == m_Resident.end() || found->second->IsRunning()) {
            SystemMessage::PostScriptError("refused");
            return false;
        }
        return found->second->Run();
    }
    void ExecuteSpecialFunction(std::uint16_t id, const SF::Param& first, const SF::Param& second,
                                SF::Caller caller, std::uint16_t value) override
    {
        specialCalls.push_back({id, first, second, caller, value});
    }
    bool LoadRecipeEntry(std::uint16_t recipe, std::uint32_t entry) override
    {
        recipeCalls.push_back({'L', recipe, entry});
        return recipeOk;
    }
    bool LoadRecipeSelectedEntry(std::uint16_t recipe) override
    {
        recipeCalls.push_back({'S', recipe, 0});
        return recipeOk;
    }
    bool WriteRecipeEntry(std::uint16_t recipe, std::uint32_t entry) override
    {
        recipeCalls.push_back({'W', recipe, entry});
        return recipeOk;
    }
    std::uint32_t GetRecipeCurrentEntry(std::uint16_t) override { return currentEntry; }
    bool TakeRecipeLoadedMark(std::uint16_t recipe) override
    {
        const bool mark = loadedMarks[recipe];
        loadedMarks[recipe] = false;
        return mark;
    }
    void ReadTagNow(Tag::Value&) override { ++syncReads; }
    void WriteTagNow(Tag::Value&) override { ++syncWrites; }
    bool InputTagChanged(const Tag::Value& value) override { return changed.count(&value) != 0; }
    void StartErrorRefresh() override { ++errorRefreshes; }
    void ExecuteOnAll() override { ++writesHeld; }
    void ExecuteOnAllOther() override { --writesHeld; }
    std::uint8_t GetNumberOfCommunications() override { return communications; }
    void PriorityReadSync(std::uint8_t index, const std::vector<Tag::Value*>& values) override
    {
        syncReadLists.push_back({index, values});
    }
    std::uint16_t GetCurrentScreenId() override { return currentScreen; }
    void ChangeScreen(std::uint16_t id, std::uint8_t) override { screenRequests.push_back(id); }
    void ClosePopupsIfOpen() override { ++popupCloses; }
    void OpenDialogScreen(std::uint16_t, std::uint8_t, bool, bool) override {}
    void CloseDialogScreen() override {}
    void OpenPopupScreen(std::uint16_t, std::uint16_t, std::uint16_t, bool, bool, bool) override {}
    void PostConversionRedraw() override { ++redraws; }
    void UserLogin(const std::string& name, const std::string& password) override
    {
        userCalls.push_back("login " + name + " " + password);
    }
    bool GroupExists(const std::string& group) override { return groups.count(group) != 0; }
    void CreateUser(const std::string& name, const std::string& password,
                    const std::string& group) override
    {
        userCalls.push_back("create " + name + " " + password + " " + group);
    }
    std::string GetCurrentUser() override { return currentUser; }
    bool CheckCredentials(const std::string& name, const std::string& password) override
    {
        return passwords.count(name) != 0 && passwords[name] == password;
    }
    bool UserExists(const std::string& name) override { return passwords.count(name) != 0; }
    void ChangePassword(const std::string& name, const std::string& password,
                        bool rightsChecked) override
    {
        userCalls.push_back("change " + name + " " + password + (rightsChecked ? " checked" : ""));
    }

    Scripting::ScriptScratchValues scratch;
    std::map<std::uint32_t, std::string> projectTexts;
    std::map<std::uint16_t, std::string> names;
    std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(4, 0xFFFFFFFF);
    Tiller::Utility::LocalDateTime now;
    std::uint32_t tick = 0;
    int suspended = 0;
    bool latch = false;
    bool syncStatus = false;
    int calls = 0;
    std::vector<SpecialCall> specialCalls;
    std::vector<RecipeCall> recipeCalls;
    bool recipeOk = true;
    std::uint32_t currentEntry = 0;
    std::map<std::uint16_t, bool> loadedMarks;
    int syncReads = 0;
    int syncWrites = 0;
    std::map<const Tag::Value*, bool> changed;
    int errorRefreshes = 0;
    int writesHeld = 0;
    std::uint8_t communications = 2;
    std::vector<std::pair<std::uint8_t, std::vector<Tag::Value*>>> syncReadLists;
    std::uint16_t currentScreen = 1;
    std::vector<std::uint16_t> screenRequests;
    int popupCloses = 0;
    int redraws = 0;
    std::vector<std::string> userCalls;
    std::map<std::string, bool> groups;
    std::map<std::string, std::string> passwords;
    std::string currentUser;

private:
    std::map<std::uint32_t, Tag::Value::OwnedPtr> m_Tags;
    std::vector<Tag::Value::OwnedPtr> m_Scratch;
    std::map<std::uint16_t, std::unique_ptr<Scripting::ScriptInterpreter>> m_Resident;
    std::map<std::uint16_t, std::vector<std::uint8_t>> m_Main;
};

} // namespace Halyard::Test
