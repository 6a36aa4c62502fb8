// Screen items: the item head and control block as the screen file holds them, the identity
// query, the blink ticker, and the draw order of elements and rule overlays.
#include "ControlFixture.h"
#include "support/ManualClock.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/HalfSecondTicker.h>

#include <kit/GUI.h>

#include <array>

using namespace Halyard::Test;
using Controls::ControlBlock;
using Controls::ItemHead;

namespace {

// Stores value in little-endian byte order whatever the host's order is. The cast to uint64_t
// comes before the shift, so a negative value is shifted as an unsigned one: int16_t -5 becomes
// the bytes FB FF.
template <typename T> void Put(std::array<uint8_t, ItemHead::Size>& bytes, size_t at, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

} // namespace

TEST(ItemHead, FieldsSitAtTheirOffsets)
{
    // Starts from all zeros, since the comparison at the end covers each byte, also those the test
    // never sets.
    std::array<uint8_t, ItemHead::Size> bytes{};
    Put<uint32_t>(bytes, 8, 4711);
    Put<uint16_t>(bytes, 12, 1000);
    Put<int16_t>(bytes, 14, -5);
    Put<int16_t>(bytes, 16, 6);
    Put<int16_t>(bytes, 18, 300);
    Put<int16_t>(bytes, 20, -32768);
    bytes[22] = 3;
    // 0x42 is 0x40 plus 2. InputMode() has to give 2, so the higher bit must not leak into it.
    bytes[23] = 0x42;
    bytes[25] = 1;
    // The control block starts at byte 28. Its arrays hold four-byte entries, so ruleTags[2] lies
    // at 28 + 16 + 2 * 4 and visibilityTags[3] at 28 + 32 + 3 * 4.
    Put<int32_t>(bytes, 28 + 0, 11);
    Put<int32_t>(bytes, 28 + 12, -1);
    Put<int32_t>(bytes, 28 + 16 + 8, 77);
    Put<int32_t>(bytes, 28 + 32 + 12, 88);
    // No field is checked for these two bytes. Only the byte comparison at the end shows that
    // Parse keeps them and Write puts them back.
    bytes[28 + 48 + 2] = 0x40;
    bytes[28 + 48 + 3] = 0x80;
    Put<uint32_t>(bytes, 28 + 52 + 8, 0xFF112233u);
    bytes[28 + 68 + 2] = 4;
    bytes[28 + 72] = 9; // cut to 4
    bytes[28 + 73] = 4;

    const ItemHead head = ItemHead::Parse(bytes);
    EXPECT_EQ(4711u, head.itemNumber);
    EXPECT_EQ(1000, head.itemType);
    EXPECT_EQ(-5, head.left);
    EXPECT_EQ(6, head.top);
    EXPECT_EQ(300, head.right);
    EXPECT_EQ(-32768, head.bottom);
    EXPECT_EQ(3, head.appearanceKind);
    EXPECT_EQ(2, head.InputMode());
    EXPECT_TRUE(head.AutoRepeat());
    EXPECT_TRUE(head.ItemFlag());
    EXPECT_EQ(11, head.control.xTag);
    EXPECT_EQ(-1, head.control.heightTag);
    EXPECT_EQ(77, head.control.ruleTags[2]);
    EXPECT_EQ(88, head.control.visibilityTags[3]);
    EXPECT_EQ(0xFF112233u, head.control.ruleParameters[2]);
    EXPECT_EQ(4, head.control.ruleKinds[2]);
    EXPECT_EQ(4, head.control.ruleCount);
    EXPECT_EQ(4, head.control.visibilityCount);

    std::array<uint8_t, ItemHead::Size> written{};
    head.Write(written);
    // Parse cut the count 9 to 4 and Write stores the cut value, so the input is adjusted before
    // comparing. Every other byte must survive the round trip unchanged.
    bytes[28 + 72] = 4;
    EXPECT_EQ(bytes, written);
}

TEST(ScreenItem, PlainKitObjectsAreNoItems)
{
    CGUICompositeObject screen(nullptr, CGUIRect(0, 0, 100, 100));
    auto* plain = new CGUIObject(&screen, CGUIRect(0, 0, 5, 5));
    auto* item = new Controls::ObjectControl(&screen, nullptr);
    auto* group = new Controls::CompositeControl(&screen, nullptr, 1, 2, 8, 7);
    // The last two arguments are width and height, not the far corner: 1 + 8 and 2 + 7 give the
    // corner (9, 9).
    EXPECT_EQ(CGUIRect(1, 2, 9, 9), group->GetRelRect());
    EXPECT_EQ(nullptr, Controls::ScreenItem::Of(plain));
    EXPECT_EQ(nullptr, Controls::ScreenItem::Of(nullptr));
    ASSERT_EQ(item, Controls::ScreenItem::Of(item));
    EXPECT_EQ(Controls::ScreenItemMarker, item->GetMarker());
    EXPECT_EQ(group, Controls::ScreenItem::Of(group));
    EXPECT_TRUE(item->IsPassThrough()) << "passive controls take no pointer input";

    struct Case
    {
        bool flag;
        uint16_t type;
        bool covers;
    };
    // Without the flag, types 3 and 1000 cover their rectangle while 2 and 6 do not; with the flag
    // set, type 3 does not either.
    for (const Case c : {Case{false, 3, true}, Case{true, 3, false}, Case{false, 2, false},
                         Case{false, 6, false}, Case{false, 1000, true}}) {
        ItemHead head;
        head.itemFlags = c.flag ? 1 : 0;
        head.itemType = c.type;
        head.itemNumber = 12;
        // The same item takes all the heads in turn, so each call must replace the previous head
        // completely. If the flag of the second case stayed set, the last case could not expect
        // true.
        item->ApplyItemHead(head);
        EXPECT_EQ(c.covers, Controls::ScreenItem::CoversRectangle(*item)) << c.type;
        EXPECT_EQ(12u, Controls::ScreenItem::Of(item)->GetItemNumber());
    }
}

// Time moves only through AdvanceMs, and each phase is read after the kit's timer has been
// processed. The phase is still false at 499 ms, true at 500 ms and false again at 1000 ms.
TEST(HalfSecondTicker, FlipsEveryHalfSecondAndForgetsDestroyedObjects)
{
    ManualClock clock;
    ScopedClock useClock(clock);
    Controls::HalfSecondTicker ticker;
    auto* object = new CGUIObject(nullptr, CGUIRect(0, 0, 5, 5));
    EXPECT_TRUE(ticker.Add(object));
    // A second Add of the same object is refused, so an object is counted once.
    EXPECT_FALSE(ticker.Add(object));
    EXPECT_TRUE(ticker.IsAnimating());
    clock.AdvanceMs(499);
    CGUITimer::Instance().Process();
    EXPECT_FALSE(ticker.GetPhase());
    clock.AdvanceMs(1);
    CGUITimer::Instance().Process();
    EXPECT_TRUE(ticker.GetPhase());

    delete object; // destroyed without being removed: never touched again
    clock.AdvanceMs(500);
    CGUITimer::Instance().Process();
    EXPECT_FALSE(ticker.GetPhase());
    // The tick at 1000 ms still flips the phase, but it finds no living object, so the list is
    // empty and the animation stops.
    EXPECT_EQ(0u, ticker.GetCount());
    EXPECT_FALSE(ticker.IsAnimating());
    // The pointer dangles here and serves only as a key to look up. The entry is already gone,
    // hence false.
    EXPECT_FALSE(ticker.Remove(object));
}

TEST_F(ControlTest, TextStaysOnTopOfTheHatch)
{
    ScopedRecordingGraphics graphics;
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 12, 3), false, false, false);
    control.SetStateSize(2);
    control.AddStateElement(std::make_unique<ProbeElement>(&control, &log, "border"));
    control.AddStateElement(std::make_unique<ProbeElement>(&control, &log, "text", true));
    control.AddFixedElement(std::make_unique<ProbeElement>(&control, &log, "fixed"));
    control.InitFromItem(false, ControlBlock{}, {});
    // Drops whatever the setup logged, so the list holds only the calls made by Draw.
    log.clear();
    EXPECT_TRUE(control.Draw());
    EXPECT_EQ((std::vector<std::string>{"draw border", "draw text", "draw fixed"}), log);

    ControlBlock block;
    block.ruleCount = 1;
    // The rule hangs on tag 0, which the test leaves at the fixture's value; the rule applies in
    // that state.
    block.ruleTags[0] = IdOf(0);
    block.ruleKinds[0] = Controls::ControlBase::RuleHatch;
    block.ruleParameters[0] = 0xFF0000FFu;
    Controls::ObjectControl hatched(nullptr, &host, CGUIRect(0, 0, 12, 3), false, false, false);
    hatched.SetStateSize(2);
    hatched.AddStateElement(std::make_unique<ProbeElement>(&hatched, &log, "border"));
    hatched.AddStateElement(std::make_unique<ProbeElement>(&hatched, &log, "text", true));
    hatched.InitFromItem(false, block, {});
    log.clear();
    graphics.adaptor->calls.clear();
    EXPECT_TRUE(hatched.Draw());
    EXPECT_EQ((std::vector<std::string>{"draw border", "draw text"}), log);
    // Height 3: p = 1; d runs from -3 to 9 in steps of 6, two segments each.
    EXPECT_EQ((std::vector<std::string>{"LineSegments 12 -3,0,0,3 ff0000ff w1"}),
              graphics.adaptor->calls);
}

TEST_F(ControlTest, CoverOverlayFillsAtAlpha192)
{
    ScopedRecordingGraphics graphics;
    Controls::ObjectControl control(nullptr, &host, CGUIRect(2, 2, 12, 8), false, false, false);
    ControlBlock block;
    block.ruleCount = 1;
    block.ruleTags[0] = IdOf(0);
    block.ruleKinds[0] = Controls::ControlBase::RuleCover;
    block.ruleParameters[0] = 0xFF336699u;
    control.InitFromItem(false, block, {});
    // Draws the overlay without a full Draw. The rule's colour keeps its RGB part 336699, while
    // its alpha FF comes out as C0, which is 192.
    EXPECT_TRUE(control.DrawFixedElements());
    EXPECT_EQ((std::vector<std::string>{"FilledRect 2,2,12,8 c0336699 w1"}),
              graphics.adaptor->calls);
}
