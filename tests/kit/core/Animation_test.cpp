// Move animations on the injected clock: end position, easing, exactly one end notice, and
// objects, observers or animations that go away while it runs.
#include "KitHarness.h"

#include <kit/GUIAnimation.h>
#include <kit/GUIEasing.h>

#include <gtest/gtest.h>

#include <functional>

using namespace KitTest;
using Status = CGUIAnimationObserver::Status;

namespace {

struct Recorder : CGUIAnimationObserver
{
    void OnStatusChanged(AnimationID_t id, Status status) override
    {
        notices.emplace_back(id, status);
        if (onNotice)
            onNotice(id, status);
    }
    int Count(Status status) const
    {
        return int(std::count_if(notices.begin(), notices.end(),
                                 [&](auto& n) { return n.second == status; }));
    }
    std::vector<std::pair<AnimationID_t, Status>> notices;
    std::function<void(AnimationID_t, Status)> onNotice;
};

class Animation : public ::testing::Test
{
protected:
    Harness h;
    Recorder observer;
    CGUIObject* box = new CGUIObject(&h.root, 0, 0, 50, 50);
};

TEST_F(Animation, MoveEndsAtItsEndPositionWithOneFinishedNotice)
{
    auto* move = new CGUIAnimationMove(box, int32_t(GUIEasing::CubicInOut),
                                       int32_t(GUIEasing::Linear), 0, 0, 800, -480, 300, 0, 25);
    move->AddObserver(&observer);
    move->SetDeleteAfterFinish(true);
    const AnimationID_t id = move->GetID();
    ASSERT_TRUE(move->StartAnimation());

    std::vector<eC_Value> xs;
    for (int i = 0; i < 20; ++i) {
        h.clock.AdvanceMs(25);
        h.Turn();
        xs.push_back(box->GetRelXPos());
    }
    EXPECT_EQ(box->GetRelXPos(), 800);
    EXPECT_EQ(box->GetRelYPos(), -480);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_LT(xs[1], 800 * 2.0f / 12); // eased in: slower than linear at the start
    EXPECT_EQ(observer.Count(Status::Started), 1);
    EXPECT_EQ(observer.Count(Status::Finished), 1);
    EXPECT_EQ(observer.Count(Status::Stopped), 0);
    EXPECT_EQ(CGUIAnimationHandler::Instance().GetAnimation(id), nullptr); // deleted itself
}

TEST_F(Animation, LinearAxisIsHalfwayAtHalfTheDuration)
{
    CGUIAnimationMove move(box, 0, 0, 100, 0, 300, 200, 200, 0, 25);
    move.StartAnimation();
    h.RunFor(100, 25);
    EXPECT_FLOAT_EQ(box->GetRelXPos(), 200);
    EXPECT_FLOAT_EQ(box->GetRelYPos(), 100);
    EXPECT_TRUE(move.IsRunning());
}

TEST_F(Animation, DelayHoldsTheStartAndARunAnimationCannotRestart)
{
    CGUIAnimationMove move(box, 0, 0, 0, 0, 100, 0, 100, 200, 25);
    move.AddObserver(&observer);
    move.StartAnimation();
    h.RunFor(150, 25);
    EXPECT_EQ(box->GetRelXPos(), 0);
    h.RunFor(500, 25);
    EXPECT_EQ(box->GetRelXPos(), 100);
    EXPECT_FALSE(move.StartAnimation());
    EXPECT_EQ(observer.Count(Status::Finished), 1);
}

TEST_F(Animation, StoppedByIdReportsOneStoppedNoticeAndStaysWhereItWas)
{
    CGUIAnimationHandler::Instance().AddObserver(&observer); // told about every animation
    auto* move = new CGUIAnimationMove(box, 0, 0, 0, 0, 100, 0, 100);
    move->SetDeleteAfterFinish(true);
    const AnimationID_t id = move->GetID();
    move->StartAnimation();
    h.RunFor(50, 25);
    const eC_Value where = box->GetRelXPos();
    EXPECT_TRUE(CGUIAnimationHandler::Instance().StopAnimation(id));
    EXPECT_FALSE(CGUIAnimationHandler::Instance().StopAnimation(id));
    h.RunFor(200, 25);
    EXPECT_EQ(box->GetRelXPos(), where);
    EXPECT_EQ(observer.Count(Status::Stopped), 1);
    EXPECT_EQ(observer.Count(Status::Finished), 0);
    CGUIAnimationHandler::Instance().RemoveObserver(&observer);
}

TEST_F(Animation, ObjectDestroyedWhileMovingStopsTheAnimation)
{
    auto* move = new CGUIAnimationMove(box, 0, 0, 0, 0, 100, 0, 100);
    move->AddObserver(&observer);
    move->SetDeleteAfterFinish(true);
    move->StartAnimation();
    h.RunFor(25, 25);
    delete box;
    h.RunFor(200, 25);
    EXPECT_EQ(observer.Count(Status::Stopped), 1);
    EXPECT_EQ(observer.Count(Status::Finished), 0);
}

TEST_F(Animation, ObserverMayDeleteTheAnimationOrItselfFromTheEndNotice)
{
    auto* move = new CGUIAnimationMove(box, 0, 0, 0, 0, 100, 0, 50);
    move->SetDeleteAfterFinish(true); // and the observer deletes it too: must not be freed twice
    auto* selfDeleting = new Recorder;
    selfDeleting->onNotice = [&](AnimationID_t id, Status status) {
        if (status != Status::Finished)
            return;
        delete CGUIAnimationHandler::Instance().GetAnimation(id);
        delete selfDeleting;
    };
    move->AddObserver(selfDeleting);
    move->AddObserver(&observer); // after the deletion: no notice for a freed animation
    move->StartAnimation();
    h.RunFor(100, 25);
    EXPECT_EQ(box->GetRelXPos(), 100);
    EXPECT_EQ(observer.Count(Status::Finished), 0);
}

TEST_F(Animation, DestroyedObserverIsNotToldAnymore)
{
    CGUIAnimationMove move(box, 0, 0, 0, 0, 100, 0, 50);
    {
        Recorder shortLived;
        move.AddObserver(&shortLived);
        move.StartAnimation();
    }
    h.RunFor(100, 25); // ASan would catch a notice to the freed observer
    EXPECT_TRUE(move.IsFinished());
}

TEST_F(Animation, DeletingARunningAnimationEndsItOnce)
{
    auto* move = new CGUIAnimationMove(box, 0, 0, 0, 0, 100, 0, 100);
    move->AddObserver(&observer);
    move->StartAnimation();
    delete move;
    h.RunFor(200, 25);
    EXPECT_EQ(observer.Count(Status::Stopped), 1);
    EXPECT_EQ(box->GetRelXPos(), 0);
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne)
{
    for (int32_t easing = 0; easing <= int32_t(GUIEasing::CircInOut); ++easing) {
        EXPECT_FLOAT_EQ(GUIEase(easing, 0), 0) << easing;
        EXPECT_FLOAT_EQ(GUIEase(easing, 1), 1) << easing;
        EXPECT_FLOAT_EQ(GUIEase(easing, 2), 1) << easing; // clamped
        float last = 0;
        for (float t = 0.05f; t <= 1.0f; t += 0.05f) {
            const float v = GUIEase(easing, t);
            EXPECT_GE(v, last - 1e-6f) << easing << " at " << t;
            last = v;
        }
    }
    EXPECT_FLOAT_EQ(GUIEase(999, 0.3f), 0.3f); // unknown: linear
}

} // namespace
