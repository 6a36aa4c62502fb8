// The root of the screens: one full-display composite that shows the current screen and the
// popups above it and performs every screen change with its transition, scripts and system
// values. GUI thread only; other threads change screens through the requests.
#pragma once

#include <controls/PreviousScreenStack.h>
#include <controls/ScreenChanger.h>
#include <visualization/OverlayMarker.h>
#include <visualization/PopupHidePolicy.h>
#include <visualization/ScreenTimeout.h>
#include <visualization/ScreenTransition.h>

#include <controls/ObjectControl.h>
#include <controls/OverlayHost.h>
#include <recipes/RecipeControlRegistry.h>
#include <runner/InputLock.h>
#include <runner/RootVisualizationAbs.h>

#include <kit/GUIAnimation.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class PopupServicesAbs;
class RootScreenHost;
class VisualizationServicesAbs;

namespace Alarm {
class Alarm;
}

namespace Controls {
class Button;
class ControlBase;
class FileSelection;
} // namespace Controls

namespace Screens {
class Keyboard;
class ModalShade;
class PopupEditContextAbs;
class ScreenAbs;
class ScreenRootAbs;
} // namespace Screens

namespace Tag {
class Value;
class ValueFormatter;
} // namespace Tag

class RootVisualization final : public Controls::CompositeItemBase,
                                public CGUIAnimationObserver,
                                public Controls::OverlayHostAbs,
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
    // The screen being left while a change runs; null otherwise.
    Screens::ScreenAbs* GetOutgoingScreen() const { return m_Outgoing; }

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

    // The inactivity time-outs of the screen shown, armed when a change ends: after the screen
    // time-out without input the root changes to the time-out screen (0 ms: never); the second
    // time-out is the runtime's display time-out while the screen is shown.
    static constexpr int ScreenTimeoutSlot = 1;
    static constexpr int SecondTimeoutSlot = 2;
    void SetScreenTimeout(uint32_t milliseconds, uint16_t timeoutScreen);
    void ArmSecondTimeout(uint32_t milliseconds);
    // The screen time-out fired: a change to the time-out screen that restarts no time-out.
    bool ScreenTimeoutExpired() { return m_ScreenTimeout.Expired(); }
    // Input after a time-out change: the touch manager hears of it once.
    void ScreenTimeoutAcknowledged() { m_ScreenTimeout.Acknowledged(); }
    const ScreenTimeout& GetScreenTimeout() const { return m_ScreenTimeout; }
    // The recipe controls on the root's screens, so that a change by one redraws the others.
    RecipeControlRegistry& GetRecipeControls() { return m_RecipeControls; }

    // Popups, top last.
    void AddPopup(Screens::ScreenAbs& popup);
    bool HasPopup() const { return !m_Popups.empty(); }
    uint16_t GetPopupCountValue() const { return static_cast<uint16_t>(m_Popups.size()); }
    Screens::ScreenAbs* GetTopPopup() const;
    // The last popup if it is modal.
    Screens::ScreenAbs* GetTopModalPopup() const;
    // The last popup when it is active; below a modal non-blocking top popup, the one beneath it.
    Screens::ScreenAbs* GetActivePopup() const;
    // The screen the special functions that operate a control act on: the top popup that is no
    // keyboard (a dialog or popup screen), else the current screen.
    Screens::ScreenAbs* GetFrontScreen() const;
    // Closes the active popup.
    void CloseTopPopup();

    // The help pop-up of a help number: the screen that the help table names for it, else the
    // current screen's own help screen (the lookup gives 0xFFFF for none).
    using HelpScreenLookup = std::function<uint16_t(uint16_t help, int32_t currentScreen)>;
    void SetHelpScreenLookup(HelpScreenLookup lookup) { m_HelpScreenOf = std::move(lookup); }
    // The control becomes the edit target while its help is open.
    Screens::ScreenAbs* OpenHelp(uint16_t help, Controls::ControlBase* control);
    // The screen read from its file as a pop-up, one help pop-up at a time (a new one replaces
    // the open one). Its help control reads the help number and the alarm while it is built; the
    // root keeps a copy of the alarm while the pop-up is open. Null for 0xFFFF or a screen that
    // cannot be had.
    Screens::ScreenAbs* OpenHelpPopup(uint16_t screenId, uint16_t help, const Alarm::Alarm* alarm,
                                      Controls::ControlBase* control);
    // Nothing when no help pop-up is open.
    void CloseHelpPopup();

    // Held screens: read from their files once and kept hidden while anyone holds them; the
    // last release destroys the screen. A screen that cannot be had, or that the project does not
    // list, is not held.
    void AcquireScreen(uint16_t screenId);
    void ReleaseScreen(uint16_t screenId);
    // 0 when not held.
    uint32_t GetHoldCount(uint16_t screenId) const;
    Screens::ScreenAbs* GetHelpPopup() const { return m_HelpPopup; }
    // What the help pop-up being built shows: 0xFFFF and null outside OpenHelpPopup.
    uint16_t GetOpeningHelp() const { return m_OpeningHelp; }
    const Alarm::Alarm* GetOpeningAlarm() const { return m_OpeningAlarm; }
    bool HasActivePopup() const override { return GetActivePopup() != nullptr; }
    // Closes from the top while the top popup is active or modal.
    void CloseAllPopups() override;
    OverlayMarkers& GetMarkers() { return m_Markers; }
    // The touch manager's markers: the first one shown remembers the input focus, the first
    // release gives it back once the kit's commands have run. A fitted marker covers the root and
    // takes the input while it is shown.
    OverlayMarker& ShowMarker(uint16_t id, const CGUIRect& rect, bool fit);
    OverlayMarker* FindMarker(uint16_t id) const { return m_Markers.Find(id); }
    // False for an id not shown.
    bool MoveMarker(uint16_t id, float x, float y);
    void ReleaseMarker(uint16_t id);
    void ShowOverlayMarker(uint16_t id, const CGUIRect& rect, bool fit) override
    {
        ShowMarker(id, rect, fit);
    }
    void MoveOverlayMarker(uint16_t id, float x, float y) override { MoveMarker(id, x, y); }
    void ReleaseOverlayMarker(uint16_t id) override
    {
        if (FindMarker(id) != nullptr)
            ReleaseMarker(id);
    }
    // Whether a visible popup above the object overlaps it (the hide policy decides drawing).
    bool IsHiddenByPopup(CGUIObject* object) const;

    // Where a popup goes: next to its owner (code 0), by a 3 x 3 grid code, or where it was
    // left; fixed ones cannot be moved by the operator.
    struct PopupPlacement
    {
        uint8_t code = 5;
        bool fixed = false;
        bool byAlignment = true;
    };
    struct PopupRequest
    {
        Controls::ControlBase* ownerControl = nullptr;
        CGUIObject* ownerObject = nullptr;
        PopupPlacement placement;
        // From the popup's own screen file instead of the resource manager's cache.
        bool ownFile = false;
        uint8_t valueKind = 0;
        // Runs after the popup's open script unless 0xFFFF.
        uint16_t script = NoScreen;
    };
    struct PopupScreenRequest
    {
        // The owner's rectangle (empty: none); the popup opens at x, y unless it was moved.
        CGUIRect ownerRect;
        float x = 0;
        float y = 0;
        PopupPlacement placement;
        // One popup of the id at a time: an active one stays, else the top popup closes first.
        bool singleInstance = false;
        bool modalBackground = false;
        uint16_t script = NoScreen;
    };
    void SetPopupServices(PopupServicesAbs* services) { m_PopupServices = services; }
    // Nothing for 0xFFFF or a popup that cannot be had; the opened popup otherwise.
    Screens::ScreenAbs* OpenPopup(uint16_t screenId, const PopupRequest& request);
    Screens::ScreenAbs* OpenPopupScreen(uint16_t screenId, const PopupScreenRequest& request);
    // Closes the modal top popup when it accepts the code (0 cancels; a keyboard accepts only
    // when its value could be written); the script runs first unless it is 0xFFFF, and the
    // keyboard function id tells its edit context how it ended (1155, 1167, 1195 confirm; 1051,
    // 1156 cancel). False when there is no modal popup or it refused, and it stays open.
    bool CloseTopPopupWithCode(uint16_t code, uint16_t functionId, uint16_t script);
    Screens::ScreenAbs* GetPopupAt(uint16_t index) const;
    // The active popup, else the current screen.
    Screens::ScreenAbs* GetInputTarget() const;
    // The held-back updates of the screen (the current one for null) are delivered.
    void ResumeControlUpdates(Screens::ScreenAbs* screen);
    Screens::ModalShade& GetModalBackground() { return *m_ModalBackground; }

    // The slide-in panel: one screen at a time that slides over the current screen or pushes it
    // aside from an edge (0 left, 1 right, 2 top, 3 bottom). Touching the host outside the panel
    // closes it; the owner button looks pressed while it is open.
    Screens::ScreenAbs* GetSlideInPanel() const { return m_Panel.screen; }
    // The panel screen becomes a child of the current screen.
    void OpenSlideInPanel(Screens::ScreenAbs* panel, uint8_t edge, bool slideOver, bool dim,
                          Controls::Button* owner);
    // False when there is no current screen or the screen file cannot be read.
    bool OpenSlideInPanelById(uint16_t screenId, uint8_t edge, bool slideOver, bool dim,
                              Controls::Button* owner);
    // Animated only where the target platform animates.
    void CloseSlideInPanel(bool animated);
    bool IsPanelOpen() const { return m_Panel.open; }
    bool IsPanelAnimating() const { return m_PanelAnimating; }
    int32_t GetPanelKind() const { return m_Panel.kind; }
    Controls::Button* GetPanelFrame() const { return m_Panel.frame; }
    CGUICompositeObject* GetPanelWrapper() const { return m_Panel.wrapper; }
    // The running move of the panel; 0 when none.
    AnimationID_t GetPanelAnimation() const { return m_PanelAnimation; }

    // Keyboards as popups: the keyboard of the id for the bound value's data type, opened for the
    // owner control (may be null) and loaded with the tag's value; null for 0xFFFF or a keyboard
    // that cannot be had or opened.
    // The edit context (may be null) learns how a keyboard function closed the keyboard.
    Screens::Keyboard* OpenKeyboardPopup(uint16_t id, Controls::ControlBase* owner,
                                         Tag::ValueFormatter* bound, const CGUIRect* rect = nullptr,
                                         Screens::PopupEditContextAbs* editContext = nullptr);
    // The keyboard on top of the popups; null when the top popup is none.
    Screens::Keyboard* GetTopKeyboard() const;
    // The selection dialog: the keyboard of the dialog screen id opened for the binding, its
    // scroll-navigation list showing the list (which it owns from now on) with the binding's
    // current entry selected. The selected entry's text goes into the keyboard's display, and
    // the keyboard's accepting close writes it into the binding. False when nothing opened.
    bool ShowSelectionDialog(Tag::ValueFormatter* binding,
                             std::unique_ptr<Controls::FileSelection> list, uint16_t screen);
    // The open keyboard shows the layout of another keyboard id (a stashed one, else read from
    // its file) and edits on with it; nothing for 0xFFFF, without an open keyboard, or when the
    // layout cannot be read (the keyboard keeps its own).
    void ApplyKeyboardLayout(uint16_t id);

    // A passive screen read from a screen file without being shown, owned by the caller; null
    // when the file cannot be opened or read.
    Screens::ScreenAbs* LoadScreen(const std::string& path, uint16_t screenId,
                                   Controls::ControlBase* owner);

    // The process-wide root: the last one made, null once it is gone.
    static RootVisualization* Instance();
    // The renderer's draw filter (every control asks it before it draws): a pass over the whole
    // display without popups draws everything; otherwise an object beneath a popup is skipped,
    // and so is everything while the area being drawn is empty. True without a root.
    static bool CheckScreenSize(const CGUIObject& object);

    // The press of a button of the screen (or of a control inside it) ends before the screen is
    // hidden: the button sees its release.
    void ReleasePressedButtons(Screens::ScreenAbs& screen);
    // A control of the current screen shows the value: when it is the frame time, frames are
    // counted while the screen is shown.
    void NoteFrameTimeUse(const Tag::Value* value);
    // The current screen's own flag; cleared at every change.
    void SetScreenFlag(bool flag);
    bool GetScreenFlag() const { return (m_Flags & ScreenFlagBit) != 0; }

    void CloseKeyboard() override {}
    void ClearResources() override {}
    bool IsFrameTimeShown() const override { return (m_Flags & FrameTimeBit) != 0; }
    bool TakeFrameSkip() override;
    // A control shows the frame time: the next frame is left out of it.
    void SkipNextFrameReport() { m_SkipFrameReport = true; }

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
    static constexpr uint16_t FrameTimeBit = 0x1;
    static constexpr uint16_t ScreenFlagBit = 0x4;

    void StartTransition(Screens::ScreenAbs& next, int32_t durationMs);
    struct TransitionRun
    {
        CGUIObject* moving = nullptr;
        CGUICompositeObject* wrapper = nullptr;
        bool animated = false;
        AnimationID_t animation = 0;
    };
    // Places and moves the objects of one transition (a pushing kind into the given wrapper, or a
    // new one under the root, filled with the background colour); not animated on target platform
    // 0, where the moving object is put at its end at once.
    TransitionRun RunTransition(CGUICompositeObject& newObject, CGUICompositeObject& oldObject,
                                int32_t kind, int32_t durationMs, CGUICompositeObject* wrapper,
                                bool withPanelOffsets, uint32_t backgroundColour);
    void FinishScreenChange();
    void PublishScreen();
    ScreenTransition::PanelOffsets PanelOffsets() const;
    void PanelAnimationFinished();
    void RemovePanel();
    void DissolvePanelWrapper();
    void ShowPopup(Screens::ScreenAbs& popup, bool runOpenScript);
    // Takes the popup off the stack with its close script, wherever it lies.
    void ClosePopup(Screens::ScreenAbs& popup);
    void RemovePopup(Screens::ScreenAbs& popup);
    void SuspendBeneath();
    void ShowModalBackgroundForTop();
    // Remembers the focus that the first marker takes and ends the press it interrupts.
    void GuardMarkerFocus();

    VisualizationServicesAbs& m_Services;
    uint32_t m_ChangeStartTick = 0;
    Screens::ScreenAbs* m_Current = nullptr;
    Screens::ScreenAbs* m_Outgoing = nullptr;
    CGUIObject* m_Moving = nullptr;
    CGUICompositeObject* m_Wrapper = nullptr;
    int32_t m_TransitionKind = 0;
    PreviousScreenStack m_Stack;
    ScreenTimeout m_ScreenTimeout;
    RecipeControlRegistry m_RecipeControls;
    int32_t m_CurrentScreenId = -1;
    uint16_t m_ChangingToId = NoScreen;
    // Changes asked for while one runs, in order of arrival: each is made in turn, none dropped.
    std::deque<std::pair<int32_t, uint8_t>> m_QueuedChanges;
    uint16_t m_Flags = 0;
    bool m_SkipFrameReport = false;
    uint16_t m_DeferredOpenScript = NoScreen;
    PopupHidePolicy m_HidePolicy;
    std::vector<Screens::ScreenAbs*> m_Popups;
    HelpScreenLookup m_HelpScreenOf;
    struct HeldScreen
    {
        Screens::ScreenAbs* screen = nullptr;
        uint32_t count = 0;
    };
    std::map<uint16_t, HeldScreen> m_Held;
    Screens::ScreenAbs* m_HelpPopup = nullptr;
    std::shared_ptr<const Alarm::Alarm> m_HelpAlarm;
    uint16_t m_OpeningHelp = NoScreen;
    const Alarm::Alarm* m_OpeningAlarm = nullptr;
    bool m_ReportTimePending = false;
    bool m_FirstChange = true;
    std::function<void()> m_OnDestroy;
    bool m_PendingScreenChange = false;
    int32_t m_PendingScreenId = NoScreen;
    InputLockToken m_ChangeLock;
    OverlayMarkers m_Markers{*this};
    // The focus the markers took, while one is shown.
    std::optional<CGUIObjectHandle> m_MarkerFocus;
    PopupServicesAbs* m_PopupServices = nullptr;
    Screens::ModalShade* m_ModalBackground;
    // The screens reach the root through it while the root lives; the one installed before
    // comes back afterwards.
    std::unique_ptr<RootScreenHost> m_ScreenHost;
    Screens::ScreenRootAbs* m_PreviousScreenHost = nullptr;

    struct PanelState
    {
        Screens::ScreenAbs* screen = nullptr;
        Screens::ScreenAbs* host = nullptr;
        CGUICompositeObject* wrapper = nullptr;
        int32_t kind = 0;
        Controls::Button* frame = nullptr;
        CGUIObjectHandle owner;
        bool open = false;
        // Loaded by id for this opening: deleted once it is taken away.
        bool owned = false;
        // Where a panel that is not owned came from (a pop-up button keeps it there): it goes
        // back once it is taken away.
        CGUIObjectHandle home;
        float hostX = 0;
        float hostY = 0;
    };
    PanelState m_Panel;
    bool m_PanelAnimating = false;
    AnimationID_t m_PanelAnimation = 0;
};
