// The keyboard special functions of a keyboard's keys routed to the root's top keyboard, as the
// special-function registry does once it is wired to the root; every call is written down.
#pragma once

#include <controls/ControlServices.h>
#include <screens/Keyboard.h>
#include <sf/Param.h>
#include <visualization/RootVisualization.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halyard::Test {

class KeyboardFunctionRouter final : public Controls::SpecialFunctionsAbs
{
public:
    explicit KeyboardFunctionRouter(RootVisualization& root) : m_Root(root) {}

    bool Execute(std::uint16_t id, const SF::Param& first, const SF::Param&, std::uint8_t,
                 std::uint16_t) override
    {
        calls.push_back(std::to_string(id) + " " + std::to_string(first.number));
        Screens::Keyboard* keyboard = m_Root.GetTopKeyboard();
        if (keyboard == nullptr)
            return false;
        switch (id) {
        case 1196:
            keyboard->TypeCharacter(first.number);
            return true;
        case 1052:
            keyboard->ToggleSign();
            return true;
        case 1157:
            keyboard->Backspace();
            return true;
        case 1155:
        case 1167:
        case 1195:
            m_Root.CloseTopPopupWithCode(1, id, 0xFFFF);
            return true;
        case 1156:
        case 1051:
            m_Root.CloseTopPopupWithCode(0, id, 0xFFFF);
            return true;
        default:
            return false;
        }
    }

    std::vector<std::string> calls;

private:
    RootVisualization& m_Root;
};

} // namespace Halyard::Test
