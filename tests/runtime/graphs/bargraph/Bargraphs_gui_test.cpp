// Bargraphs read from a screen file written by the screen writer and drawn by the OpenGL
// renderer in an offscreen window: four directions with scales on every side, zero lines, and a
// hatched and a covered bargraph.
//
// Golden images are PNGs in tests/runtime/graphs/bargraph/golden/; HALYARD_REGENERATE_GOLDEN=1
// writes them again.
#include "runtime/controls/GuiFixture.h"
#include "runtime/items/ItemsFixture.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"
#include "support/KitDrawTree.h"

#include "ValueDisplayRecords.h"

#include <bargraph/Bargraph.h>

#include <controls/HalfSecondTicker.h>
#include <services/TaskQueue.h>

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0"; // the GL driver keeps allocations until exit
}

using namespace Halyard::Test;
using MgfTools::BargraphBody;
using MgfTools::ItemRecord;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
namespace Type = ScreenFile::Type;

class BargraphsGui : public OffscreenGui<BargraphsGui, kWidth, kHeight, ItemsTest>
{
protected:
    void TearDown() override
    {
        container.reset();
        Controls::HalfSecondTicker::Shared().Clear();
        OffscreenGui::TearDown();
    }

    static ItemRecord Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                          MgfTools::RecordFields fields)
    {
        fields.emplace("tag", Tag0);
        fields.emplace("scaleColour", 0xFF202020u);
        fields.emplace("background", 0xFFE8E8E8u);
        fields.emplace("above", 0xFFD03030u);
        fields.emplace("within", 0xFF30A040u);
        fields.emplace("below", 0xFF3050D0u);
        fields.emplace("keyboard", 0xFFFF);
        ItemRecord item;
        item.head = MgfTools::MakeHead(Type::Bargraph, x1, y1, x2, y2);
        item.head.knobByte = 1;
        item.body = BargraphBody(fields);
        return item;
    }
    void DrawScreen()
    {
        gfx->Clear(0xFFFFFFFFu);
        DrawKitTree(container->kit, CGUIRect(0, 0, kWidth, kHeight));
    }
};

TEST_F(BargraphsGui, FourDirectionsScalesZeroLinesAndOverlays)
{
    auto* value = static_cast<Tag::NumericValue<int>*>(TagAt(0));
    value->Set(30);
    value->SetHighLimit(70);
    value->SetLowLimit(-20);
    auto* lock = TagAt(1); // 0: the rules are in force
    (void)lock;
    std::vector<ItemRecord> items{
        // Upwards, scale on the left, -100..100 around 0: a zero line at the middle.
        Bar(10, 10, 70, 230,
            {{"direction", 0},
             {"scale", 1},
             {"divisions", 4},
             {"minimum", -100},
             {"zero", 0},
             {"maximum", 100}}),
        // Downwards, scale on the right, 0..40: above the upper limit.
        Bar(80, 10, 140, 230,
            {{"direction", 1},
             {"scale", 2},
             {"divisions", 8},
             {"minimum", 0},
             {"zero", 0},
             {"maximum", 40}}),
        // Rightwards, scale on top.
        Bar(150, 10, 310, 65,
            {{"direction", 2},
             {"scale", 1},
             {"divisions", 5},
             {"minimum", 0},
             {"zero", 0},
             {"maximum", 100}}),
        // Leftwards, scale at the bottom, zero line at 50.
        Bar(150, 75, 310, 130,
            {{"direction", 3},
             {"scale", 2},
             {"divisions", 10},
             {"minimum", 0},
             {"zero", 50},
             {"maximum", 100}}),
        Bar(150, 140, 225, 230, {{"direction", 0}, {"minimum", 0}, {"maximum", 100}}),
        Bar(235, 140, 310, 230, {{"direction", 0}, {"minimum", 0}, {"maximum", 100}}),
    };
    items[4].head.control.ruleCount = 1;
    items[4].head.control.ruleTags[0] = IdOf(1);
    items[4].head.control.ruleKinds[0] = Controls::ControlBase::RuleHatch;
    items[4].head.control.ruleParameters[0] = 0xFF000000u;
    items[5].head.control.ruleCount = 1;
    items[5].head.control.ruleTags[0] = IdOf(1);
    items[5].head.control.ruleKinds[0] = Controls::ControlBase::RuleCover;
    items[5].head.control.ruleParameters[0] = 0xFF8080FFu;
    ASSERT_TRUE(ReadItems(items));
    ASSERT_EQ(6u, container->OfType(Type::Bargraph).size());
    for (auto* control : container->OfType(Type::Bargraph))
        ASSERT_NE(nullptr, dynamic_cast<Controls::BargraphBase*>(control));

    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), BARGRAPH_GOLDEN_DIR, "bargraphs");
}

} // namespace

namespace {

// On the screen every value above the minimum shows its fill: an upward bar of 0 to 100 with its
// scale on the left, at each value from 1 % to 30 % of its range, is filled at its bottom, in the
// colour below the tag's low limit up to 20 and within the limits above it.
TEST_F(BargraphsGui, EveryValueAboveTheMinimumShowsItsFill)
{
    auto* value = static_cast<Tag::NumericValue<int>*>(TagAt(0));
    value->Set(1);
    value->SetLowLimit(20);
    value->SetHighLimit(80);
    std::vector<ItemRecord> items{Bar(10, 10, 70, 210,
                                      {{"direction", 0},
                                       {"scale", 1},
                                       {"divisions", 5},
                                       {"minimum", 0},
                                       {"zero", 0},
                                       {"maximum", 100}})};
    ASSERT_TRUE(ReadItems(items));
    for (int v = 1; v <= 30; ++v) {
        value->Set(v);
        Tiller::Utility::TaskQueue::Instance().Run();
        DrawScreen();
        const CGUIImageData frame = gfx->ReadFrame();
        // The bar's right part, at the bottom of the bar area.
        const uint32_t pixel = frame.GetPixel(60, 208) & 0xFFFFFF;
        EXPECT_EQ(v < 20 ? 0x3050D0u : 0x30A040u, pixel)
            << "value " << v << ": " << std::hex << pixel;
    }
}

} // namespace
