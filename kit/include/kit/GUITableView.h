// The kit's table view: shows a table model as rows of cells under fixed column widths, with
// hidden rows, a row height, a grid colour and a vertical scroll bar.
#pragma once

#include <kit/GUICompositeObject.h>
#include <kit/GUIScrollBar.h>
#include <kit/GUITableModel.h>
#include <kit/GUIViewItem.h>
#include <kitcontrols/export.h>

#include <deque>
#include <memory>
#include <vector>

// Rows stack from the top without gaps: a hidden row takes no space and the objects of its
// cells are invisible. View items are made when their row first comes into view; objects are
// shown only for rows lying wholly inside the view. The model is not owned; it may go first.
class HALYARD_KIT_CONTROLS_EXPORT CGUITableView : public CGUICompositeObject,
                                                  protected CGUITableModelObserver,
                                                  protected CGUIRangeObserver
{
public:
    enum ScrollBarMode_t : int32_t
    {
        SCROLLBAR_SHOWN = 0,
        SCROLLBAR_AUTO = 1,
        SCROLLBAR_HIDDEN = 2,
    };
    static constexpr eC_Value DefaultRowHeight = 20;

    CGUITableView(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value width,
                  eC_Value height, CGUITableModel* model = nullptr, ObjectHandle_t id = NO_HANDLE);
    ~CGUITableView() override;

    void SetModel(CGUITableModel* model);
    CGUITableModel* GetModel() const { return m_Model; }

    // A column without a width set shares the view's width evenly with the others unset.
    void SetColumnWidth(uint32_t column, eC_Value width);
    eC_Value GetColumnWidth(uint32_t column) const;
    uint32_t GetNumberOfColumns() const { return m_Model ? m_Model->GetNumberOfColumns() : 0; }
    // At least 1 pixel.
    void SetRowHeight(eC_Value height);
    eC_Value GetRowHeight() const { return m_RowHeight; }
    // ARGB; alpha 0 draws no grid.
    void SetGridColor(uint32_t color);
    uint32_t GetGridColor() const { return m_GridColor; }
    // Cells of the column come from this generator instead of the row's (null: the row's).
    void SetColumnGenerator(uint32_t column, std::shared_ptr<CGUIViewItemGenerator> generator);

    // Rows first .. last (inclusive, cut to the model).
    void HideRows(uint32_t first, uint32_t last);
    void ShowRows(uint32_t first, uint32_t last);
    bool IsRowHidden(uint32_t row) const;
    uint32_t GetNumberOfVisibleRows() const { return uint32_t(m_Rows.size()) - m_HiddenCount; }
    // Height of all rows that are not hidden.
    double GetContentHeight() const { return double(GetNumberOfVisibleRows()) * m_RowHeight; }

    eC_Value GetScrollPos() const { return m_ScrollPos; }
    // Clamped to 0 .. content height - view height.
    void ScrollTo(eC_Value y);

    // Absolute rectangle of a cell; invalid for a hidden row or a cell outside the table.
    CGUIRect GetCellRect(uint32_t row, uint32_t column);
    // The row under an absolute y, -1 when none.
    int32_t GetRowAt(eC_Value absY);
    // The view item of a cell, null until its row came into view.
    CGUIViewItem* GetViewItem(uint32_t row, uint32_t column);

    CGUIScrollBar* GetVerticalScrollBar() const { return m_Bar.GetAs<CGUIScrollBar>(); }
    // The table scrolls vertically only; the horizontal mode is kept for callers that set both.
    void SetScrollBarModes(ScrollBarMode_t vertical, ScrollBarMode_t horizontal);
    ScrollBarMode_t GetVerticalScrollBarMode() const { return m_BarMode; }

    // Places the cells' objects now. Changes mark the layout stale; drawing and the queries
    // above bring it up to date (never a hit test: making objects while the tree is searched
    // would change the child lists being walked).
    void Layout();

    void SetWidth(eC_Value width) override;
    void SetHeight(eC_Value height) override;
    bool DoDraw() override;

protected:
    void OnRowsInserted(uint32_t first, uint32_t count) override;
    void OnRowsRemoved(uint32_t first, uint32_t count) override;
    void OnItemChanged(uint32_t row, uint32_t column) override;
    void OnRowGeneratorChanged(uint32_t row) override;
    void OnModelDestroyed() override;
    void OnValueChanged(const CGUIRange& range, int32_t value) override;

private:
    struct ViewRow
    {
        bool hidden = false;
        std::vector<std::unique_ptr<CGUIViewItem>> items;
    };

    void SetRowsHidden(uint32_t first, uint32_t last, bool hidden);
    void RebuildRows();
    void Renumber(uint32_t from);
    void MarkDirty();
    void EnsureLayout();
    void UpdateBar();
    double MaxScroll() const;
    // Top of a row relative to the top of the first row (hidden rows take no space).
    double RowTop(uint32_t row) const;
    eC_Value ColumnX(uint32_t column) const;
    void EnsureItems(uint32_t row);
    std::shared_ptr<CGUIViewItemGenerator> GeneratorFor(uint32_t row, uint32_t column) const;
    void PlaceObjects(uint32_t row, double top, bool shown);

    CGUITableModel* m_Model = nullptr;
    std::deque<ViewRow> m_Rows;
    uint32_t m_HiddenCount = 0;
    std::vector<eC_Value> m_ColumnWidths; // negative: not set
    std::vector<std::shared_ptr<CGUIViewItemGenerator>> m_ColumnGenerators;
    std::shared_ptr<CGUIViewItemGenerator> m_DefaultGenerator;
    eC_Value m_RowHeight = DefaultRowHeight;
    uint32_t m_GridColor = 0;
    eC_Value m_ScrollPos = 0;
    CGUIObjectHandle m_Bar;
    ScrollBarMode_t m_BarMode = SCROLLBAR_AUTO;
    ScrollBarMode_t m_HorizontalBarMode = SCROLLBAR_AUTO;
    bool m_Dirty = true;
    bool m_InLayout = false;
    bool m_Syncing = false;
};
