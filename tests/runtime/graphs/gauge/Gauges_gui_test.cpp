// Gauges drawn by the OpenGL renderer in an offscreen window, built from records written by the
// screen writer's gauge fields: the frame and the picture type, the four needle shapes, range
// arcs inside and outside, three tick sets, labels inside and outside and every value text
// position.
//
// Golden images are PNGs in tests/runtime/graphs/gauge/golden/; HALYARD_REGENERATE_GOLDEN=1
// writes them again.
#include "runtime/controls/ControlFixture.h"
#include "runtime/controls/GuiFixture.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"
#include "support/KitDrawTree.h"

#include "ValueDisplayRecords.h"

#include <gauge/Gauge.h>

#include <controls/BorderElement.h>

#include <kit/GUICompositeObject.h>

#include <limits>

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0"; // the GL driver keeps allocations until exit
}

using namespace Halyard::Test;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class GaugesGui : public OffscreenGui<GaugesGui, kWidth, kHeight, ControlTest>
{
protected:
    void TearDown() override
    {
        gauges.clear();
        OffscreenGui::TearDown();
    }

    // A 270-degree dial from 0 to 100 with three tick sets and all three ranges.
    static MgfTools::RecordFields Dial()
    {
        return {{"tag", FirstTag},
                {"minimum", 0},
                {"maximum", 100},
                {"start", -45},
                {"sweep", 270},
                {"scaleArc", 1},
                {"scaleArcWidth", 2},
                {"scaleArcColour", 0xFF404040u},
                {"rangeWidth", 4},
                {"lowRange", 1},
                {"normalRange", 1},
                {"highRange", 1},
                {"lowColour", 0xFF3050D0u},
                {"normalColour", 0xFF30A040u},
                {"highColour", 0xFFD03030u},
                {"tick1", 1},
                {"tick1Length", 8},
                {"tick1Width", 2},
                {"tick1Colour", 0xFF000000u},
                {"tick1Step", 50},
                {"tick2", 1},
                {"tick2Length", 5},
                {"tick2Width", 1},
                {"tick2Colour", 0xFF000000u},
                {"tick2Step", 10},
                {"tick3", 1},
                {"tick3Length", 3},
                {"tick3Width", 1},
                {"tick3Colour", 0xFF808080u},
                {"tick3Step", 2},
                {"labels", 1},
                {"labelStep", 50},
                {"labelDistance", 1},
                {"valueText", 1},
                {"hubDiameter", 10},
                {"hubColour", 0xFF202020u},
                {"needleWidth", 6},
                {"needleColour", 0xFFE02020u},
                {"frameColour", 0xFFF0F0E0u}};
    }
    void Add(int16_t x, int16_t y, MgfTools::RecordFields fields, bool picture)
    {
        MgfTools::GaugeLooksFields looks;
        if (picture)
            looks.picture = MgfTools::ImageFields{};
        const auto record = Controls::GaugeRecord::Parse(MgfTools::GaugeBody(fields, looks));
        Controls::GaugeLooks kit;
        kit.labelFormat.fontId = drawing.font;
        kit.labelFormat.textColour = 0xFF000000u;
        kit.valueTextFormat.fontId = drawing.font;
        kit.valueTextFormat.textColour = 0xFF000080u;
        if (picture)
            kit.picture = [](Controls::ControlBase& owner) {
                return std::make_unique<Controls::BorderElement>(&owner, nullptr, 0xFFE0E8F0u,
                                                                 0xFFE0E8F0u, false);
            };
        Controls::ItemHead head = Controls::ItemHead::FromRect(x, y, x + 160, y + 120, 1, 0);
        head.itemType = 1017;
        auto gauge =
            picture
                ? Controls::GaugeFactory::CreateWithImage(&root, &host, nullptr, head, record, kit)
                : Controls::GaugeFactory::Create(&root, &host, nullptr, head, record, kit);
        ASSERT_NE(nullptr, gauge);
        gauges.push_back(std::move(gauge));
    }
    void DrawScreen()
    {
        gfx->Clear(0xFFFFFFFFu);
        DrawKitTree(root, CGUIRect(0, 0, kWidth, kHeight));
    }

    CGUICompositeObject root{nullptr, CGUIRect(0, 0, kWidth, kHeight)};
    std::vector<std::unique_ptr<Controls::GaugeBase>> gauges;
};

TEST_F(GaugesGui, NeedleShapesRangesTicksLabelsAndValueTexts)
{
    auto* value = static_cast<Tag::NumericValue<int>*>(TagAt(0));
    value->Set(62);
    value->SetLowLimit(20);
    value->SetHighLimit(80);

    auto a = Dial(); // type 0 arrow, value text below, everything inside
    a["valueTextPosition"] = 1;
    Add(0, 0, a, false);
    auto b = Dial(); // type 1 arrow with tail, text above, ranges, ticks and labels outside
    b["needleShape"] = 1;
    b["valueTextPosition"] = 0;
    b["rangesOutside"] = 1;
    b["ticksOutside"] = 1;
    b["labelsOutside"] = 1;
    b["direction"] = 1;
    Add(160, 0, b, false);
    auto c = Dial(); // type 2 triangle, text left, a picture background
    c["needleShape"] = 2;
    c["valueTextPosition"] = 2;
    c["start"] = 0;
    c["sweep"] = 180;
    Add(0, 120, c, true);
    auto d = Dial(); // type 3 triangle with tail, text right, full circle
    d["needleShape"] = 3;
    d["valueTextPosition"] = 3;
    d["sweep"] = 360;
    d["hubDiameter"] = 14;
    Add(160, 120, d, true);
    for (const auto& gauge : gauges) {
        EXPECT_FALSE(gauge->GetLayout().fitFailed);
        EXPECT_FALSE(gauge->GetLayout().radiiFailed);
    }

    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), GAUGE_GOLDEN_DIR, "gauges");
}

TEST_F(GaugesGui, AbsurdAnglesAndLimitsDrawWithoutHarm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<MgfTools::RecordFields> changes{
        {{"sweep", 1e30}},
        {{"sweep", nan}},
        {{"start", 30000}, {"sweep", 10}},
        {{"start", -1e30}},
        {{"maximum", 2000000000}, {"tick1Step", 1}, {"labelStep", 0.001}},
        {{"minimum", 100}, {"maximum", 0}},
        {{"hubDiameter", 60000}},
    };
    // The gauge lies at (0, 0), 160 x 120: whatever its numbers, it draws inside that and
    // draws something there.
    for (size_t k = 0; k < changes.size(); ++k) {
        SCOPED_TRACE(k);
        auto fields = Dial();
        for (const auto& [name, number] : changes[k])
            fields[name] = number;
        Add(0, 0, fields, false);
        DrawScreen();
        const CGUIImageData frame = gfx->ReadFrame();
        size_t outside = 0, inside = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                const bool white = (frame.GetPixel(x, y) & 0x00FFFFFFu) == 0x00FFFFFFu;
                if (x < 160 && y < 120)
                    inside += white ? 0 : 1;
                else
                    outside += white ? 0 : 1;
            }
        EXPECT_EQ(outside, 0u) << "pixels drawn outside the gauge";
        EXPECT_GT(inside, 0u) << "the gauge drew nothing";
        gauges.clear();
    }
}

} // namespace
