/*
 * Builds screens in memory for tests and benchmarks from hand-laid item bodies. The helpers return
 * the bytes of common shapes, MakeItem and FilledRectangle add a head to them, and the two screen
 * builders collect the results in a ScreenDescription. The bodies are written field by field, so
 * they must follow the same layouts that the readers expect.
 */
#include "SampleScreens.h"

#include <screens/ScreenFileLayout.h>

namespace MgfTools {

namespace {

namespace Type = ScreenFile::Type;

// Passed as the appearance of items whose body ends in colour records; MakeItem stores it in the
// head's knobByte.
constexpr uint8_t ColourStates = 1;

// Appends the records to the caller's builder and returns that same builder. The first colour
// counts up, 0xFF000000, 0xFF000001 and so on, so a test can tell the states apart.
BodyBuilder& ColourRecords(BodyBuilder& body, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        body.Colour({0xFF000000u + static_cast<uint32_t>(i), 0xFFFFFFFFu, 0});
    return body;
}

std::vector<uint8_t> LineBody(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    return BodyBuilder().U16(1).Zeros(2).U32(0xFF000000u).I16(x1).I16(y1).I16(x2).I16(y2).Take();
}

// The rounded form is the plain body with two more 16-bit values at its end.
std::vector<uint8_t> RectangleBody(bool rounded)
{
    BodyBuilder body;
    body.U16(1).Zeros(2).U32(0xFF000000u).U32(0xFF00FF00u).U8(0).Zeros(3);
    if (rounded)
        body.I16(8).I16(8);
    return body.Take();
}

} // namespace

// Leaves the item number for the caller to set. The appearance must agree with the body:
// ColourStates when colour records follow, 0 when none do.
ItemRecord MakeItem(uint16_t type, int16_t x, int16_t y, std::vector<uint8_t> body,
                    uint8_t appearance)
{
    ItemRecord item;
    item.head = MakeHead(type, x, y, static_cast<int16_t>(x + 40), static_cast<int16_t>(y + 20));
    item.head.knobByte = appearance;
    item.body = std::move(body);
    return item;
}

// Uses the same field order as RectangleBody: frame width, frame colour, then fill.
ItemRecord FilledRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t fill,
                           uint16_t frameWidth, uint32_t frame)
{
    ItemRecord item;
    item.head = MakeHead(ScreenFile::Type::Rectangle, x1, y1, x2, y2);
    item.body = BodyBuilder().U16(frameWidth).Zeros(2).U32(frame).U32(fill).U8(0).Zeros(3).Take();
    return item;
}

ScreenDescription EveryItemTypeScreen(uint32_t tag)
{
    ScreenDescription screen;
    screen.head.name = "EveryType";
    auto& items = screen.items;
    // Takes the builder by value, so the shared b can be passed in and then assigned anew. The
    // position is worked out before the push and the number after it: the first item has y = 0 and
    // number 1, the second y = 10 and number 2.
    const auto add = [&](uint16_t type, BodyBuilder body, uint8_t appearance = 0) {
        const auto y = static_cast<int16_t>(10 * items.size());
        items.push_back(MakeItem(type, 10, y, body.Take(), appearance));
        items.back().head.itemNumber = static_cast<uint32_t>(items.size());
    };
    BodyBuilder b;
    add(Type::Line, BodyBuilder().Bytes(LineBody(0, 0, 40, 20)));
    add(Type::Rectangle, BodyBuilder().Bytes(RectangleBody(false)));
    add(Type::RoundRectangle, BodyBuilder().Bytes(RectangleBody(true)));
    add(Type::Ellipse, BodyBuilder().Bytes(RectangleBody(false)));
    // The 3 is the number of corners, followed by the points (0, 0), (40, 0) and (20, 20).
    add(Type::Polygon, BodyBuilder()
                           .U16(1)
                           .Zeros(2)
                           .U32(0xFF000000u)
                           .U32(0xFFFFFFFFu)
                           .U8(0)
                           .Zeros(1)
                           .U16(3)
                           .U16(0)
                           .U16(0)
                           .U16(40)
                           .U16(0)
                           .U16(20)
                           .U16(20));
    add(Type::Text, BodyBuilder().Text({}));
    add(Type::Image, BodyBuilder().U8(1).Zeros(3).Image({}));
    b = BodyBuilder().U16(2).U8(0).Zeros(1);
    add(Type::ScreenButton, ColourRecords(b, 2), ColourStates);
    b = BodyBuilder().U32(tag).U8(0).U8(3).Zeros(2);
    add(Type::BitButton, ColourRecords(b, 2), ColourStates);
    b = BodyBuilder().U32(tag).U16(0x0400).Zeros(2).U32(1).U32(2);
    add(Type::SwitchButton, ColourRecords(b, 5), ColourStates);
    b = BodyBuilder().U32(tag).U8(1).Zeros(3).U32(3);
    add(Type::StateIndicator, ColourRecords(b, 3), ColourStates);
    add(Type::StateButton,
        BodyBuilder().U32(tag).U8(1).Zeros(1).I16(-1).U16(0).U16(0).Text({}).Text({}).Text({}));
    add(Type::StateButtonKeyboard,
        BodyBuilder().U32(tag).U8(2).Zeros(1).I16(-446).U16(0).U16(0).Text({}).Text({}).Text({}));
    add(Type::Bargraph, BodyBuilder().U32(tag).Zeros(24).U32(65000).Zeros(12).U32(0));
    // An XY graph in the layout of EncodeGraph: byte 4 holds the options with bit 0 set and byte
    // 10 the curve count 2. The pieces before the curves add up to 4 + 1 + 1 + 4 + 1 + 197 = 208
    // bytes, and two curve records of 28 bytes follow.
    b = BodyBuilder().Zeros(4).U8(1).U8(0).Zeros(4).U8(2).Zeros(197).Zeros(2 * 28);
    add(Type::TrendGraph, std::move(b));
    add(Type::RecipeTable, BodyBuilder().Zeros(36));
    b = BodyBuilder().Zeros(112).U16(40).Zeros(30).U32(0x3).U32(0x1);
    add(Type::AlarmList, std::move(b));
    b = BodyBuilder().U32(tag).U16(65011).U16(0).U8(1).Zeros(3);
    add(Type::ValueButton, ColourRecords(b, 1), ColourStates);
    b = BodyBuilder().U32(5);
    add(Type::DateTime, ColourRecords(b, 1), ColourStates);
    b = BodyBuilder().U32(0x1234);
    add(Type::CommandButton, ColourRecords(b, 1), ColourStates);
    // The 4-byte help header comes first, then the text format.
    add(Type::HelpScreen, BodyBuilder().Zeros(4).Text({}));
    add(Type::Table, BodyBuilder().Zeros(48).U16(2).U16(7).U16(8).Text({}).Text({}));
    add(Type::Webcam, BodyBuilder().Zeros(24));
    // The tag and 20 zero bytes fill the 24 bytes of slider settings; the colour record comes
    // after them.
    b = BodyBuilder().U32(tag).Zeros(20);
    add(Type::Slider, ColourRecords(b, 1), ColourStates);
    add(Type::Gauge, BodyBuilder().U32(tag).Zeros(180), 1);
    b = BodyBuilder().U16(3).U8(1).U8(0);
    add(Type::PopupButton, ColourRecords(b, 2), ColourStates);
    add(Type::SubScreen, BodyBuilder().Zeros(7).U8(1));
    // This is the page record of the sub-screen container above. It must stay directly behind it,
    // because nesting is expressed only by the order of the records.
    add(Type::Rectangle, BodyBuilder().Bytes(RectangleBody(false)));
    add(Type::Video, BodyBuilder().Zeros(12));
    add(Type::ListBox,
        BodyBuilder().Zeros(12).U8(0).Zeros(1).U8(0).Zeros(3).U16(2).Text({}).I32(-5).I32(7));
    add(Type::HtmlViewer, BodyBuilder().Zeros(8));
    add(Type::Group, BodyBuilder().U32(0x00FFFFFF).U16(1).Zeros(2));
    // The group's one child, which must directly follow the group for the same reason.
    add(Type::Line, BodyBuilder().Bytes(LineBody(1, 1, 5, 5)));
    b = BodyBuilder().U16(4).U8(1).U8(3).U16(1).U16(2).U16(3).Zeros(2);
    add(Type::TransitionButton, ColourRecords(b, 2), ColourStates);
    b = BodyBuilder().U16(146).U8(1).U8(1).U32(1).U32(2).U8(1).U8(0).Zeros(2);
    add(Type::CommandItem, ColourRecords(b, 1), ColourStates);
    return screen;
}

size_t EveryItemTypeRecordCount()
{
    // The tag has no influence on how many records are built, so 0 will do.
    return EveryItemTypeScreen(0).items.size();
}

ScreenDescription ManyItemsScreen(size_t count, uint32_t tag)
{
    ScreenDescription screen;
    screen.head.name = "Many";
    for (size_t i = 0; i < count; ++i) {
        // A grid of 20 columns and 24 rows, each cell 40 x 20. Item 45 is at x = 5 * 40 = 200 and
        // y = 2 * 20 = 40; item 480 starts over at (0, 0), so larger screens stack items on top of
        // each other.
        const auto x = static_cast<int16_t>(i % 20 * 40);
        const auto y = static_cast<int16_t>(i / 20 % 24 * 20);
        switch (i % 4) {
        case 0:
            screen.items.push_back(MakeItem(Type::Line, x, y, LineBody(x, y, x + 30, y + 10)));
            break;
        case 1:
            screen.items.push_back(MakeItem(Type::Rectangle, x, y, RectangleBody(false)));
            break;
        case 2:
            screen.items.push_back(MakeItem(Type::Text, x, y, BodyBuilder().Text({}).Take()));
            break;
        default: {
            BodyBuilder body;
            // Only indexes with i % 4 == 3 get here, so the bit number alternates between 3 and 7.
            body.U32(tag).U8(0).U8(static_cast<uint8_t>(i % 8)).Zeros(2);
            screen.items.push_back(
                MakeItem(Type::BitButton, x, y, ColourRecords(body, 2).Take(), ColourStates));
        }
        }
        // Numbers start at 0 here, unlike in EveryItemTypeScreen.
        screen.items.back().head.itemNumber = static_cast<uint32_t>(i);
    }
    return screen;
}

} // namespace MgfTools
