// An alarm window that records what the alarm service asks of it, in order, as short words
// with the record's alarm id ("InsertNew 3"), and answers from settable flags.
#pragma once

#include <alarms/WindowAbs.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Halyard::Test {

// Plays the alarm display for the service: calls that change the list or end an update append a
// line to one shared log, while the queries answer from public flags and leave no trace. The
// navigation and operator calls do nothing. A test sets the flags, drives the service and compares
// the log, which Take hands over and empties.
class RecordingAlarmWindow final : public ::Alarm::WindowAbs
{
public:
    void NoteRecord(::Alarm::Alarm& record) override
    {
        // Logged before the hook runs, so calls that the hook causes come after the note in the
        // log. The hook gets the record itself, not a copy, and may change it.
        Add("Note", record);
        if (onNote) {
            onNote(record);
        }
    }
    bool Takes(const ::Alarm::Alarm& record) const override
    {
        // takesAll wins: takenIds counts only once a test has set takesAll to false, and an empty
        // set then refuses every record.
        return takesAll || takenIds.count(record.GetId()) != 0;
    }
    bool ShowsHistoryView() const override { return historyView; }
    void RemoveRecord(const ::Alarm::Alarm& record) override { Add("RemoveRecord", record); }
    void RemoveCurrent(const ::Alarm::Alarm& record, bool gone) override
    {
        // The flag shows in the word: id 3 logs "RemoveCurrent(gone) 3" or "RemoveCurrent 3".
        Add(gone ? "RemoveCurrent(gone)" : "RemoveCurrent", record);
    }
    bool GetHistoryMode() const override { return historyMode; }
    bool GetSystemMode() const override { return systemMode; }
    void EndUpdate(bool changed) override { calls.push_back(changed ? "End(1)" : "End(0)"); }
    void Clear() override { calls.push_back("Clear"); }
    bool TakesId(std::uint16_t id) const override { return takesAll || takenIds.count(id) != 0; }
    void InsertNew(const ::Alarm::Alarm& record) override { Add("InsertNew", record); }
    void InsertOnRefresh(const ::Alarm::Alarm& record) override { Add("Insert", record); }
    void Redraw() override { calls.push_back("Redraw"); }

    void FirstLine() override {}
    void LastLine() override {}
    void PrevLine() override {}
    void NextLine() override {}
    void PrevPage() override {}
    void NextPage() override {}
    void ConfirmAct(bool) override {}
    void Confirm() override {}
    void SetPriorityOrder(std::uint8_t) override {}
    void ShowHistory(bool, bool) override {}
    void SetAutoScroll(bool) override {}
    void ClearHistory() override {}
    void Help() override {}
    void Extend(std::uint16_t) override {}
    void Attach() override {}
    void Detach() override {}
    void Append(const ::Alarm::Alarm&) override {}
    void RestoreListPosition() override {}

    // The calls so far, and forgets them.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        // The swap leaves the log empty, so the next Take returns only later calls.
        taken.swap(calls);
        return taken;
    }

    bool takesAll = true;
    std::set<std::uint16_t> takenIds;
    bool historyView = false;
    bool historyMode = false;
    bool systemMode = false;
    std::function<void(::Alarm::Alarm&)> onNote;
    std::vector<std::string> calls;

private:
    void Add(const char* what, const ::Alarm::Alarm& record)
    {
        calls.push_back(std::string(what) + " " + std::to_string(record.GetId()));
    }
};

} // namespace Halyard::Test
