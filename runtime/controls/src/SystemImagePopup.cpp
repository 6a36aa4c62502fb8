#include "controls/SystemImagePopup.h"

#include <algorithm>

namespace Controls {

PopupSquare SystemImagePopupSquare(float x1, float y1, float x2, float y2, float parentWidth,
                                   float parentHeight)
{
    const float width = x2 - x1;
    if (width > 0) {
        const int side = static_cast<int>(std::min(width, y2 - y1));
        const int left = static_cast<int>(x1);
        const int top = static_cast<int>(y1);
        return {static_cast<int16_t>(left), static_cast<int16_t>(top),
                static_cast<int16_t>(left + side), static_cast<int16_t>(top + side)};
    }
    const int w = static_cast<int>(parentWidth);
    const int h = static_cast<int>(parentHeight);
    const int side = static_cast<int>(std::min(parentWidth, parentHeight)) / 10;
    return {static_cast<int16_t>((w - side) >> 1), static_cast<int16_t>((h - side) >> 1),
            static_cast<int16_t>((w + side) >> 1), static_cast<int16_t>((h + side) >> 1)};
}

} // namespace Controls
