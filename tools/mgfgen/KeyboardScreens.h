// Keyboard screens for tests and samples: a keypad of command items that run the keyboard
// special functions.
#pragma once

#include "ScreenWriter.h"

#include <string>

namespace MgfTools {

struct KeypadKey
{
    // The label the test finds the key by; the key itself shows no text.
    std::string label;
    uint16_t function = 0;
    uint32_t parameter = 0;
};

// The digits, ".", sign, backspace, OK (1155) and cancel (1156) in rows of four keys of 40 x 30,
// on a keyboard area of 170 x 190; the head's kind is the data type the keyboard is read for.
std::vector<KeypadKey> NumericKeypad();
ScreenDescription KeypadScreen(const std::vector<KeypadKey>& keys, uint8_t dataType);
// The item rectangle of key n of KeypadScreen, relative to the keyboard.
std::array<int16_t, 4> KeypadKeyRect(size_t n);

} // namespace MgfTools
