/*
 * Draws a parameter list as a table of up to four columns and lets the user scroll, select and
 * edit its rows. TableControl finds the visible entries, while ListBoxHelper keeps position and
 * selection and calls TableLineModel to draw each line. Attach must follow construction to define
 * the shared list and register as its user and observer; the destructor undoes this. A changed
 * value that concerns the table leads to one refresh, put off through the deferred call queue if
 * possible. Whenever the selection is settled, the selected parameter's id goes to a tag if one is
 * configured.
 */
#include <controls/TableControl.h>

#include <controls/HelpCommands.h>

#include <controls/AppearanceElement.h>
#include <controls/ControlServices.h>

#include <render/GraphicsFacade.h>
#include <services/DeferredCallQueue.h>
#include <services/TextHelpers.h>

#include <tags/ValueManager.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Controls {

namespace {

uint16_t Get16(const uint8_t* b)
{
    // The low byte comes first: 0x34, 0x12 gives 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t Get32(const uint8_t* b)
{
    // The upper half is widened to 32 unsigned bits before the shift; as a plain int, a value from
    // 0x8000 up would run into the sign bit.
    return Get16(b) | (static_cast<uint32_t>(Get16(b + 2)) << 16);
}

bool Transparent(uint32_t colour)
{
    // The top byte is the alpha value. Just a full 0 counts as transparent, so a faint colour is
    // still drawn.
    return (colour >> 24) == 0;
}

// The text drawn inside a clip of the column and the slot.
void ClippedText(float x, float y, const CGUIRect& clip, const std::string& text, int32_t font,
                 uint32_t colour)
{
    if (text.empty() || Transparent(colour))
        return;
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    CGUIRect previous;
    gfx.GetCliprect(previous);
    gfx.SetCliprect(clip);
    Rnd::GraphicsFacade::Fnt().Text(x, y, text, font, colour);
    // The clip belongs to the shared renderer, so the caller's has to be put back.
    gfx.SetCliprect(previous);
}

} // namespace

// Reads a fixed layout up to byte 47, so b must point to at least 48 readable bytes. Bytes 5 and
// 17 to 19 are skipped.
TableRecord TableRecord::Parse(const uint8_t* b)
{
    TableRecord r;
    r.titleText = Get32(b);
    r.selectionStyle = b[4];
    for (std::size_t k = 0; k < r.widths.size(); ++k)
        r.widths[k] = Get16(b + 6 + 2 * k);
    r.flags = b[14];
    r.dragScrolls = b[15] == 1;
    r.rowHeight = b[16];
    // The mask ends at its terminator or at the end of its 20 bytes.
    const char* mask = reinterpret_cast<const char*>(b + 20);
    r.numberMask.assign(mask, strnlen(mask, 20));
    r.selectedIdTag = Get32(b + 40);
    r.background = Get32(b + 44);
    return r;
}

// The model keeps a reference, so the table must outlive it. The table sees to this by owning the
// ListBoxHelper that owns the model.
TableLineModel::TableLineModel(TableControl& table, uint8_t selectionStyle)
    : m_Table(table), m_SelectionStyle(selectionStyle)
{}

int TableLineModel::GetLineCount() const
{
    ParameterList* list = m_Table.GetParameters();
    // Counts visible entries, in step with FindEntry, which skips the hidden ones when it turns a
    // line into an entry.
    return list != nullptr ? list->GetVisibleCount(m_Table.GetListId()) : 0;
}

void TableLineModel::DrawLine(int line, int, bool selected, ListBoxHelper::LineSlot& slot)
{
    // Lines of one pass come in order: the search goes on from the last entry found.
    int position = 0;
    ParameterList::Entry* entry = m_Cache >= 0 && line == m_CacheLine + 1
                                      ? m_Table.FindEntry(0, m_Cache, &position)
                                      : m_Table.FindEntry(line, 0, &position);
    CGUIObject* object = slot.Object();
    if (entry == nullptr || object == nullptr)
        return;
    m_Cache = position;
    m_CacheLine = line;

    // An entry that is locked or has no keyboard cannot be edited here, and it gets a text style
    // of its own.
    const bool fixed = entry->IsLocked() || entry->keyboard == ParameterList::NoKeyboard;
    const TextFormatRecord& style = m_Table.GetStyle(fixed);
    const float lineHeight = m_Table.GetStyleLineHeight(fixed);
    const CGUIRect box = object->GetAbsRect();
    const float textTop = box.GetY1() + std::round((box.GetHeight() - lineHeight) / 2);

    uint32_t text = m_Table.ApplyAlpha(style.textColour);
    uint32_t background = m_Table.ApplyAlpha(style.background);
    // Style 1 marks the selection by swapping text and background. With a transparent background
    // there is no colour to swap in, so the text takes its own complement at full alpha:
    // 0xFF102030 becomes 0xFFEFDFCF on a 0xFF102030 background.
    if (m_SelectionStyle == 1 && selected) {
        const uint32_t oldText = text;
        text = Transparent(background) ? (0xFF000000u | (~oldText & 0x00FFFFFFu)) : background;
        background = oldText;
    }
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    if (!Transparent(background))
        Graphics::DrawRectangle(gfx, box, background, 1.0f);

    // Column bounds count from the left edge of the line, so the slot's position is added. A
    // column that is switched off has no width and is skipped below.
    const auto column = [&](int k) {
        const auto [start, end] = m_Table.GetColumn(k);
        return CGUIRect(box.GetX1() + start, box.GetY1(), box.GetX1() + end, box.GetY2());
    };
    if (const CGUIRect r = column(0); r.GetWidth() > 0) {
        const int32_t image = entry->GetImage();
        const auto w = image >= 0 ? static_cast<float>(gfx.GetImgWidth(image)) : 0.0f;
        const auto h = image >= 0 ? static_cast<float>(gfx.GetImgHeight(image)) : 0.0f;
        if (w > 0 && h > 0) {
            // The smaller ratio keeps the image's proportions and fits it in both directions: 64
            // by 32 in a 40 by 40 cell is scaled by 0.625 to 40 by 20 and drawn 10 below the top.
            const float scale = std::min(r.GetWidth() / w, r.GetHeight() / h);
            gfx.BlitImg(image, r.GetX1() + (r.GetWidth() - w * scale) / 2,
                        r.GetY1() + (r.GetHeight() - h * scale) / 2, w * scale, h * scale, true,
                        m_Table.GetAlpha());
        }
    }
    const float inset = TableControl::TextInset;
    if (const CGUIRect r = column(1); r.GetWidth() > 0) {
        const std::string id = Tiller::Utility::Text::ApplyNumberMask(
            static_cast<int>(entry->parameterId), m_Table.GetRecord().numberMask);
        ClippedText(r.GetX1() + inset, textTop, r, id, style.fontId, text);
    }
    if (const CGUIRect r = column(2); r.GetWidth() > 0) {
        const std::string description = entry->GetDescription();
        std::vector<std::string> lines;
        std::size_t from = 0;
        for (std::size_t at; (at = description.find('\n', from)) != std::string::npos;
             from = at + 1)
            lines.push_back(description.substr(from, at - from));
        // The rest after the last line break is a line too, so a description without any break
        // still gives one.
        lines.push_back(description.substr(from));
        // The block is centred on the single line's place.
        float y = textTop - static_cast<float>(lines.size() - 1) * lineHeight / 2;
        // With three lines of height 20 the first starts 20 above textTop, the second on it and
        // the third 20 below.
        for (const std::string& part : lines) {
            ClippedText(r.GetX1() + inset, y, r, part, style.fontId, text);
            y += lineHeight;
        }
    }
    if (const CGUIRect r = column(3); r.GetWidth() > 0 && entry->formatter) {
        // The label position is set in the entry's formatter before the text is asked for, so that
        // it applies to this text.
        if ((m_Table.GetRecord().flags & 0x10) != 0)
            entry->formatter->SetLabelPosition(4);
        ClippedText(r.GetX1() + inset, textTop, r, entry->formatter->GetTextWithLabel(),
                    style.fontId, text);
    }
    if (m_SelectionStyle == 0 && selected) {
        gfx.DrawLine(box.GetX1(), box.GetY1(), box.GetX2(), box.GetY1(), text, 1.0f);
        // One up from the lower edge keeps the line inside its own slot.
        gfx.DrawLine(box.GetX1(), box.GetY2() - 1, box.GetX2(), box.GetY2() - 1, text, 1.0f);
    }
}

TableControl::TableControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                           const ItemHead& head, const TableRecord& record,
                           const std::array<TextFormatRecord, 2>& styles,
                           std::vector<uint16_t> groups, TableEnvironment environment)
    : CompositeControl(parent, host, RectOfHead(head)),
      m_ListId(static_cast<uint16_t>(head.itemNumber)), m_Record(record), m_Styles(styles),
      m_Groups(std::move(groups)), m_Environment(std::move(environment))
{
    // The table takes the touches itself; its line slots pass them on to it.
    SetPassThrough(false);
    // 0xFFFFFFFF stands for no tag. m_SelectedIdTag is then not looked up, and WriteSelectedId
    // does nothing without it.
    if (m_Record.selectedIdTag != 0xFFFFFFFF) {
        if (Tag::ValueManager* pool = Tag::ValueManager::Instance())
            m_SelectedIdTag = pool->Find(m_Record.selectedIdTag);
    }
    auto border =
        CreateAppearanceElement(this, GetAppearanceSettings(), head.appearanceKind, false);
    if (border) {
        // The plain pointer and the frame width are taken before the move, which leaves border
        // empty. DoPostDraw needs the pointer for the separators.
        m_Border = border.get();
        m_BorderWidth = border->GetFrameWidth();
        SetAppearanceElement(std::move(border));
    }
    const float width = GetWidth() - 2 * m_BorderWidth;
    const float height = GetHeight() - 2 * m_BorderWidth;
    // A frame wider than the control gives an empty inner area and not a negative one. A control
    // 300 wide with a frame of 4 has its inner area from 4 to 296.
    m_Inner = CGUIRect(m_BorderWidth, m_BorderWidth, m_BorderWidth + std::max(0.0f, width),
                       m_BorderWidth + std::max(0.0f, height));

    float x = 0;
    int last = -1;
    for (int k = 0; k < 4; ++k) {
        // Flag bits 0 to 3 switch the columns on, and those that are off take no room. Widths 30,
        // 60, 200, 100 with bit 2 clear give 0 to 30, 30 to 90 and 90 to 190.
        if ((m_Record.flags & (1u << k)) == 0)
            continue;
        m_Columns[k] = {x, x + m_Record.widths[k]};
        x += m_Record.widths[k];
        last = k;
    }
    // The last column shown ends at the inner edge whatever its own width says; in an inner width
    // of 292, 90 to 190 becomes 90 to 292.
    if (last >= 0)
        m_Columns[last].second = m_Inner.GetWidth();

    // Screens are also read where nothing draws (tools, tests): no font, no height.
    if (Rnd::GraphicsFacade::IsInstalled())
        for (std::size_t s = 0; s < m_Styles.size(); ++s)
            m_LineHeights[s] = Rnd::GraphicsFacade::Fnt().GetLineHeight(m_Styles[s].fontId);
    // The taller style decides, so both fit: heights 18 and 20 give 22. FillLines takes the extra
    // 2 off again before it multiplies.
    m_AutomaticRowHeight = std::max(m_LineHeights[0], m_LineHeights[1]) + 2;
    const float row = IsAutomaticRowHeight() ? m_AutomaticRowHeight : m_Record.rowHeight;

    m_Lines = std::make_unique<ListBoxHelper>(
        this, m_Environment.history, m_BorderWidth, m_Inner.GetWidth(), m_Inner.GetHeight(), row,
        std::make_unique<TableLineModel>(*this, m_Record.selectionStyle), false);
    // Refresh works on m_Lines, so it has to wait until the helper exists.
    Refresh();
}

TableControl::~TableControl()
{
    // The queued call holds a plain pointer to this table and must not run after it is gone.
    if (m_RefreshPending && m_Environment.calls != nullptr)
        m_Environment.calls->CancelAt(m_RefreshPosition);
    if (ParameterList* list = m_Environment.parameters) {
        list->DetachObservers(*this, m_ListId);
        // The list and its user count are left in place while a transition is reported. If no
        // callback is set, the table counts as not being in one.
        if (!m_Environment.inTransition || !m_Environment.inTransition()) {
            list->RemoveUser(m_ListId);
            list->ClearList(m_ListId, false);
        }
    }
    // The position is saved before the helper is destroyed; OnScreenShownHook restores it.
    m_Lines->SavePosition();
    m_Lines.reset();
}

void TableControl::Attach()
{
    ParameterList* list = m_Environment.parameters;
    if (list == nullptr)
        return;
    list->DefineList(m_ListId);
    // Counted once the list exists: a first table counted before would leave the list to be
    // cleared under a second table of the same id.
    list->AddUser(m_ListId);
    // The flags are set before the rebuild so that it finds them in place. FillLines comes last
    // because it reads the descriptions of the rebuilt entries.
    list->SetListFlags(m_ListId, m_Record.flags);
    list->Rebuild(*this, m_ListId, false);
    list->AttachObservers(*this, m_ListId);
    FillLines();
}

void TableControl::OnListRebuilt()
{
    // After a rebuild the old line number may belong to another entry, so the selection starts at
    // the top and its id is written anew, without opening an editor.
    m_Lines->First();
    SelectLine(false);
    RunValueChangeAction();
}

ParameterList::Entry* TableControl::FindEntry(int line, int from, int* position)
{
    ParameterList* list = m_Environment.parameters;
    if (list == nullptr || line < 0)
        return nullptr;
    const int count = list->GetItemCount(m_ListId);
    for (int p = std::max(0, from); p < count; ++p) {
        ParameterList::Entry* entry = list->GetEntryAt(m_ListId, p);
        if (entry == nullptr || !entry->IsVisible())
            continue;
        if (line-- == 0) {
            if (position != nullptr)
                *position = p + 1;
            return entry;
        }
    }
    return nullptr;
}

ParameterList::Entry* TableControl::GetSelectedEntry()
{
    return FindEntry(m_Lines->GetSelected(), 0, nullptr);
}

void TableControl::FillLines()
{
    if (!IsAutomaticRowHeight())
        return;
    std::size_t most = 0;
    for (int line = 0;; ++line) {
        const ParameterList::Entry* entry = FindEntry(line, 0, nullptr);
        if (entry == nullptr)
            break;
        const std::string text = entry->GetDescription();
        most = std::max<std::size_t>(most, std::count(text.begin(), text.end(), '\n'));
    }
    // One height serves all rows, so the description with the most line breaks sets it: an
    // automatic height of 22 and two breaks give 20 * 3 + 2 = 62.
    m_Lines->SetRowHeight((m_AutomaticRowHeight - 2) * static_cast<float>(most + 1) + 2);
}

void TableControl::Refresh()
{
    // Visibility comes first, since both the row height and the line count depend on which entries
    // are shown.
    if (m_Environment.parameters != nullptr)
        m_Environment.parameters->UpdateVisibility(m_ListId);
    FillLines();
    const int count = m_Lines->GetLineCount();
    if (m_Lines->GetSelected() >= count)
        m_Lines->Select(std::max(0, count - 1));
}

void TableControl::WriteSelectedId(const ParameterList::Entry& entry)
{
    if (m_SelectedIdTag != nullptr)
        m_SelectedIdTag->Set(entry.parameterId);
}

// Opens the editor when selected and previous line are the same, so one click selects a line and
// another on it edits. The id is written in either case; false means there is no entry to select.
bool TableControl::SelectLine(bool openEditor)
{
    ParameterList::Entry* entry = GetSelectedEntry();
    if (entry == nullptr)
        return false;
    if (openEditor && !entry->IsLocked() && entry->keyboard != ParameterList::NoKeyboard &&
        m_Lines->GetSelected() == m_Lines->GetPrevious()) {
        if (VisualizationAbs* visualization = GetServices().visualization)
            visualization->OpenKeyboard(entry->keyboard, this, entry->formatter.get(), 0);
    }
    WriteSelectedId(*entry);
    return true;
}

void TableControl::ShowHelp()
{
    const ParameterList::Entry* entry = GetSelectedEntry();
    // Both a formatter and the index callback are needed, because the help number is looked up
    // from the formatter's value.
    if (entry == nullptr || entry->formatter == nullptr || !m_Environment.tagIndex)
        return;
    const uint16_t index = m_Environment.tagIndex(entry->formatter->GetValue());
    if (index != NoHelp)
        HelpCommandAction(index, 0, this).Execute();
}

void TableControl::Scroll(uint16_t functionId)
{
    switch (functionId) {
    case 3584:
        m_Lines->Previous();
        break;
    case 3585:
        m_Lines->Next();
        break;
    case 3586:
        m_Lines->PageUp();
        break;
    case 3587:
        m_Lines->PageDown();
        break;
    case 3588:
        m_Lines->First();
        break;
    case 3589:
        m_Lines->Last();
        break;
    default:
        // An unknown function leaves before SelectLine, so the id tag is not written again.
        return;
    }
    SelectLine(false);
}

void TableControl::OnValueChanged(DataModel::DataAbs* changed)
{
    ParameterList* list = m_Environment.parameters;
    Tag::ValueManager* pool = Tag::ValueManager::Instance();
    const auto [known, tagId] =
        pool != nullptr ? pool->GetTagId(changed) : std::pair<bool, uint32_t>{false, 0};
    // A value that the tag pool does not know cannot be matched to an entry and goes straight to
    // the base class.
    if (list != nullptr && known) {
        bool shown = false;
        for (int line = m_Lines->GetTop(); line <= m_Lines->LastVisibleLine() && !shown; ++line) {
            const ParameterList::Entry* entry = FindEntry(line, 0, nullptr);
            shown = entry != nullptr && (entry->UsesValueTag(tagId) || entry->UsesLockTag(tagId));
        }
        // A hide tag matters even if its entry is off screen, as it can change which lines exist.
        // The flag stays set until RunRefresh, so a later change does not lose it.
        if (!m_VisibilityChanged && list->HasHideTag(m_ListId, tagId))
            m_VisibilityChanged = true;
        // One waiting refresh covers the changes that arrive in the meantime.
        if ((shown || m_VisibilityChanged) && !m_RefreshPending) {
            const int position = m_Environment.calls != nullptr
                                     ? m_Environment.calls->Post(RefreshHandler, this, 0)
                                     : Tiller::Utility::DeferredCallQueue::Cancelled;
            if (position >= 0) {
                m_RefreshPosition = position;
                m_RefreshPending = true;
            } else {
                // Without a queue that takes the call the refresh cannot wait.
                RunRefresh();
            }
        }
    }
    ControlBase::OnValueChanged(changed);
}

void TableControl::RunDeferredRefresh(void* table, int)
{
    static_cast<TableControl*>(table)->RunRefresh();
}

void TableControl::RunRefresh()
{
    // Entries are filtered again just when a hide tag changed. Otherwise updating the selected id
    // and running the action is enough.
    if (m_VisibilityChanged)
        Refresh();
    SelectLine(false);
    RunValueChangeAction();
    m_VisibilityChanged = false;
    // With the flag down the destructor no longer tries to cancel this call, and the next change
    // can post a new one.
    m_RefreshPending = false;
    m_RefreshPosition = -1;
}

void TableControl::OnScreenShownHook()
{
    m_Lines->RestorePosition(-1);
    // The restored line may differ from the one selected at construction, so its id is written
    // again.
    if (const ParameterList::Entry* entry = GetSelectedEntry())
        WriteSelectedId(*entry);
}

bool TableControl::DoDraw()
{
    if (!IsVisible())
        return false;
    const CGUIRect area = GetAbsRect();
    const CGUIRect inner(area.GetX1() + m_Inner.GetX1(), area.GetY1() + m_Inner.GetY1(),
                         area.GetX1() + m_Inner.GetX2(), area.GetY1() + m_Inner.GetY2());
    const uint32_t background = ApplyAlpha(m_Record.background);
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    if (!Transparent(background))
        Graphics::DrawRectangle(gfx, inner, background, 1.0f);
    // Lines that peek out below stay inside the table.
    CGUIRect previous;
    gfx.GetCliprect(previous);
    // Intersecting keeps the lines within whatever clip the surroundings had already set.
    gfx.SetCliprect(inner.Intersection(previous));
    m_Lines->Draw();
    gfx.SetCliprect(previous);
    return Draw();
}

bool TableControl::DoPostDraw()
{
    if (m_Border != nullptr && IsVisible()) {
        const float left = GetAbsXPos() + m_Inner.GetX1();
        const float top = GetAbsYPos() + m_Inner.GetY1();
        int last = -1;
        // Separators go after each shown column but the last, so that one is found first. With
        // columns 0, 1 and 3 shown they follow 0 and 1; with none shown, last stays -1 and nothing
        // is drawn.
        for (int k = 0; k < 4; ++k)
            if (m_Columns[k].second > m_Columns[k].first)
                last = k;
        for (int k = 0; k < last; ++k)
            if (m_Columns[k].second > m_Columns[k].first)
                m_Border->DrawVerticalSeparator(left + m_Columns[k].second, top,
                                                top + m_Inner.GetHeight());
    }
    return CompositeControl::DoPostDraw();
}

bool TableControl::DoDrag(float dx, float dy, float x, float y)
{
    // If dragging is switched off, the helper never sees the movement and the drag is reported as
    // not handled.
    return m_Record.dragScrolls && m_Lines->DoDrag(dx, dy, x, y);
}

bool TableControl::DoClick(float x, float y)
{
    if (!m_Lines->DoRelease(x, y))
        return false;
    // A click below the lines selects nothing and clears the previous line.
    if (m_Lines->GetPrevious() != -1)
        SelectLine(true);
    return true;
}

} // namespace Controls
