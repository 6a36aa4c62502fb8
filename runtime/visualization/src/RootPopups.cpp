// The root's popups: opening them from the cache or their own files, the stack with its modal
// background, and closing them.
#include <visualization/RootVisualization.h>

#include <visualization/PopupServices.h>
#include <visualization/VisualizationServices.h>

#include <screens/ModalShade.h>
#include <screens/PopupScreen.h>

#include <controls/ControlBase.h>

#include <alarms/Alarm.h>

#include <kit/GUI.h>

#include <algorithm>

namespace {

constexpr uint16_t NoScript = Screens::ScreenAbs::NoScript;
// Handed to TellEditContext when the root itself closes a popup; 1156 is one of the cancelling
// functions there, so an entry in progress is cancelled and not confirmed.
constexpr uint16_t CancelFunction = 1156;

// Null for a screen of another class and also for a null pointer, so the helpers below can be
// asked about the top of an empty stack.
Screens::PopupScreen* AsPopup(Screens::ScreenAbs* screen)
{
    return dynamic_cast<Screens::PopupScreen*>(screen);
}

bool IsNonBlocking(Screens::ScreenAbs* screen)
{
    const Screens::PopupScreen* popup = AsPopup(screen);
    return popup != nullptr && popup->IsNonBlocking();
}

bool HasModalBackground(Screens::ScreenAbs* screen)
{
    const Screens::PopupScreen* popup = AsPopup(screen);
    return popup != nullptr && popup->HasModalBackground();
}

bool IsWithin(const CGUIObject* object, const CGUIObject* ancestor)
{
    for (const CGUIObject* at = object; at != nullptr; at = at->GetParent()) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

// The keyboard functions that close a popup: three confirm its entry, two cancel it.
void TellEditContext(Screens::ScreenAbs* screen, uint16_t functionId)
{
    Screens::PopupScreen* popup = AsPopup(screen);
    Screens::PopupEditContextAbs* context = popup != nullptr ? popup->GetEditContext() : nullptr;
    if (context == nullptr) {
        return;
    }
    switch (functionId) {
    case 1155:
    case 1167:
    case 1195:
        context->Confirm();
        break;
    case 1051:
    case 1156:
        context->Cancel();
        break;
    default:
        break;
    }
}

} // namespace

// Gives the popup that takes the input, or null if that one is not active, even when an active one
// lies further down. With A below and a modal non-blocking B on top the candidate is A, so
// CloseTopPopup then closes A and not B.
Screens::ScreenAbs* RootVisualization::GetActivePopup() const
{
    if (m_Popups.empty()) {
        return nullptr;
    }
    Screens::ScreenAbs* candidate = m_Popups.back();
    // A modal non-blocking popup on top leaves the one beneath it in charge.
    if (m_Popups.size() >= 2 && candidate->IsModal() && IsNonBlocking(candidate)) {
        candidate = m_Popups[m_Popups.size() - 2];
    }
    return candidate->IsActive() ? candidate : nullptr;
}

Screens::ScreenAbs* RootVisualization::GetPopupAt(uint16_t index) const
{
    return index < m_Popups.size() ? m_Popups[index] : nullptr;
}

Screens::ScreenAbs* RootVisualization::GetInputTarget() const
{
    Screens::ScreenAbs* active = GetActivePopup();
    return active != nullptr ? active : m_Current;
}

// Null stands for an empty popup stack, in which case the updates of the current screen resume.
void RootVisualization::ResumeControlUpdates(Screens::ScreenAbs* screen)
{
    Screens::ScreenAbs* target = screen != nullptr ? screen : m_Current;
    if (target != nullptr) {
        target->ResumeAll();
    }
}

// Has to run before the new popup is pushed, because the top of the stack is taken as what lies
// beneath. Only that one screen is held back: with A open, opening B suspends A and leaves the
// current screen as it was.
void RootVisualization::SuspendBeneath()
{
    Screens::ScreenAbs* beneath = m_Popups.empty() ? m_Current : m_Popups.back();
    if (beneath != nullptr) {
        beneath->SuspendAll();
    }
}

// The popups share one shade. After a close it is laid under the popup now on top, if that one
// wants it, and raising the popup afterwards keeps it above the shade.
void RootVisualization::ShowModalBackgroundForTop()
{
    Screens::ScreenAbs* top = GetTopPopup();
    if (top == nullptr || !HasModalBackground(top)) {
        return;
    }
    m_ModalBackground->Show(top->GetObject().GetAbsRect());
    BringObjectToTop(&top->GetObject());
}

// The common last part of opening: the popup must already be built and be a child of the root. The
// shade is shown first and the popup raised after it, else the shade could cover it.
void RootVisualization::ShowPopup(Screens::ScreenAbs& popup, bool runOpenScript)
{
    CGUICompositeObject& object = popup.GetObject();
    if (HasModalBackground(&popup)) {
        m_ModalBackground->Show(object.GetAbsRect());
    }
    BringObjectToTop(&object);
    if (Screens::PopupScreen* window = AsPopup(&popup)) {
        window->TakeFocus();
    }
    m_Popups.push_back(&popup);
    popup.Refresh();
    m_Services.CommitTagUsage();
    // A popup without an area is not registered for input; RemovePopup takes the registration back
    // without asking for the size.
    if (object.GetWidth() > 0 && object.GetHeight() > 0) {
        if (CGUI* gui = CGUI::Instance()) {
            gui->AddInputRoot(&object);
        }
    }
    if (runOpenScript && popup.GetOpenScript() != NoScript &&
        m_Services.ScriptExists(popup.GetOpenScript())) {
        m_Services.ExecuteScript(popup.GetOpenScript());
    }
}

// Takes the popup off the stack and out of the input roots. A popup screen not owned by the cache
// is deleted here, so callers must not use the reference afterwards.
void RootVisualization::RemovePopup(Screens::ScreenAbs& popup)
{
    m_Popups.erase(std::remove(m_Popups.begin(), m_Popups.end(), &popup), m_Popups.end());
    // The help control points at the alarm copy: it goes only after the pop-up.
    std::shared_ptr<const Alarm::Alarm> helpAlarm;
    if (&popup == m_HelpPopup) {
        m_HelpPopup = nullptr;
        helpAlarm = std::move(m_HelpAlarm);
        // A pop-up kept for the next help must not point at this button then.
        popup.SetOwnerControl(nullptr);
    }
    CGUICompositeObject& object = popup.GetObject();
    if (CGUI* gui = CGUI::Instance()) {
        gui->RemoveInputRoot(&object);
    }
    // Popups that are not popup screens come from the resource manager's cache.
    const Screens::PopupScreen* window = AsPopup(&popup);
    if (window != nullptr && !window->IsOwnedByCache()) {
        if (object.GetParent() != nullptr) {
            object.GetParent()->RemoveObject(&object);
        }
        delete &object;
    }
}

// Opens a popup from the cache or from its own file. The order matters: the old top gives way or
// loses the shade, the screen beneath is suspended, the popup is placed, and only then is it
// shown. Null means that nothing was opened and the stack was left alone.
Screens::ScreenAbs* RootVisualization::OpenPopup(uint16_t screenId, const PopupRequest& request)
{
    if (screenId == NoScreen) {
        return nullptr;
    }
    // Set before the popup is loaded, so it has to be taken back if none is found.
    if (request.ownerControl != nullptr) {
        request.ownerControl->SetEditTarget();
    }
    Screens::ScreenAbs* popup = nullptr;
    if (m_PopupServices != nullptr) {
        popup = request.ownFile ? m_PopupServices->LoadPopupFile(screenId, *this)
                                : m_PopupServices->GetCachedPopup(screenId, request.valueKind);
    }
    if (popup == nullptr) {
        if (request.ownerControl != nullptr) {
            request.ownerControl->ClearEditTarget();
        }
        return nullptr;
    }

    Screens::ScreenAbs* top = GetTopPopup();
    // A modal non-blocking popup on top is asked to close, as cancelled, before another one opens.
    // Any other top stays open but gives up the shared shade.
    if (top != nullptr && top->IsModal() && IsNonBlocking(top)) {
        CloseTopPopupWithCode(0, CancelFunction, NoScript);
    } else if (HasModalBackground(top)) {
        m_ModalBackground->Hide();
    }
    if (!IsNonBlocking(popup)) {
        SuspendBeneath();
    }

    CGUICompositeObject& object = popup->GetObject();
    if (object.GetParent() != this) {
        AddObject(&object);
    }
    object.SetInvisible(false);
    if (Screens::PopupScreen* window = AsPopup(popup)) {
        window->SetOwnerControl(request.ownerControl);
        window->SetOwnerRect(window->HasModalBackground(), request.ownerObject != nullptr
                                                               ? request.ownerObject->GetAbsRect()
                                                               : CGUIRect());
        window->Position(request.placement.fixed, request.placement.byAlignment,
                         request.placement.code);
    }
    ShowPopup(*popup, true);
    if (request.script != NoScript) {
        m_Services.ExecuteScript(request.script);
    }
    if (!request.ownFile) {
        if (Screens::PopupScreen* window = AsPopup(popup)) {
            window->CompleteOpen();
        }
    }
    return popup;
}

// Unlike OpenPopup this loads from a file only and takes position and owner area from the request.
// With singleInstance, null can also mean that the active popup already shows this screen.
Screens::ScreenAbs* RootVisualization::OpenPopupScreen(uint16_t screenId,
                                                       const PopupScreenRequest& request)
{
    if (screenId == NoScreen) {
        return nullptr;
    }
    // A press in progress on the screen below ends before the popup takes the input.
    if (CGUI* gui = CGUI::Instance()) {
        gui->ReleasePressedObject();
    }
    if (request.singleInstance) {
        const Screens::ScreenAbs* active = GetActivePopup();
        if (active != nullptr && active->GetId() == screenId) {
            return nullptr;
        }
    }
    Screens::ScreenAbs* popup =
        m_PopupServices != nullptr ? m_PopupServices->LoadPopupFile(screenId, *this) : nullptr;
    if (popup == nullptr) {
        return nullptr;
    }
    // Closed only after the new one has loaded, so a failed load leaves the old popup open.
    if (request.singleInstance) {
        CloseTopPopup();
    }
    if (!IsNonBlocking(popup)) {
        SuspendBeneath();
    }
    CGUICompositeObject& object = popup->GetObject();
    object.SetInvisible(false);
    if (Screens::PopupScreen* window = AsPopup(popup)) {
        window->SetOwnerRect(request.modalBackground,
                             request.singleInstance ? CGUIRect() : request.ownerRect);
        window->SetX(request.x);
        window->SetY(request.y);
        // Where the operator left it before, else where it was asked for.
        if (Screens::PopupPositionStore* store = window->GetPositionStore();
            store != nullptr && !store->Knows(window->GetPositionId())) {
            // A position already known is not overwritten: if the first request of 40, 60 is
            // noted, a later one of 10, 10 for the same id is not.
            store->Note(window->GetPositionId(), request.x, request.y);
        }
        window->Position(request.placement.fixed, request.placement.byAlignment,
                         request.placement.code);
    }
    ShowPopup(*popup, true);
    if (request.script != NoScript) {
        m_Services.ExecuteScript(request.script);
    }
    return popup;
}

void RootVisualization::CloseTopPopup()
{
    if (Screens::ScreenAbs* popup = GetActivePopup()) {
        ClosePopup(*popup);
    }
}

// Closes without asking the popup for consent and without telling its edit context;
// CloseTopPopupWithCode does both.
void RootVisualization::ClosePopup(Screens::ScreenAbs& screen)
{
    Screens::ScreenAbs* popup = &screen;
    if (HasModalBackground(popup)) {
        m_ModalBackground->Hide();
    }
    if (popup->GetCloseScript() != NoScript) {
        m_Services.ExecuteScript(popup->GetCloseScript());
    }
    // Read now, as RemovePopup may delete the popup.
    const bool nonBlocking = IsNonBlocking(popup);
    if (Screens::PopupScreen* window = AsPopup(popup)) {
        window->OnClose();
        window->OnClosePopup();
    }
    popup->Deactivate();
    popup->GetObject().SetInvisible(true);
    m_Services.CommitTagUsage();
    RemovePopup(*popup);
    if (Screens::ScreenAbs* target = GetInputTarget()) {
        target->NotifyControlsB();
    }
    // Only a popup that held back the updates beneath it gives them back.
    if (!nonBlocking) {
        ResumeControlUpdates(GetTopPopup());
    }
    ShowModalBackgroundForTop();
}

// False means that no modal popup is on top or that it refused the code; none of the closing steps
// has run then.
bool RootVisualization::CloseTopPopupWithCode(uint16_t code, uint16_t functionId, uint16_t script)
{
    Screens::ScreenAbs* popup = GetTopModalPopup();
    if (popup == nullptr) {
        return false;
    }
    Screens::PopupScreen* window = AsPopup(popup);
    if (window != nullptr && !window->AcceptClose(code)) {
        return false;
    }
    if (HasModalBackground(popup)) {
        m_ModalBackground->Hide();
    }
    if (script != NoScript) {
        m_Services.ExecuteScript(script);
    }
    if (popup->GetCloseScript() != NoScript) {
        m_Services.ExecuteScript(popup->GetCloseScript());
    }
    const bool nonBlocking = IsNonBlocking(popup);
    if (window != nullptr) {
        window->OnClose();
        window->OnClosePopup();
    }
    popup->Deactivate();
    popup->GetObject().SetInvisible(true);
    m_Services.CommitTagUsage();
    // Comes before RemovePopup, which may delete the popup the context is read from.
    TellEditContext(popup, functionId);
    RemovePopup(*popup);
    if (!nonBlocking) {
        ResumeControlUpdates(GetTopPopup());
    }
    ShowModalBackgroundForTop();
    return true;
}

// Closes from the top down, by the way that fits each popup. A top popup that is neither active
// nor modal ends the loop, so the stack need not be empty afterwards.
void RootVisualization::CloseAllPopups()
{
    while (!m_Popups.empty()) {
        const size_t before = m_Popups.size();
        Screens::ScreenAbs* top = m_Popups.back();
        if (top->IsActive()) {
            CloseTopPopup();
        } else if (top->IsModal()) {
            CloseTopPopupWithCode(0, CancelFunction, NoScript);
        } else {
            break;
        }
        // A popup that refuses the closing code stays; the loop must not spin on it.
        if (m_Popups.size() == before) {
            break;
        }
    }
}

// Tells whether a visible popup overlaps the object from above. The test is by rectangles, so a
// partial overlap is enough. While a keyboard is open the answer is false.
bool RootVisualization::IsHiddenByPopup(CGUIObject* object) const
{
    if (object == nullptr || m_Popups.empty() || IsKeyboardOpen()) {
        return false;
    }
    const CGUIObject* top = &m_Popups.back()->GetObject();
    if (IsWithin(object, top)) {
        return false;
    }
    // A child of the root drawn above the top popup (a marker, for example).
    if (object->GetParent() == this && GetChildIndex(object) > GetChildIndex(top)) {
        return false;
    }
    // Popups below the one holding the object do not count. With A, B and C stacked and the object
    // in B, first is 1 and only C is tested; an object in no popup is tested against all three.
    size_t first = 0;
    bool contained = false;
    for (size_t i = 0; i < m_Popups.size(); ++i) {
        if (IsWithin(object, &m_Popups[i]->GetObject())) {
            first = i;
            contained = true;
            break;
        }
    }
    const CGUIRect rect = object->GetAbsRect();
    for (size_t j = first; j < m_Popups.size(); ++j) {
        if (contained && j == first) {
            continue;
        }
        const CGUIObject& popup = m_Popups[j]->GetObject();
        if (!popup.IsInvisible() && popup.GetAbsRect().Overlaps(rect)) {
            return true;
        }
    }
    return false;
}
