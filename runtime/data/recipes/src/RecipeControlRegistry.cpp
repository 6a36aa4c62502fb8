/*
 * Keeps, for each registered recipe control, its recipe index and a redraw mark. MarkOthers sets
 * the mark on the other controls of the same recipe, and it stays until ClearMark. The pointers
 * serve as keys and are not dereferenced.
 */
#include <recipes/RecipeControlRegistry.h>

void RecipeControlRegistry::Register(const Controls::RecipeControl* control,
                                     std::uint16_t recipeIndex)
{
    // A control already registered keeps its entry, so a new recipe index takes effect only after
    // Unregister.
    m_Entries.emplace(control, Entry{recipeIndex, false});
}

void RecipeControlRegistry::Unregister(const Controls::RecipeControl* control)
{
    m_Entries.erase(control);
}

void RecipeControlRegistry::MarkOthers(const Controls::RecipeControl* control,
                                       std::uint16_t recipeIndex)
{
    for (auto& [other, entry] : m_Entries) {
        if (other != control && entry.recipeIndex == recipeIndex) {
            entry.needsRedraw = true;
        }
    }
}

bool RecipeControlRegistry::NeedsRedraw(const Controls::RecipeControl* control) const
{
    const auto found = m_Entries.find(control);
    return found != m_Entries.end() && found->second.needsRedraw;
}

void RecipeControlRegistry::ClearMark(const Controls::RecipeControl* control)
{
    const auto found = m_Entries.find(control);
    if (found != m_Entries.end()) {
        found->second.needsRedraw = false;
    }
}
