// An alarm service without a backend: a list of records that it hands to its window the way
// the backend does (the new record, a refresh from the newest to the oldest), and a record of
// what the window asked of it.
#pragma once

#include <alarms/ServiceAbs.h>
#include <alarms/WindowAbs.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Halyard::Test {

// Keeps records in the order they were raised and plays them to at most one window. Raise stores a
// record and passes on that one alone, while Refresh clears the window and replays the stored
// records backwards. Both let the window note a record before asking whether it takes it. Requests
// such as confirming or clearing are only written to the list of calls and leave the records as
// they are; Raise itself adds no entry.
class FakeAlarmService final : public ::Alarm::ServiceAbs
{
public:
    FakeAlarmService() : ServiceAbs(nullptr, nullptr) {}

    // A new record, oldest first in the history; delivered to the window as the backend does.
    void Raise(const ::Alarm::Alarm& record)
    {
        // Stored before the window is checked, so a record raised without a window still turns up
        // in a later Refresh.
        history.Append(record);
        if (window == nullptr)
            return;
        ::Alarm::Alarm copy = record;
        window->NoteRecord(copy);
        const bool takes = window->Takes(copy);
        // Done for a record the window does not take as well, and before the insert, so that the
        // alarm's earlier entry goes first.
        if (!window->ShowsHistoryView())
            window->RemoveCurrent(copy, copy.HasGone());
        if (!takes) {
            window->EndUpdate(false);
            return;
        }
        if (copy.IsShownInWindow(window->GetHistoryMode(), window->GetSystemMode()))
            window->InsertNew(copy);
        // Each path with a window ends in one EndUpdate. It gets true here even if IsShownInWindow
        // kept the record out.
        window->EndUpdate(true);
    }

    void SetWindow(::Alarm::WindowAbs* w) override
    {
        // Nothing is delivered on registration; the window gets the stored records only through
        // Refresh. The pointer is not owned.
        window = w;
        calls.push_back("SetWindow");
    }
    ::Alarm::WindowAbs* ResetWindow(::Alarm::WindowAbs* w) override
    {
        calls.push_back("ResetWindow");
        // A window other than the registered one detaches nothing, yet it is handed back all the
        // same.
        if (window == w)
            window = nullptr;
        return w;
    }
    void AppendEntry(const ::Alarm::Alarm& record) override { Raise(record); }
    std::size_t GetCount() const override { return history.GetCount(); }
    void Begin(::Alarm::AlarmContainer::const_iterator& out) const override
    {
        out = history.begin();
    }
    ::Alarm::AlarmContainer::const_iterator Begin() const override { return history.begin(); }
    void End(::Alarm::AlarmContainer::const_iterator& out) const override { out = history.end(); }
    ::Alarm::AlarmContainer::const_iterator End() const override { return history.end(); }
    bool IsConfirmable(const ::Alarm::Alarm& record) const override
    {
        return confirmable.count(record.GetId()) != 0;
    }
    void ConfirmAll(bool filtered) override
    {
        calls.push_back(filtered ? "ConfirmAll(1)" : "ConfirmAll(0)");
    }
    void Confirm(const ::Alarm::Alarm& record) override
    {
        calls.push_back("Confirm " + std::to_string(record.GetId()));
    }
    // The newest record of each alarm that the window shows, newest first.
    void Refresh() override
    {
        calls.push_back("Refresh");
        if (window == nullptr)
            return;
        window->Clear();
        std::set<std::uint16_t> seen;
        for (auto it = history.rbegin(); it != history.rend(); ++it) {
            ::Alarm::Alarm copy = *it;
            window->NoteRecord(copy);
            // The first record met for an id is its newest: with ids 5, 7, 5 raised in that order,
            // the last 5 and the 7 go on and the first 5 is skipped. The id is marked before the
            // filters below, so an alarm whose newest record is filtered out does not fall back to
            // an older one. System alarms skip this test, so each of their records goes on.
            if (!copy.IsSystemAlarm() && !seen.insert(copy.GetId()).second)
                continue;
            if (window->Takes(copy) &&
                copy.IsShownInWindow(window->GetHistoryMode(), window->GetSystemMode()))
                window->InsertOnRefresh(copy);
        }
    }
    void UpdateStatusTags() override {}
    std::string GetText(const ::Alarm::Alarm& record) override
    {
        return "alarm " + std::to_string(record.GetId());
    }
    void SaveHistoryInFile(bool, const std::string&, char, std::uint32_t) override {}
    void ClearAllHistory() override { calls.push_back("ClearAllHistory"); }
    bool ClearHistoryInMask(const std::vector<std::uint8_t>& mask) override
    {
        // Bytes are written in decimal: a mask of 1 and 255 gives "ClearHistoryInMask 1 255".
        std::string text = "ClearHistoryInMask";
        for (std::uint8_t byte : mask)
            text += " " + std::to_string(byte);
        calls.push_back(text);
        return true;
    }
    bool LoadHistory(bool) override { return true; }
    bool IsFull() const override { return false; }
    void CopyPersistent(::Alarm::AlarmContainer&) const override {}
    void ClearSystemHistory() override { calls.push_back("ClearSystemHistory"); }

    ::Alarm::AlarmContainer history;
    // Alarm ids that IsConfirmable answers true for; Confirm and ConfirmAll do not take them out.
    std::set<std::uint16_t> confirmable;
    ::Alarm::WindowAbs* window = nullptr;
    std::vector<std::string> calls;
};

} // namespace Halyard::Test
