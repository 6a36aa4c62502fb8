// The functions on the buttons of keyboard screens and dialogs: switching to another keyboard or
// layout, moving the keyboard, its list and its cursor, closing dialogs and the help screen.
#pragma once

#include <sf/KeyboardKeys.h>

#include <functional>

namespace SF {

struct KeyboardDialogFunction
{
    KeyboardHostAbs* root = nullptr;
};

#define HALYARD_SF_DIALOG_FUNCTION(Name, Base)                                                     \
    struct Name : Base                                                                             \
    {                                                                                              \
        bool operator()(std::uint16_t id, const Param& first, const Param& second,                 \
                        std::uint16_t value, Caller caller,                                        \
                        SpecialFunctions::Completion& completion) const;                           \
    }

// 257, 258, 261, 262, 263 and 265: the numeric keyboards 65001 to 65009 for a numeric value.
HALYARD_SF_DIALOG_FUNCTION(NumericKeyboard, KeyboardDialogFunction);
// 456: the text keyboard 65203 for a text value.
HALYARD_SF_DIALOG_FUNCTION(AlphaNumericKeyboard, KeyboardDialogFunction);
// 378: the keyboard of parameter 1 for any value.
HALYARD_SF_DIALOG_FUNCTION(UserDefinedKeyboard, KeyboardDialogFunction);
HALYARD_SF_DIALOG_FUNCTION(MoveKeyboard, KeyboardDialogFunction);
HALYARD_SF_DIALOG_FUNCTION(ScrollNavigation, KeyboardDialogFunction);
HALYARD_SF_DIALOG_FUNCTION(DisplayCursorNavigation, KeyboardDialogFunction);
// 218 the top dialog, 219 every dialog and keyboard.
HALYARD_SF_DIALOG_FUNCTION(CloseDialog, KeyboardDialogFunction);
HALYARD_SF_DIALOG_FUNCTION(CloseHelpScreen, KeyboardDialogFunction);

// Switches a built-in text keyboard to its partner layout; a project keyboard to parameter 1.
struct KeyboardLayoutFunction : KeyboardDialogFunction
{
    // Queues the switch of the open keyboard to a layout screen on the GUI thread.
    std::function<void(std::uint16_t screen)> postLayout;
};
HALYARD_SF_DIALOG_FUNCTION(ChangeCAPSLayout, KeyboardLayoutFunction);
HALYARD_SF_DIALOG_FUNCTION(ChangeALTGRLayout, KeyboardLayoutFunction);
using ChangeALTLayout = ChangeALTGRLayout;

#undef HALYARD_SF_DIALOG_FUNCTION

namespace detail {

// The layout screen that a layout key switches the built-in keyboard k to: the partner of k in
// the map (pairs swap both ways), 65201 for a built-in keyboard without one.
std::uint16_t LayoutPartner(bool caps, std::uint16_t keyboard);

} // namespace detail

} // namespace SF
