// The square of a system image popup.
#include <controls/SystemImagePopup.h>

#include <gtest/gtest.h>

TEST(SystemImagePopup, SquareInTheRectangleOrCentredOnTheParent)
{
    struct Case
    {
        float x1, y1, x2, y2;
        Controls::PopupSquare square;
    };
    for (const Case c :
         {Case{0, 0, 0, 0, {376, 216, 424, 264}}, Case{10, 20, 110, 70, {10, 20, 60, 70}},
          Case{10.9f, 20.5f, 40.2f, 80, {10, 20, 39, 49}},
          Case{50, 50, 20, 90, {376, 216, 424, 264}}}) {
        EXPECT_EQ(c.square, Controls::SystemImagePopupSquare(c.x1, c.y1, c.x2, c.y2, 800, 480))
            << c.x1 << "," << c.y1;
    }
    EXPECT_EQ((Controls::PopupSquare{148, 108, 172, 132}),
              Controls::SystemImagePopupSquare(0, 0, 0, 0, 320, 240));
}
