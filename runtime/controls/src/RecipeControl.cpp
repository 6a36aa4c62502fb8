#include <controls/RecipeControl.h>

#include <controls/AppearanceElement.h>
#include <controls/ControlServices.h>
#include <controls/ItemHead.h>
#include <controls/ScrollNavigationControl.h>

#include <recipes/Recipe.h>
#include <recipes/RecipeControlRegistry.h>
#include <recipes/RecipeDefinition.h>
#include <recipes/RecipeDescriptor.h>
#include <recipes/RecipeManager.h>

#include <render/GraphicsFacade.h>
#include <services/SystemMessages.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <algorithm>

namespace Controls {

namespace {

uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::size_t DecimalDigits(std::size_t count)
{
    std::size_t digits = 1;
    for (; count >= 10; count /= 10)
        ++digits;
    return digits;
}

} // namespace

RecipeControlRecord RecipeControlRecord::Parse(std::span<const uint8_t, Size> bytes)
{
    RecipeControlRecord record;
    const uint8_t* b = bytes.data();
    record.recipe = Get16(b);
    record.dragScroll = b[2];
    record.columns = b[3];
    record.indexTag = static_cast<int32_t>(Get32(b + 4));
    record.lineHeight = b[8];
    record.highlightStyle = b[9];
    std::copy_n(b + FormatOffset, record.format.size(), record.format.begin());
    return record;
}

class RecipeControl::Lines final : public ListBoxHelper::LineModel
{
public:
    explicit Lines(RecipeControl& control) : m_Control(control) {}
    void DrawLine(int line, int, bool selected, ListBoxHelper::LineSlot& slot) override
    {
        m_Control.DrawLine(line, selected, slot);
    }
    int GetLineCount() const override
    {
        const Recipe* recipe = m_Control.m_Recipe;
        return recipe != nullptr ? static_cast<int>(recipe->GetEntries().size()) : 0;
    }

private:
    RecipeControl& m_Control;
};

RecipeControl::RecipeControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                             const ItemHead& head, const RecipeControlRecord& record,
                             const TextFormatRecord& format, RecipeControlServicesAbs& services)
    : CompositeControl(parent, host, RectOfHead(head)), m_Services(services),
      m_RecipeNumber(record.recipe), m_Record(record), m_Format(format)
{
    // The list takes the touches itself: its line slots and cells let them through to it.
    SetPassThrough(false);
    ApplyItemHead(head);
    auto frame = CreateAppearanceElement(this, GetAppearanceSettings(), head.appearanceKind, false);
    m_Frame = frame->GetFrameWidth();
    SetAppearanceElement(std::move(frame));

    float width = 0;
    m_Services.MeasureText(format.fontId, "*", width, m_FontHeight);
    m_LineHeight = record.lineHeight == 0 || record.lineHeight == 255
                       ? m_FontHeight + 2
                       : static_cast<float>(record.lineHeight);
    m_Lines = std::make_unique<ListBoxHelper>(this, m_Services.GetScreenHistory(), m_Frame,
                                              GetWidth() - 2 * m_Frame, GetHeight() - 2 * m_Frame,
                                              m_LineHeight, std::make_unique<Lines>(*this), false);

    m_Manager = m_Services.GetRecipeManager();
    if (m_Manager != nullptr)
        m_Recipe = m_Manager->AcquireRecipe(m_RecipeNumber);
    if (m_Recipe != nullptr && !m_Recipe->IsUsable()) {
        m_Manager->ReleaseRecipe(m_RecipeNumber);
        m_Recipe = nullptr;
    }

    const RecipeDefinition* definition = m_Recipe ? m_Recipe->GetDefinition() : nullptr;
    const uint16_t nameLength = definition ? definition->NameWidth() : 0;
    m_NameInput = std::make_unique<Tag::ValueFormatter>(
        Tag::Value::CreateString(std::string(), std::max<uint16_t>(nameLength, 1)), 0);
    if (record.indexTag >= 0 && m_Manager != nullptr)
        m_IndexTag = m_Manager->GetValues().Find(static_cast<uint32_t>(record.indexTag));
    if (m_IndexTag == nullptr) {
        m_OwnIndexTag = Tag::NewInternalInt32(0);
        m_IndexTag = m_OwnIndexTag.Get();
    }
    m_CopyTag = Tag::NewInternalInt32(-1);
    m_FreeTag = Tag::NewInternalInt32(-1);
    m_LoadedTag = Tag::NewInternalInt32(-1);
    if (m_NameInput->GetValue() == nullptr || !m_CopyTag || m_IndexTag == nullptr || !m_FreeTag ||
        !m_LoadedTag)
        SystemMessage::PostError("Recipe System string tag creation failed");

    if (m_Recipe != nullptr) {
        m_NameInput->GetValue()->Set(m_Recipe->GetCurrentEntryName());
        BuildLineObjects();
    } else {
        SystemMessage::PostRecipeNotFound(m_RecipeNumber);
    }
    if (RecipeControlRegistry* registry = m_Services.GetRegistry())
        registry->Register(this, m_RecipeNumber);
}

RecipeControl::~RecipeControl()
{
    m_Services.OnRecipeControlGone(this);
    if (RecipeControlRegistry* registry = m_Services.GetRegistry())
        registry->Unregister(this);
    m_Cells.clear();
    m_Lines.reset();
    if (m_Recipe != nullptr)
        m_Manager->ReleaseRecipe(m_RecipeNumber);
}

uint16_t RecipeControl::GetRecipeId() const
{
    const RecipeDescriptor* descriptor = m_Recipe ? m_Recipe->GetDescriptor() : nullptr;
    return descriptor ? descriptor->GetId() : m_RecipeNumber;
}

void RecipeControl::BuildLineObjects()
{
    float width = 0, height = 0;
    m_Services.MeasureText(m_Format.fontId, "*", width, height);
    const float markWidth = width + Margin;
    const std::size_t digits = DecimalDigits(m_Recipe->GetEntries().size());
    m_Services.MeasureText(m_Format.fontId, std::string(digits, '2'), width, height);
    const float numberWidth = width + Margin;

    const bool mark = m_Record.Has(RecipeControlRecord::ProtectionColumn);
    const bool number = m_Record.Has(RecipeControlRecord::NumberColumn);
    const bool name = m_Record.Has(RecipeControlRecord::NameColumn);
    m_ColumnX[0] = Margin + m_Frame;
    m_ColumnX[1] = m_ColumnX[0] + (mark ? 2 * Margin + markWidth + m_Frame : 0);
    m_ColumnX[2] = m_ColumnX[1] + (number ? 2 * Margin + numberWidth + m_Frame : 0);
    m_ColumnWidth[0] = mark ? markWidth : 0;
    m_ColumnWidth[1] = number ? numberWidth : 0;
    m_ColumnWidth[2] = name ? std::max(0.0f, GetWidth() - m_ColumnX[2]) : 0;

    // Centred, right-aligned, left-aligned.
    constexpr std::array<uint8_t, 3> Alignment{1, 2, 0};
    for (int slot = 0; slot < m_Lines->GetSlotCount(); ++slot) {
        std::array<std::unique_ptr<TextObject>, 3> row;
        for (std::size_t column = 0; column < row.size(); ++column) {
            auto text = std::make_unique<TextObject>(this, "", 0, 0, Margin, false);
            text->SetRelXPos(m_ColumnX[column]);
            text->SetRelYPos(Margin + m_Frame + static_cast<float>(slot) * m_LineHeight);
            text->SetWidth(m_ColumnWidth[column]);
            text->SetHeight(m_LineHeight);
            text->SetAlignment(1, Alignment[column]);
            row[column] = std::move(text);
        }
        m_Cells.push_back(std::move(row));
    }
}

std::string RecipeControl::CellText(int line, int column) const
{
    RecipeEntry entry;
    if (!GetEntry(line, entry))
        return {};
    switch (column) {
    case 0:
        return entry.isProtected ? "*" : " ";
    case 1:
        return std::to_string(line);
    case 2:
        return entry.name;
    default:
        return {};
    }
}

void RecipeControl::DrawLine(int line, bool selected, ListBoxHelper::LineSlot& slot)
{
    CGUIObject* object = slot.Object();
    if (object == nullptr || line < 0 || line >= m_Lines->GetLineCount())
        return;
    const CGUIRect area = object->GetAbsRect();
    const bool ruled = IsDisabled() && IsColourRuleActive();
    const uint32_t highlight = ruled ? GetRuleParameter() : m_Format.secondBackground;
    const uint32_t text = m_Format.textColour;
    const bool marked = line == m_Lines->GetMarked();
    const bool filled = m_Record.highlightStyle == 1 ? selected : marked;
    const bool framed = m_Record.highlightStyle == 1 ? marked : selected;
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    if (filled)
        Graphics::DrawRectangle(gfx, area, ApplyAlpha(highlight), 1.0f);
    const int slotIndex = line - m_Lines->GetTop();
    if (slotIndex >= 0 && static_cast<std::size_t>(slotIndex) < m_Cells.size()) {
        for (std::size_t column = 0; column < 3; ++column) {
            TextObject* cell = m_Cells[static_cast<std::size_t>(slotIndex)][column].get();
            if (cell == nullptr || cell->GetWidth() == 0)
                continue;
            DrawLineCell(*this, *cell, area, m_FontHeight, m_Format.fontId,
                         CellText(line, static_cast<int>(column)), text);
        }
    }
    if (framed) {
        gfx.DrawLine(area.GetX1(), area.GetY1(), area.GetX2(), area.GetY1(), text, 1.0f);
        gfx.DrawLine(area.GetX1(), area.GetY2(), area.GetX2(), area.GetY2(), text, 1.0f);
    }
}

bool RecipeControl::DoDraw()
{
    m_Refill = false;
    DrawLineList(*this, m_Frame, m_Format.background, *m_Lines);
    return true;
}

void RecipeControl::MarkForRefill()
{
    m_Refill = true;
    InvalidateArea();
}

void RecipeControl::RefreshLines()
{
    RunValueChangeAction();
    MarkForRefill();
}

void RecipeControl::NotifyOthers()
{
    if (RecipeControlRegistry* registry = m_Services.GetRegistry())
        registry->MarkOthers(this, m_RecipeNumber);
}

void RecipeControl::ReportCursor()
{
    const int32_t line = m_Lines->GetSelected();
    SetTag(m_IndexTag, line);
    if (m_Recipe != nullptr)
        m_Recipe->SelectEntry(line);
}

void RecipeControl::MoveCursor(int32_t line)
{
    m_Lines->Select(line);
    ReportCursor();
}

void RecipeControl::SetTag(Tag::Value* tag, int32_t value)
{
    if (tag != nullptr)
        tag->Set(value);
}

std::string RecipeControl::NameOf(int32_t entry) const
{
    return m_Recipe ? m_Recipe->GetEntryName(entry) : std::string();
}

int32_t RecipeControl::CurrentEntry() const
{
    const RecipeDescriptor* descriptor = m_Recipe ? m_Recipe->GetDescriptor() : nullptr;
    return descriptor && m_Recipe->GetDefinition() ? descriptor->GetSelectedEntry() : -1;
}

void RecipeControl::ReloadIfCurrent()
{
    const int32_t cursor = m_Lines->GetSelected();
    if (CurrentEntry() == cursor)
        m_Recipe->LoadEntry(cursor, true);
}

bool RecipeControl::GetEntry(int32_t entry, RecipeEntry& out) const
{
    return m_Recipe != nullptr && m_Recipe->GetEntry(entry, out);
}

std::string RecipeControl::GetNameInputText() const
{
    Tag::Value* value = m_NameInput->GetValue();
    return value ? value->ToText() : std::string();
}

bool RecipeControl::SaveEntry()
{
    if (m_Recipe == nullptr || !m_Recipe->WriteEntry(m_Lines->GetSelected(), Recipe::SaveTags))
        return false;
    ClearMark();
    return true;
}

bool RecipeControl::SetEntryName(int32_t entry, const std::string& name)
{
    const bool done = m_Recipe != nullptr && m_Recipe->SaveAsNextEntry(1, entry, name);
    ClearMark();
    RefreshLines();
    return done;
}

bool RecipeControl::PasteEntry(int32_t entry)
{
    if (m_Recipe == nullptr || !m_Recipe->CopyEntry(m_Lines->GetMarked(), entry))
        return false;
    m_Services.Log(RecipeLogEvent::Paste, NameOf(entry));
    RefreshLines();
    NotifyOthers();
    return true;
}

bool RecipeControl::ToggleProtection(int32_t entry)
{
    if (m_Recipe == nullptr || !m_Recipe->ToggleProtection(entry))
        return false;
    ClearMark();
    RefreshLines();
    NotifyOthers();
    return true;
}

bool RecipeControl::ClearEntry(int32_t entry)
{
    if (m_Recipe == nullptr || !m_Recipe->WriteEntry(entry, Recipe::Clear))
        return false;
    ReloadIfCurrent();
    ClearMark();
    m_Services.Log(RecipeLogEvent::Clear, NameOf(entry));
    RefreshLines();
    NotifyOthers();
    return true;
}

bool RecipeControl::RestoreDefaultEntry(int32_t entry)
{
    if (m_Recipe == nullptr || !m_Recipe->WriteEntry(entry, Recipe::RestoreDefaults))
        return false;
    ReloadIfCurrent();
    ClearMark();
    MarkForRefill();
    NotifyOthers();
    m_Services.Log(RecipeLogEvent::Restore, NameOf(entry));
    return true;
}

void RecipeControl::SetAsLastUsed()
{
    m_Services.SetLastRecipeControl(this);
}

void RecipeControl::Refresh()
{
    RefreshLines();
    NotifyOthers();
}

int32_t RecipeControl::SelectNextFreeEntry()
{
    const int32_t free = m_Recipe ? m_Recipe->FindFreeEntry(10) : -1;
    SetTag(m_FreeTag.Get(), free);
    return free;
}

bool RecipeControl::MarkEntryForCopy(int32_t entry)
{
    SetTag(m_CopyTag.Get(), entry);
    m_Lines->SetMarked(entry);
    InvalidateArea();
    m_Services.Log(RecipeLogEvent::MarkForCopy, NameOf(entry));
    return true;
}

bool RecipeControl::CopyToNextFreeEntry(int32_t entry)
{
    const int32_t free = SelectNextFreeEntry();
    if (m_Recipe == nullptr || !m_Recipe->CopyEntry(entry, free))
        return false;
    m_Services.Log(RecipeLogEvent::CopyToNext, NameOf(free));
    RefreshLines();
    NotifyOthers();
    return true;
}

bool RecipeControl::LoadEntry(int32_t entry, bool select)
{
    const bool done = m_Recipe != nullptr && m_Recipe->LoadEntry(entry, true);
    if (done) {
        SetTag(m_LoadedTag.Get(), entry);
        MarkForRefill();
        if (select)
            MoveCursor(entry);
    }
    ClearMark();
    InvalidateArea();
    return done;
}

bool RecipeControl::SaveAsNextFreeEntry(const std::string& name)
{
    const int32_t free = SelectNextFreeEntry();
    if (m_Recipe == nullptr || !m_Recipe->SaveAsNextEntry(10, free, name))
        return false;
    MoveCursor(free);
    ClearMark();
    RefreshLines();
    NotifyOthers();
    return true;
}

bool RecipeControl::CreateEntry(int32_t entry, const std::string& name)
{
    if (m_Recipe == nullptr || !m_Recipe->SaveAsEntry(9, entry, name))
        return false;
    MoveCursor(entry);
    ClearMark();
    RefreshLines();
    NotifyOthers();
    return true;
}

bool RecipeControl::SelectLoadedEntry()
{
    MoveCursor(CurrentEntry());
    MarkForRefill();
    ClearMark();
    return true;
}

bool RecipeControl::FindNextEntry(bool beginsWith)
{
    if (m_Recipe == nullptr || !m_Recipe->SearchNext(beginsWith)) {
        m_Services.Beep(BeepHz, BeepMs);
        return false;
    }
    m_Lines->Select(m_Recipe->GetSearchPosition());
    MarkForRefill();
    ReportCursor();
    return true;
}

bool RecipeControl::StartEntrySearch(uint16_t keyboard, uint16_t kind)
{
    Tag::Value* input = m_NameInput->GetValue();
    const std::string name = NameOf(m_Lines->GetSelected());
    if (input->ToText() != name)
        input->Set(name);
    input->Set(std::string());
    m_PendingKind = static_cast<uint8_t>(kind);
    m_Services.OpenKeyboard(keyboard, *m_NameInput, *this);
    return true;
}

bool RecipeControl::OpenNameInput(int32_t entry, uint16_t keyboard, uint16_t function,
                                  const SF::Param& first, const SF::Param& second, uint8_t kind)
{
    Tag::Value* input = m_NameInput->GetValue();
    const std::string name = NameOf(m_Lines->GetSelected());
    if (input->ToText() != name)
        input->Set(name);
    m_PendingKind = kind;
    m_PendingEntry = entry;
    m_PendingFunction = function;
    m_PendingFirst = first;
    m_PendingSecond = second;
    m_Services.OpenKeyboard(keyboard, *m_NameInput, *this);
    return true;
}

void RecipeControl::OnNameInput()
{
    const uint8_t kind = m_PendingKind;
    const bool dialogKind = kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 10;
    if (dialogKind) {
        const RecipeDescriptor* descriptor = m_Recipe ? m_Recipe->GetDescriptor() : nullptr;
        const uint16_t dialog = descriptor ? descriptor->GetDialogId(kind) : 0xFFFF;
        if (m_Services.HandleDialog(dialog, m_PendingFunction, m_PendingFirst, m_PendingSecond))
            return;
    }
    const std::string text = GetNameInputText();
    if (m_Recipe != nullptr) {
        switch (kind) {
        case 5:
            m_Recipe->SaveAsNextEntry(5, m_PendingEntry, text);
            NotifyOthers();
            break;
        case 6:
            m_Recipe->SaveAsNextEntry(6, m_PendingEntry, text);
            LoadEntry(m_PendingEntry, false);
            NotifyOthers();
            break;
        case 7:
            m_Recipe->RenameEntry(m_PendingEntry, text);
            NotifyOthers();
            break;
        case 9:
        case 10: {
            const int32_t free = m_Recipe->FindFreeEntry(kind);
            if (m_Recipe->SaveAsNextEntry(kind, free, text)) {
                m_Lines->Select(free);
                NotifyOthers();
                ReportCursor();
            }
            break;
        }
        case SearchContains:
        case SearchBeginsWith:
            // An empty search text leaves the request pending and does nothing else.
            if (text.empty())
                return;
            if (m_Recipe->Search(text, kind == SearchBeginsWith))
                MoveCursor(m_Recipe->GetSearchPosition());
            else
                m_Services.Beep(BeepHz, BeepMs);
            break;
        default:
            break;
        }
    }
    if (kind != NoRequest) {
        RunValueChangeAction();
        m_PendingKind = NoRequest;
        m_PendingEntry = -1;
    }
    MarkForRefill();
}

void RecipeControl::Select(int32_t line)
{
    MoveCursor(line);
}

void RecipeControl::OnScreenShownHook()
{
    m_Lines->RestorePosition(CurrentEntry());
    ReportCursor();
    RecipeControlRegistry* registry = m_Services.GetRegistry();
    if (registry != nullptr && registry->NeedsRedraw(this)) {
        RunValueChangeAction();
        MarkForRefill();
        registry->ClearMark(this);
    }
}

void RecipeControl::OnScreenHiddenHook()
{
    m_Lines->SavePosition();
}

bool RecipeControl::DoClick(float x, float y)
{
    const bool handled = m_Lines->DoClick(x, y);
    ReportCursor();
    return handled;
}

bool RecipeControl::DoButtonDown(float x, float y)
{
    return m_Lines->DoButtonDown(x, y);
}

bool RecipeControl::DoButtonUp(float x, float y)
{
    return m_Lines->DoButtonUp(x, y);
}

bool RecipeControl::DoDrag(float dx, float dy, float x, float y)
{
    if (m_Record.dragScroll != 1)
        return false;
    return m_Lines->DoDrag(dx, dy, x, y);
}

} // namespace Controls
