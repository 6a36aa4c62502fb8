// The root's keyboards: opened as modal popups over the current screen and closed when they
// accept the closing code.
#include <visualization/PopupServices.h>
#include <visualization/RootVisualization.h>
#include <visualization/VisualizationServices.h>

#include <screens/Keyboard.h>

#include <controls/ControlBase.h>
#include <controls/FileSelection.h>
#include <controls/ScrollNavigationControl.h>
#include <logger/Logger.h>
#include <services/LogSetup.h>
#include <tags/ValueFormatter.h>

// Returns null if the keyboard cannot be shown. The formatter is required because the data type of
// its value selects the keyboard. The order matters: close a conflicting keyboard, suspend what
// lies beneath, attach and open, and only then register the popup and run its script.
Screens::Keyboard* RootVisualization::OpenKeyboardPopup(uint16_t id, Controls::ControlBase* owner,
                                                        Tag::ValueFormatter* bound,
                                                        const CGUIRect* rect,
                                                        Screens::PopupEditContextAbs* editContext)
{
    if (id == NoScreen || bound == nullptr)
        return nullptr;
    const int dataType = Screens::Keyboard::KeyboardDataType(bound->GetValue());
    // A screen found under the id that is not a keyboard is refused here, before anything on
    // display has changed.
    auto* keyboard = dynamic_cast<Screens::Keyboard*>(
        m_Services.GetKeyboard(id, static_cast<uint8_t>(dataType)));
    if (keyboard == nullptr)
        return nullptr;
    // A keyboard already shown for another field, or one that edits in its control, is closed
    // as cancelled first.
    if (Screens::Keyboard* top = GetTopKeyboard();
        top != nullptr && (top == keyboard || top->IsNonBlocking()))
        CloseTopPopupWithCode(0, Screens::Keyboard::FunctionCancel, NoScreen);
    // One that edits in its control leaves what lies beneath live.
    Screens::ScreenAbs* below = keyboard->IsNonBlocking()  ? nullptr
                                : GetTopPopup() != nullptr ? GetTopPopup()
                                                           : m_Current;
    // Suspended before opening; the failure path below has to resume the same screen, or it would
    // stay dead with no keyboard above it.
    if (below != nullptr)
        below->SuspendAll();
    CGUICompositeObject& object = keyboard->GetObject();
    // The services may return a cached keyboard that is still a child of the root, so it is added
    // only when its parent is another.
    if (object.GetParent() != this)
        AddObject(&object);
    if (!keyboard->Open(bound, owner, editContext, rect)) {
        if (below != nullptr)
            below->ResumeAll();
        return nullptr;
    }
    // Set only after a successful open, so the failure path has no edit look to undo.
    if (owner != nullptr)
        owner->SetEditTarget();
    AddPopup(*keyboard);
    keyboard->OnEnter();
    keyboard->TakeFocus();
    if (keyboard->GetOpenScript() != Screens::ScreenAbs::NoScript)
        m_Services.ExecuteScript(keyboard->GetOpenScript());
    // Reload and refresh come after the script call, as the last steps before the keyboard is
    // handed out.
    keyboard->Reload();
    keyboard->RefreshControls();
    return keyboard;
}

// The result tells whether the keyboard opened, not whether the list is shown: a keyboard without
// a list control stays open, the list is dropped and the result is still true.
bool RootVisualization::ShowSelectionDialog(Tag::ValueFormatter* binding,
                                            std::unique_ptr<Controls::FileSelection> list,
                                            uint16_t screen)
{
    if (list == nullptr)
        return false;
    // A keyboard that cannot be had has posted its file's read error.
    Screens::Keyboard* keyboard = OpenKeyboardPopup(screen, nullptr, binding);
    if (keyboard == nullptr)
        return false;
    Controls::ScrollNavigationControl* shown = keyboard->GetScrollNavigation();
    if (shown == nullptr) {
        HALYARD_LOG(kc::Logger::Log::Warning, "SC")
            << "Selection dialog " << screen << " has no list to choose from\n";
        return true;
    }
    auto rows = std::make_unique<Controls::SelectionListRows>(std::move(list));
    // The binding cannot be null here, as OpenKeyboardPopup refuses that. The row matching its
    // current text has to be found before the rows are moved away.
    const uint32_t current = rows->FindRow(binding->GetText(true));
    shown->SetRows(std::move(rows), current);
    return true;
}

// Searches from the top popup down and skips keyboards: with a dialog and a keyboard above it, the
// dialog is returned. If there are only keyboards or no popups, it is the current screen, which
// may be null.
Screens::ScreenAbs* RootVisualization::GetFrontScreen() const
{
    for (auto popup = m_Popups.rbegin(); popup != m_Popups.rend(); ++popup) {
        if (dynamic_cast<Screens::Keyboard*>(*popup) == nullptr)
            return *popup;
    }
    return m_Current;
}

// The cast gives null both for an empty popup stack and for a top popup of another type.
Screens::Keyboard* RootVisualization::GetTopKeyboard() const
{
    return dynamic_cast<Screens::Keyboard*>(GetTopPopup());
}

// Swaps the layout inside the open keyboard, which stays the same object with its popup place and
// binding. A stashed layout of the id is preferred; only without one is it loaded by the popup
// services.
void RootVisualization::ApplyKeyboardLayout(uint16_t id)
{
    Screens::Keyboard* keyboard = GetTopKeyboard();
    if (id == NoScreen || keyboard == nullptr || !keyboard->IsOpen())
        return;
    const uint16_t shown = keyboard->GetKeyboardId();
    // The shown layout must be stashed before anything replaces it, since the failure path
    // restores it under the old id.
    keyboard->StashLayout();
    const auto valueKind = static_cast<uint8_t>(Screens::Keyboard::KeyboardDataType(
        keyboard->GetBoundFormatter() != nullptr ? keyboard->GetBoundFormatter()->GetValue()
                                                 : nullptr));
    if (!keyboard->RestoreLayout(id) &&
        (m_PopupServices == nullptr ||
         !m_PopupServices->LoadKeyboardLayout(id, valueKind, *keyboard))) {
        keyboard->RestoreLayout(shown);
        return;
    }
    // The id changes only once the new layout is in place, so after a failure the keyboard still
    // reports the old one.
    keyboard->SetKeyboardId(id);
    keyboard->UpdateScrollNavigation();
    keyboard->BindChildren();
    keyboard->RefreshControls();
    keyboard->InvalidateArea();
}

// Without popup services there is nothing to load with, and the result is null.
Screens::ScreenAbs* RootVisualization::LoadScreen(const std::string& path, uint16_t screenId,
                                                  Controls::ControlBase* owner)
{
    return m_PopupServices != nullptr ? m_PopupServices->LoadPassiveScreen(path, screenId, owner)
                                      : nullptr;
}
