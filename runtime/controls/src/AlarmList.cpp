/*
 * Shows the alarm service's records as a table with a cursor, either the current alarms or one of
 * two history views. The constructor measures the fonts, computes one cell layout for the rows and
 * hands a line model to the list box helper, which calls back to draw each line. While attached,
 * the list is the service's window: the service's calls change the rows, EndUpdate marks the
 * change, and the next drawing settles the cursor. Mode changes clear and refill the rows through
 * Rebuild. Cursor moves write the alarm's number to a tag and remember the alarm for auto scroll.
 */
#include <controls/AlarmList.h>

#include <controls/AppearanceElement.h>
#include <controls/ControlServices.h>

#include <alarms/ServiceAbs.h>
#include <render/GraphicsFacade.h>
#include <services/DateTime.h>
#include <services/SystemMessages.h>
#include <services/TextHelpers.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <kit/GUICommand.h>

#include <algorithm>
#include <cstring>

namespace Controls {

namespace {

// Asks a mode setter for the opposite of the present mode; 0 switches off and other values switch
// on.
constexpr uint16_t Toggle = 0xFFFF;
constexpr float Pad = AlarmListLayout::Padding;

// Reads low byte first, one byte at a time, so neither the alignment of the data nor the byte
// order of the machine matters.
uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened before its shift: a top byte of 0x80 or more shifted by 24 as a plain
    // int would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A colour whose top byte is 0 counts as having no alpha. DrawRow takes such a format background
// as not given and uses the list's own.
bool HasAlpha(uint32_t colour)
{
    return colour > 0xFFFFFFu;
}

// The separator's thickness follows the frame kind: none for 2, double for 3, single for the rest.
float SeparatorOf(uint8_t frameKind)
{
    return frameKind == 2 ? 0.0f : frameKind == 3 ? 2.0f : 1.0f;
}

bool ColumnShown(const AlarmListRecord& record, uint8_t kind)
{
    switch (kind) {
    case AlarmListRecord::Time:
        return record.Has(AlarmListRecord::TimeColumn);
    case AlarmListRecord::State:
        return record.Has(AlarmListRecord::StateColumn);
    case AlarmListRecord::Number:
        return record.Has(AlarmListRecord::NumberColumn);
    default:
        return record.Has(AlarmListRecord::TextColumn);
    }
}

// The text column has no measured width, its width being what the others leave; callers must
// handle Text before asking here, or they get the number width.
float ColumnWidth(const AlarmListMetrics& metrics, uint8_t kind)
{
    switch (kind) {
    case AlarmListRecord::Time:
        return metrics.timeWidth;
    case AlarmListRecord::State:
        return metrics.stateWidth;
    default:
        return metrics.numberWidth;
    }
}

} // namespace

AlarmScreenCommand::AlarmScreenCommand(AlarmListHostAbs& host, uint16_t screen,
                                       const Alarm::Alarm& alarm, bool help)
    : m_Host(host), m_Screen(screen), m_Alarm(alarm), m_Help(help)
{}

void AlarmScreenCommand::Do()
{
    if (m_Help)
        m_Host.OpenAlarmHelp(m_Screen, m_Alarm);
    else
        m_Host.OpenAlarmScreen(m_Screen, m_Alarm);
}

// Unpacks the record from fixed offsets. The span's size is part of its type, so no offset needs a
// length check here. The 24-byte format blocks start at 16, and four of them end at 112, where the
// filter bits begin.
AlarmListRecord AlarmListRecord::Parse(std::span<const uint8_t, Size> bytes)
{
    const uint8_t* b = bytes.data();
    AlarmListRecord record;
    record.patternTextId = Get16(b);
    record.flags = b[4];
    record.selectionStyle = b[5];
    record.numberTag = static_cast<int32_t>(Get32(b + 8));
    record.background = Get32(b + 12);
    for (std::size_t i = 0; i < record.formats.size(); ++i)
        std::memcpy(record.formats[i].data(), b + 16 + 24 * i, 24);
    record.filterBits = Get16(b + 112);
    record.lineHeight = b[114];
    record.linesPerAlarm = b[115];
    std::memcpy(record.columnOrder.data(), b + 116, 4);
    std::memcpy(record.groups.data(), b + 120, 3);
    const char* mask = reinterpret_cast<const char*>(b + 124);
    // The mask may fill all 20 bytes without a terminator, so its length is searched within that
    // bound.
    record.numberMask.assign(mask, strnlen(mask, 20));
    return record;
}

// Places the columns of one row, relative to the row's corner. The result is shared by all rows,
// so nothing in it may depend on a single alarm.
AlarmListLayout AlarmListLayout::Compute(const AlarmListRecord& record,
                                         const AlarmListMetrics& metrics, float innerWidth,
                                         float separatorWidth, bool& textFits)
{
    AlarmListLayout layout;
    const uint32_t lines = std::max<uint32_t>(record.linesPerAlarm, 1);
    bool others = false;
    float otherWidths = 0;
    int shown = 0;
    for (uint8_t kind : {AlarmListRecord::Time, AlarmListRecord::State, AlarmListRecord::Number}) {
        if (ColumnShown(record, kind)) {
            others = true;
            otherWidths += ColumnWidth(metrics, kind);
            ++shown;
        }
    }
    const bool textWanted = record.Has(AlarmListRecord::TextColumn);
    if (textWanted)
        ++shown;
    // On one line the text shares the row with the other columns. With four columns, a separator
    // of 1 and other widths of 140, required is 8 Pad + 4 + 140, and the text gets the rest. With
    // several lines the text has lines of its own and needs just its side padding.
    const float required =
        lines <= 1 && others ? (2 * Pad + separatorWidth) * shown + otherWidths : 2 * Pad;
    layout.textWidth = innerWidth - required;
    // A text column that is not wanted counts as fitting, so the caller reports no error for it.
    // One that does not fit is dropped while the other columns stay.
    textFits = !textWanted || innerWidth >= required;
    layout.textColumn = textWanted && textFits;

    // A record height of 0 or 255 means automatic: a character height of 16 gives 18 for a single
    // line and 16 per line otherwise.
    const float automatic = metrics.charHeight + (lines <= 1 ? 2.0f : 0.0f);
    const bool given = record.lineHeight != 0 && record.lineHeight != 255;
    layout.lineHeight = given ? record.lineHeight : automatic;
    // Three lines of 20 with a separator of 1 make a row of 61; a single-line row has no separator
    // height.
    layout.rowHeight =
        layout.lineHeight * static_cast<float>(lines) + (lines >= 2 ? separatorWidth : 0.0f);
    // The line list divides by the row height.
    if (layout.rowHeight < 1)
        layout.rowHeight = 1;

    // The offset moves a cell down within its line. A given height of 30 with characters of 16
    // centres them at 7; 255 takes a whole tenth of the automatic height instead, so 40 gives 4.
    float offset = 0;
    if (record.lineHeight == 255)
        offset = static_cast<float>(static_cast<int>(automatic) / 10);
    else if (given)
        offset = (layout.lineHeight - metrics.charHeight) / 2;
    else
        offset = (automatic - metrics.charHeight) / 2;

    float x = Pad;
    for (uint8_t kind : record.columnOrder) {
        // The first byte above Text ends the column order, so the entries after it are not looked
        // at.
        if (kind > AlarmListRecord::Text)
            break;
        if (kind != AlarmListRecord::Text) {
            // A hidden column does not advance x, so the next one closes up without a gap.
            if (!ColumnShown(record, kind))
                continue;
            const float width = ColumnWidth(metrics, kind);
            layout.cells.push_back({kind, x, offset, width, metrics.charHeight});
            x += 2 * Pad + width;
            continue;
        }
        if (!layout.textColumn)
            continue;
        Cell cell{kind, x, offset, layout.textWidth, metrics.charHeight};
        // The text starts at the left below the line of the other columns: with 3 lines of 20 it
        // gets y 20 and height 40. Without other columns it takes the whole 60 from the top.
        if (lines >= 2) {
            cell.x = Pad;
            cell.y = others ? layout.lineHeight : 0.0f;
            cell.height = layout.lineHeight * static_cast<float>(others ? lines - 1 : lines);
        }
        layout.cells.push_back(cell);
        x += 2 * Pad + layout.textWidth;
    }
    return layout;
}

// The rows as the line list sees them.
class AlarmList::Lines final : public ListBoxHelper::LineModel
{
public:
    explicit Lines(AlarmList& list) : m_List(list) {}
    void DrawLine(int line, int, bool selected, ListBoxHelper::LineSlot& slot) override
    {
        m_List.DrawRow(line, selected, slot);
    }
    int GetLineCount() const override { return static_cast<int>(m_List.m_Rows.GetCount()); }

private:
    AlarmList& m_List;
};

// The steps build on each other: the frame gives the inner size, the fonts give the metrics, both
// give the layout, and the line helper needs the row height from it.
AlarmList::AlarmList(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                     const AlarmListRecord& record, std::vector<uint32_t> idFilter,
                     const std::array<TextFormatRecord, 4>& formats, Alarm::ServiceAbs* service,
                     AlarmListHostAbs& listHost, AlarmRows::Reserve reserve)
    : CompositeControl(parent, host, RectOfHead(head)), m_Service(service), m_ListHost(listHost),
      m_Record(record), m_Filter(std::move(idFilter)), m_Formats(formats),
      m_Rows(listHost.GetAlarmCapacity(), std::move(reserve))
{
    ApplyItemHead(head);
    // A negative tag number means that no tag receives the alarm number.
    if (record.numberTag >= 0)
        m_NumberTag = Tag::ValueManager::Instance()->Find(static_cast<uint32_t>(record.numberTag));
    m_Pattern = listHost.GetProjectText(record.patternTextId);

    auto frame = CreateAppearanceElement(this, GetAppearanceSettings(), head.appearanceKind, false);
    m_FrameWidth = frame->GetFrameWidth();
    SetAppearanceElement(std::move(frame));
    m_Separator = SeparatorOf(head.appearanceKind);
    m_Background = HasAlpha(record.background) ? ApplyAlpha(record.background) : record.background;

    const CGUIRect rect = GetAbsRect();
    const float innerWidth = rect.GetWidth() - 2 * m_FrameWidth;
    const float innerHeight = rect.GetHeight() - 2 * m_FrameWidth;

    // The mask applied to 0 gives a sample number whose width stands for the number column.
    const std::string digits = Tiller::Utility::Text::ApplyNumberMask(0, record.numberMask);
    // Takes the largest size over all formats, because the columns must line up between rows drawn
    // in different formats. The width of "0" has to be used for the state column before the later
    // measurements overwrite it.
    for (const TextFormatRecord& format : m_Formats) {
        float width = 0, height = 0;
        listHost.MeasureText(format.fontId, "0", width, height);
        m_Metrics.charHeight = std::max(m_Metrics.charHeight, height);
        if (record.Has(AlarmListRecord::StateColumn))
            m_Metrics.stateWidth = std::max(m_Metrics.stateWidth, width);
        if (record.Has(AlarmListRecord::NumberColumn)) {
            listHost.MeasureText(format.fontId, digits, width, height);
            m_Metrics.numberWidth = std::max(m_Metrics.numberWidth, width);
        }
        if (record.Has(AlarmListRecord::TimeColumn)) {
            listHost.MeasureText(format.fontId, m_Pattern, width, height);
            m_Metrics.timeWidth = std::max(m_Metrics.timeWidth, width);
        }
    }
    bool textFits = true;
    m_Layout = AlarmListLayout::Compute(record, m_Metrics, innerWidth, m_Separator, textFits);
    if (!textFits)
        SystemMessage::PostError("No space for error text column available");

    m_Lines = std::make_unique<ListBoxHelper>(this, listHost.GetScreenHistory(), m_FrameWidth,
                                              innerWidth, innerHeight, m_Layout.rowHeight,
                                              std::make_unique<Lines>(*this), false);
}

AlarmList::~AlarmList()
{
    // The service must not keep a pointer to a list that is gone.
    Detach();
}

// Rows are grouped by priority just in the current view; both histories keep the ungrouped order.
// Insertions and removals must pass the same answer, which is why the rows are rebuilt when it
// changes.
bool AlarmList::Grouped() const
{
    return m_ListHost.GetPriorityOrder() && !m_History && !m_SystemHistory;
}

bool AlarmList::IsVisible() const
{
    return CGUIObject::IsVisible();
}

void AlarmList::NoteRecord(Alarm::Alarm& record)
{
    // Classes above 2 share the last of the three group entries, which also keeps the index in
    // range.
    const uint8_t alarmClass = std::min<uint8_t>(record.GetClass(), 2);
    record.SetColourClass(m_Record.groups[alarmClass]);
}

// System alarms belong to the system history alone, and that view takes nothing else; other alarms
// go by the id filter.
bool AlarmList::Takes(const Alarm::Alarm& record) const
{
    if (record.IsSystemAlarm())
        return m_SystemHistory;
    if (m_SystemHistory)
        return false;
    return TakesId(record.GetId());
}

bool AlarmList::TakesId(uint16_t id) const
{
    if (m_Record.Has(AlarmListRecord::AllIds))
        return true;
    // The filter ends with the words the record holds: an id past them is not shown.
    const std::size_t word = id / 32u;
    // One bit per id, 32 to a word: id 70 is bit 6 of word 2.
    return word < m_Filter.size() && (m_Filter[word] & (1u << (id % 32u))) != 0;
}

void AlarmList::RemoveRecord(const Alarm::Alarm& record)
{
    m_Rows.RemoveInGroup(record, Grouped());
}

void AlarmList::RemoveCurrent(const Alarm::Alarm& record, bool gone)
{
    const auto removed = m_Rows.RemoveLast(record.GetId());
    // The dialog is closed just when a row was really removed, the alarm is gone and the host's
    // setting asks for it.
    if (removed && gone && m_ListHost.GetCloseAlarmDialogs())
        m_ListHost.CloseAlarmDialog(*removed);
}

void AlarmList::EndUpdate(bool changed)
{
    if (!changed)
        return;
    // The cursor is not moved here: DoDraw reselects once, however many updates came before it.
    m_Changed = true;
    RunValueChangeAction();
}

void AlarmList::Clear()
{
    // The cursor goes back to the first line while the rows still exist.
    m_Lines->First();
    m_Rows.Clear();
}

void AlarmList::InsertNew(const Alarm::Alarm& record)
{
    m_Rows.Append(record, Grouped());
}

void AlarmList::Append(const Alarm::Alarm& record)
{
    m_Rows.Append(record, Grouped());
}

void AlarmList::InsertOnRefresh(const Alarm::Alarm& record)
{
    // Passing false keeps the remembered alarm, which rows arriving one by one during a refresh
    // would otherwise replace before its own row is back.
    if (m_Rows.Insert(record, Grouped()))
        Reselect(false);
}

const Alarm::Alarm* AlarmList::AlarmOnLine(int line) const
{
    const auto count = static_cast<int>(m_Rows.GetCount());
    if (line < 0 || line >= count)
        return nullptr;
    const bool newestFirst = m_Record.Has(AlarmListRecord::NewestFirst);
    return m_Rows.GetAt(static_cast<std::size_t>(newestFirst ? count - 1 - line : line));
}

const Alarm::Alarm* AlarmList::CursorAlarm() const
{
    return AlarmOnLine(m_Lines->GetSelected());
}

// Writes the cursor alarm's number to the tag. The alarm is remembered just under auto scroll,
// since Reselect looks for it in that mode alone.
void AlarmList::Publish(bool remember)
{
    const Alarm::Alarm* alarm = CursorAlarm();
    if (alarm == nullptr)
        return;
    if (m_NumberTag != nullptr)
        m_NumberTag->Set(static_cast<uint32_t>(alarm->GetNumber()));
    if (remember && m_AutoScroll)
        m_Remembered = {alarm->GetTime(), alarm->GetId(), alarm->GetStateFlags()};
}

// Puts the cursor back after the rows changed. Under auto scroll it looks for the remembered alarm
// and falls back to the last line; with nothing remembered (time 0) the cursor stays. Without auto
// scroll it goes to the newest end.
void AlarmList::Reselect(bool remember)
{
    const int count = static_cast<int>(m_Rows.GetCount());
    if (m_AutoScroll) {
        if (count != 0 && m_Remembered.time != 0) {
            bool found = false;
            for (int line = 0; line < count && !found; ++line) {
                const Alarm::Alarm* alarm = AlarmOnLine(line);
                // The state is part of the match, so an alarm whose state has changed since is not
                // taken for the remembered one. The pointer needs no null check because line stays
                // below count.
                if (alarm->GetTime() == m_Remembered.time && alarm->GetId() == m_Remembered.id &&
                    alarm->GetStateFlags() == m_Remembered.state) {
                    m_Lines->Select(line);
                    found = true;
                }
            }
            if (!found) {
                m_Lines->Select(count - 1);
                Publish(remember);
            }
        }
    } else if (count != 0) {
        m_Lines->Select(m_Record.Has(AlarmListRecord::NewestFirst) ? 0 : count - 1);
        Publish(remember);
    }
    m_Changed = false;
}

// Shared by the six moves below: a hidden list ignores them, and a visible one publishes the alarm
// the cursor lands on.
void AlarmList::MoveCursor(bool (ListBoxHelper::*move)())
{
    if (!IsVisible())
        return;
    ((*m_Lines).*move)();
    Publish(true);
}

void AlarmList::FirstLine()
{
    MoveCursor(&ListBoxHelper::First);
}

void AlarmList::LastLine()
{
    MoveCursor(&ListBoxHelper::Last);
}

void AlarmList::PrevLine()
{
    MoveCursor(&ListBoxHelper::Previous);
}

void AlarmList::NextLine()
{
    MoveCursor(&ListBoxHelper::Next);
}

void AlarmList::PrevPage()
{
    MoveCursor(&ListBoxHelper::PageUp);
}

void AlarmList::NextPage()
{
    MoveCursor(&ListBoxHelper::PageDown);
}

void AlarmList::ConfirmAct(bool filtered)
{
    if (m_Service != nullptr)
        m_Service->ConfirmAll(filtered);
    Reselect(true);
}

// Confirms the alarm under the cursor. An empty list stays silent, while a history view, a missing
// service or an alarm that cannot be confirmed gives the beep.
void AlarmList::Confirm()
{
    if (m_Rows.IsEmpty())
        return;
    const Alarm::Alarm* alarm = CursorAlarm();
    if (alarm == nullptr)
        return;
    if (!ShowsHistoryView() && m_Service != nullptr && m_Service->IsConfirmable(*alarm)) {
        // The service may change the rows through this window while confirming, which could leave
        // the pointer into them dangling; the copy outlives that.
        const Alarm::Alarm copy = *alarm;
        m_Service->Confirm(copy);
        Reselect(true);
        return;
    }
    m_ListHost.Beep(500, 100);
}

void AlarmList::SetPriorityOrder(uint8_t value)
{
    // The 8-bit form spells toggle as 0xFF, which would otherwise count as plain "on" in the
    // 16-bit form.
    SetPriorityOrderValue(value == 0xFF ? Toggle : value);
}

void AlarmList::SetPriorityOrderValue(uint16_t value)
{
    const bool current = m_ListHost.GetPriorityOrder();
    const bool wanted = value == Toggle ? !current : value != 0;
    if (wanted == current)
        return;
    // Stored before the rebuild, because Grouped asks the host for the order while the rows are
    // filled.
    m_ListHost.StorePriorityOrder(wanted);
    Rebuild();
}

void AlarmList::ShowHistory(bool system, bool show)
{
    ShowHistoryValue(system, show ? 1 : 0);
}

// The two histories exclude each other, and a request for one always ends the other. With the
// plain history shown, switching the system history off therefore also leads back to the current
// alarms.
void AlarmList::ShowHistoryValue(bool system, uint16_t value)
{
    const bool current = system ? m_SystemHistory : m_History;
    const bool wanted = value == Toggle ? !current : value != 0;
    bool history = m_History;
    bool systemHistory = m_SystemHistory;
    if (system) {
        systemHistory = wanted;
        history = false;
    } else {
        history = wanted;
        systemHistory = false;
    }
    if (history == m_History && systemHistory == m_SystemHistory)
        return;
    // The modes are set first, since Rebuild chooses its source by them.
    ShowModes(history, systemHistory);
    Rebuild();
}

void AlarmList::ShowModes(bool history, bool system)
{
    m_History = history;
    m_SystemHistory = system;
    m_ListHost.WriteHistoryValues(m_History, m_SystemHistory);
}

void AlarmList::SetAutoScroll(bool on)
{
    m_AutoScroll = on;
    m_ListHost.WriteAutoScrollValue(on);
}

// Clears the history of the ids this list shows. The mask stays empty when the list takes all ids;
// otherwise it has one bit per alarm, so 20 alarms need 3 bytes and id 10 is bit 2 of byte 1.
void AlarmList::ClearHistory()
{
    if (m_Service == nullptr || m_Service->GetCount() == 0)
        return;
    std::vector<uint8_t> mask;
    if (!m_Record.Has(AlarmListRecord::AllIds)) {
        const uint32_t count = m_ListHost.GetAlarmCount();
        mask.assign((count + 7) / 8, 0);
        // The second bound keeps the 16-bit cast from wrapping round to ids already handled.
        for (uint32_t id = 0; id < count && id <= 0xFFFF; ++id)
            if (TakesId(static_cast<uint16_t>(id)))
                mask[id / 8] = static_cast<uint8_t>(mask[id / 8] | (1u << (id % 8)));
    }
    m_Service->ClearHistoryInMask(mask);
    m_ListHost.LogClearHistoryInMask();
    m_Service->Refresh();
}

void AlarmList::Help()
{
    const Alarm::Alarm* alarm = CursorAlarm();
    if (alarm == nullptr || !IsVisible())
        return;
    const uint16_t screen = m_ListHost.GetHelpScreenId(*alarm);
    // Opening the screen is queued as a command with the alarm's data, rather than done inside
    // this call.
    if (screen != NoScreen)
        CGUICommandHandler::Instance().AddCommand(
            std::make_shared<AlarmScreenCommand>(m_ListHost, screen, *alarm, true));
}

// Unlike Help, this also works while the list is hidden, and the caller names the screen.
void AlarmList::Extend(uint16_t screenId)
{
    const Alarm::Alarm* alarm = CursorAlarm();
    if (alarm == nullptr || screenId == NoScreen)
        return;
    CGUICommandHandler::Instance().AddCommand(
        std::make_shared<AlarmScreenCommand>(m_ListHost, screenId, *alarm, false));
}

// The window is registered before the rebuild, because the service's refresh delivers the current
// alarms through it. A repeated call does not register again but still writes the modes and
// refills the rows.
void AlarmList::Attach()
{
    if (m_Service != nullptr && !m_Attached) {
        m_Service->SetWindow(this);
        m_Attached = true;
    }
    m_ListHost.WriteHistoryValues(m_History, m_SystemHistory);
    m_ListHost.WriteAutoScrollValue(m_AutoScroll);
    Rebuild();
}

// May be called repeatedly: hiding the screen and the destructor both come here. The rows stay as
// they are.
void AlarmList::Detach()
{
    if (m_Service != nullptr && m_Attached) {
        m_Service->ResetWindow(this);
        m_Attached = false;
    }
}

// Refills the rows for the present mode. Histories are read straight from the service's records,
// whereas current alarms are requested with Refresh. The value-change action runs on every path,
// also when nothing is left to show.
void AlarmList::Rebuild()
{
    Clear();
    if (m_Service == nullptr || m_Service->GetCount() == 0) {
        RunValueChangeAction();
        return;
    }
    if (ShowsHistoryView()) {
        for (auto it = m_Service->Begin(); it != m_Service->End(); ++it) {
            // Works on a copy, because NoteRecord writes the colour class into it.
            Alarm::Alarm record = *it;
            if (m_SystemHistory) {
                if (!record.IsSystemAlarm())
                    continue;
            } else if (record.IsSystemAlarm() || !record.IsPersistent() || !Takes(record)) {
                continue;
            }
            NoteRecord(record);
            Append(record);
        }
        Reselect(false);
    } else {
        m_Service->Refresh();
    }
    RunValueChangeAction();
}

void AlarmList::RestoreListPosition()
{
    m_Lines->RestorePosition(-1);
}

void AlarmList::SaveListPosition()
{
    m_Lines->SavePosition();
}

void AlarmList::OnScreenShownHook()
{
    // The rows must be filled before the saved position is restored, as it refers to lines that
    // exist only then.
    Attach();
    RestoreListPosition();
}

void AlarmList::OnScreenHiddenHook()
{
    Detach();
    SaveListPosition();
}

void AlarmList::Refresh()
{
    // Runs just the value-change action; the rows are not read again.
    if (IsVisible())
        RunValueChangeAction();
}

uint8_t AlarmList::FormatIndexOf(const Alarm::Alarm& alarm) const
{
    // This state wins over the alarm's class. Classes 1 and 2 map to formats 3 and 2, not to their
    // own numbers, and all others use format 0.
    if (alarm.IsStateX())
        return 1;
    switch (alarm.GetClass()) {
    case 1:
        return 3;
    case 2:
        return 2;
    default:
        return 0;
    }
}

std::string AlarmList::CellText(const Alarm::Alarm& alarm, uint8_t kind) const
{
    switch (kind) {
    case AlarmListRecord::Time:
        return Tiller::Utility::DateTime(alarm.GetTime()).Format(m_Pattern);
    case AlarmListRecord::State:
        return alarm.GetStateString();
    case AlarmListRecord::Number:
        return Tiller::Utility::Text::ApplyNumberMask(static_cast<int>(alarm.GetNumber()),
                                                      m_Record.numberMask);
    default:
        // The text of a system alarm comes from the host, so it is available even without a
        // service; other alarms then show an empty text.
        if (alarm.IsSystemAlarm())
            return m_ListHost.GetSystemMessageText(alarm.GetDefinitionRef());
        return m_Service != nullptr ? m_Service->GetText(alarm) : std::string();
    }
}

void AlarmList::DrawRow(int line, bool selected, ListBoxHelper::LineSlot& slot)
{
    const Alarm::Alarm* alarm = AlarmOnLine(line);
    CGUIObject* object = slot.Object();
    if (alarm == nullptr || object == nullptr)
        return;
    const TextFormatRecord& format = m_Formats[FormatIndexOf(*alarm)];
    uint32_t text = ApplyAlpha(format.textColour);
    // The list's background has had its alpha applied in the constructor and must not get it a
    // second time.
    uint32_t background =
        HasAlpha(format.background) ? ApplyAlpha(format.background) : m_Background;
    // Style 1 shows the selection by swapping the colours. If the background has no alpha to serve
    // as a text colour, the text's complement is used: 0xFF112233 becomes 0xFFEEDDCC.
    if (selected && m_Record.selectionStyle == 1) {
        const uint32_t swappedText =
            HasAlpha(background) ? background : (0xFF000000u | (~text & 0xFFFFFFu));
        background = text;
        text = swappedText;
    }
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    auto& fnt = Rnd::GraphicsFacade::Fnt();
    const CGUIRect row = object->GetAbsRect();
    Graphics::DrawRectangle(gfx, row, background, 1.0f);

    const uint32_t lines = std::max<uint32_t>(m_Record.linesPerAlarm, 1);
    float raise = 0;
    {
        float width = 0, height = 0;
        m_ListHost.MeasureText(m_Formats[0].fontId, "0", width, height);
        // Half the digit height of the first format, whatever format the row has; single-line
        // cells are drawn higher by this amount.
        raise = height / 2;
    }
    for (std::size_t i = 0; i < m_Layout.cells.size(); ++i) {
        const auto& cell = m_Layout.cells[i];
        std::string value = CellText(*alarm, cell.kind);
        // A single-line row shows the text up to its first line break; without one the search
        // gives npos and the whole text stays.
        if (cell.kind == AlarmListRecord::Text && lines <= 1)
            value = value.substr(0, value.find_first_of("\r\n"));
        const float x = row.GetX1() + cell.x;
        const float y = row.GetY1() + cell.y;
        if (cell.kind == AlarmListRecord::Text && lines > 1) {
            // The text object is made at the slot's first need and then reused for whatever alarm
            // the slot shows, so all its properties are set again at every drawing.
            if (!slot.text)
                slot.text = std::make_unique<TextObject>(object, "", 0, 0, 0, false);
            slot.text->SetAlignment((format.alignment >> 0) & 0x03, (format.alignment >> 2) & 0x03);
            slot.text->SetWordWrap(true);
            slot.text->SetText(value);
            slot.text->SetTextColors({text, text, text, text});
            slot.text->SetFont(static_cast<FontResource_t>(format.fontId));
            slot.text->SetRelXPos(cell.x);
            slot.text->SetRelYPos(cell.y);
            slot.text->SetWidthUnlessC8(cell.width);
            slot.text->SetHeightUnlessC8(cell.height);
            slot.text->Draw();
        } else {
            fnt.Text(x, y - raise, value, static_cast<FontResource_t>(format.fontId), text);
        }
        // Rows of several lines draw their own separators, with none after the last cell. For
        // single-line rows DoPostDraw draws them over the full height of the list.
        if (lines > 1 && m_Separator > 0 && i + 1 < m_Layout.cells.size())
            gfx.DrawLine(x + cell.width + Pad, row.GetY1(), x + cell.width + Pad, row.GetY2(), text,
                         m_Separator);
    }
    if (lines > 1 && m_Separator > 0)
        gfx.DrawLine(row.GetX1(), row.GetY2(), row.GetX2(), row.GetY2(), text, m_Separator);
    // Style 0 marks the selection with lines: a full frame around a row of several lines, and just
    // the top and bottom edges of a single-line row.
    if (selected && m_Record.selectionStyle == 0) {
        if (lines > 1) {
            gfx.DrawRect(row.GetX1(), row.GetY1(), row.GetX2(), row.GetY2(), text, 2.0f);
        } else {
            gfx.DrawLine(row.GetX1(), row.GetY1(), row.GetX2(), row.GetY1(), text, 1.0f);
            gfx.DrawLine(row.GetX1(), row.GetY2(), row.GetX2(), row.GetY2(), text, 1.0f);
        }
    }
}

bool AlarmList::DoDraw()
{
    if (!IsVisible())
        return true;
    // A disabled list with an active colour rule takes the rule's colour as its background instead
    // of its own.
    const bool ruled = IsDisabled() && IsColourRuleActive();
    Graphics::DrawRectangle(Rnd::GraphicsFacade::Gfx(), GetAbsRect(),
                            ruled ? ApplyAlpha(GetRuleParameter()) : m_Background, 1.0f);
    m_Lines->Draw();
    // Settles the changes noted by EndUpdate; Reselect clears the mark, so later drawings leave
    // the cursor alone until the next change.
    if (m_Changed)
        Reselect(true);
    return Draw();
}

bool AlarmList::DoPostDraw()
{
    const uint32_t lines = std::max<uint32_t>(m_Record.linesPerAlarm, 1);
    auto* frame = dynamic_cast<AppearanceElement*>(GetAppearanceElement());
    if (lines <= 1 && m_Layout.cells.size() >= 2 && frame != nullptr) {
        const CGUIRect rect = GetAbsRect();
        for (std::size_t i = 0; i + 1 < m_Layout.cells.size(); ++i) {
            const auto& cell = m_Layout.cells[i];
            // Neighbouring cells lie 2 Pad apart, so one Pad past the cell's right edge is the
            // middle of the gap.
            frame->DrawVerticalSeparator(rect.GetX1() + m_FrameWidth + cell.x + cell.width + Pad,
                                         rect.GetY1() + m_FrameWidth, rect.GetY2() - m_FrameWidth);
        }
    }
    return CompositeControl::DoPostDraw();
}

bool AlarmList::DoClick(float x, float y)
{
    const bool handled = m_Lines->DoClick(x, y);
    // The click may have moved the cursor, so the alarm now under it is published whether or not
    // the helper handled the click.
    Publish(true);
    return handled;
}

bool AlarmList::DoButtonDown(float x, float y)
{
    return m_Lines->DoButtonDown(x, y);
}

bool AlarmList::DoButtonUp(float x, float y)
{
    return m_Lines->DoButtonUp(x, y);
}

bool AlarmList::DoDrag(float dx, float dy, float x, float y)
{
    // Without the drag option the drag is reported as not handled and the lines stay put.
    if (!m_Record.Has(AlarmListRecord::DragScroll))
        return false;
    return m_Lines->DoDrag(dx, dy, x, y);
}

} // namespace Controls
