// What a running script reaches outside its own code: tags, texts, the service's shared state,
// nested calls, special functions, recipes, screens and users. The script service implements it;
// tests hand the interpreter a fake.
#pragma once

#include <services/LocalDateTime.h>
#include <sf/Caller.h>
#include <sf/Param.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tag {
class Value;
}

namespace Scripting {

// Constant operands of the script functions live in these values, owned by the service.
struct ScriptScratchValues
{
    Tag::Value* unsignedValue[2] = {nullptr, nullptr};
    Tag::Value* signedValue[2] = {nullptr, nullptr};
    Tag::Value* doubleValue[2] = {nullptr, nullptr};
    Tag::Value* textValue[2] = {nullptr, nullptr};
};

enum class TextTable : std::uint8_t
{
    Standard,
    Error,
    Help,
};

class ScriptHost
{
public:
    virtual ~ScriptHost() = default;

    virtual Tag::Value* FindTag(std::uint32_t id) = 0;
    virtual std::string GetProjectText(std::uint32_t id) = 0;
    virtual std::string GetLanguageText(TextTable table, std::uint32_t id) = 0;
    virtual std::string GetScriptName(std::uint16_t number, bool resident, bool alternate) = 0;
    virtual void SuspendAppStateSave() = 0;
    virtual void ResumeAppStateSave() = 0;

    // The sync gate's latch lives as long as the service.
    virtual bool GetSyncLatch() = 0;
    virtual void SetSyncLatch() = 0;
    virtual bool GetSyncStatus() = 0;

    virtual std::vector<std::uint32_t>& TriggerSlots() = 0;
    virtual ScriptScratchValues& ScratchValues() = 0;
    virtual Tiller::Utility::LocalDateTime Now() = 0;
    virtual std::uint32_t TickMs() = 0;

    // Standard 3: mode 1 main table, 3 alternate table, 4 parameter list, others resident.
    virtual bool CallScript(std::uint8_t mode, std::uint16_t number) = 0;
    virtual void ExecuteSpecialFunction(std::uint16_t id, const SF::Param& first,
                                        const SF::Param& second, SF::Caller caller,
                                        std::uint16_t value) = 0;

    // Recipes: false when the load or write failed (the interpreter reports it).
    virtual bool LoadRecipeEntry(std::uint16_t recipe, std::uint32_t entry) = 0;
    virtual bool LoadRecipeSelectedEntry(std::uint16_t recipe) = 0;
    virtual bool WriteRecipeEntry(std::uint16_t recipe, std::uint32_t entry) = 0;
    virtual std::uint32_t GetRecipeCurrentEntry(std::uint16_t recipe) = 0;
    // Reads and clears the loaded mark of the recipe's definition.
    virtual bool TakeRecipeLoadedMark(std::uint16_t recipe) = 0;

    // Synchronous PLC access of Tag 14 and 15; the service keeps the script marks around them.
    virtual void ReadTagNow(Tag::Value& value) = 0;
    virtual void WriteTagNow(Tag::Value& value) = 0;
    virtual bool InputTagChanged(const Tag::Value& value) = 0;
    virtual void StartErrorRefresh() = 0;
    // Around a run and before it: implicit writes held back, the run's tags read in one
    // synchronous read per communication.
    virtual void ExecuteOnAll() {}
    virtual void ExecuteOnAllOther() {}
    virtual std::uint8_t GetNumberOfCommunications() { return 0; }
    virtual void PriorityReadSync(std::uint8_t, const std::vector<Tag::Value*>&) {}
    // The log server's suppression of tag changes (0 none, 1 tag changes, 2 everything): the
    // cyclic pass switches tag-change logging off around its scripts.
    virtual int GetLogMode() { return 0; }
    virtual void SetLogMode(int) {}

    virtual std::uint16_t GetCurrentScreenId() = 0;
    // Queues the change (or stores it as pending while a change runs) and closes open pop-ups.
    virtual void ChangeScreen(std::uint16_t id, std::uint8_t transition) = 0;
    virtual void ClosePopupsIfOpen() = 0;
    virtual void OpenDialogScreen(std::uint16_t id, std::uint8_t a, bool b, bool c) = 0;
    virtual void CloseDialogScreen() = 0;
    virtual void OpenPopupScreen(std::uint16_t id, std::uint16_t x, std::uint16_t y, bool a, bool b,
                                 bool c) = 0;
    virtual void PostConversionRedraw() = 0;

    // Users. The user list checks the rights of the logged-in user itself: creating needs right
    // 1 over the new user's group, changing another's password right 16 over theirs unless
    // rightsChecked says the caller verified the old password.
    virtual void UserLogin(const std::string& name, const std::string& password) = 0;
    virtual bool GroupExists(const std::string& group) = 0;
    virtual void CreateUser(const std::string& name, const std::string& password,
                            const std::string& group) = 0;
    // Empty when nobody is logged in.
    virtual std::string GetCurrentUser() = 0;
    virtual bool CheckCredentials(const std::string& name, const std::string& password) = 0;
    virtual bool UserExists(const std::string& name) = 0;
    virtual void ChangePassword(const std::string& name, const std::string& password,
                                bool rightsChecked) = 0;
};

} // namespace Scripting
