// The runtime as the alarm list sees it: settable answers, and the calls written down as short
// words. Text is measured at 8 pixels per character and 10 pixels high.
#pragma once

#include <controls/AlarmList.h>

#include <map>
#include <string>
#include <vector>

namespace Halyard::Test {

// Getters answer from public fields that a test sets directly, while requests for an action are
// appended as text to one shared list, so their order across kinds is kept. The priority order
// does both: storing it changes the later answer and leaves an entry. Writes of the history and
// auto-scroll values only overwrite fields. A test sets the fields, drives the list, then reads
// the fields or drains the entries with Take.
class FakeAlarmListHost final : public Controls::AlarmListHostAbs
{
public:
    std::size_t GetAlarmCapacity() const override { return capacity; }
    uint32_t GetAlarmCount() const override { return alarmCount; }
    bool GetPriorityOrder() const override { return priorityOrder; }
    void StorePriorityOrder(bool on) override
    {
        priorityOrder = on;
        calls.push_back(on ? "Priority(1)" : "Priority(0)");
    }
    void WriteHistoryValues(bool history, bool systemHistory) override
    {
        // No entry goes into calls, so only the last pair written can be seen.
        historyValue = history;
        systemHistoryValue = systemHistory;
    }
    void WriteAutoScrollValue(bool on) override { autoScrollValue = on; }
    bool GetCloseAlarmDialogs() const override { return closeDialogs; }
    void CloseAlarmDialog(const ::Alarm::Alarm& alarm) override
    {
        calls.push_back("CloseDialog " + std::to_string(alarm.GetId()));
    }
    uint16_t GetHelpScreenId(const ::Alarm::Alarm& alarm) const override
    {
        const auto found = helpScreens.find(alarm.GetId());
        // An alarm id without an entry answers 0xFFFF; a stored 0 is returned as 0.
        return found == helpScreens.end() ? 0xFFFF : found->second;
    }
    void OpenAlarmHelp(uint16_t screen, const ::Alarm::Alarm& alarm) override
    {
        // Screen first, then alarm id: screen 7 for alarm 12 gives "Help 7 12".
        calls.push_back("Help " + std::to_string(screen) + " " + std::to_string(alarm.GetId()));
    }
    void OpenAlarmScreen(uint16_t screen, const ::Alarm::Alarm& alarm) override
    {
        calls.push_back("Screen " + std::to_string(screen) + " " + std::to_string(alarm.GetId()));
    }
    void Beep(unsigned frequencyHz, unsigned durationMs) override
    {
        calls.push_back("Beep " + std::to_string(frequencyHz) + " " + std::to_string(durationMs));
    }
    void LogClearHistoryInMask() override { calls.push_back("LogClearHistoryInMask"); }
    std::string GetSystemMessageText(uint32_t number) const override
    {
        return "system " + std::to_string(number);
    }
    std::string GetProjectText(uint32_t id) const override
    {
        const auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    void MeasureText(int32_t, const std::string& text, float& width, float& height) const override
    {
        // The size counts bytes: "abc" is 24 wide, and a character of two UTF-8 bytes takes 16.
        // Empty text is 0 wide but still 10 high.
        width = 8.0f * static_cast<float>(text.size());
        height = 10.0f;
    }
    PreviousScreenStack* GetScreenHistory() const override { return nullptr; }

    // The calls so far, and forgets them.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        // The swap leaves calls empty, so the next Take returns only what came later.
        taken.swap(calls);
        return taken;
    }

    std::size_t capacity = 100;
    uint32_t alarmCount = 40;
    bool priorityOrder = false;
    bool historyValue = false;
    bool systemHistoryValue = false;
    bool autoScrollValue = false;
    bool closeDialogs = false;
    std::map<uint16_t, uint16_t> helpScreens;
    std::map<uint32_t, std::string> texts;
    std::vector<std::string> calls;
};

} // namespace Halyard::Test
