/*
 * Scrolls content by touch and lets it run on after a flick. DoDrag records the latest movement,
 * and DoButtonUp or DoClick has DetectDragSwipe turn it into a direction and speed for m_Receiver.
 * OnGestureFlick passes a flick to OnFlick, which computes a clamped end position and starts a
 * move animation. m_Dragged ties these steps together: it is set once a press has moved far
 * enough, and without it a flick is refused.
 */
#include <controls/TouchScrollViewBase.h>

#include <kit/GUI.h>
#include <kit/GUITimer.h>

#include <algorithm>
#include <cmath>

namespace Controls {

namespace {

// Beyond this a speed's truncation to whole milliseconds would overflow.
constexpr float MaxFlickSpeed = 1.0e6f;

} // namespace

TouchScrollViewBase::TouchScrollViewBase(SubscriptionHostAbs* host, CGUICompositeObject* kitParent,
                                         const CGUIRect& rect, bool flickAllowed)
    : CGUITouchScrollView(kitParent, rect.GetX1(), rect.GetY1(), rect.GetWidth(), rect.GetHeight()),
      ControlBase(this, host, false, false, false), m_Receiver(*this), m_FlickAllowed(flickAllowed)
{
    m_Receiver.SetOwner(this);
    // Needed for OnStatusChanged, which forgets the flick's ID when it finishes. The destructor
    // takes the observer out again.
    CGUIAnimationHandler::Instance().AddObserver(this);
    // The display is the kit root: the runtime window has the project's display size.
    if (const CGUI* root = CGUI::Instance()) {
        m_DisplayWidth = root->GetWidth();
        m_DisplayHeight = root->GetHeight();
    }
    // The view starts in pass-through until SetTouchScrollEnabled(true) ends it.
    SetPassThrough(true);
}

TouchScrollViewBase::~TouchScrollViewBase()
{
    CGUIAnimationHandler::Instance().RemoveObserver(this);
}

void TouchScrollViewBase::SetTouchScrollEnabled(bool enabled)
{
    m_TouchScrollEnabled = enabled;
    SetPassThrough(!enabled);
}

void TouchScrollViewBase::RecordDrag(float dx, float dy)
{
    m_LastDx = dx;
    m_LastDy = dy;
    m_DragActive = true;
    m_DragTime = CGUITimer::GetTime();
}

void TouchScrollViewBase::ResetDrag()
{
    m_LastDx = 0;
    m_LastDy = 0;
    m_DragActive = false;
}

void TouchScrollViewBase::ResetDragDistance()
{
    m_DragDistance = 0;
    m_Dragged = false;
}

void TouchScrollViewBase::StopFlick()
{
    if (m_FlickAnimation != NO_ANIMATION)
        CGUIAnimationHandler::Instance().StopAnimation(m_FlickAnimation);
    m_FlickAnimation = NO_ANIMATION;
}

bool TouchScrollViewBase::DoDrag(float dx, float dy, float x, float y)
{
    if (!m_TouchScrollEnabled)
        return false;
    // Absolute vertical steps add up, so 6 one way and 5 back count as 11.
    m_DragDistance += std::fabs(dy);
    if (m_DragDistance > DragThreshold)
        m_Dragged = true;
    RecordDrag(dx, dy);
    return CGUITouchScrollView::DoDrag(dx, dy, x, y);
}

bool TouchScrollViewBase::DoButtonUp(float x, float y)
{
    // Must come before the reset: OnFlick refuses a flick once m_Dragged is false.
    DetectDragSwipe(x, y);
    ResetDragDistance();
    return CGUITouchScrollView::DoButtonUp(x, y);
}

bool TouchScrollViewBase::DoClick(float x, float y)
{
    // A press that became a drag ends as a swipe, and true keeps it from counting as a tap.
    if (m_Dragged) {
        DetectDragSwipe(x, y);
        ResetDragDistance();
        CGUITouchScrollView::DoClick(x, y);
        return true;
    }
    // The kit view still ends its press; the tap itself goes on to the parent.
    CGUITouchScrollView::DoClick(x, y);
    return false;
}

bool TouchScrollViewBase::DoButtonDown(float x, float y)
{
    m_Dragged = false;
    // A new touch halts content that is still running on.
    StopFlick();
    return CGUITouchScrollView::DoButtonDown(x, y);
}

void TouchScrollViewBase::DetectDragSwipe(float x, float y)
{
    if (!m_DragActive)
        return;
    // The larger component picks the axis, and a tie is vertical. A last step of dx -12, dy 5 is
    // horizontal, direction 4, speed 12 * 50 = 600.
    const bool vertical = std::fabs(m_LastDy) >= std::fabs(m_LastDx);
    const float d = vertical ? m_LastDy : m_LastDx;
    int32_t direction = 0;
    // Directions: 1 is towards smaller y, 3 larger y, 2 larger x, 4 smaller x. OnFlick relies on
    // the same numbering.
    if (d >= 0)
        direction = vertical ? 3 : 2;
    else
        direction = vertical ? 1 : 4;
    const float speed = std::fabs(d) * 50;
    // The values are already in locals. Clearing the drag first means that the same drag cannot be
    // reported twice.
    ResetDrag();
    m_Receiver.Flick(x, y, direction, speed);
}

bool TouchScrollViewBase::OnGestureFlick(float, float, int32_t direction, float speed)
{
    return OnFlick(direction, speed);
}

bool TouchScrollViewBase::OnFlick(int32_t direction, float speed)
{
    if (!m_FlickAllowed || !m_Dragged)
        return false;
    CGUICompositeObject* content = GetContent();
    // Written as a negation so that NaN is refused along with negative speeds.
    if (content == nullptr || !(speed >= 0))
        return false;
    speed = std::min(speed, MaxFlickSpeed);
    const float startX = content->GetRelXPos();
    const float startY = content->GetRelYPos();
    float endX = startX;
    float endY = startY;
    // The distance is a third of the speed: 600 moves the content by 200.
    const float step = speed / 3;
    // The far clamp first: content smaller than the display stays at 0.
    switch (GetSnapAxis()) {
    case SNAP_VERTICAL:
        if (direction == 3)
            endY += step;
        else if (direction == 1)
            endY -= step;
        else
            return false;
        // With a display height of 480 and content of 1000, endY stays within -520 to 0: from
        // -400, a step of -200 gives -600 and ends at -520. Content of 300 gives a far limit of
        // 180, which the second clamp brings to 0.
        endY = std::min(std::max(endY, m_DisplayHeight - content->GetHeight()), 0.0f);
        break;
    case SNAP_HORIZONTAL:
        if (direction == 2)
            endX += step;
        else if (direction == 4)
            endX -= step;
        else
            return false;
        endX = std::min(std::max(endX, m_DisplayWidth - content->GetWidth()), 0.0f);
        break;
    default:
        return false;
    }
    StopFlick();
    // Integer division comes first: speed 600 gives 400 ms, 100 gives 33 * 2 = 66 ms, and anything
    // below 3 gives 0.
    const auto duration = static_cast<uint32_t>(static_cast<int32_t>(speed) / 3 * 2);
    auto* animation = new CGUIAnimationMove(content, FlickEasing, FlickEasing, startX, startY, endX,
                                            endY, duration, 0, FlickStepMs);
    // The animation deletes itself, so only its ID is kept and no pointer to it.
    animation->SetDeleteAfterFinish(true);
    m_FlickAnimation = animation->GetID();
    animation->StartAnimation();
    return true;
}

void TouchScrollViewBase::OnStatusChanged(AnimationID_t animation, Status status)
{
    // The ID is compared so that the end of another animation does not clear the current flick.
    if (status == Finished && animation == m_FlickAnimation)
        m_FlickAnimation = NO_ANIMATION;
}

} // namespace Controls
