// Bargraph and gauge records read from a screen file: the real controls take the place of the
// stand-ins, and records the factories refuse stop the screen's read.
#include "runtime/items/ItemsFixture.h"

#include "ValueDisplayRecords.h"

#include <bargraph/Bargraph.h>
#include <gauge/Gauge.h>

using namespace Halyard::Test;
using MgfTools::ItemRecord;

namespace {

namespace Type = ScreenFile::Type;

// Wraps a record body in an item head so that it can be read like one from a screen file, through
// the factories that build the real controls. Every item has the same 120 x 120 rectangle, as only
// creation or refusal is checked. The knob byte goes into the head, not the body; the gauges here
// pass 1 or 2, bargraphs leave it 0.
ItemRecord Item(uint16_t type, std::vector<uint8_t> body, uint8_t knob = 0)
{
    ItemRecord item;
    item.head = MgfTools::MakeHead(type, 0, 0, 120, 120);
    item.head.knobByte = knob;
    item.body = std::move(body);
    return item;
}

TEST_F(ItemsTest, BargraphAndGaugeRecordsBuildTheirControls)
{
    EXPECT_FALSE(factory.inner.IsStandIn(Type::Bargraph));
    EXPECT_FALSE(factory.inner.IsStandIn(Type::Gauge));
    MgfTools::GaugeLooksFields picture;
    // Filling this member gives the second gauge a picture; the first goes without.
    picture.picture = MgfTools::ImageFields{};
    ASSERT_TRUE(ReadItems({
        Item(Type::Bargraph, MgfTools::BargraphBody({{"tag", Tag0}, {"maximum", 100}})),
        Item(Type::Gauge, MgfTools::GaugeBody({{"tag", Tag0}, {"sweep", 270}}), 1),
        Item(Type::Gauge, MgfTools::GaugeBody({{"tag", Tag0}, {"sweep", 90}}, picture), 2),
        // No tag: no control at all.
        Item(Type::Bargraph, MgfTools::BargraphBody({{"tag", 0xFFFFFFFFu}})),
    }));
    // Four records are read but three controls registered: the id 0xFFFFFFFF means no tag, which
    // skips the item without failing the read. It must hold before the entries are indexed.
    ASSERT_EQ(3u, Registered());
    EXPECT_NE(nullptr, dynamic_cast<Controls::BargraphBase*>(container->registered[0].second));
    EXPECT_NE(nullptr, dynamic_cast<Controls::GaugeBase*>(container->registered[1].second));
    EXPECT_NE(nullptr, dynamic_cast<Controls::GaugeBase*>(container->registered[2].second));
}

TEST_F(ItemsTest, RefusedBargraphAndGaugeRecordsStopTheRead)
{
    Tag::ValueManager::Instance()->SetValue(Tag0 + 1, Tag::Value::Create<bool>(false));
    // A double is refused by the gauge only; bargraphs accept it.
    Tag::ValueManager::Instance()->SetValue(Tag0 + 2, Tag::Value::Create<double>(0));
    const std::vector<ItemRecord> refused{
        Item(Type::Bargraph, MgfTools::BargraphBody({{"tag", Tag0 + 1}})),
        Item(Type::Bargraph, MgfTools::BargraphBody({{"tag", Tag0 + 77}})),
        Item(Type::Bargraph, MgfTools::BargraphBody({{"tag", Tag0}, {"direction", 4}})),
        Item(Type::Bargraph, MgfTools::BargraphBody({{"tag", Tag0}, {"scale", 3}})),
        Item(Type::Gauge, MgfTools::GaugeBody({{"tag", Tag0 + 1}}), 1),
        Item(Type::Gauge, MgfTools::GaugeBody({{"tag", Tag0 + 2}}), 1),
        Item(Type::Gauge, MgfTools::GaugeBody({{"tag", Tag0 + 77}}), 1),
    };
    // Each record is read alone, because the first refusal would end a common read and hide the
    // others.
    for (size_t i = 0; i < refused.size(); ++i) {
        EXPECT_FALSE(ReadItems({refused[i]})) << i;
        EXPECT_EQ(0u, Registered()) << i;
    }
}

} // namespace
