// The root of the screens: one full-display composite that shows the current screen and the
// popups above it and performs every screen change with its transition, scripts and system
// values. GUI thread only; other threads change screens through the requests.
#pragma once

#include <visualization/OverlayMarker.h>
#include <visualization/PopupHidePolicy.h>
#include <visualization/PreviousScreenStack.h>
#include <visualization/ScreenChanger.h>

#include <controls/ObjectControl.h>
#include <runner/InputLock.h>
#include <runner/RootVisualizationAbs.h>

#include <kit/GUIAnimation.h>

#include <functional>
#include <memory>
#include <vector>

class VisualizationServicesAbs;

namespace Screens {
class Keyboard;
class ScreenAbs;
} // namespace Screens

namespace Controls {
class ControlBase;
}

namespace Tag {
class ValueFormatter;
}

class RootVisualization final : public Controls::CompositeItemBase,
                                public CGUIAnimationObserver,
                                public RootVisualizationAbs,
                                public ScreenChangerAbs,
                                public PopupHideHostAbs
{
public:
    static constexpr uint16_t NoScreen = 0xFFFF;
    static constexpr uint32_t ValueFileName = 4;
    static constexpr uint32_t ValueName = 5;
    static constexpr uint32_t ValueChangeTime = 132;
    static constexpr uint32_t ValuePreviousScreen = 138;
    static constexpr uint32_t ValueNameWithBlanks = 142;

    RootVisualization(CGUICompositeObject* parent, VisualizationServicesAbs& services,
                      uint32_t overlapCheck);
    ~RootVisualization() override;

    bool GetItemFlag() const override { return false; }
    uint16_t GetItemType() const override { return 0; }
    uint32_t GetItemNumber() const override { return 0xFFFFFFFFu; }

    // The screen change: false for 0xFFFF and for a screen that cannot be had.
    bool ChangeScreen(int32_t screenId, uint8_t transition, bool runScripts,
                      bool noTimeoutRestart) override;
    bool ChangeScreen(int32_t screenId, int32_t transition, bool noScripts, bool noTimeoutRestart,
                      int32_t durationMs);
    void ReloadCurrentScreen() override;
    // A change asked for while one is running: carried out when it finishes; a later one replaces
    // it.
    void QueueScreenChange(int32_t screenId, uint8_t transition);
    bool IsChangeInProgress() const { return m_Outgoing != nullptr; }

    int32_t GetCurrentScreenId() const override { return m_CurrentScreenId; }
    Screens::ScreenAbs* GetCurrentScreen() const { return m_Current; }
    // The screen a change has last been asked to show; 0xFFFF before the first.
    uint16_t GetChangingToId() const { return m_ChangingToId; }
    // The screen is about to be deleted by its owner: it is taken off the display first.
    void LeaveScreen(Screens::ScreenAbs& screen);

    // Called when the root is deleted, before the kit deletes its children: the owner of the
    // screens it shows lets them go while the root can still take them off the display.
    void SetOnDestroy(std::function<void()> call) { m_OnDestroy = std::move(call); }

    // The screen change that the start-up performs once everything is set up (the project's
    // start screen); a start script may cancel it.
    void SetPendingScreenChange(int32_t screenId);
    void ClearPendingScreenChange() { m_PendingScreenChange = false; }
    bool HasPendingScreenChange() const { return m_PendingScreenChange; }
    // Changes to the pending screen when one is pending; false otherwise or when the change fails.
    bool PerformPendingScreenChange();
    PreviousScreenStack& GetPreviousScreenStack() override { return m_Stack; }

    // Popups, top last.
    void AddPopup(Screens::ScreenAbs& popup);
    bool HasPopup() const { return !m_Popups.empty(); }
    uint16_t GetPopupCountValue() const { return static_cast<uint16_t>(m_Popups.size()); }
    Screens::ScreenAbs* GetTopPopup() const;
    // The last popup if it is modal.
    Screens::ScreenAbs* GetTopModalPopup() const;
    // The last popup when it is active.
    Screens::ScreenAbs* GetActivePopup() const;
    void CloseTopPopup();
    bool HasActivePopup() const override { return GetActivePopup() != nullptr; }
    // Closes from the top while the top popup is active or modal.
    void CloseAllPopups() override;
    OverlayMarkers& GetMarkers() { return m_Markers; }
    bool IsHiddenByPopup(CGUIObject* object) const { return m_HidePolicy.IsCovered(object); }

    // Keyboards as popups: the keyboard of the id for the bound value's data type, opened for the
    // owner control (may be null) and loaded with the tag's value; null for 0xFFFF or a keyboard
    // that cannot be had or opened.
    Screens::Keyboard* OpenKeyboardPopup(uint16_t id, Controls::ControlBase* owner,
                                         Tag::ValueFormatter* bound,
                                         const CGUIRect* rect = nullptr);
    // The keyboard on top of the popups; null when the top popup is none.
    Screens::Keyboard* GetTopKeyboard() const;
    // Closes the modal top popup when it accepts the code (0 cancels); the script runs first
    // unless it is 0xFFFF. False when there is no modal popup or it refused, and it stays open.
    bool CloseTopPopupWithCode(uint16_t code, uint16_t functionId, uint16_t script);

    // The process-wide root: the last one made, null once it is gone.
    static RootVisualization* Instance();
    // The renderer's draw filter (every control asks it before it draws): a pass over the whole
    // display without popups draws everything; otherwise an object beneath a popup is skipped,
    // and so is everything while the area being drawn is empty. True without a root.
    static bool CheckScreenSize(const CGUIObject& object);

    void CloseKeyboard() override {}
    void ClearResources() override {}
    bool IsFrameTimeShown() const override { return (m_Flags & 1u) != 0; }
    bool TakeFrameSkip() override;

    // PopupHideHostAbs
    CGUICompositeObject& GetRootObject() override { return *this; }
    size_t GetPopupCount() const override { return m_Popups.size(); }
    CGUIObject* GetPopupObject(size_t index) const override;
    bool IsPopupOpaque(size_t index) const override;
    bool IsKeyboardOpen() const override { return false; }

protected:
    void OnStatusChanged(AnimationID_t animation, Status status) override;
    // White below every child.
    bool DoDraw() override;
    // Reports the duration of a finished change once its first frame is drawn.
    bool DoPostDraw() override;

private:
    void StartTransition(Screens::ScreenAbs& next, int32_t durationMs);
    void FinishScreenChange();
    void PublishScreen();

    VisualizationServicesAbs& m_Services;
    uint32_t m_ChangeStartTick = 0;
    Screens::ScreenAbs* m_Current = nullptr;
    Screens::ScreenAbs* m_Outgoing = nullptr;
    CGUIObject* m_Moving = nullptr;
    CGUICompositeObject* m_Wrapper = nullptr;
    int32_t m_TransitionKind = 0;
    PreviousScreenStack m_Stack;
    int32_t m_CurrentScreenId = -1;
    uint16_t m_ChangingToId = NoScreen;
    int32_t m_QueuedScreenId = -1;
    uint8_t m_QueuedTransition = 0;
    uint16_t m_Flags = 0;
    bool m_SkipFrameReport = false;
    uint16_t m_DeferredOpenScript = NoScreen;
    PopupHidePolicy m_HidePolicy;
    std::vector<Screens::ScreenAbs*> m_Popups;
    bool m_ReportTimePending = false;
    bool m_FirstChange = true;
    std::function<void()> m_OnDestroy;
    bool m_PendingScreenChange = false;
    int32_t m_PendingScreenId = NoScreen;
    InputLockToken m_ChangeLock;
    OverlayMarkers m_Markers{*this};
};
