/*
 * Runs timed animations and tells observers when one starts, finishes or is stopped. An animation
 * registers itself with a single shared handler when constructed; the handler keeps a plain
 * pointer under an ID, and a lookup by that ID tells whether the animation still exists.
 * StartAnimation records the start tick, and DoAnimate turns the time since then into a progress
 * of at most 1 for OnProgress. A run ends through End or the destructor, and an ended animation
 * cannot be started again.
 */
#include <kit/GUIAnimation.h>

#include <kit/GUIEasing.h>

#include <algorithm>

namespace {
template <class T> bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
template <class T> void Erase(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

// --- Observer -----------------------------------------------------------------------------

CGUIAnimationObserver::~CGUIAnimationObserver()
{
    // Both the handler and the animations hold plain observer pointers, so all those lists must
    // drop this one before its memory goes.
    CGUIAnimationHandler::Instance().ForgetObserver(this);
}

// --- Handler ------------------------------------------------------------------------------

CGUIAnimationHandler& CGUIAnimationHandler::Instance()
{
    // Allocated once and not destroyed at exit, so destructors of static objects can still reach
    // it.
    static CGUIAnimationHandler* handler = new CGUIAnimationHandler();
    return *handler;
}

AnimationID_t CGUIAnimationHandler::Register(CGUIAnimation* animation)
{
    const AnimationID_t id = m_NextID++;
    if (m_NextID <= 0)
        m_NextID = 1;
    m_Animations[id] = animation;
    return id;
}

void CGUIAnimationHandler::Unregister(AnimationID_t id)
{
    m_Animations.erase(id);
}

CGUIAnimation* CGUIAnimationHandler::GetAnimation(AnimationID_t id) const
{
    auto it = m_Animations.find(id);
    return it == m_Animations.end() ? nullptr : it->second;
}

bool CGUIAnimationHandler::StopAnimation(AnimationID_t id)
{
    CGUIAnimation* animation = GetAnimation(id);
    if (!animation)
        return false;
    animation->StopAnimation();
    return true;
}

void CGUIAnimationHandler::DeleteAllAnimations()
{
    // Deleting an animation changes the map and may run observers that delete others, so the IDs
    // are collected first. An ID that has gone by its turn yields null, which delete ignores.
    std::vector<AnimationID_t> owned;
    for (const auto& [id, animation] : m_Animations) {
        if (animation->GetDeleteAfterFinish())
            owned.push_back(id);
    }
    for (AnimationID_t id : owned)
        delete GetAnimation(id);
}

void CGUIAnimationHandler::AddObserver(CGUIAnimationObserver* observer)
{
    if (observer && !Contains(m_Observers, observer))
        m_Observers.push_back(observer);
}

void CGUIAnimationHandler::RemoveObserver(CGUIAnimationObserver* observer)
{
    Erase(m_Observers, observer);
}

void CGUIAnimationHandler::ForgetObserver(CGUIAnimationObserver* observer)
{
    Erase(m_Observers, observer);
    for (auto& [id, animation] : m_Animations)
        Erase(animation->m_Observers, observer);
}

void CGUIAnimationHandler::Notify(CGUIAnimation& animation, CGUIAnimationObserver::Status status)
{
    // Observers may stop, delete or start animations and detach observers: every step
    // re-checks that the animation and the observer are still there.
    const AnimationID_t id = animation.GetID();
    const std::vector<CGUIAnimationObserver*> own = animation.m_Observers;
    for (CGUIAnimationObserver* observer : own) {
        CGUIAnimation* alive = GetAnimation(id);
        if (!alive || !Contains(alive->m_Observers, observer))
            continue;
        observer->OnStatusChanged(id, status);
    }
    // These observers are told even when one of the animation's own has just deleted it, so only
    // the copied ID is used from here on.
    const std::vector<CGUIAnimationObserver*> global = m_Observers;
    for (CGUIAnimationObserver* observer : global) {
        if (Contains(m_Observers, observer))
            observer->OnStatusChanged(id, status);
    }
}

// --- Animation ----------------------------------------------------------------------------

CGUIAnimation::CGUIAnimation(uint32_t durationMs, uint32_t delayMs, uint32_t stepMs)
    : m_ID(CGUIAnimationHandler::Instance().Register(this)), m_DurationMs(durationMs),
      m_DelayMs(delayMs), m_StepMs(stepMs)
{}

CGUIAnimation::~CGUIAnimation()
{
    // Deleted while running: the observers still hear its end, once.
    if (m_Running) {
        m_Running = false;
        m_Finished = true;
        StopAnimationTimer();
        // Must come before Unregister: Notify skips the animation's own observers once the ID is
        // no longer found.
        CGUIAnimationHandler::Instance().Notify(*this, CGUIAnimationObserver::Stopped);
    }
    CGUIAnimationHandler::Instance().Unregister(m_ID);
}

void CGUIAnimation::AddObserver(CGUIAnimationObserver* observer)
{
    if (observer && !Contains(m_Observers, observer))
        m_Observers.push_back(observer);
}

void CGUIAnimation::RemoveObserver(CGUIAnimationObserver* observer)
{
    Erase(m_Observers, observer);
}

bool CGUIAnimation::StartAnimation()
{
    if (m_Finished)
        return false;
    // Calling this during a run starts the timing over from now and reports Started again.
    m_StartTick = CGUITimer::GetTime();
    m_Running = true;
    StartAnimationTimer(m_StepMs);
    CGUIAnimationHandler::Instance().Notify(*this, CGUIAnimationObserver::Started);
    return true;
}

void CGUIAnimation::StopAnimation()
{
    End(CGUIAnimationObserver::Stopped);
}

void CGUIAnimation::DoAnimate(uint32_t)
{
    if (!m_Running)
        return;
    const uint32_t elapsed = CGUITimer::GetTime() - m_StartTick;
    if (elapsed < m_DelayMs)
        return;
    const uint32_t run = elapsed - m_DelayMs;
    // With a delay of 100 and a duration of 400, 300 ms after the start gives run 200 and progress
    // 0.5. A zero duration goes straight to 1 without dividing.
    const float progress = m_DurationMs == 0 || run >= m_DurationMs
                               ? 1.0f
                               : static_cast<float>(run) / static_cast<float>(m_DurationMs);
    // End may delete this object, so nothing may touch a member after either call.
    if (!OnProgress(progress))
        End(CGUIAnimationObserver::Stopped);
    else if (progress >= 1.0f)
        End(CGUIAnimationObserver::Finished);
}

void CGUIAnimation::End(CGUIAnimationObserver::Status status)
{
    if (!m_Running)
        return;
    // Cleared before the observers run, so a StopAnimation from one of them returns at once and
    // the end is reported only once.
    m_Running = false;
    m_Finished = true;
    StopAnimationTimer();
    auto& handler = CGUIAnimationHandler::Instance();
    // Copied because the member may be gone after Notify. The lookup below must also stay ahead of
    // the read of m_DeleteAfterFinish for that reason.
    const AnimationID_t id = m_ID;
    handler.Notify(*this, status);
    // An observer may have deleted it already.
    if (handler.GetAnimation(id) == this && m_DeleteAfterFinish)
        delete this;
}

// --- Move ---------------------------------------------------------------------------------

CGUIAnimationMove::CGUIAnimationMove(CGUIObject* object, int32_t easingX, int32_t easingY,
                                     eC_Value startX, eC_Value startY, eC_Value endX, eC_Value endY,
                                     uint32_t durationMs, uint32_t delayMs, uint32_t stepMs)
    : CGUIAnimation(durationMs, delayMs, stepMs), m_Object(object), m_EasingX(easingX),
      m_EasingY(easingY), m_StartX(startX), m_StartY(startY), m_EndX(endX), m_EndY(endY)
{}

bool CGUIAnimationMove::OnProgress(float progress)
{
    // If the moved object has been deleted, the false ends the run as Stopped.
    CGUIObject* object = m_Object.Get();
    if (!object)
        return false;
    // The end position is set directly, so neither rounding nor the easing curve can leave the
    // object slightly off.
    if (progress >= 1.0f) {
        object->SetRelPos(m_EndX, m_EndY);
        return true;
    }
    // Each axis has its own easing: from 10 to 50, an eased value of 0.25 gives 20.
    object->SetRelPos(m_StartX + (m_EndX - m_StartX) * GUIEase(m_EasingX, progress),
                      m_StartY + (m_EndY - m_StartY) * GUIEase(m_EasingY, progress));
    return true;
}
