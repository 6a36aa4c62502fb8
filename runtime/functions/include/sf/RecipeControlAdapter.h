// The recipe functions' view of a recipe control on screen: every call goes to the control.
#pragma once

#include <sf/RecipeControlHost.h>

namespace Controls {
class RecipeControl;
}

namespace SF {

class RecipeControlAdapter final : public RecipeControlAbs
{
public:
    explicit RecipeControlAdapter(Controls::RecipeControl& control) : m_Control(control) {}

    Controls::RecipeControl& GetControl() const { return m_Control; }

    Recipe* GetRecipe() override;
    std::int32_t GetCursorLine() const override;
    void SetAsLastUsed() override;
    bool SaveEntry() override;
    bool SetEntryName(std::int32_t entry, const std::string& name) override;
    bool PasteEntry(std::int32_t entry) override;
    bool ToggleProtection(std::int32_t entry) override;
    bool ClearEntry(std::int32_t entry) override;
    bool RestoreDefaultEntry(std::int32_t entry) override;
    void Refresh() override;
    std::int32_t SelectNextFreeEntry() override;
    bool MarkEntryForCopy(std::int32_t entry) override;
    bool CopyToNextFreeEntry(std::int32_t entry) override;
    void NotifySelection() override;
    bool LoadEntry(std::int32_t entry, bool select) override;
    bool SaveAsNextFreeEntry(const std::string& name) override;
    bool CreateEntry(std::int32_t entry, const std::string& name) override;
    bool SelectLoadedEntry() override;
    bool FindNextEntry(bool beginsWith) override;
    bool StartEntrySearch(std::uint16_t keyboard, std::uint16_t kind) override;
    bool OpenNameInput(std::int32_t entry, std::uint16_t keyboard, std::uint16_t function,
                       const Param& first, const Param& second, std::uint16_t dialogIndex) override;
    std::string GetNameInputText() override;
    void Select(std::int32_t line) override;
    void Scroll(Move move) override;
    void Redraw() override;

private:
    Controls::RecipeControl& m_Control;
};

} // namespace SF
