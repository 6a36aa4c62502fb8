// Screens that tests, benchmarks and fuzz seeds share: one item of every type, and screens of
// many plain items.
#pragma once

#include "ScreenWriter.h"

namespace MgfTools {

// One record of every item type the readers know, each with a body of the type's layout and its
// state appearances (colour records). Bound items use the tag; the sub-screen container has one
// page record and the group one child record after it.
ScreenDescription EveryItemTypeScreen(uint32_t tag);
// The number of records of EveryItemTypeScreen, nested ones included.
size_t EveryItemTypeRecordCount();

// count items cycling through lines, rectangles, texts and bit buttons on the tag.
ScreenDescription ManyItemsScreen(size_t count, uint32_t tag);

// One record: the head of the type at (x, y) 40 x 20 and the body.
ItemRecord MakeItem(uint16_t type, int16_t x, int16_t y, std::vector<uint8_t> body,
                    uint8_t appearance = 0);

// A rectangle item filled with the colour, its frame frameWidth pixels wide in the frame colour.
ItemRecord FilledRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t fill,
                           uint16_t frameWidth = 2, uint32_t frame = 0xFF000000u);

} // namespace MgfTools
