/*
 * Checks where FitDropdown puts an open list beside its box, how wide and with how many lines, and
 * two helpers that count lines and format numbers. Room builds the input, and the cases vary the
 * box position, the widest text and the line count. When nothing fits the result is an empty
 * optional, so it is tested before it is read.
 */
#include <controls/ListBoxPlacement.h>

#include <gtest/gtest.h>

namespace {

using Controls::DropdownRoom;
using Controls::FitDropdown;

// A 100 x 20 box (inner width 96 with a 2-pixel border) on an 800 x 480 screen, rows of 20.
DropdownRoom Room(float x, float y, float widest = 50)
{
    DropdownRoom room;
    room.box = CGUIRect(x, y, x + 100, y + 20);
    room.innerWidth = 96;
    room.widestText = widest;
    room.border = 2;
    room.rowHeight = 20;
    room.availableWidth = 800;
    room.availableHeight = 480;
    return room;
}

TEST(ListBoxPlacement, PlacesTheListWhereItFits)
{
    struct Case
    {
        const char* what;
        DropdownRoom room;
        int lines;
        // A text of 50 fits the inner 96, so x runs from 10 to 106. A text of 150 makes the list
        // 158 wide, and 500 stops at 2 x 96 = 192. A list that grows to the left keeps the box's
        // right edge: 800 - 158 = 642.
        float x1, y1, x2, y2;
        // With 410 pixels free below y 70, (410 - 4) / 20 gives 20 whole lines of the 22.
        int placedLines;
    };
    // Five lines are 104 pixels high with the border.
    const Case cases[] = {
        {"below", Room(10, 100), 5, 10, 120, 106, 224, 5},
        {"above near the bottom", Room(10, 400), 5, 10, 296, 106, 400, 5},
        {"fewer lines below", Room(10, 50, 50), 22, 10, 70, 106, 474, 20},
        {"fewer lines above", Room(10, 420, 50), 22, 10, 16, 106, 420, 20},
        {"wider to the right", Room(10, 100, 150), 5, 10, 120, 168, 224, 5},
        {"at most twice as wide", Room(10, 100, 500), 5, 10, 120, 202, 224, 5},
        {"wider to the left", Room(700, 100, 150), 5, 642, 120, 800, 224, 5},
    };
    for (const Case& c : cases) {
        const auto place = FitDropdown(c.room, c.lines);
        ASSERT_TRUE(place.has_value()) << c.what;
        EXPECT_EQ(place->rect.GetX1(), c.x1) << c.what;
        EXPECT_EQ(place->rect.GetY1(), c.y1) << c.what;
        EXPECT_EQ(place->rect.GetX2(), c.x2) << c.what;
        EXPECT_EQ(place->rect.GetY2(), c.y2) << c.what;
        EXPECT_EQ(place->lines, c.placedLines) << c.what;
        EXPECT_EQ(place->below, c.y1 >= c.room.box.GetY2()) << c.what;
    }
}

TEST(ListBoxPlacement, NoPlaceWhenNeitherWidthNorOneLineFits)
{
    DropdownRoom narrow = Room(10, 100, 150);
    narrow.availableWidth = 150; // 140 to the right, 110 to the left of the right edge: 158 wanted
    EXPECT_FALSE(FitDropdown(narrow, 5).has_value());

    DropdownRoom flat = Room(10, 10);
    flat.availableHeight = 40; // 10 above, 10 below: not even one 24-pixel line
    EXPECT_FALSE(FitDropdown(flat, 5).has_value());
    EXPECT_FALSE(FitDropdown(Room(10, 100), 0).has_value());
}

TEST(ListBoxPlacement, LineCountAndNumericTexts)
{
    // Two lines are added, up to the item count: 3 + 2 = 5, while 9 + 2 stops at 10.
    EXPECT_EQ(Controls::DropdownLineCount(3, 10), 5);
    EXPECT_EQ(Controls::DropdownLineCount(9, 10), 10);
    EXPECT_EQ(Controls::DropdownLineCount(12, 10), 10);
    EXPECT_EQ(Controls::NumericItemText(1.5), "1.5");
    EXPECT_EQ(Controls::NumericItemText(2), "2");
    // Six significant digits are kept.
    EXPECT_EQ(Controls::NumericItemText(1234567), "1.23457e+06");
    EXPECT_EQ(Controls::NumericItemText(-0.25), "-0.25");
}

} // namespace
