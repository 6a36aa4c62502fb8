// The touch manager's screen side: its lock screen is the touch acknowledge overlay over the
// root, modal while it is up; the system image popups go to the given popups (none: nothing).
#pragma once

#include <app/TouchManagerImpl.h>

#include <kit/GUIObject.h>

#include <functional>

namespace Controls {

class TouchAcknowledgeOverlay;

class TouchOverlayPopups final : public Tiller::Touch::SystemPopupsAbs
{
public:
    // The acknowledgement is the touch manager's clear operation.
    TouchOverlayPopups(CGUICompositeObject& root, std::function<void()> acknowledge,
                       Tiller::Touch::SystemPopupsAbs* imagePopups = nullptr);
    ~TouchOverlayPopups() override;
    TouchOverlayPopups(const TouchOverlayPopups&) = delete;
    TouchOverlayPopups& operator=(const TouchOverlayPopups&) = delete;

    void Open(uint16_t index, int x, int y, int width, int height, bool modal) override;
    void Move(uint16_t index, int x, int y) override;
    void Close(uint16_t index) override;
    bool IsOpen(uint16_t index) override;
    unsigned GetStateCount(uint16_t index) override;
    void StartAnimation(uint16_t index, uint32_t systemImage) override;
    void SelectState(uint16_t index, uint16_t state) override;

    // False, and nothing made, when the project has no system image 12.
    bool CreateLockScreen() override;
    bool IsLockScreenOpen() override;
    void SetLockScreenShown(bool shown) override;
    void EndLockScreenModal() override;
    // Runs what the program gives (SetCancelPresses); nothing without.
    void CancelPresses() override;
    void SetCancelPresses(std::function<void()> cancel) { m_CancelPresses = std::move(cancel); }

    TouchAcknowledgeOverlay* GetOverlay() const;

private:
    void DestroyOverlay();

    CGUICompositeObject& m_Root;
    std::function<void()> m_Acknowledge;
    std::function<void()> m_CancelPresses;
    Tiller::Touch::SystemPopupsAbs* m_ImagePopups;
    CGUIObjectHandle m_Overlay;
    bool m_Modal = false;
};

} // namespace Controls
