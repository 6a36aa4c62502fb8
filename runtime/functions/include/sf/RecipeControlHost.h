// The recipe control as the recipe functions work on it, and where they find it: the list of a
// recipe's entries on screen, whose cursor line is the entry most functions act on.
#pragma once

#include <sf/Param.h>

#include <cstdint>
#include <string>

class Recipe;

namespace SF {

class RecipeControlAbs
{
public:
    // The line moves of the recipe scroll functions.
    enum class Move
    {
        PreviousLine,
        NextLine,
        PageUp,
        PageDown,
        FirstLine,
        LastLine,
    };

    virtual ~RecipeControlAbs() = default;

    // The shared recipe the control shows; null when it could not be opened.
    virtual Recipe* GetRecipe() = 0;
    // -1 when no line is selected.
    virtual std::int32_t GetCursorLine() const = 0;
    // Gives the control to the runtime as the recipe control last worked on.
    virtual void SetAsLastUsed() = 0;

    virtual bool SaveEntry() = 0;
    virtual bool SetEntryName(std::int32_t entry, const std::string& name) = 0;
    virtual bool PasteEntry(std::int32_t entry) = 0;
    virtual bool ToggleProtection(std::int32_t entry) = 0;
    virtual bool ClearEntry(std::int32_t entry) = 0;
    virtual bool RestoreDefaultEntry(std::int32_t entry) = 0;
    virtual void Refresh() = 0;
    // The first free entry, -1 when none (posted by the recipe).
    virtual std::int32_t SelectNextFreeEntry() = 0;
    virtual bool MarkEntryForCopy(std::int32_t entry) = 0;
    virtual bool CopyToNextFreeEntry(std::int32_t entry) = 0;
    virtual void NotifySelection() = 0;
    virtual bool LoadEntry(std::int32_t entry, bool select) = 0;
    virtual bool SaveAsNextFreeEntry(const std::string& name) = 0;
    virtual bool CreateEntry(std::int32_t entry, const std::string& name) = 0;
    virtual bool SelectLoadedEntry() = 0;
    virtual bool FindNextEntry(bool beginsWith) = 0;
    // Kind 100 searches names that contain the text, 101 names that begin with it.
    virtual bool StartEntrySearch(std::uint16_t keyboard, std::uint16_t kind) = 0;
    // The control runs the function again once the operator has entered the name.
    virtual bool OpenNameInput(std::int32_t entry, std::uint16_t keyboard, std::uint16_t function,
                               const Param& first, const Param& second,
                               std::uint16_t dialogIndex) = 0;
    virtual std::string GetNameInputText() = 0;
    // Moves the cursor to the line.
    virtual void Select(std::int32_t line) = 0;
    // Moves the cursor, marks the control for redraw and reports the new line.
    virtual void Scroll(Move move) = 0;
    // Marks the control for redraw and invalidates it.
    virtual void Redraw() = 0;
};

} // namespace SF
