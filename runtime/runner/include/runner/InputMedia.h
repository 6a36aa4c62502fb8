// The input media of the run modes: the kit's source of input events and the place where the
// main loop waits. Each turn runs the runtime's periodic ticks, the deferred calls and the task
// queue, then waits for the next window message as long as the kit allows.
#pragma once

#include <runner/ClickSynthesizer.h>
#include <runner/InputLock.h>

#include <kit/GUIInputWindows.h>

#include <cstdint>
#include <memory>

class RunnerServicesAbs;
class TouchGestureHandler;

namespace Platform::Gui {
class RuntimeWindowAbs;
}

namespace Tiller::Utility {
class QueueLoopTimers;
}

namespace ET {

// The runtime's periodic work of one input media; every tick runs in the first turn.
class PeriodicTicks
{
public:
    explicit PeriodicTicks(RunnerServicesAbs& services, bool withTenSecondTick);

    // Script engine cycle every 100 ms.
    void RunScriptTick(uint32_t now);
    // On a 1 s grid: the clock, the log flush and, every 5 s, the resource system values; every
    // 10 s the persisted state.
    void RunSlowTicks(uint32_t now);

private:
    RunnerServicesAbs& m_Services;
    bool m_WithTenSecondTick;
    uint32_t m_LastScript = 0;
    uint32_t m_LastSecond = 0;
    uint32_t m_LastFiveSeconds = 0;
    uint32_t m_LastTenSeconds = 0;
};

class InputMediaBase : public CGUIInputWindows, public InputLock
{
public:
    struct Options
    {
        bool shutdownQuery = true;
        bool tenSecondTick = true;
        bool ownWait = false;    // the adaptive wait of the GUI mode instead of the kit's
        bool clicks = false;     // click synthesizer
        bool touchFixUp = false; // WM_TOUCH handling and the touch manager's input test
        uint32_t waitCap = 0;    // 0: none
    };

    // The window must outlive the input media. The first input media made becomes the kit's
    // and arms the task queue's wake-up on its window.
    InputMediaBase(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window,
                   const Options& options);
    ~InputMediaBase() override;

    std::unique_ptr<CGUIEvent> GetEvent(uint32_t waitMs) override;
    bool GetNextMessage(Platform::Message& msg, uint32_t requestedMs) override;
    std::unique_ptr<CGUIEvent> TranslateEvent(const Platform::Message& msg) override;
    // The window's two-finger gestures and their zoom steps go to the gesture handler, which
    // hands them to the screen control under the fingers; the rest goes on as the kit's.
    void DispatchMessage(const Platform::Message& msg) override;

    InputLockToken Block(bool exempt = false) override;
    uint32_t BlockCount() const override { return m_Lock->Count(); }

    // The GUI mode's wait: over 50 ms a blocking wait bounded by timer 666, 20 to 50 ms a sleep
    // of 10 ms, less no wait; then a removing peek. Mouse messages of other windows are
    // dispatched here. True with a message.
    bool WaitForMessage(Platform::Message& msg, uint32_t waitMs);
    uint32_t GetNextWait() const { return m_NextWait; }

    // The registered message that carries a touch gesture in lParam.
    static uint32_t GestureMessage();

private:
    void SetNextWait(const Platform::Message& msg, bool received, uint32_t requestedMs);
    void DropQueuedMouseInput();
    void FixUpTouch(Platform::Message& msg);

    RunnerServicesAbs& m_Services;
    Platform::Gui::RuntimeWindowAbs& m_Window;
    Options m_Options;
    PeriodicTicks m_Ticks;
    std::shared_ptr<InputLockState> m_Lock;
    std::unique_ptr<ClickSynthesizer> m_Clicks;
    std::unique_ptr<Tiller::Utility::QueueLoopTimers> m_LoopTimers;
    std::unique_ptr<TouchGestureHandler> m_Gestures;
    uint32_t m_NextWait = 100;
    bool m_DataSyncDone = false;
    bool m_PrefetchAfterDataSync;
    intptr_t m_SavedPressPoint = 0;
    bool m_PressSeen = false;
    // The release of a press that only woke the display.
    bool m_DropRelease = false;
};

// Normal runtime and web daemon with local GUI.
class ModelGUI final : public InputMediaBase
{
public:
    ModelGUI(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window);
};

// Headless web daemon: the kit's wait and translation.
class ModelNoGUI final : public InputMediaBase
{
public:
    ModelNoGUI(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window);
};

// Web-server process: waits capped at 25 ms so that draw commands leave promptly.
class ModelWeb final : public InputMediaBase
{
public:
    static constexpr uint32_t WaitCap = 25;
    ModelWeb(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window);
};

enum class Mode
{
    Gui,       // normal runtime and web daemon with local GUI
    NoGui,     // headless web daemon
    WebServer, // web-server process
};

// The input-media creation of the run-mode factory: the media of the mode, whose input lock
// becomes the process-wide one unless one is registered already.
std::shared_ptr<InputMediaBase> CreateInputMedia(Mode mode, RunnerServicesAbs& services,
                                                 Platform::Gui::RuntimeWindowAbs& window);

} // namespace ET
