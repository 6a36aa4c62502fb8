/*
 * Shows the rows of a table model as a scrolling grid and creates the view items of a row only
 * when it comes into view. Changes to size, scroll position, rows or generators just call
 * MarkDirty; the work waits for EnsureLayout, which DoDraw and GetViewItem call. Layout limits the
 * scroll position, updates the bar and places the objects that items own, while DoDraw paints the
 * items without an object. m_Rows mirrors the model's rows index by index, kept in step by the
 * observer callbacks. View and bar drive each other, and m_Syncing breaks that loop.
 */
#include <kit/GUITableView.h>
#include <kit/GfxWrap.h>

#include <algorithm>
#include <cmath>

CGUITableView::CGUITableView(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value width,
                             eC_Value height, CGUITableModel* model, ObjectHandle_t id)
    : CGUICompositeObject(parent, x, y, width, height, id),
      m_DefaultGenerator(std::make_shared<CGUITextViewGenerator>())
{
    auto* bar = new CGUIScrollBar(this, 0, 0, 0, 0, CGUISlider::SLD_VERTICAL);
    m_Bar = CGUIObjectHandle(bar);
    bar->GetRange().AddObserver(this);
    SetModel(model);
}

CGUITableView::~CGUITableView()
{
    if (m_Model)
        m_Model->RemoveObserver(this);
    // The bar is held by a handle and looked up anew, so one that has gone in the meantime is
    // simply passed over.
    if (CGUIScrollBar* bar = GetVerticalScrollBar())
        bar->GetRange().RemoveObserver(this);
    // Items go before the children: an item may own an object that is a child of this view.
    m_InLayout = true;
    m_Rows.clear();
}

void CGUITableView::SetModel(CGUITableModel* model)
{
    if (model == m_Model)
        return;
    if (m_Model)
        m_Model->RemoveObserver(this);
    m_Model = model;
    if (m_Model)
        m_Model->AddObserver(this);
    RebuildRows();
}

// Starts again with one blank row per model row. Hidden flags and view items are lost, so
// m_HiddenCount has to return to 0 with them.
void CGUITableView::RebuildRows()
{
    m_Rows.clear();
    m_HiddenCount = 0;
    if (m_Model)
        m_Rows.resize(m_Model->GetNumberOfRows());
    MarkDirty();
}

void CGUITableView::SetColumnWidth(uint32_t column, eC_Value width)
{
    if (column >= 4096) // a column index this large is a caller's mistake, not a table
        return;
    // A width of -1 marks a column as unset, so that GetColumnWidth can tell it from one set to 0.
    if (m_ColumnWidths.size() <= column)
        m_ColumnWidths.resize(column + 1, -1);
    m_ColumnWidths[column] = std::isfinite(width) ? std::max<eC_Value>(width, 0) : 0;
    MarkDirty();
}

// Columns with a set width keep it, and the unset ones share what is left equally: a view 300 wide
// with one column set to 100 and two unset gives those two 100 each. If the set widths already
// fill the view, the unset columns get 0.
eC_Value CGUITableView::GetColumnWidth(uint32_t column) const
{
    const uint32_t columns = GetNumberOfColumns();
    if (column >= columns)
        return 0;
    if (column < m_ColumnWidths.size() && m_ColumnWidths[column] >= 0)
        return m_ColumnWidths[column];
    eC_Value fixed = 0;
    uint32_t unset = 0;
    for (uint32_t c = 0; c < columns; ++c) {
        if (c < m_ColumnWidths.size() && m_ColumnWidths[c] >= 0)
            fixed += m_ColumnWidths[c];
        else
            ++unset;
    }
    return std::max<eC_Value>(GetWidth() - fixed, 0) / eC_Value(std::max<uint32_t>(unset, 1));
}

eC_Value CGUITableView::ColumnX(uint32_t column) const
{
    eC_Value x = 0;
    for (uint32_t c = 0; c < column; ++c)
        x += GetColumnWidth(c);
    return x;
}

void CGUITableView::SetRowHeight(eC_Value height)
{
    // The lower limit of 1 matters because GetRowAt and DoDraw divide by the row height.
    m_RowHeight = std::isfinite(height) ? std::max<eC_Value>(height, 1) : DefaultRowHeight;
    MarkDirty();
}

void CGUITableView::SetGridColor(uint32_t color)
{
    m_GridColor = color;
    InvalidateArea();
}

void CGUITableView::SetColumnGenerator(uint32_t column,
                                       std::shared_ptr<CGUIViewItemGenerator> generator)
{
    if (column >= 4096)
        return;
    if (m_ColumnGenerators.size() <= column)
        m_ColumnGenerators.resize(column + 1);
    m_ColumnGenerators[column] = std::move(generator);
    // Dropping the column's items makes EnsureItems create them again with the new generator when
    // their row is next in view.
    for (ViewRow& row : m_Rows)
        if (column < row.items.size())
            row.items[column].reset();
    MarkDirty();
}

void CGUITableView::HideRows(uint32_t first, uint32_t last)
{
    SetRowsHidden(first, last, true);
}

void CGUITableView::ShowRows(uint32_t first, uint32_t last)
{
    SetRowsHidden(first, last, false);
}

// Both ends are included, and a last row beyond the table is cut to the final one. m_HiddenCount
// must equal the number of hidden flags, since RowTop, GetRowAt and DoDraw take a shortcut when it
// is 0; rows already in the wanted state are therefore skipped and not counted twice.
void CGUITableView::SetRowsHidden(uint32_t first, uint32_t last, bool hidden)
{
    if (m_Rows.empty() || first > last || first >= m_Rows.size())
        return;
    last = std::min<uint32_t>(last, uint32_t(m_Rows.size()) - 1);
    for (uint32_t r = first; r <= last; ++r) {
        if (m_Rows[r].hidden == hidden)
            continue;
        m_Rows[r].hidden = hidden;
        // Adding uint32_t(-1) wraps round and so subtracts 1.
        m_HiddenCount += hidden ? 1 : uint32_t(-1);
    }
    MarkDirty();
}

bool CGUITableView::IsRowHidden(uint32_t row) const
{
    return row < m_Rows.size() && m_Rows[row].hidden;
}

double CGUITableView::MaxScroll() const
{
    // Content that fits into the view gives 0, which also keeps the bounds valid for the clamps in
    // ScrollTo and Layout.
    return std::max(GetContentHeight() - double(GetHeight()), 0.0);
}

void CGUITableView::ScrollTo(eC_Value y)
{
    if (!std::isfinite(y))
        return;
    const eC_Value clamped = eC_Value(std::clamp(double(y), 0.0, MaxScroll()));
    if (clamped == m_ScrollPos)
        return;
    m_ScrollPos = clamped;
    MarkDirty();
}

// Gives the top of a row within the content, before scrolling. Hidden rows take no space: with row
// 1 hidden and a height of 20, row 3 has two shown rows above it and starts at 40.
double CGUITableView::RowTop(uint32_t row) const
{
    if (m_HiddenCount == 0)
        return double(row) * m_RowHeight;
    uint32_t shownAbove = 0;
    for (uint32_t r = 0; r < row && r < m_Rows.size(); ++r)
        shownAbove += m_Rows[r].hidden ? 0 : 1;
    return double(shownAbove) * m_RowHeight;
}

CGUIRect CGUITableView::GetCellRect(uint32_t row, uint32_t column)
{
    if (row >= m_Rows.size() || column >= GetNumberOfColumns() || m_Rows[row].hidden)
        return CGUIRect();
    const double top = RowTop(row) - m_ScrollPos;
    return CGUIRect::FromSize(GetAbsXPos() + ColumnX(column), GetAbsYPos() + eC_Value(top),
                              GetColumnWidth(column), m_RowHeight);
}

int32_t CGUITableView::GetRowAt(eC_Value absY)
{
    const double y = double(absY) - GetAbsYPos();
    if (y < 0 || y >= GetHeight() || m_Rows.empty())
        return -1;
    // Adding the scroll position turns the point into one within the content: y 30, scrolled by
    // 50, is 80, and with rows 20 high that is the shown row with index 4. If row 1 is hidden, the
    // loop below counts past it and returns row 5.
    const double content = y + m_ScrollPos;
    const auto shownIndex = uint64_t(content / m_RowHeight);
    if (m_HiddenCount == 0)
        return shownIndex < m_Rows.size() ? int32_t(shownIndex) : -1;
    uint64_t seen = 0;
    for (uint32_t r = 0; r < m_Rows.size(); ++r) {
        if (m_Rows[r].hidden)
            continue;
        if (seen++ == shownIndex)
            return int32_t(r);
    }
    return -1;
}

// Returns null for a cell whose row has not come into view yet, because its item does not exist
// until then. The layout runs first so that rows just scrolled into view have theirs.
CGUIViewItem* CGUITableView::GetViewItem(uint32_t row, uint32_t column)
{
    EnsureLayout();
    if (row >= m_Rows.size() || column >= m_Rows[row].items.size())
        return nullptr;
    return m_Rows[row].items[column].get();
}

void CGUITableView::SetScrollBarModes(ScrollBarMode_t vertical, ScrollBarMode_t horizontal)
{
    auto valid = [](ScrollBarMode_t mode) {
        return mode == SCROLLBAR_SHOWN || mode == SCROLLBAR_AUTO ? mode : SCROLLBAR_HIDDEN;
    };
    m_BarMode = valid(vertical);
    m_HorizontalBarMode = valid(horizontal);
    MarkDirty();
}

void CGUITableView::SetWidth(eC_Value width)
{
    CGUICompositeObject::SetWidth(width);
    MarkDirty();
}

void CGUITableView::SetHeight(eC_Value height)
{
    CGUICompositeObject::SetHeight(height);
    MarkDirty();
}

void CGUITableView::MarkDirty()
{
    m_Dirty = true;
    InvalidateArea();
}

void CGUITableView::EnsureLayout()
{
    // The m_InLayout test keeps callbacks made during a layout, or while the destructor drops the
    // items, from starting another one.
    if (m_Dirty && !m_InLayout)
        Layout();
}

// A generator set for the column wins over one the model holds for the row; the default text
// generator serves the remaining cells.
std::shared_ptr<CGUIViewItemGenerator> CGUITableView::GeneratorFor(uint32_t row,
                                                                   uint32_t column) const
{
    if (column < m_ColumnGenerators.size() && m_ColumnGenerators[column])
        return m_ColumnGenerators[column];
    if (m_Model)
        if (auto generator = m_Model->GetRowGenerator(row))
            return generator;
    return m_DefaultGenerator;
}

// Fills only the empty places, so items that exist keep their state. Afterwards the row has at
// least one place per column, which DoDraw relies on when it indexes the items.
void CGUITableView::EnsureItems(uint32_t row)
{
    const uint32_t columns = GetNumberOfColumns();
    ViewRow& viewRow = m_Rows[row];
    if (viewRow.items.size() < columns)
        viewRow.items.resize(columns);
    for (uint32_t c = 0; c < columns; ++c)
        if (!viewRow.items[c])
            viewRow.items[c] = GeneratorFor(row, c)->CreateViewItem(*this, c, row);
}

void CGUITableView::PlaceObjects(uint32_t row, double top, bool shown)
{
    ViewRow& viewRow = m_Rows[row];
    for (uint32_t c = 0; c < viewRow.items.size(); ++c) {
        CGUIViewItem* item = viewRow.items[c].get();
        if (!item)
            continue;
        CGUIObject* object = item->GetObject();
        // An object is made only once its row is to be shown; for rows out of view just the
        // existing ones are hidden.
        if (!object && shown)
            object = item->MakeObject();
        if (!object)
            continue;
        if (!shown) {
            if (!object->IsInvisible())
                object->SetInvisible(true);
            continue;
        }
        eC_Value x = GetAbsXPos() + ColumnX(c);
        eC_Value y = GetAbsYPos() + eC_Value(top - m_ScrollPos);
        // The object's parent need not be this view, so the absolute cell position is converted to
        // one relative to whichever parent it has.
        if (const CGUIObject* parent = object->GetParent()) {
            x -= parent->GetAbsXPos();
            y -= parent->GetAbsYPos();
        }
        // Position and visibility are set only if they differ, so a layout that changes nothing
        // does not disturb the objects.
        if (object->GetRelXPos() != x || object->GetRelYPos() != y)
            object->SetRelPos(x, y);
        if (object->IsInvisible())
            object->SetInvisible(false);
    }
}

void CGUITableView::Layout()
{
    if (m_InLayout)
        return;
    m_InLayout = true;
    // Cleared before the work, so that a change made by a callback during the layout sets it again
    // and leads to another pass.
    m_Dirty = false;
    // The content may have shrunk since the last scroll, through removed or hidden rows or a
    // taller view. The position is limited before the bar and the objects make use of it.
    m_ScrollPos = eC_Value(std::clamp(double(m_ScrollPos), 0.0, MaxScroll()));
    UpdateBar();
    const double viewHeight = GetHeight();
    double top = 0;
    for (uint32_t r = 0; r < m_Rows.size(); ++r) {
        const ViewRow& viewRow = m_Rows[r];
        if (viewRow.hidden) {
            PlaceObjects(r, 0, false);
            continue;
        }
        const double y = top - m_ScrollPos;
        // Objects appear only in rows that fit whole: in a view 100 high with rows of 30, the rows
        // at 0, 30 and 60 qualify, but not the one at 90, which would end at 120. DoDraw paints
        // items without an object in cut-off rows too.
        const bool shown = y >= 0 && y + m_RowHeight <= viewHeight;
        // Rows far outside the view have no items unless they had been shown before.
        if (shown)
            EnsureItems(r);
        if (!viewRow.items.empty())
            PlaceObjects(r, top, shown);
        top += m_RowHeight;
    }
    m_InLayout = false;
    InvalidateArea();
}

void CGUITableView::UpdateBar()
{
    CGUIScrollBar* bar = GetVerticalScrollBar();
    if (!bar)
        return;
    const double max = MaxScroll();
    const bool shown = m_BarMode == SCROLLBAR_SHOWN || (m_BarMode == SCROLLBAR_AUTO && max > 0);
    const eC_Value width = std::min(CGUIScrollBar::DefaultWidth, GetWidth());
    const CGUIRect rect = CGUIRect::FromSize(GetWidth() - width, 0, width, GetHeight());
    // The setters below can report a new value to OnValueChanged. Without this flag the rounded
    // value would come back as a scroll request and turn a position of 12.4 into 12.
    m_Syncing = true;
    if (bar->IsInvisible() == shown)
        bar->SetInvisible(!shown);
    if (!(bar->GetRelRect() == rect))
        bar->SetRelRect(rect);
    bar->SetPageSize(int32_t(std::lround(GetHeight())));
    // The maximum goes in before the value, so that the value is set against the new limit and not
    // the former one.
    bar->SetMaxPosition(int32_t(std::min<double>(std::lround(max), INT32_MAX)));
    bar->SetValue(int32_t(std::min<double>(std::lround(m_ScrollPos), INT32_MAX)));
    m_Syncing = false;
}

void CGUITableView::OnValueChanged(const CGUIRange& /*range*/, int32_t value)
{
    if (m_Syncing)
        return;
    ScrollTo(eC_Value(value));
}

bool CGUITableView::DoDraw()
{
    EnsureLayout();
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!gfx || !m_Model)
        return false;
    const CGUIRect area = GetAbsRect();
    const CGUIRect savedClip = gfx->GetCliprect();
    const CGUIRect tableClip = savedClip.Intersection(area);
    if (!tableClip.IsValid())
        return false;
    const uint32_t columns = GetNumberOfColumns();
    bool drew = false;
    double top = 0;
    uint32_t first = 0;
    // Scrolled by 50 with rows 20 high, drawing starts at row 2 with top 40, which puts it at -10
    // in the view. With hidden rows the loop has to count from row 0, because tops no longer
    // follow from the index.
    if (m_HiddenCount == 0) {
        // Without hidden rows the first row in view is known at once, whatever the row count.
        first = uint32_t(
            std::min<double>(std::floor(m_ScrollPos / m_RowHeight), double(m_Rows.size())));
        top = double(first) * m_RowHeight;
    }
    // Holds the left edge of each column and, as its last entry, the right edge of the table, so
    // that a cell's width is the difference of two neighbours.
    std::vector<eC_Value> xs(columns + 1, 0);
    for (uint32_t c = 0; c < columns; ++c)
        xs[c + 1] = xs[c] + GetColumnWidth(c);
    double lastBottom = 0;
    for (uint32_t r = first; r < m_Rows.size(); ++r) {
        if (m_Rows[r].hidden)
            continue;
        const double y = top - m_ScrollPos;
        top += m_RowHeight;
        if (y + m_RowHeight <= 0)
            continue;
        if (y >= GetHeight())
            break;
        EnsureItems(r);
        for (uint32_t c = 0; c < columns; ++c) {
            CGUIViewItem* item = m_Rows[r].items[c].get();
            const CGUITableModelItem* modelItem = m_Model->GetItem(r, c);
            // An item with an object is left out here: the object was placed by Layout and shows
            // the cell itself.
            if (!item || !modelItem || item->GetObject())
                continue;
            const CGUIRect cell = CGUIRect::FromSize(
                area.GetX1() + xs[c], area.GetY1() + eC_Value(y), xs[c + 1] - xs[c], m_RowHeight);
            const CGUIRect clip = tableClip.Intersection(cell);
            if (!clip.IsValid())
                continue;
            // Each cell is clipped to its own rectangle within the table, so long contents cannot
            // spill into the next cell. The clip set by the caller is put back at the end.
            gfx->SetCliprect(clip);
            drew |= item->Draw(cell, *modelItem);
        }
        lastBottom = y + m_RowHeight;
    }
    gfx->SetCliprect(tableClip);
    // A colour with zero alpha means no grid. The first horizontal line lies where the topmost
    // visible row ends: scrolled by 50 with rows of 20, that is at 10, then 30, 50 and so on. When
    // the scroll position is an exact multiple of the row height the start is 0, which the loop
    // skips. Each line is drawn 1 above the row's end, so it stays inside that row.
    if (m_GridColor >> 24) {
        gfx->SetForegroundColor(m_GridColor);
        const eC_Value bottom = area.GetY1() + eC_Value(std::min<double>(lastBottom, GetHeight()));
        for (uint32_t c = 1; c < columns; ++c)
            gfx->Line(area.GetX1() + xs[c], area.GetY1(), area.GetX1() + xs[c], bottom);
        // A line under every row shown.
        for (double y = std::fmod(m_RowHeight - std::fmod(double(m_ScrollPos), double(m_RowHeight)),
                                  double(m_RowHeight));
             y <= lastBottom && y <= GetHeight(); y += m_RowHeight) {
            if (y <= 0)
                continue;
            gfx->Line(area.GetX1(), area.GetY1() + eC_Value(y) - 1, area.GetX1() + xs[columns],
                      area.GetY1() + eC_Value(y) - 1);
        }
        drew = true;
    }
    gfx->SetCliprect(savedClip);
    return drew;
}

// Each item carries its row index, which has to follow when rows above it come or go.
void CGUITableView::Renumber(uint32_t from)
{
    for (uint32_t r = from; r < m_Rows.size(); ++r)
        for (auto& item : m_Rows[r].items)
            if (item)
                item->m_Row = r;
}

void CGUITableView::OnRowsInserted(uint32_t first, uint32_t count)
{
    if (first > m_Rows.size())
        first = uint32_t(m_Rows.size());
    if (first == m_Rows.size()) {
        for (uint32_t i = 0; i < count; ++i)
            m_Rows.emplace_back();
    } else {
        for (uint32_t i = 0; i < count; ++i)
            m_Rows.emplace(m_Rows.begin() + first);
    }
    // The inserted rows have no items yet, so only the rows pushed down need new numbers.
    Renumber(first + count);
    MarkDirty();
}

void CGUITableView::OnRowsRemoved(uint32_t first, uint32_t count)
{
    if (first >= m_Rows.size())
        return;
    // The sum is taken in 64 bits, so a large count cannot wrap round to an end before first.
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(first) + count, m_Rows.size()));
    for (uint32_t r = first; r < end; ++r)
        m_HiddenCount -= m_Rows[r].hidden ? 1 : 0;
    // The rows leave the list before their items go, so that an item's object deleting itself
    // cannot reach a half-removed row.
    std::vector<ViewRow> removed(std::make_move_iterator(m_Rows.begin() + first),
                                 std::make_move_iterator(m_Rows.begin() + end));
    m_Rows.erase(m_Rows.begin() + first, m_Rows.begin() + end);
    Renumber(first);
    removed.clear();
    MarkDirty();
}

void CGUITableView::OnItemChanged(uint32_t row, uint32_t column)
{
    if (row < m_Rows.size() && column < m_Rows[row].items.size() && m_Rows[row].items[column])
        m_Rows[row].items[column]->OnItemChanged();
    InvalidateArea();
}

void CGUITableView::OnRowGeneratorChanged(uint32_t row)
{
    if (row < m_Rows.size()) {
        // The items move to a local and are destroyed when the block ends, by which time the row
        // no longer refers to them. New ones come from GeneratorFor the next time the row is in
        // view.
        auto items = std::move(m_Rows[row].items);
        m_Rows[row].items.clear();
    }
    MarkDirty();
}

void CGUITableView::OnModelDestroyed()
{
    // Cleared first, so that RebuildRows does not ask the dying model for its row count and ends
    // up with no rows.
    m_Model = nullptr;
    RebuildRows();
}
