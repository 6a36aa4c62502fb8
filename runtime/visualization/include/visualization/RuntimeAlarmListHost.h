// The alarm list's view of the runtime: its settings and state values, the log server, the
// beep, the texts and the root visualization's screen history.
#pragma once

#include <controls/AlarmList.h>

#include <functional>

class Runtime;
class RootVisualization;

class RuntimeAlarmListHost final : public Controls::AlarmListHostAbs
{
public:
    // The root may be gone (null) while screens are still being destroyed.
    RuntimeAlarmListHost(Runtime& runtime, std::function<RootVisualization*()> root);

    std::size_t GetAlarmCapacity() const override;
    uint32_t GetAlarmCount() const override;
    bool GetPriorityOrder() const override;
    void StorePriorityOrder(bool on) override;
    void WriteHistoryValues(bool history, bool systemHistory) override;
    void WriteAutoScrollValue(bool on) override;
    bool GetCloseAlarmDialogs() const override;
    void CloseAlarmDialog(const Alarm::Alarm& alarm) override;
    uint16_t GetHelpScreenId(const Alarm::Alarm& alarm) const override;
    void OpenAlarmHelp(uint16_t screen, const Alarm::Alarm& alarm) override;
    void OpenAlarmScreen(uint16_t screen, const Alarm::Alarm& alarm) override;
    void Beep(unsigned frequencyHz, unsigned durationMs) override;
    void LogClearHistoryInMask() override;
    std::string GetSystemMessageText(uint32_t number) const override;
    std::string GetProjectText(uint32_t id) const override;
    void MeasureText(int32_t font, const std::string& text, float& width,
                     float& height) const override;
    PreviousScreenStack* GetScreenHistory() const override;

private:
    Runtime& m_Runtime;
    std::function<RootVisualization*()> m_Root;
};
