// The root visualization and its open keyboard as the keyboard and dialog functions use them.
#pragma once

#include <controls/ControlServices.h>

#include <cstdint>
#include <string>

namespace Controls {
class Button;
}

namespace Tag {
class ValueFormatter;
}

namespace SF {

// The scroll-navigation list of a keyboard screen.
class ScrollNavigationAbs
{
public:
    virtual ~ScrollNavigationAbs() = default;
    virtual void Previous() = 0;
    virtual void Next() = 0;
    virtual void PageUp() = 0;
    virtual void PageDown() = 0;
    virtual void Invalidate() = 0;
    virtual void UpdateLabels() = 0;
};

// The keyboard or dialog screen that is open.
class KeyboardAbs
{
public:
    virtual ~KeyboardAbs() = default;

    virtual std::uint16_t GetScreenId() const = 0;
    // The user-management dialogs report -432 to -409; every other screen something else.
    virtual std::int16_t GetDialogKind() const = 0;
    virtual bool IsUserDialog() const = 0;

    virtual bool HasSelectedInput() const = 0;
    // The field being edited and its binding; null when there is none.
    virtual Controls::Button* GetInputControl() const = 0;
    virtual Tag::ValueFormatter* GetFormatter() const = 0;
    // Null when the screen has no scroll-navigation list.
    virtual ScrollNavigationAbs* GetScrollNavigation() = 0;
    // The text of the line chosen in the screen's selection list; empty when none is.
    virtual std::string GetSelectedText() const { return {}; }

    virtual void Step(bool up, bool byOne, bool synchronous) = 0;
    virtual void Clear() = 0;
    virtual void Backspace() = 0;
    virtual void ChangeSign() = 0;
    virtual void InsertSpace() = 0;
    virtual void Enter(std::uint32_t number) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void PrepareNewValue(bool on) = 0;
    virtual void SetValue(float value) = 0;
    virtual void SyncBackspace() = 0;
    virtual void SyncSign() = 0;
    // Key codes 48 to 57.
    virtual void SyncCharacter(std::uint8_t key) = 0;
    virtual void SyncKey128() = 0;
    virtual void Move() = 0;

    virtual bool HasDisplayField() const = 0;
    virtual std::uint16_t GetCursor() const = 0;
    virtual void SetCursor(std::uint16_t position) = 0;
    virtual void UpdateCursor(int mode) = 0;
    virtual void RedrawDisplay() = 0;
};

// A screen's find operations for the input fields bound to a tag.
class ScreenInputsAbs
{
public:
    virtual ~ScreenInputsAbs() = default;
    virtual Controls::Button* FindTextInput(std::uint32_t tagId) = 0;
    virtual Controls::Button* FindNumericInput(std::uint32_t tagId) = 0;
};

// The root visualization: what the controls use of it, and the open keyboard, the front screen
// and the closing of dialogs besides. Every operation runs on the GUI thread.
class KeyboardHostAbs : public Controls::VisualizationAbs
{
public:
    static constexpr std::uint16_t NoScript = 0xFFFF;
    static constexpr std::uint16_t CancelKey = 1156;

    virtual KeyboardAbs* GetOpenKeyboard() = 0;
    // The open dialog screen, else the current screen; null when none.
    virtual ScreenInputsAbs* GetFrontScreen() = 0;
    virtual void CloseHelpScreen() = 0;
    // Runs the dialog's closing script when it has one.
    virtual void CloseTopDialog() = 0;
    // Dialogs and keyboards from the top until none is open.
    virtual void CloseAllDialogs() = 0;
};

} // namespace SF
