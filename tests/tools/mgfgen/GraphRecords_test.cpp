// Trend graph records written from a screen description: the item record's fields and the
// curve records after it, 36 bytes each for time and text-axis graphs, 28 for XY graphs.
#include "GraphRecords.h"
#include "ScreenJson.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace MgfTools;

namespace {

// Turns small JSON graph descriptions into record bytes and checks these at fixed offsets, low
// byte first. BodyOf wraps a graph in a one-item screen, sends it through ParseScreenJson and
// hands back the item's body, whose first 208 bytes are the graph's own fields, followed by the
// curves. The last two tests cover refusals: the encoder throws, while the parser returns false
// and fills in an error text.
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return static_cast<uint32_t>(bytes.at(offset)) |
           static_cast<uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<uint32_t>(bytes.at(offset + 2)) << 16 |
           static_cast<uint32_t>(bytes.at(offset + 3)) << 24;
}

std::vector<uint8_t> BodyOf(const std::string& graph)
{
    std::istringstream in(
        R"({"items": [{"type": 1007, "rect": [0, 0, 300, 200], "body": [{"graph": )" + graph +
        "}]}]}");
    ScreenDescription screen;
    std::string error;
    // A failure here does not stop the function; the caller then gets an empty body, and its size
    // assertion ends the test before any byte is read.
    EXPECT_TRUE(ParseScreenJson(in, screen, error)) << error;
    return screen.items.empty() ? std::vector<uint8_t>() : screen.items[0].body;
}

} // namespace

TEST(GraphRecordsTest, TimeGraphWithTwoCurves)
{
    const auto body = BodyOf(R"({"block": 7, "source": 1, "options": 28, "axes": 3,
        "spanSeconds": 120, "leftOptions": "0x0123", "curves": [{"series": 11,
        "colour": "0xFFFF0000", "name": 500},
        {"series": 12, "right": 1, "lineWidth": 3}]})");
    // 208 + 2 * 36 = 280 bytes: the first curve starts at 208, the second at 244.
    ASSERT_EQ(body.size(), 208u + 2 * 36u);
    EXPECT_EQ(body[0], 7);
    EXPECT_EQ(body[4], 28);
    EXPECT_EQ(body[5], 1);
    EXPECT_EQ(body[8], 3);
    EXPECT_EQ(body[10], 2);
    EXPECT_EQ(Get32(body, 16), 120u);
    EXPECT_EQ(body[200], 1);                     // no ruler unless asked
    EXPECT_EQ(body[62] | body[63] << 8, 0x0123); // the left axis in plain numbers
    EXPECT_EQ(body[64] | body[65] << 8, 0x0023); // the right one in percent
    EXPECT_EQ(Get32(body, 208), 11u);
    EXPECT_EQ(Get32(body, 208 + 20), 0xFFFF0000u);
    EXPECT_EQ(Get32(body, 208 + 28), 500u);
    // Bit 0x08 is the right axis, which the first curve does not ask for; in the second it stands
    // beside 0x01, visible.
    EXPECT_EQ(body[208 + 8] & 0x08, 0);
    EXPECT_EQ(Get32(body, 244), 12u);
    EXPECT_EQ(body[244 + 8] & 0x09, 0x09); // visible, right axis
    EXPECT_EQ(body[244 + 10], 3);
}

TEST(GraphRecordsTest, XYGraphHasShortCurves)
{
    const auto body = BodyOf(R"({"options": 9, "source": 3, "curves": [{"series": 1,
        "xSeries": 0, "samples": 8}]})");
    ASSERT_EQ(body.size(), 208u + 28u);
    // The x series takes the first word here, and the curve's own series moves to the second, at
    // 212.
    EXPECT_EQ(Get32(body, 208), 0u);
    EXPECT_EQ(Get32(body, 212), 1u);
    EXPECT_EQ(body[208 + 14], 8);
}

// Fills the fields directly, without JSON. The curve count is read at body[10] above; in one byte
// 256 would wrap to 0.
TEST(GraphRecordsTest, TooManyCurvesAreRefused)
{
    GraphFields graph;
    graph.curves.resize(256);
    EXPECT_THROW(EncodeGraph(graph), std::runtime_error);
}

// "12x" begins with digits, so this also shows that the whole string has to be a number, and that
// the message names the field.
TEST(GraphRecordsTest, FieldsThatAreNoNumbersAreNamed)
{
    std::istringstream in(R"({"items": [{"type": 1007, "rect": [0, 0, 9, 9], "body": [{"graph":
        {"curves": [{"series": "12x"}]}}]}]})");
    ScreenDescription screen;
    std::string error;
    EXPECT_FALSE(ParseScreenJson(in, screen, error));
    EXPECT_NE(error.find("graph field \"series\" is not a number"), std::string::npos) << error;
}
