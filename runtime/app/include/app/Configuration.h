// The configuration of a run: Halyard.ini and the application state, and the project paths.
#pragma once

#include "app/AppState.h"
#include "app/ConfigurationAbs.h"
#include "app/HalyardIni.h"

#include <services/SimulationDataPath.h>

#include <memory>
#include <string>

class AppStateWeb;
class RuntimeAbs;

// Keeps no values itself: every operation goes to the Halyard.ini settings or the application
// state. No lock.
class Configuration final : public ConfigurationAbs
{
public:
    // With a file-backed application state (normal runtime, web daemons).
    explicit Configuration(const RuntimeAbs& runtime);
    // With the web-server process's state, which it owns from here.
    Configuration(const RuntimeAbs& runtime, std::unique_ptr<AppStateWeb> appState);
    ~Configuration() override;

    // Halyard.ini first (its response time-out bounds a web fetch), then the application state,
    // which is loaded whatever Halyard.ini holds; true when both succeed.
    bool Load(const std::string& projectName, const ProjectHeaderAbs& header, bool& reset) override;
    bool SaveIfChanged() override;
    void HoldSaving() override;
    // Lifts the hold without saving.
    void ResumeSaving() override;

    // Each setter of this family stores and saves only a value that differs from what the
    // getter returns now.
    void SetAlarmPriority(bool on) override;
    void SetSummerTime(bool on) override;
    void Set12HourClock(bool on) override;
    void SetLanguage(uint32_t language) override;
    void SetUserLoggerActive(bool active) override;
    void SetAudioVolume(uint32_t volume) override;
    void SetCommunicationOff(uint32_t mask) override;
    void SetCommunicationQuiet(uint32_t value) override;

    // Always stores and saves.
    void SetWindowFrameVisible(bool visible) override;
    void SetDefaultPrinter(const std::string& printer) override;
    // Mark the state changed; written at the next save.
    void SetWindowPos(int32_t x, int32_t y) override;
    void SetKeyboardPos(uint32_t index, uint16_t x, uint16_t y) override;
    void SetDialogPos(uint32_t index, uint16_t x, uint16_t y) override;
    // Index 0xFFFF and indices beyond the project's conversions are ignored.
    void SetCurrentConversion(uint16_t index, uint16_t value) override;
    void SetConversionCount(uint16_t count) override;
    // Save at once.
    void SetGraphsRunning(uint16_t index, bool running) override;
    void SetGraphsArchiveNo(uint16_t index, uint16_t number) override;
    void SetGraphExported(uint16_t index, uint32_t seconds) override;
    void SetRecipes(uint16_t index, uint16_t recipe) override;
    void SetGraphsActiveCharts(uint16_t index, int32_t chart) override;

    std::string GetSimulationDataPath() const override;
    bool GetAlarmPriority() const override;
    bool GetSummerTime() const override;
    bool Get12HourClock() const override;
    uint32_t GetLanguage() const override;
    bool GetWindowFrameVisible() const override;
    bool GetWindowPos(int32_t& x, int32_t& y) const override;
    bool GetUserLoggerActive() const override;
    uint32_t GetCommunicationOff() const override;
    uint32_t GetCommunicationQuiet() const override;
    // The in-memory conversion list, so a value set is read back at once; 0xFFFF gives 0.
    uint16_t GetCurrentConversion(uint16_t index) const override;
    bool GetKeyboardPos(uint32_t index, uint16_t& x, uint16_t& y) const override;
    bool GetDialogPos(uint32_t index, uint16_t& x, uint16_t& y) const override;
    uint32_t GetSchedulerStrategy() const override;
    uint32_t GetQuantumVisualization() const override;
    uint32_t GetQuantumCommunication() const override;
    uint32_t GetQuantumSuspend() const override;
    bool GetTurnCommOffOnConnectFail() const override;
    std::string GetCommIniPath() const override;
    bool GetGraphRunning(uint16_t index) const override;
    uint16_t GetGraphArchiveNo(uint16_t index) const override;
    uint32_t GetGraphExported(uint16_t index) const override;
    bool GetCreateGraphBufferOnDemand(uint16_t index) const override;
    uint16_t GetRecipe(uint16_t index) const override;
    // Bytes (the setting is in MB).
    uint32_t GetMinimumFreeMemory() const override;
    int32_t GetScreenCacheMaxCount() const override;
    uint32_t GetOverlapCheck() const override;
    std::string GetDefaultPrinter() const override;
    uint32_t GetRpcResponseTimeout() const override;
    uint32_t GetCommEmulationTimeout() const override;
    uint32_t GetH2HMaxMessageSize() const override;
    uint32_t GetAssignResultTimeout() const override;
    uint32_t GetHWSMemoryThreshold() const override;
    uint16_t GetWebRedirectPort() const override;
    WebGuard GetWebGuard() const override;
    uint32_t GetAudioVolume() const override;
    uint32_t GetWebcamTimeout() const override;
    bool GetPrefetchingAfterDataSync() const override;
    bool GetUseC8StringHandling() const override;
    bool GetStreamButtonSecureWin32Touch() const override;
    int32_t GetGraphActiveChart(uint16_t index) const override;
    uint32_t GetScriptMaxInstructions() const override;
    uint32_t GetScriptMaxRunTimeMs() const override;
    uint32_t GetGuiReadBoundMs() const override;
    uint32_t GetDoubleClickTimeMs() const override;
    uint32_t GetLongPressTimeMs() const override;
    std::string GetPrintPdfFolder() const override;

private:
    void BuildPaths(const RuntimeAbs& runtime);
    void SetIfChanged(const std::string& key, uint32_t value, uint32_t getterDefault);

    Tiller::Utility::SimulationDataPath m_SimulationDataPath;
    HalyardIni m_HalyardIni;
    std::unique_ptr<AppState> m_AppState;
    AppStateWeb* m_WebState = nullptr;
    std::string m_AppStateDirectory;
    std::string m_ApplDirectory;
    std::string m_CommIniPath;
};
