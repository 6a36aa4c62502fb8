// What the controls reach beyond their own screen: the root visualization, the special
// functions, the scripts, the users, the PLC write and the project's look. The runtime installs
// the implementations once; a service that is not installed is null and what needs it does
// nothing.
#pragma once

#include <controls/AppearanceElement.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CGUICompositeObject;

namespace Alarm {
class Alarm;
}

namespace SF {
struct Param;
}

namespace Tag {
class AssignAndSyncWriteAbs;
class Value;
class ValueFormatter;
} // namespace Tag

namespace Controls {

class Button;
class ControlBase;
class FileSelection;

inline constexpr std::uint16_t NoScreen = 0xFFFF;
inline constexpr std::uint16_t NoKeyboard = 0xFFFF;
inline constexpr std::uint16_t NoScript = 0xFFFF;

// The operations of the root visualization that controls and their commands use. GUI thread.
class VisualizationAbs
{
public:
    virtual ~VisualizationAbs() = default;

    // Opens the keyboard or dialog screen for the binding's value; the control (may be null)
    // becomes the edit target first and is cleared again when nothing opens. Id 0xFFFF and
    // unknown ids open nothing (false).
    virtual bool OpenKeyboard(std::uint16_t id, ControlBase* control, Tag::ValueFormatter* binding,
                              std::uint32_t data) = 0;
    // The accept flag takes the entered value over; the script runs unless it is 0xFFFF.
    virtual void CloseKeyboard(bool accept, std::uint16_t functionId, std::uint16_t script) = 0;
    // 0xFFFF when no keyboard or dialog is open.
    virtual std::uint16_t GetOpenKeyboardId() const = 0;

    // The pop-up screen as the dialog screen: position 0 to 3, the first or second set of
    // transitions, a background that closes it when touched.
    virtual void ShowDialogScreen(std::uint16_t screen, std::uint8_t position,
                                  bool firstTransitions, bool closeOnOutsideTouch,
                                  Button* requester) = 0;
    // The same for a screen object that its keeper (a pop-up button) has read already; the
    // keeper keeps it.
    virtual void ShowDialogScreenObject(CGUICompositeObject& /*screen*/, std::uint8_t /*position*/,
                                        bool /*firstTransitions*/, bool /*closeOnOutsideTouch*/,
                                        Button* /*requester*/)
    {}
    virtual void CloseDialogScreen(bool animated) = 0;
    virtual void OpenPopupScreen(Button* requester, std::uint16_t screen,
                                 const std::array<std::uint8_t, 5>& bytes,
                                 const std::array<std::uint16_t, 3>& values) = 0;
    virtual void OpenHelp(std::uint16_t help, std::uint32_t value, ControlBase* control) = 0;
    virtual void OpenAlarmHelp(std::uint16_t help, const Alarm::Alarm& alarm) = 0;
    // The dialog writes the chosen entry into the binding and owns the list from now on.
    virtual void ShowSelectionDialog(Tag::ValueFormatter* binding,
                                     std::unique_ptr<FileSelection> list, std::uint8_t kind,
                                     std::uint8_t flag, std::uint16_t screen) = 0;
    virtual void ApplyKeyboardLayout(std::uint16_t code) = 0;

    // The screen cache: a second acquire counts up; the last release destroys the screen.
    virtual void AcquireScreen(std::uint16_t screen) = 0;
    virtual void ReleaseScreen(std::uint16_t screen) = 0;
    virtual bool HasCurrentScreen() const = 0;
    // The script number that the current screen gives; 0xFFFF without a screen.
    virtual std::uint16_t GetCurrentScreenScript() const = 0;
    // A control shows the frame-rate value: the runner skips its next frame-rate update.
    virtual void SkipNextFrameRate() = 0;
    // Builds the current screen again where it stands (after a language change), without a
    // forward entry in the previous-screen history.
    virtual void ShowCurrentScreenAgain() {}
};

// The registry of special functions; caller 1 is a screen operation.
class SpecialFunctionsAbs
{
public:
    virtual ~SpecialFunctionsAbs() = default;
    virtual bool Execute(std::uint16_t id, const SF::Param& first, const SF::Param& second,
                         std::uint8_t caller, std::uint16_t value) = 0;
};

// The project's scripts.
class ScriptsAbs
{
public:
    virtual ~ScriptsAbs() = default;
    virtual bool HasScript(std::uint16_t number) const = 0;
    virtual bool Execute(std::uint16_t number, std::uint8_t flag, std::uint8_t table) = 0;
};

// The user management as the user commands see it.
class UsersAbs
{
public:
    // The values that the user-management keyboards edit.
    enum class Field
    {
        NewLoginName,    // a new empty login-name text
        CurrentUser,     // the user list's text value for the current user
        OtherUser,       // the user list's text value for another user
        Group,           // the user list's group value
        NewUser,         // the user list's new-user value
        DeleteUser,      // the user list's delete value
        SecondLoginName, // a second new empty text
        LoginName,       // the user management's login-name value
        SelectedUser,    // the user list's selected-user name
        PasswordText,    // the user management's password-related text
        UserTextA,       // two further text values of the user list
        UserTextB,
    };

    virtual ~UsersAbs() = default;
    virtual bool IsLoggedIn() const = 0;
    // A right bit of the current user: 1 create, 2 delete, 4 lock, 8 groups, 16 passwords.
    virtual bool CurrentUserHasRight(std::uint32_t right) const = 0;
    // Null when the user management has no such value.
    virtual Tag::ValueFormatter* GetField(Field field) = 0;
    virtual void ClearNameText() = 0;
    // The keyboard configured for the user list's own command.
    virtual std::uint16_t GetConfiguredKeyboard() const = 0;
    virtual void StoreParameter(std::uint16_t parameter) = 0;
    // Logs the current user out; unless keepScreen it changes to the log-out screen. True when
    // nobody was logged in.
    virtual bool Logout(bool keepScreen, bool kind) = 0;
    // The lists of the selection dialogs, filtered by a right bit (0: all); the user list can
    // start on the current user.
    virtual std::unique_ptr<FileSelection> MakeUserList(std::uint32_t filter,
                                                        bool preselectCurrent) = 0;
    virtual std::unique_ptr<FileSelection> MakeGroupList(std::uint32_t filter, bool lock) = 0;
    // Stores the language in the logged-in user; false when it could not.
    virtual bool SetCurrentUserLanguage(std::uint8_t /*language*/) { return false; }
};

// The on-screen view of system messages as its message window reads it.
class MessageViewAbs
{
public:
    virtual ~MessageViewAbs() = default;
    // False past the end.
    virtual bool GetEntry(std::size_t index, std::string& text, bool& informational) const = 0;
    virtual void RemoveEntry(std::size_t index) = 0;
    // The message window closed; the view no longer keeps it.
    virtual void ForgetMessageBox() = 0;
};

// What the GUI shutdown stops and shows besides the input lock.
class ShutdownServicesAbs
{
public:
    virtual ~ShutdownServicesAbs() = default;
    // The touch manager counts its locks down to 0 and restores the display.
    virtual void ReleaseTouchLocks() = 0;
    virtual void StopServices() = 0;
    virtual void ShowSplash(const char* status) = 0;
};

struct Services
{
    VisualizationAbs* visualization = nullptr;
    SpecialFunctionsAbs* specialFunctions = nullptr;
    ScriptsAbs* scripts = nullptr;
    UsersAbs* users = nullptr;
    ShutdownServicesAbs* shutdown = nullptr;
    MessageViewAbs* messageView = nullptr;
    Tag::AssignAndSyncWriteAbs* syncWrite = nullptr;
    // The value whose redraw must not count as a frame (system value 137).
    const Tag::Value* frameRateValue = nullptr;
};

// The installed services; every slot null until the runtime installs them.
const Services& GetServices();
void SetServices(const Services& services);

// The project's appearance settings; the defaults until the project sets them.
const AppearanceSettings& GetAppearanceSettings();
void SetAppearanceSettings(const AppearanceSettings& settings);
AppearanceSettings DefaultAppearanceSettings();

} // namespace Controls
