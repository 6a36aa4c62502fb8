/*
 * Works out where a dropdown fits beside its box, how many lines it shows and how numeric items
 * read.
 */
#include <controls/ListBoxPlacement.h>

#include <algorithm>
#include <sstream>

namespace Controls {

std::optional<DropdownPlace> FitDropdown(const DropdownRoom& room, int lines)
{
    // An inner width of 100 keeps the result between 100 and 200.
    const float wanted =
        std::clamp(room.widestText + 2 * room.border + 4, room.innerWidth, 2 * room.innerWidth);
    float left = 0;
    if (room.availableWidth - room.box.GetX1() >= wanted)
        left = room.box.GetX1();
    else if (room.box.GetX2() >= wanted)
        left = room.box.GetX2() - wanted;
    else
        return std::nullopt;

    const float below = room.availableHeight - room.box.GetY2();
    const float above = room.box.GetY1();
    const auto height = [&room](int n) {
        return static_cast<float>(n) * room.rowHeight + 2 * room.border;
    };
    // With rows of 20, border 2, 70 below and 90 above, 5 lines need 104 and 4 need 84, which fits
    // above.
    while (lines > 0 && height(lines) > below && height(lines) > above)
        --lines;
    if (lines <= 0)
        return std::nullopt;

    DropdownPlace place;
    place.lines = lines;
    place.below = height(lines) <= below;
    const float top = place.below ? room.box.GetY2() : room.box.GetY1() - height(lines);
    place.rect = CGUIRect(left, top, left + wanted, top + height(lines));
    return place;
}

int DropdownLineCount(int configured, int itemCount)
{
    // The sum stays within itemCount: 5 of 20 gives 7, 5 of 6 gives 6.
    return configured < itemCount - 1 ? configured + 2 : itemCount;
}

std::string NumericItemText(double value)
{
    std::ostringstream text;
    // Default stream precision: 1234567 becomes 1.23457e+06.
    text << value;
    return text.str();
}

} // namespace Controls
