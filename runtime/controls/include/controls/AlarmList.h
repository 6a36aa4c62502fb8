// The alarm list (item type 1009): the current alarms, the alarm history or the history of
// system alarms, one row of up to four columns per alarm, ordered by priority group and
// filtered by alarm id; the window through which the alarm service and the alarm functions
// reach the list on screen.
#pragma once

#include <controls/AlarmRows.h>
#include <controls/ListBoxHelper.h>
#include <controls/ObjectControl.h>
#include <controls/TextElement.h>

#include <alarms/WindowAbs.h>

#include <kit/GUICommand.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class PreviousScreenStack;

namespace Alarm {
class ServiceAbs;
}

namespace Tag {
class Value;
}

namespace Controls {

// The 144 bytes that follow the list's item head, with the id filter words after them.
struct AlarmListRecord
{
    static constexpr std::size_t Size = 144;
    enum Flags : uint8_t
    {
        TextColumn = 0x01,
        NumberColumn = 0x02,
        TimeColumn = 0x04,
        StateColumn = 0x08,
        NewestFirst = 0x20,
        DragScroll = 0x40,
        AllIds = 0x80,
    };
    enum Column : uint8_t
    {
        Time = 0,
        State = 1,
        Number = 2,
        Text = 3,
    };
    // Formats by role: 0 class 0, 1 state "X", 2 class 2, 3 class 1.
    using FormatBlock = std::array<uint8_t, 24>;

    uint16_t patternTextId = 0;
    uint8_t flags = 0;
    uint8_t selectionStyle = 0;
    int32_t numberTag = -1;
    uint32_t background = 0;
    std::array<FormatBlock, 4> formats{};
    uint16_t filterBits = 0;
    uint8_t lineHeight = 0;
    uint8_t linesPerAlarm = 1;
    std::array<uint8_t, 4> columnOrder{};
    // Priority groups of classes 0, 1 and 2.
    std::array<uint8_t, 3> groups{};
    std::string numberMask;

    bool Has(uint8_t flag) const { return (flags & flag) != 0; }
    static AlarmListRecord Parse(std::span<const uint8_t, Size> bytes);
};

// What the list measures in its text formats: the largest result of the four.
struct AlarmListMetrics
{
    float charHeight = 0;
    float stateWidth = 0;
    float numberWidth = 0;
    float timeWidth = 0;
};

// Where the columns go in a row, and the row's height.
struct AlarmListLayout
{
    static constexpr float Padding = 4.0f;
    struct Cell
    {
        uint8_t kind = 0;
        float x = 0, y = 0, width = 0, height = 0;
    };
    bool textColumn = false;
    float textWidth = 0;
    float lineHeight = 1;
    float rowHeight = 1;
    std::vector<Cell> cells;

    // False when the text column was asked for and does not fit.
    static AlarmListLayout Compute(const AlarmListRecord& record, const AlarmListMetrics& metrics,
                                   float innerWidth, float separatorWidth, bool& textFits);
};

// What the list needs of the runtime beyond the alarm service. GUI thread.
class AlarmListHostAbs
{
public:
    virtual ~AlarmListHostAbs() = default;
    virtual std::size_t GetAlarmCapacity() const = 0;
    // The number of alarm definitions: the ids a clear-history mask covers.
    virtual uint32_t GetAlarmCount() const = 0;
    virtual bool GetPriorityOrder() const = 0;
    // Into the configuration and the runtime's priority-order value.
    virtual void StorePriorityOrder(bool on) = 0;
    virtual void WriteHistoryValues(bool history, bool systemHistory) = 0;
    virtual void WriteAutoScrollValue(bool on) = 0;
    virtual bool GetCloseAlarmDialogs() const = 0;
    virtual void CloseAlarmDialog(const Alarm::Alarm& alarm) = 0;
    // 0xFFFF: the alarm's definition has no help screen.
    virtual uint16_t GetHelpScreenId(const Alarm::Alarm& alarm) const = 0;
    // Run by the list's kit commands: open the screen as a dialog with the record as its data.
    virtual void OpenAlarmHelp(uint16_t screen, const Alarm::Alarm& alarm) = 0;
    virtual void OpenAlarmScreen(uint16_t screen, const Alarm::Alarm& alarm) = 0;
    virtual void Beep(unsigned frequencyHz, unsigned durationMs) = 0;
    virtual void LogClearHistoryInMask() = 0;
    // The current text of a system message.
    virtual std::string GetSystemMessageText(uint32_t number) const = 0;
    // The project text of a text id.
    virtual std::string GetProjectText(uint32_t id) const = 0;
    virtual void MeasureText(int32_t font, const std::string& text, float& width,
                             float& height) const = 0;
    virtual PreviousScreenStack* GetScreenHistory() const = 0;
};

// Opens the help or extension screen of an alarm when the kit runs it; holds a copy of the
// record, so the row may be gone by then.
class AlarmScreenCommand final : public CGUICommand
{
public:
    AlarmScreenCommand(AlarmListHostAbs& host, uint16_t screen, const Alarm::Alarm& alarm,
                       bool help);
    void Do() override;
    uint16_t GetScreen() const { return m_Screen; }
    const Alarm::Alarm& GetAlarm() const { return m_Alarm; }

private:
    AlarmListHostAbs& m_Host;
    uint16_t m_Screen;
    Alarm::Alarm m_Alarm;
    bool m_Help;
};

class AlarmList final : public CompositeControl, public Alarm::WindowAbs
{
public:
    // The frame kind of the item head: 2 gives no separator, 3 a 2-pixel one, others 1 pixel.
    AlarmList(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
              const AlarmListRecord& record, std::vector<uint32_t> idFilter,
              const std::array<TextFormatRecord, 4>& formats, Alarm::ServiceAbs* service,
              AlarmListHostAbs& listHost, AlarmRows::Reserve reserve = {});
    ~AlarmList() override;

    // What the alarm service calls.
    void NoteRecord(Alarm::Alarm& record) override;
    bool Takes(const Alarm::Alarm& record) const override;
    bool ShowsHistoryView() const override { return m_History || m_SystemHistory; }
    void RemoveRecord(const Alarm::Alarm& record) override;
    void RemoveCurrent(const Alarm::Alarm& record, bool gone) override;
    bool GetHistoryMode() const override { return m_History; }
    bool GetSystemMode() const override { return m_SystemHistory; }
    void EndUpdate(bool changed) override;
    void Clear() override;
    bool TakesId(uint16_t id) const override;
    void InsertNew(const Alarm::Alarm& record) override;
    void InsertOnRefresh(const Alarm::Alarm& record) override;
    void Redraw() override { RunValueChangeAction(); }

    // What the alarm functions call.
    void FirstLine() override;
    void LastLine() override;
    void PrevLine() override;
    void NextLine() override;
    void PrevPage() override;
    void NextPage() override;
    void ConfirmAct(bool filtered) override;
    void Confirm() override;
    // 0xFF toggles.
    void SetPriorityOrder(uint8_t value) override;
    void ShowHistory(bool system, bool show) override;
    // The alarm functions' 16-bit values: 0xFFFF toggles, any other value switches on when
    // not 0.
    void SetPriorityOrderValue(uint16_t value);
    void ShowHistoryValue(bool system, uint16_t value);
    void SetAutoScroll(bool on) override;
    void ClearHistory() override;
    void Help() override;
    void Extend(uint16_t screenId) override;
    void Attach() override;
    void Detach() override;
    void Append(const Alarm::Alarm& record) override;
    void RestoreListPosition() override;
    void SaveListPosition();

    void Rebuild();
    void Reselect(bool remember);

    void OnScreenShownHook() override;
    void OnScreenHiddenHook() override;
    void OnScreenNotifyHook() override { Attach(); }
    void Refresh() override;

    bool DoDraw() override;
    bool DoPostDraw() override;
    bool DoClick(float x, float y) override;
    bool DoButtonDown(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;

    // The row shown on a line (newest first reverses); null out of range.
    const Alarm::Alarm* AlarmOnLine(int line) const;
    const Alarm::Alarm* CursorAlarm() const;
    const AlarmRows& GetRows() const { return m_Rows; }
    const AlarmListLayout& GetLayout() const { return m_Layout; }
    ListBoxHelper& GetLines() const { return *m_Lines; }
    bool IsAutoScroll() const { return m_AutoScroll; }
    bool IsChanged() const { return m_Changed; }
    bool IsAttached() const { return m_Attached; }
    // Which of the four formats a record is drawn in.
    uint8_t FormatIndexOf(const Alarm::Alarm& alarm) const;
    // The texts of the row's columns, in the layout's order.
    std::string CellText(const Alarm::Alarm& alarm, uint8_t kind) const;
    void DrawRow(int line, bool selected, ListBoxHelper::LineSlot& slot);

private:
    class Lines;
    struct Remembered
    {
        uint32_t time = 0;
        uint16_t id = 0;
        uint8_t state = 0;
    };

    bool Grouped() const;
    bool IsVisible() const;
    void Publish(bool remember);
    void MoveCursor(bool (ListBoxHelper::*move)());
    void ShowModes(bool history, bool system);

    Alarm::ServiceAbs* m_Service;
    AlarmListHostAbs& m_ListHost;
    Tag::Value* m_NumberTag = nullptr;
    AlarmListRecord m_Record;
    std::vector<uint32_t> m_Filter;
    std::array<TextFormatRecord, 4> m_Formats;
    AlarmRows m_Rows;
    std::string m_Pattern;
    bool m_History = false;
    bool m_SystemHistory = false;
    bool m_AutoScroll = false;
    bool m_Changed = false;
    bool m_Attached = false;
    Remembered m_Remembered;
    uint32_t m_Background = 0;
    float m_FrameWidth = 0;
    float m_Separator = 1;
    AlarmListMetrics m_Metrics;
    AlarmListLayout m_Layout;
    std::unique_ptr<ListBoxHelper> m_Lines;
};

} // namespace Controls
