/*
 * Scrolls a content object inside a view by touch, by scroll bars or by code. The scroll position
 * is not stored: it is the negated position of m_Content, and this class moves it through
 * MoveContent, which then updates the bars. Touch runs from DoButtonDown or the first DoDrag to
 * EndTouch, which may start a fling or a snap; DoAnimate advances these and timed scrolls on the
 * animation timer. Bar updates can run observers that delete the view, so MoveContent,
 * OnContentMoved and UpdateBars return false in that case, and no member may be touched
 * afterwards.
 */
#include <kit/GUI.h>
#include <kit/GUIEasing.h>
#include <kit/GUITouchScrollView.h>

#include <algorithm>
#include <cmath>

// The content tells its view when it moved, also when someone else (a move animation) moved
// it, so that the scroll bars follow.
class CGUITouchScrollView::Content final : public CGUICompositeObject
{
public:
    explicit Content(CGUITouchScrollView* view)
        : CGUICompositeObject(view, 0, 0, 0, 0), m_View(view)
    {}
    void SetRelXPos(eC_Value x) override
    {
        CGUICompositeObject::SetRelXPos(x);
        if (m_View)
            m_View->OnContentMoved();
    }
    void SetRelYPos(eC_Value y) override
    {
        CGUICompositeObject::SetRelYPos(y);
        if (m_View)
            m_View->OnContentMoved();
    }
    // Null while the view moves the content itself or is being destroyed; the setters then do not
    // report back.
    CGUITouchScrollView* m_View;
};

namespace {

// A NaN or infinite velocity becomes 0, as it would otherwise spread into the scroll position.
float ClampVelocity(float v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -CGUITouchScrollView::MaxFlingVelocity,
                      CGUITouchScrollView::MaxFlingVelocity);
}

} // namespace

CGUITouchScrollView::CGUITouchScrollView(CGUICompositeObject* parent, eC_Value x, eC_Value y,
                                         eC_Value width, eC_Value height, ObjectHandle_t id)
    : CGUICompositeObject(parent, x, y, width, height, id)
{
    // While this is set, AddObject keeps objects in the view itself. Otherwise the content and the
    // bars would be passed on to the content, which does not exist yet or would scroll the bars
    // away.
    m_BuildingParts = true;
    m_Content = new Content(this);
    auto* horizontal = new CGUIScrollBar(this, 0, 0, 0, 0, CGUISlider::SLD_HORIZONTAL);
    auto* vertical = new CGUIScrollBar(this, 0, 0, 0, 0, CGUISlider::SLD_VERTICAL);
    m_BuildingParts = false;
    m_Bars[0] = CGUIObjectHandle(horizontal);
    m_Bars[1] = CGUIObjectHandle(vertical);
    horizontal->GetRange().AddObserver(this);
    vertical->GetRange().AddObserver(this);
    UpdateBars();
}

CGUITouchScrollView::~CGUITouchScrollView()
{
    StopMotion();
    // The children go with the composite part after this; the content must not call back.
    m_Content->m_View = nullptr;
    for (int i = 0; i < 2; ++i)
        if (CGUIScrollBar* bar = Bar(i))
            bar->GetRange().RemoveObserver(this);
}

CGUICompositeObject* CGUITouchScrollView::GetContent() const
{
    return m_Content;
}

// Objects added by callers go into the content, so that they scroll, and the content grows to hold
// them.
bool CGUITouchScrollView::AddObject(CGUIObject* object)
{
    if (m_BuildingParts || !m_Content)
        return CGUICompositeObject::AddObject(object);
    const bool added = m_Content->AddObject(object);
    if (added)
        AdjustContentSize();
    return added;
}

bool CGUITouchScrollView::RemoveObject(CGUIObject* object)
{
    // The content itself is refused, because nearly every method here uses m_Content without a
    // test.
    if (!object || object == m_Content)
        return false;
    if (object->GetParent() == m_Content) {
        const bool removed = m_Content->RemoveObject(object);
        AdjustContentSize();
        return removed;
    }
    for (int i = 0; i < 2; ++i)
        if (m_Bars[i] == object) {
            // A bar that leaves must stop reporting to this view, and its slot is emptied so that
            // UpdateBars no longer places it.
            Bar(i)->GetRange().RemoveObserver(this);
            m_Bars[i] = CGUIObjectHandle();
        }
    return CGUICompositeObject::RemoveObject(object);
}

void CGUITouchScrollView::RemoveAllObjects()
{
    // The view's own parts are not the caller's to delete: the content would be left dangling.
    m_Content->RemoveAllObjects();
    AdjustContentSize();
}

// Sizes the content to the furthest right and bottom edges of its children, measured from 0: a
// child at 50 with width 100 gives 150. It then brings the scroll position back within limits: in
// a view of 200 scrolled to 300, content that shrinks from 500 to 400 is moved to 200. Other
// methods call it after changes that can affect either size.
void CGUITouchScrollView::AdjustContentSize()
{
    if (!m_Content)
        return;
    eC_Value width = 0;
    eC_Value height = 0;
    for (size_t i = 0; i < m_Content->GetNumberOfChildren(); ++i) {
        const CGUIObject* child = m_Content->GetChild(i);
        width = std::max(width, child->GetRelXPos() + child->GetWidth());
        height = std::max(height, child->GetRelYPos() + child->GetHeight());
    }
    if (width != m_Content->GetWidth())
        m_Content->SetWidth(width);
    if (height != m_Content->GetHeight())
        m_Content->SetHeight(height);
    const eC_Value x = std::clamp(GetScrollPosX(), eC_Value(0), GetMaxScrollPosX());
    const eC_Value y = std::clamp(GetScrollPosY(), eC_Value(0), GetMaxScrollPosY());
    if (x != GetScrollPosX() || y != GetScrollPosY())
        MoveContent(x, y);
    else
        UpdateBars();
}

eC_Value CGUITouchScrollView::GetScrollPosX() const
{
    return -m_Content->GetRelXPos();
}

eC_Value CGUITouchScrollView::GetScrollPosY() const
{
    return -m_Content->GetRelYPos();
}

eC_Value CGUITouchScrollView::GetMaxScrollPosX() const
{
    return std::max<eC_Value>(m_Content->GetWidth() - GetWidth(), 0);
}

eC_Value CGUITouchScrollView::GetMaxScrollPosY() const
{
    return std::max<eC_Value>(m_Content->GetHeight() - GetHeight(), 0);
}

// Ends any motion in progress, so the last call wins. A non-finite coordinate keeps the present
// position on that axis, and both are then limited to the content. If nothing would change, no
// animation starts, but MoveContent still brings the bars up to date.
void CGUITouchScrollView::ScrollTo(eC_Value x, eC_Value y, bool animated, uint32_t durationMs)
{
    StopMotion();
    if (!std::isfinite(x))
        x = GetScrollPosX();
    if (!std::isfinite(y))
        y = GetScrollPosY();
    x = std::clamp(x, eC_Value(0), GetMaxScrollPosX());
    y = std::clamp(y, eC_Value(0), GetMaxScrollPosY());
    if (animated && durationMs > 0 && (x != GetScrollPosX() || y != GetScrollPosY()))
        StartAnimation(x, y, durationMs);
    else
        MoveContent(x, y);
}

void CGUITouchScrollView::ScrollBy(eC_Value dx, eC_Value dy, bool animated)
{
    // Counts from where the content is now, so during an animation the step is not added to that
    // animation's target.
    ScrollTo(GetScrollPosX() + dx, GetScrollPosY() + dy, animated);
}

bool CGUITouchScrollView::ScrollToObject(const CGUIObject* object, bool animated)
{
    if (!object || !m_Content->IsAncestorOf(object))
        return false;
    // Both absolute positions contain the same scroll offset, so their difference is the place
    // within the content: an object at 30 with the content at -120 gives 150, however deep the
    // object is nested.
    ScrollTo(object->GetAbsXPos() - m_Content->GetAbsXPos(),
             object->GetAbsYPos() - m_Content->GetAbsYPos(), animated);
    return true;
}

void CGUITouchScrollView::StopScrolling()
{
    StopMotion();
}

void CGUITouchScrollView::SetTouchScrolling(bool vertical, bool horizontal)
{
    m_TouchVertical = vertical;
    m_TouchHorizontal = horizontal;
}

void CGUITouchScrollView::SetDeceleration(float deceleration)
{
    // This is the share of velocity lost per StepMs: 0.1 keeps nine tenths, and 1 ends a fling
    // after its first step. The lower limit makes sure that a fling dies down.
    m_Deceleration =
        std::isfinite(deceleration) ? std::clamp(deceleration, 0.01f, 1.0f) : DefaultDeceleration;
}

// Velocities are distances per StepMs, positive towards larger scroll positions. Nothing starts to
// move here: the values count for a fling already running or for the end of the present touch.
void CGUITouchScrollView::SetFlingVelocity(float vx, float vy)
{
    m_VelocityX = ClampVelocity(vx);
    m_VelocityY = ClampVelocity(vy);
}

// Rest points lie twice the distance apart, so a distance of 50 gives 0, 100, 200 and so on. An
// invalid axis or distance switches snapping off.
void CGUITouchScrollView::SetSnapping(SnapAxis_t axis, eC_Value distance)
{
    const bool valid = (axis == SNAP_HORIZONTAL || axis == SNAP_VERTICAL) && distance > 0 &&
                       std::isfinite(distance);
    m_SnapAxis = valid ? axis : SNAP_NONE;
    m_SnapDistance = valid ? distance : 0;
}

// Slot 0 is the horizontal bar and slot 1 the vertical one. The view takes over the bar it is
// given and deletes the one it replaces, after it has stopped observing that bar and emptied the
// slot.
void CGUITouchScrollView::SetScrollBar(int index, CGUIScrollBar* bar)
{
    CGUIScrollBar* old = Bar(index);
    if (old == bar)
        return;
    if (old) {
        old->GetRange().RemoveObserver(this);
        m_Bars[index] = CGUIObjectHandle();
        delete old;
    }
    if (bar) {
        // The other slot must not hold the same bar twice.
        if (m_Bars[1 - index] == bar) {
            bar->GetRange().RemoveObserver(this);
            m_Bars[1 - index] = CGUIObjectHandle();
        }
        if (bar->GetParent() != this)
            CGUICompositeObject::AddObject(bar);
        m_Bars[index] = CGUIObjectHandle(bar);
        bar->GetRange().AddObserver(this);
    }
    AdjustContentSize();
}

void CGUITouchScrollView::SetScrollBarModes(ScrollBarMode_t vertical, ScrollBarMode_t horizontal)
{
    auto valid = [](ScrollBarMode_t mode) {
        return mode == SCROLLBAR_SHOWN || mode == SCROLLBAR_AUTO ? mode : SCROLLBAR_HIDDEN;
    };
    m_BarModes[1] = valid(vertical);
    m_BarModes[0] = valid(horizontal);
    UpdateBars();
}

void CGUITouchScrollView::SetScrollBarWidth(eC_Value width)
{
    m_BarWidth = std::max<eC_Value>(width, 0);
    UpdateBars();
}

void CGUITouchScrollView::SetWidth(eC_Value width)
{
    CGUICompositeObject::SetWidth(width);
    AdjustContentSize();
}

void CGUITouchScrollView::SetHeight(eC_Value height)
{
    CGUICompositeObject::SetHeight(height);
    AdjustContentSize();
}

// A press may land on a child of the bar, so descendants count as the bar too.
bool CGUITouchScrollView::IsOwnBar(const CGUIObject* object) const
{
    for (int i = 0; i < 2; ++i) {
        const CGUIScrollBar* bar = Bar(i);
        if (bar && object && (bar == object || bar->IsAncestorOf(object)))
            return true;
    }
    return false;
}

bool CGUITouchScrollView::PressIsOnBar() const
{
    const CGUI* root = CGUI::Instance();
    return root && IsOwnBar(root->GetPressedObject());
}

// Detaches the content for the move, so that its position setters do not report each axis by
// itself; the bars are then updated once, with both axes in place. A false result means that this
// view no longer exists.
bool CGUITouchScrollView::MoveContent(eC_Value x, eC_Value y)
{
    m_Content->m_View = nullptr;
    m_Content->SetRelPos(-x, -y);
    m_Content->m_View = this;
    return OnContentMoved();
}

bool CGUITouchScrollView::OnContentMoved()
{
    if (!UpdateBars())
        return false;
    InvalidateArea();
    return true;
}

bool CGUITouchScrollView::UpdateBars()
{
    // The handle turns empty if an observer of a bar deletes this view during the setters below.
    const CGUIObjectHandle self(this);
    const eC_Value max[2] = {GetMaxScrollPosX(), GetMaxScrollPosY()};
    bool shown[2];
    for (int i = 0; i < 2; ++i)
        shown[i] = Bar(i) && (m_BarModes[i] == SCROLLBAR_SHOWN ||
                              (m_BarModes[i] == SCROLLBAR_AUTO && max[i] > 0));
    const eC_Value w = GetWidth();
    const eC_Value h = GetHeight();
    // Limited to the view's own size, so a narrow view does not get a bar reaching beyond it. Each
    // bar is shortened where the other one is shown: in a view of 200 by 100 with bars of 10, the
    // horizontal one is 190 long.
    const eC_Value bw = std::min({m_BarWidth, w, h});
    const CGUIRect rects[2] = {
        CGUIRect::FromSize(0, h - bw, std::max<eC_Value>(w - (shown[1] ? bw : 0), 0), bw),
        CGUIRect::FromSize(w - bw, 0, bw, std::max<eC_Value>(h - (shown[0] ? bw : 0), 0)),
    };
    const eC_Value page[2] = {w, h};
    const eC_Value position[2] = {GetScrollPosX(), GetScrollPosY()};
    // Values set from here must not return through OnValueChanged as scroll requests, which would
    // also stop a running fling or animation.
    m_Syncing = true;
    for (int i = 0; i < 2; ++i) {
        CGUIScrollBar* bar = Bar(i);
        if (!bar)
            continue;
        if (bar->IsInvisible() == shown[i])
            bar->SetInvisible(!shown[i]);
        if (!(bar->GetRelRect() == rects[i]))
            bar->SetRelRect(rects[i]);
        bar->SetPageSize(int32_t(std::lround(page[i])));
        bar->SetMaxPosition(int32_t(std::min<double>(std::lround(max[i]), INT32_MAX)));
        bar->SetValue(int32_t(std::min<double>(std::lround(position[i]), INT32_MAX)));
        // Leaves without resetting m_Syncing, because that member is gone along with the view.
        if (!self)
            return false;
    }
    m_Syncing = false;
    return true;
}

void CGUITouchScrollView::OnValueChanged(const CGUIRange& range, int32_t value)
{
    // Past this test the change came from outside UpdateBars, such as a user dragging the bar, and
    // it takes over from any fling or animation.
    if (m_Syncing)
        return;
    for (int i = 0; i < 2; ++i) {
        CGUIScrollBar* bar = Bar(i);
        if (!bar || &bar->GetRange() != &range)
            continue;
        StopMotion();
        const eC_Value v = eC_Value(value);
        if (i == 0)
            MoveContent(std::clamp(v, eC_Value(0), GetMaxScrollPosX()), GetScrollPosY());
        else
            MoveContent(GetScrollPosX(), std::clamp(v, eC_Value(0), GetMaxScrollPosY()));
        return; // one bar per range; this view may be gone now
    }
}

bool CGUITouchScrollView::DoButtonDown(eC_Value /*absX*/, eC_Value /*absY*/)
{
    if (IsInputDisabled() || PressIsOnBar())
        return false;
    StopMotion();
    // Children may have moved or grown without telling the view, so the limits are worked out
    // afresh before a gesture relies on them.
    AdjustContentSize();
    m_Touching = true;
    m_Dragged = false;
    m_VelocityX = m_VelocityY = 0;
    m_LastTouchTick = CGUITimer::GetTime();
    return false;
}

bool CGUITouchScrollView::DoDrag(eC_Value dx, eC_Value dy, eC_Value /*absX*/, eC_Value /*absY*/)
{
    if (IsInputDisabled() || PressIsOnBar() || !(m_TouchVertical || m_TouchHorizontal))
        return false;
    const uint32_t now = CGUITimer::GetTime();
    if (!m_Touching) {
        // The press went to a child that kept it; the gesture starts here.
        StopMotion();
        AdjustContentSize();
        m_Touching = true;
        m_VelocityX = m_VelocityY = 0;
        m_LastTouchTick = now;
    }
    m_Dragged = true;
    // The content follows the finger, so the scroll position runs the other way: a drag of -10
    // raises it by 10. A direction that is switched off or a non-finite step counts as 0.
    const eC_Value moveX = m_TouchHorizontal && std::isfinite(dx) ? -dx : 0;
    const eC_Value moveY = m_TouchVertical && std::isfinite(dy) ? -dy : 0;
    if (!MoveContent(std::clamp(GetScrollPosX() + moveX, eC_Value(0), GetMaxScrollPosX()),
                     std::clamp(GetScrollPosY() + moveY, eC_Value(0), GetMaxScrollPosY())))
        return true;
    // Smoothed over the drags, so that one jittery step does not decide the fling.
    const float perStep = float(StepMs) / float(std::max<uint32_t>(now - m_LastTouchTick, 1));
    m_VelocityX = ClampVelocity((m_VelocityX + moveX * perStep) / 2);
    m_VelocityY = ClampVelocity((m_VelocityY + moveY * perStep) / 2);
    m_LastTouchTick = now;
    return true;
}

bool CGUITouchScrollView::DoClick(eC_Value /*absX*/, eC_Value /*absY*/)
{
    // Read before EndTouch clears it. The result tells the caller whether the press had turned
    // into a scroll.
    const bool dragged = m_Dragged;
    EndTouch(true);
    return dragged;
}

bool CGUITouchScrollView::DoButtonUp(eC_Value /*absX*/, eC_Value /*absY*/)
{
    EndTouch(true);
    return false;
}

void CGUITouchScrollView::EndTouch(bool allowFling)
{
    // DoClick and DoButtonUp both end the touch; whichever comes second finds nothing left to do.
    if (!m_Touching)
        return;
    m_Touching = false;
    m_Dragged = false;
    // The tick is renewed by each drag, so a large gap means that the finger had stopped before it
    // was lifted, and the old velocity must not start a fling.
    if (CGUITimer::GetTime() - m_LastTouchTick > RestingFingerMs)
        m_VelocityX = m_VelocityY = 0;
    const float vx = m_TouchHorizontal && allowFling ? m_VelocityX : 0;
    const float vy = m_TouchVertical && allowFling ? m_VelocityY : 0;
    // With snapping on, even a slow release has to settle on a rest point, so this comes before
    // the test for the minimum fling velocity.
    if (m_SnapAxis != SNAP_NONE) {
        SnapToRest(vx, vy);
        return;
    }
    if (std::abs(vx) >= MinFlingVelocity || std::abs(vy) >= MinFlingVelocity) {
        m_VelocityX = vx;
        m_VelocityY = vy;
        m_Mode = Motion::Fling;
        StartAnimationTimer(StepMs);
    }
}

// Picks the rest point for a release at the given position. With a distance of 50 the grid is 100:
// from 130 a forward fling goes to 200, a backward one to 100, and a plain release to the nearer
// point, 100. With a maximum of 250, a plain release at 230 goes to 250, since 200 is further
// away.
eC_Value CGUITouchScrollView::SnapTarget(eC_Value position, eC_Value max, int dir) const
{
    const double grid = 2.0 * m_SnapDistance;
    const double k = position / grid;
    double target;
    if (dir > 0) {
        // The small tolerance treats a position just short of a rest point as being on it: 199.999
        // moves on to 300 instead of creeping to 200.
        target = (std::floor(k + 1e-4) + 1) * grid;
    } else if (dir < 0) {
        target = (std::ceil(k - 1e-4) - 1) * grid;
    } else {
        const double below = std::floor(k) * grid;
        const double above = below + grid;
        if (above > max) // the far end is a rest point of its own
            target = position - below < max - position ? below : max;
        else
            target = position - below < m_SnapDistance ? below : above;
    }
    return eC_Value(std::clamp(target, 0.0, double(max)));
}

void CGUITouchScrollView::SnapToRest(float velocityX, float velocityY)
{
    auto direction = [](float v) {
        return std::abs(v) >= SnapFlingVelocity ? (v > 0 ? 1 : -1) : 0;
    };
    eC_Value x = GetScrollPosX();
    eC_Value y = GetScrollPosY();
    // Only the snapping axis gets a new target; the other one stays where it is and does not
    // fling.
    if (m_SnapAxis == SNAP_HORIZONTAL)
        x = SnapTarget(x, GetMaxScrollPosX(), direction(velocityX));
    else
        y = SnapTarget(y, GetMaxScrollPosY(), direction(velocityY));
    m_VelocityX = m_VelocityY = 0;
    ScrollTo(x, y, true);
}

void CGUITouchScrollView::StartAnimation(eC_Value x, eC_Value y, uint32_t durationMs)
{
    m_FromX = GetScrollPosX();
    m_FromY = GetScrollPosY();
    m_ToX = x;
    m_ToY = y;
    m_AnimStart = CGUITimer::GetTime();
    m_AnimDuration = durationMs;
    m_Mode = Motion::Animation;
    StartAnimationTimer(StepMs);
}

void CGUITouchScrollView::StopMotion()
{
    m_Mode = Motion::None;
    StopAnimationTimer();
}

void CGUITouchScrollView::DoAnimate(uint32_t elapsedMs)
{
    if (m_Mode == Motion::Animation) {
        // Progress comes from the clock and not from the number of calls, so late timer ticks make
        // the motion coarser but not longer.
        const uint32_t t = CGUITimer::GetTime() - m_AnimStart;
        if (t >= m_AnimDuration) {
            // The timer stops before the last move, because the view may be gone after it. The
            // target is limited again, as the content can have shrunk since the start.
            StopMotion();
            MoveContent(std::clamp(m_ToX, eC_Value(0), GetMaxScrollPosX()),
                        std::clamp(m_ToY, eC_Value(0), GetMaxScrollPosY()));
            return;
        }
        const float eased = GUIEase(int32_t(GUIEasing::CubicOut), float(t) / float(m_AnimDuration));
        const eC_Value x = m_FromX + (m_ToX - m_FromX) * eased;
        const eC_Value y = m_FromY + (m_ToY - m_FromY) * eased;
        // MoveContent may end with this view deleted: it is the last thing done here.
        MoveContent(std::clamp(x, eC_Value(0), GetMaxScrollPosX()),
                    std::clamp(y, eC_Value(0), GetMaxScrollPosY()));
        return;
    }
    // A tick without any motion to perform just switches the timer off.
    if (m_Mode != Motion::Fling) {
        StopAnimationTimer();
        return;
    }
    // Scales the movement by the time that really passed: a velocity of 8 over two periods moves
    // 16. This keeps the fling's speed independent of the timer's regularity.
    const float steps = float(elapsedMs) / float(StepMs);
    const eC_Value maxX = GetMaxScrollPosX();
    const eC_Value maxY = GetMaxScrollPosY();
    eC_Value x = GetScrollPosX() + m_VelocityX * steps;
    eC_Value y = GetScrollPosY() + m_VelocityY * steps;
    // An edge stops the fling on that axis: the content never leaves its limits.
    if (x <= 0 || x >= maxX)
        m_VelocityX = 0;
    if (y <= 0 || y >= maxY)
        m_VelocityY = 0;
    if (!MoveContent(std::clamp(x, eC_Value(0), maxX), std::clamp(y, eC_Value(0), maxY)))
        return;
    // The loss is applied per period as well: with a deceleration of 0.1, two periods keep 0.9
    // squared, or 0.81, so a velocity of 10 drops to 8.1.
    const float keep = std::pow(1.0f - m_Deceleration, steps);
    m_VelocityX *= keep;
    m_VelocityY *= keep;
    // Both axes have to be slow before the fling ends, so a slow one keeps drifting while the
    // other is still moving.
    if (std::abs(m_VelocityX) < MinFlingVelocity && std::abs(m_VelocityY) < MinFlingVelocity) {
        m_VelocityX = m_VelocityY = 0;
        StopMotion();
    }
}
