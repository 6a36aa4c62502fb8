/*
 * Passes the requests of controls on to the root visualization: slide-in panels, popups, help,
 * held screens and keyboard layouts. The object keeps a handle to the root and resolves it anew in
 * each call. When the handle yields no root, a command does nothing and a query returns its
 * neutral value. Most calls are handed over as they are; popup requests are unpacked from number
 * arrays first, and showing the current screen again prepares the previous-screen stack around the
 * reload.
 */
#include <visualization/RootControlServices.h>

#include <visualization/RootVisualization.h>

#include <screens/ScreenAbs.h>

#include <controls/Button.h>
#include <controls/FileSelection.h>

// Keeping the handle instead of the reference lets every call check for the root before using it.
RootControlServices::RootControlServices(RootVisualization& root) : m_Root(root.GetHandle()) {}

RootVisualization* RootControlServices::Root() const
{
    return m_Root.GetAs<RootVisualization>();
}

void RootControlServices::ShowDialogScreen(std::uint16_t screen, std::uint8_t position,
                                           bool firstTransitions, bool closeOnOutsideTouch,
                                           Controls::Button* requester)
{
    if (RootVisualization* root = Root()) {
        root->OpenSlideInPanelById(screen, position, firstTransitions, closeOnOutsideTouch,
                                   requester);
    }
}

void RootControlServices::ShowDialogScreenObject(CGUICompositeObject& screen, std::uint8_t position,
                                                 bool firstTransitions, bool closeOnOutsideTouch,
                                                 Controls::Button* requester)
{
    RootVisualization* root = Root();
    // A composite that is not a screen is ignored without a message.
    auto* panel = dynamic_cast<Screens::ScreenAbs*>(&screen);
    if (root != nullptr && panel != nullptr) {
        root->OpenSlideInPanel(panel, position, firstTransitions, closeOnOutsideTouch, requester);
    }
}

// The two unnamed bytes are not used. Ownership of the list passes to the root; without a root the
// list is destroyed when the call ends.
void RootControlServices::ShowSelectionDialog(Tag::ValueFormatter* binding,
                                              std::unique_ptr<Controls::FileSelection> list,
                                              std::uint8_t, std::uint8_t, std::uint16_t screen)
{
    if (RootVisualization* root = Root())
        root->ShowSelectionDialog(binding, std::move(list), screen);
}

void RootControlServices::CloseDialogScreen(bool animated)
{
    if (RootVisualization* root = Root()) {
        root->CloseSlideInPanel(animated);
    }
}

// The order of the array elements is the contract with the callers: placement code, fixed, by
// alignment, single instance and modal background in the bytes, then x, y and script in the
// values. Any non-zero byte counts as true.
void RootControlServices::OpenPopupScreen(Controls::Button* requester, std::uint16_t screen,
                                          const std::array<std::uint8_t, 5>& bytes,
                                          const std::array<std::uint16_t, 3>& values)
{
    RootVisualization* root = Root();
    if (root == nullptr) {
        return;
    }
    RootVisualization::PopupScreenRequest request;
    // Without a requester that has an owner, the owner rectangle keeps its default.
    if (requester != nullptr && requester->GetOwner() != nullptr) {
        request.ownerRect = requester->GetOwner()->GetAbsRect();
    }
    request.placement.code = bytes[0];
    request.placement.fixed = bytes[1] != 0;
    request.placement.byAlignment = bytes[2] != 0;
    request.singleInstance = bytes[3] != 0;
    request.modalBackground = bytes[4] != 0;
    // Coordinates are signed 16-bit numbers.
    request.x = static_cast<float>(static_cast<int16_t>(values[0]));
    // A stored 65526 becomes -10 here; without the signed cast it would lie far off to the other
    // side.
    request.y = static_cast<float>(static_cast<int16_t>(values[1]));
    request.script = values[2];
    root->OpenPopupScreen(screen, request);
}

// The root looks up the screen for the help number and the current screen; no popup opens when
// there is none. The unnamed number is not used.
void RootControlServices::OpenHelp(std::uint16_t help, std::uint32_t,
                                   Controls::ControlBase* control)
{
    if (RootVisualization* root = Root()) {
        root->OpenHelp(help, control);
    }
}

// The screen is already known, so no help number is given. The root copies the alarm before
// opening the popup, so the caller's object need not outlive the call.
void RootControlServices::OpenAlarmHelp(std::uint16_t screen, const Alarm::Alarm& alarm)
{
    if (RootVisualization* root = Root()) {
        root->OpenHelpPopup(screen, RootVisualization::NoScreen, &alarm, nullptr);
    }
}

// The root counts the holds per screen, so each successful acquire needs one release. A screen
// that cannot be loaded gets no hold, and releasing it does nothing.
void RootControlServices::AcquireScreen(std::uint16_t screen)
{
    if (RootVisualization* root = Root()) {
        root->AcquireScreen(screen);
    }
}

void RootControlServices::ReleaseScreen(std::uint16_t screen)
{
    if (RootVisualization* root = Root()) {
        root->ReleaseScreen(screen);
    }
}

// Takes effect only while the top popup is an open keyboard; if the layout cannot be had, the
// shown one stays.
void RootControlServices::ApplyKeyboardLayout(std::uint16_t code)
{
    if (RootVisualization* root = Root()) {
        root->ApplyKeyboardLayout(code);
    }
}

bool RootControlServices::HasCurrentScreen() const
{
    const RootVisualization* root = Root();
    return root != nullptr && root->GetCurrentScreen() != nullptr;
}

// Gives NoScript both without a root and without a current screen, so a caller cannot tell these
// from a screen that has no script.
std::uint16_t RootControlServices::GetCurrentScreenScript() const
{
    const RootVisualization* root = Root();
    const Screens::ScreenAbs* screen = root != nullptr ? root->GetCurrentScreen() : nullptr;
    return screen != nullptr ? screen->GetOpenScript() : Controls::NoScript;
}

void RootControlServices::SkipNextFrameRate()
{
    if (RootVisualization* root = Root()) {
        root->SkipNextFrameReport();
    }
}

void RootControlServices::ShowCurrentScreenAgain()
{
    RootVisualization* root = Root();
    // Checked before the stack is touched, so a call without a current screen leaves no entry
    // behind.
    if (root == nullptr || root->GetCurrentScreen() == nullptr) {
        return;
    }
    // As a change back to the screen itself: nothing is recorded as a forward change, and the
    // entry taken for it goes again afterwards.
    PreviousScreenStack& stack = root->GetPreviousScreenStack();
    stack.Push(static_cast<std::uint16_t>(root->GetCurrentScreenId()));
    stack.returning = true;
    stack.recording = false;
    // The entry and both flags have to be in place before the reload, and the entry may go only
    // after it.
    stack.GetPrevious().readCursor = 0;
    root->ReloadCurrentScreen();
    stack.Pop();
}
