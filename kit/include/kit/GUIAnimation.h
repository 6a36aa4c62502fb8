// Animations on the kit timer: a base with status, observers and an id, and the move animation.
#pragma once

#include <kit/GUIObject.h>
#include <kit/GUITimer.h>

#include <cstdint>
#include <map>
#include <vector>

class CGUIAnimation;

using AnimationID_t = int32_t;
inline constexpr AnimationID_t NO_ANIMATION = -1;

// Told about status changes. Each animation that started reports exactly one end: Finished when
// it reached its end, Stopped when it was stopped or its object went away first.
class HALYARD_KIT_EXPORT CGUIAnimationObserver
{
public:
    enum Status : int32_t
    {
        Started = 0,
        Stopped = 1,
        Finished = 2
    };

    CGUIAnimationObserver() = default;
    // Detaches from every animation and from the handler.
    virtual ~CGUIAnimationObserver();
    CGUIAnimationObserver(const CGUIAnimationObserver&) = delete;
    CGUIAnimationObserver& operator=(const CGUIAnimationObserver&) = delete;

    virtual void OnStatusChanged(AnimationID_t animation, Status status) = 0;
};

// Owns the running animations' registry: ids, lookup, stopping, and observers of all animations.
class HALYARD_KIT_EXPORT CGUIAnimationHandler
{
public:
    static CGUIAnimationHandler& Instance();

    // Null once the animation is gone.
    CGUIAnimation* GetAnimation(AnimationID_t id) const;
    // Stops a running animation (status Stopped); false for an unknown id.
    bool StopAnimation(AnimationID_t id);
    // Deletes every animation that was marked to delete itself (used when the root goes).
    void DeleteAllAnimations();

    // Observers told about every animation.
    void AddObserver(CGUIAnimationObserver* observer);
    void RemoveObserver(CGUIAnimationObserver* observer);

private:
    friend class CGUIAnimation;
    friend class CGUIAnimationObserver;
    CGUIAnimationHandler() = default;
    AnimationID_t Register(CGUIAnimation* animation);
    void Unregister(AnimationID_t id);
    void ForgetObserver(CGUIAnimationObserver* observer);
    void Notify(CGUIAnimation& animation, CGUIAnimationObserver::Status status);

    std::map<AnimationID_t, CGUIAnimation*> m_Animations;
    std::vector<CGUIAnimationObserver*> m_Observers;
    AnimationID_t m_NextID = 1;
};

// Runs for a duration in steps of stepMs after an optional delay. Subclasses place things in
// OnProgress. An animation marked to delete itself is deleted by the kit after its end notice.
class HALYARD_KIT_EXPORT CGUIAnimation : public CGUIAnimatable
{
public:
    CGUIAnimation(uint32_t durationMs, uint32_t delayMs, uint32_t stepMs);
    ~CGUIAnimation() override;

    AnimationID_t GetID() const { return m_ID; }
    uint32_t GetDuration() const { return m_DurationMs; }
    bool IsRunning() const { return m_Running; }
    bool IsFinished() const { return m_Finished; }

    void AddObserver(CGUIAnimationObserver* observer);
    void RemoveObserver(CGUIAnimationObserver* observer);
    void SetDeleteAfterFinish(bool deleteAfterFinish) { m_DeleteAfterFinish = deleteAfterFinish; }
    bool GetDeleteAfterFinish() const { return m_DeleteAfterFinish; }

    // Starts (or restarts from the beginning). False when it already ended: an animation runs once.
    bool StartAnimation();
    // Ends a running animation where it is; observers hear Stopped.
    void StopAnimation();

    void DoAnimate(uint32_t elapsedMs) final;

protected:
    // progress in [0, 1]; 1 exactly once, at the end. False ends the animation at once as
    // Stopped (its target went away).
    virtual bool OnProgress(float progress) = 0;

private:
    friend class CGUIAnimationHandler;
    friend class CGUIAnimationObserver;
    void End(CGUIAnimationObserver::Status status);

    AnimationID_t m_ID;
    uint32_t m_DurationMs;
    uint32_t m_DelayMs;
    uint32_t m_StepMs;
    uint32_t m_StartTick = 0;
    bool m_Running = false;
    bool m_Finished = false;
    bool m_DeleteAfterFinish = false;
    std::vector<CGUIAnimationObserver*> m_Observers;
};

// Moves an object's relative position from a start to an end point, each axis with its easing.
// The object is held weakly: if it goes, the animation stops.
class HALYARD_KIT_EXPORT CGUIAnimationMove final : public CGUIAnimation
{
public:
    CGUIAnimationMove(CGUIObject* object, int32_t easingX, int32_t easingY, eC_Value startX,
                      eC_Value startY, eC_Value endX, eC_Value endY, uint32_t durationMs,
                      uint32_t delayMs = 0, uint32_t stepMs = 25);

    CGUIObject* GetObject() const { return m_Object.Get(); }

protected:
    bool OnProgress(float progress) override;

private:
    CGUIObjectHandle m_Object;
    int32_t m_EasingX;
    int32_t m_EasingY;
    eC_Value m_StartX;
    eC_Value m_StartY;
    eC_Value m_EndX;
    eC_Value m_EndY;
};
