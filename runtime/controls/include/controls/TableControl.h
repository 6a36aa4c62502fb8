// The parameter table of a screen: the entries of one parameter list as lines of up to four
// columns (image, id, description, value), a selected line whose id goes to a tag, the value's
// keyboard on a second touch, and refreshes that follow the entries' tags. GUI thread only.
#pragma once

#include <controls/ListBoxHelper.h>
#include <controls/ObjectControl.h>
#include <controls/ParameterList.h>
#include <controls/TextElement.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PreviousScreenStack;

namespace Tiller::Utility {
class DeferredCallQueue;
}

namespace Controls {

class AppearanceElement;
class TableControl;

// The 50-byte table record of a screen file, decoded.
struct TableRecord
{
    static constexpr std::size_t Size = 50;

    uint32_t titleText = 0;
    // 1: colours exchanged; 0: a line above and below; others: no marking.
    uint8_t selectionStyle = 0;
    std::array<uint16_t, 4> widths{};
    // Bits 0-3 columns shown, bit 4 value and label joined, bits 5-7 the list's sort flags.
    uint8_t flags = 0;
    bool dragScrolls = false;
    // 0 and 255: automatic.
    uint8_t rowHeight = 0;
    std::string numberMask;
    uint32_t selectedIdTag = 0xFFFFFFFF;
    uint32_t background = 0;

    static TableRecord Parse(const uint8_t* bytes);
};

// What the table reaches beyond its screen; null members are left out.
struct TableEnvironment
{
    ParameterList* parameters = nullptr;
    PreviousScreenStack* history = nullptr;
    Tiller::Utility::DeferredCallQueue* calls = nullptr;
    // True while the root visualization changes screens: the list is then kept.
    std::function<bool()> inTransition;
    // The project's tag index of a value, 0xFFFF for none; without it no entry has help.
    std::function<uint16_t(const Tag::Value*)> tagIndex;
};

// The line model of the table: finds the n-th visible entry and draws its columns.
class TableLineModel final : public ListBoxHelper::LineModel
{
public:
    TableLineModel(TableControl& table, uint8_t selectionStyle);
    void BeginPass() override { m_Cache = -1; }
    void DrawLine(int line, int column, bool selected, ListBoxHelper::LineSlot& slot) override;
    int GetLineCount() const override;

private:
    TableControl& m_Table;
    uint8_t m_SelectionStyle;
    int m_Cache = -1;
    int m_CacheLine = -1;
};

class TableControl final : public CompositeControl, public ParameterList::TableAbs
{
public:
    static constexpr float TextInset = 1;
    static constexpr int RefreshHandler = 1;

    TableControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                 const TableRecord& record, const std::array<TextFormatRecord, 2>& styles,
                 std::vector<uint16_t> groups, TableEnvironment environment);
    ~TableControl() override;

    // The reader's order after the groups: define, flags, rebuild, observers, row height.
    void Attach();
    // The deferred-call handler of the table refresh (object: the table).
    static void RunDeferredRefresh(void* table, int argument);

    const std::vector<uint16_t>& GetGroups() const override { return m_Groups; }
    void OnListRebuilt() override;

    // Automatic row height from the most "\n" of the visible descriptions.
    void FillLines();
    void Refresh() override;
    bool SelectLine(bool openEditor);
    // 3584 previous, 3585 next, 3586 page up, 3587 page down, 3588 first, 3589 last.
    void Scroll(uint16_t functionId);
    // Queues the opening of the help of the selected entry's tag; nothing without a selected
    // entry or when its tag has no index.
    void ShowHelp();
    void OnValueChanged(DataModel::DataAbs* changed) override;
    void OnScreenShownHook() override;

    bool DoDraw() override;
    bool DoPostDraw() override;
    bool DoButtonDown(float x, float y) override { return m_Lines->DoButtonDown(x, y); }
    bool DoButtonUp(float x, float y) override { return m_Lines->DoButtonUp(x, y); }
    bool DoDrag(float dx, float dy, float x, float y) override;
    bool DoClick(float x, float y) override;

    // The entry of the n-th visible line searching from list position from; position gets the
    // position after it.
    ParameterList::Entry* FindEntry(int line, int from, int* position);
    ParameterList::Entry* GetSelectedEntry();

    uint16_t GetListId() const { return m_ListId; }
    ListBoxHelper& GetLines() { return *m_Lines; }
    const TableRecord& GetRecord() const { return m_Record; }
    const TextFormatRecord& GetStyle(bool fixed) const { return m_Styles[fixed ? 1 : 0]; }
    float GetStyleLineHeight(bool fixed) const { return m_LineHeights[fixed ? 1 : 0]; }
    // (start, end) relative to the inner area; (0, 0) for a column not shown.
    std::pair<float, float> GetColumn(int column) const { return m_Columns[column]; }
    const CGUIRect& GetInnerRect() const { return m_Inner; }
    float GetBorderWidth() const { return m_BorderWidth; }
    float GetAutomaticRowHeight() const { return m_AutomaticRowHeight; }
    bool IsRefreshPending() const { return m_RefreshPending; }
    ParameterList* GetParameters() const { return m_Environment.parameters; }

private:
    void RunRefresh();
    void WriteSelectedId(const ParameterList::Entry& entry);
    bool IsAutomaticRowHeight() const
    {
        return m_Record.rowHeight == 0 || m_Record.rowHeight == 255;
    }

    uint16_t m_ListId;
    TableRecord m_Record;
    std::array<TextFormatRecord, 2> m_Styles;
    std::array<float, 2> m_LineHeights{};
    std::vector<uint16_t> m_Groups;
    TableEnvironment m_Environment;
    AppearanceElement* m_Border = nullptr;
    float m_BorderWidth = 0;
    CGUIRect m_Inner;
    std::array<std::pair<float, float>, 4> m_Columns{};
    float m_AutomaticRowHeight = 0;
    Tag::Value* m_SelectedIdTag = nullptr;
    std::unique_ptr<ListBoxHelper> m_Lines;
    bool m_VisibilityChanged = false;
    bool m_RefreshPending = false;
    int m_RefreshPosition = -1;
};

} // namespace Controls
