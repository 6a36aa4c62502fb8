// The kit's table model: rows of cells (a text, a value and marks each) under column titles,
// with a view item generator per row, telling its views about every change.
#pragma once

#include <kitcontrols/export.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CGUIViewItemGenerator;

class HALYARD_KIT_CONTROLS_EXPORT CGUITableModelItem
{
public:
    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    int32_t GetValue() const { return m_Value; }
    void SetValue(int32_t value) { m_Value = value; }
    // Marks 0 to 31: flags the owner gives a cell; a mark outside is never set.
    bool HasMark(uint32_t mark) const { return mark < 32 && (m_Marks >> mark) & 1u; }
    void SetMark(uint32_t mark, bool on = true);
    uint32_t GetMarks() const { return m_Marks; }

private:
    std::string m_Text;
    int32_t m_Value = 0;
    uint32_t m_Marks = 0;
};

// Told by the model; rows are given by their index after the change.
class HALYARD_KIT_CONTROLS_EXPORT CGUITableModelObserver
{
public:
    virtual ~CGUITableModelObserver() = default;
    virtual void OnRowsInserted(uint32_t first, uint32_t count) = 0;
    virtual void OnRowsRemoved(uint32_t first, uint32_t count) = 0;
    virtual void OnItemChanged(uint32_t row, uint32_t column) = 0;
    // The row's generator changed: its view items are made anew.
    virtual void OnRowGeneratorChanged(uint32_t row) = 0;
    // The model goes away; it is not to be used after this.
    virtual void OnModelDestroyed() = 0;
};

class HALYARD_KIT_CONTROLS_EXPORT CGUITableModel
{
public:
    explicit CGUITableModel(std::vector<std::string> columnTitles);
    ~CGUITableModel();
    CGUITableModel(const CGUITableModel&) = delete;
    CGUITableModel& operator=(const CGUITableModel&) = delete;

    uint32_t GetNumberOfColumns() const { return uint32_t(m_Titles.size()); }
    // Empty for a column that does not exist.
    const std::string& GetColumnTitle(uint32_t column) const;

    uint32_t GetNumberOfRows() const { return uint32_t(m_Rows.size()); }
    // -1 when there are no rows.
    int32_t GetLastRow() const { return int32_t(m_Rows.size()) - 1; }

    // An empty row at the front or the end; returns its index.
    uint32_t AddRow(bool atFront = false);
    // False when index > number of rows.
    bool InsertRow(uint32_t index);
    bool RemoveRow(uint32_t row) { return RemoveRows(row, 1); }
    // Removes what lies inside the model of row .. row + count - 1; false when nothing does.
    bool RemoveRows(uint32_t first, uint32_t count);
    void Clear();

    // Null outside the table.
    const CGUITableModelItem* GetItem(uint32_t row, uint32_t column) const;
    bool SetItemText(uint32_t row, uint32_t column, std::string text);
    bool SetItemValue(uint32_t row, uint32_t column, int32_t value);
    bool SetItemMark(uint32_t row, uint32_t column, uint32_t mark, bool on = true);

    // The generator that makes the view items of the row's cells (shared, may be null).
    bool SetRowGenerator(uint32_t row, std::shared_ptr<CGUIViewItemGenerator> generator);
    std::shared_ptr<CGUIViewItemGenerator> GetRowGenerator(uint32_t row) const;

    // Not owned; an observer must be removed (or be told OnModelDestroyed) before it goes.
    void AddObserver(CGUITableModelObserver* observer);
    void RemoveObserver(CGUITableModelObserver* observer);

private:
    struct Row
    {
        std::vector<CGUITableModelItem> items;
        std::shared_ptr<CGUIViewItemGenerator> generator;
    };
    CGUITableModelItem* Item(uint32_t row, uint32_t column);
    template <class Call> void Notify(Call&& call);

    std::vector<std::string> m_Titles;
    std::deque<Row> m_Rows;
    std::vector<CGUITableModelObserver*> m_Observers;
};
