// Where a system image popup shows its image: in the given rectangle as a square, or as a small
// square in the middle of its parent.
#pragma once

#include <cstdint>

namespace Controls {

struct PopupSquare
{
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
    bool operator==(const PopupSquare&) const = default;
};

// A rectangle of positive width gives the square of its smaller side at its top-left corner;
// an empty or inverted one a square of a tenth of the parent's smaller side, centred.
PopupSquare SystemImagePopupSquare(float x1, float y1, float x2, float y2, float parentWidth,
                                   float parentHeight);

} // namespace Controls
