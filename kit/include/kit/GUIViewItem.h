// Cells of the kit's table view: the view item that shows one cell, the generators that make
// them, and the plain text item with its generator.
#pragma once

#include <kit/FntWrap.h>
#include <kit/GUIObject.h>
#include <kit/GUITableModel.h>
#include <kitcontrols/export.h>

#include <memory>

class CGUITableView;

// One cell of a table view. An item either shows the cell through a kit object of its own
// (GetObject, made by MakeObject when the cell first comes into view; the view places it over
// the cell and hides it while the cell is not shown) or draws the cell itself (Draw).
class HALYARD_KIT_CONTROLS_EXPORT CGUIViewItem
{
public:
    CGUIViewItem(CGUITableView& view, uint32_t column, uint32_t row)
        : m_View(view), m_Column(column), m_Row(row)
    {}
    virtual ~CGUIViewItem() = default;
    CGUIViewItem(const CGUIViewItem&) = delete;
    CGUIViewItem& operator=(const CGUIViewItem&) = delete;

    CGUITableView& GetTableView() const { return m_View; }
    uint32_t GetColumn() const { return m_Column; }
    // Follows the row when rows above it are inserted or removed.
    uint32_t GetRow() const { return m_Row; }

    // The object showing the cell, null when the item draws itself.
    virtual CGUIObject* GetObject() { return nullptr; }
    // Makes the cell's object; called while GetObject answers null and the cell is shown.
    virtual CGUIObject* MakeObject() { return nullptr; }
    // Draws the cell (absolute rectangle, clip set to it) when there is no object.
    virtual bool Draw(const CGUIRect& /*cell*/, const CGUITableModelItem& /*item*/)
    {
        return false;
    }
    // The model item of the cell changed.
    virtual void OnItemChanged() {}

private:
    friend class CGUITableView;
    CGUITableView& m_View;
    uint32_t m_Column;
    uint32_t m_Row;
};

class HALYARD_KIT_CONTROLS_EXPORT CGUIViewItemGenerator
{
public:
    virtual ~CGUIViewItemGenerator() = default;
    virtual std::unique_ptr<CGUIViewItem> CreateViewItem(CGUITableView& view, uint32_t column,
                                                         uint32_t row) = 0;
};

// Draws the cell's text in one line, 2 pixels in from the left, centred vertically.
class HALYARD_KIT_CONTROLS_EXPORT CGUITextViewItem : public CGUIViewItem
{
public:
    static constexpr eC_Value Inset = 2;

    CGUITextViewItem(CGUITableView& view, uint32_t column, uint32_t row, uint32_t textColor,
                     FontResource_t font)
        : CGUIViewItem(view, column, row), m_TextColor(textColor), m_Font(font)
    {}
    bool Draw(const CGUIRect& cell, const CGUITableModelItem& item) override;

private:
    uint32_t m_TextColor;
    FontResource_t m_Font;
};

class HALYARD_KIT_CONTROLS_EXPORT CGUITextViewGenerator : public CGUIViewItemGenerator
{
public:
    explicit CGUITextViewGenerator(uint32_t textColor = 0xFF000000u,
                                   FontResource_t font = FNT_DEFAULT)
        : m_TextColor(textColor), m_Font(font)
    {}
    uint32_t GetTextColor() const { return m_TextColor; }
    std::unique_ptr<CGUIViewItem> CreateViewItem(CGUITableView& view, uint32_t column,
                                                 uint32_t row) override;

private:
    uint32_t m_TextColor;
    FontResource_t m_Font;
};
