/*
 * Forwards image popup calls to an optional implementation and runs the lock screen itself. The
 * lock screen has two halves with separate lifetimes: the overlay object below m_Root, and the
 * modal state in which m_Root is an input root of the GUI. CreateLockScreen sets up both, while
 * EndLockScreenModal and DestroyOverlay each undo one.
 */
#include <controls/TouchOverlayPopups.h>

#include <controls/Button.h>
#include <controls/TouchAcknowledgeOverlay.h>

#include <runner/RunnerGUI.h>

#include <kit/GUI.h>

namespace Controls {

TouchOverlayPopups::TouchOverlayPopups(CGUICompositeObject& root, std::function<void()> acknowledge,
                                       Tiller::Touch::SystemPopupsAbs* imagePopups)
    : m_Root(root), m_Acknowledge(std::move(acknowledge)), m_ImagePopups(imagePopups)
{}

TouchOverlayPopups::~TouchOverlayPopups()
{
    EndLockScreenModal();
    DestroyOverlay();
}

void TouchOverlayPopups::Open(uint16_t index, int x, int y, int width, int height, bool modal)
{
    if (m_ImagePopups != nullptr)
        m_ImagePopups->Open(index, x, y, width, height, modal);
}

void TouchOverlayPopups::Move(uint16_t index, int x, int y)
{
    if (m_ImagePopups != nullptr)
        m_ImagePopups->Move(index, x, y);
}

void TouchOverlayPopups::Close(uint16_t index)
{
    if (m_ImagePopups != nullptr)
        m_ImagePopups->Close(index);
}

bool TouchOverlayPopups::IsOpen(uint16_t index)
{
    return m_ImagePopups != nullptr && m_ImagePopups->IsOpen(index);
}

unsigned TouchOverlayPopups::GetStateCount(uint16_t index)
{
    // Without image popups there are no states to select from, hence 0.
    return m_ImagePopups != nullptr ? m_ImagePopups->GetStateCount(index) : 0;
}

void TouchOverlayPopups::StartAnimation(uint16_t index, uint32_t systemImage)
{
    if (m_ImagePopups != nullptr)
        m_ImagePopups->StartAnimation(index, systemImage);
}

void TouchOverlayPopups::SelectState(uint16_t index, uint16_t state)
{
    if (m_ImagePopups != nullptr)
        m_ImagePopups->SelectState(index, state);
}

TouchAcknowledgeOverlay* TouchOverlayPopups::GetOverlay() const
{
    return m_Overlay.GetAs<TouchAcknowledgeOverlay>();
}

void TouchOverlayPopups::DestroyOverlay()
{
    // Deleting null is harmless, so this also serves when no overlay was made. The handle is
    // emptied afterwards.
    delete GetOverlay();
    m_Overlay = CGUIObjectHandle();
}

bool TouchOverlayPopups::CreateLockScreen()
{
    RunnerGUI* runner = RunnerGUI::Instance();
    const uint32_t image = GetSystemImage(TouchAcknowledgeOverlay::OutsideImage);
    // Checked before anything changes, so a failure leaves an earlier overlay and the modal state
    // as they were.
    if (runner == nullptr || image == 0 || runner->GetImage(image, false) <= 0)
        return false;
    // m_Modal keeps a repeated call from adding the root twice, since EndLockScreenModal removes
    // it once. Without a GUI the overlay is still made, but not modal.
    if (CGUI* gui = CGUI::Instance(); gui != nullptr && !m_Modal) {
        gui->AddInputRoot(&m_Root);
        m_Modal = true;
    }
    DestroyOverlay();
    m_Overlay = CGUIObjectHandle(new TouchAcknowledgeOverlay(&m_Root, nullptr, m_Acknowledge));
    return true;
}

bool TouchOverlayPopups::IsLockScreenOpen()
{
    const TouchAcknowledgeOverlay* overlay = GetOverlay();
    // A hidden overlay counts as closed, even while the modal state lasts.
    return overlay != nullptr && !overlay->IsInvisible();
}

void TouchOverlayPopups::SetLockScreenShown(bool shown)
{
    if (TouchAcknowledgeOverlay* overlay = GetOverlay())
        overlay->Show(shown);
}

void TouchOverlayPopups::EndLockScreenModal()
{
    if (!m_Modal)
        return;
    // Cleared even when the GUI is gone, so a later call, such as the destructor's, does nothing.
    m_Modal = false;
    if (CGUI* gui = CGUI::Instance())
        gui->RemoveInputRoot(&m_Root);
}

void TouchOverlayPopups::CancelPresses()
{
    if (m_CancelPresses)
        m_CancelPresses();
}

} // namespace Controls
