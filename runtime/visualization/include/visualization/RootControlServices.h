// The root visualization as the controls and their kit commands reach it: the dialog screen is
// the slide-in panel, pop-up screens open from their files. Does nothing once the root is gone.
#pragma once

#include <controls/ControlServices.h>

#include <kit/GUIObject.h>

class RootVisualization;

class RootControlServices final : public Controls::VisualizationAbs
{
public:
    explicit RootControlServices(RootVisualization& root);

    // Keyboards are not opened through this adapter.
    bool OpenKeyboard(std::uint16_t, Controls::ControlBase*, Tag::ValueFormatter*,
                      std::uint32_t) override
    {
        return false;
    }
    void CloseKeyboard(bool, std::uint16_t, std::uint16_t) override {}
    std::uint16_t GetOpenKeyboardId() const override { return Controls::NoKeyboard; }

    // Position 0 to 3 is the edge; the first set of transitions slides over the current screen,
    // the second pushes it; the frame that closes it on an outside touch is dimmed.
    void ShowDialogScreen(std::uint16_t screen, std::uint8_t position, bool firstTransitions,
                          bool closeOnOutsideTouch, Controls::Button* requester) override;
    // The same for the screen a pop-up button keeps; it goes back to its place when it closes.
    void ShowDialogScreenObject(CGUICompositeObject& screen, std::uint8_t position,
                                bool firstTransitions, bool closeOnOutsideTouch,
                                Controls::Button* requester) override;
    void CloseDialogScreen(bool animated) override;
    // bytes: alignment code, fixed, by alignment, single instance, modal background; values: x,
    // y and a script that runs once it is open.
    void OpenPopupScreen(Controls::Button* requester, std::uint16_t screen,
                         const std::array<std::uint8_t, 5>& bytes,
                         const std::array<std::uint16_t, 3>& values) override;
    // The help pop-up of the help number; the value is not used.
    void OpenHelp(std::uint16_t help, std::uint32_t value, Controls::ControlBase* control) override;
    // The alarm's help screen as a pop-up over a copy of the alarm.
    void OpenAlarmHelp(std::uint16_t screen, const Alarm::Alarm& alarm) override;
    // The dialog screen is a keyboard with a scroll-navigation list; the dialog kind and the
    // flag change nothing in how it shows or what it writes.
    void ShowSelectionDialog(Tag::ValueFormatter* binding,
                             std::unique_ptr<Controls::FileSelection> list, std::uint8_t kind,
                             std::uint8_t flag, std::uint16_t screen) override;
    // The open keyboard switches to the layout of the keyboard id.
    void ApplyKeyboardLayout(std::uint16_t code) override;

    // The root holds the screen while the busy dialog's command runs.
    void AcquireScreen(std::uint16_t screen) override;
    void ReleaseScreen(std::uint16_t screen) override;
    bool HasCurrentScreen() const override;
    std::uint16_t GetCurrentScreenScript() const override;
    void SkipNextFrameRate() override;
    void ShowCurrentScreenAgain() override;

private:
    RootVisualization* Root() const;

    CGUIObjectHandle m_Root;
};
