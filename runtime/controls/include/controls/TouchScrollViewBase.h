// The base of the controls that show content larger than themselves in the kit's touch scroll
// view and react to the finger: swipes detected from drags, gestures, and a default flick that
// moves the content with a move animation.
#pragma once

#include <controls/ControlBase.h>
#include <controls/GestureReceiver.h>
#include <controls/ScreenItem.h>

#include <kit/GUIAnimation.h>
#include <kit/GUITouchScrollView.h>

#include <cstdint>

namespace Controls {

class TouchScrollViewBase : public ScreenItem,
                            public ItemMarker,
                            public CGUITouchScrollView,
                            public ControlBase,
                            public GestureHandlerAbs,
                            protected CGUIAnimationObserver
{
public:
    static constexpr float DragThreshold = 5.0f;
    static constexpr int32_t FlickEasing = 19;
    static constexpr uint32_t FlickStepMs = 25;

    // Passes pointer input through until touch scrolling is enabled.
    TouchScrollViewBase(SubscriptionHostAbs* host, CGUICompositeObject* kitParent,
                        const CGUIRect& rect, bool flickAllowed);
    ~TouchScrollViewBase() override;

    bool GetItemFlag() const override { return ControlBase::GetItemFlag(); }
    uint16_t GetItemType() const override { return ControlBase::GetItemType(); }
    uint32_t GetItemNumber() const override { return ControlBase::GetItemNumber(); }
    // Turns the last drag into a flick of its axis and direction (speed |delta| x 50).
    virtual void DetectDragSwipe(float x, float y);

    void SetTouchScrollEnabled(bool enabled);
    bool IsTouchScrollEnabled() const { return m_TouchScrollEnabled; }

    bool DoButtonDown(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    // A tap that did not drag goes to what lies beneath (the kit parent).
    bool DoClick(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;
    bool DoEvent(const CGUIEvent& event) override { return m_Receiver.HandleEvent(event); }
    bool DoDraw() override { return Draw(); }

    bool OnGestureFlick(float x, float y, int32_t direction, float speed) override;
    // The default flick: moves the content along the snap axis by speed / 3, kept inside the
    // display.
    bool OnFlick(int32_t direction, float speed);

    GestureReceiver& GetGestureReceiver() { return m_Receiver; }
    AnimationID_t GetFlickAnimation() const { return m_FlickAnimation; }
    bool IsDragged() const { return m_Dragged; }
    float GetDragDistance() const { return m_DragDistance; }

protected:
    void OnStatusChanged(AnimationID_t animation, Status status) override;
    bool IsDragActive() const { return m_DragActive; }
    float GetLastDeltaX() const { return m_LastDx; }
    float GetLastDeltaY() const { return m_LastDy; }
    uint32_t GetLastDragTime() const { return m_DragTime; }
    // Stores the deltas of a drag step as the next swipe's.
    void RecordDrag(float dx, float dy);
    void ResetDrag();
    void ResetDragDistance();
    void StopFlick();

private:
    GestureReceiver m_Receiver;
    float m_LastDx = 0;
    float m_LastDy = 0;
    bool m_DragActive = false;
    uint32_t m_DragTime = 0;
    float m_DragDistance = 0;
    AnimationID_t m_FlickAnimation = NO_ANIMATION;
    float m_DisplayWidth = 0;
    float m_DisplayHeight = 0;
    bool m_TouchScrollEnabled = false;
    bool m_Dragged = false;
    bool m_FlickAllowed;
};

} // namespace Controls
