#include "app/TouchManagerImpl.h"

#include <tags/InternalValues.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>
#include <util/BlockingQueue.h>
#include <util/SystemMessages.h>
#include <util/ThreadBase.h>

namespace Tiller::Touch {
namespace {

constexpr uint32_t TouchLockedSystemValue = 131;

} // namespace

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
    void Run() override
    {
        while (queue.TimedPop(3000) != StopItem) {
        }
    }
    void RequestStop() override { queue.Push(StopItem); }
    Tiller::Utility::BlockingQueue queue;
};

Manager::Manager(SystemValueSource systemValues, std::shared_ptr<detail::Backlight> backlight)
    : m_SystemValues(std::move(systemValues)), m_Backlight(std::move(backlight)),
      m_LockWorker(std::make_unique<LockWorker>())
{}

Manager::~Manager() = default;

void Manager::SetScreenSize(uint32_t width, uint32_t height)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
}

void Manager::ApplyTouchSetting(bool symbolsEnabled, Tag::Value* statusTag)
{
    m_SymbolsEnabled = symbolsEnabled;
    m_StatusTag = statusTag;
}

void Manager::Init(SystemPopupsAbs* popups)
{
    m_Popups = popups;
    // The touch controller's status and events are not reachable on this platform: no
    // controller is registered, and its absence is not reported.
    SetLockedValue(m_Locked);
}

bool Manager::IsLockWorkerRunning() const
{
    return m_LockWorker->IsRunning();
}

void Manager::SetTouchLocked(bool value)
{
    if (!m_TouchLockedValue && m_SystemValues)
        m_TouchLockedValue = m_SystemValues(TouchLockedSystemValue);
    if (m_TouchLockedValue)
        m_TouchLockedValue->Set(value);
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

void Manager::SetLockedValue(bool value)
{
    if (!value && (LockScreenOpen() || m_Locked))
        return;
    SetTouchLocked(value);
}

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

bool Manager::ReleaseCounted()
{
    if (!m_Locked || m_LockCount == 0)
        return false;
    if (--m_LockCount == 0)
        DoUnlock();
    return true;
}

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

void Manager::ShowLockScreen()
{
    if (!m_LockSymbolShown && m_Popups) {
        if (!m_Popups->CreateLockScreen()) {
            SystemMessage::PostError(
                "Touchscreen: Failed to lock touchscreen due to HWAPI_NotSupported");
        } else {
            SetLockScreenFlag(true);
            SetTouchLocked(true);
            m_Popups->SetLockScreenShown(true);
        }
    }
    m_LockScreenActive = true;
}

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

bool Manager::BacklightSetValue(uint32_t level)
{
    if (level > 100)
        return false;
    m_Backlight->SetValue(static_cast<uint8_t>(level));
    return true;
}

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
