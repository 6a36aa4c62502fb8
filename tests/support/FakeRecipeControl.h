// A recipe control on the real recipe storage: it borrows the recipe from the manager as the
// control does, records every operation as a line of text and carries out the storage part of
// the ones that change entries; and the screen that shows such controls by recipe id.
#pragma once

#include <sf/FrontScreen.h>
#include <sf/RecipeControlHost.h>

#include <recipes/Recipe.h>
#include <recipes/RecipeManager.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Halyard::Test {

// Notes recipe operations as lines in calls and passes saving, naming, protecting, clearing,
// loading and the search for a free entry on to the borrowed Recipe, whose result is returned. The
// other noted operations that return a bool change no entry and report success. The recipe is
// acquired from the manager at construction and released at destruction, so the manager must
// outlive the control. FakeRecipeScreen finds such controls by recipe id in a map that the test
// fills.
class FakeRecipeControl final : public SF::RecipeControlAbs
{
public:
    FakeRecipeControl(RecipeManager& manager, std::uint16_t index)
        : m_Manager(manager), m_Index(index), m_Recipe(manager.AcquireRecipe(index))
    {}
    ~FakeRecipeControl() override
    {
        // Only a recipe that was really acquired is given back; null means that nothing was
        // borrowed.
        if (m_Recipe != nullptr) {
            m_Manager.ReleaseRecipe(m_Index);
        }
    }
    // A copy would release the same borrowed recipe a second time.
    FakeRecipeControl(const FakeRecipeControl&) = delete;
    FakeRecipeControl& operator=(const FakeRecipeControl&) = delete;

    Recipe* GetRecipe() override { return m_Recipe; }
    std::int32_t GetCursorLine() const override { return cursor; }
    void SetAsLastUsed() override { ++lastUsed; }

    // The cursor serves as the entry number: at cursor 3 this notes "save 3" and writes entry 3.
    // Here and in the other storage operations the line is noted first, so a refused operation is
    // in calls too. They use m_Recipe without a check and therefore need a control whose recipe
    // was acquired.
    bool SaveEntry() override
    {
        Note("save " + std::to_string(cursor));
        return m_Recipe->WriteEntry(cursor, Recipe::SaveTags);
    }
    bool SetEntryName(std::int32_t entry, const std::string& name) override
    {
        Note("name " + std::to_string(entry) + " " + name);
        return m_Recipe->SaveAsNextEntry(1, entry, name);
    }
    bool PasteEntry(std::int32_t entry) override { return Note("paste " + std::to_string(entry)); }
    bool ToggleProtection(std::int32_t entry) override
    {
        Note("protect " + std::to_string(entry));
        return m_Recipe->ToggleProtection(entry);
    }
    bool ClearEntry(std::int32_t entry) override
    {
        Note("clear " + std::to_string(entry));
        return m_Recipe->WriteEntry(entry, Recipe::Clear);
    }
    bool RestoreDefaultEntry(std::int32_t entry) override
    {
        return Note("default " + std::to_string(entry));
    }
    void Refresh() override { Note("refresh"); }
    // Returns what the storage finds but leaves the cursor alone; among the operations, only
    // Select moves it.
    std::int32_t SelectNextFreeEntry() override
    {
        Note("next free");
        return m_Recipe->FindFreeEntry(10);
    }
    bool MarkEntryForCopy(std::int32_t entry) override
    {
        return Note("mark " + std::to_string(entry));
    }
    bool CopyToNextFreeEntry(std::int32_t entry) override
    {
        return Note("copy next " + std::to_string(entry));
    }
    void NotifySelection() override { Note("notify"); }
    bool LoadEntry(std::int32_t entry, bool select) override
    {
        // The select flag goes into the line as 0 or 1 and no further; the storage call gets true
        // either way. Loading entry 4 with selection reads "load 4 1".
        Note("load " + std::to_string(entry) + " " + std::to_string(select));
        return m_Recipe->LoadEntry(entry, true);
    }
    bool SaveAsNextFreeEntry(const std::string& name) override
    {
        return Note("save next free " + name);
    }
    bool CreateEntry(std::int32_t entry, const std::string& name) override
    {
        return Note("create " + std::to_string(entry) + " " + name);
    }
    bool SelectLoadedEntry() override { return Note("select loaded"); }
    bool FindNextEntry(bool beginsWith) override
    {
        return Note("find next " + std::to_string(beginsWith));
    }
    bool StartEntrySearch(std::uint16_t keyboard, std::uint16_t kind) override
    {
        return Note("search " + std::to_string(keyboard) + " " + std::to_string(kind));
    }
    bool OpenNameInput(std::int32_t entry, std::uint16_t keyboard, std::uint16_t function,
                       const SF::Param& first, const SF::Param& second,
                       std::uint16_t dialogIndex) override
    {
        // Six numbers in parameter order: entry 2, keyboard 5, function 7, parameter numbers 1 and
        // 0 and dialog index 3 give "name input 2 5 7 1 0 3". The text of the two parameters is
        // not noted.
        return Note("name input " + std::to_string(entry) + " " + std::to_string(keyboard) + " " +
                    std::to_string(function) + " " + std::to_string(first.number) + " " +
                    std::to_string(second.number) + " " + std::to_string(dialogIndex));
    }
    std::string GetNameInputText() override { return nameInput; }
    void Select(std::int32_t line) override
    {
        cursor = line;
        Note("select " + std::to_string(line));
    }
    // The move is written as its enumerator's number, so reordering Move would change the expected
    // lines.
    void Scroll(Move move) override { Note("scroll " + std::to_string(static_cast<int>(move))); }
    void Redraw() override { Note("redraw"); }

    std::int32_t cursor = 0;
    std::string nameInput;
    // Counts the SetAsLastUsed calls, which leave no line in calls.
    int lastUsed = 0;
    std::vector<std::string> calls;

private:
    // The constant true lets an operation without a storage part note itself and report success in
    // one statement.
    bool Note(const std::string& call)
    {
        calls.push_back(call);
        return true;
    }

    RecipeManager& m_Manager;
    std::uint16_t m_Index;
    Recipe* m_Recipe;
};

class FakeRecipeScreen final : public SF::FrontScreenAbs
{
public:
    SF::RecipeControlAbs* FindRecipeControl(std::uint16_t recipeId) override
    {
        // Comes before the lookup, so the throw happens for shown and unknown ids alike. Without
        // it, an unknown id gives null.
        if (throwOnFind) {
            throw std::runtime_error("screen gone");
        }
        const auto found = shown.find(recipeId);
        return found != shown.end() ? found->second : nullptr;
    }
    void MarkRecipeChanged(std::uint16_t recipeIndex) override { changed.push_back(recipeIndex); }

    // The controls are not owned: the test must keep each one alive while the screen may be asked
    // for it.
    std::map<std::uint16_t, SF::RecipeControlAbs*> shown;
    std::vector<std::uint16_t> changed;
    bool throwOnFind = false;
};

} // namespace Halyard::Test
