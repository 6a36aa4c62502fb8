// The touch and backlight owner of a runtime: the touch lock with its symbol, the lock screen
// and the backlight forwarding.
#pragma once

#include "app/Backlight.h"
#include "app/TouchManager.h"

#include <cstdint>
#include <functional>
#include <memory>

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
};

class Manager final : public TouchManager
{
public:
    static constexpr uint16_t LockSymbol = 2;
    static constexpr uint16_t TouchState = 1;
    static constexpr int LockSymbolSize = 110;
    using SystemValueSource = std::function<Tag::Value*(uint32_t id)>;

    Manager(SystemValueSource systemValues, std::shared_ptr<detail::Backlight> backlight);
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    void SetScreenSize(uint32_t width, uint32_t height);
    void ApplyTouchSetting(bool symbolsEnabled, Tag::Value* statusTag);
    void Init(SystemPopupsAbs* popups);

    void Lock();
    // Any unlock that is not counted ends the count as well.
    void Unlock();
    void LockCounted() override;
    // Unlocks only when the last counted lock is released; false when not locked or not counted.
    bool ReleaseCounted();
    void UnlockCounted() override { ReleaseCounted(); }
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

    SystemValueSource m_SystemValues;
    std::shared_ptr<detail::Backlight> m_Backlight;
    bool m_SymbolsEnabled = false;
    Tag::Value* m_StatusTag = nullptr;
    bool m_Locked = false;
    uint32_t m_ScreenWidth = 0;
    uint32_t m_ScreenHeight = 0;
    std::unique_ptr<LockWorker> m_LockWorker;
    SystemPopupsAbs* m_Popups = nullptr;
    bool m_LockScreenActive = false;
    bool m_LockSymbolShown = false;
    uint32_t m_LockCount = 0;
    Tag::Value* m_TouchLockedValue = nullptr;
};

// The managers of the run modes: a hardware backlight in the panel modes, none in the
// web-server process.
std::unique_ptr<Manager> CreateTouchManagerHalyard(Manager::SystemValueSource systemValues);
std::unique_ptr<Manager> CreateTouchManagerHWS(Manager::SystemValueSource systemValues);

} // namespace Tiller::Touch
