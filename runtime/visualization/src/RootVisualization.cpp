/*
 * Changes screens and ties popups, the slide-in panel and the markers to one root object.
 * ChangeScreen blocks the input, fetches and activates the new screen, and either finishes at once
 * or lets RunTransition start a move whose end comes back through OnStatusChanged. Both ways lead
 * to FinishScreenChange, which hides the screen left, removes the wrapper, releases the input lock
 * and starts the next queued change. Requests made during a change wait in that queue.
 * Construction also installs the root as draw filter, overlay host and, through RootScreenHost,
 * screen host.
 */
#include <visualization/RootVisualization.h>

#include <visualization/RootScreenHost.h>
#include <visualization/ScreenTransition.h>
#include <visualization/VisualizationServices.h>

#include <screens/ModalShade.h>
#include <screens/ScreenAbs.h>
#include <screens/ScreenBase.h>

#include <controls/DrawFilter.h>
#include <controls/Shapes.h>
#include <logger/Logger.h>
#include <render/GraphicsFacade.h>
#include <services/LogSetup.h>

#include <kit/GUI.h>
#include <kit/GUICompositeObject.h>

#include <algorithm>
#include <string>

namespace {

// The root built last. The static draw filter CheckScreenSize finds its root through it.
RootVisualization* g_Instance = nullptr;

// The drawing rectangle's sides as whole pixels.
int64_t WholeWidth(const CGUIRect& rect)
{
    return static_cast<int64_t>(rect.GetWidth());
}

int64_t WholeHeight(const CGUIRect& rect)
{
    return static_cast<int64_t>(rect.GetHeight());
}

constexpr const char* MissingScreenText =
    "Requested screen does not exist in current visualization";

// File name, name without extension and name with blanks of a screen file path.
struct ScreenNames
{
    std::string file;
    std::string name;
    std::string blanks;
};

// Splits at the last slash and the last dot. The path screens/Main_Page.v2.mgf gives the file
// Main_Page.v2.mgf, the name Main_Page.v2 and the blanks form Main Page.v2; without a slash or a
// dot the whole text is taken.
ScreenNames NamesOf(const std::string& path)
{
    ScreenNames names;
    const auto slash = path.find_last_of('/');
    names.file = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = names.file.find_last_of('.');
    names.name = dot == std::string::npos ? names.file : names.file.substr(0, dot);
    names.blanks = names.name;
    std::replace(names.blanks.begin(), names.blanks.end(), '_', ' ');
    return names;
}

} // namespace

// The screen host in place so far is read in the initialiser list, before the body installs its
// own, so that the destructor can put it back.
RootVisualization::RootVisualization(CGUICompositeObject* parent,
                                     VisualizationServicesAbs& services, uint32_t overlapCheck)
    : Controls::CompositeItemBase(
          parent,
          CGUIRect::FromSize(0, 0, static_cast<eC_Value>(services.GetDisplayWidth()),
                             static_cast<eC_Value>(services.GetDisplayHeight())),
          NO_HANDLE),
      m_Services(services),
      m_ScreenTimeout(
          this,
          [this](uint32_t milliseconds) { m_Services.SetTimeout(milliseconds, ScreenTimeoutSlot); },
          [this](uint8_t value) { m_Services.NotifyTouchTimeout(value); }),
      m_HidePolicy(*this, overlapCheck),
      m_ModalBackground(new Screens::ModalShade(this, GetWidth(), GetHeight())),
      m_ScreenHost(std::make_unique<RootScreenHost>(*this)),
      m_PreviousScreenHost(Screens::ScreenRootAbs::Instance())
{
    g_Instance = this;
    Controls::InstallDrawFilter(&RootVisualization::CheckScreenSize);
    Controls::OverlayHostAbs::Install(this);
    Screens::ScreenRootAbs::Install(m_ScreenHost.get());
}

RootVisualization::~RootVisualization()
{
    // Each global entry is reset only if it still names this root; one installed by another root
    // in the meantime is left alone.
    if (g_Instance == this) {
        g_Instance = nullptr;
        Controls::InstallDrawFilter(nullptr);
    }
    if (Controls::OverlayHostAbs::Instance() == this) {
        Controls::OverlayHostAbs::Install(nullptr);
    }
    if (Screens::ScreenRootAbs::Instance() == m_ScreenHost.get()) {
        Screens::ScreenRootAbs::Install(m_PreviousScreenHost);
    }
    CloseAllPopups();
    // The panel and its host go back to their places before the screens go.
    CloseSlideInPanel(false);
    if (m_OnDestroy) {
        m_OnDestroy();
    }
    m_ChangeLock.Release();
}

RootVisualization* RootVisualization::Instance()
{
    return g_Instance;
}

// True lets the object be drawn. That is the answer without a root or renderer, and also when no
// popup is open and the clip has the size of the full display. Otherwise the object must not be
// covered, and the clip must keep at least one whole pixel in each direction.
bool RootVisualization::CheckScreenSize(const CGUIObject& object)
{
    const RootVisualization* root = g_Instance;
    if (root == nullptr || !Rnd::GraphicsFacade::IsInstalled()) {
        return true;
    }
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    CGUIRect clip;
    gfx.GetCliprect(clip);
    if (!root->HasPopup() && clip.IsValid() &&
        WholeWidth(clip) == static_cast<int64_t>(gfx.GetScreenWidth()) &&
        WholeHeight(clip) == static_cast<int64_t>(gfx.GetScreenHeight())) {
        return true;
    }
    // The policy only reads the object.
    if (root->m_HidePolicy.IsCovered(const_cast<CGUIObject*>(&object))) {
        return false;
    }
    gfx.GetCliprect(clip);
    return clip.IsValid() && WholeWidth(clip) > 0 && WholeHeight(clip) > 0;
}

// Makes the root forget a screen, whether it is the current one or the one being left; the current
// one is deactivated first if it is still active.
void RootVisualization::LeaveScreen(Screens::ScreenAbs& screen)
{
    if (m_Outgoing == &screen) {
        m_Outgoing = nullptr;
    }
    if (m_Current == &screen) {
        if (screen.IsActive()) {
            screen.Deactivate();
        }
        m_Current = nullptr;
    }
}

// Only stores the request; a second call before it is performed replaces the first.
void RootVisualization::SetPendingScreenChange(int32_t screenId)
{
    m_PendingScreenId = screenId;
    m_PendingScreenChange = true;
}

bool RootVisualization::PerformPendingScreenChange()
{
    if (!m_PendingScreenChange) {
        return false;
    }
    // Cleared before the change, so that a request made while it runs is kept for the next call.
    m_PendingScreenChange = false;
    // No transition, with the screen's open script.
    return ChangeScreen(m_PendingScreenId, 0, false, false, -1);
}

bool RootVisualization::ChangeScreen(int32_t screenId, uint8_t transition, bool runScripts,
                                     bool noTimeoutRestart)
{
    return ChangeScreen(screenId, static_cast<int32_t>(transition), !runScripts, noTimeoutRestart,
                        -1);
}

void RootVisualization::ReloadCurrentScreen()
{
    ChangeScreen(m_CurrentScreenId, 0, true, false, -1);
}

// Starts the change now if none is running. Otherwise only the screen id and the transition are
// stored, and FinishScreenChange later starts it with scripts and a restart of the time-outs.
void RootVisualization::QueueScreenChange(int32_t screenId, uint8_t transition)
{
    if (!IsChangeInProgress()) {
        ChangeScreen(screenId, transition, true, false);
        return;
    }
    m_QueuedChanges.emplace_back(screenId, transition);
}

// True also covers a request that was only queued. False means that the id was NoScreen or that
// the services gave no screen for it, and then the current screen is kept.
bool RootVisualization::ChangeScreen(int32_t screenId, int32_t transition, bool noScripts,
                                     bool noTimeoutRestart, int32_t durationMs)
{
    if (screenId == NoScreen) {
        m_Services.PostError(MissingScreenText);
        return false;
    }
    if (IsChangeInProgress()) {
        // The outgoing screen must go away first, or it would stay shown and subscribed.
        QueueScreenChange(screenId, static_cast<uint8_t>(transition));
        return true;
    }
    HALYARD_LOG(kc::Logger::Log::Debug, "SC") << "Change to screen: " << screenId << '\n';

    // Kept so that a failed lookup can restore them; the timing of an earlier change still waiting
    // for its report is then not lost.
    const uint32_t startTick = m_ChangeStartTick;
    const bool reportPending = m_ReportTimePending;
    const uint16_t changingTo = m_ChangingToId;
    m_ChangeStartTick = m_Services.GetTickCount();
    m_ReportTimePending = true;
    m_ChangingToId = static_cast<uint16_t>(screenId);

    // Held beyond this method when a transition runs: FinishScreenChange releases it, and so does
    // the failed lookup below.
    m_ChangeLock = m_Services.BlockInput();
    m_Services.FlushPendingHandlers();
    m_Services.BeginScreenRegistries();

    const int32_t previousId = m_CurrentScreenId;
    // Already the new id while GetScreen runs, and set back if that gives null.
    m_CurrentScreenId = screenId;
    Screens::ScreenAbs* next = m_Services.GetScreen(screenId);
    if (next == nullptr) {
        m_Services.EndScreenRegistries(false);
        m_CurrentScreenId = previousId;
        m_ChangeStartTick = startTick;
        m_ReportTimePending = reportPending;
        m_ChangingToId = changingTo;
        m_ChangeLock.Release();
        return false;
    }
    m_Services.EndScreenRegistries(true);

    CloseAllPopups();
    // Both bits belong to the screen being left. They are cleared before the new screen is
    // activated, since its bound values and its calls to the root can set them again.
    m_Flags &= static_cast<uint16_t>(~(FrameTimeBit | ScreenFlagBit));
    m_Services.PlanPrefetch(next, m_Current);
    CloseKeyboard();
    m_Services.SetSystemNumber(ValuePreviousScreen, previousId);
    m_TransitionKind = transition;

    // The services may hand back the screen already shown, as a reload asks for. A screen both
    // left and entered takes no transition, and FinishScreenChange must not hide it.
    const bool reload = next == m_Current;
    if (!m_FirstChange && m_Current != nullptr) {
        if (!noScripts && m_Current->GetCloseScript() != Screens::ScreenAbs::NoScript) {
            m_Services.ExecuteScript(m_Current->GetCloseScript());
        }
        m_Outgoing = m_Current;
    }
    m_Current = next;
    if (m_Outgoing != nullptr) {
        if (reload) {
            // The same screen stays shown: deactivate it once so that it is activated only once.
            m_Outgoing->Deactivate();
            m_TransitionKind = 0;
        }
        m_Outgoing->OnLeave();
    }

    CGUICompositeObject& object = next->GetObject();
    if (object.GetParent() != this) {
        AddObject(&object);
    }
    object.SetInvisible(false);
    BringObjectToTop(&object);
    next->NotifyControlsA();
    next->NotifyControlsB();
    next->Activate();
    if (const auto* built = dynamic_cast<const Screens::ScreenBase*>(next)) {
        for (const Tag::Value* value : built->GetBoundValues()) {
            NoteFrameTimeUse(value);
        }
    }

    // The first change runs the open script at once. Later ones, if the services ask for it, leave
    // it to FinishScreenChange, which posts it once the screen is in place.
    if (!noScripts && next->GetOpenScript() != Screens::ScreenAbs::NoScript &&
        m_Services.ScriptExists(next->GetOpenScript())) {
        if (m_Services.GetOpenScriptAfterChange() && !m_FirstChange) {
            m_DeferredOpenScript = next->GetOpenScript();
        } else {
            m_Services.ExecuteScript(next->GetOpenScript());
        }
    }
    m_FirstChange = false;

    if (m_TransitionKind == 0 || m_Outgoing == nullptr) {
        FinishScreenChange();
    } else {
        StartTransition(*next, durationMs);
    }
    if (!noTimeoutRestart) {
        m_Services.RestartTimeouts();
    }
    return true;
}

void RootVisualization::StartTransition(Screens::ScreenAbs& next, int32_t durationMs)
{
    CGUICompositeObject* old = &m_Outgoing->GetObject();
    // A panel pushed aside with its host moves out together with it.
    const bool panelWrapped = m_Panel.wrapper != nullptr && m_Panel.host != &next;
    if (panelWrapped) {
        old = m_Panel.wrapper;
    }
    const TransitionRun run = RunTransition(next.GetObject(), *old, m_TransitionKind, durationMs,
                                            nullptr, panelWrapped, next.GetBackgroundColor());
    // Both are kept for FinishScreenChange, which takes the screens out of the wrapper, if there
    // is one, and deletes it.
    m_Moving = run.moving;
    m_Wrapper = run.wrapper;
    if (!run.animated) {
        FinishScreenChange();
    }
}

// Computes the plan, chooses what moves, places both objects and starts the move; screen changes
// and the panel share it. If animated is false no finish will be reported, so the caller must
// finish the change itself. A returned wrapper is left to the caller, who takes both objects out
// before deleting it.
RootVisualization::TransitionRun
RootVisualization::RunTransition(CGUICompositeObject& newObject, CGUICompositeObject& oldObject,
                                 int32_t kind, int32_t durationMs, CGUICompositeObject* wrapper,
                                 bool withPanelOffsets, uint32_t backgroundColour)
{
    const ScreenTransition::Size display{static_cast<float>(m_Services.GetDisplayWidth()),
                                         static_cast<float>(m_Services.GetDisplayHeight())};
    const auto plan = ScreenTransition::Compute(
        kind, display, {newObject.GetWidth(), newObject.GetHeight()},
        {oldObject.GetWidth(), oldObject.GetHeight()},
        std::min(newObject.GetRelXPos(), oldObject.GetRelXPos()), newObject.GetRelXPos(),
        oldObject.GetRelXPos(),
        withPanelOffsets ? PanelOffsets() : ScreenTransition::PanelOffsets{});

    TransitionRun run;
    switch (plan.mover) {
    case ScreenTransition::Mover::New:
        run.moving = &newObject;
        break;
    case ScreenTransition::Mover::Old:
        run.moving = &oldObject;
        break;
    case ScreenTransition::Mover::Wrapper:
        if (wrapper == nullptr) {
            wrapper = new CGUICompositeObject(
                this, CGUIRect::FromSize(0, 0, plan.wrapper.width, plan.wrapper.height));
            // Behind both screens, where neither covers the wrapper, the new screen's colour.
            auto* background = new Controls::RectangleShape(
                wrapper, nullptr, CGUIRect(0, 0, plan.wrapper.width, plan.wrapper.height));
            background->Style() = {0, 0, backgroundColour, true};
        } else {
            wrapper->SetRelRect(CGUIRect::FromSize(wrapper->GetRelXPos(), wrapper->GetRelYPos(),
                                                   plan.wrapper.width, plan.wrapper.height));
        }
        // Positions are relative to the parent, so both objects have to be in the wrapper before
        // the places from the plan are set below.
        wrapper->AddObject(&oldObject);
        wrapper->AddObject(&newObject);
        run.wrapper = wrapper;
        run.moving = wrapper;
        break;
    case ScreenTransition::Mover::None:
        return run;
    }
    if (plan.placeNew) {
        newObject.SetRelPos(plan.newAt.x, plan.newAt.y);
    }
    if (plan.placeOld) {
        oldObject.SetRelPos(plan.oldAt.x, plan.oldAt.y);
    }
    if (CGUICompositeObject* parent = run.moving->GetParent()) {
        parent->BringObjectToTop(run.moving);
    }

    if (m_Services.GetTargetPlatform() == 0) {
        run.moving->SetRelPos(plan.end.x, plan.end.y);
        return run;
    }
    run.moving->SetRelPos(plan.start.x, plan.start.y);
    auto* animation = new CGUIAnimationMove(
        run.moving, 4, 4, plan.start.x, plan.start.y, plan.end.x, plan.end.y,
        ScreenTransition::Duration(durationMs, m_Services.GetTransitionDuration()), 0, 25);
    animation->AddObserver(this);
    // The animation deletes itself when done, so only its id is handed back and no pointer to it
    // is kept.
    animation->SetDeleteAfterFinish(true);
    animation->StartAnimation();
    run.animated = true;
    run.animation = animation->GetID();
    return run;
}

// Only the panel's animation is known by its id. Any other finished one counts as the end of the
// screen change, provided a screen is still on its way out.
void RootVisualization::OnStatusChanged(AnimationID_t animation, Status status)
{
    if (status != Finished) {
        return;
    }
    if (m_PanelAnimation != 0 && animation == m_PanelAnimation) {
        PanelAnimationFinished();
    } else if (m_Outgoing != nullptr) {
        FinishScreenChange();
    }
}

// The common end of a change, with or without a transition. The order matters: the screens leave
// the wrapper first, then the panel is taken away, and only then is the wrapper deleted.
void RootVisualization::FinishScreenChange()
{
    Screens::ScreenAbs* outgoing = m_Outgoing;
    // On a reload the outgoing screen is the current one and has just been activated again, so it
    // must not be deactivated and hidden here.
    const bool reload = outgoing == m_Current;
    if (outgoing != nullptr && !reload) {
        outgoing->Deactivate();
        outgoing->GetObject().SetInvisible(true);
    }
    m_Services.CommitTagUsage();
    if (outgoing != nullptr && m_Wrapper != nullptr) {
        AddObject(&outgoing->GetObject());
        AddObject(&m_Current->GetObject());
        m_Current->GetObject().SetRelPos(0, 0);
    }
    // A panel of the screen left goes with it, its host back in the root.
    CloseSlideInPanel(false);
    // Only after the panel is closed, as dissolving its wrapper puts the host back at the position
    // it had when the panel opened.
    if (outgoing != nullptr) {
        outgoing->GetObject().SetRelPos(0, 0);
    }
    m_Outgoing = nullptr;
    BringObjectToTop(&m_Current->GetObject());
    if (m_Wrapper != nullptr) {
        RemoveObject(m_Wrapper);
        delete m_Wrapper;
        m_Wrapper = nullptr;
    }
    m_Current->NotifyShown();
    m_Current->ReadSubscribedValues();
    // Every screen sets both time-outs, so that one without them switches off those of the
    // screen before.
    m_Current->ArmScreenTimeout();
    m_Current->ArmSecondTimeout();
    PublishScreen();
    m_Services.NotifyScreenListener(m_CurrentScreenId);
    m_Moving = nullptr;
    m_TransitionKind = 0;
    m_Current->RefreshControls();
    m_Markers.BringToTop();

    if (m_DeferredOpenScript != NoScreen) {
        // The input stays blocked until the deferred open script has run.
        const uint16_t script = m_DeferredOpenScript;
        m_DeferredOpenScript = NoScreen;
        // Taken before m_ChangeLock is released below, so that the input is not freed in between.
        // The shared pointer lets the posted call hold the token until the script has run.
        auto lock = std::make_shared<InputLockToken>(m_Services.BlockInput());
        m_Services.PostDeferred([this, script, lock] {
            m_Services.ExecuteScript(script);
            lock->Release();
        });
    }
    m_ChangeLock.Release();
    m_ChangingToId = NoScreen;
    if (!m_QueuedChanges.empty()) {
        // Copied and removed before the call, because a change without a transition comes back
        // into this method at once. With 5 and 7 waiting, this call starts 5, and the end of 5
        // starts 7.
        const auto [queued, transition] = m_QueuedChanges.front();
        m_QueuedChanges.pop_front();
        ChangeScreen(queued, transition, true, false);
    }
}

void RootVisualization::SetScreenTimeout(uint32_t milliseconds, uint16_t timeoutScreen)
{
    m_ScreenTimeout.Set(milliseconds, timeoutScreen);
}

void RootVisualization::ArmSecondTimeout(uint32_t milliseconds)
{
    m_Services.SetTimeout(milliseconds, SecondTimeoutSlot);
}

void RootVisualization::PublishScreen()
{
    const ScreenNames names = NamesOf(m_Services.GetMgfFilePath(m_CurrentScreenId));
    m_Services.SetSystemText(ValueFileName, names.file);
    m_Services.SetSystemText(ValueName, names.name);
    m_Services.SetSystemText(ValueNameWithBlanks, names.blanks);
}

bool RootVisualization::DoDraw()
{
    const CGUIRect rect = GetAbsRect();
    Rnd::GraphicsFacade::Gfx().DrawFilledRect(rect.GetX1(), rect.GetY1(), rect.GetX2(),
                                              rect.GetY2(), 0xFFFFFFFFu, 0);
    return true;
}

// Reports the change time at the first draw after the screen left is gone, so a transition counts
// in. The unsigned difference also holds when the counter wraps: start 4294967290 and now 10 give
// 16.
bool RootVisualization::DoPostDraw()
{
    if (m_Outgoing == nullptr && m_ReportTimePending) {
        m_ReportTimePending = false;
        const uint32_t elapsed = m_Services.GetTickCount() - m_ChangeStartTick;
        m_Services.SetSystemNumber(ValueChangeTime, elapsed);
        HALYARD_LOG(kc::Logger::Log::Test, "ScreenChangeTime")
            << (m_Current != nullptr ? m_Current->GetName() : std::string()) << '\t' << elapsed
            << '\n';
    }
    return false;
}

// Releases a press only if the pressed object is the screen's object or lies within it; a press
// elsewhere goes on.
void RootVisualization::ReleasePressedButtons(Screens::ScreenAbs& screen)
{
    CGUI* gui = CGUI::Instance();
    const CGUIObject* screenObject = &screen.GetObject();
    for (const CGUIObject* at = gui != nullptr ? gui->GetPressedObject() : nullptr; at != nullptr;
         at = at->GetParent()) {
        if (at == screenObject) {
            gui->ReleasePressedObject(true);
            return;
        }
    }
}

void RootVisualization::NoteFrameTimeUse(const Tag::Value* value)
{
    if (value != nullptr && value == m_Services.GetFrameTimeValue()) {
        m_Flags |= FrameTimeBit;
    }
}

void RootVisualization::SetScreenFlag(bool flag)
{
    m_Flags = static_cast<uint16_t>(flag ? (m_Flags | ScreenFlagBit) : (m_Flags & ~ScreenFlagBit));
}

bool RootVisualization::TakeFrameSkip()
{
    const bool skip = m_SkipFrameReport;
    m_SkipFrameReport = false;
    return skip;
}

// Shows a popup that is already built. No open script is run and nothing beneath is suspended,
// unlike in the methods that open popups by id.
void RootVisualization::AddPopup(Screens::ScreenAbs& popup)
{
    CGUICompositeObject& object = popup.GetObject();
    if (object.GetParent() != this) {
        AddObject(&object);
    }
    object.SetInvisible(false);
    ShowPopup(popup, false);
}

Screens::ScreenAbs* RootVisualization::GetTopPopup() const
{
    return m_Popups.empty() ? nullptr : m_Popups.back();
}

// A non-modal popup on top gives null, even if a modal one lies below it.
Screens::ScreenAbs* RootVisualization::GetTopModalPopup() const
{
    Screens::ScreenAbs* top = GetTopPopup();
    return top != nullptr && top->IsModal() ? top : nullptr;
}

CGUIObject* RootVisualization::GetPopupObject(size_t index) const
{
    return index < m_Popups.size() ? &m_Popups[index]->GetObject() : nullptr;
}

bool RootVisualization::IsPopupOpaque(size_t index) const
{
    return index < m_Popups.size() && !m_Popups[index]->HasBackgroundColor();
}
