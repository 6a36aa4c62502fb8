// The alarm window: the alarm list control that is on screen, as the alarm service sees it.
#pragma once

#include <alarms/Alarm.h>

#include <cstdint>

namespace Alarm {

// First what the service backend calls while it adds records and refreshes, then the list
// control's own operations (cursor, confirmation, views) that special functions reach.
class WindowAbs
{
public:
    virtual ~WindowAbs() = default;

    // Told about every new record and every record walked during a refresh.
    virtual void NoteRecord(Alarm& record) = 0;
    virtual bool Takes(const Alarm& record) const = 0;
    virtual bool ShowsHistoryView() const = 0;
    virtual void RemoveRecord(const Alarm& record) = 0;
    // Removes the shown record of the record's alarm from the current-alarm view.
    virtual void RemoveCurrent(const Alarm& record, bool gone) = 0;
    virtual bool GetHistoryMode() const = 0;
    virtual bool GetSystemMode() const = 0;
    virtual void EndUpdate(bool changed) = 0;
    virtual void Clear() = 0;
    virtual bool TakesId(std::uint16_t id) const = 0;
    virtual void InsertNew(const Alarm& record) = 0;
    virtual void InsertOnRefresh(const Alarm& record) = 0;
    virtual void Redraw() = 0;

    virtual void FirstLine() = 0;
    virtual void LastLine() = 0;
    virtual void PrevLine() = 0;
    virtual void NextLine() = 0;
    virtual void PrevPage() = 0;
    virtual void NextPage() = 0;
    virtual void ConfirmAct(bool filtered) = 0;
    virtual void Confirm() = 0;
    virtual void SetPriorityOrder(std::uint8_t value) = 0;
    virtual void ShowHistory(bool system, bool show) = 0;
    virtual void SetAutoScroll(bool on) = 0;
    virtual void ClearHistory() = 0;
    virtual void Help() = 0;
    virtual void Extend(std::uint16_t screenId) = 0;
    virtual void Attach() = 0;
    virtual void Detach() = 0;
    virtual void Append(const Alarm& record) = 0;
    virtual void RestoreListPosition() = 0;
};

} // namespace Alarm
