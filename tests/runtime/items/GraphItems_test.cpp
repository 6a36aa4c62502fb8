// Trend graphs from screen files: the factory builds the graph (a stand-in without a graph
// runtime), and command buttons before or after it show its times or switch its autoscroll.
#include "ItemsFixture.h"

#include "support/FakeGraphHost.h"
#include "support/FakeGraphRuntime.h"
#include "support/FakeRunnerGUI.h"

#include <app/RuntimeImpl.h>
#include <items/GraphItems.h>
#include <trend/GraphMenu.h>

#include <controls/Button.h>
#include <graphs/GraphBlock.h>
#include <trend/GraphControl.h>

using namespace Halyard::Test;
using namespace MgfTools;
namespace Type = ScreenFile::Type;

namespace {

// Joins the graph's item number with the default target of the command buttons; a button finds its
// graph only if both are equal.
constexpr uint32_t GraphId = 42;

ItemRecord Graph()
{
    // All bytes start as zero at the full record size, so only the offsets written below differ
    // from an empty graph record.
    std::vector<uint8_t> record(Graphs::GraphItemRecord::Size, 0);
    record[0] = 9;    // no such block
    record[4] = 0x0C; // input and menu
    record[8] = 0x01; // a left value axis
    record[200] = 1;  // no ruler
    ItemRecord item = MakeItem(Type::TrendGraph, 10, 10, record);
    // MakeItem sets the left top corner at 10, 10; the right and bottom edges lie 300 and 200
    // beyond it.
    item.head.right = 310;
    item.head.bottom = 210;
    item.head.itemNumber = GraphId;
    return item;
}

// The target is a graph's item number by default, but a block number for function 3099. The
// parameter depends on the function as well: for 3072 it is the number of a text. The 2 in the
// body goes with the two colour entries added by the loop.
ItemRecord GraphButton(uint16_t function, uint32_t parameter, uint32_t target = GraphId)
{
    BodyBuilder body;
    body.U16(function).U8(1).U8(1).U32(target).U32(parameter).U8(2).U8(0).Zeros(2);
    for (int i = 0; i < 2; ++i)
        body.Colour({0xFF000000u, 0xFF000000u, 0});
    return MakeItem(Type::CommandItem, 0, 0, body.Take(), 1);
}

} // namespace

TEST_F(ItemsTest, GraphsStandInWithoutAGraphRuntime)
{
    // Emptied because the registry is static and a graph of an earlier test may have left its
    // number there.
    Graphs::GraphControl::ClearButtonRegistry();
    ASSERT_TRUE(ReadItems({Graph()}));
    ASSERT_EQ(container->OfType(Type::TrendGraph).size(), 1u);
    EXPECT_NE(Items::StandInSettings(container->OfType(Type::TrendGraph)[0]), nullptr);
}

TEST_F(ItemsTest, GraphsAreBuiltAndTheirCommandButtonsBoundOnEitherSide)
{
    FakeGraphRuntime runtime;
    // The time button below passes 700 as its parameter, so this text has to be present before the
    // items are read.
    runtime.texts[700] = "hh:mm:ss";
    Graphs::GraphControl::ClearButtonRegistry();
    // One button stands on each side of the graph: the first is read when no graph 42 exists yet,
    // the second when it is already registered.
    ASSERT_TRUE(ReadItems({GraphButton(3090, 0), Graph(), GraphButton(3072, 700)}));
    ASSERT_EQ(container->OfType(Type::TrendGraph).size(), 1u);
    auto* graph = dynamic_cast<Graphs::GraphControl*>(container->OfType(Type::TrendGraph)[0]);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetItemId(), GraphId);
    // A missing block is reported once and does not stop the graph, which is built and registered
    // all the same.
    EXPECT_EQ(runtime.errors, (std::vector<std::string>{"Graph block not found 9"}));
    EXPECT_EQ(Graphs::GraphControl::Find(GraphId), graph);

    auto buttons = container->OfType(Type::CommandItem);
    ASSERT_EQ(buttons.size(), 2u);
    auto* autoscroll = dynamic_cast<Controls::Button*>(buttons[0]);
    ASSERT_NE(autoscroll, nullptr);
    EXPECT_EQ(graph->GetAutoscrollValue()->AsUInt8(), 1);
    // Each run switches the value over, from 1 to 0 and back to 1. This button was read before the
    // graph, so it also proves that the waiting button was bound later.
    autoscroll->RunAction(true);
    EXPECT_EQ(graph->GetAutoscrollValue()->AsUInt8(), 0);
    autoscroll->RunAction(true);
    EXPECT_EQ(graph->GetAutoscrollValue()->AsUInt8(), 1);

    // A screen change empties the registries: a button then finds no graph.
    Graphs::GraphControl::ClearButtonRegistry();
    EXPECT_EQ(Graphs::GraphControl::Find(GraphId), nullptr);
    // The container belongs to the fixture and would outlive the runtime local to this test, so
    // the graph is destroyed here.
    container.reset();
}

// The autoscroll button shows whether the graph follows its newest samples; the start/stop
// button (3099) whether its graph block samples, and has no such look without the block.
TEST_F(ItemsTest, GraphButtonsShowTheAutoscrollAndTheBlockState)
{
    FakeGraphRuntime runtime;
    FakeGraphHost host;
    host.AddTag<float>(1, 0.0f);
    Graphs::GraphBlockDefinition definition;
    definition.id = 5;
    definition.samples = 10;
    definition.period = 1;
    definition.tags = {{1, 0xFFFFFFFF}};
    Graphs::GraphBlock block(host, definition, 0, false);
    // The runtime is given a pointer to a block local to this test. It has to be entered before
    // the read, where the button for block 5 looks it up.
    runtime.blocks[5] = &block;
    // Started before the items are read, because the button's state 1 is checked below without any
    // update in between.
    block.StartStop(true);
    Graphs::GraphControl::ClearButtonRegistry();
    // The three buttons come out in this order: autoscroll of graph 42, start/stop of block 5,
    // which runs, and start/stop of block 6, which the runtime does not have.
    ASSERT_TRUE(ReadItems({Graph(), GraphButton(3090, 0), GraphButton(3099, 0xFFFF, 5),
                           GraphButton(3099, 0xFFFF, 6)}));
    auto buttons = container->OfType(Type::CommandItem);
    ASSERT_EQ(buttons.size(), 3u);
    auto* graph = dynamic_cast<Graphs::GraphControl*>(container->OfType(Type::TrendGraph)[0]);
    ASSERT_NE(graph, nullptr);

    auto* autoscroll = dynamic_cast<Controls::Button*>(buttons[0]);
    ASSERT_NE(autoscroll, nullptr);
    EXPECT_EQ(autoscroll->GetCurrentState(), 1u);
    autoscroll->RunAction(true);
    EXPECT_EQ(graph->GetAutoscrollValue()->AsUInt8(), 0);
    EXPECT_EQ(autoscroll->GetCurrentState(), 0u);
    // Switched by the graph itself (the operator scrolled back), the button follows as well.
    graph->GetAutoscrollValue()->Set(true);
    // No button action ran this time, so the graph's own update has to carry the new value to the
    // button.
    graph->UpdateValueTexts();
    EXPECT_EQ(autoscroll->GetCurrentState(), 1u);

    EXPECT_EQ(buttons[1]->GetCurrentState(), 1u) << "the running block's button";
    EXPECT_EQ(buttons[2]->GetCurrentState(), 0u) << "a button without its block";
    // The address shows that the button is bound to the block's own state tag; the button without
    // a block has no binding at all.
    EXPECT_EQ(buttons[1]->GetBinding()->GetValue(), &block.RunningStateTag());
    EXPECT_EQ(buttons[2]->GetBinding(), nullptr);

    // The order matters: one button is bound to a tag inside the block, so registry and controls
    // go first and the block is stopped last.
    Graphs::GraphControl::ClearButtonRegistry();
    container.reset();
    block.StartStop(false);
}

TEST_F(ItemsTest, TheProgramsGraphMenuRowsUseTheProjectsListFont)
{
    RuntimeImpl runtime(false, false, false, false);
    // These two settings reappear below: 3 as the font number and 14 as the list font size.
    runtime.SetSystemMessageScreen(3);
    runtime.SetSystemMessageWord(14);
    FakeRunnerGUI runner;
    // Installs a graph runtime built on this test's local object, so it has to be taken out again
    // before the test ends.
    Items::InstallGraphRuntime(&runtime);
    Graphs::GraphControl::ClearButtonRegistry();
    ASSERT_TRUE(ReadItems({Graph()}));
    auto* graph = dynamic_cast<Graphs::GraphControl*>(container->OfType(Type::TrendGraph)[0]);
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(Graphs::GraphRuntimeAbs::Get(), nullptr);
    EXPECT_EQ(Graphs::GraphRuntimeAbs::Get()->GetListFontSize(), 14);

    struct Case
    {
        uint8_t style;
        uint8_t bold;
        uint8_t italic;
    };
    // Bit 0 of the flags is bold and bit 1 italic, so 0x03 must give both. All four combinations
    // are tried.
    for (const Case c : {Case{0x00, 0, 0}, Case{0x01, 1, 0}, Case{0x02, 0, 1}, Case{0x03, 1, 1}}) {
        runtime.SetSystemMessageFlags(c.style);
        // The menu is opened and closed once per style. A new menu asks for its font again, and so
        // picks up the flags just set.
        graph->ToggleMenu();
        Graphs::GraphMenu* menu = graph->GetMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(runner.fonts.empty());
        const FontSpec& spec = runner.fonts.back();
        EXPECT_EQ(spec.fontId, 3) << int(c.style);
        EXPECT_EQ(spec.size, menu->GetRowFontSize()) << int(c.style);
        EXPECT_EQ(spec.bold, c.bold) << int(c.style);
        EXPECT_EQ(spec.italic, c.italic) << int(c.style);
        ASSERT_FALSE(menu->GetRows().empty());
        // The fake numbers its fonts from 500 in the order they were asked for: with three fonts
        // recorded, the newest is 502.
        EXPECT_EQ(menu->GetRows()[0]->GetFont(),
                  static_cast<FontResource_t>(500 + runner.fonts.size() - 1))
            << "the row draws in the font the runner GUI gave";
        graph->ToggleMenu();
        ASSERT_EQ(graph->GetMenu(), nullptr);
    }
    // The graph goes first, then the installed runtime, both before the local RuntimeImpl leaves
    // its scope.
    container.reset();
    Items::InstallGraphRuntime(nullptr);
}
