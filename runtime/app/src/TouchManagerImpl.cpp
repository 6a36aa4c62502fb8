/*
 * Turns touch controller events into lock states, symbols and system messages, and dims and
 * restores the backlight. AttachVisualization stores the popups, reads the controller's status and
 * registers OnTouchEvent, which then drives the other methods. Two states overlap: the lock symbol
 * (m_Locked, m_LockSymbolShown) and the lock screen (m_LockScreenActive), and the touch-locked
 * value may fall to false only when neither holds it. Most popup work is skipped while no popups
 * are set.
 */
#include "app/TouchManagerImpl.h"

#include "app/Hwapi.h"

#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <tags/InternalValues.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>
#include <util/BlockingQueue.h>
#include <util/ThreadBase.h>

namespace Tiller::Touch {
namespace {

constexpr uint32_t TouchLockedSystemValue = 131;
constexpr int ReadStatusKind = 5;
constexpr uint16_t TouchStateAnimationImage = 0;

// Refuses every call, so with this controller AttachVisualization stops at the status read and
// registers no callbacks.
class HwapiTouchController final : public ControllerAbs
{
public:
    uint32_t ReadStatus(uint32_t&) override { return Hwapi::NotSupported(); }
    uint32_t AddCallback(uint32_t, Callback) override { return Hwapi::NotSupported(); }
    uint32_t RemoveCallback(uint32_t) override { return Hwapi::NotSupported(); }
};

// The callbacks in the order they are registered, with the name their refusal is logged with.
struct CallbackEntry
{
    uint32_t mask;
    const char* name;
};
constexpr CallbackEntry Callbacks[] = {
    {TouchEvent::Ok, "OK"},         {TouchEvent::Dirty, "dirty"},
    {TouchEvent::Faulty, "faulty"}, {TouchEvent::Enable, "enable"},
    {TouchEvent::Locked, "locked"}, {TouchEvent::Unlocking, "unlocking"},
    {TouchEvent::Cancel, "cancel"}, {TouchEvent::Disable, "disable"},
};

// The number tells which action failed: ShowLockScreen reports 2 and a failed status read reports
// 5. An unlisted one such as 4 gives "!UNKNOWN! (id 4)".
std::string FailureWords(int kind)
{
    switch (kind) {
    case 0:
        return "disable touchscreen";
    case 1:
        return "enable touchscreen";
    case 2:
        return "lock touchscreen";
    case 3:
        return "unlock touchscreen";
    case ReadStatusKind:
        return "read status";
    default:
        return "!UNKNOWN! (id " + std::to_string(kind) + ")";
    }
}

} // namespace

std::shared_ptr<ControllerAbs> CreateHwapiTouchController()
{
    return std::make_shared<HwapiTouchController>();
}

// Runs while the lock symbol is shown; it touches no state of the manager.
struct Manager::LockWorker final : Tiller::Utility::ThreadBase
{
    static constexpr Tiller::Utility::BlockingQueue::Item StopItem = 2;
    ~LockWorker() override { End(); }
    // A stop message must never wait in the queue for the next start.
    void End()
    {
        if (IsRunning())
            Stop();
    }
    // Time-outs have no effect; the thread just lives until the stop item arrives. Lock uses
    // IsRunning to tell whether the symbol still has to be opened.
    void Run() override
    {
        while (queue.TimedPop(3000) != StopItem) {
        }
    }
    void RequestStop() override { queue.Push(StopItem); }
    Tiller::Utility::BlockingQueue queue;
};

// A null controller is replaced by the platform's own. The backlight is used without a check, so
// it must not be null.
Manager::Manager(SystemValueSource systemValues, std::shared_ptr<detail::Backlight> backlight,
                 std::shared_ptr<ControllerAbs> controller)
    : m_SystemValues(std::move(systemValues)), m_Backlight(std::move(backlight)),
      m_Controller(controller ? std::move(controller) : CreateHwapiTouchController()),
      m_LockWorker(std::make_unique<LockWorker>())
{}

// The registered callbacks capture this, so they must be removed before the manager is gone.
// m_Callbacks lists just those the controller accepted.
Manager::~Manager()
{
    for (const uint32_t mask : m_Callbacks)
        m_Controller->RemoveCallback(mask);
}

void Manager::SetScreenSize(uint32_t width, uint32_t height)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
}

// The tag may be null; otherwise it must outlive its use here, as only the pointer is kept.
void Manager::ApplyTouchSetting(bool symbolsEnabled, Tag::Value* statusTag)
{
    m_SymbolsEnabled = symbolsEnabled;
    m_StatusTag = statusTag;
}

void Manager::Init(SystemPopupsAbs* popups)
{
    m_Popups = popups;
    SetLockedValue(m_Locked);
}

// May be called again with other popups: they are replaced each time, while the callbacks are
// registered once. A failed status read returns before the flag is set, so the next call tries the
// registration again.
void Manager::AttachVisualization(SystemPopupsAbs* popups)
{
    Init(popups);
    if (const uint32_t code = m_Controller->ReadStatus(m_TouchStatus); code != Hwapi::Success) {
        ReportStatusFailure(code);
        return;
    }
    if (m_CallbacksRegistered)
        return;
    // Set before the loop, so a callback the controller refuses is logged once and not tried again
    // at the next attach.
    m_CallbacksRegistered = true;
    for (const CallbackEntry& entry : Callbacks) {
        if (m_Controller->AddCallback(
                entry.mask, [this](uint32_t event) { OnTouchEvent(event); }) == Hwapi::Success) {
            m_Callbacks.push_back(entry.mask);
        } else {
            HALYARD_LOG(kc::Logger::Log::Debug, "Touchscreen")
                << "Failed to add touch " << entry.name << " callback\n";
        }
    }
}

void Manager::ReportFailure(int kind, uint32_t code)
{
    SystemMessage::PostError("Touchscreen: Failed to " + FailureWords(kind) + " due to " +
                             Hwapi::ResultCodeText(code));
}

// A panel without a backlight has no touch controller either; and a layer that does not support
// the controller has none (this platform's), whatever its backlight.
void Manager::ReportStatusFailure(uint32_t code)
{
    // Asked once, at the first failure, and remembered for later ones.
    if (!m_ControllerPresent)
        m_ControllerPresent = m_Backlight->IsSupported();
    if (*m_ControllerPresent && code != Hwapi::NotSupportedResult)
        ReportFailure(ReadStatusKind, code);
}

void Manager::SetStatusTag(bool value)
{
    if (m_StatusTag)
        m_StatusTag->Set(value);
}

void Manager::SelectTouchState(uint16_t state)
{
    if (m_Popups && m_Popups->IsOpen(TouchState))
        m_Popups->SelectState(TouchState, state);
}

// A dirty or faulty panel shows its symbol in the corner, in place of the other one.
void Manager::ShowDefect(uint16_t shown, uint16_t hidden)
{
    if (m_SymbolsEnabled) {
        if (m_Popups) {
            if (m_Popups->IsOpen(hidden))
                m_Popups->Close(hidden);
            if (!m_Popups->IsOpen(shown))
                m_Popups->Open(shown, 0, 0, DefectSymbolSize, DefectSymbolSize, false);
        }
        SetStatusTag(true);
    }
    SystemMessage::PostTouchDefect();
}

void Manager::OnTouchEvent(uint32_t event)
{
    switch (event) {
    case TouchEvent::Ok:
        HALYARD_LOG(kc::Logger::Log::Debug, "Touchscreen") << "GOT A TOUCHOK EVENT!!!\n";
        if (m_Popups) {
            for (const uint16_t symbol : {FaultySymbol, DirtySymbol})
                if (m_Popups->IsOpen(symbol))
                    m_Popups->Close(symbol);
        }
        SetStatusTag(false);
        break;
    case TouchEvent::Dirty:
        HALYARD_LOG(kc::Logger::Log::Debug, "Touchscreen") << "GOT A TOUCHDIRTY EVENT!!!\n";
        ShowDefect(DirtySymbol, FaultySymbol);
        break;
    case TouchEvent::Faulty:
        HALYARD_LOG(kc::Logger::Log::Debug, "Touchscreen") << "GOT A TOUCHFAULTY EVENT!!!\n";
        ShowDefect(FaultySymbol, DirtySymbol);
        break;
    case TouchEvent::Enable:
        // An active lock screen is ended in preference to the lock symbol.
        if (m_LockScreenActive)
            EndLockScreen();
        else if (m_LockSymbolShown)
            Unlock();
        SetLockScreenFlag(false);
        if (const uint32_t code = m_Controller->ReadStatus(m_TouchStatus); code != Hwapi::Success)
            ReportStatusFailure(code);
        else if (m_Backlight->IsOff())
            m_Backlight->TurnOn();
        break;
    case TouchEvent::Locked:
        if (m_LockSymbolShown && !m_Locked)
            Unlock();
        if (!m_LockScreenActive)
            ShowLockScreen();
        SelectTouchState(0);
        break;
    case TouchEvent::Unlocking:
        if (m_Popups && m_Popups->IsOpen(TouchState)) {
            // With fewer than two states there is no second picture to select, so an animation
            // shows the unlocking instead.
            if (m_Popups->GetStateCount(TouchState) < 2)
                m_Popups->StartAnimation(TouchState, TouchStateAnimationImage);
            m_Popups->SelectState(TouchState, 1);
        }
        break;
    case TouchEvent::Cancel:
        if (const uint32_t code = m_Controller->ReadStatus(m_TouchStatus); code != Hwapi::Success) {
            ReportStatusFailure(code);
            SelectTouchState(0);
        } else if ((m_TouchStatus & CancelPressesStatus) != 0) {
            if (m_Popups)
                m_Popups->CancelPresses();
        } else {
            SelectTouchState(0);
        }
        HALYARD_LOG(kc::Logger::Log::Debug, "Touchscreen") << "GOT A TOUCHCancel EVENT!!!\n";
        break;
    case TouchEvent::Disable:
        // A repeated event finds the symbol shown and does not lock again.
        if (!m_LockSymbolShown)
            Lock();
        break;
    default:
        break;
    }
}

bool Manager::IsLockWorkerRunning() const
{
    return m_LockWorker->IsRunning();
}

void Manager::SetTouchLocked(bool value)
{
    // Looked up at the first use; if the source gives null, the next call asks again.
    // m_LockedReport is told even when there is no such value.
    if (!m_TouchLockedValue && m_SystemValues)
        m_TouchLockedValue = m_SystemValues(TouchLockedSystemValue);
    if (m_TouchLockedValue)
        m_TouchLockedValue->Set(value);
    if (m_LockedReport)
        m_LockedReport(value);
}

void Manager::SetLockScreenFlag(bool value)
{
    if (Tag::Value* flag = Tag::ValueManager::Instance()->Find(Tag::InternalId::TouchLockScreen))
        flag->Set(value);
}

bool Manager::LockScreenOpen()
{
    return m_Popups && m_Popups->IsLockScreenOpen();
}

// True always passes. False is dropped while the lock screen is open or the symbol lock holds, so
// Init cannot release a lock that is still in force.
void Manager::SetLockedValue(bool value)
{
    if (!value && (LockScreenOpen() || m_Locked))
        return;
    SetTouchLocked(value);
}

// A second call while the worker runs and no lock screen is active opens nothing and only centres
// the symbol again. If the lock screen is active, its popup gives way to the symbol.
void Manager::Lock()
{
    SetTouchLocked(true);
    if (!m_LockWorker->IsRunning()) {
        if (m_Popups)
            m_Popups->Open(LockSymbol, 0, 0, LockSymbolSize, LockSymbolSize, true);
        m_LockWorker->Start();
    } else if (m_LockScreenActive) {
        if (m_Popups) {
            m_Popups->Close(TouchState);
            m_Popups->Open(LockSymbol, 0, 0, LockSymbolSize, LockSymbolSize, true);
        }
        m_LockScreenActive = false;
    }
    m_Locked = true;
    m_LockSymbolShown = true;
    if (m_Popups)
        m_Popups->Move(LockSymbol, static_cast<int>((m_ScreenWidth - LockSymbolSize) >> 1),
                       static_cast<int>((m_ScreenHeight - LockSymbolSize) >> 1));
}

// The flags are cleared before ShowLockScreen, which opens nothing while m_LockSymbolShown is set.
// If the lock screen is still open it takes over, and both the worker and the touch-locked value
// stay as they are.
void Manager::DoUnlock()
{
    if (m_Popups)
        m_Popups->Close(LockSymbol);
    m_Locked = false;
    m_LockSymbolShown = false;
    if (!LockScreenOpen())
        m_LockWorker->End();
    else
        ShowLockScreen();
    if (!LockScreenOpen() && !m_Locked)
        SetTouchLocked(false);
}

// Releases at once, whatever the count; ReleaseCounted is the way to give back a single lock.
void Manager::Unlock()
{
    DoUnlock();
    m_LockCount = 0;
}

void Manager::LockCounted()
{
    Lock();
    ++m_LockCount;
}

// After two LockCounted calls the first release returns true and stays locked, the second unlocks,
// and a third returns false. A lock made by Lock alone has count 0 and is not released here.
bool Manager::ReleaseCounted()
{
    if (!m_Locked || m_LockCount == 0)
        return false;
    if (--m_LockCount == 0)
        DoUnlock();
    return true;
}

// Ends counted locks only; one made by Lock alone stays.
void Manager::UnlockAll()
{
    if (m_LockCount > 0 && m_Locked)
        DoUnlock();
    m_LockCount = 0;
}

bool Manager::TouchLockRequest()
{
    ShowLockScreen();
    return true;
}

// While the lock symbol is shown, only m_LockScreenActive is set here.
void Manager::ShowLockScreen()
{
    if (!m_LockSymbolShown && m_Popups) {
        if (!m_Popups->CreateLockScreen()) {
            ReportFailure(2, Hwapi::NotSupportedResult);
        } else {
            SetLockScreenFlag(true);
            SetTouchLocked(true);
            m_Popups->SetLockScreenShown(true);
        }
    }
    m_LockScreenActive = true;
}

// While m_Locked holds, the touch-locked value and the shown state are left alone, since the
// symbol lock still needs them. m_LockScreenActive is cleared only after the test that closes the
// popup.
void Manager::EndLockScreen()
{
    SetLockScreenFlag(false);
    if (!m_Locked) {
        SetTouchLocked(false);
        if (m_Popups)
            m_Popups->SetLockScreenShown(false);
    }
    if (!m_LockSymbolShown && m_LockScreenActive) {
        m_LockWorker->End();
        if (m_Popups)
            m_Popups->Close(TouchState);
    }
    m_LockScreenActive = false;
    if (m_Popups)
        m_Popups->EndLockScreenModal();
}

// Unlike EndLockScreen, this closes no popup and leaves m_LockScreenActive as it is.
bool Manager::ClearTouchStatus()
{
    SetLockScreenFlag(false);
    if (!m_Locked) {
        SetTouchLocked(false);
        if (m_Popups)
            m_Popups->SetLockScreenShown(false);
    }
    return true;
}

bool Manager::IsLockScreenActive()
{
    return LockScreenOpen();
}

// Takes the popups away but keeps the lock flags, so the manager still counts as locked.
void Manager::HideSymbols()
{
    m_LockWorker->End();
    if (!m_Popups)
        return;
    if (m_LockScreenActive)
        m_Popups->Close(TouchState);
    if (m_LockSymbolShown)
        m_Popups->Close(LockSymbol);
}

bool Manager::DisplayTimeout()
{
    uint32_t level = 0;
    // The order matters: the level is read first, a level of 0 leaves nothing to switch off, and
    // only a successful set to 0 stores the old level. With 70 the display goes to 0, and
    // WakeDisplay brings back 70.
    if (!m_DisplayOff && BacklightGetValue(level) && level != 0 && BacklightSetValue(0)) {
        m_DisplayOff = true;
        m_LevelBeforeOff = level;
        HALYARD_LOG(kc::Logger::Log::Debug, "Touchscreen")
            << "Display time-out: backlight at its lowest level\n";
    } else if (!m_DisplayOff) {
        HALYARD_LOG(kc::Logger::Log::Debug, "Touchscreen")
            << "Display time-out: the backlight cannot be switched off\n";
    }
    return true;
}

// True tells the caller that the display was off and has been restored; false means there was
// nothing to wake.
bool Manager::WakeDisplay()
{
    if (!m_DisplayOff) {
        return false;
    }
    m_DisplayOff = false;
    BacklightSetValue(m_LevelBeforeOff);
    return true;
}

bool Manager::BacklightSetValue(uint32_t level)
{
    // Tested before the cast to eight bits, where 256 would turn into 0 and darken the display.
    if (level > 100)
        return false;
    m_Backlight->SetValue(static_cast<uint8_t>(level));
    return true;
}

// level is written only on success; on failure the caller's value is untouched.
bool Manager::BacklightGetValue(uint32_t& level)
{
    uint8_t value = 0;
    if (!m_Backlight->GetValue(value))
        return false;
    level = value;
    return true;
}

std::unique_ptr<Manager> CreateTouchManagerHalyard(Manager::SystemValueSource systemValues)
{
    // systemValues is used here first and moved only in the next statement; the reverse order
    // would hand the backlight an emptied source.
    auto backlight = std::make_shared<detail::BacklightHalyard>(
        systemValues, *Tag::ValueManager::Instance(), std::make_shared<detail::HwapiBacklight>());
    return std::make_unique<Manager>(std::move(systemValues), std::move(backlight));
}

std::unique_ptr<Manager> CreateTouchManagerHWS(Manager::SystemValueSource systemValues)
{
    return std::make_unique<Manager>(std::move(systemValues),
                                     std::make_shared<detail::BacklightHWS>());
}

} // namespace Tiller::Touch
