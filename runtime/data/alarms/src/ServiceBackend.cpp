/*
 * Joins the alarm history to its one registered window, the status tags and the record callback. A
 * new record passes through AddEntry, which compares it with the alarm's newest record, merges,
 * stores, and then tells the window and the callback. Full views are rebuilt by walking the
 * history from newest to oldest. Whether anything is unconfirmed is cached behind a dirty mark,
 * and the status tags change only when UpdateStatusTags is called.
 */
#include <alarms/ServiceBackend.h>
#include <alarms/WindowAbs.h>

#include <tags/AlarmValue.h>
#include <tags/OwnedPtr.h>
#include <tags/TagUsageRegistry.h>
#include <tags/ValueManager.h>

#include <services/DateTime.h>

#include <stdexcept>

namespace Alarm {

// The definition count is read through m_History because the parameter has been moved from by
// then, so m_History must stay declared before m_DefinitionCount. The history must not be null.
ServiceBackend::ServiceBackend(std::shared_ptr<History> history, std::shared_ptr<FileSaver> saver,
                               Tag::ValueManager* values, std::uint32_t firstAlarmTagId,
                               bool confirmActive, Tag::Value* indicatorTag,
                               Tag::Value* historyFullTag)
    : m_History(std::move(history)), m_Saver(std::move(saver)), m_IndicatorTag(indicatorTag),
      m_HistoryFullTag(historyFullTag), m_DefinitionCount(m_History->GetDefinitionCount()),
      m_Values(values), m_FirstAlarmTagId(firstAlarmTagId),
      // Records carry the local time as a timestamp, which the list, the export and its day
      // filter read.
      m_Clock([] { return Tiller::Utility::DateTime().ToTimestamp(); }),
      m_ConfirmActive(confirmActive)
{
    // Gives the tags values that fit the history as it is at start, before any record is added.
    UpdateStatusTags();
}

// Alarm ids count from 0 and map to consecutive tag ids: with a first tag id of 500 and 3
// definitions, 500, 501 and 502 are looked up. An id with no tag, or with a tag of another type,
// is skipped.
template <typename Visit> void ServiceBackend::ForEachAlarmTag(Visit visit) const
{
    if (m_Values == nullptr) {
        return;
    }
    for (std::uint32_t id = 0; id < m_DefinitionCount; ++id) {
        auto* tag = dynamic_cast<Tag::AlarmValue*>(m_Values->Find(m_FirstAlarmTagId + id));
        if (tag != nullptr) {
            visit(*tag);
        }
    }
}

// Registers both the alarm tag and, if it has one, its value tag as used. DetachObserver releases
// the same pair, so a change to one method needs the same change in the other.
void ServiceBackend::AttachObserver(Tag::DataObserverAbs& observer)
{
    Tag::TagUsageRegistry& usage = Tag::TagUsageRegistry::Instance();
    ForEachAlarmTag([&](Tag::AlarmValue& tag) {
        tag.GetObservedData().AddObserver(Tag::OwnedPtr<Tag::DataObserverAbs>::Borrow(&observer));
        usage.Add(&tag);
        if (tag.valueTag != nullptr) {
            usage.Add(const_cast<Tag::Value*>(tag.valueTag));
        }
    });
    // The PLC must watch the alarm tags from now on, not only after the next screen change:
    // without a screen that can be shown there is none.
    usage.Commit();
}

void ServiceBackend::DetachObserver(Tag::DataObserverAbs& observer)
{
    Tag::TagUsageRegistry& usage = Tag::TagUsageRegistry::Instance();
    ForEachAlarmTag([&](Tag::AlarmValue& tag) {
        tag.GetObservedData().RemoveObserver(&observer);
        usage.Remove(&tag);
        if (tag.valueTag != nullptr) {
            usage.Remove(const_cast<Tag::Value*>(tag.valueTag));
        }
    });
    usage.Commit();
}

// Only the registered window can clear the registration: with A registered, a call with B returns
// A and leaves A in place, so a window that closes late does not push out its successor.
WindowAbs* ServiceBackend::ResetWindow(WindowAbs* window)
{
    WindowAbs* const stored = m_Window;
    if (window == m_Window) {
        m_Window = nullptr;
    }
    return stored;
}

// Updates the window for one stored record without rebuilding it. Outdated entries are removed
// before the new one is inserted, and once a window is found, both ways out finish with EndUpdate.
void ServiceBackend::NotifyWindow(Alarm& record)
{
    if (m_Window == nullptr) {
        return;
    }
    WindowAbs& window = *m_Window;
    window.NoteRecord(record);
    const bool takes = window.Takes(record);
    if (window.ShowsHistoryView()) {
        Alarm removed;
        if (m_History->GetLastRemoved(removed)) {
            window.RemoveRecord(removed);
        }
    } else {
        window.RemoveCurrent(record, record.HasGone());
    }
    // The removal above has already run, so a record the window does not take can still cost it an
    // old entry.
    if (!takes) {
        window.EndUpdate(false);
        return;
    }
    if (record.IsShownInWindow(window.GetHistoryMode(), window.GetSystemMode())) {
        window.InsertNew(record);
    }
    window.EndUpdate(true);
}

void ServiceBackend::Refresh()
{
    RefreshWindow();
    // The window may have unregistered itself while it was being filled.
    if (m_Window != nullptr) {
        m_Window->Redraw();
    }
}

void ServiceBackend::UpdateStatusTags()
{
    const bool unconfirmed = HasUnconfirmed();
    if (m_IndicatorTag != nullptr) {
        m_IndicatorTag->Set(unconfirmed);
    }
    if (m_HistoryFullTag != nullptr) {
        m_HistoryFullTag->Set(IsFull());
    }
}

void ServiceBackend::ClearAllHistory()
{
    m_History->ClearHistoryInMemory({});
    m_History->Load(true);
    // The cached answer dates from before the clearing; without the mark the indicator tag would
    // keep showing it.
    m_UnconfirmedDirty = true;
    Refresh();
}

// Leaves the unconfirmed mark alone, just as AddEntry does for system records.
void ServiceBackend::ClearSystemHistory()
{
    m_History->ClearSystemHistoryInMemory();
    m_History->Load(true);
    Refresh();
}

// The confirmation is a new record that goes through AddEntry like any other, so one that adds
// nothing to the newest record is refused there.
ServiceBackend::AddResult ServiceBackend::Confirm(const Alarm& record)
{
    Alarm confirmation;
    if (!MakeConfirmation(record, Now(), confirmation)) {
        return NotAdded;
    }
    return AddEntry(confirmation);
}

// Returns false only for an empty history, and by then the window has been cleared. Having no
// window counts as success.
bool ServiceBackend::RefreshWindow()
{
    if (m_Window == nullptr) {
        return true;
    }
    WindowAbs* const window = m_Window;
    window->Clear();
    const AlarmContainer& records = m_History->GetContainer();
    if (records.IsEmpty()) {
        return false;
    }
    std::vector<bool> seen(m_DefinitionCount, false);
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        Alarm record = *it;
        // Comes before the filters below, so the window is also told of records it will not show.
        window->NoteRecord(record);
        // A window that unregisters itself while it is told about a record gets no more.
        if (m_Window != window) {
            return true;
        }
        if (!record.IsValid() || (!record.IsSystemAlarm() && record.GetId() >= m_DefinitionCount)) {
            continue;
        }
        if (!record.IsSystemAlarm()) {
            if (seen[record.GetId()]) {
                continue;
            }
            // Marked before the window's own filter is asked: if an alarm's newest record is not
            // shown, its older ones do not take its place. For records 4 came, 7 came, 4 gone, the
            // walk considers 4 gone and 7 came, and skips 4 came. System records are not reduced
            // this way.
            seen[record.GetId()] = true;
        }
        if (window->Takes(record) &&
            record.IsShownInWindow(window->GetHistoryMode(), window->GetSystemMode())) {
            window->InsertOnRefresh(record);
        }
    }
    return true;
}

void ServiceBackend::SaveHistoryInFile(bool systemRecords, const std::string& name, char separator,
                                       std::uint32_t dayFilter)
{
    m_Saver->SaveHistoryInFile(m_History->GetContainer(), name, systemRecords, separator,
                               dayFilter);
}

void ServiceBackend::ClearHistoryInMask(const std::vector<std::uint8_t>& mask)
{
    m_History->ClearHistoryInMemory(mask);
}

bool ServiceBackend::LoadHistory(bool keepUnsaved)
{
    m_UnconfirmedDirty = true;
    return m_History->Load(keepUnsaved);
}

ServiceBackend::AddResult ServiceBackend::SaveInHistory(Alarm& record)
{
    const History::AddResult result = m_History->Add(record);
    switch (result) {
    case History::Added:
        return Added;
    case History::NotAdded:
        return NotAdded;
    case History::AddedAndRebuilt:
        return AddedAndRebuilt;
    }
    throw std::runtime_error("ServiceBackend::SaveInHistory");
}

// Takes the record by value, so merging changes this copy and not the caller's. With 3
// definitions, ids 0 to 2 are accepted and 3 is refused; system records skip both the id check and
// the comparison.
ServiceBackend::AddResult ServiceBackend::AddEntry(Alarm record)
{
    const bool system = record.IsSystemAlarm();
    if (!system && record.GetId() >= m_DefinitionCount) {
        return NotAdded;
    }
    const Alarm* newest = system ? nullptr : m_History->FindNewest(record.GetId());
    if (newest != nullptr && newest->AddsNothingTo(record)) {
        return NotAdded;
    }
    if (!system) {
        m_UnconfirmedDirty = true;
    }
    // Must run before SaveInHistory, which may change the history that newest was found in.
    if (newest != nullptr && newest->IsValid() && IsProjectAlarm(*newest)) {
        record.MergeFrom(*newest);
    }
    const AddResult result = SaveInHistory(record);
    if (result == NotAdded) {
        return NotAdded;
    }
    NotifyWindow(record);
    if (m_RecordCallback) {
        m_RecordCallback(record);
    }
    return result;
}

void ServiceBackend::Assign(AlarmContainer list)
{
    m_History->Assign(std::move(list));
    m_UnconfirmedDirty = true;
}

// An alarm that has not gone can be confirmed only when m_ConfirmActive is set.
bool ServiceBackend::IsConfirmable(const Alarm& record) const
{
    if (!record.NeedsConfirmation()) {
        return false;
    }
    return record.HasGone() || m_ConfirmActive;
}

// Visits one record per alarm, newest first, until the visitor returns false. With 3 definitions
// and ids 2, 2, 0, 1 met in that order, unseen goes 3, 2, 2, 1, 0 and the walk ends.
template <typename Visit> void ServiceBackend::ForEachNewestRecord(Visit visit) const
{
    std::vector<bool> seen(m_DefinitionCount, false);
    std::uint32_t unseen = m_DefinitionCount;
    const AlarmContainer& records = m_History->GetContainer();
    // Once every alarm's newest record was met, the older ones count no more: a full history
    // is not walked to its oldest record.
    for (auto it = records.rbegin(); it != records.rend() && unseen > 0; ++it) {
        // The kind of record is tested first, so that seen is indexed only with ids of project
        // alarms.
        if (!IsProjectAlarm(*it) || seen[it->GetId()]) {
            continue;
        }
        seen[it->GetId()] = true;
        --unseen;
        if (!visit(*it)) {
            return;
        }
    }
}

// Appends to the list without clearing it. Asking for the window filter while no window is
// registered gives the unfiltered result.
void ServiceBackend::CollectConfirmable(std::vector<Alarm>& list, bool windowFilter) const
{
    const bool filtered = windowFilter && m_Window != nullptr;
    ForEachNewestRecord([&](const Alarm& record) {
        if ((!filtered || m_Window->TakesId(record.GetId())) && IsConfirmable(record)) {
            list.push_back(record);
        }
        return true;
    });
}

bool ServiceBackend::HasUnconfirmed()
{
    if (!m_UnconfirmedDirty) {
        return m_Unconfirmed;
    }
    m_UnconfirmedDirty = false;
    // Reset first because the visitor may never run, for instance on an empty history.
    m_Unconfirmed = false;
    ForEachNewestRecord([this](const Alarm& record) {
        // A record that has come counts even if it is confirmed; any other counts only while
        // unconfirmed. The first hit ends the walk.
        m_Unconfirmed = record.NeedsConfirmation() && (record.HasCome() || !record.IsConfirmed());
        return !m_Unconfirmed;
    });
    return m_Unconfirmed;
}

// On false the output record is left untouched.
bool MakeConfirmation(const Alarm& selected, std::uint32_t time, Alarm& confirmation)
{
    Tag::AlarmValue* definition = selected.GetDefinition();
    if (definition == nullptr) {
        return false;
    }
    // The state comes from the tag's value now, not from the selected record: 8 while the tag is
    // set, 4 otherwise.
    confirmation = Alarm(*definition, time, definition->Get() ? 8 : 4);
    confirmation.CaptureExtraValue();
    return true;
}

} // namespace Alarm
