// The trend graph and archive functions on a real graph control and the graph blocks of a block
// manager read from definition records: zoom and scroll steps, autoscroll, the archive functions
// with and without their confirmation dialogs, and the functions that find nothing.
#include <sf/GraphFunctions.h>
#include <sf/TableBuilder.h>

#include <graphs/GraphBlock.h>
#include <graphs/GraphBlockManager.h>
#include <tags/StringValue.h>
#include <tags/ValueManager.h>
#include <trend/GraphAxis.h>
#include <trend/GraphControl.h>
#include <trend/GraphRuler.h>

#include <support/FakeControlServices.h>
#include <support/FakeFrontScreen.h>
#include <support/FakeGraphHost.h>
#include <support/FakeGraphRuntime.h>
#include <support/FakeSubscriptionHost.h>
#include <support/ManualClock.h>
#include <support/SystemMessageRecorder.h>

#include <kit/GUICommand.h>
#include <kit/GUICompositeObject.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <sstream>

using SF::Caller;
using SF::Param;

namespace {

constexpr std::uint16_t BlockId = 7;
constexpr std::uint32_t GraphId = 42;
constexpr std::uint32_t NameTag = 30;
constexpr std::uint16_t SaveDialog = 700;
constexpr std::uint16_t LoadDialog = 701;

// Writes the low byte first and overwrites in place, so the string must already reach offset + 1.
// The save dialog 700 is 0x02BC and is stored as BC 02.
void Put16(std::string& bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

// The same byte order for four bytes: byte i is the value shifted right by 8 * i, so 60 becomes 3C
// 00 00 00.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The block's definition record: archiving, one tag, the save and load dialogs given.
std::string Definition(std::uint16_t saveDialog)
{
    // The fixed part is 68 bytes, zero wherever nothing is set below. The 8-byte tag entry must
    // follow it directly, which makes a record of 76 bytes.
    std::string record(68, '\0');
    Put16(record, 0, BlockId);
    record[2] = 1;
    record[4] = 10; // samples
    record[8] = 1;  // period
    for (int b : {12, 13, 14, 15, 24, 25, 26, 27})
        record[b] = '\xFF';
    Put16(record, 40, 0xFFFF);
    Put16(record, 42, LoadDialog);
    Put16(record, 44, 0xFFFF);
    // 0xFFFF stands for no save dialog. The block then posts a save at once instead of opening a
    // keyboard first.
    Put16(record, 46, saveDialog);
    record[48] = 0x01;
    std::string entry(8, '\0');
    entry[0] = 1;
    return record + entry;
}

// A time graph on the block: input on, a left value axis 0..100, a minute wide, no ruler.
std::vector<std::uint8_t> GraphRecord(std::uint32_t block)
{
    std::vector<std::uint8_t> bytes(Graphs::GraphItemRecord::Size, 0);
    Put32(bytes, 0, block);
    bytes[4] = 0x08 | 0x04 | 0x10;
    bytes[8] = 0x01;
    bytes[10] = 1;
    Put32(bytes, 16, 60);
    Put32(bytes, 20, 0xFFFFFFFF);
    bytes[33] = 0x02 | 0x08;
    // The axis end is stored as the bit pattern of a float, not as an integer: 100.0f is
    // 0x42C80000, in the record 00 00 C8 42.
    Put32(bytes, 48, std::bit_cast<std::uint32_t>(100.0f));
    bytes[200] = Graphs::RulerSettings::None;
    return bytes;
}

std::vector<std::uint8_t> Curve()
{
    std::vector<std::uint8_t> bytes(Graphs::GraphItemRecord::LongCurveSize, 0);
    Put32(bytes, 0, 1);
    Put32(bytes, 20, 0xFF0000FFu);
    return bytes;
}

class GraphFunctionsTest : public ::testing::Test
{
protected:
    // The save dialog is a parameter because the block's definition is read here, before a test
    // body could change it. A derived fixture passes another number to get a different block.
    explicit GraphFunctionsTest(std::uint16_t saveDialog = SaveDialog)
        : m_Scoped(m_Clock), m_Root(nullptr, 0, 0, 1000, 800)
    {
        m_Clock.SetRealtimeNs(0);
        CGUICommandHandler::Instance().Open();
        Graphs::GraphControl::ClearButtonRegistry();
        m_Host.AddTag<float>(1, 10.0f);
        std::istringstream project(Definition(saveDialog));
        EXPECT_TRUE(m_Blocks.CreateFromProject(project, 0, 1));
        // The block must be known to the runtime before Make builds the graph below, since the
        // graph takes its data from the block with its number. A graph on a number not entered
        // here has no source.
        m_Runtime.blocks[BlockId] = m_Blocks.Find(BlockId);
        auto* pool = Tag::ValueManager::Instance();
        // The pool is shared by the whole process, so values left by earlier tests are removed
        // before the name tag is added.
        pool->ClearBuckets();
        pool->AddBucket(NameTag, 1);
        pool->SetValue(NameTag, Tag::Value::OwnedPtr(new Tag::StringValue("run7", 32)));
        m_Graph = Make(BlockId, GraphId);
        m_Front.graphs[GraphId] = m_Graph.get();
        // The answers to a confirmation dialog are functions of the registry too: 1166 is OK and
        // 1165 is Cancel. Both work on the registry that holds the open dialog request.
        m_Registry.Add(1166, SF::AnswerOK{&m_Registry, nullptr});
        m_Registry.Add(1165, SF::AnswerCancel{&m_Registry, nullptr});
        // The table gets the address of the registry's own dialog request. The copy kept in
        // m_Table and the copies registered below therefore share one request, and a dialog asked
        // for through Call can be seen in the registry.
        m_Table = [this] {
            SF::GraphBlockFunction block;
            block.blocks = &m_Blocks;
            block.dialogs = {{}, &m_Registry.GetDialogRequest()};
            return block;
        }();
        for (std::uint16_t id : {3084, 3085, 3091, 3092, 3093, 3094, 3096, 3098, 3099, 65280})
            m_Registry.Add(id, m_Table);
        // These functions look their graph up on the front screen by item id, while the group
        // above looks a block up in the block manager by block number.
        for (std::uint16_t id : {3078, 3079, 3086, 3087, 3090})
            m_Registry.Add(id, SF::GraphControlFunction{&m_Front});
        // What the graph itself reports (its time format) is not the functions' business.
        m_Mark = m_Messages.All().size();
    }
    // The front screen holds only a plain pointer to the graph, so it is cleared before the graph
    // is destroyed. Commands still queued run while the other members exist, because the command
    // handler outlives the fixture and would carry them into the next test.
    ~GraphFunctionsTest() override
    {
        m_Front.graphs.clear();
        m_Graph.reset();
        RunCommands();
        Graphs::GraphControl::ClearButtonRegistry();
        Tag::ValueManager::Instance()->ClearBuckets();
    }

    // The graph keeps pointers to m_Root and m_Subscriptions, so it must be destroyed before them.
    // The caller owns the result and enters it on the front screen itself if a function is to find
    // it.
    std::unique_ptr<Graphs::GraphControl> Make(std::uint32_t block, std::uint32_t itemId)
    {
        Graphs::GraphItemHead head;
        head.rect = CGUIRect(0, 0, 400, 300);
        head.itemId = itemId;
        return std::make_unique<Graphs::GraphControl>(
            &m_Root, &m_Subscriptions, head, GraphRecord(block),
            std::vector<std::vector<std::uint8_t>>{Curve()});
    }
    // The function's own result, as a button's call would see it.
    bool Call(std::uint16_t id, std::uint32_t first, std::uint32_t second = 0)
    {
        SF::SpecialFunctions::Completion none;
        const Param one = Param::FromNumberAndText(first, "");
        const Param two = Param::FromNumberAndText(second, "");
        // Numbers from 3084 up go to the block table, except 3086, 3087 and 3090, which belong to
        // the graph control like those below 3084. So the first parameter is a block number for
        // 3093 but a graph's item id for 3078.
        if (id >= 3084 && id != 3086 && id != 3087 && id != 3090)
            return m_Table(id, one, two, 0xFFFF, Caller::Screen, none);
        return SF::GraphControlFunction{&m_Front}(id, one, two, 0xFFFF, Caller::Screen, none);
    }
    // Goes through the registry by number, as the dialog answers 1165 and 1166 need it; Call
    // leaves the registry out and reaches the function object itself.
    bool Run(std::uint16_t id, std::uint32_t first, std::uint32_t second = 0)
    {
        return m_Registry.Execute(id, Param::FromNumberAndText(first, ""),
                                  Param::FromNumberAndText(second, ""), Caller::Screen, 0xFFFF);
    }
    // Runs until the handler reports nothing more to do, so commands queued by other commands run
    // as well. Dialogs and screens appear in the log of m_Controls only after this.
    static void RunCommands()
    {
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
    }
    Graphs::GraphBlock& Block() { return *m_Blocks.Find(BlockId); }
    // The visible time range of the graph, read anew at each call because zooming changes it.
    double Span() const { return m_Graph->GetXAxis()->GetEnd() - m_Graph->GetXAxis()->GetStart(); }
    // Only the messages after m_Mark, so those from building the graph are left out.
    std::vector<std::string> Texts() const
    {
        const std::vector<std::string> all = m_Messages.Texts();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_Mark), all.end()};
    }
    bool Logged(const std::string& entry) const
    {
        return std::find(m_Controls.log.begin(), m_Controls.log.end(), entry) !=
               m_Controls.log.end();
    }

    // The order of the members matters: m_Scoped is built on m_Clock, m_Blocks on m_Host, and
    // m_Graph points to m_Root and m_Subscriptions. Each comes after what it uses and is thus
    // destroyed before it.
    Halyard::Test::ManualClock m_Clock;
    Halyard::Test::ScopedClock m_Scoped;
    Halyard::Test::SystemMessageRecorder m_Messages;
    Halyard::Test::FakeControlServices m_Controls;
    Halyard::Test::FakeGraphRuntime m_Runtime;
    Halyard::Test::FakeGraphHost m_Host;
    Halyard::Test::FakeSubscriptionHost m_Subscriptions;
    Halyard::Test::FakeFrontScreen m_Front;
    Graphs::GraphBlockManager m_Blocks{m_Host, false};
    CGUICompositeObject m_Root;
    std::unique_ptr<Graphs::GraphControl> m_Graph;
    SF::SpecialFunctions m_Registry{nullptr};
    SF::GraphBlockFunction m_Table;
    std::size_t m_Mark = 0;
};

TEST_F(GraphFunctionsTest, ZoomFactorsComeFromTheLowByteOfParameterTwo)
{
    struct Case
    {
        std::uint16_t id;
        std::uint32_t factor;
        // Expected new range divided by the old one: zooming in by 2 halves it, zooming out by 4
        // makes it four times as wide.
        double ratio;
    };
    // ZoomIn 2 passes 0.5, ZoomOut 2 passes 2; 258 acts as 2.
    for (const Case c :
         {Case{3086, 2, 0.5}, Case{3087, 2, 2.0}, Case{3086, 258, 0.5}, Case{3087, 4, 4.0}}) {
        // The cases run on the same graph without a reset, so each is measured against the range
        // the case before it left.
        const double before = Span();
        EXPECT_TRUE(Call(c.id, GraphId, c.factor));
        EXPECT_NEAR(Span(), before * c.ratio, before * 1e-6) << c.id << " " << c.factor;
    }
    const double before = Span();
    // 256 is 0x100 and its low byte is 0, so it is refused just like a plain 0. Neither may change
    // the range.
    for (const std::uint32_t zero : {0u, 256u}) {
        EXPECT_FALSE(Call(3086, GraphId, zero));
        EXPECT_FALSE(Call(3087, GraphId, zero));
    }
    EXPECT_EQ(Span(), before);
    // One message for each refused call: two factors times two functions.
    EXPECT_EQ(std::vector<std::string>(4, "Invalid zoomFactor"), Texts());
}

TEST_F(GraphFunctionsTest, ScrollStepsAreATenthOfTheVisibleRangeForTen)
{
    struct Case
    {
        std::uint16_t id;
        std::uint32_t step;
        // Shift of the axis start as a share of the visible range, step / 100 and negative to the
        // left: 25 gives 0.25. A step of 0 moves nothing but still succeeds, unlike a zoom factor
        // of 0.
        double fraction;
    };
    // ScrollLeft 10 passes -0.1; 266 acts like 10.
    for (const Case c :
         {Case{3078, 10, -0.1}, Case{3078, 266, -0.1}, Case{3079, 25, 0.25}, Case{3079, 0, 0.0}}) {
        const double span = Span();
        const double start = m_Graph->GetXAxis()->GetStart();
        EXPECT_TRUE(Call(c.id, GraphId, c.step));
        EXPECT_NEAR(m_Graph->GetXAxis()->GetStart() - start, span * c.fraction, span * 1e-6)
            << c.id << " " << c.step;
        // Scrolling moves both ends alike, so the width must stay the same.
        EXPECT_NEAR(Span(), span, span * 1e-9);
    }
}

TEST_F(GraphFunctionsTest, StartStopAutoscrollTwiceComesBack)
{
    // The starting state is read rather than assumed; the test needs only that one call flips it
    // and a second flips it back.
    const bool first = m_Graph->GetAutoscrollValue()->AsBool();
    EXPECT_TRUE(Call(3090, GraphId));
    EXPECT_NE(first, m_Graph->GetAutoscrollValue()->AsBool());
    EXPECT_TRUE(Call(3090, GraphId));
    EXPECT_EQ(first, m_Graph->GetAutoscrollValue()->AsBool());
}

TEST_F(GraphFunctionsTest, GraphFunctionsFindNothingWithoutAShownGraphWithASource)
{
    // Block 99 was never entered in the runtime, so this graph is on the front screen but has no
    // data source.
    auto sourceless = Make(99, 43);
    m_Front.graphs[43] = sourceless.get();
    for (const std::uint16_t id :
         {3075, 3076, 3078, 3079, 3080, 3081, 3082, 3083, 3086, 3087, 3088, 3089, 3090, 3100}) {
        EXPECT_FALSE(Call(id, 41, 2)) << "no such graph " << id;
        EXPECT_FALSE(Call(id, 43, 2)) << "no data source " << id;
    }
    // The graph with a source is still entered, but it is not found while the front screen is not
    // shown.
    m_Front.shown = false;
    EXPECT_FALSE(Call(3090, GraphId));
    // The map must not keep the address of a graph that dies with this test body.
    m_Front.graphs.erase(43);
}

TEST_F(GraphFunctionsTest, SaveArchiveFileAsksFirstAndPostsTheJobOnOk)
{
    // The first call only notes the action as pending and queues the dialog; the job itself is not
    // requested yet.
    EXPECT_TRUE(Run(3093, BlockId));
    RunCommands();
    EXPECT_TRUE(Logged("keyboard 700"));
    EXPECT_EQ(Graphs::ArchiveAction::SaveFile, Block().PendingArchiveAction());
    EXPECT_FALSE(Block().IsArchiveActionRequested());

    // OK turns the pending action into a request. The count of one below shows that confirming
    // does not open the dialog a second time.
    EXPECT_TRUE(Run(1166, 0));
    EXPECT_TRUE(Block().IsArchiveActionRequested());
    RunCommands();
    EXPECT_EQ(1, std::count(m_Controls.log.begin(), m_Controls.log.end(), "keyboard 700"));
}

TEST_F(GraphFunctionsTest, CancellingTheSaveDialogPostsNothing)
{
    EXPECT_TRUE(Run(3093, BlockId));
    // Cancel comes before the queued commands have run: it acts on the registry's dialog request,
    // not on a keyboard already open.
    EXPECT_TRUE(Run(1165, 0));
    EXPECT_FALSE(Block().IsArchiveActionRequested());
}

// The same set-up on a block whose definition names no save dialog.
class GraphFunctionsWithoutDialogTest : public GraphFunctionsTest
{
protected:
    GraphFunctionsWithoutDialogTest() : GraphFunctionsTest(0xFFFF) {}
};

TEST_F(GraphFunctionsWithoutDialogTest, SaveArchiveFilePostsAtOnce)
{
    EXPECT_TRUE(Call(3093, BlockId));
    EXPECT_TRUE(Block().IsArchiveActionRequested());
    RunCommands();
    // 65535 is 0xFFFF, which must not be taken for the number of a dialog to open.
    EXPECT_FALSE(Logged("keyboard 65535"));
}

TEST_F(GraphFunctionsTest, ConfirmGraphActionAsksOnlyForLoadSaveAsAndDelete)
{
    // A view posts the job at once, although the block has a load dialog.
    EXPECT_TRUE(Call(65280, BlockId, Graphs::ArchiveAction::ViewFile));
    EXPECT_TRUE(Block().IsArchiveActionRequested());

    // 65280 is called directly here, so the action that a load function would have left pending is
    // set by hand. The load then waits for its dialog, and no job is requested.
    Block().SetPendingArchiveAction(Graphs::ArchiveAction::LoadFile);
    EXPECT_TRUE(Call(65280, BlockId, Graphs::ArchiveAction::LoadFile));
    EXPECT_FALSE(Block().IsArchiveActionRequested());
    RunCommands();
    EXPECT_TRUE(Logged("keyboard 701"));
    // 0xFF00 is 65280: the dialog request names the confirming function itself, and the registry
    // sees it although Call went around the registry.
    EXPECT_EQ(0xFF00, m_Registry.GetDialogRequest().function);
    // The PLC may not answer the graph's confirmation.
    EXPECT_FALSE(
        m_Registry.ExecuteFromPlc(65280, Param::FromNumberAndText(BlockId, ""), {}, 0, {}));
    EXPECT_FALSE(Call(65280, 99, Graphs::ArchiveAction::ViewFile));
}

TEST_F(GraphFunctionsTest, ArchiveFunctionsPrepareTheFileNameAndThePendingAction)
{
    // The selection of the block's archives opens behind the busy screen.
    EXPECT_TRUE(Call(3096, BlockId));
    EXPECT_EQ(Graphs::ArchiveAction::ViewFile, Block().PendingArchiveAction());
    RunCommands();
    EXPECT_TRUE(Logged("acquire 5"));
    EXPECT_TRUE(Logged("selection 65115 1 0 0"));

    // The variants write the text of the string tag of parameter 2 into the block's file name,
    // which the block answers with its confirmation of the pending action.
    EXPECT_TRUE(Call(3094, BlockId, NameTag));
    EXPECT_EQ(Graphs::ArchiveAction::LoadFileVar, Block().PendingArchiveAction());
    // The block's answer to the new file name comes through the host's queue, so no confirmation
    // is there before the queue has run. It carries the block number and the function, here 7 and
    // 3094.
    m_Host.queue.Run();
    using Confirmation = std::pair<std::uint16_t, std::uint16_t>;
    EXPECT_EQ((std::vector<Confirmation>{{BlockId, 3094}}), m_Host.confirmations);
    // Tag 12345 is not in the pool. The call still succeeds and sets the pending action, but no
    // name is written, so the count of confirmations stays at one.
    EXPECT_TRUE(Call(3097, BlockId, 12345));
    EXPECT_EQ(Graphs::ArchiveAction::ViewFileVar, Block().PendingArchiveAction());
    m_Host.queue.Run();
    EXPECT_EQ(1u, m_Host.confirmations.size()) << "no tag, no name";

    // Save as opens the text keyboard on an emptied name.
    EXPECT_TRUE(Call(3085, BlockId));
    EXPECT_EQ(Graphs::ArchiveAction::SaveFileAs, Block().PendingArchiveAction());
    RunCommands();
    EXPECT_TRUE(Logged("keyboard 65200"));
}

TEST_F(GraphFunctionsTest, BlockFunctionsWithoutABlock)
{
    // These fail without a message on an unknown block; only the two functions that clear a
    // buffer, called next, report it.
    for (const std::uint16_t id : {3084, 3085, 3091, 3093, 3094, 3096, 3099, 65280})
        EXPECT_FALSE(Call(id, 99)) << id;
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(Call(3092, 99));
    EXPECT_FALSE(Call(3098, 99));
    EXPECT_EQ((std::vector<std::string>{"Could not clear buffer: GraphBlock not found",
                                        "Could not clear view buffer: GraphBlock not found"}),
              Texts());
    // 3099 is a toggle: the first call starts the block and the second stops it.
    EXPECT_TRUE(Call(3099, BlockId));
    EXPECT_TRUE(Block().IsRunning());
    EXPECT_TRUE(Call(3099, BlockId));
    EXPECT_FALSE(Block().IsRunning());
}

} // namespace
