// The root's slide-in panel: a screen that slides over the current screen or pushes it aside from
// one edge, with a frame over the host that closes it when touched.
#include <visualization/RootVisualization.h>

#include <visualization/OverlayMarker.h>
#include <visualization/PopupServices.h>
#include <visualization/VisualizationServices.h>

#include <screens/ScreenAbs.h>

#include <controls/AppearanceElement.h>
#include <controls/BorderElement.h>
#include <controls/Button.h>
#include <controls/ControlServices.h>
#include <controls/KitCommands.h>

#include <kit/GUIAnimation.h>
#include <kit/GUICommand.h>

#include <utility>

namespace {

constexpr int32_t PanelDurationMs = 300;
constexpr uint8_t DimmerKind = 5;
constexpr uint8_t DimmerAlpha = 128;

// Kinds 9 to 12 count as push moves; for them OpenSlideInPanel keeps the wrapper that
// RunTransition returns, so that closing can reuse and dissolve it.
bool IsPushKind(int32_t kind)
{
    return kind >= 9 && kind <= 12;
}

class ClosePanelCommand final : public CGUICommand
{
public:
    explicit ClosePanelCommand(CGUIObjectHandle root) : m_Root(std::move(root)) {}
    void Do() override
    {
        if (auto* root = m_Root.GetAs<RootVisualization>()) {
            root->CloseSlideInPanel(true);
        }
    }

private:
    CGUIObjectHandle m_Root;
};

// The frame's action: the close runs in the kit's command phase, not inside the pointer event.
class ClosePanelAction final : public Controls::ItemAction
{
public:
    explicit ClosePanelAction(CGUIObjectHandle root) : m_Root(std::move(root)) {}
    void Execute() override { Controls::PostCommand(std::make_shared<ClosePanelCommand>(m_Root)); }

private:
    CGUIObjectHandle m_Root;
};

} // namespace

// Tells a screen change how an open, pushed-in panel shifts the picture. Without an open panel in
// a wrapper the offsets stay as constructed, and so they do for kind 9. A panel 200 high gives p =
// 200 and ph = -200 with kind 11, but ph = 200 with kind 12.
ScreenTransition::PanelOffsets RootVisualization::PanelOffsets() const
{
    ScreenTransition::PanelOffsets offsets;
    if (!m_Panel.open || m_Panel.screen == nullptr || m_Panel.wrapper == nullptr) {
        return offsets;
    }
    const CGUICompositeObject& panel = m_Panel.screen->GetObject();
    switch (m_Panel.kind) {
    case 10:
        offsets.pw = panel.GetWidth();
        break;
    case 11:
        offsets.p = panel.GetHeight();
        offsets.ph = -panel.GetHeight();
        break;
    case 12:
        offsets.ph = panel.GetHeight();
        break;
    default:
        break;
    }
    return offsets;
}

// Takes the panel into the current screen, lays the closing frame beneath it and starts the move.
// Nothing happens without a panel or a current screen, or for an edge above 3.
void RootVisualization::OpenSlideInPanel(Screens::ScreenAbs* panel, uint8_t edge, bool slideOver,
                                         bool dim, Controls::Button* owner)
{
    if (panel == nullptr || m_Current == nullptr || edge > 3) {
        return;
    }
    // OpenSlideInPanelById sets the flag while no panel is stored, so only then does it speak for
    // the new one; with a screen stored it belongs to the panel about to be closed.
    const bool owned = m_Panel.owned && m_Panel.screen == nullptr;
    if (m_Panel.screen != nullptr) {
        CloseSlideInPanel(false);
    }
    CloseAllPopups();

    CGUICompositeObject& host = m_Current->GetObject();
    CGUICompositeObject& object = panel->GetObject();
    // Read before AddObject below changes the parent. An owned panel is deleted on closing and
    // needs no place to return to, so its handle stays empty.
    const CGUIObjectHandle home(owned ? nullptr : object.GetParent());
    if (object.GetParent() != &host) {
        host.AddObject(&object);
    }
    object.SetInvisible(false);
    panel->SetShownFlag(true);
    panel->Activate();
    panel->NotifyControlsB();
    m_Services.CommitTagUsage();

    const int32_t kind = PanelTransitionKind(edge, slideOver);
    auto* frame = new Controls::Button(&host, nullptr,
                                       CGUIRect::FromSize(0, 0, host.GetWidth(), host.GetHeight()),
                                       nullptr, false, false);
    frame->SetReleaseAction(std::make_unique<ClosePanelAction>(GetHandle()));
    if (dim) {
        frame->SetAppearanceElement(Controls::CreateAppearanceElement(
            frame, Controls::GetAppearanceSettings(), DimmerKind, false));
        auto border = std::make_unique<Controls::BorderElement>(
            frame, frame->GetAppearanceElement(), 0xFF000000u, 0xFFC0C0C0u, false);
        border->SetAlpha(DimmerAlpha);
        frame->AddStateElement(std::move(border));
    }
    // The frame covers the whole host, so the panel has to be raised above it; otherwise the frame
    // would take the touches meant for the panel.
    host.BringObjectToTop(&object);

    m_Panel.screen = panel;
    m_Panel.host = m_Current;
    m_Panel.kind = kind;
    m_Panel.frame = frame;
    m_Panel.owner = CGUIObjectHandle(owner);
    m_Panel.open = true;
    m_Panel.owned = owned;
    m_Panel.home = home;
    // Noted before the move, which can put the host into a wrapper and shift it;
    // DissolvePanelWrapper sets it back to this position.
    m_Panel.hostX = host.GetRelXPos();
    m_Panel.hostY = host.GetRelYPos();
    if (owner != nullptr) {
        owner->SetPressedLook(true, false);
    }

    m_PanelAnimating = true;
    m_TransitionKind = kind;
    const TransitionRun run =
        RunTransition(object, host, kind, PanelDurationMs, nullptr,
                      /*withPanelOffsets=*/false, panel->GetBackgroundColor());
    if (IsPushKind(kind)) {
        m_Panel.wrapper = run.wrapper;
    }
    m_PanelAnimation = run.animation;
    // Without an animation no finish will be reported, so the end is handled here. The panel is
    // already marked open, hence PanelAnimationFinished keeps it and only clears the state of the
    // move.
    if (!run.animated) {
        PanelAnimationFinished();
    }
}

bool RootVisualization::OpenSlideInPanelById(uint16_t screenId, uint8_t edge, bool slideOver,
                                             bool dim, Controls::Button* owner)
{
    if (screenId == NoScreen || m_Current == nullptr || m_PopupServices == nullptr) {
        return false;
    }
    Screens::ScreenAbs* panel = m_PopupServices->LoadPanelScreen(screenId, m_Current->GetObject());
    if (panel == nullptr) {
        return false;
    }
    // The old panel has to go before the flag is set, since RemovePanel reads and resets it and
    // would delete a borrowed panel if it were already true.
    if (m_Panel.screen != nullptr) {
        CloseSlideInPanel(false);
    }
    m_Panel.owned = true;
    OpenSlideInPanel(panel, edge, slideOver, dim, owner);
    return true;
}

// Ends the panel by a reverse move or at once. Asked a second time while the panel slides out, it
// finds the panel no longer open and removes it directly, without another move.
void RootVisualization::CloseSlideInPanel(bool animated)
{
    if (m_Panel.screen == nullptr) {
        return;
    }
    // A move still running (the opening, or a close asked for again) gives way.
    if (m_PanelAnimation != 0) {
        // The id is cleared before the stop, so that OnStatusChanged cannot take a status reported
        // on the way for the end of a panel move.
        CGUIAnimationHandler::Instance().StopAnimation(std::exchange(m_PanelAnimation, 0));
    }
    if (animated && m_Panel.open && m_Services.GetTargetPlatform() != 0) {
        const int32_t kind = ReversePanelTransition(m_Panel.kind);
        m_Panel.kind = kind;
        m_TransitionKind = kind;
        m_PanelAnimating = true;
        // Must be false before the end of the move is handled: PanelAnimationFinished removes the
        // panel only when it is no longer open.
        m_Panel.open = false;
        // The host is now the new object and the panel the old one. The wrapper kept from a push
        // is handed in again, so no second one is made.
        const TransitionRun run = RunTransition(
            m_Panel.host->GetObject(), m_Panel.screen->GetObject(), kind, PanelDurationMs,
            m_Panel.wrapper, false, m_Panel.host->GetBackgroundColor());
        m_PanelAnimation = run.animation;
        if (!run.animated) {
            PanelAnimationFinished();
        }
    } else {
        RemovePanel();
        m_PanelAnimating = false;
        m_TransitionKind = 0;
    }
    m_Panel.open = false;
    if (auto* owner = m_Panel.owner.GetAs<Controls::Button>()) {
        owner->SetPressedLook(false, false);
    }
    m_Panel.owner = CGUIObjectHandle();
    // The frame goes at once, even if the panel is still sliding out. Its own parent is asked
    // because RemovePanel may already have cleared the stored host.
    if (Controls::Button* frame = m_Panel.frame) {
        m_Panel.frame = nullptr;
        if (frame->GetParent() != nullptr) {
            frame->GetParent()->RemoveObject(frame);
        }
        delete frame;
    }
}

void RootVisualization::PanelAnimationFinished()
{
    m_PanelAnimation = 0;
    if (!m_Panel.open && m_Panel.screen != nullptr) {
        RemovePanel();
    }
    m_PanelAnimating = false;
    m_TransitionKind = 0;
}

void RootVisualization::RemovePanel()
{
    Screens::ScreenAbs* panel = m_Panel.screen;
    if (panel == nullptr) {
        return;
    }
    Screens::ScreenAbs* host = m_Panel.host;
    DissolvePanelWrapper();
    CGUICompositeObject& object = panel->GetObject();
    if (host != nullptr && object.GetParent() != &host->GetObject()) {
        host->GetObject().AddObject(&object);
    }
    // Taken away: its values are no longer needed.
    panel->Deactivate();
    panel->SetShownFlag(false);
    object.SetInvisible(true);
    m_Services.CommitTagUsage();
    m_Panel.screen = nullptr;
    m_Panel.host = nullptr;
    m_PanelAnimating = false;
    auto* home = std::exchange(m_Panel.home, CGUIObjectHandle()).GetAs<CGUICompositeObject>();
    if (std::exchange(m_Panel.owned, false)) {
        if (object.GetParent() != nullptr) {
            object.GetParent()->RemoveObject(&object);
        }
        delete &object;
    } else if (home != nullptr && object.GetParent() != home) {
        home->AddObject(&object);
    }
}

void RootVisualization::DissolvePanelWrapper()
{
    CGUICompositeObject* wrapper = m_Panel.wrapper;
    if (wrapper == nullptr) {
        return;
    }
    m_Panel.wrapper = nullptr;
    if (m_Panel.host != nullptr) {
        CGUICompositeObject& host = m_Panel.host->GetObject();
        // Both screens are taken out before the wrapper is deleted. Adding the host to the root
        // again can change the child order, so the markers are raised at the end.
        AddObject(&host);
        host.SetRelPos(m_Panel.hostX, m_Panel.hostY);
        if (m_Panel.screen != nullptr) {
            host.AddObject(&m_Panel.screen->GetObject());
        }
    }
    if (wrapper->GetParent() != nullptr) {
        wrapper->GetParent()->RemoveObject(wrapper);
    }
    delete wrapper;
    m_Markers.BringToTop();
}
