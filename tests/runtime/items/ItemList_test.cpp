// The item list: its head and displayable texts, the walk from record to record by the length
// word, the item-type switch, nested records of groups and sub-screen containers, and the
// damaged files that fail the list.
#include "ItemsFixture.h"

#include "support/SystemMessageRecorder.h"

#include <controls/ScreenItem.h>
#include <controls/Shapes.h>
#include <controls/SmallControls.h>
#include <controls/SubScreenContainer.h>
#include <controls/TextElement.h>
#include <controls/TextObject.h>

using namespace Halyard::Test;
using namespace MgfTools;
namespace Type = ScreenFile::Type;

namespace {

// The position x goes both into the record's head and into the first coordinate of the body.
ItemRecord Line(int16_t x = 0)
{
    return MakeItem(Type::Line, x, 0,
                    BodyBuilder().U16(1).Zeros(2).U32(1).I16(x).I16(0).I16(30).I16(9).Take());
}

ItemRecord Rectangle(int16_t x = 0)
{
    return MakeItem(Type::Rectangle, x, 0,
                    BodyBuilder().U16(1).Zeros(2).U32(1).U32(2).U8(0).Zeros(3).Take());
}

// Children are not stored inside the group's record. They follow it in the list, and the count
// decides how many of the next records the group takes.
ItemRecord Group(uint16_t children)
{
    return MakeItem(Type::Group, 0, 0, BodyBuilder().U32(7).U16(children).Zeros(2).Take());
}

uint32_t FirstRecordOffset(const std::vector<uint8_t>& bytes)
{
    const size_t at = ScreenFile::ListHead::FirstRecordOffset;
    // Reads four bytes with the lowest first. The top byte is widened to an unsigned type before
    // its shift, because a value of 0x80 or more shifted by 24 would not fit a signed int.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

} // namespace

TEST_F(ItemsTest, ListHeadPropertiesNameAndDisplayTextsReachTheContainer)
{
    ScreenDescription screen;
    screen.head.name = "Overview";
    screen.head.firstTimeout = 2;
    screen.head.secondTimeout = 3;
    screen.head.listWord = 0xA1B2C3D4;
    screen.head.listFlag = 0x03;
    screen.head.timeoutScreen = 12;
    screen.head.propertyWords = {1, 2, 3, 4};
    // The first text refers to two tags and the second to none, so the reader has to step over
    // entries of different length.
    screen.texts.push_back({50, {{Tag0, 0, 0}, {Tag0 + 1, 0, 0}}});
    screen.texts.push_back({51, {}});
    TagAt(0)->Set(int32_t{42});
    TagAt(1)->Set(int32_t{-7});
    // A placeholder's number is the position of the reference: <%0> takes the 42 of the first tag
    // and <%1> the -7 of the second, which gives "a 42 b -7".
    environment.displayText = [](uint32_t id) {
        return id == 50 ? std::string("a <%0> b <%1>") : std::string("plain");
    };
    ASSERT_TRUE(ReadScreen(screen));
    EXPECT_EQ(container->name, "Overview");
    EXPECT_EQ(container->firstTimeout, 2);
    EXPECT_EQ(container->secondTimeout, 3);
    EXPECT_EQ(container->listWord, 0xA1B2C3D4u);
    // The flag byte 0x03 reaches the container as a plain true.
    EXPECT_TRUE(container->listFlag);
    EXPECT_EQ(container->timeoutScreen, 12);
    EXPECT_EQ(container->propertyWords, (std::array<uint16_t, 4>{1, 2, 3, 4}));
    ASSERT_EQ(container->texts.size(), 2u);
    // The number passed along is the position in the table, 0 and 1, not the text numbers 50 and
    // 51.
    EXPECT_EQ(container->texts[0].first, 0u);
    EXPECT_EQ(container->texts[0].second.GetValues().size(), 2u);
    EXPECT_EQ(container->texts[0].second.GetText(), "a 42 b -7");
    EXPECT_EQ(container->texts[1].first, 1u);
    EXPECT_EQ(container->texts[1].second.GetText(), "plain");
}

TEST_F(ItemsTest, AListOfAnotherKindIsRefusedBeforeAnyRecord)
{
    SystemMessageRecorder messages;
    ScreenDescription screen;
    screen.head.kind = 33;
    screen.items = {Line()};
    // The second argument is the kind wanted. The list holds 33, so it is refused although its one
    // record is valid.
    EXPECT_FALSE(ReadScreen(screen, 34));
    EXPECT_EQ(Registered(), 0u);
    // The message says why the file was not taken: the kind found and the kind wanted.
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find(": list kind 33 found, kind 34 wanted"), std::string::npos)
        << messages.Texts()[0];
    // The same screen is taken once the kinds agree, which shows that the refusal came from the
    // kind alone; the message count stays at 1.
    EXPECT_TRUE(ReadScreen(screen, 33));
    EXPECT_EQ(Registered(), 1u);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(ItemsTest, RecordCountZeroReadsNothing)
{
    ScreenDescription screen;
    screen.items = {Line(), Line()};
    // Overrides the count in the head: two valid records are in the file, yet none may be read,
    // and that counts as success.
    screen.recordCount = 0;
    EXPECT_TRUE(ReadScreen(screen));
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(ItemsTest, TheNextRecordStartsWhereTheLengthWordPutsIt)
{
    // Bytes beyond what the line reader takes are skipped.
    ItemRecord padded = Line(1);
    padded.body.resize(padded.body.size() + 30, 0xEE);
    // A length word of 52 (the head alone): the line's body is read from the next record's
    // bytes, and the next record still starts right after the head.
    ItemRecord headOnly = Line(2);
    headOnly.body.clear();
    headOnly.lengthWords = 52;
    // The second line takes its body from the rectangle's bytes, so its coordinates mean nothing
    // and only type and order are checked. The rectangle is still read from its own start.
    ASSERT_TRUE(ReadItems({padded, headOnly, Rectangle(3), Line(4)}));
    ASSERT_EQ(Registered(), 4u);
    EXPECT_EQ(container->registered[1].first, Type::Line);
    EXPECT_EQ(container->registered[2].first, Type::Rectangle);
    EXPECT_EQ(container->registered[3].first, Type::Line);
    EXPECT_EQ(list->GetRemainingCount(), 0);
}

TEST_F(ItemsTest, UnknownTypesFailTheWholeList)
{
    for (uint16_t type : {0, 1, 9, 999, 1018, 1026, 1999, 2001, 65535}) {
        ItemRecord unknown = Line();
        unknown.head.itemType = type;
        // The unknown record stands between two good ones. One registered control means that the
        // first was kept and the third never reached.
        EXPECT_FALSE(ReadItems({Line(), unknown, Line()})) << type;
        EXPECT_EQ(Registered(), 1u) << type;
    }
}

TEST_F(ItemsTest, DamagedRecordsFailTheList)
{
    SystemMessageRecorder messages;
    // A valid screen is encoded once, and the length and cutting cases below start from copies of
    // it, so each damage is tested alone.
    const std::vector<uint8_t> good = EncodeScreen([] {
        ScreenDescription screen;
        screen.items = {Line(), Line()};
        return screen;
    }());
    const uint32_t first = FirstRecordOffset(good);
    // Overwrites the four bytes at the start of the first record, lowest byte first, and leaves
    // the rest of the file as it was.
    const auto lengthWord = [&](uint32_t words) {
        std::vector<uint8_t> bytes = good;
        for (size_t i = 0; i < 4; ++i)
            bytes[first + i] = static_cast<uint8_t>(words >> (8 * i));
        return bytes;
    };
    // The length 51 is one below the 52 that the test above accepts as a bare head, so it marks
    // the limit. The cuts end inside the last record, inside the first record's head and inside
    // the list head.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"length below the head's fields", lengthWord(51)},
        {"length zero", lengthWord(0)},
        {"length past the end", lengthWord(0x7FFFFFFF)},
        {"last record cut short", std::vector<uint8_t>(good.begin(), good.end() - 2)},
        {"head cut short", std::vector<uint8_t>(good.begin(), good.begin() + first + 50)},
        {"list head cut short", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ReadBytes(c.bytes)) << c.name;

    // A record count above what the file holds: the first missing record fails.
    ScreenDescription more;
    more.items = {Line()};
    more.recordCount = 3;
    EXPECT_FALSE(ReadScreen(more));
    // The record that is there stays registered although the list as a whole fails.
    EXPECT_EQ(Registered(), 1u);
}

TEST_F(ItemsTest, TextTablesAndNamesOutsideTheFileFailTheHead)
{
    ScreenDescription screen;
    screen.texts.push_back({1, {{Tag0, 0, 0}}});
    screen.head.name = "N";
    std::vector<uint8_t> bytes = EncodeScreen(screen);
    std::vector<uint8_t> countTooLarge = bytes;
    // One text is in the table; a count of 200 sends the reader beyond the end of the file.
    countTooLarge[ScreenFile::ListHead::TextCount] = 200;
    EXPECT_FALSE(ReadBytes(countTooLarge));
    std::vector<uint8_t> referencesTooMany = bytes;
    // The first text entry follows the list head directly, with its reference count four bytes in.
    // The one reference becomes 255, more than the file holds.
    referencesTooMany[ScreenFile::ListHead::Size + 4] = 255;
    EXPECT_FALSE(ReadBytes(referencesTooMany));
    std::vector<uint8_t> nameTooLong = bytes;
    // This is the second byte of the name's length; with the lowest byte first, 0x10 here adds
    // 4096 to it.
    nameTooLong[ScreenFile::ListHead::NameLength + 1] = 0x10;
    EXPECT_FALSE(ReadBytes(nameTooLong));
    // The unchanged bytes load, so each failure above comes from the one byte that was altered.
    EXPECT_TRUE(ReadBytes(bytes));
}

TEST_F(ItemsTest, BindingBlockCountsLimitTheConditionsUsed)
{
    ItemRecord line = Line();
    auto& block = line.head.control;
    // Tags 0 to 3 go to the rules and 4 to 7 to the visibility conditions, so an observed tag
    // shows which entry used it.
    for (size_t i = 0; i < 4; ++i) {
        block.ruleTags[i] = IdOf(static_cast<uint32_t>(i));
        block.visibilityTags[i] = IdOf(static_cast<uint32_t>(4 + i));
    }
    // With these counts the entries for tags 0, 1 and 4 are in use; the others are filled in but
    // must be ignored.
    block.ruleCount = 2;
    block.visibilityCount = 1;
    ItemRecord none = Line();
    // Names four rule tags but sets no count, so none may be used. Otherwise the observer count of
    // tag 0 below would be 2 instead of 1.
    none.head.control.ruleTags = {IdOf(0), IdOf(1), IdOf(2), IdOf(3)};
    ASSERT_TRUE(ReadItems({line, none}));
    EXPECT_EQ(container->registered[0].second->GetRuleCount(), 2u);
    EXPECT_EQ(container->registered[0].second->GetVisibilityCount(), 1u);
    EXPECT_EQ(container->registered[1].second->GetRuleCount(), 0u);
    // Exactly the tags of the used entries are observed.
    EXPECT_EQ(container->host.CountFor(TagAt(0)), 1u);
    EXPECT_EQ(container->host.CountFor(TagAt(1)), 1u);
    EXPECT_EQ(container->host.CountFor(TagAt(2)), 0u);
    EXPECT_EQ(container->host.CountFor(TagAt(4)), 1u);
    EXPECT_EQ(container->host.CountFor(TagAt(5)), 0u);
}

TEST_F(ItemsTest, TheSwitchHandsItemFlagTypeAndNumberToTheControl)
{
    ItemRecord flagged = Line();
    flagged.head.itemNumber = 4711;
    flagged.head.itemFlags = 0x01;
    ItemRecord plain = Rectangle();
    plain.head.itemNumber = 12;
    ASSERT_TRUE(ReadItems({flagged, plain}));
    // The kit's children are in record order, and ScreenItem::Of leads from the kit object back to
    // its item data.
    auto* first = Controls::ScreenItem::Of(container->kit.GetChild(0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetItemFlag());
    EXPECT_EQ(first->GetItemType(), Type::Line);
    EXPECT_EQ(first->GetItemNumber(), 4711u);
    auto* second = Controls::ScreenItem::Of(container->kit.GetChild(1));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->GetItemFlag());
    EXPECT_EQ(second->GetItemNumber(), 12u);
}

TEST_F(ItemsTest, AGroupConsumesItsChildrenIntoItsOwnKitObject)
{
    // The group takes the next three records. The last line stays outside, which leaves two
    // children at the top: the group and that line.
    ASSERT_TRUE(ReadItems({Group(3), Line(1), Line(2), Rectangle(3), Line(4)}));
    ASSERT_EQ(container->kit.GetNumberOfChildren(), 2u);
    auto* group = dynamic_cast<CGUICompositeObject*>(container->kit.GetChild(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNumberOfChildren(), 3u);
    // The children belong to the list's container all the same.
    EXPECT_EQ(Registered(), 5u);
    EXPECT_EQ(container->OfType(Type::Group).size(), 1u);
    // The remaining count covers nested records too: all five are used up, not just the two at the
    // top.
    EXPECT_EQ(list->GetRemainingCount(), 0);
}

TEST_F(ItemsTest, AFailedChildFailsTheListAndLandsNothingInTheParent)
{
    ItemRecord broken = Line();
    broken.head.itemType = 1018;
    EXPECT_FALSE(ReadItems({Group(2), Line(1), broken, Line(3)}));
    // The group joined its parent before its children were read and stays there after the failure,
    // holding just the first line. The record after the broken one is not read.
    ASSERT_EQ(container->kit.GetNumberOfChildren(), 1u);
    auto* group = dynamic_cast<CGUICompositeObject*>(container->kit.GetChild(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNumberOfChildren(), 1u);
}

TEST_F(ItemsTest, ASubScreenContainerReadsOneRecordPerPage)
{
    // The eighth byte of the body is the number of pages, here 2, so the container takes the next
    // two records and leaves the third line to the screen.
    ItemRecord pages = MakeItem(Type::SubScreen, 0, 0, BodyBuilder().Zeros(7).U8(2).Take());
    ASSERT_TRUE(ReadItems({pages, Line(1), Line(2), Line(3)}));
    auto* inner = dynamic_cast<Controls::SubScreenContainer*>(container->kit.GetChild(0));
    ASSERT_NE(inner, nullptr);
    size_t lines = 0;
    CGUICompositeObject* content = inner->GetContent();
    // Only lines are counted, so other children that the container's content may hold do not
    // affect the result.
    for (size_t i = 0; i < content->GetNumberOfChildren(); ++i)
        lines += dynamic_cast<Controls::LineShape*>(content->GetChild(i)) != nullptr ? 1 : 0;
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(container->kit.GetNumberOfChildren(), 2u);
}

TEST_F(ItemsTest, NestingDeeperThanTheLimitFailsTheList)
{
    std::vector<ItemRecord> items;
    // Each group holds one child, the next group, so the list goes one level deeper than allowed,
    // with the line innermost.
    for (unsigned i = 0; i < Items::ItemList::MaxNesting + 1; ++i)
        items.push_back(Group(1));
    items.push_back(Line());
    EXPECT_FALSE(ReadItems(items));
    // Without the outermost group the depth is exactly MaxNesting, which must still load. The two
    // reads together fix the limit from both sides.
    items.erase(items.begin());
    EXPECT_TRUE(ReadItems(items));
}

TEST_F(ItemsTest, ReadersThatRefuseARecordPostTheFileReadMessage)
{
    SystemMessageRecorder messages;
    // Both records have a known type but a body of zeros, so it is the reader of that type that
    // refuses them, not the type switch.
    ItemRecord gauge = MakeItem(Type::Gauge, 0, 0, BodyBuilder().Zeros(200).Take(), 3);
    EXPECT_FALSE(ReadItems({Line(), gauge, Line()}));
    EXPECT_EQ(Registered(), 1u);
    ItemRecord listBox = MakeItem(Type::ListBox, 0, 0, BodyBuilder().Zeros(20).Take(), 1);
    EXPECT_FALSE(ReadItems({listBox}));
    const auto texts = messages.Texts();
    // One message per refused list, two in all, and the list stops at the gauge as it does at an
    // unknown type.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("screen.mgf"), std::string::npos) << texts[0];
}

TEST_F(ItemsTest, KeyboardListsNeedAValueKind)
{
    SystemMessageRecorder messages;
    ScreenDescription keyboard;
    keyboard.items = {Line()};
    keyboard.head.kind = 1;
    // Any kind would do by the second argument; the third adds the keyboard rule, under which 1 is
    // refused and 2 is the lowest kind taken.
    EXPECT_FALSE(ReadScreen(keyboard, Items::ItemList::AnyKind, true));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find(": list kind 1 found, kind 2 or more wanted"),
              std::string::npos)
        << messages.Texts()[0];
    keyboard.head.kind = 2;
    EXPECT_TRUE(ReadScreen(keyboard, Items::ItemList::AnyKind, true));
    EXPECT_EQ(Registered(), 1u);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(ItemsTest, IncrementalLoadingReadsOneRecordPerCall)
{
    ScreenDescription screen;
    screen.items = {Line(1), Group(1), Line(2), Rectangle(3)};
    const std::string path = dir.File("incremental.mgf");
    std::string error;
    ASSERT_TRUE(WriteScreenFile(screen, path, error));
    // The reader is driven directly here, so the test makes its own container, which must exist
    // before the reader takes a reference to it.
    container = std::make_unique<FakeItemContainer>();
    Tiller::Utility::TextFile file;
    ASSERT_TRUE(file.Open(path, Tiller::Utility::TextFile::ModeRead));
    Items::ItemList reader(*container, factory, environment, "incremental.mgf");
    // Registered controls after each call: the line makes 1, the group and its child together 3,
    // the rectangle 4. The fourth call finds nothing left, adds nothing and still returns true.
    const std::vector<size_t> expected = {1, 3, 4, 4};
    for (size_t count : expected) {
        ASSERT_TRUE(reader.ReadNext(file));
        EXPECT_EQ(Registered(), count);
    }
    // The factory records each request it gets; one that comes from reading record by record asks
    // for the control to be prepared at once.
    EXPECT_TRUE(factory.seen.back().prepareNow);
}

// A text read record by record is laid out at once; read with its whole list, at its first
// drawing.
TEST_F(ItemsTest, IncrementallyReadTextsArePreparedAtOnce)
{
    TextFormatFields format;
    format.formatWord = 0;
    environment.projectText = [](uint32_t) { return "Pump"; };
    ScreenDescription screen;
    screen.items = {MakeItem(Type::Text, 0, 0, BodyBuilder().Text(format).Take())};
    const std::string path = dir.File("texts.mgf");
    std::string error;
    ASSERT_TRUE(WriteScreenFile(screen, path, error));
    // The same file is read both ways, each time into a new container, so the manner of reading is
    // the only difference.
    for (bool incremental : {true, false}) {
        SCOPED_TRACE(incremental);
        container = std::make_unique<FakeItemContainer>();
        Tiller::Utility::TextFile file;
        ASSERT_TRUE(file.Open(path, Tiller::Utility::TextFile::ModeRead));
        Items::ItemList reader(*container, factory, environment, "texts.mgf");
        if (incremental) {
            ASSERT_TRUE(reader.ReadNext(file));
            // The list has one record. The second call finds none left and must succeed without
            // registering anything more.
            ASSERT_TRUE(reader.ReadNext(file));
        } else {
            ASSERT_TRUE(reader.Read(file));
        }
        ASSERT_EQ(Registered(), 1u);
        auto* text = dynamic_cast<Controls::TextControl*>(container->registered.at(0).second);
        ASSERT_NE(text, nullptr);
        const Controls::TextObject* object = text->GetTextElement()->GetTextObject();
        // Read record by record, the text object must exist and be laid out. Read as a whole list,
        // either no object yet or one still marked for layout is accepted.
        EXPECT_EQ(object != nullptr && !object->IsMarkedForLayout(), incremental);
    }
}
