// One recipe opened for use: its descriptor, definition and entry list, and every operation on
// its entries (load, save, clear, restore, copy, rename, protect, find, search).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class RecipeDefinition;
class RecipeDescriptor;
class RecipeManager;

struct RecipeEntry
{
    bool isProtected = false;
    // The entry's position in the data base when the list was read.
    std::int32_t line = 0;
    std::string name;
};

// Operations give true on success and post their refusals themselves (action continue). Every
// change of the data base replaces the whole file, so that a kill leaves the old or the new one.
class Recipe
{
public:
    enum WriteMode : int
    {
        RewriteAsRead = 0,
        SaveTags = 1,
        RestoreDefaults = 2,
        Clear = 3,
    };

    static constexpr std::int32_t SelectedEntry = 0xFFFF;

    Recipe(RecipeManager& manager, std::uint16_t index);
    ~Recipe();
    Recipe(const Recipe&) = delete;
    Recipe& operator=(const Recipe&) = delete;

    // A descriptor and a listed data base.
    bool IsUsable() const { return m_Descriptor != nullptr && m_EntriesRead; }

    bool CheckEntryIndex(std::int32_t n) const;
    std::string GetEntryName(std::int32_t n) const;
    std::string GetCurrentEntryName() const;
    void PublishCurrentEntryName();
    bool GetEntry(std::int32_t n, RecipeEntry& out) const;
    void SelectEntry(std::int32_t n);
    // Cut to the entry-name width in characters.
    bool SetEntryName(std::int32_t n, const std::string& name);
    bool NameExists(const std::string& name, std::int32_t except) const;
    bool ReadEntry(std::int32_t n);
    bool WriteEntryLine(std::int32_t n);

    bool WriteEntry(std::int32_t n, int mode);
    bool SaveEntryAs(std::int32_t n, const std::string& name, int mode, int logKind);
    bool SaveAsEntry(int logKind, std::int32_t n, const std::string& name)
    {
        return SaveEntryAs(n, name, RestoreDefaults, logKind);
    }
    bool SaveAsNextEntry(int logKind, std::int32_t n, const std::string& name)
    {
        return SaveEntryAs(n, name, SaveTags, logKind);
    }
    // SelectedEntry loads the remembered entry. A failed PLC write posts "Execution of function
    // 'Load Recipe' has failed (...)" and gives false, without the end entry, the remembered
    // selection or the completion.
    bool LoadEntry(std::int32_t n, bool remember);
    // Called once by the next successful LoadEntry.
    void SetCompletionCallback(std::function<void()> callback);
    bool CopyEntry(std::int32_t from, std::int32_t to);
    bool RenameEntry(std::int32_t n, const std::string& name);
    bool ToggleProtection(std::int32_t n);
    bool IsProtectedFor(std::int32_t n, const std::string& functionName);
    bool RefuseIfProtected(std::int32_t n, std::uint16_t functionId);
    // kind 10 names "'Save to next'" in the refusal, any other "'Copy to next'".
    std::int32_t FindFreeEntry(int kind);
    bool RefreshLabels();
    bool Search(const std::string& text, bool beginsWith);
    bool SearchNext(bool beginsWith);
    bool GetRuleValue(std::int32_t n, std::uint32_t& out) const;

    const std::deque<RecipeEntry>& GetEntries() const { return m_Entries; }
    RecipeDescriptor* GetDescriptor() const { return m_Descriptor; }
    RecipeDefinition* GetDefinition() const { return m_Definition.get(); }
    std::int32_t GetSearchPosition() const { return m_SearchPosition; }
    const std::string& GetSearchText() const { return m_SearchText; }

private:
    bool ValidateEntryName(std::int32_t n);
    bool CheckNewName(std::int32_t n, const std::string& name) const;
    bool Matches(const std::string& name, bool beginsWith) const;
    std::string DataBasePath() const;
    void FinishLoad();

    RecipeManager& m_Manager;
    RecipeDescriptor* m_Descriptor = nullptr;
    std::unique_ptr<RecipeDefinition> m_Definition;
    std::deque<RecipeEntry> m_Entries;
    std::function<void()> m_Completion;
    std::string m_PreviousName;
    std::string m_SearchText;
    std::int32_t m_SearchPosition = -1;
    bool m_EntriesRead = false;
};
