// The list box: item texts, the index and value tags, out-of-range indexes, and the drop-down
// box opening where it fits, closing from outside and refusing to open without room.
#include "ControlFixture.h"
#include "support/FakeListBoxServices.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/SystemMessageRecorder.h"

#include <controls/ListBox.h>

#include <kit/GUI.h>

using namespace Halyard::Test;
using Controls::ListBox;
using Controls::ListBoxRecord;

namespace {

class ListBoxTest : public ControlTest
{
protected:
    void TearDown() override
    {
        root.RemoveAllObjects();
        ControlTest::TearDown();
    }
    ListBox* Make(const std::vector<double>& items, int16_t x = 100, int16_t y = 100,
                  int16_t width = 100, int16_t height = 60)
    {
        const auto head = Controls::ItemHead::FromRect(x, y, x + width, y + height, 1, 0);
        auto* box = new ListBox(&root, &host, head, record, styles, services);
        for (double item : items)
            box->AddItem(item);
        box->Finish();
        return box;
    }
    static std::vector<std::string> Texts(const ListBox& box) { return box.GetList().GetTexts(); }

    ListBoxRecord record;
    Controls::ListBoxStyles styles;
    FakeListBoxServices services;
    ScopedRecordingGraphics graphics;
    CGUI root{0, 0, 800, 480};
};

TEST_F(ListBoxTest, ItemsShowAsProjectTextsOrNumbers)
{
    EXPECT_EQ(Texts(*Make({7, 12})), (std::vector<std::string>{"text 7", "text 12"}));
    record.flags = ListBoxRecord::Numeric;
    EXPECT_EQ(Texts(*Make({1.5, 2, -0.125})), (std::vector<std::string>{"1.5", "2", "-0.125"}));
}

TEST_F(ListBoxTest, SelectionGoesToTheIndexAndValueTags)
{
    record.flags = ListBoxRecord::Numeric;
    record.valueTag = static_cast<uint32_t>(IdOf(1));
    record.initialIndex = 2;
    ListBox* box = Make({10, 20, 30, 40});
    // Without an index tag the initial index is taken.
    EXPECT_EQ(box->GetList().GetLines().GetSelected(), 2);
    EXPECT_EQ(TagAt(1)->AsInt64(), 30);
    box->Previous();
    EXPECT_EQ(TagAt(1)->AsInt64(), 20);
    box->Last();
    EXPECT_EQ(TagAt(1)->AsInt64(), 40);
    box->SelectIndex(0);
    EXPECT_EQ(TagAt(1)->AsInt64(), 10);
}

TEST_F(ListBoxTest, IndexTagOutOfRangeLeavesTheSelection)
{
    SystemMessageRecorder messages;
    record.indexTag = static_cast<uint32_t>(IdOf(0));
    TagAt(0)->Set(int32_t{1});
    ListBox* box = Make({1, 2, 3});
    EXPECT_EQ(box->GetList().GetLines().GetSelected(), 1);

    Change(box->GetList(), 0, 2);
    EXPECT_EQ(box->GetList().GetLines().GetSelected(), 2);
    // A change is read whole: 65537 is out of range, not line 1.
    Change(box->GetList(), 0, 65537);
    Change(box->GetList(), 0, 3);
    box->SelectIndex(-1);
    EXPECT_EQ(box->GetList().GetLines().GetSelected(), 2);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>(3, "Selected index tag in listbox is out of range"));
    // The cursor moves write the index.
    box->First();
    EXPECT_EQ(TagAt(0)->AsInt64(), 0);
}

TEST_F(ListBoxTest, IndexTagChangeIsReadAsThirtyTwoBits)
{
    record.flags = ListBoxRecord::Numeric;
    record.indexTag = static_cast<uint32_t>(IdOf(0));
    std::vector<double> items(32770);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = static_cast<double>(i);
    ListBox* box = Make(items);
    Change(box->GetList(), 0, 32768);
    EXPECT_EQ(box->GetList().GetLines().GetSelected(), 32768);
    Change(box->GetList(), 0, 32769);
    EXPECT_EQ(box->GetList().GetLines().GetSelected(), 32769);
}

// Touches come through the kit's event dispatch, as the window delivers them: a tap on a line of
// a plain box selects it, a tap on a closed drop-down box opens it.
TEST_F(ListBoxTest, TouchesThroughTheEventDispatchReachTheBox)
{
    const auto tap = [&](float x, float y) {
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, x, y, GUIModifier::LeftButton, 0));
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, x, y, GUIModifier::LeftButton, 0));
    };
    record.indexTag = static_cast<uint32_t>(IdOf(0));
    record.rowHeight = 20;
    Make({1, 2, 3});
    tap(150, 100 + 2 * 20 + 10);
    EXPECT_EQ(TagAt(0)->AsInt64(), 2);
    tap(150, 100 + 20 + 10);
    EXPECT_EQ(TagAt(0)->AsInt64(), 1);

    root.RemoveAllObjects();
    record.flags = ListBoxRecord::DropDown;
    ListBox* box = Make({1, 2, 3}, 300, 100, 100, 24);
    ASSERT_FALSE(box->HasNoSpace());
    tap(350, 110);
    EXPECT_TRUE(box->IsOpen());
    // A tap outside closes it; the closed box opens again at the next tap on it.
    tap(700, 450);
    EXPECT_FALSE(box->IsOpen());
    tap(350, 110);
    EXPECT_TRUE(box->IsOpen());
}

TEST_F(ListBoxTest, DropDownOpensAboveNearTheBottomAndClosesFromOutside)
{
    record.flags = ListBoxRecord::DropDown | ListBoxRecord::Numeric;
    record.dropLines = 4;
    record.indexTag = static_cast<uint32_t>(IdOf(0));
    ListBox* box = Make({1, 2, 3, 4, 5, 6, 7, 8}, 100, 400, 100, 24);
    ASSERT_FALSE(box->HasNoSpace());
    // Four lines and two for the scroll buttons of 16 pixels do not fit the 56 pixels below.
    EXPECT_EQ(box->GetList().GetDropLines(), 6);
    EXPECT_TRUE(box->GetList().IsInvisible());

    box->SetOpen(true);
    EXPECT_TRUE(box->IsOpen());
    EXPECT_FALSE(box->GetList().IsInvisible());
    EXPECT_FALSE(box->GetClickCatcher()->IsInvisible());
    const CGUIRect rect = box->GetList().GetRelRect();
    EXPECT_EQ(rect.GetY2(), 400);
    EXPECT_EQ(rect.GetX1(), 100);

    box->GetClickCatcher()->DoClick(10, 10);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_TRUE(box->GetList().IsInvisible());
    EXPECT_TRUE(box->GetClickCatcher()->IsInvisible());
    EXPECT_EQ(TagAt(0)->AsInt64(), 0);

    // A click on the closed box opens it.
    box->DoClick(110, 410);
    EXPECT_TRUE(box->IsOpen());
}

TEST_F(ListBoxTest, DropDownWithoutRoomRefusesToOpen)
{
    SystemMessageRecorder messages;
    record.flags = ListBoxRecord::DropDown | ListBoxRecord::Numeric;
    record.dropLines = 3;
    // A box as large as the screen leaves no room below or above it.
    ListBox* box = Make({1, 2}, 0, 0, 800, 480);
    EXPECT_TRUE(box->HasNoSpace());
    box->SetOpen(true);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Not enough space to open dropdown listbox"}));
}

TEST_F(ListBoxTest, EmptyListsWriteNothingAndNeverOpen)
{
    SystemMessageRecorder messages;
    record.indexTag = static_cast<uint32_t>(IdOf(0));
    record.valueTag = static_cast<uint32_t>(IdOf(1));
    TagAt(1)->Set(int32_t{77});
    ListBox* plain = Make({});
    plain->Next();
    plain->Last();
    EXPECT_EQ(TagAt(1)->AsInt64(), 77);
    EXPECT_EQ(plain->GetList().SelectedText(), "");

    record.flags = ListBoxRecord::DropDown;
    ListBox* dropDown = Make({});
    EXPECT_TRUE(dropDown->HasNoSpace());
    dropDown->SetOpen(true);
    EXPECT_FALSE(dropDown->IsOpen());
    // The index tag (0) is out of range for both.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Selected index tag in listbox is out of range",
                                        "Selected index tag in listbox is out of range",
                                        "Not enough space to open dropdown listbox"}));
}

} // namespace
