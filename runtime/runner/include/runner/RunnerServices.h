// What the runner GUI and the input media use of the runtime object, the run-mode factory and
// the neighbouring services. The runtime's start-up provides the implementation; services whose
// subsystems are not there yet answer as null objects (the defaults below).
#pragma once

#include <services/SystemMessageObserver.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGUI;
class RootVisualizationAbs;
class SpecialFunctionRegistryAbs;

namespace Tiller::Utility {
class TimeoutThread;
}

// A project image sequence: its image indices (the first is the sequence's own image) and its
// frame count.
struct ImageSequence
{
    std::vector<uint32_t> indices;
    uint32_t frameCount = 0;
};

class RunnerServicesAbs
{
public:
    virtual ~RunnerServicesAbs() = default;

    // --- Project and language ---------------------------------------------------------------
    // Ends with "/".
    virtual std::string GetProjectDirectory() const = 0;
    // The project language file of the language, empty when there is none.
    virtual std::string FindLanguageFile(uint8_t language) const = 0;
    // The runtime's system text file of the language, empty when there is none.
    virtual std::string FindSystemTextFile(uint8_t language) const = 0;
    virtual uint8_t GetDefaultLanguage() const = 0;
    // The runtime's current-language value.
    virtual uint8_t GetLanguageValue() const = 0;
    virtual void SetLanguageValue(uint8_t language) = 0;
    // Persists the language ("General.Language" of the application state).
    virtual void StoreLanguage(uint8_t language) = 0;
    virtual void SetSystemKeyboardName(const std::string& name) = 0;
    // Reads "SYSKEYTEXT.XML" of the folder.
    virtual void LoadSystemKeyTexts(const std::string& folder) = 0;
    // System values 243 (current language) and 8 (current language file).
    virtual void RefreshLanguageSystemValues() = 0;
    // System value 137: the average frame time in milliseconds.
    virtual void SetFrameTime(uint32_t ms) = 0;

    // --- Project images ---------------------------------------------------------------------
    virtual uint32_t GetImageCount() const = 0;
    // Relative to "appl/bmp/".
    virtual std::string GetImageName(uint32_t index) const = 0;
    // Replaces the name of an existing index; false when the index has none.
    virtual bool SetImageName(uint32_t index, const std::string& name) = 0;
    // Adds a name; an index that has one keeps it.
    virtual void InsertImageName(uint32_t index, const std::string& name) = 0;
    virtual std::vector<ImageSequence>& GetImageSequences() = 0;
    // The resource manager's dynamic image of the file, and its immediate load.
    virtual int32_t RegisterImageFile(const std::string& path) = 0;
    virtual void RequestImage(int32_t kitImage) = 0;

    // --- Run-mode factory -------------------------------------------------------------------
    virtual std::unique_ptr<RootVisualizationAbs> CreateRootVisualization(CGUI& root);
    // Null means the registry could not be made. Until special functions exist: an empty one.
    virtual std::shared_ptr<SpecialFunctionRegistryAbs>
    CreateSpecialFunctions(RootVisualizationAbs* rootVisualization);
    // The inactivity time-out thread (not started); null while nothing acts on time-outs.
    virtual std::unique_ptr<Tiller::Utility::TimeoutThread>
    CreateTimeoutThread(RootVisualizationAbs* rootVisualization);

    // --- Neighbouring services --------------------------------------------------------------
    virtual void InitLogServer() {}
    // Unless forced, writes only when logging runs and the last write is old enough.
    virtual void FlushLogServer(bool /*force*/) {}
    virtual void LogShutDown(bool /*runtimeClosed*/) {}
    virtual void OpenDefaultPrinter() {}
    // 2.0 for the system printer, 1.0 for the null printer.
    virtual double GetPrinterFontScale() const { return 1.0; }
    virtual void StartGraphBlocks() {}
    virtual void StopGraphBlocks() {}
    virtual bool NeedsAlarmSinkCycle() const { return false; }
    virtual void RunAlarmSinkCycle() {}
    // The script engine's cyclic step.
    virtual void RunScriptCycle() {}
    // The on-screen system-message view.
    virtual void InitSystemMessageView(RootVisualizationAbs* /*rootVisualization*/) {}
    virtual void ShowSystemMessage(int /*number*/, const std::string& /*text*/,
                                   bool /*informational*/, SystemMessage::Action /*action*/)
    {}
    virtual void DestroySystemMessageView() {}
    // The window's position and frame visibility in the persisted state.
    virtual void RestoreWindowPlacement() {}
    virtual void StoreWindowPlacement() {}
    // The language hook of the web-server process's daemon client; unused elsewhere.
    virtual void OnLanguageChanged(uint8_t /*language*/) {}

    // --- Input media ------------------------------------------------------------------------
    // System values 16, 17 and 143.
    virtual void RefreshResourceSystemValues() {}
    // Writes the persisted state when a persisted value changed.
    virtual void SavePersistedStateIfChanged() {}
    virtual void DispatchDeferredCalls() {}
    virtual bool IsDataSyncDone() const { return true; }
    virtual bool GetPrefetchingAfterDataSync() const { return false; }
    // One step of the screen prefetch; true when it did work.
    virtual bool ProcessPrefetchQueue() { return false; }
    // System values 133 and 134.
    virtual void SetPointerPosition(int32_t /*x*/, int32_t /*y*/) {}
    // Milliseconds.
    virtual uint32_t GetDoubleClickTime() const { return 500; }
    virtual uint32_t GetLongPressTime() const { return 500; }
    // The touch manager's input test; true means the event is the touch manager's.
    virtual bool TouchManagerTakesInput() { return false; }
    virtual void NotifyTouchInputDropped() {}
    // A press while the display is off: true when it only woke the display.
    virtual bool WakeDisplay() { return false; }
    // 0 when the query succeeded; this platform's hardware layer answers 2 (not supported).
    virtual int QueryShutdownRequest(bool& requested)
    {
        requested = false;
        return 2;
    }
    // Shows the window, puts the shut-down text up, blocks input and posts the kit's quit.
    virtual void ShutDownGui() {}
};
