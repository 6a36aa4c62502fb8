// The per-type readers: what each decodes from its body, the shapes they build, the state
// appearances, the command item's tables and label, and a screen with every item type.
#include "ItemsFixture.h"

#include "ScreenJson.h"
#include "support/FakeAlarmListHost.h"
#include "support/FakeAlarmService.h"
#include "support/FakeControlServices.h"
#include "support/FakeListBoxServices.h"

#include <app/SystemKeyTexts.h>
#include <controls/AlarmList.h>
#include <controls/Button.h>
#include <controls/ItemActions.h>
#include <controls/ListBox.h>
#include <controls/ScreenItem.h>
#include <controls/ScrollNavigationControl.h>
#include <controls/Shapes.h>
#include <controls/Slider.h>
#include <controls/StateButton.h>
#include <controls/TableControl.h>
#include <controls/TextElement.h>
#include <controls/UserFieldActions.h>
#include <controls/ValueButton.h>
#include <tags/AssignAndSyncWrite.h>

#include <cstring>
#include <set>
#include <sstream>

using namespace Halyard::Test;
using namespace MgfTools;
using Items::CommandAction;
using Items::CommandBinding;
namespace Type = ScreenFile::Type;

namespace {

// The layout is a width word of 2, two pad bytes, the colour and four signed coordinates, 16 bytes
// in all. Other tests put such a record last in a list, to prove that the reader before it stopped
// at the right byte.
std::vector<uint8_t> LineBody(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    return BodyBuilder().U16(2).Zeros(2).U32(0xFF0000FF).I16(x1).I16(y1).I16(x2).I16(y2).Take();
}

// Both radii are left out of the body when cornerX is negative, whatever cornerY says, which gives
// the 16-byte form. With radii the body is 20 bytes long. Flag 0x04 stands for an unfilled shape
// and 0 for a filled one, as the rectangle test checks.
std::vector<uint8_t> RectangleBody(uint8_t flags, int16_t cornerX = -1, int16_t cornerY = -1)
{
    BodyBuilder body;
    body.U16(3).Zeros(2).U32(0xFF111111).U32(0xFF222222).U8(flags).Zeros(3);
    if (cornerX >= 0)
        body.I16(cornerX).I16(cornerY);
    return body.Take();
}

// This builds one appearance per state for items of appearance kind 1. The count has to match the
// number of states the item's body announces, since the states are read straight after the body.
// The index goes into the low bits of the first colour, so the states differ.
std::vector<uint8_t> Colours(size_t count)
{
    BodyBuilder body;
    for (size_t i = 0; i < count; ++i)
        body.Colour({0xFF000000u + static_cast<uint32_t>(i), 0xFFFFFFFF, 0});
    return body.Take();
}

// The first vector is taken by value, so a temporary from Take() is moved in and extended in
// place. The second is only read.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A state button asking for built-in keyboard 65010.
ItemRecord StateButton(uint16_t type, uint32_t tag, uint8_t displayFlags)
{
    BodyBuilder body;
    // The keyboard id is stored as a signed word: 65010 - 65536 = -526, which has the same 16 bits
    // as 65010. The last word, 4, comes back as the formatter index. The three text appearances
    // that follow give the finished control its three states.
    body.U32(tag).U8(displayFlags).Zeros(1).I16(65010 - 65536).U16(3).U16(4);
    return MakeItem(type, 0, 0, body.Text({}).Text({}).Text({}).Take());
}

} // namespace

TEST_F(ItemsTest, LinesNeverHaveZeroLength)
{
    // A horizontal or vertical line loses one pixel at its larger coordinate, whichever end that
    // is: 50 to 10 becomes 49 to 10, and 10 to 50 becomes 10 to 49. A slanted line such as 1,2 to
    // 3,4 passes unchanged.
    const struct
    {
        std::array<int16_t, 4> in;
        std::array<int16_t, 4> out;
    } cases[] = {
        {{10, 20, 10, 20}, {10, 20, 10, 19}}, // only the y correction: y then differs
        {{50, 5, 10, 5}, {49, 5, 10, 5}},     {{10, 5, 50, 5}, {10, 5, 49, 5}},
        {{7, 3, 7, 9}, {7, 3, 7, 8}},         {{1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        // The factory goes on adding to its seen list over several ReadItems calls, while each
        // call starts with an empty container. Without the clear, index 0 would still be the first
        // case's line.
        factory.seen.clear();
        ASSERT_TRUE(
            ReadItems({MakeItem(Type::Line, 0, 0, LineBody(c.in[0], c.in[1], c.in[2], c.in[3]))}));
        const auto& line = factory.Details<Items::LineSettings>(0);
        EXPECT_EQ((std::array<int16_t, 4>{line.x1, line.y1, line.x2, line.y2}), c.out)
            << c.in[0] << "," << c.in[1] << "," << c.in[2] << "," << c.in[3];
        EXPECT_EQ(line.width, 2);
        EXPECT_EQ(line.colour, 0xFF0000FFu);
    }
}

TEST_F(ItemsTest, RectanglesTakeTheirCornerRadiiFromType4Only)
{
    // This body has no radii at all, so the reader must not look for them in a plain rectangle.
    // The rounded record follows directly and would be misread if four bytes too many were taken
    // here.
    ItemRecord square = MakeItem(Type::Rectangle, 0, 0, RectangleBody(0x04));
    square.head.right = 40;
    ItemRecord rounded = MakeItem(Type::RoundRectangle, 0, 0, RectangleBody(0, 100, 6));
    rounded.head.right = 40; // 40 wide: rx = min(100 / 2, 20)
    rounded.head.bottom = 30;
    ASSERT_TRUE(ReadItems({square, rounded}));
    auto* first = dynamic_cast<Controls::RectangleShape*>(container->registered[0].second);
    auto* second = dynamic_cast<Controls::RectangleShape*>(container->registered[1].second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetRadiusX(), 0);
    EXPECT_EQ(first->GetRadiusY(), 0);
    // Flag 0x04 in the first body switches the fill off, while the second body's 0 leaves it on,
    // with the second of the two colours as the fill colour.
    EXPECT_FALSE(first->Style().filled);
    EXPECT_EQ(first->Style().lineWidth, 3.0f);
    EXPECT_EQ(second->GetRadiusX(), 20);
    // The stored 6 is halved like the other radius: 6 / 2 = 3, which is below half the height, 15,
    // so no limit applies.
    EXPECT_EQ(second->GetRadiusY(), 3);
    EXPECT_TRUE(second->Style().filled);
    EXPECT_EQ(second->Style().fillColour, 0xFF222222u);
}

TEST_F(ItemsTest, PolygonsStoreTheirPointsClosed)
{
    // The fixed part is 16 bytes long and ends with the point count at bytes 14 and 15. Each point
    // adds two words, so three points make a body of 16 + 3 * 4 = 28 bytes.
    const auto polygon = [](std::vector<std::pair<uint16_t, uint16_t>> points) {
        BodyBuilder body;
        body.U16(1).Zeros(2).U32(1).U32(2).U8(0).Zeros(1).U16(static_cast<uint16_t>(points.size()));
        for (auto [x, y] : points)
            body.U16(x).U16(y);
        return MakeItem(Type::Polygon, 0, 0, body.Take());
    };
    ASSERT_TRUE(ReadItems({polygon({{1, 2}, {30, 4}, {5, 60}}), polygon({})}));
    auto* three = dynamic_cast<Controls::PolygonShape*>(container->registered[0].second);
    auto* none = dynamic_cast<Controls::PolygonShape*>(container->registered[1].second);
    ASSERT_NE(three, nullptr);
    ASSERT_NE(none, nullptr);
    // Three stored points become four, because the first point is repeated at the end to close the
    // outline.
    ASSERT_EQ(three->GetPoints().size(), 4u);
    EXPECT_EQ(three->GetPoints()[3].x, 1);
    EXPECT_EQ(three->GetPoints()[3].y, 2);
    // A polygon without points still gets one, at 0,0, so its list of points is not empty after
    // reading.
    ASSERT_EQ(none->GetPoints().size(), 1u);
    EXPECT_EQ(none->GetPoints()[0].x, 0);
    EXPECT_EQ(none->GetPoints()[0].y, 0);

    // A point count the record cannot hold fails the list rather than reading the next record.
    ItemRecord absurd = polygon({{1, 1}});
    // Both count bytes become 0xFF, which asks for 65535 points, or 262140 bytes, from a body that
    // holds a single point. The second polygon in the list gives a careless reader bytes to run
    // into, so the read has to be bounded by the record itself.
    absurd.body[14] = 0xFF;
    absurd.body[15] = 0xFF;
    EXPECT_FALSE(ReadItems({absurd, polygon({})}));
}

TEST_F(ItemsTest, AppearanceKindsAddTheirElementsInGroups)
{
    // Each row gives the bytes one state takes and the elements it must yield. Kinds 0 and 7 make
    // two elements out of a single text record, kinds 5 and 6 read two records for two elements,
    // and kinds 3, 4 and 8 read nothing and add nothing.
    const struct
    {
        uint8_t kind;
        std::vector<uint8_t> perState;
        size_t elements;
        uint32_t groupSize;
    } cases[] = {
        {0, BodyBuilder().Text({}).Take(), 2, 2},
        {1, Colours(1), 1, 1},
        {2, BodyBuilder().Image({}).Take(), 1, 1},
        {5, BodyBuilder().Image({}).Text({}).Take(), 2, 2},
        {6, BodyBuilder().Image({}).Image({}).Take(), 2, 2},
        {7, BodyBuilder().Text({}).Take(), 2, 2},
        {3, {}, 0, 0},
        {4, {}, 0, 0},
        {8, {}, 0, 0},
    };
    for (const auto& c : cases) {
        // A state indicator with three states, then a line that must still be found.
        std::vector<uint8_t> body = BodyBuilder().U32(Tag0).U8(0).Zeros(3).U32(3).Take();
        // The states are laid end to end after the 12-byte body, with no length between them. The
        // reader has only the appearance kind to tell it where one state ends and the next begins.
        for (int state = 0; state < 3; ++state)
            body = Join(body, c.perState);
        ASSERT_TRUE(ReadItems({MakeItem(Type::StateIndicator, 0, 0, body, c.kind),
                               MakeItem(Type::Line, 0, 0, LineBody(0, 0, 5, 5))}))
            << int(c.kind);
        Controls::ControlBase* control = container->registered.at(0).second;
        // For kind 5 this is 3 * 2 = 6 elements in groups of two, one group per state. For kinds
        // 3, 4 and 8 both numbers are 0, yet the control is still created and registered.
        EXPECT_EQ(control->GetElementCount(), 3 * c.elements) << int(c.kind);
        EXPECT_EQ(control->GetStateSize(), c.groupSize) << int(c.kind);
        EXPECT_EQ(Registered(), 2u);
    }
    // Kind 0: a border element, then a text element that draws no background of its own.
    std::vector<uint8_t> body = BodyBuilder().U32(Tag0).U8(0).Zeros(3).U32(1).Take();
    TextFormatFields format;
    // The record carries only style flag 0x0002. The format checked below is 0x0006, so 0x0004 was
    // added while the element was built and the record's own flag was kept.
    format.styleFlags = 0x0002;
    ASSERT_TRUE(ReadItems(
        {MakeItem(Type::StateIndicator, 0, 0, Join(body, BodyBuilder().Text(format).Take()), 0)}));
    Controls::ControlBase* control = container->registered.at(0).second;
    EXPECT_TRUE(control->GetElement(0)->IsBorder());
    auto* text = dynamic_cast<Controls::TextElement*>(control->GetElement(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetFormat().flags, 0x0006);
    // A state appearance cut short fails the list.
    EXPECT_FALSE(ReadItems({MakeItem(Type::StateIndicator, 0, 0, body, 2)}));
}

TEST_F(ItemsTest, ItemsBoundToNoTagAreSkipped)
{
    // 0xFFFFFFFF in the tag field means no tag. Each of these readers drops its item without
    // failing the list, and the list must still step over the whole body, including the bit
    // button's two colour states, or the line at the end would not be found.
    const std::vector<ItemRecord> items = {
        MakeItem(Type::BitButton, 0, 0,
                 Join(BodyBuilder().U32(0xFFFFFFFF).Zeros(4).Take(), Colours(2)), 1),
        MakeItem(Type::SwitchButton, 0, 0, BodyBuilder().U32(0xFFFFFFFF).Zeros(12).Take()),
        MakeItem(Type::StateIndicator, 0, 0, BodyBuilder().U32(0xFFFFFFFF).Zeros(8).Take()),
        MakeItem(Type::ValueButton, 0, 0, BodyBuilder().U32(0xFFFFFFFF).Zeros(8).Take()),
        MakeItem(Type::Slider, 0, 0, BodyBuilder().U32(0xFFFFFFFF).Zeros(20).Take()),
        MakeItem(Type::Bargraph, 0, 0, BodyBuilder().U32(0xFFFFFFFF).Zeros(44).Take()),
        MakeItem(Type::Line, 0, 0, LineBody(0, 0, 3, 3)),
    };
    ASSERT_TRUE(ReadItems(items));
    ASSERT_EQ(Registered(), 1u);
    EXPECT_EQ(container->registered[0].first, Type::Line);
}

TEST_F(ItemsTest, SwitchButtonsCountStatesAndMoveOverTheTagsBits)
{
    // The two tags have the same width and differ only in sign, which decides how many bits a
    // moving button may use. Button records refer to them as Tag0 + 10 and Tag0 + 11.
    auto* pool = Tag::ValueManager::Instance();
    pool->SetValue(Tag0 + 10, Tag::Value::Create<int8_t>(0));
    pool->SetValue(Tag0 + 11, Tag::Value::Create<uint8_t>(0));
    // The mode word packs three things: the mode in the low bits, wrap in bit 7, and n in the high
    // byte. So 0x0881 is mode 1 with wrap and n = 8. The two values after it are 9 and 10, and the
    // states argument must equal the number of states the reader works out.
    const auto button = [&](uint32_t tag, uint16_t modeWord, size_t states) {
        return MakeItem(Type::SwitchButton, 0, 0,
                        Join(BodyBuilder().U32(tag).U16(modeWord).Zeros(2).U32(9).U32(10).Take(),
                             Colours(states)),
                        1);
    };
    ASSERT_TRUE(ReadItems({button(Tag0 + 10, 0x0800, 9), button(Tag0 + 11, 0x0800, 9),
                           button(Tag0 + 11, 0x0881, 9), button(Tag0 + 10, 0x0802, 2),
                           button(Tag0 + 11, 0x0803, 2)}));
    // With n = 8 the button has 8 + 1 = 9 states. The signed tag gets all nine too, although its
    // moves stop one bit earlier, so the number of states follows n and not the tag's type.
    EXPECT_EQ(factory.seen[0].stateCount, 9u);
    EXPECT_EQ(container->registered[0].second->GetElementCount(), 9u);
    // Mode 2 writes value 1: two states, whatever n says.
    EXPECT_EQ(factory.seen[3].stateCount, 2u);

    // The lambda returns nothing because ASSERT_NE needs a void function. A failed assert leaves
    // only the lambda, not the test around it. RunAction(true) is the release of the button, the
    // moment at which an ordinary click acts.
    const auto click = [&](size_t index) {
        auto* control = dynamic_cast<Controls::Button*>(container->registered.at(index).second);
        ASSERT_NE(control, nullptr);
        control->RunAction(true);
    };
    Tag::Value* signed8 = TagAt(10);
    Tag::Value* unsigned8 = TagAt(11);
    // n = 8 on a signed 8-bit tag moves over bits 0 to 6: the top bit stays without wrap.
    signed8->Set(int64_t{0x40});
    click(0);
    EXPECT_EQ(signed8->AsInt64(), 0x40);
    signed8->Set(int64_t{0x20});
    click(0);
    EXPECT_EQ(signed8->AsInt64(), 0x40);
    // On an unsigned 8-bit tag it uses bits 0 to 7.
    unsigned8->Set(int64_t{0x40});
    click(1);
    EXPECT_EQ(unsigned8->AsInt64(), 0x80);
    // Mode 1 with wrap, from 0: the top bit.
    unsigned8->Set(int64_t{0});
    click(2);
    EXPECT_EQ(unsigned8->AsInt64(), 0x80);
    click(3);
    // The earlier click left 0x40 in this tag. Mode 2 replaces it with the record's first value,
    // 9, instead of moving a bit.
    EXPECT_EQ(signed8->AsInt64(), 9);
    // Mode 3 is momentary: value 1 on press, value 2 on release.
    auto* momentary = dynamic_cast<Controls::Button*>(container->registered.at(4).second);
    momentary->RunAction(false);
    EXPECT_EQ(unsigned8->AsInt64(), 9);
    momentary->RunAction(true);
    EXPECT_EQ(unsigned8->AsInt64(), 10);
}

TEST_F(ItemsTest, BitButtonsToggleSetOrWriteMomentarilyThroughTheSyncWrite)
{
    // The recorder notes each text and then applies it through the formatter, so the tag really
    // changes. With recording alone, the checks of the tag's value after press and release would
    // fail.
    struct RecordingSyncWrite final : Tag::AssignAndSyncWriteAbs
    {
        bool AssignAndSyncWrite(Tag::ValueFormatter& formatter, const std::string& text) override
        {
            writes.push_back(text);
            return formatter.SetFromText(text);
        }
        bool SyncWrite(Tag::SyncWriteOperation&) override { return false; }
        std::vector<std::string> writes;
    } syncWrite;
    FakeControlServices services;
    services.syncWrite = &syncWrite;
    // The recorder has to be in place before Install and before any button runs, so that the
    // writes of the buttons below reach it.
    services.Install();
    // The flags go into the input byte of the item's head, not into the body. There, 0x80 makes a
    // mode 0 button momentary and sends its writes through the sync write. With 0 the same mode
    // toggles the bit.
    const auto bitButton = [&](uint8_t mode, uint8_t bit, uint8_t flags) {
        ItemRecord item =
            MakeItem(Type::BitButton, 0, 0,
                     Join(BodyBuilder().U32(Tag0).U8(mode).U8(bit).Zeros(2).Take(), Colours(2)), 1);
        item.head.inputByte = flags;
        return item;
    };
    // The three buttons share one tag but use bits 3, 1 and 0, so they show up as the values 8, 2
    // and 1. Each step below relies on the value the step before it left behind.
    ASSERT_TRUE(ReadItems({bitButton(0, 3, 0x80), bitButton(0, 1, 0), bitButton(2, 0, 0)}));
    auto* momentary = dynamic_cast<Controls::Button*>(container->registered.at(0).second);
    auto* toggle = dynamic_cast<Controls::Button*>(container->registered.at(1).second);
    auto* set = dynamic_cast<Controls::Button*>(container->registered.at(2).second);
    ASSERT_NE(momentary, nullptr);
    // Mode 0 with head bit 7: the bit is set on press and cleared on release, both written to
    // the PLC at once.
    momentary->RunAction(false);
    // Bit 3 is 1 << 3 = 8. The sync write receives the whole new tag value as text, "8" and then
    // "0", rather than the bit alone.
    EXPECT_EQ(TagAt(0)->AsInt64(), 8);
    momentary->RunAction(true);
    EXPECT_EQ(TagAt(0)->AsInt64(), 0);
    EXPECT_EQ(syncWrite.writes, (std::vector<std::string>{"8", "0"}));
    // The first click sets bit 1, giving 2, and the second clears it again. Neither adds to the
    // recorded writes, because this button's head byte is 0.
    toggle->RunAction(true);
    EXPECT_EQ(TagAt(0)->AsInt64(), 2);
    toggle->RunAction(true);
    EXPECT_EQ(TagAt(0)->AsInt64(), 0);
    // Set/clear mode without head bit 7: set directly, no PLC write.
    set->RunAction(true);
    // The toggle left the tag at 0, so setting bit 0 gives exactly 1. The count of two writes
    // below still comes from the momentary button alone.
    EXPECT_EQ(TagAt(0)->AsInt64(), 2 - 1);
    EXPECT_EQ(syncWrite.writes.size(), 2u);
    // The refresh action shows bit n of the value.
    TagAt(0)->Set(int64_t{8});
    // 8 has bit 3 set, which is this button's bit, so state 1 is shown. The action is run by hand
    // after the tag has been changed directly.
    momentary->RunValueChangeAction();
    EXPECT_EQ(momentary->GetCurrentState(), 1u);
}

TEST_F(ItemsTest, AlarmListsReadTheirColumnWordsUnlessBit7IsSet)
{
    // The fixed part is 4 + 1 + 107 + 2 + 30 = 144 bytes, with the flags at byte 4 and the count
    // at byte 112. The filter words follow it. The words argument sets how many are really there,
    // which may be fewer than the count calls for.
    const auto alarmList = [](uint8_t flags, uint16_t columns, size_t words) {
        BodyBuilder body;
        body.Zeros(4).U8(flags).Zeros(107).U16(columns).Zeros(30);
        // Every word gets a value of its own, 0x100, 0x101 and so on, so a skipped or repeated
        // word shows in the comparison.
        for (size_t i = 0; i < words; ++i)
            body.U32(0x100u + static_cast<uint32_t>(i));
        return MakeItem(Type::AlarmList, 0, 0, body.Take());
    };
    ASSERT_TRUE(ReadItems(
        {alarmList(0, 64, 3), alarmList(0x80, 64, 0), alarmList(0, 0, 0), alarmList(0, 31, 1)}));
    // The count is the highest id and not the number of ids: 64 needs 64 / 32 + 1 = 3 words, while
    // 31 needs only one. With flag 0x80 the same 64 reads no words.
    EXPECT_EQ(factory.Details<Items::AlarmListSettings>(0).columnWords,
              (std::vector<uint32_t>{0x100, 0x101, 0x102}));
    EXPECT_TRUE(factory.Details<Items::AlarmListSettings>(1).columnWords.empty());
    EXPECT_TRUE(factory.Details<Items::AlarmListSettings>(2).columnWords.empty());
    EXPECT_EQ(factory.Details<Items::AlarmListSettings>(3).columnWords.size(), 1u);
    // The filter ends with the record: words it does not hold are not read (ids past them are
    // not shown), and the list goes on.
    ASSERT_TRUE(ReadItems({alarmList(0, 0xFFFF, 0), alarmList(0, 40, 1)}));
    // The indexes go on from 4 because the factory still holds the four lists of the first read. A
    // count of 0xFFFF would call for 2048 words and 40 for two, but the records hold none and one.
    EXPECT_TRUE(factory.Details<Items::AlarmListSettings>(4).columnWords.empty());
    EXPECT_EQ(factory.Details<Items::AlarmListSettings>(5).columnWords,
              (std::vector<uint32_t>{0x100}));
}

TEST_F(ItemsTest, AlarmListsAreBuiltFromTheirRecordWhenTheListsAreRegistered)
{
    FakeAlarmService service;
    FakeAlarmListHost alarmHost;
    Items::ListServices lists;
    lists.alarmService = [&service] { return &service; };
    lists.alarmHost = &alarmHost;
    // The creators must be registered before ReadItems, which builds each control while it reads
    // the list.
    Items::RegisterListCreators(factory.inner, lists);

    // This is the same 144-byte layout with its fields filled in. Sixteen bytes come first, and
    // the four text records then take up the space to byte 112, where the count stands in the
    // other alarm list test as well.
    BodyBuilder body;
    body.U16(0).Zeros(2).U8(0x0F).U8(1).Zeros(2).I32(-1).U32(0xFF112233u);
    for (uint32_t colour : {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u}) {
        TextFormatFields format;
        format.textColour = colour;
        body.Text(format);
    }
    // The part from the count to the filter is 30 bytes after the count's own neighbours are added
    // up: 2 + 4 + 4 + 3 + 17. If one of these groups changes length, the zeros must change with
    // it, or the filter words move off byte 144.
    body.U16(40).U8(0).U8(1).Bytes({1, 2, 3, 0xFF}).Bytes({0, 1, 3, 0});
    body.Bytes({'#', '#', '#'}).Zeros(17);
    body.U32(0x2).U32(0x80);
    ASSERT_TRUE(ReadItems({MakeItem(Type::AlarmList, 0, 0, body.Take())}));
    ASSERT_EQ(Registered(), 1u);
    auto* list = dynamic_cast<Controls::AlarmList*>(container->registered[0].second);
    ASSERT_NE(list, nullptr);
    // Id n is bit n % 32 of word n / 32. The word 0x2 holds bit 1, so id 1 is taken and id 2 is
    // not. The word 0x80 holds bit 7 of the second word, which is id 32 + 7 = 39.
    EXPECT_TRUE(list->TakesId(1));
    EXPECT_TRUE(list->TakesId(39));
    EXPECT_FALSE(list->TakesId(2));
    Alarm::Alarm alarm(7, 100, Alarm::Kind::Logged, Alarm::State::Came);
    // The three '#' characters of the record give the number three digits, so alarm 7 is shown as
    // "007".
    EXPECT_EQ(list->CellText(alarm, Controls::AlarmListRecord::Number), "007");
    EXPECT_EQ(list->CellText(alarm, Controls::AlarmListRecord::State), "1");
}

TEST_F(ItemsTest, ListBoxesReadTheAppearancesTheirFlagsName)
{
    ImageFields image;
    image.image = 3;
    // The flags are at byte 12, the kind of the third appearance at byte 14 and the item count at
    // byte 18. What follows depends on them: flags bit 0 adds appearances B and D, and bit 1 makes
    // the values 8-byte floating point instead of 4-byte integers.
    const auto listBox = [](uint8_t flags, uint8_t third, uint16_t count, BodyBuilder rest,
                            uint8_t kind) {
        return MakeItem(
            Type::ListBox, 0, 0,
            Join(BodyBuilder().Zeros(12).U8(flags).Zeros(1).U8(third).Zeros(3).U16(count).Take(),
                 rest.Take()),
            kind);
    };
    // The two formats differ only in their format word, 1 or 2. It comes back as the first entry
    // of the stored format and so tells which record an appearance was read from.
    TextFormatFields a;
    a.formatWord = 1;
    TextFormatFields b;
    b.formatWord = 2;
    ASSERT_TRUE(ReadItems({
        // Kind 5 without flags bit 0 and third kind 0: one image and one text record.
        listBox(0, 0, 2, BodyBuilder().Image(image).Text(a).I32(-3).I32(8), 5),
        // Kind 0 with B and D, C of its own, 8-byte values.
        listBox(0x03, 2, 1, BodyBuilder().Text(a).Text(b).Text(b).Text(a).F64(2.5), 0),
    }));
    const auto& first = factory.Details<Items::ListBoxSettings>(0);
    ASSERT_EQ(first.appearances.size(), 2u); // A and C, C a copy of A
    EXPECT_TRUE(first.appearances[0].image.has_value());
    EXPECT_EQ(first.appearances[1].format, first.appearances[0].format);
    // The 4-byte integers, negative ones included, end up in the same list of doubles as the
    // 8-byte values of the second box.
    EXPECT_EQ(first.values, (std::vector<double>{-3, 8}));
    const auto& second = factory.Details<Items::ListBoxSettings>(1);
    ASSERT_EQ(second.appearances.size(), 4u);
    EXPECT_FALSE(second.appearances[0].image.has_value());
    // The records were written in the order a, b, b, a. Finding 2 at index 1 and 1 at index 3
    // shows that the appearances are kept in the order A, B, C, D.
    EXPECT_EQ(second.appearances[1].format[0], 2);
    EXPECT_EQ(second.appearances[3].format[0], 1);
    EXPECT_EQ(second.values, (std::vector<double>{2.5}));
}

TEST_F(ItemsTest, ListBoxesAreBuiltWithTheirItemsWhenTheListsAreRegistered)
{
    FakeListBoxServices services;
    Items::ListServices lists;
    lists.listBoxServices = &services;
    Items::RegisterListCreators(factory.inner, lists);
    TextFormatFields format;
    // This lambda stops before the last two words, the one ahead of the count and the count
    // itself, so each box can add its own. Flags 0x02 means 8-byte values and a single text
    // record. Flags 0x01 means 4-byte values and three text records, because C is copied from A.
    const auto body = [](uint8_t flags) {
        return BodyBuilder().U32(0xFFFFFFFFu).U32(0xFFFFFFFFu).U32(0).U8(flags).U8(3).U8(0).U8(20);
    };
    ASSERT_TRUE(ReadItems({
        MakeItem(Type::ListBox, 0, 0,
                 Join(body(0x02).U16(1).U16(2).Take(),
                      BodyBuilder().Text(format).F64(1.5).F64(2).Take())),
        MakeItem(Type::ListBox, 0, 0,
                 Join(body(0x01).U16(0).U16(2).Take(),
                      BodyBuilder().Text(format).Text(format).Text(format).I32(7).I32(9).Take())),
    }));
    ASSERT_EQ(Registered(), 2u);
    auto* numbers = dynamic_cast<Controls::ListBox*>(container->registered[0].second);
    ASSERT_NE(numbers, nullptr);
    // Values read as floating point are shown as numbers, without a trailing zero for 2. The
    // 4-byte values of the other box serve as ids instead, whose texts come from the list box
    // services.
    EXPECT_EQ(numbers->GetList().GetTexts(), (std::vector<std::string>{"1.5", "2"}));
    EXPECT_EQ(numbers->GetList().GetLines().GetSelected(), 1);
    auto* texts = dynamic_cast<Controls::ListBox*>(container->registered[1].second);
    ASSERT_NE(texts, nullptr);
    EXPECT_TRUE(texts->IsDropDown());
    EXPECT_EQ(texts->GetList().GetTexts(), (std::vector<std::string>{"text 7", "text 9"}));
}

TEST_F(ItemsTest, TablesGraphsAndStateButtonsDecodeTheirRecords)
{
    TextFormatFields first;
    first.formatWord = 11;
    TextFormatFields second;
    second.formatWord = 22;
    // The table's flags are at byte 14 and its id count at byte 48. With two ids, the text formats
    // start at byte 54 instead of 50, so the second table shows that the reader moves on by the
    // count. The graph has 208 bytes before its curve, with the variant at byte 5 and the curve
    // count at byte 10.
    ASSERT_TRUE(ReadItems({
        // Id count 0: the two text formats right after the 50-byte body.
        MakeItem(Type::Table, 0, 0,
                 BodyBuilder().Zeros(14).U8(0x5A).Zeros(33).U16(0).Text(first).Text(second).Take()),
        MakeItem(Type::Table, 0, 0,
                 BodyBuilder().Zeros(48).U16(2).U16(7).U16(9).Text(first).Text(second).Take()),
        // 36-byte curves of variant 2: the third graph kind.
        MakeItem(Type::TrendGraph, 0, 0,
                 BodyBuilder().Zeros(5).U8(2).Zeros(4).U8(1).Zeros(197).Zeros(36).Take()),
        // Type 1004 ignores the keyboard id of its body; 1005 keeps it.
        StateButton(Type::StateButton, Tag0, 1),
        StateButton(Type::StateButtonKeyboard, Tag0, 7),
    }));
    const auto& empty = factory.Details<Items::TableSettings>(0);
    EXPECT_EQ(empty.listFlags, 0x5A);
    EXPECT_TRUE(empty.ids.empty());
    EXPECT_EQ(empty.formats[0][0], 11);
    EXPECT_EQ(empty.formats[1][0], 22);
    EXPECT_EQ(factory.Details<Items::TableSettings>(1).ids, (std::vector<uint16_t>{7, 9}));
    const auto& graph = factory.Details<Items::GraphSettings>(2);
    EXPECT_EQ(graph.graphKind, 3);
    EXPECT_EQ(graph.curves.size(), 1u);
    const auto& plain = factory.Details<Items::StateButtonSettings>(3);
    // Both state buttons carry the same keyboard id in their bodies, and -1 stands for no
    // keyboard. Display flags 1 give label position 4 in the first button, and flags 7 give
    // position 2 in the second.
    EXPECT_EQ(plain.keyboardId, -1);
    EXPECT_EQ(plain.labelPosition, 4);
    const auto& keyed = factory.Details<Items::StateButtonSettings>(4);
    EXPECT_EQ(keyed.keyboardId, 65010 - 65536);
    EXPECT_TRUE(keyed.builtInKeyboard);
    EXPECT_EQ(keyed.labelPosition, 2);
    EXPECT_EQ(keyed.formatterIndex, 4);
    // 1004 and 1005 are both handed to the container under their own types.
    EXPECT_EQ(container->OfType(Type::StateButton).size(), 1u);
    EXPECT_EQ(container->OfType(Type::StateButtonKeyboard).size(), 1u);
}

// No fixture is needed, because the planning works on the settings alone: it takes the function id
// and the two operands and fills in the click, press, release and binding parts.
TEST(CommandItemPlanTest, ActionsAndBindingsFollowTheFunctionId)
{
    // The operands are two clearly different numbers, so each row below shows whether an operand
    // is passed on, replaced by a constant or dropped.
    const auto plan = [](uint16_t function, bool keyboard = false) {
        Items::CommandItemSettings item;
        item.function = function;
        item.first = 0x10203;
        item.second = 77;
        item.keyboardVariant = keyboard;
        Items::PlanCommandItem(item);
        return item;
    };
    // Functions 144, 146 and 149 ignore the operands and send fixed numbers. 1312 and 1335 keep
    // the first operand and replace the second with 0xFFFF. 55 becomes a special function and gets
    // both operands unchanged.
    const struct
    {
        uint16_t function;
        CommandAction::Kind click;
        uint32_t first;
        uint32_t second;
    } clicks[] = {
        {146, CommandAction::TagCommand, 65006, 4},
        {149, CommandAction::TagCommand, 65006, 1},
        {144, CommandAction::TagCommand, 65006, 6},
        {1283, CommandAction::Command, 0, 0},
        {1312, CommandAction::CommandWithParameter, 0x10203, 0xFFFF},
        {1335, CommandAction::CommandWithParameter, 0x10203, 0xFFFF},
        {3073, CommandAction::None, 0, 0},
        {55, CommandAction::SpecialFunction, 0x10203, 77},
        {800, CommandAction::PrinterTagCommand, 0, 0},
    };
    for (const auto& c : clicks) {
        const auto item = plan(c.function);
        EXPECT_EQ(item.click.kind, c.click) << c.function;
        EXPECT_EQ(item.click.first, c.first) << c.function;
        EXPECT_EQ(item.click.second, c.second) << c.function;
    }
    // Function 232 is split in two: pressing runs 231 with the first operand, releasing uses the
    // second, and nothing is left for the click.
    const auto momentary = plan(232);
    EXPECT_EQ(momentary.press.function, 231);
    EXPECT_EQ(momentary.press.first, 0x10203u);
    EXPECT_EQ(momentary.release.first, 77u);
    EXPECT_EQ(momentary.click.kind, CommandAction::None);

    // A value id is 0x1000000 plus a small index, so 2851 is bound to index 5 and 2887 to index
    // 15. The last column separates the functions whose value is taken as the state at once from
    // those like 101, which are bound without that.
    const struct
    {
        uint16_t function;
        CommandBinding::Kind kind;
        uint32_t valueId;
        bool stateNow;
    } bindings[] = {
        {2851, CommandBinding::InternalValue, 0x1000005, true},
        {2816, CommandBinding::InternalValue, 0x1000000, true},
        {2849, CommandBinding::InternalValue, 0x1000007, true},
        {2887, CommandBinding::InternalValue, 0x100000F, true},
        {101, CommandBinding::InternalValue, 0x1000011, false},
        {133, CommandBinding::InternalValue, 0x1000017, false},
        {13, CommandBinding::RuntimeState, 0, false},
        {3072, CommandBinding::GraphCommand, 0, false},
        {3090, CommandBinding::GraphCommand, 0, false},
        {4610, CommandBinding::None, 0, false},
        {55, CommandBinding::None, 0, false},
    };
    for (const auto& b : bindings) {
        const auto item = plan(b.function);
        EXPECT_EQ(item.binding.kind, b.kind) << b.function;
        EXPECT_EQ(item.binding.valueId, b.valueId) << b.function;
        EXPECT_EQ(item.binding.stateNow, b.stateNow) << b.function;
    }
    EXPECT_EQ(plan(612).binding.argument, 0x03u);
    EXPECT_EQ(plan(3099).binding.argument, 0x0203u);
    EXPECT_EQ(plan(3592).binding.which, 1);
    EXPECT_EQ(plan(4612).binding.kind, CommandBinding::SubScreenNavigation);

    // The keyboard variant has its own table and no bindings.
    EXPECT_EQ(plan(1176, true).click.keyboard, CommandAction::SecondLoginKeyboard);
    EXPECT_EQ(plan(1179, true).click.keyboard, CommandAction::FirstLoginKeyboard);
    EXPECT_EQ(plan(1200, true).click.first, 65126u);
    EXPECT_EQ(plan(1201, true).click.first, 0x10203u);
    EXPECT_EQ(plan(1201, true).click.second, 77u);
    EXPECT_EQ(plan(2065, true).click.kind, CommandAction::KeyboardKey);
    EXPECT_EQ(plan(1186, true).press.kind, CommandAction::SpecialFunction);
    EXPECT_EQ(plan(1172, true).click.kind, CommandAction::None);
    EXPECT_EQ(plan(2851, true).binding.kind, CommandBinding::None);
}

TEST_F(ItemsTest, CommandItemsReadTheirStatesAndLabelKeys)
{
    // The key texts are shared by the whole process, so the test clears them before adding its own
    // and again at the end. Otherwise "Enter" could reach later tests.
    SystemKeyTexts::Clear();
    SystemKeyTexts::Add(1160, "Enter");
    environment.projectText = [](uint32_t id) { return "text " + std::to_string(id); };
    // The byte after the function tells whether the first operand is a number or the id of a
    // project text. Each state adds one text record, and flag 0x02 behind the state count is the
    // extra flag checked below.
    const auto key = [](uint16_t function, uint8_t firstIsNumber, uint32_t first, uint8_t states,
                        TextFormatFields format = {}) {
        BodyBuilder body;
        body.U16(function).U8(firstIsNumber).U8(1).U32(first).U32(0).U8(states).U8(0x02).Zeros(2);
        for (uint8_t i = 0; i < states; ++i)
            body.Text(format);
        return MakeItem(Type::CommandItem, 0, 0, body.Take(), 0);
    };
    TextFormatFields ownText;
    ownText.formatByte = Controls::TextFormatRecord::TagText;
    ASSERT_TRUE(ReadItems({key(1089, 1, 0, 2), key(1160, 1, 1160, 1), key(1192, 0, 5, 1),
                           key(1192, 0, 5, 1, ownText), key(0xFFFE, 1, 0, 1), key(1300, 1, 0, 1)},
                          true));
    // Element 1 is the text, since appearance kind 0 puts a border at element 0. The "(none)"
    // result keeps a missing text element apart from a label that is empty on purpose.
    const auto label = [&](size_t index) {
        Controls::ControlBase* control = container->registered.at(index).second;
        auto* text = dynamic_cast<Controls::TextElement*>(control->GetElement(1));
        return text ? text->GetText() : std::string("(none)");
    };
    EXPECT_EQ(container->registered[0].second->GetElementCount(), 4u);
    // Function 1089 is 1024 + 65, and 65 is the character code of "A". Function 1160 takes its
    // label from the key texts instead, and 1192 from the project text its operand names.
    EXPECT_EQ(label(0), "A");
    EXPECT_EQ(label(1), "Enter");
    EXPECT_EQ(label(2), "text 5");
    // This is the same function and text id as the item before it, but its format asks for the
    // tag's text, so the key label is not put in.
    EXPECT_EQ(label(3), "");
    EXPECT_EQ(label(5), "");
    EXPECT_TRUE(factory.Details<Items::CommandItemSettings>(0).extraFlag);
    // The -2 rule belongs to the plain creator only.
    EXPECT_EQ(factory.seen[4].head.appearanceKind, 0);
    ASSERT_TRUE(ReadItems({key(0xFFFE, 1, 0, 1)}));
    // The earlier items are still in the seen list, so the last entry is the one just read. The
    // record is the same as before, and only the missing keyboard argument turns its appearance
    // kind from 0 into 5.
    EXPECT_EQ(factory.seen.back().head.appearanceKind, 5);
    SystemKeyTexts::Clear();
}

TEST_F(ItemsTest, StandInsCarryTheRecordsIdentityAndSettings)
{
    // The media controls are the last types without a control of their own.
    ItemRecord webcam =
        MakeItem(Type::Webcam, 5, 6, BodyBuilder().U32(0x1234).U8(0x34).Zeros(19).Take());
    webcam.head.itemNumber = 99;
    webcam.head.control.ruleTags[0] = IdOf(0);
    webcam.head.control.ruleKinds[0] = 2;
    webcam.head.control.ruleCount = 1;
    ASSERT_TRUE(ReadItems({webcam}));
    // The control is looked up as a child of the container's own GUI object and not in the
    // registered list, which shows that its identity can be reached from the GUI object alone.
    CGUIObject* kit = container->kit.GetChild(0);
    auto* item = Controls::ScreenItem::Of(kit);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemType(), Type::Webcam);
    EXPECT_EQ(item->GetItemNumber(), 99u);
    auto* standIn = dynamic_cast<Items::StandInControl*>(kit);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->GetMarker(), Controls::ScreenItemMarker);
    const auto* settings = Items::StandInSettings(standIn);
    ASSERT_NE(settings, nullptr);
    const auto& body = std::get<Items::MediaSettings>(settings->details);
    // The whole body is kept as raw bytes: 4 + 1 + 19 = 24. Byte 4 is checked because the number
    // before it fills bytes 0 to 3.
    ASSERT_EQ(body.body.size(), 24u);
    EXPECT_EQ(body.body[4], 0x34);
    for (uint16_t type : {Type::Webcam, Type::Video, Type::HtmlViewer})
        EXPECT_TRUE(factory.inner.IsStandIn(type)) << type;
    EXPECT_FALSE(factory.inner.IsStandIn(Type::Polygon));
    EXPECT_FALSE(factory.inner.IsStandIn(Type::Slider));

    // A later control takes over its type by registering its creator.
    factory.inner.Register(Type::Webcam,
                           [](const Items::ItemSettings&, const Items::BuildContext&) {
                               return static_cast<Controls::ControlBase*>(nullptr);
                           });
    ASSERT_TRUE(ReadItems({webcam}));
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(ItemsTest, ASliderTakesItsSettingsAndItsKnobTheStates)
{
    // The slider's own settings take 24 bytes, ending with the limits -10 and 10. The colour state
    // follows right after them, in the place where other items keep their own states.
    ItemRecord slider = MakeItem(Type::Slider, 5, 6,
                                 Join(BodyBuilder()
                                          .U32(Tag0)
                                          .U8(Controls::SliderSettings::HorizontalMinLeft)
                                          .U8(0)
                                          .U16(12)
                                          .U32(0xFF112233u)
                                          .Zeros(4)
                                          .I32(-10)
                                          .I32(10)
                                          .Take(),
                                      Colours(1)),
                                 1);
    ASSERT_TRUE(ReadItems({slider}));
    auto* control = dynamic_cast<Controls::Slider*>(container->registered.at(0).second);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetBinding()->GetValue(), TagAt(0));
    // The state appearance is the knob's; the slider's rules lose their action kinds.
    EXPECT_EQ(control->GetKnob().GetElementCount(), 1u);
    EXPECT_TRUE(factory.seen.at(0).dropActionKinds);
}

// A slider record that ends with its settings leaves the knob without a look (the slider then
// draws its own); the next record is neither read as the knob's state nor lost.
TEST_F(ItemsTest, ASliderRecordWithoutStatesGivesItsKnobNoLookAndTheNextItemStays)
{
    // These are the same 24 bytes as a full slider body, with nothing behind them, although the
    // head still names appearance kind 1. The end of the record has to stop the state reader.
    ItemRecord slider = MakeItem(Type::Slider, 5, 6,
                                 BodyBuilder()
                                     .U32(Tag0)
                                     .U8(Controls::SliderSettings::HorizontalMinLeft)
                                     .U8(0)
                                     .U16(12)
                                     .Zeros(8)
                                     .I32(0)
                                     .I32(100)
                                     .Take(),
                                 1);
    ASSERT_TRUE(ReadItems({slider, StateButton(Type::StateButtonKeyboard, Tag0, 1)}));
    ASSERT_EQ(Registered(), 2u);
    auto* control = dynamic_cast<Controls::Slider*>(container->registered.at(0).second);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetKnob().GetElementCount(), 0u);
    EXPECT_FALSE(control->HasOwnLook());
    // The second control has to come out as a state button. If the knob had taken its state from
    // the following bytes, this record would have been damaged or lost.
    EXPECT_NE(dynamic_cast<Controls::StateButtonBase*>(container->registered.at(1).second),
              nullptr);
}

TEST_F(ItemsTest, ValueAndStateButtonsAreBuiltForTheirTags)
{
    FakeControlServices services;
    // The value button stores its keyboard id as an unsigned word, so 65011 comes back unchanged,
    // while the state button's settings hold such an id as a negative number.
    ItemRecord valueButton = MakeItem(
        Type::ValueButton, 5, 6,
        Join(BodyBuilder().U32(Tag0).U16(65011).U16(3).U8(0).Zeros(3).Take(), Colours(1)), 1);
    ASSERT_TRUE(ReadItems({valueButton, StateButton(Type::StateButtonKeyboard, Tag0, 1)}));
    auto* value = dynamic_cast<Controls::ValueButton*>(container->registered.at(0).second);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetKeyboard(), 65011);
    EXPECT_TRUE(value->IsSystemKeyboard());
    EXPECT_EQ(value->GetBinding()->GetValue(), TagAt(0));
    // The bound value is handed to the container.
    EXPECT_EQ(container->boundValues.front(), TagAt(0));
    // Releasing the button opens the keyboard through the control services, which is why the fake
    // services have to exist in this test.
    value->RunAction(true);
    EXPECT_EQ(services.visualization.openKeyboard, 65011);
    auto* state = dynamic_cast<Controls::StateButtonBase*>(container->registered.at(1).second);
    ASSERT_NE(state, nullptr);
    // Three text appearances of kind 0 give 3 * 2 = 6 elements, a border and a text for each
    // state.
    EXPECT_EQ(state->GetElementCount(), 6u);
    EXPECT_EQ(state->GetStateSize(), 2u);
}

// A value field shows its tag as text whatever the tag's type, follows it, and takes entered
// text back into it.
TEST_F(ItemsTest, ValueButtonsShowAndTakeTheirTagsValueText)
{
    FakeControlServices services;
    auto* pool = Tag::ValueManager::Instance();
    pool->SetValue(Tag0 + 1, Tag::Value::Create<uint16_t>(1111));
    pool->SetValue(Tag0 + 2, Tag::Value::Create<int8_t>(-12));
    pool->SetValue(Tag0 + 3, Tag::Value::Create<bool>(true));
    pool->SetValue(Tag0 + 4, Tag::Value::CreateString("Pump", 16));
    // This is the largest unsigned 64-bit number. It is shown digit for digit only if the
    // conversion to text goes through neither a signed number nor a double.
    pool->SetValue(Tag0 + 5, Tag::Value::Create<uint64_t>(~uint64_t{0}));
    const struct
    {
        uint32_t index;
        const char* shown;
        const char* entered;
        const char* shownAfter;
    } cases[] = {
        {1, "1111", "2222", "2222"},
        {2, "-12", "-7", "-7"},
        {3, "1", "0", "0"},
        {4, "Pump", "Valve", "Valve"},
        {5, "18446744073709551615", "5", "5"},
    };
    // There is one button for each row, in row order, so a row's index is also the index of its
    // control in the container.
    std::vector<ItemRecord> items;
    for (const auto& c : cases)
        items.push_back(
            MakeItem(Type::ValueButton, 0, 0,
                     Join(BodyBuilder().U32(Tag0 + c.index).U16(65011).U16(0).U8(0).Zeros(3).Take(),
                          BodyBuilder().Text({}).Take())));
    ASSERT_TRUE(ReadItems(items));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        auto* button = dynamic_cast<Controls::ValueButton*>(container->registered.at(i).second);
        ASSERT_NE(button, nullptr) << c.shown;
        const auto shown = [&] {
            auto* text = dynamic_cast<Controls::TextElement*>(button->GetStateElement(0));
            return text != nullptr ? text->GetText() : "<no text element>";
        };
        EXPECT_EQ(shown(), c.shown);
        // What a keyboard enters goes through the same binding.
        EXPECT_TRUE(button->GetBinding()->SetFromText(c.entered)) << c.shown;
        // The text element gets its new content when the value change action runs, so the test
        // runs it after changing the value through the binding.
        button->RunValueChangeAction();
        EXPECT_EQ(shown(), c.shownAfter);
    }
}

TEST_F(ItemsTest, AScreenWithEveryItemTypeReadsAndDumpsBack)
{
    const ScreenDescription screen = EveryItemTypeScreen(Tag0);
    ASSERT_TRUE(ReadScreen(screen));
    EXPECT_EQ(Registered(), EveryItemTypeRecordCount());
    // A remaining count of 0 shows that the list used up all the records it had announced, the
    // nested ones included.
    EXPECT_EQ(list->GetRemainingCount(), 0);
    // The sub-screen's page and the group's child went into their containers.
    EXPECT_EQ(container->kit.GetNumberOfChildren(), EveryItemTypeRecordCount() - 2);
    // A type may occur in more than one record, so the set counts the different types, while the
    // count above is of records.
    std::set<uint16_t> types;
    for (const auto& [type, control] : container->registered)
        types.insert(type);
    EXPECT_EQ(types.size(), 33u);

    std::string error;
    ScreenDescription decoded;
    // The second half leaves the controls aside and sends the description through its bytes and
    // its JSON form. Comparing the final bytes with the first ones finds any field that decoding,
    // writing or parsing loses.
    const std::vector<uint8_t> bytes = EncodeScreen(screen);
    ASSERT_TRUE(DecodeScreen(bytes, decoded, error)) << error;
    std::stringstream json;
    WriteScreenJson(decoded, json);
    ScreenDescription parsed;
    ASSERT_TRUE(ParseScreenJson(json, parsed, error)) << error;
    EXPECT_EQ(EncodeScreen(parsed), bytes);
}

TEST_F(ItemsTest, CommandItemsRunTheirSpecialFunctionsAndFollowTheirValues)
{
    FakeControlServices services;
    auto* pool = Tag::ValueManager::Instance();
    // The bucket for the internal values has to exist before one of them can be set. It starts at
    // 0x1000000 and has room for 27 values, so 0x1000005 is its sixth. Its value is set before
    // reading, so the bound item finds it at once.
    pool->AddBucket(0x1000000, 27);
    pool->SetValue(0x1000005, Tag::Value::Create<int32_t>(1));
    environment.projectText = [](uint32_t id) { return "t" + std::to_string(id); };
    // With firstIsNumber 0 the operand 7 is also looked up as a project text and logged as "t7".
    // With 1 the text stays empty, which leaves the two spaces in a row in the expected log lines.
    const auto item = [](uint16_t function, uint8_t firstIsNumber) {
        BodyBuilder body;
        body.U16(function).U8(firstIsNumber).U8(1).U32(7).U32(9).U8(2).U8(0).Zeros(2);
        return MakeItem(Type::CommandItem, 0, 0, Join(body.Take(), Colours(2)), 1);
    };
    ASSERT_TRUE(ReadItems({item(55, 0), item(182, 1), item(2851, 1)}));
    auto* plain = dynamic_cast<Controls::Button*>(container->registered.at(0).second);
    auto* momentary = dynamic_cast<Controls::Button*>(container->registered.at(1).second);
    auto* bound = dynamic_cast<Controls::Button*>(container->registered.at(2).second);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(momentary, nullptr);
    ASSERT_NE(bound, nullptr);
    plain->RunAction(true);
    momentary->RunAction(false);
    momentary->RunAction(true);
    // Function 55 runs once, on release. Function 182 runs 181 twice, with 7 and 9 on press and
    // with the two operands swapped on release.
    EXPECT_EQ(services.log, (std::vector<std::string>{"sf 55 7 t7 9 1 65535", "sf 181 7  9 1 65535",
                                                      "sf 181 9  7 1 65535"}));
    // 2851 follows internal value 0x1000005: its content is the state.
    EXPECT_EQ(bound->GetCurrentState(), 1u);
}

TEST_F(ItemsTest, TransitionButtonsOnTheirOwnTargetShowPressedAndStayDisabled)
{
    const auto button = [](uint16_t target) {
        return MakeItem(
            Type::TransitionButton, 0, 0,
            Join(BodyBuilder().U16(target).U8(1).U8(5).U16(1).U16(2).U16(3).Zeros(2).Take(),
                 Colours(2)),
            1);
    };
    ASSERT_TRUE(ReadItems({button(1), button(4)}));
    Controls::ControlBase* here = container->registered.at(0).second;
    Controls::ControlBase* there = container->registered.at(1).second;
    // No click has run by this point, so the pressed state and the disabling come from building
    // the control. Both buttons have the same two states and differ only in their target.
    EXPECT_EQ(here->GetCurrentState(), 1u);
    EXPECT_TRUE(here->IsForcedDisabled());
    EXPECT_EQ(there->GetCurrentState(), 0u);
    EXPECT_FALSE(there->IsForcedDisabled());
}

TEST_F(ItemsTest, KeyboardCommandItemsShowUserFieldsOrRunTheirFunctions)
{
    FakeControlServices services;
    const auto key = [](uint16_t function) {
        BodyBuilder body;
        body.U16(function).U8(1).U8(1).U32(65200).U32(5).U8(1).U8(0).Zeros(2);
        return MakeItem(Type::CommandItem, 0, 0, Join(body.Take(), Colours(1)), 1);
    };
    // The final true selects the keyboard's table of functions. The four keys share the same
    // operands, so the differences between the controls below come from the function id alone.
    ASSERT_TRUE(ReadItems({key(1201), key(1178), key(1172), key(1156)}, true));
    // The result is null both for a control that is not a button and for a button without a
    // release action. The scroll list at index 2 is therefore checked by its type instead.
    const auto releaseOf = [&](size_t index) {
        auto* button = dynamic_cast<Controls::Button*>(container->registered.at(index).second);
        return button ? button->GetReleaseAction() : nullptr;
    };
    EXPECT_NE(dynamic_cast<Controls::UserFieldAction*>(releaseOf(0)), nullptr);
    // The login state's keyboards come with the user dialogs: no action yet.
    EXPECT_EQ(releaseOf(1), nullptr);
    // 1172 is the keyboard's scroll navigation list.
    EXPECT_NE(dynamic_cast<Controls::ScrollNavigationControl*>(container->registered.at(2).second),
              nullptr);
    // An id with no rule of its own in the checks above, 1156, becomes a special function that
    // keeps its own number.
    auto* function = dynamic_cast<Controls::SpecialFunctionAction*>(releaseOf(3));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetId(), 1156);
}

TEST_F(ItemsTest, TheTableRecordBuildsTheTableOnTheEnvironmentsParameterList)
{
    ParameterList parameters;
    // The ids are added out of order, so sorting has something to change. Each record keeps its id
    // at byte 48 and its group at byte 56, and group 4 is the one the table asks for.
    for (uint32_t id : {30u, 10u, 20u}) {
        uint8_t record[ParameterList::RecordSize] = {};
        record[0] = record[1] = 0xFF;
        std::memcpy(record + 48, &id, 4);
        record[56] = 4; // group 4
        parameters.AddEntry(record, nullptr);
    }
    // The parameter list has to be in the environment before reading, because the table sets up
    // its own list there while it is built.
    environment.parameters = &parameters;
    TextFormatFields format;
    ASSERT_TRUE(ReadItems({
        // Value column and sort by id; one group.
        MakeItem(Type::Table, 0, 0,
                 BodyBuilder()
                     .Zeros(14)
                     .U8(0x28)
                     .Zeros(33)
                     .U16(1)
                     .U16(4)
                     .Text(format)
                     .Text(format)
                     .Take()),
    }));
    const auto tables = container->OfType(Type::Table);
    ASSERT_EQ(tables.size(), 1u);
    auto* table = dynamic_cast<Controls::TableControl*>(tables[0]);
    ASSERT_NE(table, nullptr) << "a real table, no stand-in";
    EXPECT_FALSE(factory.inner.IsStandIn(Type::Table));
    const ParameterList::List* list = parameters.FindList(table->GetListId());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->flags, 0x28);
    ASSERT_EQ(list->items.size(), 3u);
    // The entry is the position at which the parameter was added. Id 10 was added second, so
    // sorting by id puts entry 1 first.
    EXPECT_EQ(list->items[0].entry, 1) << "sorted by id";
    EXPECT_EQ(list->useCount, 1);
    EXPECT_TRUE(table->HasValueChangeAction());
    // The id is copied out first because resetting the container destroys the table. The reset
    // comes before the end of the test, while the local parameter list still exists for the table
    // to give its list back to.
    const uint16_t listId = table->GetListId();
    container.reset();
    EXPECT_EQ(parameters.GetItemCount(listId), 0) << "the screen went with its last user";
}
