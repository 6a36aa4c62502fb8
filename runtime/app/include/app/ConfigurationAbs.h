// The one interface through which the runtime reads Halyard.ini and reads and writes AppState.
#pragma once

#include <cstdint>
#include <string>

class ProjectHeaderAbs;

class ConfigurationAbs
{
public:
    virtual ~ConfigurationAbs() = default;

    virtual bool SaveIfChanged() = 0;
    virtual bool Load(const std::string& projectName, const ProjectHeaderAbs& header,
                      bool& reset) = 0;
    virtual void HoldSaving() = 0;
    virtual void ResumeSaving() = 0;
    virtual void SetAlarmPriority(bool on) = 0;
    virtual void SetSummerTime(bool on) = 0;
    virtual void Set12HourClock(bool on) = 0;
    virtual void SetLanguage(uint32_t language) = 0;
    virtual void SetWindowFrameVisible(bool visible) = 0;
    virtual void SetWindowPos(int32_t x, int32_t y) = 0;
    virtual void SetUserLoggerActive(bool active) = 0;
    virtual void SetAudioVolume(uint32_t volume) = 0;
    virtual void SetCommunicationOff(uint32_t mask) = 0;
    virtual void SetCommunicationQuiet(uint32_t value) = 0;
    virtual void SetCurrentConversion(uint16_t index, uint16_t value) = 0;
    virtual void SetConversionCount(uint16_t count) = 0;
    virtual void SetKeyboardPos(uint32_t index, uint16_t x, uint16_t y) = 0;
    virtual void SetDialogPos(uint32_t index, uint16_t x, uint16_t y) = 0;
    virtual void SetGraphsRunning(uint16_t index, bool running) = 0;
    virtual void SetGraphsArchiveNo(uint16_t index, uint16_t number) = 0;
    // Seconds since 1970 of the newest sample of a graph block's file that went to an archive.
    virtual void SetGraphExported(uint16_t /*index*/, uint32_t /*seconds*/) {}
    virtual uint32_t GetGraphExported(uint16_t /*index*/) const { return 0; }
    virtual void SetRecipes(uint16_t index, uint16_t recipe) = 0;
    virtual void SetDefaultPrinter(const std::string& printer) = 0;
    virtual void SetGraphsActiveCharts(uint16_t index, int32_t chart) = 0;
    virtual std::string GetSimulationDataPath() const = 0;
    virtual bool GetAlarmPriority() const = 0;
    virtual bool GetSummerTime() const = 0;
    virtual bool Get12HourClock() const = 0;
    virtual uint32_t GetLanguage() const = 0;
    virtual bool GetWindowFrameVisible() const = 0;
    virtual bool GetWindowPos(int32_t& x, int32_t& y) const = 0;
    virtual bool GetUserLoggerActive() const = 0;
    virtual uint32_t GetCommunicationOff() const = 0;
    virtual uint32_t GetCommunicationQuiet() const = 0;
    virtual uint16_t GetCurrentConversion(uint16_t index) const = 0;
    virtual bool GetKeyboardPos(uint32_t index, uint16_t& x, uint16_t& y) const = 0;
    virtual bool GetDialogPos(uint32_t index, uint16_t& x, uint16_t& y) const = 0;
    virtual uint32_t GetSchedulerStrategy() const = 0;
    virtual uint32_t GetQuantumVisualization() const = 0;
    virtual uint32_t GetQuantumCommunication() const = 0;
    virtual uint32_t GetQuantumSuspend() const = 0;
    virtual bool GetTurnCommOffOnConnectFail() const = 0;
    virtual std::string GetCommIniPath() const = 0;
    virtual bool GetGraphRunning(uint16_t index) const = 0;
    virtual uint16_t GetGraphArchiveNo(uint16_t index) const = 0;
    virtual bool GetCreateGraphBufferOnDemand(uint16_t index) const = 0;
    virtual uint16_t GetRecipe(uint16_t index) const = 0;
    virtual uint32_t GetMinimumFreeMemory() const = 0;
    virtual int32_t GetScreenCacheMaxCount() const = 0;
    virtual uint32_t GetOverlapCheck() const = 0;
    virtual std::string GetDefaultPrinter() const = 0;
    virtual uint32_t GetRpcResponseTimeout() const = 0;
    // The largest payload of a link message, in bytes (H2H.MaxMessageSize).
    virtual uint32_t GetH2HMaxMessageSize() const { return DefaultH2HMaxMessageSize; }
    static constexpr uint32_t DefaultH2HMaxMessageSize = 16777216;
    // How long a web-server process waits for the result of a write that the daemon took, in ms
    // (H2H.AssignResultTimeout).
    virtual uint32_t GetAssignResultTimeout() const { return DefaultAssignResultTimeout; }
    static constexpr uint32_t DefaultAssignResultTimeout = 30000;
    // How long an emulated PLC operation of a web-server process waits for each of the daemon's
    // outcomes, in milliseconds (H2H.CommEmulationTimeout).
    virtual uint32_t GetCommEmulationTimeout() const { return DefaultCommEmulationTimeout; }
    static constexpr uint32_t DefaultCommEmulationTimeout = 30000;
    virtual uint32_t GetHWSMemoryThreshold() const = 0;
    // The port of the web daemon's HTTP-to-HTTPS redirect (Web.RedirectPort, default 80).
    virtual uint16_t GetWebRedirectPort() const = 0;
    // How the web daemon holds out against password guessing and connection floods.
    struct WebGuard
    {
        uint32_t loginFreeAttempts = 3;        // Web.LoginFreeAttempts
        uint32_t loginDelayMs = 1000;          // Web.LoginDelay, doubling with each further failure
        uint32_t loginDelayMaxMs = 30000;      // Web.LoginDelayMax
        uint32_t loginLockoutAfter = 20;       // Web.LoginLockoutAfter (0: never)
        uint32_t loginLockoutSeconds = 300;    // Web.LoginLockoutTime
        uint32_t sessionLifetimeSeconds = 600; // Web.SessionLifetime, of a session no panel uses
        uint32_t handshakeSeconds = 5;         // Web.HandshakeTimeout
        uint32_t handshakesPerAddress = 16;    // Web.HandshakesPerAddress (0: no cap)
        uint32_t hwsLogsKept = 20;             // Web.HwsLogsKept (0: all)
    };
    virtual WebGuard GetWebGuard() const { return {}; }
    virtual uint32_t GetAudioVolume() const = 0;
    virtual uint32_t GetWebcamTimeout() const = 0;
    virtual bool GetPrefetchingAfterDataSync() const = 0;
    virtual bool GetUseC8StringHandling() const = 0;
    virtual bool GetStreamButtonSecureWin32Touch() const = 0;
    virtual int32_t GetGraphActiveChart(uint16_t index) const = 0;
    // The bound of one top-level script run; 0, a negative or an invalid text gives the default.
    virtual uint32_t GetScriptMaxInstructions() const { return 10'000'000; }
    virtual uint32_t GetScriptMaxRunTimeMs() const { return 60'000; }
    // How long the GUI thread waits at most for the PLC reads of one screen change (and for any
    // other synchronous read of its own); 0 never waits.
    static constexpr uint32_t DefaultGuiReadBoundMs = 1'000;
    virtual uint32_t GetGuiReadBoundMs() const { return DefaultGuiReadBoundMs; }
    // The most time between the two clicks of a double click, and the time a press is held to be
    // a long press: the project has no place for them.
    static constexpr uint32_t DefaultPointerTimeMs = 500;
    virtual uint32_t GetDoubleClickTimeMs() const { return DefaultPointerTimeMs; }
    virtual uint32_t GetLongPressTimeMs() const { return DefaultPointerTimeMs; }
    // The folder of the PDF file printer (Print.PdfFolder, as the site wrote it); empty: none.
    virtual std::string GetPrintPdfFolder() const { return {}; }
};
