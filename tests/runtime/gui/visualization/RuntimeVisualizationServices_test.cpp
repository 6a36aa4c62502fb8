#include <visualization/RuntimeVisualizationServices.h>
#include <visualization/ScreenChanger.h>

#include <visualization/RootVisualization.h>

#include <app/RuntimeImpl.h>
#include <resources/ResourceManager.h>
#include <runner/RootVisualizationAbs.h>
#include <screens/ScreenAbs.h>
#include <util/StringMap.h>

#include <SampleScreens.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <kit/GUICompositeObject.h>

#include <filesystem>

namespace {

RootVisualization* RootOf(RootVisualizationAbs& owner)
{
    return dynamic_cast<RootVisualization*>(
        dynamic_cast<ScreenChangerSourceAbs&>(owner).GetScreenChanger());
}

// A runtime whose screen-file table names the screens; the files are written for `written` only.
class ProjectScreens
{
public:
    ProjectScreens(const std::vector<std::pair<uint32_t, std::string>>& table,
                   const std::vector<std::string>& written)
    {
        runtime.SetProjectDirectory(dir.File("project") + "/");
        runtime.SetVisualizationGroup("Local");
        for (const auto& [id, name] : table) {
            runtime.GetScreenFileTable().Insert(id, name);
        }
        const std::string mgf = dir.File("project/appl/mgf/Local/");
        std::filesystem::create_directories(mgf);
        for (const std::string& name : written) {
            // A rectangle and a text.
            MgfTools::ScreenDescription screen = MgfTools::ManyItemsScreen(3, 0);
            screen.items.erase(screen.items.begin());
            screen.head.name = name;
            std::string error;
            EXPECT_TRUE(MgfTools::WriteScreenFile(screen, mgf + name, error)) << error;
        }
    }

    Halyard::Test::TempDir dir;
    RuntimeImpl runtime{false, false, false, false};
};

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

TEST(RuntimeRootVisualizationTest, TheStartScreenIsTheLowestScreenIdOfTheTable)
{
    struct Case
    {
        std::vector<std::pair<uint32_t, std::string>> table;
        uint16_t start;
    };
    const std::vector<Case> cases{
        {{}, 0xFFFF},
        {{{65010, "kb.mgf"}}, 0xFFFF},
        {{{9, "a.mgf"}, {65005, "kb.mgf"}, {4, "b.mgf"}, {12, "c.mgf"}}, 4},
        {{{0, "zero.mgf"}, {1, "one.mgf"}}, 0},
    };
    for (const Case& c : cases) {
        ProjectScreens project(c.table, {});
        EXPECT_EQ(StartScreenOf(project.runtime), c.start);
        CGUICompositeObject kitRoot(nullptr, CGUIRect(0, 0, 800, 480));
        auto owner = CreateRuntimeRootVisualization(kitRoot, project.runtime);
        EXPECT_EQ(RootOf(*owner)->HasPendingScreenChange(), c.start != 0xFFFF);
    }
}

// The root loads its screens from the project's files through the resource manager; the manager
// goes with the root whichever of its owners deletes it first, with a screen shown.
TEST(RuntimeRootVisualizationTest, ShowsTheProjectsScreensFromTheirFiles)
{
    ProjectScreens project({{2, "two.mgf"}, {5, "five.mgf"}, {6, "missing.mgf"}},
                           {"two.mgf", "five.mgf"});
    for (const bool kitFirst : {false, true}) {
        CGUICompositeObject kitRoot(nullptr, CGUIRect(0, 0, 800, 480));
        auto owner = CreateRuntimeRootVisualization(kitRoot, project.runtime);
        RootVisualization* root = RootOf(*owner);
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(root->PerformPendingScreenChange());
        EXPECT_FALSE(root->HasPendingScreenChange());
        EXPECT_FALSE(root->PerformPendingScreenChange()) << "performed once";
        ASSERT_NE(root->GetCurrentScreen(), nullptr);
        EXPECT_EQ(root->GetCurrentScreenId(), 2);
        EXPECT_EQ(root->GetCurrentScreen()->GetName(), "two.mgf");
        EXPECT_EQ(root->GetCurrentScreen()->GetObject().GetNumberOfChildren(), 2u);

        ASSERT_TRUE(root->ChangeScreen(5, uint8_t{0}, true, false));
        EXPECT_EQ(root->GetCurrentScreen()->GetName(), "five.mgf");
        EXPECT_FALSE(root->ChangeScreen(6, uint8_t{0}, true, false));
        EXPECT_EQ(root->GetCurrentScreenId(), 5);
        ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
        EXPECT_EQ(root->GetCurrentScreen()->GetName(), "two.mgf");
        EXPECT_GE(Resource::Manager::Instance().GetCachedCount(), 1u);

        if (kitFirst) {
            kitRoot.RemoveAllObjects();
            EXPECT_EQ(Resource::Manager::Instance().GetCachedCount(), 0u);
        }
        owner.reset();
        EXPECT_EQ(kitRoot.GetNumberOfChildren(), 0u);
    }
}

} // namespace
