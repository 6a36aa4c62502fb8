// The list-box functions on a real list box, found through a finder the test controls, and the
// sub-screen functions without their container.
#include "ControlFixture.h"
#include "support/FakeControlFinder.h"
#include "support/FakeListBoxServices.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/SystemMessageRecorder.h"

#include <sf/ListFunctions.h>

#include <controls/ListBox.h>

#include <kit/GUI.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halyard::Test;
using SF::Caller;

namespace {

// Puts a real list box of eight items under number 3, so that the scroll functions work on real
// selection logic instead of on a recorder.
class ListFunctionsTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        record.flags = Controls::ListBoxRecord::Numeric;
        // The box writes the value of its selected item to tag 1, which lets a test check the
        // selection from outside the control.
        record.valueTag = static_cast<uint32_t>(IdOf(1));
        const auto head = Controls::ItemHead::FromRect(100, 100, 200, 160, 1, 0);
        box = new Controls::ListBox(&root, &host, head, record, styles, services);
        // Item n has the value 10 * n, so the tag can be compared with ten times the selected
        // index.
        for (int item = 0; item < 8; ++item) {
            box->AddItem(10.0 * item);
        }
        box->Finish();
        finder.listBoxes[3] = box;
    }
    void TearDown() override
    {
        // The box was created with the base fixture's host, so it has to go before that fixture is
        // torn down.
        root.RemoveAllObjects();
        ControlTest::TearDown();
    }

    // Parameter 1 names the list box, and parameter 2 is an index or a tag, depending on the id.
    bool Run(std::uint16_t id, std::uint32_t second, std::uint32_t number = 3)
    {
        SF::SpecialFunctions::Completion none;
        return SF::ListBoxScroll{&finder}(id, SF::Param::FromNumberAndText(number, ""),
                                          SF::Param::FromNumberAndText(second, ""), 0xFFFF,
                                          Caller::Screen, none);
    }
    int Selected() const { return box->GetList().GetLines().GetSelected(); }

    SystemMessageRecorder messages;
    Controls::ListBoxRecord record;
    Controls::ListBoxStyles styles;
    FakeListBoxServices services;
    ScopedRecordingGraphics graphics;
    CGUI root{0, 0, 800, 480};
    FakeControlFinder finder;
    Controls::ListBox* box = nullptr;
};

TEST_F(ListFunctionsTest, EachIdMovesTheSelection)
{
    struct Step
    {
        std::uint16_t id;
        std::uint32_t second;
        int selected;
    };
    // Tag 2 holds the index that id 5639 is to look up.
    TagAt(2)->Set(std::int32_t{5});
    // The steps build on each other, as the selection is not reset in between: last gives 7,
    // previous then 6, first 0 and next 1. 65537 is 0x10001, whose low 16 bits are 1.
    const Step steps[] = {
        {5633, 0, 7},                                   // last
        {5634, 0, 6},                                   // previous
        {5632, 0, 0},                                   // first
        {5635, 0, 1},                                   // next
        {5638, 65537, 1},                               // the low 16 bits of parameter 2
        {5638, 4, 4},                                   //
        {5639, static_cast<std::uint32_t>(IdOf(2)), 5}, // the index in a tag
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        EXPECT_TRUE(Run(step.id, step.second));
        EXPECT_EQ(step.selected, Selected());
        EXPECT_EQ(10 * step.selected, TagAt(1)->AsInt32()) << "the value tag follows";
    }
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(ListFunctionsTest, AMissingListBoxOrScreenGivesFalse)
{
    // No list box is registered under 9, and the message repeats that number in its text.
    EXPECT_FALSE(Run(5635, 0, 9));
    const std::vector<RaisedMessage> posted = messages.All();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(29, posted[0].number);
    EXPECT_EQ("Listbox Control not found! (9)", posted[0].text);

    // The list box exists, but the tag does not. This fails without a message, as the count below
    // stays at 1.
    EXPECT_FALSE(Run(5639, 999)) << "no tag";
    // List box 3 is still registered, so the missing front screen alone makes the call fail.
    finder.frontScreen = false;
    EXPECT_FALSE(Run(5635, 0));
    EXPECT_EQ(1u, messages.All().size()) << "no screen posts nothing";
    // None of the refused calls moved the selection from its start.
    EXPECT_EQ(0, Selected());
}

TEST_F(ListFunctionsTest, WithoutTheirContainerTheSubScreenFunctionsGiveFalse)
{
    SF::SpecialFunctions::Completion none;
    // Number 3 is a list box in the finder, which must not be taken for a sub-screen container.
    const SF::Param first = SF::Param::FromNumberAndText(3, "");
    EXPECT_FALSE(SF::NextSubScreen{&finder}(4608, first, {}, 0xFFFF, Caller::Screen, none));
    EXPECT_FALSE(SF::PrevSubScreen{&finder}(4609, first, {}, 0xFFFF, Caller::Screen, none));
    EXPECT_FALSE(SF::GotoSubScreen{&finder}(4610, first, {}, 0xFFFF, Caller::Screen, none));
    EXPECT_FALSE(SF::FirstSubScreen{&finder}(4611, first, {}, 0xFFFF, Caller::Screen, none));
    // A null finder has to end in false as well, not in a crash.
    EXPECT_FALSE(SF::LastSubScreen{nullptr}(4612, first, {}, 0xFFFF, Caller::Screen, none));
}

} // namespace
