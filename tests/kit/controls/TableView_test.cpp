// The table view and its model: cell layout with hidden rows, row height and scrolling, cell
// objects placed and hidden, marks, grid and texts as drawn, model changes and lifetimes.
#include "KitHarness.h"

#include <kit/GUITableView.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace KitTest;

namespace {

// Makes one kit object per cell, child of `owner` (not of the table), and owns it, the way a
// cell with a button does; counts what it made and deleted.
struct Counts
{
    int items = 0;
    int objects = 0;
    // Counts just the objects that ~ObjectItem deletes itself.
    int objectsDeleted = 0;
};

// The object belongs to two sides: it is a child of m_Owner, and the item deletes it. A handle is
// therefore kept instead of a bare pointer.
class ObjectItem : public CGUIViewItem
{
public:
    ObjectItem(CGUITableView& view, uint32_t column, uint32_t row, CGUICompositeObject* owner,
               Counts& counts)
        : CGUIViewItem(view, column, row), m_Owner(owner), m_Counts(counts)
    {
        ++m_Counts.items;
    }
    ~ObjectItem() override
    {
        // The object may have gone with its parent already; the handle then gives null and nothing
        // is deleted or counted twice.
        if (CGUIObject* object = m_Object.Get()) {
            delete object;
            ++m_Counts.objectsDeleted;
        }
    }
    // Null until MakeObject has run, which is how the tests tell a cell that was never shown.
    CGUIObject* GetObject() override { return m_Object.Get(); }
    CGUIObject* MakeObject() override
    {
        ++m_Counts.objects;
        // Made at 0, 0 with the size of its cell; the tests then expect the table to move it into
        // place.
        auto* object = new CGUIObject(m_Owner, 0, 0, GetTableView().GetColumnWidth(GetColumn()),
                                      GetTableView().GetRowHeight());
        m_Object = object->GetHandle();
        return object;
    }

private:
    CGUICompositeObject* m_Owner;
    Counts& m_Counts;
    CGUIObjectHandle m_Object;
};

// Makes the item only. The object follows when the table asks for it through MakeObject, which is
// why items and objects are counted apart.
struct ObjectGenerator : CGUIViewItemGenerator
{
    ObjectGenerator(CGUICompositeObject* owner, Counts& counts) : owner(owner), counts(counts) {}
    std::unique_ptr<CGUIViewItem> CreateViewItem(CGUITableView& view, uint32_t column,
                                                 uint32_t row) override
    {
        return std::make_unique<ObjectItem>(view, column, row, owner, counts);
    }
    CGUICompositeObject* owner;
    Counts& counts;
};

// Leaves the work to the text generator and adds to the caller's counter, so a test can see how
// many items a redraw really needed.
struct CountingTextGenerator : CGUITextViewGenerator
{
    explicit CountingTextGenerator(int& made) : made(made) {}
    std::unique_ptr<CGUIViewItem> CreateViewItem(CGUITableView& view, uint32_t column,
                                                 uint32_t row) override
    {
        ++made;
        return CGUITextViewGenerator::CreateViewItem(view, column, row);
    }
    int& made;
};

// A 300 x 100 table at (10, 20) inside a window at (0, 0): columns 200 and 100, rows of 30, so
// three rows fit wholly and a fourth peeks in.
class Table : public ::testing::Test
{
protected:
    Table()
    {
        table->SetColumnWidth(0, 200);
        table->SetColumnWidth(1, 100);
        table->SetRowHeight(30);
        // The objects become children of the window, not of the table, so the table has to convert
        // its own coordinates into those of another parent.
        table->SetColumnGenerator(1, std::make_shared<ObjectGenerator>(window, counts));
    }
    void AddRows(int n)
    {
        for (int i = 0; i < n; ++i) {
            const uint32_t row = model.AddRow();
            // The text carries the number the row had when it was added; it does not follow later
            // moves.
            model.SetItemText(row, 0, "row " + std::to_string(row));
        }
    }
    // Gives null both for a cell without an item and for an item that has made no object yet.
    CGUIObject* CellObject(uint32_t row)
    {
        CGUIViewItem* item = table->GetViewItem(row, 1);
        return item ? item->GetObject() : nullptr;
    }

    Harness h;
    Counts counts;
    // Has to stay below counts: members go in reverse order, and when the model goes, the view
    // drops its items, whose destructors still write to counts.
    CGUITableModel model{{"Message", "Confirm"}};
    CGUICompositeObject* window = new CGUICompositeObject(&h.root, 0, 0, 400, 300);
    CGUITableView* table = new CGUITableView(window, 10, 20, 300, 100, &model);
};

// Hidden rows take no height: with 1 and 2 gone, row 3 is the second one and starts at 20 + 30 =
// 50. The rectangles are not cut to the table, so row 5 reaches 140 although the table ends at
// 120.
TEST_F(Table, CellsStackWithoutTheHiddenRows)
{
    AddRows(6);
    table->HideRows(1, 2);
    const struct
    {
        uint32_t row, column;
        CGUIRect rect; // absolute; invalid: no cell
    } cases[] = {{0, 0, CGUIRect(10, 20, 210, 50)},
                 {0, 1, CGUIRect(210, 20, 310, 50)},
                 {1, 0, CGUIRect()},
                 {2, 1, CGUIRect()},
                 {3, 0, CGUIRect(10, 50, 210, 80)},
                 {5, 1, CGUIRect(210, 110, 310, 140)},
                 {6, 0, CGUIRect()},
                 {0, 2, CGUIRect()}};
    for (const auto& c : cases)
        EXPECT_EQ(table->GetCellRect(c.row, c.column), c.rect) << c.row << "/" << c.column;
    EXPECT_EQ(table->GetNumberOfVisibleRows(), 4u);
    EXPECT_EQ(table->GetRowAt(25), 0);
    // GetRowAt takes an absolute y: 55 is 35 pixels into the table, in the second visible row,
    // which is row 3. The 5 further down lies above the table and gives -1.
    EXPECT_EQ(table->GetRowAt(55), 3);
    EXPECT_EQ(table->GetRowAt(115), 5);
    EXPECT_EQ(table->GetRowAt(5), -1);
    // The end lies past the last row and is cut to it. With all rows back, row 2 starts at 20 + 60
    // = 80.
    table->ShowRows(0, 99);
    EXPECT_EQ(table->GetCellRect(2, 0), CGUIRect(10, 80, 210, 110));
}

TEST_F(Table, CellObjectsSitOnTheirCellsAndHideWithTheirRows)
{
    AddRows(6);
    // Moves the table to 15, 27 after it was set up, so positions worked out earlier would now be
    // wrong.
    window->SetRelPos(5, 7); // objects are placed in their own parent's coordinates
    table->HideRows(1, 1);
    h.root.Redraw();
    ASSERT_NE(CellObject(0), nullptr);
    EXPECT_EQ(CellObject(0)->GetAbsRect(), table->GetCellRect(0, 1));
    EXPECT_EQ(CellObject(2)->GetAbsRect(), table->GetCellRect(2, 1));
    EXPECT_FALSE(CellObject(3)->IsInvisible());
    EXPECT_EQ(CellObject(1), nullptr); // hidden before it was ever shown: never made
    EXPECT_EQ(CellObject(4), nullptr); // only partly in view: not made
    // Hiding a shown row hides its object; the rows below move up.
    table->HideRows(0, 0);
    h.root.Redraw();
    EXPECT_TRUE(CellObject(0)->IsInvisible());
    EXPECT_EQ(CellObject(2)->GetAbsRect(), table->GetCellRect(2, 1));
    EXPECT_EQ(CellObject(2)->GetAbsYPos(), 27);
    // Scrolled out of view: invisible, not deleted.
    table->ScrollTo(60);
    h.root.Redraw();
    EXPECT_TRUE(CellObject(2)->IsInvisible());
    EXPECT_EQ(counts.objectsDeleted, 0);
}

TEST_F(Table, RowHeightRelaysTheCells)
{
    AddRows(4);
    table->SetRowHeight(45);
    EXPECT_EQ(table->GetCellRect(1, 0), CGUIRect(10, 65, 210, 110));
    h.root.Redraw();
    EXPECT_EQ(CellObject(1)->GetAbsYPos(), 65);
    EXPECT_EQ(CellObject(2), nullptr); // 90 .. 135 does not fit into 100
    // A height below 1 becomes 1, so a row is never without height.
    table->SetRowHeight(0);
    EXPECT_EQ(table->GetRowHeight(), 1);
    table->SetRowHeight(-5);
    EXPECT_EQ(table->GetRowHeight(), 1);
}

// Indexes go row first, then column. The setters refuse a cell that does not exist by returning
// false, and the getters answer with null or an empty title.
TEST_F(Table, MarksValuesAndTextsOfTheModel)
{
    AddRows(2);
    EXPECT_TRUE(model.SetItemValue(1, 1, 0));
    EXPECT_TRUE(model.SetItemMark(1, 1, 0));
    EXPECT_TRUE(model.SetItemMark(1, 1, 1));
    // Takes mark 0 away again; mark 1 on the same item has to survive this.
    EXPECT_TRUE(model.SetItemMark(1, 1, 0, false));
    // Marks run from 0 to 31, so 32 is refused.
    EXPECT_FALSE(model.SetItemMark(1, 1, 32));
    EXPECT_FALSE(model.SetItemText(2, 0, "no such row"));
    EXPECT_FALSE(model.SetItemValue(0, 2, 1));
    const CGUITableModelItem* item = model.GetItem(1, 1);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->HasMark(0));
    EXPECT_TRUE(item->HasMark(1));
    EXPECT_FALSE(item->HasMark(99));
    EXPECT_EQ(model.GetItem(1, 0)->GetText(), "row 1");
    EXPECT_EQ(model.GetItem(5, 0), nullptr);
    EXPECT_EQ(model.GetColumnTitle(1), "Confirm");
    EXPECT_EQ(model.GetColumnTitle(7), "");
}

TEST_F(Table, TextsInTheRowsColourAndTheGridAreDrawnInsideTheTable)
{
    AddRows(5);
    // A generator set on one row colours the text of that row alone; the others stay black.
    model.SetRowGenerator(1, std::make_shared<CGUITextViewGenerator>(0xFFFF0000u));
    table->SetGridColor(0xFF808080u);
    h.gfx.ClearRecords();
    h.root.Redraw();
    const auto texts = h.gfx.GetRecords(GfxRecord::Kind::Text);
    ASSERT_EQ(texts.size(), 4u); // rows 0 .. 3; row 3 is partly in view
    EXPECT_EQ(texts[0].text, "row 0");
    EXPECT_EQ(texts[0].colour, 0xFF000000u);
    EXPECT_EQ(texts[1].colour, 0xFFFF0000u);
    // The text starts 2 pixels inside the cell's left edge at 10.
    EXPECT_EQ(texts[1].x1, 12);
    EXPECT_EQ(texts[1].y1, 55);                            // centred: 50 + (30 - 20) / 2
    EXPECT_EQ(texts[3].clip, CGUIRect(10, 110, 210, 120)); // cut to the table
    std::vector<GfxRecord> grid;
    // The table may draw other lines too, so the grid is picked out by its colour.
    for (const auto& line : h.gfx.GetRecords(GfxRecord::Kind::Line))
        if (line.colour == 0xFF808080u)
            grid.push_back(line);
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid[0].x1, 210); // between the columns
    EXPECT_EQ(grid[0].x2, 210);
    EXPECT_EQ(grid[1].y1, 49); // under row 0
    for (const auto& line : grid)
        EXPECT_TRUE(line.clip == CGUIRect(10, 20, 310, 120) ||
                    line.clip.Contains(CGUIRect(10, 20, 310, 120)));

    // An alpha of 0 turns the grid off. The check below leaves the alpha out, so a grid line drawn
    // with any alpha would still be found.
    table->SetGridColor(0x00808080u);
    h.gfx.ClearRecords();
    table->InvalidateArea();
    h.root.Redraw();
    for (const auto& line : h.gfx.GetRecords(GfxRecord::Kind::Line))
        EXPECT_NE(line.colour & 0xFFFFFFu, 0x808080u);
}

TEST_F(Table, RowsAddedAtTheFrontAndRemovedKeepItemsOnTheirRows)
{
    AddRows(3);
    h.root.Redraw();
    CGUIObject* first = CellObject(0);
    ASSERT_NE(first, nullptr);
    // True puts the row at the front, so every old row moves up by one number, and its item and
    // object must go with it.
    const uint32_t front = model.AddRow(true);
    EXPECT_EQ(front, 0u);
    EXPECT_EQ(model.GetLastRow(), 3);
    h.root.Redraw();
    EXPECT_EQ(CellObject(1), first); // moved down with its row
    EXPECT_EQ(table->GetViewItem(1, 1)->GetRow(), 1u);
    EXPECT_EQ(first->GetAbsYPos(), 50);
    EXPECT_TRUE(CellObject(3) == nullptr || CellObject(3)->IsInvisible()); // pushed out of view

    const int deletedBefore = counts.objectsDeleted;
    EXPECT_TRUE(model.RemoveRow(1));
    // Removing the row deletes its item, and the item its object, at once and without a redraw.
    EXPECT_EQ(counts.objectsDeleted, deletedBefore + 1);
    // From here first is only compared, never followed, since its object is gone.
    EXPECT_FALSE(first == CellObject(1));
    EXPECT_FALSE(model.RemoveRow(17));
    // The call reaches far past the last row and is cut to it, so just row 0 stays.
    EXPECT_TRUE(model.RemoveRows(1, 1000));
    EXPECT_EQ(model.GetNumberOfRows(), 1u);
    model.Clear();
    EXPECT_EQ(model.GetLastRow(), -1);
    // Once the model is empty, each object ever made must have been deleted by its item.
    EXPECT_EQ(counts.objects, counts.objectsDeleted);
    h.root.Redraw();
}

TEST_F(Table, ScrollBarScrollsTheRows)
{
    AddRows(10); // 300 high in a 100 view
    CGUIScrollBar* bar = table->GetVerticalScrollBar();
    // Hiding takes the bar off the screen only: it keeps its range of 300 - 100 = 200 and still
    // moves the rows.
    table->SetScrollBarModes(CGUITableView::SCROLLBAR_HIDDEN, CGUITableView::SCROLLBAR_HIDDEN);
    table->Layout();
    EXPECT_TRUE(bar->IsInvisible());
    EXPECT_EQ(bar->GetRange().GetMaxValue(), 200);
    bar->SetValue(bar->GetRange().GetMaxValue() - 50);
    EXPECT_EQ(table->GetScrollPos(), 150);
    EXPECT_EQ(table->GetCellRect(5, 0).GetY1(), 20 + 150 - 150);
    table->ScrollTo(1e9f);
    EXPECT_EQ(table->GetScrollPos(), 200);
    table->HideRows(0, 8); // one row left: nothing to scroll
    table->Layout();
    EXPECT_EQ(table->GetScrollPos(), 0);
    EXPECT_EQ(table->GetCellRect(9, 0).GetY1(), 20);
}

// Items are made when a cell is shown, not when a row is added. Otherwise 200000 rows would cost
// as many items.
TEST_F(Table, HugeRowCountsMakeItemsOnlyForWhatIsShown)
{
    int made = 0;
    // Column 1 makes no items of its own here, so the counter tells about column 0 alone.
    table->SetColumnGenerator(1, nullptr);
    for (uint32_t r = 0; r < 200000; ++r)
        model.AddRow();
    for (uint32_t r = 0; r < 200000; r += 1000)
        model.SetRowGenerator(r, nullptr);
    table->SetColumnGenerator(0, std::make_shared<CountingTextGenerator>(made));
    model.SetItemText(199999, 0, "last");
    h.root.Redraw();
    // Three whole rows and a part of the fourth fit into 100 pixels.
    EXPECT_LE(made, 4);
    table->ScrollTo(1e12f);
    EXPECT_EQ(table->GetScrollPos(), 200000.0f * 30 - 100);
    h.gfx.ClearRecords();
    h.root.Redraw();
    // The end of the table shows four other rows, which makes eight at most; nine leaves one to
    // spare.
    EXPECT_LE(made, 9);
    const auto texts = h.gfx.GetRecords(GfxRecord::Kind::Text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "last");
    // 115 is 95 pixels into the view: (5999900 + 95) / 30 lies in row 199999.
    EXPECT_EQ(table->GetRowAt(115), 199999);
    table->HideRows(0, 199990);
    h.root.Redraw();
    // Rows 199991 to 199999 are left.
    EXPECT_EQ(table->GetNumberOfVisibleRows(), 9u);
}

TEST(TableBadInput, ZeroSizesNoColumnsAndOutOfRangeCallsAreHarmless)
{
    Harness h;
    CGUITableModel none({});
    auto* empty = new CGUITableView(&h.root, 0, 0, 0, 0, &none);
    none.AddRow();
    // The end before the start, and below it an end past the last row.
    empty->HideRows(5, 2);
    empty->HideRows(3, 9);
    // This end is the highest uint32_t: adding one to it wraps to 0, and a loop running up to and
    // including it would never finish.
    empty->ShowRows(0, 0xFFFFFFFFu);
    empty->SetColumnWidth(0, -20);
    empty->SetColumnWidth(0xFFFFFFFFu, 10);
    // Any comparison with NaN is false, so a plain test for "too small" would let it through.
    empty->SetRowHeight(std::nanf(""));
    empty->ScrollTo(std::nanf(""));
    EXPECT_EQ(empty->GetColumnWidth(0), 0);
    EXPECT_EQ(empty->GetCellRect(0, 0), CGUIRect());
    EXPECT_EQ(empty->GetRowAt(0), -1);
    EXPECT_EQ(empty->GetViewItem(0, 0), nullptr);
    // A view without a model has to answer and draw as well.
    auto* unbound = new CGUITableView(&h.root, 0, 0, 100, 100);
    EXPECT_EQ(unbound->GetNumberOfColumns(), 0u);
    h.root.Redraw();
}

TEST(TableLifetime, ModelAndViewMayGoInEitherOrder)
{
    Harness h;
    Counts counts;
    // Held by pointer so that the model can go while the view still stands.
    auto model = std::make_unique<CGUITableModel>(std::vector<std::string>{"a", "b"});
    auto* table = new CGUITableView(&h.root, 0, 0, 200, 100, model.get());
    table->SetColumnGenerator(0, std::make_shared<ObjectGenerator>(&h.root, counts));
    model->AddRow();
    model->AddRow();
    h.root.Redraw();
    ASSERT_EQ(counts.objects, 2);
    model.reset(); // the model first: the view empties and its items free their objects
    EXPECT_EQ(table->GetModel(), nullptr);
    EXPECT_EQ(counts.objectsDeleted, 2);
    h.root.Redraw();

    CGUITableModel second({"x"});
    table->SetModel(&second);
    second.AddRow();
    // This time the objects are children of the table itself. If its children went before its
    // items, the handles would be empty and the count would stay at 2.
    table->SetColumnGenerator(0, std::make_shared<ObjectGenerator>(table, counts));
    h.root.Redraw();
    EXPECT_EQ(counts.objects, 3);
    delete table; // the view first: its items go before its children, the model forgets it
    EXPECT_EQ(counts.objectsDeleted, 3);
    // The model reports its changes to a view that is gone; it must have let go of it when the
    // table was deleted.
    second.AddRow();
    second.RemoveRow(0);
}

} // namespace
