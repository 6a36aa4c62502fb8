// The touch and backlight owner of a runtime: the touch lock with its symbol, the lock screen
// and the backlight forwarding.
#pragma once

#include "app/Backlight.h"
#include "app/TouchManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Tag {
class Value;
}

namespace Tiller::Touch {

// What the touch manager asks of the root visualization: its system image popups, keyed by
// system image index, and the lock screen overlay. Everything runs on the GUI thread.
class SystemPopupsAbs
{
public:
    virtual ~SystemPopupsAbs() = default;
    virtual void Open(uint16_t index, int x, int y, int width, int height, bool modal) = 0;
    virtual void Move(uint16_t index, int x, int y) = 0;
    virtual void Close(uint16_t index) = 0;
    virtual bool IsOpen(uint16_t index) = 0;
    virtual unsigned GetStateCount(uint16_t index) = 0;
    virtual void StartAnimation(uint16_t index, uint32_t systemImage) = 0;
    virtual void SelectState(uint16_t index, uint16_t state) = 0;

    // The lock screen over the current screen, modal; false when system image 12 is missing.
    virtual bool CreateLockScreen() = 0;
    // True while a lock screen exists and is shown.
    virtual bool IsLockScreenOpen() = 0;
    virtual void SetLockScreenShown(bool shown) = 0;
    // Takes the lock screen's modal registration back.
    virtual void EndLockScreenModal() = 0;
    // Ends every press in progress: the kit's pressed object and the current screen's controls.
    virtual void CancelPresses() {}
};

// The touch controller of the hardware access layer: its status word and its event callbacks.
// Each entry answers a result code of the layer (0 on success).
class ControllerAbs
{
public:
    using Callback = std::function<void(uint32_t event)>;
    virtual ~ControllerAbs() = default;
    virtual uint32_t ReadStatus(uint32_t& status) = 0;
    // The callback runs for the events of the mask until it is removed.
    virtual uint32_t AddCallback(uint32_t mask, Callback callback) = 0;
    virtual uint32_t RemoveCallback(uint32_t mask) = 0;
};

// The panel's controller: this platform has none, so every entry answers "not supported".
std::shared_ptr<ControllerAbs> CreateHwapiTouchController();

// The controller's events, as their callbacks' masks.
namespace TouchEvent {
constexpr uint32_t Ok = 0x01;
constexpr uint32_t Dirty = 0x02;
constexpr uint32_t Faulty = 0x04;
constexpr uint32_t Disable = 0x08;
constexpr uint32_t Enable = 0x10;
constexpr uint32_t Locked = 0x20;
constexpr uint32_t Unlocking = 0x40;
constexpr uint32_t Cancel = 0x80;
} // namespace TouchEvent

class Manager final : public TouchManager
{
public:
    static constexpr uint16_t LockSymbol = 2;
    static constexpr uint16_t TouchState = 1;
    static constexpr int LockSymbolSize = 110;
    static constexpr uint16_t DirtySymbol = 3;
    static constexpr uint16_t FaultySymbol = 4;
    static constexpr int DefectSymbolSize = 60;
    // The controller's status bit that asks a cancel to end the presses in progress.
    static constexpr uint32_t CancelPressesStatus = 0x10;
    using SystemValueSource = std::function<Tag::Value*(uint32_t id)>;

    // The controller is the panel's own unless one is given.
    Manager(SystemValueSource systemValues, std::shared_ptr<detail::Backlight> backlight,
            std::shared_ptr<ControllerAbs> controller = nullptr);
    // Takes the controller's callbacks back.
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Told every change of the locked state, whether or not the project has the touch-locked
    // system value: the PLC's status bit follows the lock through it.
    using LockedReport = std::function<void(bool locked)>;
    void SetLockedReport(LockedReport report) { m_LockedReport = std::move(report); }

    void SetScreenSize(uint32_t width, uint32_t height);
    void ApplyTouchSetting(bool symbolsEnabled, Tag::Value* statusTag);
    // Hands over the root's popups (null: none), without the controller.
    void Init(SystemPopupsAbs* popups);
    // The start-up's attachment of the root visualization's popups: reads the controller's status
    // (a failure is reported unless there is no controller, and ends it) and registers the
    // controller's eight event callbacks, once; a registration refused is logged on
    // "Touchscreen".
    void AttachVisualization(SystemPopupsAbs* popups);
    // What the controller's callbacks run, on the thread that delivers them.
    void OnTouchEvent(uint32_t event);

    void Lock();
    // Any unlock that is not counted ends the count as well.
    void Unlock();
    void LockCounted() override;
    // Unlocks only when the last counted lock is released; false when not locked or not counted.
    bool ReleaseCounted();
    void UnlockCounted() override { ReleaseCounted(); }
    // The backlight goes down to the lowest level that the backlight layer sets (it never writes
    // 0, so that a panel is not left dark), where its level can be read and set; the next touch
    // wakes it to the level it had.
    bool DisplayTimeout() override;
    bool WakeDisplay() override;
    bool IsDisplayOff() const { return m_DisplayOff; }
    void UnlockAll();
    bool IsLocked() const { return m_Locked; }
    uint32_t GetLockCount() const { return m_LockCount; }
    bool IsLockWorkerRunning() const;

    bool TouchLockRequest();
    void ShowLockScreen();
    void EndLockScreen();
    bool ClearTouchStatus();
    bool IsLockScreenActive();
    void HideSymbols();

    bool BacklightLearnDim() { return m_Backlight->LearnDim(); }
    bool BacklightTurnOn() { return m_Backlight->TurnOn(); }
    bool BacklightTurnOff() { return m_Backlight->TurnOff(); }
    bool BacklightSetValue(uint32_t level) override;
    bool BacklightSetDynamic(uint8_t level) { return m_Backlight->SetDynamic(level); }
    bool BacklightSetStatic(uint8_t level) { return m_Backlight->SetStatic(level); }
    bool BacklightGetValue(uint32_t& level) override;
    bool BacklightIsOff() { return m_Backlight->IsOff(); }

private:
    struct LockWorker;
    void DoUnlock();
    void SetLockedValue(bool value);
    void SetTouchLocked(bool value);
    void SetLockScreenFlag(bool value);
    bool LockScreenOpen();
    // "Touchscreen: Failed to <kind> due to <code's text>".
    void ReportFailure(int kind, uint32_t code);
    // Kind 5: nothing is reported without a controller, which there is not without a backlight.
    void ReportStatusFailure(uint32_t code);
    void ShowDefect(uint16_t shown, uint16_t hidden);
    void SetStatusTag(bool value);
    void SelectTouchState(uint16_t state);

    SystemValueSource m_SystemValues;
    std::shared_ptr<detail::Backlight> m_Backlight;
    std::shared_ptr<ControllerAbs> m_Controller;
    uint32_t m_TouchStatus = 0;
    std::optional<bool> m_ControllerPresent;
    // The masks the controller took.
    std::vector<uint32_t> m_Callbacks;
    bool m_CallbacksRegistered = false;
    bool m_SymbolsEnabled = false;
    Tag::Value* m_StatusTag = nullptr;
    bool m_Locked = false;
    bool m_DisplayOff = false;
    uint32_t m_LevelBeforeOff = 0;
    uint32_t m_ScreenWidth = 0;
    uint32_t m_ScreenHeight = 0;
    std::unique_ptr<LockWorker> m_LockWorker;
    SystemPopupsAbs* m_Popups = nullptr;
    bool m_LockScreenActive = false;
    bool m_LockSymbolShown = false;
    uint32_t m_LockCount = 0;
    Tag::Value* m_TouchLockedValue = nullptr;
    LockedReport m_LockedReport;
};

// The managers of the run modes: a hardware backlight in the panel modes, none in the
// web-server process.
std::unique_ptr<Manager> CreateTouchManagerHalyard(Manager::SystemValueSource systemValues);
std::unique_ptr<Manager> CreateTouchManagerHWS(Manager::SystemValueSource systemValues);

} // namespace Tiller::Touch
