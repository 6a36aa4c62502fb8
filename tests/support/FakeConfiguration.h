// A configuration that keeps everything in memory and touches no file: Load succeeds (or not, as
// set) and the getters give the defaults of an empty state.
#pragma once

#include <app/ConfigurationAbs.h>

#include <cstdint>
#include <map>
#include <string>

namespace Halyard::Test {

// Holds a handful of settings in public fields and answers the rest with constants. Where a setter
// stores its value, the matching getter or the test can read it back; the other setters drop what
// they are given, so their getters keep returning the same default. Nothing is validated or
// clamped, and Load changes none of the stored settings. A test can preset a field before the code
// under test runs and look at it afterwards.
class FakeConfiguration final : public ConfigurationAbs
{
public:
    // Reports no save even after a setter has changed a field, so this result cannot be used to
    // detect a change.
    bool SaveIfChanged() override { return false; }
    bool Load(const std::string& projectName, const ProjectHeaderAbs&, bool& reset) override
    {
        loadedName = projectName;
        // Written on every call, also when loadResult is false, so the caller's earlier value
        // never survives.
        reset = resetOnLoad;
        return loadResult;
    }
    void HoldSaving() override {}
    void ResumeSaving() override {}
    void SetAlarmPriority(bool on) override { alarmPriority = on; }
    // Dropped: after SetSummerTime(true), GetSummerTime still returns false. The other setters
    // with an unnamed value behave the same way.
    void SetSummerTime(bool) override {}
    void Set12HourClock(bool) override {}
    void SetLanguage(uint32_t value) override { language = value; }
    void SetWindowFrameVisible(bool) override {}
    void SetWindowPos(int32_t, int32_t) override {}
    void SetUserLoggerActive(bool active) override { userLoggerActive = active; }
    void SetAudioVolume(uint32_t volume) override { audioVolume = volume; }
    // The value is not kept. GetCommunicationOff reads a field that only the test sets, so a call
    // here does not change its answer.
    void SetCommunicationOff(uint32_t) override {}
    void SetCommunicationQuiet(uint32_t) override {}
    void SetCurrentConversion(uint16_t index, uint16_t value) override
    {
        // Any index is accepted, whatever conversionCount says, and a second value for the same
        // index replaces the first.
        conversions[index] = value;
    }
    // Only remembered for the test; entries in conversions above the count are not removed.
    void SetConversionCount(uint16_t count) override { conversionCount = count; }
    void SetKeyboardPos(uint32_t, uint16_t, uint16_t) override {}
    void SetDialogPos(uint32_t, uint16_t, uint16_t) override {}
    void SetGraphsRunning(uint16_t, bool) override {}
    void SetGraphsArchiveNo(uint16_t, uint16_t) override {}
    void SetRecipes(uint16_t, uint16_t) override {}
    void SetDefaultPrinter(const std::string&) override {}
    void SetGraphsActiveCharts(uint16_t, int32_t) override {}
    std::string GetSimulationDataPath() const override { return simulationDataPath; }
    bool GetAlarmPriority() const override { return alarmPriority; }
    bool GetSummerTime() const override { return false; }
    bool Get12HourClock() const override { return false; }
    uint32_t GetLanguage() const override { return language; }
    bool GetWindowFrameVisible() const override { return true; }
    // False means there is no stored position. Both references are left untouched, so a caller
    // must not read them unless it set them itself; the keyboard and dialog positions below work
    // the same way.
    bool GetWindowPos(int32_t&, int32_t&) const override { return false; }
    bool GetUserLoggerActive() const override { return userLoggerActive; }
    uint32_t GetCommunicationOff() const override { return communicationOff; }
    uint32_t GetCommunicationQuiet() const override { return 0; }
    uint16_t GetCurrentConversion(uint16_t index) const override
    {
        // Looks up without inserting, which a const method needs. After SetCurrentConversion(3,
        // 2), index 3 gives 2 and index 4 gives 0.
        const auto found = conversions.find(index);
        return found == conversions.end() ? 0 : found->second;
    }
    bool GetKeyboardPos(uint32_t, uint16_t&, uint16_t&) const override { return false; }
    bool GetDialogPos(uint32_t, uint16_t&, uint16_t&) const override { return false; }
    uint32_t GetSchedulerStrategy() const override { return 0; }
    uint32_t GetQuantumVisualization() const override { return 0; }
    uint32_t GetQuantumCommunication() const override { return 0; }
    uint32_t GetQuantumSuspend() const override { return 0; }
    bool GetTurnCommOffOnConnectFail() const override { return turnCommOffOnConnectFail; }
    std::string GetCommIniPath() const override { return {}; }
    bool GetGraphRunning(uint16_t) const override { return false; }
    uint16_t GetGraphArchiveNo(uint16_t) const override { return 0; }
    bool GetCreateGraphBufferOnDemand(uint16_t) const override { return false; }
    uint16_t GetRecipe(uint16_t) const override { return 0; }
    uint32_t GetMinimumFreeMemory() const override { return 0; }
    int32_t GetScreenCacheMaxCount() const override { return -1; }
    uint32_t GetOverlapCheck() const override { return 0; }
    std::string GetDefaultPrinter() const override { return {}; }
    uint32_t GetRpcResponseTimeout() const override { return 0; }
    uint32_t GetHWSMemoryThreshold() const override { return 0; }
    uint16_t GetWebRedirectPort() const override { return 80; }
    // Returned exactly as set, with no upper limit: setting 250 gives 250.
    uint32_t GetAudioVolume() const override { return audioVolume; }
    uint32_t GetWebcamTimeout() const override { return webcamTimeout; }
    bool GetPrefetchingAfterDataSync() const override { return false; }
    bool GetUseC8StringHandling() const override { return false; }
    bool GetStreamButtonSecureWin32Touch() const override { return false; }
    // Independent of SetGraphsActiveCharts, which drops its arguments.
    int32_t GetGraphActiveChart(uint16_t) const override { return -1; }

    // These two are independent, so a load can succeed and still ask for a reset, or fail without
    // one.
    bool loadResult = true;
    bool resetOnLoad = false;
    uint32_t audioVolume = 100;
    uint32_t webcamTimeout = 10;
    // Empty until the first Load, then the name from the latest one, even if that load failed.
    std::string loadedName;
    std::string simulationDataPath;
    bool alarmPriority = false;
    bool userLoggerActive = true;
    uint32_t language = 0;
    uint16_t conversionCount = 0;
    // Communication.Off of the state and Communication.TurnCommOffOnConnectFail of Halyard.ini.
    uint32_t communicationOff = 0;
    // Has no setter in the interface, so the test writes it directly.
    bool turnCommOffOnConnectFail = false;
    std::map<uint16_t, uint16_t> conversions;
};

} // namespace Halyard::Test
