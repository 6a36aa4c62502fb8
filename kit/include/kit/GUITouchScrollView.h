// The kit's touch scroll view: a window onto a content composite larger than itself, scrolled
// by dragging, by flings that decelerate, by its scroll bars and by (animated) calls, with
// optional snapping to a grid.
#pragma once

#include <kit/GUICompositeObject.h>
#include <kit/GUIScrollBar.h>
#include <kit/GUITimer.h>
#include <kitcontrols/export.h>

#include <cstdint>

// Scroll positions are the content's offset: x = -content x, y = -content y, each within
// 0 .. content size - view size. Objects added to the view go into the content; the content's
// size follows the extent of its children. The scroll bars (first horizontal, second vertical)
// are children of the view above the content and overlay it.
//
// Fling velocities are in pixels per step of StepMs, in scroll-position terms (positive moves
// the content up or left).
class HALYARD_KIT_CONTROLS_EXPORT CGUITouchScrollView : public CGUICompositeObject,
                                                        public CGUIAnimatable,
                                                        protected CGUIRangeObserver
{
public:
    enum ScrollBarMode_t : int32_t
    {
        SCROLLBAR_SHOWN = 0,
        SCROLLBAR_AUTO = 1, // shown while the content is larger than the view on that axis
        SCROLLBAR_HIDDEN = 2,
    };
    enum SnapAxis_t : int32_t
    {
        SNAP_NONE = 0,
        SNAP_HORIZONTAL = 1,
        SNAP_VERTICAL = 2,
    };
    static constexpr uint32_t StepMs = 20;
    static constexpr uint32_t DefaultScrollDurationMs = 300;
    static constexpr float DefaultDeceleration = 0.05f;
    // Below this speed a fling ends; above the maximum it is cut.
    static constexpr float MinFlingVelocity = 0.5f;
    static constexpr float MaxFlingVelocity = 200.0f;
    // With snapping, a release at least this fast goes on to the next rest point.
    static constexpr float SnapFlingVelocity = 5.0f;
    // A release later than this after the last drag (a resting finger) does not fling.
    static constexpr uint32_t RestingFingerMs = 100;

    CGUITouchScrollView(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value width,
                        eC_Value height, ObjectHandle_t id = NO_HANDLE);
    ~CGUITouchScrollView() override;

    CGUICompositeObject* GetContent() const;
    // Into the content (the view's own parts stay the view's).
    bool AddObject(CGUIObject* object) override;
    bool RemoveObject(CGUIObject* object) override;
    // Deletes the content's children; the content and the scroll bars stay.
    void RemoveAllObjects() override;
    // Sets the content's size to the extent of its children (run by add and remove; call it
    // after resizing a child). The scroll position is kept within the new limits.
    void AdjustContentSize();

    eC_Value GetScrollPosX() const;
    eC_Value GetScrollPosY() const;
    eC_Value GetMaxScrollPosX() const;
    eC_Value GetMaxScrollPosY() const;
    // Ends a running fling or animation, then moves (clamped). Animated: eased over the duration
    // on the kit timer, ending exactly on the (clamped) target.
    void ScrollTo(eC_Value x, eC_Value y, bool animated = false,
                  uint32_t durationMs = DefaultScrollDurationMs);
    void ScrollBy(eC_Value dx, eC_Value dy, bool animated = false);
    // Brings a descendant of the content to the view's top left corner (clamped); false when it
    // does not lie in the content.
    bool ScrollToObject(const CGUIObject* object, bool animated = false);
    void ResetScrollPosition() { ScrollTo(0, 0); }
    // Ends a fling or an animated scroll where it is.
    void StopScrolling();
    bool IsScrolling() const { return m_Mode != Motion::None; }
    bool IsFlinging() const { return m_Mode == Motion::Fling; }

    // Which axes follow the finger (and fling). Both off at construction.
    void SetTouchScrolling(bool vertical, bool horizontal);
    bool IsVerticalTouchScrolling() const { return m_TouchVertical; }
    bool IsHorizontalTouchScrolling() const { return m_TouchHorizontal; }

    // The fraction of speed a fling loses per step, kept within [0.01, 1].
    void SetDeceleration(float deceleration);
    float GetDeceleration() const { return m_Deceleration; }
    // The velocity the next release flings with; drags update it.
    void SetFlingVelocity(float vx, float vy);
    float GetFlingVelocityX() const { return m_VelocityX; }
    float GetFlingVelocityY() const { return m_VelocityY; }

    // With snapping the content comes to rest on that axis only at multiples of twice the
    // distance (and at the far end): a release goes to the nearest one, a fling to the next
    // one in its direction, always animated. A distance of 0 or an unknown axis switches off.
    void SetSnapping(SnapAxis_t axis, eC_Value distance);
    SnapAxis_t GetSnapAxis() const { return m_SnapAxis; }
    eC_Value GetSnapDistance() const { return m_SnapDistance; }

    // Null when removed. Setting takes ownership of the bar (moving it into the view), deletes
    // the old one, and null removes it.
    CGUIScrollBar* GetHorizontalScrollBar() const { return Bar(0); }
    CGUIScrollBar* GetVerticalScrollBar() const { return Bar(1); }
    void SetHorizontalScrollBar(CGUIScrollBar* bar) { SetScrollBar(0, bar); }
    void SetVerticalScrollBar(CGUIScrollBar* bar) { SetScrollBar(1, bar); }
    void SetScrollBarModes(ScrollBarMode_t vertical, ScrollBarMode_t horizontal);
    ScrollBarMode_t GetVerticalScrollBarMode() const { return m_BarModes[1]; }
    ScrollBarMode_t GetHorizontalScrollBarMode() const { return m_BarModes[0]; }
    eC_Value GetScrollBarWidth() const { return m_BarWidth; }
    void SetScrollBarWidth(eC_Value width);

    void SetWidth(eC_Value width) override;
    void SetHeight(eC_Value height) override;

    bool DoButtonDown(eC_Value absX, eC_Value absY) override;
    bool DoDrag(eC_Value dx, eC_Value dy, eC_Value absX, eC_Value absY) override;
    // A click after a drag is consumed; a tap is not.
    bool DoClick(eC_Value absX, eC_Value absY) override;
    bool DoButtonUp(eC_Value absX, eC_Value absY) override;

    // One step of the fling or the animated scroll on the kit timer.
    void DoAnimate(uint32_t elapsedMs) override;

protected:
    void OnValueChanged(const CGUIRange& range, int32_t value) override;

private:
    class Content;
    friend class Content;
    enum class Motion
    {
        None,
        Fling,
        Animation
    };
    void SetScrollBar(int index, CGUIScrollBar* bar);
    bool IsOwnBar(const CGUIObject* object) const;
    bool PressIsOnBar() const;
    // These tell the scroll bars' observers, which may delete this view: false when it is gone.
    bool MoveContent(eC_Value x, eC_Value y);
    bool OnContentMoved();
    bool UpdateBars();
    void EndTouch(bool allowFling);
    void StartAnimation(eC_Value x, eC_Value y, uint32_t durationMs);
    void StopMotion();
    // The rest point for a position on the snap axis: nearest, or the next in direction dir.
    eC_Value SnapTarget(eC_Value position, eC_Value max, int dir) const;
    void SnapToRest(float velocityX, float velocityY);

    Content* m_Content = nullptr;
    CGUIScrollBar* Bar(int index) const { return m_Bars[index].GetAs<CGUIScrollBar>(); }
    // Held weakly: a bar deleted by someone else is simply gone.
    CGUIObjectHandle m_Bars[2];
    ScrollBarMode_t m_BarModes[2] = {SCROLLBAR_AUTO, SCROLLBAR_AUTO};
    eC_Value m_BarWidth = CGUIScrollBar::DefaultWidth;
    bool m_BuildingParts = false;
    bool m_Syncing = false;

    bool m_TouchVertical = false;
    bool m_TouchHorizontal = false;
    float m_Deceleration = DefaultDeceleration;
    SnapAxis_t m_SnapAxis = SNAP_NONE;
    eC_Value m_SnapDistance = 0;

    bool m_Touching = false;
    bool m_Dragged = false;
    uint32_t m_LastTouchTick = 0;
    float m_VelocityX = 0;
    float m_VelocityY = 0;

    Motion m_Mode = Motion::None;
    eC_Value m_FromX = 0, m_FromY = 0, m_ToX = 0, m_ToY = 0;
    uint32_t m_AnimStart = 0;
    uint32_t m_AnimDuration = 0;
};
