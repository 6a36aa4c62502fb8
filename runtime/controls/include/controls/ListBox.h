// The list box (item type 1022): a fixed list of project texts or numbers, picked by touch or by
// the list-box functions, written to an index tag and a value tag; either a plain list in its
// rectangle or a drop-down box whose list opens below or above it on the screen.
#pragma once

#include <controls/ListBoxHelper.h>
#include <controls/ObjectControl.h>
#include <controls/TextElement.h>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PreviousScreenStack;

namespace Tag {
class Value;
}

namespace Controls {

// The 20 bytes that follow the list box's item head.
struct ListBoxRecord
{
    static constexpr std::size_t Size = 20;
    enum Flags : uint8_t
    {
        DropDown = 0x01,
        Numeric = 0x02,
        NoArrow = 0x04,
        NoOpenBorder = 0x08,
    };
    uint32_t indexTag = 0xFFFFFFFFu;
    uint32_t valueTag = 0xFFFFFFFFu;
    uint32_t background = 0;
    uint8_t flags = 0;
    uint8_t dropLines = 0;
    uint8_t selectionStyle = 0;
    uint8_t rowHeight = 0;
    uint16_t initialIndex = 0;
    uint16_t itemCount = 0;

    bool Has(uint8_t flag) const { return (flags & flag) != 0; }
    static ListBoxRecord Parse(std::span<const uint8_t, Size> bytes);
};

// One text style of the list box, with its image when the item has images.
struct ListBoxStyle
{
    TextFormatRecord format;
    float fontSize = 12;
    std::optional<uint32_t> image;
};

// Lines (1), the closed box (frame), the selected line (2) and the open box (open frame).
struct ListBoxStyles
{
    ListBoxStyle lines;
    ListBoxStyle frame;
    ListBoxStyle selected;
    ListBoxStyle openFrame;
};

// What the list box needs beyond its screen. GUI thread.
class ListBoxServicesAbs
{
public:
    virtual ~ListBoxServicesAbs() = default;
    virtual std::string GetProjectText(uint32_t id) const = 0;
    virtual float GetLineHeight(int32_t font) const = 0;
    virtual float GetTextWidth(int32_t font, const std::string& text) const = 0;
    virtual PreviousScreenStack* GetScreenHistory() const = 0;
};

class ListBox;

// The list part: the lines, inside the box or, for a drop-down box, in the screen.
class ListBoxList final : public CompositeControl
{
public:
    ListBoxList(CGUICompositeObject* parent, SubscriptionHostAbs* host, const CGUIRect& rect,
                ListBox& box, const ListBoxRecord& record, const ListBoxStyles& styles,
                ListBoxServicesAbs& services, uint8_t appearanceKind);
    ~ListBoxList() override;

    void AddItem(double value);
    void Finish();
    // False, with "Selected index tag in listbox is out of range", for an index outside the
    // items.
    bool SelectIndex(int64_t index);
    void WriteSelection();
    // The list as wide as its texts and as high as it can be below or above the box.
    bool PlaceOver(const CGUIRect& box);

    void OnValueChanged(DataModel::DataAbs* changed) override;
    bool IsColourRuleActive() const override;
    uint32_t GetRuleParameter() const override;

    bool DoDraw() override;
    bool DoClick(float x, float y) override;
    bool DoButtonDown(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;

    ListBoxHelper& GetLines() const { return *m_Lines; }
    bool HasLines() const { return m_Lines != nullptr; }
    bool IsDropDown() const { return m_DropDown; }
    void LeaveDropDown() { m_DropDown = false; }
    int GetDropLines() const { return m_DropLines; }
    float GetRowHeight() const { return m_RowHeight; }
    const std::vector<std::string>& GetTexts() const { return m_Texts; }
    // The text of the selected item; empty when none is.
    std::string SelectedText() const;
    Tag::Value* GetIndexTag() const { return m_IndexTag; }
    void DrawLine(int line, bool selected, ListBoxHelper::LineSlot& slot);

private:
    class Lines;
    void Relayout();

    ListBox& m_Box;
    ListBoxRecord m_Record;
    ListBoxStyles m_Styles;
    ListBoxServicesAbs& m_Services;
    bool m_DropDown;
    float m_Border = 0;
    CGUIRect m_Inner;
    float m_RowHeight = 1;
    std::vector<std::string> m_Texts;
    std::vector<double> m_Numbers;
    Tag::Value* m_IndexTag = nullptr;
    Tag::Value* m_ValueTag = nullptr;
    float m_AvailableWidth = 0;
    float m_AvailableHeight = 0;
    int m_DropLines = 0;
    std::unique_ptr<ListBoxHelper> m_Lines;
};

// An invisible object over the whole screen under an open drop-down list: a touch on it closes
// the list without changing the selection.
class ListBoxClickCatcher final : public CGUIObject
{
public:
    ListBoxClickCatcher(CGUICompositeObject* parent, ListBox& box);
    bool DoClick(float x, float y) override;
    bool DoButtonDown(float, float) override { return true; }
    bool DoButtonUp(float, float) override { return true; }

private:
    ListBox& m_Box;
};

class ListBox final : public CompositeControl
{
public:
    ListBox(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
            const ListBoxRecord& record, const ListBoxStyles& styles, ListBoxServicesAbs& services);
    ~ListBox() override;

    void AddItem(double value) { GetList().AddItem(value); }
    void Finish();

    void First() { Move(&ListBoxHelper::First); }
    void Last() { Move(&ListBoxHelper::Last); }
    void Previous() { Move(&ListBoxHelper::Previous); }
    void Next() { Move(&ListBoxHelper::Next); }
    void PageUp() { Move(&ListBoxHelper::PageUp); }
    void PageDown() { Move(&ListBoxHelper::PageDown); }
    void SelectIndex(int64_t index);
    // Posts "Not enough space to open dropdown listbox" when the list never found room.
    void SetOpen(bool open);
    void Toggle() { SetOpen(!m_Open); }

    void OnScreenShownHook() override;
    void OnScreenHiddenHook() override;
    bool UpdateVisibility(DataModel::DataAbs* changed, bool force) override;
    bool UpdateRules(DataModel::DataAbs* changed, bool force) override;

    bool DoDraw() override;
    bool DoClick(float x, float y) override;

    bool IsOpen() const { return m_Open; }
    bool IsDropDown() const { return m_DropDown; }
    bool HasNoSpace() const { return m_NoSpace; }
    // The list part lives as long as the box: a drop-down box deletes it with itself.
    ListBoxList& GetList() const { return *m_ListHandle.GetAs<ListBoxList>(); }
    ListBoxClickCatcher* GetClickCatcher() const
    {
        return m_CatcherHandle.GetAs<ListBoxClickCatcher>();
    }

private:
    void Move(bool (ListBoxHelper::*move)());

    ListBoxStyles m_Styles;
    bool m_DropDown;
    bool m_Open = false;
    bool m_NoSpace = false;
    bool m_Arrow = true;
    // Kit children of the box (plain) or of the screen (drop-down).
    CGUIObjectHandle m_ListHandle;
    CGUIObjectHandle m_CatcherHandle;
};

} // namespace Controls
