// The parameter table over a parameter list: columns, multi-line rows, touch selection and the
// keyboard, and the deferred refresh after tag changes.
#include "ControlFixture.h"
#include "support/FakeControlServices.h"
#include "support/FakeRunnerGUI.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/ItemActions.h>
#include <controls/TableControl.h>

#include <services/DeferredCallQueue.h>

#include <kit/GUICommand.h>
#include <kit/GUICompositeObject.h>

#include <cstring>
#include <functional>

using namespace Halyard::Test;
using Controls::TableControl;

namespace {

// Text 14 pixels high; every text drawn is written down with its place.
class TextGraphics final : public RecordingGraphicsAdaptor
{
public:
    // Sizes that ignore the font make the expected positions plain sums: 'one' measures 21 x 14.
    void GetTextExtent(const std::string& text, float& width, float& height) override
    {
        width = 7.0f * static_cast<float>(text.size());
        height = 14;
    }
    // With no gap, the lines of a block stand exactly 14 pixels apart, as in the expected 65, 79
    // and 93 of the three-line row.
    int32_t GetLineGap() override { return 0; }
    void Text(float x, float y, const std::string& text) override
    {
        calls.push_back("Text " + Coords({x, y}) + " '" + text + "'");
    }
};

// One row of the list before AddEntries packs it into a record. 0xFFFFFFFF as a tag means the
// entry has none; 0xFFFF as the keyboard means that touching the row opens none.
struct EntrySpec
{
    uint32_t id;
    uint32_t description = 0xFFFF;
    uint16_t keyboard = 65001;
    uint32_t lockTag = 0xFFFFFFFF;
    uint32_t hideTag = 0xFFFFFFFF; // hides while the tag is 1
};

// The table owns its action, so the count is kept by reference in the fixture, where the tests can
// read it.
class CountingAction final : public Controls::ValueChangeActionAbs
{
public:
    explicit CountingAction(int& count) : m_Count(count) {}
    void Execute() override { ++m_Count; }

private:
    int& m_Count;
};

class TableTest : public ControlTest
{
protected:
    TableTest()
    {
        graphics = std::make_shared<TextGraphics>();
        Rnd::GraphicsFacade::Init(graphics);
        Tiller::Utility::DeferredCallQueue::HandlerTable handlers =
            Tiller::Utility::DeferredCallQueue::DefaultHandlers();
        // A refresh is queued under a handler number; this entry leads that number to the table's
        // static function, so that Dispatch can run it.
        handlers[TableControl::RefreshHandler] = &TableControl::RunDeferredRefresh;
        calls = std::make_unique<Tiller::Utility::DeferredCallQueue>([] { return true; }, handlers);
    }
    // The tables go before their tags.
    void TearDown() override
    {
        screen.RemoveAllObjects();
        ControlTest::TearDown();
    }
    ~TableTest() override { Rnd::GraphicsFacade::Exit(); }

    void AddEntries(const std::vector<EntrySpec>& specs)
    {
        for (const EntrySpec& e : specs) {
            uint8_t r[ParameterList::RecordSize] = {};
            // Writes the n low bytes of v, lowest first: put(0, 65002, 2) stores 0xEA at 0 and
            // 0xFD at 1.
            const auto put = [&](std::size_t at, uint32_t v, int n) {
                for (int i = 0; i < n; ++i)
                    r[at + i] = static_cast<uint8_t>(v >> (8 * i));
            };
            put(0, e.keyboard, 2);
            put(4, FirstTag, 4); // every value on tag 0
            put(8, e.lockTag, 4);
            put(24, e.hideTag, 4);
            r[40] = 0xC0;
            r[44] = e.lockTag != 0xFFFFFFFF ? 1 : 0;
            r[45] = e.hideTag != 0xFFFFFFFF ? 1 : 0;
            put(48, e.id, 4);
            put(52, e.description, 4);
            put(56, 1, 2);
            parameters.AddEntry(r, nullptr);
        }
    }
    // A table of id 7 at (10, 20), 200 x height, groups {1}, the selected id on tag 15.
    TableControl* MakeTable(uint8_t columns, float height = 100, uint8_t rowHeight = 0)
    {
        uint8_t body[Controls::TableRecord::Size] = {};
        body[4] = 1;
        // Nominal widths of columns 0 to 3. They add up to 186 of the table's 200 pixels, and the
        // last shown column takes what is left.
        const uint16_t widths[4] = {16, 30, 80, 60};
        std::memcpy(body + 6, widths, sizeof widths);
        body[14] = static_cast<uint8_t>(columns | 0x20);
        body[15] = 1;
        body[16] = rowHeight;
        // Three marks draw ids with three digits: 5 becomes '005'.
        std::memcpy(body + 20, "###", 3);
        const uint32_t selectedTag = FirstTag + 15;
        std::memcpy(body + 40, &selectedTag, 4);
        const uint32_t background = 0xFF202020;
        std::memcpy(body + 44, &background, 4);
        Controls::ItemHead head =
            Controls::ItemHead::FromRect(10, 20, 210, static_cast<int16_t>(20 + height), 0, 0);
        // The item number is also the number of the list in parameters, hence GetVisibleCount(7)
        // and FindList(7). Tables made here at the same time share that list.
        head.itemNumber = 7;
        std::array<Controls::TextFormatRecord, 2> styles{};
        styles[0].textColour = 0xFF000000;
        styles[0].background = 0xFFFFFFFF;
        styles[1].textColour = 0xFF808080;
        styles[1].background = 0;
        // tagIndex is handed over here, so a test that needs one sets it before calling MakeTable.
        Controls::TableEnvironment environment{&parameters, nullptr, calls.get(), {}, tagIndex};
        auto* table = new TableControl(&screen, &host, head, Controls::TableRecord::Parse(body),
                                       styles, {1}, environment);
        table->Attach();
        // Set after Attach, so nothing that Attach triggers is counted.
        table->SetValueChangeAction(std::make_unique<CountingAction>(actions));
        return table;
    }
    std::vector<std::string> Texts(TableControl& table)
    {
        // Matching looks through all recorded calls, so those of earlier draws have to go first.
        graphics->calls.clear();
        table.DoDraw();
        return graphics->Matching("Text");
    }
    // A click on line n of an unscrolled table.
    static void ClickLine(TableControl& table, int n)
    {
        const float y = table.GetAbsYPos() + table.GetBorderWidth() +
                        static_cast<float>(n * table.GetLines().GetRowHeight()) + 3;
        table.DoButtonDown(50, y);
        table.DoClick(50, y);
    }

    std::shared_ptr<TextGraphics> graphics;
    std::unique_ptr<Tiller::Utility::DeferredCallQueue> calls;
    FakeRunnerGUI runner;
    FakeControlServices services;
    ParameterList parameters;
    CGUICompositeObject screen{nullptr, CGUIRect(0, 0, 400, 300)};
    int actions = 0;
    // The project's tag index of an entry's value; none without it.
    std::function<uint16_t(const Tag::Value*)> tagIndex;
};

} // namespace

TEST_F(TableTest, ColumnsAndTheLastOneSpanningTheInnerWidth)
{
    AddEntries({{5}});
    struct Case
    {
        uint8_t columns;
        std::array<std::pair<float, float>, 4> ranges;
    };
    const Case cases[] = {
        {0x08, {{{0, 0}, {0, 0}, {0, 0}, {0, 200}}}},
        {0x05, {{{0, 16}, {0, 0}, {16, 200}, {0, 0}}}},
        {0x0F, {{{0, 16}, {16, 46}, {46, 126}, {126, 200}}}},
        {0x00, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    };
    for (const Case& c : cases) {
        TableControl* table = MakeTable(c.columns);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.ranges[k], table->GetColumn(k)) << int(c.columns) << " column " << k;
        // Deleted before the next case, so that each layout is checked with a single table on the
        // screen.
        delete table;
    }
    TableControl* table = MakeTable(0x00);
    EXPECT_TRUE(Texts(*table).empty()) << "no column: only backgrounds";
    EXPECT_FALSE(graphics->Matching("FilledRect").empty());
}

TEST_F(TableTest, DescriptionsWithTwoNewLinesMakeThreeLineRows)
{
    runner.texts = {{1, "one"}, {2, "top\nmiddle\nbottom"}};
    AddEntries({{5, 1}, {6, 2}});
    // The row height is left at 0, which makes the table work it out from its texts.
    TableControl* table = MakeTable(0x06);
    // Automatic: 14 + 2 a line; three lines: 14 x 3 + 2.
    EXPECT_EQ(16, table->GetAutomaticRowHeight());
    // The tallest description sets the height of every row: the one-line row 0 is 44 high too.
    EXPECT_EQ(44, table->GetLines().GetRowHeight());
    // Row 0 at y 20, row 1 at 64: text at the row's top + (44 - 14) / 2, the block of three
    // raised by one line.
    EXPECT_EQ((std::vector<std::string>{"Text 11,35 '005'", "Text 41,35 'one'", "Text 11,79 '006'",
                                        "Text 41,65 'top'", "Text 41,79 'middle'",
                                        "Text 41,93 'bottom'"}),
              Texts(*table));
}

TEST_F(TableTest, FirstTouchWritesTheIdSecondOpensTheKeyboardNeverOnALockedLine)
{
    // Three kinds of line: 0 with a keyboard, 1 with another keyboard and locked while tag 1 is 1,
    // 2 without a keyboard.
    AddEntries({{5}, {6, 0xFFFF, 65002, FirstTag + 1}, {7, 0xFFFF, 0xFFFF}});
    TableControl* table = MakeTable(0x02, 100, 20);
    EXPECT_EQ(5, TagAt(15)->AsInt32()) << "the first line is selected at once";
    services.log.clear();

    ClickLine(*table, 0);
    EXPECT_EQ((std::vector<std::string>{"keyboard 65001"}), services.log)
        << "the selected line touched again";
    services.log.clear();

    ClickLine(*table, 2);
    EXPECT_EQ(7, TagAt(15)->AsInt32());
    ClickLine(*table, 2);
    EXPECT_TRUE(services.log.empty()) << "no keyboard on the line";

    // The lock stops the keyboard but not the selection: the first click still writes id 6.
    TagAt(1)->Set(int32_t{1});
    ClickLine(*table, 1);
    EXPECT_EQ(6, TagAt(15)->AsInt32());
    ClickLine(*table, 1);
    EXPECT_TRUE(services.log.empty()) << "a locked line opens nothing";
    TagAt(1)->Set(int32_t{0});
    ClickLine(*table, 1);
    EXPECT_EQ((std::vector<std::string>{"keyboard 65002"}), services.log);

    // 3589 selects the last line, 3584 goes from there to the line above, and 3590 leaves the
    // selection where it is.
    table->Scroll(3589);
    EXPECT_EQ(7, TagAt(15)->AsInt32());
    table->Scroll(3584);
    EXPECT_EQ(6, TagAt(15)->AsInt32());
    table->Scroll(3590);
    EXPECT_EQ(1, table->GetLines().GetSelected());
}

// The help of the selected entry opens for its tag's index in the kit's command pass; an entry
// whose tag has no index, and an empty table, open none.
TEST_F(TableTest, HelpOpensForTheTagIndexOfTheSelectedEntry)
{
    CGUICommandHandler::Instance().Open();
    std::vector<const Tag::Value*> asked;
    uint16_t index = 12;
    // index is captured by reference, so the later change to 0xFFFF reaches the table that is
    // already built.
    tagIndex = [&](const Tag::Value* value) {
        asked.push_back(value);
        return index;
    };
    // Without entries there is no value to look up, so the index function is not even asked.
    MakeTable(0x02, 100, 20)->ShowHelp();
    CGUICommandHandler::Instance().Execute();
    EXPECT_TRUE(services.log.empty()) << "an empty table";
    EXPECT_TRUE(asked.empty());
    // Both tables use list 7; the empty one gives it up before the entries are added.
    screen.RemoveAllObjects();

    AddEntries({{5}, {6}});
    TableControl* table = MakeTable(0x02, 100, 20);
    ClickLine(*table, 1);
    services.log.clear();
    table->ShowHelp();
    EXPECT_TRUE(services.log.empty()) << "opened inside the call";
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ((std::vector<std::string>{"help 12 0"}), services.log);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(TagAt(0), asked[0]) << "the entry's value";

    services.log.clear();
    // 0xFFFF stands for no index. The lookup still succeeds as a call, but no help command may
    // come of it.
    index = 0xFFFF;
    table->ShowHelp();
    CGUICommandHandler::Instance().Execute();
    EXPECT_TRUE(services.log.empty()) << "a tag without index";
}

TEST_F(TableTest, SeveralTagChangesPostOneRefresh)
{
    AddEntries({{5}, {6}});
    TableControl* table = MakeTable(0x08, 100, 20);
    const int before = actions;
    Change(*table, 0, 3);
    // The first change has queued a refresh, and while it is pending this one adds no second call.
    Change(*table, 0, 4);
    EXPECT_TRUE(table->IsRefreshPending());
    EXPECT_EQ(before, actions);
    calls->Dispatch();
    EXPECT_FALSE(table->IsRefreshPending());
    EXPECT_EQ(before + 1, actions) << "one refresh for both changes";
    // The entries have their values on tag 0, so a change of tag 9 concerns no row.
    Change(*table, 9, 1);
    EXPECT_FALSE(table->IsRefreshPending()) << "a tag the list does not use";
}

TEST_F(TableTest, HideTagAboveTheShownLinesRefreshes)
{
    std::vector<EntrySpec> specs;
    // Only entry 0 has a hide tag. Five rows of 20 fit into 100 pixels, so with the last of 12
    // lines selected, entry 0 is out of view.
    for (uint32_t i = 0; i < 12; ++i)
        specs.push_back({i, 0xFFFF, 65001, 0xFFFFFFFF, i == 0 ? FirstTag + 2 : 0xFFFFFFFF});
    AddEntries(specs);
    TableControl* table = MakeTable(0x02, 100, 20);
    table->Scroll(3589);
    ASSERT_GT(table->GetLines().GetTop(), 0);
    Change(*table, 2, 1);
    EXPECT_TRUE(table->IsRefreshPending());
    calls->Dispatch();
    EXPECT_EQ(11, parameters.GetVisibleCount(7));
    EXPECT_EQ(10, table->GetLines().GetSelected());
    EXPECT_EQ(11, TagAt(15)->AsInt32()) << "the same entry stays selected";
}

TEST_F(TableTest, AShrunkListSelectsItsLastLine)
{
    // Entries 3 and 4 share one hide tag, so a single change takes away the last two lines at
    // once.
    AddEntries({{1},
                {2},
                {3, 0xFFFF, 65001, 0xFFFFFFFF, FirstTag + 3},
                {4, 0xFFFF, 65001, 0xFFFFFFFF, FirstTag + 3}});
    TableControl* table = MakeTable(0x02, 100, 20);
    table->Scroll(3589);
    EXPECT_EQ(3, table->GetLines().GetSelected());
    Change(*table, 3, 1);
    calls->Dispatch();
    EXPECT_EQ(2, parameters.GetVisibleCount(7));
    EXPECT_EQ(1, table->GetLines().GetSelected());
    EXPECT_EQ(2, TagAt(15)->AsInt32());

    // A table destroyed with a refresh pending leaves no call behind.
    Change(*table, 0, 5);
    ASSERT_TRUE(table->IsRefreshPending());
    delete table;
    calls->Dispatch();
    EXPECT_EQ(0, parameters.GetItemCount(7)) << "the last user clears the list";
}

TEST_F(TableTest, TwoTablesOfOneListKeepItUntilBothWent)
{
    AddEntries({{1}, {2}});
    TableControl* first = MakeTable(0x02);
    TableControl* second = MakeTable(0x02);
    // Each table counts as a user of list 7; the list is cleared when the count runs out, not when
    // the first table goes.
    EXPECT_EQ(2, parameters.FindList(7)->useCount);
    delete first;
    EXPECT_EQ(2, parameters.GetItemCount(7)) << "the second table still shows the list";
    EXPECT_EQ(2, second->GetLines().GetLineCount());
    delete second;
    EXPECT_EQ(0, parameters.GetItemCount(7));
}
