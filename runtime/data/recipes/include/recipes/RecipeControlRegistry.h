// Which recipe control shows which recipe, so that a change by one control redraws the others.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace Controls {
class RecipeControl;
}

// One per root visualization; GUI thread only.
class RecipeControlRegistry
{
public:
    // A control registered already keeps its entry.
    void Register(const Controls::RecipeControl* control, std::uint16_t recipeIndex);
    void Unregister(const Controls::RecipeControl* control);
    // Every other control of the recipe needs a redraw.
    void MarkOthers(const Controls::RecipeControl* control, std::uint16_t recipeIndex);
    bool NeedsRedraw(const Controls::RecipeControl* control) const;
    void ClearMark(const Controls::RecipeControl* control);
    std::size_t Size() const { return m_Entries.size(); }

private:
    struct Entry
    {
        std::uint16_t recipeIndex = 0;
        bool needsRedraw = false;
    };

    std::unordered_map<const Controls::RecipeControl*, Entry> m_Entries;
};
