// The root visualization as the keyboard and dialog special functions reach it: its top keyboard
// is the open keyboard, and closing goes through the root's popup closing, which a keyboard
// refuses while its value could not be written. Does nothing once the root is gone.
#pragma once

#include <visualization/RootControlServices.h>

#include <controls/KeyboardHost.h>

#include <kit/GUIObject.h>

namespace Screens {
class Keyboard;
class ScreenAbs;
} // namespace Screens

class RootVisualization;

namespace Controls {
class ScrollNavigationControl;
}

namespace detail {

// The scroll-navigation list of the open keyboard as the keyboard functions move it.
class RootScrollNavigation final : public SF::ScrollNavigationAbs
{
public:
    void Bind(Controls::ScrollNavigationControl* list) { m_List = list; }

    void Previous() override;
    void Next() override;
    void PageUp() override;
    void PageDown() override;
    void Invalidate() override;
    void UpdateLabels() override;

private:
    Controls::ScrollNavigationControl* m_List = nullptr;
};

// One keyboard of the root seen through the special functions' interface; rebound to the top
// keyboard at every request.
class RootOpenKeyboard final : public SF::KeyboardAbs
{
public:
    void Bind(Screens::Keyboard* keyboard) { m_Keyboard = keyboard; }

    std::uint16_t GetScreenId() const override;
    // The user-management dialogs' ids 65104 to 65128 read as signed 16-bit numbers.
    std::int16_t GetDialogKind() const override;
    bool IsUserDialog() const override;
    bool HasSelectedInput() const override;
    // The keyboard does not keep the control it edits for.
    Controls::Button* GetInputControl() const override { return nullptr; }
    Tag::ValueFormatter* GetFormatter() const override;
    // Null when the keyboard has no scroll-navigation list; good until the next call.
    SF::ScrollNavigationAbs* GetScrollNavigation() override;

    void Step(bool up, bool byOne, bool synchronous) override;
    void Clear() override;
    void Backspace() override;
    void ChangeSign() override;
    void InsertSpace() override;
    void Enter(std::uint32_t number) override;
    void SetText(const std::string& text) override;
    void PrepareNewValue(bool on) override;
    void SetValue(float value) override;
    void SyncBackspace() override;
    void SyncSign() override;
    void SyncCharacter(std::uint8_t key) override;
    void SyncKey128() override;
    void Move() override {}

    bool HasDisplayField() const override;
    std::uint16_t GetCursor() const override;
    void SetCursor(std::uint16_t position) override;
    void UpdateCursor(int) override {}
    void RedrawDisplay() override;

private:
    Screens::Keyboard* m_Keyboard = nullptr;
    RootScrollNavigation m_List;
};

// The input fields of one screen: the value buttons bound to the tag.
class RootScreenInputs final : public SF::ScreenInputsAbs
{
public:
    void Bind(Screens::ScreenAbs* screen) { m_Screen = screen; }

    Controls::Button* FindTextInput(std::uint32_t tagId) override;
    Controls::Button* FindNumericInput(std::uint32_t tagId) override;

private:
    Screens::ScreenAbs* m_Screen = nullptr;
};

} // namespace detail

class RootKeyboardHost final : public SF::KeyboardHostAbs
{
public:
    explicit RootKeyboardHost(RootVisualization& root);

    // The root's top keyboard; null when the top popup is none. The pointer is good until the
    // next call.
    SF::KeyboardAbs* GetOpenKeyboard() override;
    // The active popup, else the current screen.
    SF::ScreenInputsAbs* GetFrontScreen() override;
    // Closes the root's help pop-up, when one is open.
    void CloseHelpScreen() override;
    void CloseTopDialog() override;
    void CloseAllDialogs() override;

    // The keyboard opens as the root's modal popup for the control (may be null), which becomes
    // the edit target; it is cleared again when nothing opens.
    bool OpenKeyboard(std::uint16_t id, Controls::ControlBase* control,
                      Tag::ValueFormatter* binding, std::uint32_t data) override;
    // Closes the top keyboard when it agrees: accepted, it takes the entered value over first.
    void CloseKeyboard(bool accept, std::uint16_t functionId, std::uint16_t script) override;
    std::uint16_t GetOpenKeyboardId() const override;

    // The rest as the controls reach the root.
    void ShowDialogScreen(std::uint16_t screen, std::uint8_t position, bool firstTransitions,
                          bool closeOnOutsideTouch, Controls::Button* requester) override;
    void ShowDialogScreenObject(CGUICompositeObject& screen, std::uint8_t position,
                                bool firstTransitions, bool closeOnOutsideTouch,
                                Controls::Button* requester) override;
    void CloseDialogScreen(bool animated) override;
    void OpenPopupScreen(Controls::Button* requester, std::uint16_t screen,
                         const std::array<std::uint8_t, 5>& bytes,
                         const std::array<std::uint16_t, 3>& values) override;
    void OpenHelp(std::uint16_t help, std::uint32_t value, Controls::ControlBase* control) override;
    void OpenAlarmHelp(std::uint16_t help, const Alarm::Alarm& alarm) override;
    void ShowSelectionDialog(Tag::ValueFormatter* binding,
                             std::unique_ptr<Controls::FileSelection> list, std::uint8_t kind,
                             std::uint8_t flag, std::uint16_t screen) override;
    void ApplyKeyboardLayout(std::uint16_t code) override;
    void AcquireScreen(std::uint16_t screen) override;
    void ReleaseScreen(std::uint16_t screen) override;
    bool HasCurrentScreen() const override;
    std::uint16_t GetCurrentScreenScript() const override;
    void SkipNextFrameRate() override;

private:
    RootVisualization* Root() const;

    CGUIObjectHandle m_Root;
    RootControlServices m_Controls;
    detail::RootOpenKeyboard m_Keyboard;
    detail::RootScreenInputs m_Inputs;
};
