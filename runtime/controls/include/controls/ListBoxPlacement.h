// The arithmetic of the list box (item type 1022): where an open drop-down list goes on its
// screen, how many lines it gets, and the text an item shows.
#pragma once

#include <kit/GUIRect.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Controls {

struct DropdownRoom
{
    // The closed box in the coordinates of the object the list hangs in.
    CGUIRect box;
    float innerWidth = 0;
    float widestText = 0;
    float border = 0;
    float rowHeight = 1;
    // The size of the object the list hangs in (normally the screen).
    float availableWidth = 0;
    float availableHeight = 0;
};

struct DropdownPlace
{
    CGUIRect rect;
    int lines = 0;
    bool below = true;
};

// The list as wide as its widest text (at least the box, at most twice its inner width), to the
// right of the box's left edge or else to the left of its right edge; below the box or else
// above it, with fewer lines when the wanted ones fit neither way. None when nothing fits.
std::optional<DropdownPlace> FitDropdown(const DropdownRoom& room, int lines);

// The configured lines and two for the scroll buttons while the items do not all fit; else the
// item count.
int DropdownLineCount(int configured, int itemCount);

// A numeric item as a standard stream writes a double (six significant digits).
std::string NumericItemText(double value);

} // namespace Controls
