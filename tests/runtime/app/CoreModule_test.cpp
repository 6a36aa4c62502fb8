#include <app/CoreModule.h>

#include <services/TaskQueue.h>

#include <gtest/gtest.h>

namespace {

TEST(CoreModuleTest, ReleasingTheLastHolderDestroysTheTaskQueue)
{
    Tiller::Utility::TaskQueue* before = &Tiller::Utility::TaskQueue::Instance();
    int ran = 0;
    Tiller::Utility::TaskQueue::Instance().Post([&ran] { ++ran; });
    auto module = Tiller::Core::CreateCoreModule();
    auto second = module;
    module.reset();
    // Still held: the queue and its task stay.
    EXPECT_EQ(&Tiller::Utility::TaskQueue::Instance(), before);
    second.reset();
    // The task was dropped with the queue, not run.
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(ran, 0);
    Tiller::Utility::TaskQueue::Destroy();
}

TEST(CoreModuleTest, WithoutAQueueDestroyingDoesNothing)
{
    Tiller::Utility::TaskQueue::Destroy();
    EXPECT_NO_THROW(Tiller::Core::CreateCoreModule().reset());
}

} // namespace
