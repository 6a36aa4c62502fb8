/*
 * Gives the function side (SF) access to the open keyboard, the front screen and the root's
 * dialogs. The keyboard and the screen are reached through adapter objects held as members: a
 * getter finds the target through the root, binds the adapter to it and returns the adapter's
 * address, or null when there is no target. Closing dialogs and opening keyboards goes straight to
 * the root, while panels, popups, help, layouts and held screens go through the same
 * RootControlServices logic that controls use.
 */
#include <visualization/RootKeyboardHost.h>

#include <visualization/RootVisualization.h>

#include <screens/Keyboard.h>
#include <screens/ScreenAbs.h>

#include <controls/Button.h>
#include <controls/ControlBase.h>
#include <controls/FileSelection.h>

namespace detail {

// These calls use the bound list without a null check; RootOpenKeyboard::GetScrollNavigation binds
// it before handing the object out.
void RootScrollNavigation::Previous()
{
    m_List->GetLines().Previous();
}

void RootScrollNavigation::Next()
{
    m_List->GetLines().Next();
}

void RootScrollNavigation::PageUp()
{
    m_List->GetLines().PageUp();
}

void RootScrollNavigation::PageDown()
{
    m_List->GetLines().PageDown();
}

void RootScrollNavigation::Invalidate()
{
    m_List->InvalidateArea();
}

void RootScrollNavigation::UpdateLabels()
{
    m_List->UpdateLabels();
}

// Returns a member of this adapter, rebound on every call, so a pointer kept from an earlier call
// follows the newest list. Null means that the keyboard has no list.
SF::ScrollNavigationAbs* RootOpenKeyboard::GetScrollNavigation()
{
    Controls::ScrollNavigationControl* list = m_Keyboard->GetScrollNavigation();
    if (list == nullptr)
        return nullptr;
    m_List.Bind(list);
    return &m_List;
}

std::uint16_t RootOpenKeyboard::GetScreenId() const
{
    return m_Keyboard->GetKeyboardId();
}

// The kind is the keyboard id read as a signed number: ids up to 32767 stay the same, 65535
// becomes -1.
std::int16_t RootOpenKeyboard::GetDialogKind() const
{
    return static_cast<std::int16_t>(m_Keyboard->GetKeyboardId());
}

bool RootOpenKeyboard::IsUserDialog() const
{
    return m_Keyboard->IsUserDialog();
}

// An input counts as selected when the keyboard has a formatter bound, so GetFormatter is not null
// exactly when this is true.
bool RootOpenKeyboard::HasSelectedInput() const
{
    return m_Keyboard->GetBoundFormatter() != nullptr;
}

Tag::ValueFormatter* RootOpenKeyboard::GetFormatter() const
{
    return m_Keyboard->GetBoundFormatter();
}

void RootOpenKeyboard::Step(bool up, bool byOne, bool synchronous)
{
    m_Keyboard->Step(up, byOne, synchronous);
}

void RootOpenKeyboard::Clear()
{
    m_Keyboard->Clear();
}

void RootOpenKeyboard::Backspace()
{
    m_Keyboard->Backspace();
}

void RootOpenKeyboard::ChangeSign()
{
    m_Keyboard->ToggleSign();
}

void RootOpenKeyboard::InsertSpace()
{
    m_Keyboard->TypeSpace();
}

// This types one character, given by its number; it does not accept the entry. Accepting goes
// through RootKeyboardHost::CloseKeyboard.
void RootOpenKeyboard::Enter(std::uint32_t number)
{
    m_Keyboard->TypeCharacter(number);
}

void RootOpenKeyboard::SetText(const std::string& text)
{
    m_Keyboard->SetText(text);
}

// The next typed character replaces the whole entry.
void RootOpenKeyboard::PrepareNewValue(bool on)
{
    m_Keyboard->SetReplaceFlag(on);
}

void RootOpenKeyboard::SetValue(float value)
{
    m_Keyboard->SetNumber(value);
}

// The Sync calls use the keyboard's written-through operations, while Backspace, ChangeSign and
// Clear use the plain ones. Keep the two groups apart when changing either.
void RootOpenKeyboard::SyncBackspace()
{
    m_Keyboard->BackspaceThrough();
}

void RootOpenKeyboard::SyncSign()
{
    m_Keyboard->ToggleSignThrough();
}

void RootOpenKeyboard::SyncCharacter(std::uint8_t key)
{
    m_Keyboard->TypeDigitThrough(key);
}

// The fourth of the keyboard's written-through key operations.
void RootOpenKeyboard::SyncKey128()
{
    m_Keyboard->ClearThrough();
}

bool RootOpenKeyboard::HasDisplayField() const
{
    return m_Keyboard->HasDisplayValue();
}

// Narrowed to 16 bits, the width that SetCursor takes as well.
std::uint16_t RootOpenKeyboard::GetCursor() const
{
    return static_cast<std::uint16_t>(m_Keyboard->GetCursor());
}

void RootOpenKeyboard::SetCursor(std::uint16_t position)
{
    m_Keyboard->SetCursor(position);
}

void RootOpenKeyboard::RedrawDisplay()
{
    m_Keyboard->RefreshText();
}

// Text and numeric inputs share one lookup, so the kind of the field found is not checked here.
Controls::Button* RootScreenInputs::FindTextInput(std::uint32_t tagId)
{
    return FindNumericInput(tagId);
}

Controls::Button* RootScreenInputs::FindNumericInput(std::uint32_t tagId)
{
    if (m_Screen == nullptr)
        return nullptr;
    // A control found for the tag that is not a button gives null, just like a tag without a
    // control.
    return dynamic_cast<Controls::Button*>(m_Screen->FindValueButton(tagId, false));
}

} // namespace detail

// The inner control services take their own handle to the same root, so both resolve it
// independently.
RootKeyboardHost::RootKeyboardHost(RootVisualization& root)
    : m_Root(root.GetHandle()), m_Controls(root)
{}

RootVisualization* RootKeyboardHost::Root() const
{
    return m_Root.GetAs<RootVisualization>();
}

// Only a keyboard that is the top popup counts; one lying beneath another popup gives null.
SF::KeyboardAbs* RootKeyboardHost::GetOpenKeyboard()
{
    RootVisualization* root = Root();
    Screens::Keyboard* keyboard = root != nullptr ? root->GetTopKeyboard() : nullptr;
    if (keyboard == nullptr)
        return nullptr;
    // There is one adapter per host, so binding it also redirects pointers returned earlier. Fetch
    // it anew for each use instead of storing it.
    m_Keyboard.Bind(keyboard);
    return &m_Keyboard;
}

// The adapter is shared and rebound in the same way as the keyboard's.
SF::ScreenInputsAbs* RootKeyboardHost::GetFrontScreen()
{
    RootVisualization* root = Root();
    Screens::ScreenAbs* screen = root != nullptr ? root->GetInputTarget() : nullptr;
    if (screen == nullptr)
        return nullptr;
    m_Inputs.Bind(screen);
    return &m_Inputs;
}

void RootKeyboardHost::CloseHelpScreen()
{
    if (RootVisualization* root = Root())
        root->CloseHelpPopup();
}

void RootKeyboardHost::CloseTopDialog()
{
    if (RootVisualization* root = Root())
        root->CloseTopPopup();
}

void RootKeyboardHost::CloseAllDialogs()
{
    if (RootVisualization* root = Root())
        root->CloseAllPopups();
}

// The unnamed number is not used. The root marks the control as edit target only once the keyboard
// has opened.
bool RootKeyboardHost::OpenKeyboard(std::uint16_t id, Controls::ControlBase* control,
                                    Tag::ValueFormatter* binding, std::uint32_t)
{
    RootVisualization* root = Root();
    if (root != nullptr && root->OpenKeyboardPopup(id, control, binding) != nullptr)
        return true;
    // Ends an edit look the control may already have from before the call, as no keyboard will be
    // there to end it.
    if (control != nullptr)
        control->ClearEditTarget();
    return false;
}

// Does nothing unless a keyboard is on top, so another dialog lying there is not closed by
// mistake. The closing code is 1 for accept and 0 for cancel.
void RootKeyboardHost::CloseKeyboard(bool accept, std::uint16_t functionId, std::uint16_t script)
{
    RootVisualization* root = Root();
    if (root == nullptr || root->GetTopKeyboard() == nullptr)
        return;
    root->CloseTopPopupWithCode(accept ? 1 : 0, functionId, script);
}

// NoKeyboard stands for both a missing root and a top popup that is not a keyboard.
std::uint16_t RootKeyboardHost::GetOpenKeyboardId() const
{
    RootVisualization* root = Root();
    Screens::Keyboard* keyboard = root != nullptr ? root->GetTopKeyboard() : nullptr;
    return keyboard != nullptr ? keyboard->GetKeyboardId() : Controls::NoKeyboard;
}

// From here on the calls go to the control services, which check for the root themselves; no check
// is needed in between.
void RootKeyboardHost::ShowDialogScreen(std::uint16_t screen, std::uint8_t position,
                                        bool firstTransitions, bool closeOnOutsideTouch,
                                        Controls::Button* requester)
{
    m_Controls.ShowDialogScreen(screen, position, firstTransitions, closeOnOutsideTouch, requester);
}

void RootKeyboardHost::ShowDialogScreenObject(CGUICompositeObject& screen, std::uint8_t position,
                                              bool firstTransitions, bool closeOnOutsideTouch,
                                              Controls::Button* requester)
{
    m_Controls.ShowDialogScreenObject(screen, position, firstTransitions, closeOnOutsideTouch,
                                      requester);
}

void RootKeyboardHost::CloseDialogScreen(bool animated)
{
    m_Controls.CloseDialogScreen(animated);
}

// The meaning of each array element is fixed in RootControlServices::OpenPopupScreen; a change of
// order has to be made there and at the callers.
void RootKeyboardHost::OpenPopupScreen(Controls::Button* requester, std::uint16_t screen,
                                       const std::array<std::uint8_t, 5>& bytes,
                                       const std::array<std::uint16_t, 3>& values)
{
    m_Controls.OpenPopupScreen(requester, screen, bytes, values);
}

void RootKeyboardHost::OpenHelp(std::uint16_t help, std::uint32_t value,
                                Controls::ControlBase* control)
{
    m_Controls.OpenHelp(help, value, control);
}

// The help argument ends up as the screen id of the popup and is not looked up, unlike the number
// given to OpenHelp.
void RootKeyboardHost::OpenAlarmHelp(std::uint16_t help, const Alarm::Alarm& alarm)
{
    m_Controls.OpenAlarmHelp(help, alarm);
}

// The list is moved on, so it is gone for the caller even if no dialog opens. Kind and flag have
// no effect further down.
void RootKeyboardHost::ShowSelectionDialog(Tag::ValueFormatter* binding,
                                           std::unique_ptr<Controls::FileSelection> list,
                                           std::uint8_t kind, std::uint8_t flag,
                                           std::uint16_t screen)
{
    m_Controls.ShowSelectionDialog(binding, std::move(list), kind, flag, screen);
}

void RootKeyboardHost::ApplyKeyboardLayout(std::uint16_t code)
{
    m_Controls.ApplyKeyboardLayout(code);
}

// The holds are counted in the root, so one taken here and one taken by a control for the same
// screen add up, and both must be released.
void RootKeyboardHost::AcquireScreen(std::uint16_t screen)
{
    m_Controls.AcquireScreen(screen);
}

void RootKeyboardHost::ReleaseScreen(std::uint16_t screen)
{
    m_Controls.ReleaseScreen(screen);
}

bool RootKeyboardHost::HasCurrentScreen() const
{
    return m_Controls.HasCurrentScreen();
}

std::uint16_t RootKeyboardHost::GetCurrentScreenScript() const
{
    return m_Controls.GetCurrentScreenScript();
}

void RootKeyboardHost::SkipNextFrameRate()
{
    m_Controls.SkipNextFrameRate();
}
