// The bargraph and gauge records that the screen writer builds by field name, from C++ and from
// a JSON description, read back by the controls' own record parsers.
#include "ScreenJson.h"
#include "ValueDisplayRecords.h"

#include <bargraph/Bargraph.h>
#include <gauge/Gauge.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

// The writer places each number by its field name and the controls' parser reads the finished
// bytes, so a wrong offset, width or sign on either side shows up here as a wrong value.
TEST(ValueDisplayRecords, NamedFieldsLandWhereTheControlsReadThem)
{
    const auto bar =
        Controls::BargraphRecord::Parse(MgfTools::BargraphBody({{"tag", 101},
                                                                {"direction", 3},
                                                                {"scale", 2},
                                                                {"minimum", -5},
                                                                {"keyboard", 0xFFFF},
                                                                {"rangeFlags", 0x40},
                                                                {"maximum", 4000000000.0}}));
    EXPECT_EQ(101u, bar.tag);
    EXPECT_EQ(3, bar.direction);
    EXPECT_EQ(2, bar.scalePosition);
    // A negative number is stored as 32-bit two's complement: 4294967296 - 5 = 4294967291 =
    // 0xFFFFFFFB.
    EXPECT_EQ(0xFFFFFFFBu, bar.minimum);
    // 4000000000 is above the signed 32-bit limit of 2147483647, so it survives only in an
    // unsigned field.
    EXPECT_EQ(4000000000u, bar.maximum);
    EXPECT_EQ(0xFFFF, bar.keyboard);
    EXPECT_EQ(0x40, bar.rangeFlags);

    MgfTools::GaugeLooksFields looks;
    looks.picture = MgfTools::ImageFields{};
    const auto body = MgfTools::GaugeBody(
        {{"start", -22.5}, {"sweep", 270}, {"tick3", 1}, {"tick3Step", 2.5}, {"needleOffset", -4}},
        looks);
    // The picture in the looks makes the body 16 bytes longer, 200 against 184, and the parser has
    // to accept the longer form too.
    EXPECT_EQ(200u, body.size());
    EXPECT_EQ(184u, MgfTools::GaugeBody({}).size());
    const auto gauge = Controls::GaugeRecord::Parse(body);
    EXPECT_EQ(-22.5f, gauge.startAngle);
    EXPECT_EQ(270.0f, gauge.sweepAngle);
    // The names count tick sets from 1 and the array counts from 0, so tick3 is ticks[2].
    EXPECT_TRUE(gauge.ticks[2].shown);
    EXPECT_EQ(2.5f, gauge.ticks[2].step);
    EXPECT_EQ(-4, gauge.needle.lengthOffset);

    EXPECT_THROW(MgfTools::BargraphBody({{"colour", 1}}), std::runtime_error);
    // A known name is not enough: 1e12 does not fit the 32-bit tag (at most 4294967295) and has to
    // throw rather than be cut short.
    EXPECT_THROW(MgfTools::GaugeBody({{"tag", 1e12}}), std::runtime_error);
}

TEST(ValueDisplayRecords, JsonBodiesNameTheSameFields)
{
    std::istringstream json(R"({ "items": [
        { "type": 1006, "rect": [0, 0, 40, 200],
          "body": [ { "bargraph": { "tag": 100, "direction": 1, "within": "0xff00ff00" } } ] },
        { "type": 1017, "rect": [0, 0, 100, 100], "appearance": 1,
          "body": [ { "gauge": { "tag": 100, "sweep": 180, "labelFormat": { "fontSize": 9 } } } ] }
    ] })");
    MgfTools::ScreenDescription screen;
    std::string error;
    ASSERT_TRUE(MgfTools::ParseScreenJson(json, screen, error)) << error;
    ASSERT_EQ(2u, screen.items.size());
    // JSON has no hexadecimal numbers, so the colour comes as a string and must end up as the same
    // number. Whole bodies are compared, so the fields left out must match as well.
    EXPECT_EQ(MgfTools::BargraphBody({{"tag", 100}, {"direction", 1}, {"within", 0xFF00FF00u}}),
              screen.items[0].body);
    MgfTools::GaugeLooksFields looks;
    looks.labelFormat.fontSize = 9;
    // The font size is a nested object in JSON; in C++ it goes in through the looks, not through
    // the named numbers.
    EXPECT_EQ(MgfTools::GaugeBody({{"tag", 100}, {"sweep", 180}}, looks), screen.items[1].body);

    // A misspelt field is an error, not a zero.
    for (const char* body : {R"({ "bargraph": { "tag": 100, "colour": 5 } })",
                             R"({ "gauge": { "tag": 100, "labels": { "fontSize": 9 } } })"}) {
        std::istringstream bad(std::string(R"({ "items": [ { "type": 1006, "body": [ )") + body +
                               " ] } ] }");
        MgfTools::ScreenDescription ignored;
        EXPECT_FALSE(MgfTools::ParseScreenJson(bad, ignored, error)) << body;
        EXPECT_NE(std::string::npos, error.find("unknown")) << error;
    }
}

} // namespace
