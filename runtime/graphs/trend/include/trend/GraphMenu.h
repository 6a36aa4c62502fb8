// The trend graph's pop-up menu: the timer that delays its opening (so that a double tap does
// not open it), the window laid over the graph, the list of curves inside it whose rows switch
// curves on and off, and the row of image buttons below the list that run the graph functions.
#pragma once

#include <controls/Button.h>
#include <controls/GraphChartArea.h>
#include <controls/ItemActions.h>
#include <controls/ObjectControl.h>

#include <kit/FntWrap.h>
#include <kit/GUITimer.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Graphs {

class GraphControl;
class GraphMenu;

class GraphMenuTimer final : public CGUIAnimatable
{
public:
    GraphMenuTimer(GraphControl& owner, std::int32_t delayMs) : m_Owner(&owner), m_Delay(delayMs) {}
    ~GraphMenuTimer() override;

    void Start();
    void Stop();
    bool IsRunning() const { return m_Running; }
    std::int32_t GetDelay() const { return m_Delay; }
    // Expiry: the owner's menu opens or closes.
    void DoAnimate(std::uint32_t elapsedMs) override;

private:
    GraphControl* m_Owner;
    std::int32_t m_Delay;
    bool m_Running = false;
};

// A further layout step of the menu's buttons that the process may install; it runs after the
// menu has built its own button row.
class GraphMenuButtonsAbs
{
public:
    virtual ~GraphMenuButtonsAbs() = default;
    virtual void LayoutButtons(GraphMenu& menu, float bottomMargin) = 0;

    static GraphMenuButtonsAbs* Get();
    static void Install(GraphMenuButtonsAbs* buttons);
};

// One row of the curve list: the curve's colour and name; a tap switches the curve. The name of
// a shown curve is drawn in `textColour`, that of a hidden one in grey.
class GraphMenuCurveRow final : public CGUIObject
{
public:
    GraphMenuCurveRow(CGUICompositeObject* list, GraphControl& control, const CGUIRect& rect,
                      FontResource_t font, std::uint32_t index, std::string text,
                      std::uint32_t colour, std::uint32_t textColour = 0xFF000000u);

    bool DoClick(float x, float y) override;
    bool DoDraw() override;
    std::uint32_t GetIndex() const { return m_Index; }
    const std::string& GetText() const { return m_Text; }
    std::uint32_t GetColour() const { return m_Colour; }
    FontResource_t GetFont() const { return m_Font; }

private:
    GraphControl& m_Control;
    FontResource_t m_Font;
    std::uint32_t m_Index;
    std::string m_Text;
    std::uint32_t m_Colour;
    std::uint32_t m_TextColour;
};

class GraphMenu final : public Controls::CompositeControl, public Controls::GraphValueTextsAbs
{
public:
    static constexpr float MaximumWidth = 300;
    static constexpr float MaximumHeight = 180;
    static constexpr std::uint16_t MaximumRowFont = 20;
    static constexpr float ButtonGap = 2;
    // Bits 6 and 7 of the button flags keep their slot in the row empty.
    static constexpr int ButtonKinds = 6;

    // Laid over the graph inside `parent` (the graph's kit parent, which owns the menu's kit
    // object).
    GraphMenu(GraphControl& control, CGUICompositeObject* parent, std::uint32_t borderColour);
    ~GraphMenu() override;

    // The graph's curve mask (its active chart) differs from the one at opening.
    bool CurveMaskChanged() const;
    bool HasActiveChartChanged() const { return CurveMaskChanged(); }
    // One square image button per set bit of the button flags, in a row centred below the curve
    // list and `bottomMargin` above the menu's bottom; the constructor runs it once.
    void BuildButtons(float bottomMargin);
    const std::vector<Controls::Button*>& GetButtons() const { return m_Buttons; }
    // The special function of the button of a flag bit (0 to 5).
    std::uint16_t ButtonFunction(int bit) const;
    // The buttons' actions refresh the value texts of the graph, while it lives.
    void RequestValueTextUpdate() override;
    const CGUIRect& GetFrame() const { return m_Frame; }
    // Relative to the frame.
    const CGUIRect& GetListRect() const { return m_ListRect; }
    CGUIRect& ButtonRowRect() { return m_ButtonRow; }
    std::uint8_t GetButtonFlags() const { return m_ButtonFlags; }
    std::uint32_t GetSavedMask() const { return m_SavedMask; }
    GraphControl& GetControl() const { return m_Control; }
    Controls::GraphChartArea* GetCurveList() const { return m_List; }
    const std::vector<GraphMenuCurveRow*>& GetRows() const { return m_Rows; }
    std::uint16_t GetRowFontSize() const { return m_RowFontSize; }
    // The background (appearance and border colour) beneath the list and the buttons; nothing is
    // drawn over them afterwards.
    bool DoDraw() override;
    bool DoPostDraw() override { return false; }
    // Black on a light or see-through background, white on a dark one.
    static std::uint32_t RowTextColour(std::uint32_t background);

    // The row font size for a list of that height and row count with the list size setting.
    static std::uint16_t RowFontSize(float listHeight, std::uint32_t rows, std::uint16_t setting);

private:
    void BuildRows();
    void MakeButton(int bit, const CGUIRect& rect);

    GraphControl& m_Control;
    CGUIRect m_Frame;
    CGUIRect m_ListRect;
    CGUIRect m_ButtonRow{0, 0, 0, 0};
    Controls::GraphChartArea* m_List = nullptr;
    std::vector<GraphMenuCurveRow*> m_Rows;
    std::vector<Controls::Button*> m_Buttons;
    CGUIObjectHandle m_Graph;
    std::uint32_t m_BorderColour;
    std::uint32_t m_SavedMask;
    std::uint8_t m_ButtonFlags;
    std::uint16_t m_RowFontSize = 0;
};

} // namespace Graphs
