/*
 * Lays out a keypad as a screen of command items. NumericKeypad lists the keys, KeypadKeyRect
 * gives the place of the key at an index, and KeypadScreen turns each key into an item at that
 * place, so the list order is the layout.
 */
#include "KeyboardScreens.h"
#include "SampleScreens.h"

#include <screens/ScreenFileLayout.h>

namespace MgfTools {

namespace {

constexpr int16_t KeyWidth = 40;
constexpr int16_t KeyHeight = 30;
constexpr int16_t Gap = 2;
constexpr size_t KeysPerRow = 4;

} // namespace

std::vector<KeypadKey> NumericKeypad()
{
    std::vector<KeypadKey> keys;
    // The parameter of a digit key is its character code, 48 for "0".
    for (char digit = '0'; digit <= '9'; ++digit)
        keys.push_back({std::string(1, digit), 1196, static_cast<uint32_t>(digit)});
    keys.push_back({".", 1196, '.'});
    keys.push_back({"+/-", 1052, 0});
    keys.push_back({"BS", 1157, 0});
    keys.push_back({"OK", 1155, 0});
    keys.push_back({"ESC", 1156, 0});
    return keys;
}

// Fills rows from the left. Key 5 is in column 1 of row 1: x = 2 + 42 = 44 and y = 2 + 32 = 34,
// giving {44, 34, 84, 64}.
std::array<int16_t, 4> KeypadKeyRect(size_t n)
{
    const auto x = static_cast<int16_t>(Gap + (n % KeysPerRow) * (KeyWidth + Gap));
    const auto y = static_cast<int16_t>(Gap + (n / KeysPerRow) * (KeyHeight + Gap));
    return {x, y, static_cast<int16_t>(x + KeyWidth), static_cast<int16_t>(y + KeyHeight)};
}

ScreenDescription KeypadScreen(const std::vector<KeypadKey>& keys, uint8_t dataType)
{
    ScreenDescription screen;
    // Four columns with their gaps take 2 + 4 * 42 = 170, the full width.
    screen.head.rect = {0, 0, 170, 190};
    screen.head.kind = dataType;
    screen.head.name = "Keypad";
    for (size_t n = 0; n < keys.size(); ++n) {
        const std::array<int16_t, 4> rect = KeypadKeyRect(n);
        BodyBuilder body;
        body.U16(keys[n].function).U8(1).U8(1).U32(keys[n].parameter).U32(0).U8(1).U8(0).Zeros(2);
        body.Colour({0xFF000000u, 0xFFFFFFFFu, 0});
        ItemRecord item;
        item.head = MakeHead(ScreenFile::Type::CommandItem, rect[0], rect[1], rect[2], rect[3]);
        // One colour record per state.
        item.head.knobByte = 1;
        // Item numbers start at 1, one above the key's index.
        item.head.itemNumber = static_cast<uint32_t>(n + 1);
        item.body = body.Take();
        screen.items.push_back(std::move(item));
    }
    return screen;
}

} // namespace MgfTools
