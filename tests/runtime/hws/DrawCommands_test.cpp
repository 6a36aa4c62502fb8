// The draw packet's wire form: command layouts, padding, coalescing, the size check and the
// clamps that keep large values from wrapping.
#include <hws/DrawCommandList.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace WebInterface;

namespace {

// Serializes one command on its own. The buffer starts as 0xAA, so a padding byte that the command
// fails to write reads as 0xAA and not as a zero that is there by chance.
std::vector<uint8_t> Bytes(const DrawCommand& command)
{
    std::vector<uint8_t> bytes(command.GetSize(), 0xAA);
    // Written from offset 0, so the returned value must equal the announced size.
    EXPECT_EQ(command.GetSize(), command.Serialize(bytes.data(), 0));
    return bytes;
}

// Reads a 16-bit field back as signed: the stored 0xFFF6 becomes -10.
int16_t S16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int16_t>(GetU16(b.data() + at));
}

// The commands of a packet: type and bytes of each, read back with the sizes the layouts give.
struct Parsed
{
    uint32_t type;
    std::vector<uint8_t> bytes;
};
// Walks a packet from command to command. A command does not carry its own total size, so the size
// is derived from the type and, for texts and polygons, from a count inside the command.
std::vector<Parsed> Commands(const WebMessage& packet)
{
    std::vector<Parsed> out;
    // Skips the packet header: the type in 32 bits, then the display width and height in 16 bits
    // each.
    size_t at = 8;
    const std::vector<uint8_t>& b = packet.data;
    while (at < b.size()) {
        const uint32_t type = GetU32(b.data() + at);
        size_t size = 0;
        switch (type) {
        case 0:
        case 1:
            size = 20;
            break;
        case 2:
            // Ten bytes stand before the text and the sum is rounded up to a multiple of 4: for 5
            // bytes, 10 + 5 + 3 = 18, cut to 16.
            size = (10 + GetU16(b.data() + at + 8) + 3) & ~3u;
            break;
        case 3:
            size = 24;
            break;
        case 4:
        case 7:
            size = 12;
            break;
        case 5:
        case 15:
            size = 16;
            break;
        case 6:
        case 9:
        case 10:
            // The point count is at offset 6 and each point is two 4-byte floats, so three points
            // give 8 + 24 = 32 bytes.
            size = 8 + 8 * GetU16(b.data() + at + 6);
            break;
        case 11:
            // Four bytes more than the other polygons, for the style word behind the points.
            size = 12 + 8 * GetU16(b.data() + at + 6);
            break;
        case 8:
            size = 8;
            break;
        case 14:
            size = 32;
            break;
        case 16:
            // Here 18 bytes stand before the text: 18 + 5 + 3 = 26, cut to 24.
            size = (18 + GetU16(b.data() + at + 16) + 3) & ~3u;
            break;
        default:
            // Without a known size there is no way to find the next command, so the walk stops
            // here.
            ADD_FAILURE() << "unknown type " << type;
            return out;
        }
        out.push_back({type, std::vector<uint8_t>(b.begin() + at, b.begin() + at + size)});
        at += size;
    }
    // The last command must end exactly at the end of the packet; leftover bytes would mean that a
    // size above and the writer disagree.
    EXPECT_EQ(b.size(), at);
    return out;
}

} // namespace

TEST(DrawCommands, LayoutsAndSizes)
{
    const std::vector<Rnd::Point> three = {{1.5f, 2}, {3, 4}, {5, 6}};
    // Holding a unique_ptr makes a case movable but not copyable, which is why the list is filled
    // with push_back and not from a braced list.
    struct Case
    {
        const char* name;
        std::unique_ptr<DrawCommand> command;
        uint32_t type;
        size_t size;
    };
    std::vector<Case> cases;
    cases.push_back({"rectangle",
                     std::make_unique<RectangleCommand>(WireRect{1, 2, 3, 4}, 5, true, 6, 7), 0,
                     20});
    cases.push_back({"ellipse",
                     std::make_unique<EllipseCommand>(WireRect{1, 2, 3, 4}, 1, false, 10, 90), 1,
                     20});
    cases.push_back({"text of 5 bytes", std::make_unique<TextCommand>(1, 2, "hello"), 2, 16});
    cases.push_back({"image",
                     std::make_unique<ImageCommand>(WireRect{1, 2, 3, 4}, 7, WireRect{0, 0, 3, 4}),
                     3, 24});
    cases.push_back({"clip", std::make_unique<ClipCommand>(WireRect{0, 0, 10, 10}), 4, 12});
    cases.push_back({"line", std::make_unique<LineCommand>(0, 1, 11, 20, 1, 0), 5, 16});
    // The first argument picks the kind of polygon and so the type: 0 to 3 give 6, 9, 10 and 11.
    cases.push_back(
        {"polyline of 3", std::make_unique<PolygonCommand>(0, 1, three.data(), 3), 6, 32});
    cases.push_back({"font", std::make_unique<FontCommand>(3, 24), 7, 12});
    cases.push_back({"colour", std::make_unique<ColorCommand>(1, 2, 3, 4), 8, 8});
    cases.push_back(
        {"outline of 3", std::make_unique<PolygonCommand>(1, 1, three.data(), 3), 9, 32});
    cases.push_back(
        {"filled of 3", std::make_unique<PolygonCommand>(2, 1, three.data(), 3), 10, 32});
    cases.push_back(
        {"styled of 3", std::make_unique<PolygonCommand>(3, 1, three.data(), 3, 9), 11, 36});
    cases.push_back({"frame style",
                     std::make_unique<FrameStyleCommand>(std::array<uint8_t, 3>{1, 2, 3},
                                                         std::array<uint32_t, 6>{}),
                     14, 32});
    cases.push_back({"frame", std::make_unique<FrameCommand>(WireRect{1, 2, 3, 4}, 0), 15, 16});
    cases.push_back({"text box of 5 bytes",
                     std::make_unique<TextBoxCommand>(WireRect{1, 2, 3, 4}, 1, 2, 0, 1, "hello"),
                     16, 24});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type, c.command->GetType());
        EXPECT_EQ(c.size, c.command->GetSize());
        const std::vector<uint8_t> bytes = Bytes(*c.command);
        EXPECT_EQ(c.type, GetU32(bytes.data()));
        // Colour and clip set a state, so a later one may take the place of the one directly
        // before it. The others draw or must be kept, hence cumulative.
        EXPECT_EQ(c.type != 4 && c.type != 8, c.command->IsCumulative());
    }
}

TEST(DrawCommands, FieldPositions)
{
    // After the type come x, y, width and height, the line width at 12, the filled flag at 14 with
    // a zero byte behind it, and the two corner radii.
    const auto rect = Bytes(RectangleCommand(WireRect{10, -10, 20, 16}, 2, true, 3, 4));
    EXPECT_EQ(10, S16(rect, 4));
    EXPECT_EQ(-10, S16(rect, 6));
    EXPECT_EQ(20, S16(rect, 8));
    EXPECT_EQ(16, S16(rect, 10));
    EXPECT_EQ(2, S16(rect, 12));
    EXPECT_EQ(1, rect[14]);
    EXPECT_EQ(0, rect[15]);
    EXPECT_EQ(3, S16(rect, 16));
    EXPECT_EQ(4, S16(rect, 18));

    const auto text = Bytes(TextCommand(7, 8, "hello"));
    // The length counts the 5 text bytes and leaves out the padding, and no terminator is sent.
    EXPECT_EQ(5, GetU16(text.data() + 8));
    EXPECT_EQ("hello", std::string(text.begin() + 10, text.begin() + 15));
    EXPECT_EQ(0, text[15]) << "padding is zero";

    const auto box = Bytes(TextBoxCommand(WireRect{1, 2, 3, 4}, 5, 6, 270, 1, "hello"));
    EXPECT_EQ(5, box[12]);
    EXPECT_EQ(6, box[13]);
    // The angle travels as a number of quarter turns: 270 becomes 3.
    EXPECT_EQ(3, box[14]);
    EXPECT_EQ(1, box[15]);
    EXPECT_EQ(5, GetU16(box.data() + 16));
    EXPECT_EQ(0, box[23]);
    // Angles other than 90, 180 and 270 go out as no rotation; a negative angle or a full turn is
    // not reduced first.
    for (int angle : {45, 0, -90, 360})
        EXPECT_EQ(0, Bytes(TextBoxCommand(WireRect{}, 0, 0, angle, 0, "x"))[14]) << angle;
    EXPECT_EQ(1, Bytes(TextBoxCommand(WireRect{}, 0, 0, 90, 0, "x"))[14]);
    EXPECT_EQ(2, Bytes(TextBoxCommand(WireRect{}, 0, 0, 180, 0, "x"))[14]);

    const auto colour = Bytes(ColorCommand(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ((std::vector<uint8_t>{0x33, 0x22, 0x11, 0x44}),
              std::vector<uint8_t>(colour.begin() + 4, colour.end()))
        << "blue, green, red, alpha: the ARGB word little-endian";

    // States 0 and 1 are sent one higher, which leaves 0 on the wire for anything else, such as 2
    // or -1.
    for (auto [state, wire] : {std::pair{0, 1}, {1, 2}, {2, 0}, {-1, 0}})
        EXPECT_EQ(wire, Bytes(FrameCommand(WireRect{}, state))[12]) << state;

    const std::vector<Rnd::Point> points = {{1.5f, -2.25f}};
    // With one point the style word sits at 8 + 8 * 1 = 16. Points stay floats, so fractions and
    // signs arrive unrounded, unlike the 16-bit rectangle fields.
    const auto styled = Bytes(PolygonCommand(3, 2, points.data(), 1, 0xDEADBEEF));
    float x = 0, y = 0;
    // Copied out byte by byte, because a byte buffer promises no float alignment.
    std::memcpy(&x, styled.data() + 8, 4);
    std::memcpy(&y, styled.data() + 12, 4);
    EXPECT_EQ(1.5f, x);
    EXPECT_EQ(-2.25f, y);
    EXPECT_EQ(0xDEADBEEFu, GetU32(styled.data() + 16));

    const auto font = Bytes(FontCommand(-1, 16));
    // The id is a 32-bit field, so -1 arrives with all bits set.
    EXPECT_EQ(0xFFFFFFFFu, GetU32(font.data() + 4));
    EXPECT_EQ(16, S16(font, 8));
}

TEST(DrawCommands, RoundingAndClampsNeverWrap)
{
    struct Case
    {
        float in;
        int16_t out;
    };
    // Halves are rounded upwards, also below zero: 0.5 gives 1, but -0.5 gives 0. Values beyond 16
    // bits stop at the nearest limit and a NaN becomes 0, since converting either straight to an
    // integer is undefined in C++.
    for (const Case& c : std::vector<Case>{{0.4f, 0},
                                           {0.5f, 1},
                                           {-0.5f, 0},
                                           {-0.6f, -1},
                                           {20.49f, 20},
                                           {32767.4f, 32767},
                                           {40000, 32767},
                                           {-40000, -32768},
                                           {1e30f, 32767},
                                           {std::numeric_limits<float>::quiet_NaN(), 0}})
        EXPECT_EQ(c.out, Pixel16(c.in)) << c.in;

    // The width is 30.4 - 10, sent as 20, and the height 25.6 - 10, sent as 16.
    const WireRect r = RectOfCorners(10, 10, 30.4f, 25.6f);
    EXPECT_EQ((std::array<int16_t, 4>{10, 10, 20, 16}),
              (std::array<int16_t, 4>{r.x, r.y, r.width, r.height}));
    // The corners clamp to -32768 and 32767, which are 65535 apart. That is more than the signed
    // width field holds, so the difference needs a clamp of its own.
    const WireRect wide = RectOfCorners(-40000, 0, 40000, 70000);
    EXPECT_EQ(-32768, wide.x);
    EXPECT_EQ(32767, wide.width) << "65535 would wrap to -1";
    EXPECT_EQ(32767, wide.height);
}

TEST(DrawCommands, LongTextsAreCutAtACharacterBoundary)
{
    // 65534 ASCII bytes and a two-byte character: the character would straddle the limit.
    const std::string text = std::string(65534, 'a') + "\xC3\xA9";
    // The text has 65536 bytes, one more than the 16-bit length can state. A plain cut at 65535
    // would keep the first half of the last character and leave invalid UTF-8, so the whole
    // character goes.
    const TextCommand command(0, 0, text);
    const auto bytes = Bytes(command);
    EXPECT_EQ(65534, GetU16(bytes.data() + 8));
    EXPECT_EQ(CutText(text), std::string(65534, 'a'));
    EXPECT_EQ("short \xC3\xA9", CutText("short \xC3\xA9"));
    // A text of exactly the limit is not shortened.
    const std::string exact(65535, 'b');
    EXPECT_EQ(exact, CutText(exact));
}

TEST(DrawCommands, LongPolylinesAreSplitWithoutLosingAnEdge)
{
    std::vector<Rnd::Point> points(70000);
    // Each x equals the point's index, so the first x of a piece tells where it begins. Floats
    // hold whole numbers of this size exactly.
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {static_cast<float>(i), 0};
    // The point count is a 16-bit field, so one command holds at most 65535 points. The first
    // piece takes the points 0 to 65534.
    const auto open = PolygonCommand::Split(0, 1, points.data(), points.size());
    ASSERT_EQ(2u, open.size());
    EXPECT_EQ(8u + 8u * 65535u, open[0]->GetSize());
    const auto second = Bytes(*open[1]);
    // The second piece repeats point 65534, or the edge from 65534 to 65535 would be missing:
    // 70000 - 65534 = 4466 points.
    EXPECT_EQ(70000u - 65534u, GetU16(second.data() + 6));
    float firstX = 0;
    std::memcpy(&firstX, second.data() + 8, 4);
    EXPECT_EQ(65534.0f, firstX) << "the second piece starts where the first ended";

    // An outline also needs the edge back to its start. Once it is split, that edge goes out as an
    // extra open polyline of two points, from 69999 to 0.
    const auto closed = PolygonCommand::Split(1, 1, points.data(), points.size());
    ASSERT_EQ(3u, closed.size());
    const auto closing = Bytes(*closed[2]);
    EXPECT_EQ(6u, closed[2]->GetType());
    EXPECT_EQ(2, GetU16(closing.data() + 6));
    float from = 0, to = -1;
    std::memcpy(&from, closing.data() + 8, 4);
    std::memcpy(&to, closing.data() + 16, 4);
    EXPECT_EQ(69999.0f, from);
    EXPECT_EQ(0.0f, to);

    // A filled shape cannot be cut into open pieces without changing its area. It stays one
    // command, shortened to 65535 points, and its size must match that count.
    const auto filled = PolygonCommand::Split(2, 1, points.data(), points.size());
    ASSERT_EQ(1u, filled.size());
    EXPECT_EQ(8u + 8u * 65535u, filled[0]->GetSize()) << "the count field holds what is sent";

    const auto small = PolygonCommand::Split(0, 1, points.data(), 3);
    ASSERT_EQ(1u, small.size());
    EXPECT_EQ(32u, small[0]->GetSize());
}

TEST(DrawCommandList, CoalescesOnlyDirectlyRepeatedColoursAndClips)
{
    DrawCommandList list;
    // The second colour follows directly on the first and replaces it, since nothing was drawn
    // with the first.
    list.Append(std::make_unique<ColorCommand>(1, 1, 1, 255));
    list.Append(std::make_unique<ColorCommand>(2, 2, 2, 255));
    ASSERT_EQ(1u, list.Size());
    list.Append(std::make_unique<LineCommand>(0, 0, 1, 1, 1, 0));
    // The line in between keeps this colour apart from the earlier one, which that line still
    // needs.
    list.Append(std::make_unique<ColorCommand>(3, 3, 3, 255));
    list.Append(std::make_unique<ClipCommand>(WireRect{0, 0, 1, 1}));
    // Replaces the clip directly before it, so the six commands left are colour, line, colour,
    // clip, line, line.
    list.Append(std::make_unique<ClipCommand>(WireRect{0, 0, 2, 2}));
    list.Append(std::make_unique<LineCommand>(0, 0, 1, 1, 1, 0));
    list.Append(std::make_unique<LineCommand>(0, 0, 1, 1, 1, 0));

    auto packet = list.BuildPacket(800, 480);
    ASSERT_TRUE(packet);
    EXPECT_EQ(WebMessage::Binary, packet->kind);
    // The header: packet type 3, then the display size the browser draws into.
    EXPECT_EQ(3u, GetU32(packet->data.data()));
    EXPECT_EQ(800, GetU16(packet->data.data() + 4));
    EXPECT_EQ(480, GetU16(packet->data.data() + 6));
    const auto commands = Commands(*packet);
    std::vector<uint32_t> types;
    for (const auto& c : commands)
        types.push_back(c.type);
    EXPECT_EQ((std::vector<uint32_t>{8, 5, 8, 4, 5, 5}), types)
        << "lines are cumulative; colour and clip replace only their direct predecessor";
    EXPECT_EQ(2, commands[0].bytes[4]) << "the second colour of the pair is the one kept";
    // Width 2 belongs to the second clip, so here too the later command is the one kept.
    EXPECT_EQ(2, S16(commands[3].bytes, 8));

    // Even an empty list yields a packet. Without the clamp, 70000 would wrap to 4464 in the
    // 16-bit width.
    auto large = DrawCommandList().BuildPacket(70000, 1);
    ASSERT_TRUE(large);
    EXPECT_EQ(0xFFFF, GetU16(large->data.data() + 4)) << "the display size is clamped";
}

namespace {
// Says it takes 8 bytes and writes 4: a producer fault the size check must catch.
class ShortCommand final : public DrawCommand
{
public:
    // Serialize is not overridden, so just what the base class writes goes out, short of the size
    // announced below.
    uint32_t GetType() const override { return 8; }
    size_t GetSize() const override { return 8; }
};
} // namespace

TEST(DrawCommandList, APacketWhoseSizeDoesNotMatchIsNotBuilt)
{
    DrawCommandList list;
    // A correct command comes first, so the fault sits at the end of an otherwise good packet: 8 +
    // 16 + 8 = 32 bytes announced, 28 written.
    list.Append(std::make_unique<LineCommand>(0, 0, 1, 1, 1, 0));
    list.Append(std::make_unique<ShortCommand>());
    EXPECT_FALSE(list.BuildPacket(800, 480));
}
