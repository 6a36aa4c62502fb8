// The parameter-list functions on a real parameter table: scrolling selects the line under the
// cursor, and the sort functions reorder the table's list, the descending flag coming from the
// value argument.
#include "ControlFixture.h"
#include "support/FakeControlFinder.h"
#include "support/FakeControlServices.h"
#include "support/FakeRunnerGUI.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <sf/ParameterListFunctions.h>

#include <controls/TableControl.h>

#include <services/DeferredCallQueue.h>

#include <kit/GUICommand.h>
#include <kit/GUICompositeObject.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Halyard::Test;
using SF::Caller;

namespace {

constexpr std::uint16_t ListId = 7;

class ParameterListFunctionsTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        Rnd::GraphicsFacade::Init(std::make_shared<RecordingGraphicsAdaptor>());
        auto handlers = Tiller::Utility::DeferredCallQueue::DefaultHandlers();
        handlers[Controls::TableControl::RefreshHandler] =
            &Controls::TableControl::RunDeferredRefresh;
        calls = std::make_unique<Tiller::Utility::DeferredCallQueue>([] { return true; }, handlers);
        for (const std::uint32_t id : {5u, 3u, 9u, 1u}) {
            AddEntry(id);
        }
        table = MakeTable();
        finder.tables[ListId] = table;
    }
    void TearDown() override
    {
        screen.RemoveAllObjects();
        ControlTest::TearDown();
        Rnd::GraphicsFacade::Exit();
    }

    // A parameter of group 1 on tag 0, without description.
    void AddEntry(std::uint32_t id)
    {
        std::uint8_t r[ParameterList::RecordSize] = {};
        const auto put = [&](std::size_t at, std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) {
                r[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
            }
        };
        put(0, 65001, 2);
        put(4, FirstTag, 4);
        put(8, 0xFFFFFFFF, 4);
        put(24, 0xFFFFFFFF, 4);
        r[40] = 0xC0;
        put(48, id, 4);
        put(52, 0xFFFF, 4);
        put(56, 1, 2);
        parameters.AddEntry(r, nullptr);
    }
    // Table 7 of two lines sorted by id, the selected parameter's id on tag 15.
    Controls::TableControl* MakeTable()
    {
        std::uint8_t body[Controls::TableRecord::Size] = {};
        body[4] = 1;
        const std::uint16_t widths[4] = {16, 30, 80, 60};
        std::memcpy(body + 6, widths, sizeof widths);
        body[14] = 0x0F | 0x20;
        body[15] = 1;
        const std::uint32_t selectedTag = FirstTag + 15;
        std::memcpy(body + 40, &selectedTag, 4);
        Controls::ItemHead head = Controls::ItemHead::FromRect(10, 20, 210, 52, 0, 0);
        head.itemNumber = ListId;
        std::array<Controls::TextFormatRecord, 2> styles{};
        Controls::TableEnvironment environment{
            &parameters, nullptr, calls.get(), {}, [](const Tag::Value*) -> std::uint16_t {
                return 3;
            }};
        auto* table = new Controls::TableControl(
            &screen, &host, head, Controls::TableRecord::Parse(body), styles, {1}, environment);
        table->Attach();
        return table;
    }

    template <typename Function> bool Run(std::uint16_t id, std::uint16_t value, Caller caller)
    {
        SF::SpecialFunctions::Completion none;
        return Function{&finder}(id, SF::Param::FromValue(9, ListId), {}, value, caller, none);
    }
    std::uint32_t SelectedId() const { return TagAt(15)->AsUInt32(); }
    std::uint32_t FirstLineId()
    {
        int position = 0;
        ParameterList::Entry* entry = table->FindEntry(0, 0, &position);
        return entry != nullptr ? entry->parameterId : 0;
    }

    std::unique_ptr<Tiller::Utility::DeferredCallQueue> calls;
    FakeRunnerGUI runner;
    FakeControlServices services;
    ParameterList parameters;
    CGUICompositeObject screen{nullptr, CGUIRect(0, 0, 400, 300)};
    FakeControlFinder finder;
    Controls::TableControl* table = nullptr;
};

TEST_F(ParameterListFunctionsTest, ScrollingSelectsTheLineUnderTheCursor)
{
    struct Step
    {
        std::uint16_t id;
        std::uint32_t selected;
    };
    const Step steps[] = {{3589, 9}, {3584, 5}, {3588, 1}, {3585, 3}, {3587, 9}, {3586, 1}};
    for (const Step& step : steps) {
        EXPECT_TRUE((Run<SF::ParameterListScroll>(step.id, 0xFFFF, Caller::Screen))) << step.id;
        EXPECT_EQ(step.selected, SelectedId()) << step.id;
    }
    EXPECT_FALSE((Run<SF::ParameterListScroll>(3590, 0xFFFF, Caller::Screen))) << "another id";
    SF::SpecialFunctions::Completion none;
    EXPECT_FALSE(SF::ParameterListScroll{&finder}(3585, SF::Param::FromValue(9, 8), {}, 0xFFFF,
                                                  Caller::Screen, none))
        << "no table";
}

// 3590 asks the table on the front screen for the help of its selected entry; without the table
// it is done all the same.
TEST_F(ParameterListFunctionsTest, HelpGoesToTheTableAndSucceedsWithoutOne)
{
    CGUICommandHandler::Instance().Open();
    services.log.clear();
    EXPECT_TRUE((Run<SF::ParameterListHelp>(3590, 0xFFFF, Caller::Screen)));
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ((std::vector<std::string>{"help 3 0"}), services.log);

    services.log.clear();
    finder.tables.clear();
    EXPECT_TRUE((Run<SF::ParameterListHelp>(3590, 0xFFFF, Caller::Screen)));
    CGUICommandHandler::Instance().Execute();
    EXPECT_TRUE(services.log.empty());
}

TEST_F(ParameterListFunctionsTest, SortDescendTakesItsFlagFromTheValue)
{
    Tag::Value& descending = *parameters.GetSortDescendValue(ListId);
    ASSERT_EQ(1u, FirstLineId());
    EXPECT_TRUE((Run<SF::ParameterListSortDescend>(3593, 0xFFFF, Caller::Screen)));
    EXPECT_EQ(1, descending.AsInt32()) << "a button toggles";
    EXPECT_EQ(9u, FirstLineId());
    EXPECT_TRUE((Run<SF::ParameterListSortDescend>(3593, 1, Caller::Script)));
    EXPECT_EQ(1, descending.AsInt32()) << "a script's 1 keeps descending";
    EXPECT_EQ(9u, FirstLineId());
    EXPECT_TRUE((Run<SF::ParameterListSortDescend>(3593, 0, Caller::Script)));
    EXPECT_EQ(0, descending.AsInt32()) << "a script's 0 sorts ascending";
    EXPECT_EQ(1u, FirstLineId());
    EXPECT_TRUE((Run<SF::ParameterListSortDescend>(3593, 0, Caller::Script)));
    EXPECT_EQ(0, descending.AsInt32());
    EXPECT_TRUE((Run<SF::ParameterListSortDescend>(3593, 0xFFFF, Caller::Screen)));
    EXPECT_EQ(9u, FirstLineId());

    EXPECT_TRUE((Run<SF::ParameterListSortById>(3591, 0xFFFF, Caller::Screen)));
    EXPECT_TRUE((Run<SF::ParameterListSortByDescription>(3592, 0xFFFF, Caller::Screen)));
    EXPECT_EQ(1, parameters.GetSortByDescriptionValue(ListId)->AsInt32());
    EXPECT_EQ(0, parameters.GetSortByIdValue(ListId)->AsInt32());

    // Without the table nothing is sorted, and the call still succeeds.
    SF::SpecialFunctions::Completion none;
    EXPECT_TRUE(SF::ParameterListSortById{&finder}(3591, SF::Param::FromValue(9, 8), {}, 0xFFFF,
                                                   Caller::Screen, none));
    EXPECT_EQ(1, parameters.GetSortByDescriptionValue(ListId)->AsInt32());
}

} // namespace
