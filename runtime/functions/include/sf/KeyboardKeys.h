// The keys of keyboard screens as special functions, and the command that closes a keyboard on
// the GUI thread (carrying out a user-management dialog's action first).
#pragma once

#include <sf/SpecialFunctions.h>

#include <kit/GUICommand.h>

#include <cstdint>
#include <functional>

namespace Controls {
class ScriptsAbs;
}

namespace SF {

class KeyboardHostAbs;
class UserDialogsAbs;

namespace detail {

// What the keyboard functions and their close command reach; any of them may be null.
struct KeyboardServices
{
    KeyboardHostAbs* root = nullptr;
    Controls::ScriptsAbs* scripts = nullptr;
    UserDialogsAbs* users = nullptr;
    // Queues the password-change keyboard (command 1340) after a log-in whose password is due;
    // keyboard 0 and the script number as its extra value after 1195.
    std::function<void(std::uint16_t keyboard, std::uint16_t extra)> openPasswordChange;
};

class KeyboardCloseCommand final : public CGUICommand
{
public:
    KeyboardCloseCommand(KeyboardServices services, std::uint16_t function, std::uint16_t script)
        : m_Services(std::move(services)), m_Function(function), m_Script(script)
    {}

    void Do() override;

private:
    KeyboardServices m_Services;
    std::uint32_t m_Function;
    std::uint16_t m_Script;
};

// Queues the close command with parameter 1's low 16 bits as its script number.
bool PostKeyboardCloseCommand(const KeyboardServices& services, std::uint16_t function,
                              const Param& first);

} // namespace detail

struct KeyboardFunction
{
    detail::KeyboardServices services;
};

// 1160 to 1163 and 1672 to 1675.
template <bool Up, bool ByOne, bool Synchronous> struct KeyboardStep : KeyboardFunction
{
    bool operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                    SpecialFunctions::Completion&) const;
};
using Inc1 = KeyboardStep<true, true, false>;
using Inc10 = KeyboardStep<true, false, false>;
using Dec1 = KeyboardStep<false, true, false>;
using Dec10 = KeyboardStep<false, false, false>;
using SyncInc1 = KeyboardStep<true, true, true>;
using SyncInc10 = KeyboardStep<true, false, true>;
using SyncDec1 = KeyboardStep<false, true, true>;
using SyncDec10 = KeyboardStep<false, false, true>;
// Defined in KeyboardKeys.cpp and instantiated there for the eight steps above.
extern template struct KeyboardStep<true, true, false>;
extern template struct KeyboardStep<true, false, false>;
extern template struct KeyboardStep<false, true, false>;
extern template struct KeyboardStep<false, false, false>;
extern template struct KeyboardStep<true, true, true>;
extern template struct KeyboardStep<true, false, true>;
extern template struct KeyboardStep<false, true, true>;
extern template struct KeyboardStep<false, false, true>;

#define HALYARD_SF_KEYBOARD_FUNCTION(Name)                                                         \
    struct Name : KeyboardFunction                                                                 \
    {                                                                                              \
        bool operator()(std::uint16_t id, const Param& first, const Param& second,                 \
                        std::uint16_t value, Caller caller,                                        \
                        SpecialFunctions::Completion& completion) const;                           \
    }

HALYARD_SF_KEYBOARD_FUNCTION(Clear);
HALYARD_SF_KEYBOARD_FUNCTION(Backspace);
HALYARD_SF_KEYBOARD_FUNCTION(Sign);
HALYARD_SF_KEYBOARD_FUNCTION(Space);
HALYARD_SF_KEYBOARD_FUNCTION(EnterKey);
HALYARD_SF_KEYBOARD_FUNCTION(SetKeyboardString);
HALYARD_SF_KEYBOARD_FUNCTION(SetKeyboardValue);
HALYARD_SF_KEYBOARD_FUNCTION(SetKeyboardStringRet);
HALYARD_SF_KEYBOARD_FUNCTION(SetKeyboardValueRet);
HALYARD_SF_KEYBOARD_FUNCTION(SyncronKey);
HALYARD_SF_KEYBOARD_FUNCTION(CloseKeyboard);

#undef HALYARD_SF_KEYBOARD_FUNCTION

} // namespace SF
