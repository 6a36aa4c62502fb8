/*
 * Holds the rows, cell items and row generators of a table and tells its observers about each
 * change. The public setters check their indexes, change the data first and then call Notify, so
 * an observer that reads the model from its callback sees the new state. An index out of range
 * makes them return false without a notification.
 */
#include <kit/GUITableModel.h>

#include <algorithm>

void CGUITableModelItem::SetMark(uint32_t mark, bool on)
{
    // The marks are bits of one 32-bit word, so mark 3 is the value 8; shifting by 32 or more
    // would be undefined.
    if (mark >= 32)
        return;
    if (on)
        m_Marks |= 1u << mark;
    else
        m_Marks &= ~(1u << mark);
}

CGUITableModel::CGUITableModel(std::vector<std::string> columnTitles)
    : m_Titles(std::move(columnTitles))
{}

CGUITableModel::~CGUITableModel()
{
    // The member list is emptied before the calls, so an observer that answers with RemoveObserver
    // does not disturb the loop over the copy.
    const auto observers = m_Observers;
    m_Observers.clear();
    for (CGUITableModelObserver* observer : observers)
        observer->OnModelDestroyed();
}

const std::string& CGUITableModel::GetColumnTitle(uint32_t column) const
{
    static const std::string none;
    return column < m_Titles.size() ? m_Titles[column] : none;
}

// Runs over a copy because a callback may add or remove observers. One removed during the round is
// skipped by the lookup in the live list, as its pointer may be stale by then; one added during
// the round is first called for the next change.
template <class Call> void CGUITableModel::Notify(Call&& call)
{
    const auto observers = m_Observers;
    for (CGUITableModelObserver* observer : observers)
        if (std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end())
            call(*observer);
}

uint32_t CGUITableModel::AddRow(bool atFront)
{
    const uint32_t index = atFront ? 0 : GetNumberOfRows();
    InsertRow(index);
    return index;
}

bool CGUITableModel::InsertRow(uint32_t index)
{
    // An index equal to the row count is valid and appends.
    if (index > m_Rows.size())
        return false;
    Row row;
    // Gives the new row one item per column title, which the column check in Item relies on.
    row.items.resize(m_Titles.size());
    m_Rows.insert(m_Rows.begin() + index, std::move(row));
    Notify([&](CGUITableModelObserver& o) { o.OnRowsInserted(index, 1); });
    return true;
}

bool CGUITableModel::RemoveRows(uint32_t first, uint32_t count)
{
    if (first >= m_Rows.size() || count == 0)
        return false;
    // Cuts the count to the rows that exist, and observers get the cut number: first 8 and count 5
    // in 10 rows remove and report 2.
    count = uint32_t(std::min<uint64_t>(count, m_Rows.size() - first));
    m_Rows.erase(m_Rows.begin() + first, m_Rows.begin() + first + count);
    Notify([&](CGUITableModelObserver& o) { o.OnRowsRemoved(first, count); });
    return true;
}

void CGUITableModel::Clear()
{
    RemoveRows(0, GetNumberOfRows());
}

CGUITableModelItem* CGUITableModel::Item(uint32_t row, uint32_t column)
{
    if (row >= m_Rows.size() || column >= m_Rows[row].items.size())
        return nullptr;
    return &m_Rows[row].items[column];
}

const CGUITableModelItem* CGUITableModel::GetItem(uint32_t row, uint32_t column) const
{
    return const_cast<CGUITableModel*>(this)->Item(row, column);
}

bool CGUITableModel::SetItemText(uint32_t row, uint32_t column, std::string text)
{
    CGUITableModelItem* item = Item(row, column);
    if (!item)
        return false;
    item->SetText(std::move(text));
    Notify([&](CGUITableModelObserver& o) { o.OnItemChanged(row, column); });
    return true;
}

bool CGUITableModel::SetItemValue(uint32_t row, uint32_t column, int32_t value)
{
    CGUITableModelItem* item = Item(row, column);
    if (!item)
        return false;
    item->SetValue(value);
    Notify([&](CGUITableModelObserver& o) { o.OnItemChanged(row, column); });
    return true;
}

bool CGUITableModel::SetItemMark(uint32_t row, uint32_t column, uint32_t mark, bool on)
{
    CGUITableModelItem* item = Item(row, column);
    // SetMark would ignore such a mark silently; testing it here lets the caller know and spares
    // the observers a notification.
    if (!item || mark >= 32)
        return false;
    item->SetMark(mark, on);
    Notify([&](CGUITableModelObserver& o) { o.OnItemChanged(row, column); });
    return true;
}

bool CGUITableModel::SetRowGenerator(uint32_t row, std::shared_ptr<CGUIViewItemGenerator> generator)
{
    if (row >= m_Rows.size())
        return false;
    m_Rows[row].generator = std::move(generator);
    Notify([&](CGUITableModelObserver& o) { o.OnRowGeneratorChanged(row); });
    return true;
}

std::shared_ptr<CGUIViewItemGenerator> CGUITableModel::GetRowGenerator(uint32_t row) const
{
    return row < m_Rows.size() ? m_Rows[row].generator : nullptr;
}

void CGUITableModel::AddObserver(CGUITableModelObserver* observer)
{
    if (observer &&
        std::find(m_Observers.begin(), m_Observers.end(), observer) == m_Observers.end())
        m_Observers.push_back(observer);
}

void CGUITableModel::RemoveObserver(CGUITableModelObserver* observer)
{
    std::erase(m_Observers, observer);
}
