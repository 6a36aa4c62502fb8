// The scrolling line list inside every list-like control: line slots, the line cursor, the pixel
// scroll position, scroll buttons, the scroll indicator, touch dragging with kinetic scrolling,
// and the per-screen position memory in the screen history. The owner's line model counts and
// draws the lines. GUI thread only.
#pragma once

#include <controls/TextObject.h>

#include <kit/GUIObject.h>
#include <kit/GUITimer.h>

#include <cstdint>
#include <deque>
#include <memory>

class CGUICompositeObject;
class PreviousScreenStack;

namespace Controls {

class ListBoxHelper
{
public:
    static constexpr uint16_t NoHistorySlot = 0xFFFF;
    // Pixels the finger must travel from its press before a drag scrolls.
    static constexpr int DragThreshold = 11;
    // A release whose last two drag steps add up to more than this starts kinetic scrolling.
    static constexpr int KineticThreshold = 7;
    static constexpr float KineticDecay = 0.95f;
    static constexpr float KineticStop = 0.2f;
    static constexpr uint32_t KineticPeriodMs = 20;
    static constexpr uint32_t ButtonPeriodMs = 150;
    static constexpr uint32_t ClickButtonPeriodMs = 300;
    static constexpr uint32_t IndicatorColour = 0xFF808080;

    // One line's place: a plain kit object below the control's kit object, and a text object the
    // line model may create on first use (the slot owns it).
    struct LineSlot
    {
        CGUIObjectHandle object;
        std::unique_ptr<TextObject> text;

        CGUIObject* Object() const { return object.Get(); }
    };

    // What the owning control supplies; the helper owns and deletes it.
    class LineModel
    {
    public:
        virtual ~LineModel() = default;
        // Once before the lines of a drawing pass.
        virtual void BeginPass() {}
        virtual void DrawLine(int line, int column, bool selected, LineSlot& slot) = 0;
        virtual void DrawScrollButton(bool /*up*/, CGUIObject& /*button*/) {}
        virtual int GetLineCount() const = 0;
    };

    // The history may be null: then positions are not remembered. A row height below 1 counts
    // as 1.
    ListBoxHelper(CGUICompositeObject* object, PreviousScreenStack* history, float border,
                  float width, float height, float rowHeight, std::unique_ptr<LineModel> model,
                  bool scrollButtons);
    ~ListBoxHelper();
    ListBoxHelper(const ListBoxHelper&) = delete;
    ListBoxHelper& operator=(const ListBoxHelper&) = delete;

    // The owner's rectangle changed: slots and buttons are made again.
    void Layout(const CGUIRect& rect);
    void SetRowHeight(float rowHeight);

    // The lines of the view, the buttons and, while on, the scroll indicator.
    void Draw();
    int VisibleLineCount() const;
    int LastVisibleLine() const { return m_Top + VisibleLineCount() - 1; }
    int GetScrollOffset() const { return m_Slots.empty() ? 0 : m_Offset; }
    // The scroll offset minus the rows above the top line.
    int GetAbsolutePosition() const { return m_Offset - m_Top * m_Row; }
    // Null above the top line and past the slots.
    LineSlot* GetLineObject(int line);

    // Cursor moves: false (and nothing changes) when the new line is out of range.
    bool Select(int line);
    bool First();
    bool Last();
    bool Previous();
    bool Next();
    bool PageUp();
    bool PageDown();

    // False when the position had to be limited (a positive one always is).
    bool ScrollTo(int position);
    void ScrollBy(float delta);
    // y relative to the line area; below the last line the previous line becomes -1.
    void SelectAt(float y);
    // The list box's click: a scroll button scrolls by one row, elsewhere the line is selected.
    bool ClickAt(float x, float y);

    // The owning control forwards its kit object's pointer events (absolute positions).
    bool DoButtonDown(float x, float y);
    bool DoDrag(float dx, float dy, float x, float y);
    bool DoClick(float x, float y);
    bool DoButtonUp(float x, float y);
    // A release over the kit object, which the kit delivers as a click alone: the click, then
    // the release's kinetic start. Owners forward the kit's click here.
    bool DoRelease(float x, float y);
    // One period of kinetic or button scrolling.
    void Animate();
    bool IsAnimating() const { return m_Ticker.IsAnimating(); }

    // line -1: start at the first line. Called once the owner's lines exist.
    void RestorePosition(int line);
    // Called by the owner before it goes.
    void SavePosition();

    int GetSelected() const { return m_Selected; }
    int GetPrevious() const { return m_Previous; }
    int GetTop() const { return m_Top; }
    int GetMarked() const { return m_Marked; }
    void SetMarked(int line) { m_Marked = line; }
    int GetLineCount() const { return m_Model->GetLineCount(); }
    LineModel& GetModel() const { return *m_Model; }
    int GetRowHeight() const { return m_Row; }
    int GetViewHeight() const { return m_ViewHeight; }
    int GetSlotCount() const { return m_SlotCount; }
    bool HasScrollButtons() const { return m_ButtonsShown; }
    CGUIObject* GetButton(bool up) const { return (up ? m_UpButton : m_DownButton).Get(); }
    bool IsIndicatorShown() const { return m_Indicator; }
    bool IsDragging() const { return m_DragMode; }
    float GetVelocity() const { return m_Velocity; }
    uint16_t GetHistorySlot() const { return m_HistorySlot; }

private:
    class Ticker final : public CGUIAnimatable
    {
    public:
        explicit Ticker(ListBoxHelper& owner) : m_Owner(owner) {}
        void DoAnimate(uint32_t) override { m_Owner.Animate(); }

    private:
        ListBoxHelper& m_Owner;
    };

    void CreateSlots();
    void AddSlot();
    void DeleteSlots();
    void ComputeSlotCount();
    void PlaceSlots();
    void SetOffset(int offset);
    void EnsureSelectedVisible();
    int TotalHeight() const { return GetLineCount() * m_Row; }
    bool LinesTallerThanArea() const { return TotalHeight() > static_cast<int>(m_Height); }
    // +1 up, -1 down, 0 none; y relative to the area below the border.
    int ButtonAt(float y) const;
    float RelativeY(float absY) const;
    void Invalidate() const;

    CGUICompositeObject* m_Object;
    PreviousScreenStack* m_History;
    std::unique_ptr<LineModel> m_Model;
    float m_Width;
    float m_Height;
    float m_Border;
    int m_BorderInt;
    float m_RowHeight;
    int m_Row;
    int m_ViewHeight = 0;
    int m_Remainder = 0;
    int m_SlotCount = 0;
    int m_Offset = 0;
    std::deque<LineSlot> m_Slots;
    int m_Selected = 0;
    int m_Previous = 0;
    int m_Top = 0;
    int m_Marked = -1;
    bool m_ButtonsWanted;
    bool m_ButtonsShown = false;
    CGUIObjectHandle m_UpButton;
    CGUIObjectHandle m_DownButton;
    bool m_Indicator = false;
    bool m_DragMode = false;
    int m_DownY = 0;
    uint32_t m_DownTick = 0;
    uint32_t m_DragTick = 0;
    int m_OlderDelta = 0;
    int m_LastDelta = 0;
    float m_Velocity = 0;
    int m_ButtonStep = 0;
    uint16_t m_HistorySlot = NoHistorySlot;
    Ticker m_Ticker{*this};
};

} // namespace Controls
