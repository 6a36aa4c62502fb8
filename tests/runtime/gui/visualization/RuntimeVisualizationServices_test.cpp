#include <visualization/RuntimeVisualizationServices.h>
#include <visualization/ScreenChanger.h>

#include <app/RuntimeImpl.h>
#include <runner/RootVisualizationAbs.h>

#include <gtest/gtest.h>

#include <kit/GUICompositeObject.h>

namespace {

TEST(RuntimeRootVisualizationTest, LivesUnderTheKitRootAndGoesWithEitherOwner)
{
    RuntimeImpl runtime(false, false, false, false);
    CGUICompositeObject kitRoot(nullptr, CGUIRect(0, 0, 800, 480));

    auto owner = CreateRuntimeRootVisualization(kitRoot, runtime);
    ASSERT_EQ(kitRoot.GetNumberOfChildren(), 1u);
    auto* source = dynamic_cast<ScreenChangerSourceAbs*>(owner.get());
    ASSERT_NE(source, nullptr);
    ScreenChangerAbs* changer = source->GetScreenChanger();
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(changer->GetCurrentScreenId(), -1);
    // No screen can be had without a project: the change fails and nothing stays blocked.
    EXPECT_FALSE(changer->ChangeScreen(3, 0, true, false));
    EXPECT_EQ(changer->GetCurrentScreenId(), -1);
    owner.reset();
    EXPECT_EQ(kitRoot.GetNumberOfChildren(), 0u);

    // The runner deletes its kit children before it drops the root's owner.
    owner = CreateRuntimeRootVisualization(kitRoot, runtime);
    kitRoot.RemoveAllObjects();
    EXPECT_EQ(dynamic_cast<ScreenChangerSourceAbs&>(*owner).GetScreenChanger(), nullptr);
    owner->CloseAllPopups();
    EXPECT_FALSE(owner->IsFrameTimeShown());
    owner.reset();
}

} // namespace
