#include <sf/RecipeControlAdapter.h>

#include <controls/RecipeControl.h>

namespace SF {

Recipe* RecipeControlAdapter::GetRecipe()
{
    return m_Control.GetRecipe();
}

std::int32_t RecipeControlAdapter::GetCursorLine() const
{
    return m_Control.GetCursorLine();
}

void RecipeControlAdapter::SetAsLastUsed()
{
    m_Control.SetAsLastUsed();
}

bool RecipeControlAdapter::SaveEntry()
{
    return m_Control.SaveEntry();
}

bool RecipeControlAdapter::SetEntryName(std::int32_t entry, const std::string& name)
{
    return m_Control.SetEntryName(entry, name);
}

bool RecipeControlAdapter::PasteEntry(std::int32_t entry)
{
    return m_Control.PasteEntry(entry);
}

bool RecipeControlAdapter::ToggleProtection(std::int32_t entry)
{
    return m_Control.ToggleProtection(entry);
}

bool RecipeControlAdapter::ClearEntry(std::int32_t entry)
{
    return m_Control.ClearEntry(entry);
}

bool RecipeControlAdapter::RestoreDefaultEntry(std::int32_t entry)
{
    return m_Control.RestoreDefaultEntry(entry);
}

void RecipeControlAdapter::Refresh()
{
    m_Control.Refresh();
}

std::int32_t RecipeControlAdapter::SelectNextFreeEntry()
{
    return m_Control.SelectNextFreeEntry();
}

bool RecipeControlAdapter::MarkEntryForCopy(std::int32_t entry)
{
    return m_Control.MarkEntryForCopy(entry);
}

bool RecipeControlAdapter::CopyToNextFreeEntry(std::int32_t entry)
{
    return m_Control.CopyToNextFreeEntry(entry);
}

void RecipeControlAdapter::NotifySelection()
{
    m_Control.NotifySelection();
}

bool RecipeControlAdapter::LoadEntry(std::int32_t entry, bool select)
{
    return m_Control.LoadEntry(entry, select);
}

bool RecipeControlAdapter::SaveAsNextFreeEntry(const std::string& name)
{
    return m_Control.SaveAsNextFreeEntry(name);
}

bool RecipeControlAdapter::CreateEntry(std::int32_t entry, const std::string& name)
{
    return m_Control.CreateEntry(entry, name);
}

bool RecipeControlAdapter::SelectLoadedEntry()
{
    return m_Control.SelectLoadedEntry();
}

bool RecipeControlAdapter::FindNextEntry(bool beginsWith)
{
    return m_Control.FindNextEntry(beginsWith);
}

bool RecipeControlAdapter::StartEntrySearch(std::uint16_t keyboard, std::uint16_t kind)
{
    return m_Control.StartEntrySearch(keyboard, kind);
}

bool RecipeControlAdapter::OpenNameInput(std::int32_t entry, std::uint16_t keyboard,
                                         std::uint16_t function, const Param& first,
                                         const Param& second, std::uint16_t dialogIndex)
{
    // Dialog indices run from 0 to 11 and searches are 100 and 101: all fit the control's byte.
    const auto kind = static_cast<std::uint8_t>(dialogIndex > Controls::RecipeControl::NoRequest
                                                    ? Controls::RecipeControl::NoRequest
                                                    : dialogIndex);
    return m_Control.OpenNameInput(entry, keyboard, function, first, second, kind);
}

std::string RecipeControlAdapter::GetNameInputText()
{
    return m_Control.GetNameInputText();
}

void RecipeControlAdapter::Select(std::int32_t line)
{
    m_Control.Select(line);
}

void RecipeControlAdapter::Scroll(Move move)
{
    Controls::ListBoxHelper& lines = m_Control.GetLines();
    switch (move) {
    case Move::PreviousLine:
        lines.Previous();
        break;
    case Move::NextLine:
        lines.Next();
        break;
    case Move::PageUp:
        lines.PageUp();
        break;
    case Move::PageDown:
        lines.PageDown();
        break;
    case Move::FirstLine:
        lines.First();
        break;
    case Move::LastLine:
        lines.Last();
        break;
    }
    m_Control.Redraw();
    m_Control.NotifySelection();
}

void RecipeControlAdapter::Redraw()
{
    m_Control.Redraw();
}

} // namespace SF
