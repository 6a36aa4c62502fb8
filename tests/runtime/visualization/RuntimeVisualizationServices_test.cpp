#include <controls/ScreenChanger.h>
#include <visualization/RuntimeVisualizationServices.h>

#include <visualization/RootVisualization.h>

#include <app/RuntimeImpl.h>
#include <controls/PopupButton.h>
#include <resources/ResourceManager.h>
#include <runner/RootVisualizationAbs.h>
#include <screens/ScreenAbs.h>
#include <screens/ScreenBase.h>
#include <screens/ScreenFileLayout.h>
#include <services/BitmapFile.h>
#include <util/StringMap.h>

#include <SampleScreens.h>
#include <ScreenWriter.h>
#include <support/FakeMemoryStatus.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <kit/GUICommand.h>
#include <kit/GUICompositeObject.h>
#include <kit/GUIImageLoader.h>
#include <kit/GUIResourceManager.h>
#include <kit/GfxWrapRec.h>

#include <cstring>
#include <filesystem>
#include <fstream>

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

// A pop-up button on a project screen reads its pop-up screen from the project when the screen
// is built; a click opens that very screen as the dialog screen, a screen change takes it back
// beside the button, and everything goes with the root once.
TEST(RuntimeRootVisualizationTest, PopupButtonsOpenTheScreenReadWithThem)
{
    ProjectScreens project({{2, "two.mgf"}, {3, "three.mgf"}, {7, "popup.mgf"}}, {"three.mgf"});
    const std::string mgf = project.dir.File("project/appl/mgf/Local/");
    MgfTools::ScreenDescription popup = MgfTools::ManyItemsScreen(2, 0);
    popup.head.kind = 34;
    popup.head.rect = {0, 0, 200, 100};
    MgfTools::ScreenDescription two;
    MgfTools::BodyBuilder body;
    body.U16(7).U8(1).U8(0);
    for (int i = 0; i < 2; ++i)
        body.Colour({0xFF000000u, 0xFFFFFFFFu, 0});
    two.items.push_back(MgfTools::MakeItem(ScreenFile::Type::PopupButton, 0, 0, body.Take(), 1));
    std::string error;
    ASSERT_TRUE(MgfTools::WriteScreenFile(popup, mgf + "popup.mgf", error)) << error;
    ASSERT_TRUE(MgfTools::WriteScreenFile(two, mgf + "two.mgf", error)) << error;

    Halyard::Test::SystemMessageRecorder messages;
    CGUICompositeObject kitRoot(nullptr, CGUIRect(0, 0, 800, 480));
    auto owner = CreateRuntimeRootVisualization(kitRoot, project.runtime);
    RootVisualization* root = RootOf(*owner);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->PerformPendingScreenChange());
    // The button of the current screen and the screen it keeps.
    const auto shown = [root]() -> std::pair<Controls::PopupButton*, Screens::ScreenBase*> {
        Controls::PopupButton* button = nullptr;
        if (auto* screen = dynamic_cast<Screens::ScreenBase*>(root->GetCurrentScreen()))
            screen->GetRegistry().ForEachOf(
                ScreenFile::Type::PopupButton, [&button](Controls::ControlBase& control) {
                    button = dynamic_cast<Controls::PopupButton*>(&control);
                });
        return {button, button ? dynamic_cast<Screens::ScreenBase*>(button->GetPopup()) : nullptr};
    };
    CGUICommandHandler::Instance().Open();
    CGUIObjectHandle handle;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto [button, kept] = shown();
        ASSERT_NE(button, nullptr);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetId(), 7);
        EXPECT_TRUE(kept->IsInvisible());
        handle = CGUIObjectHandle(kept);
        const CGUIObjectHandle buttonHandle(button);
        button->RunAction(true);
        CGUICommandHandler::Instance().Execute();
        EXPECT_EQ(root->GetSlideInPanel(), kept);
        EXPECT_FALSE(kept->IsInvisible());
        // The screen left may stay cached or go, with its button and the pop-up together.
        ASSERT_TRUE(root->ChangeScreen(3, uint8_t{0}, true, false));
        EXPECT_EQ(root->GetSlideInPanel(), nullptr);
        EXPECT_EQ(bool(handle), bool(buttonHandle));
        if (handle) {
            EXPECT_EQ(kept->GetParent(), button->GetParent());
        }
        ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    }
    EXPECT_TRUE(messages.All().empty());
    shown().first->RunAction(true);
    CGUICommandHandler::Instance().Execute();
    handle = CGUIObjectHandle(shown().second);
    ASSERT_TRUE(handle);
    owner.reset();
    EXPECT_FALSE(handle);
    EXPECT_EQ(kitRoot.GetNumberOfChildren(), 0u);
}

} // namespace

// The root's resource manager sizes the kit image cache from the free memory and fills it with
// the project's images from "appl/bmp/", smallest first, unless told not to prefetch.
TEST(RuntimeRootVisualizationTest, TheImageCacheIsSizedAndFilledFromTheProjectsImages)
{
    // A 10 x 10 display: one display of pixels is c = 400 bytes. The images are estimated at
    // 5 bytes a pixel: 64x64 20480, 16x16 1280, 32x32 5120; 26880 together.
    constexpr uint64_t C = 400;
    constexpr uint64_t Threshold = 0x100000;
    struct Case
    {
        const char* name;
        uint64_t available;
        bool noPrefetch;
        bool active;
        uint64_t cacheSize;
        uint32_t prefetched;
        // What the decoded images hold in the kit cache, at 4 bytes a pixel.
        uint64_t inUse;
    };
    const std::vector<Case> cases{
        // 80 c is more than all images together: the cache shrinks to their sum.
        {"plenty", Threshold + 201 * C + 1024, false, true, 26880, 3, 16384 + 1024 + 4096},
        // 20480 bytes above the threshold give 20 c = 8000: the two smaller images (kept at
        // 4 bytes a pixel) fit, the largest not.
        {"tight", Threshold + 20480, false, true, 8000, 2, 1024 + 4096},
        {"no prefetch", Threshold + 201 * C + 1024, true, true, 80 * C, 0, 0},
        {"too little free", Threshold - 1024, false, false, 0, 0, 0},
    };
    // The renderer's resources give the kit its decoders in the program.
    CGUIImageLoader::AddDefaultDecoders();
    CGfxWrapRec gfx{320, 240};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIResourceManager::Destroy();
        CGfxWrap::SetInstance(&gfx);
        Halyard::Test::SystemMessageRecorder messages;
        ProjectScreens project({{2, "two.mgf"}}, {"two.mgf"});
        Halyard::Test::FakeMemoryStatus memory(project.dir);
        memory.SetAvailable(c.available);
        project.runtime.SetDisplayWidth(10);
        project.runtime.SetDisplayHeight(10);
        project.runtime.SetNoImagePrefetch(c.noPrefetch ? 1 : 0);
        const std::string bmp = project.dir.File("project/appl/bmp/");
        std::filesystem::create_directories(bmp);
        const std::vector<uint32_t> sides{64, 16, 32};
        project.runtime.SetImageCount(static_cast<uint32_t>(sides.size()));
        for (uint32_t i = 0; i < sides.size(); ++i) {
            const std::string name = "image" + std::to_string(i) + ".bmp";
            const uint32_t side = sides[i];
            std::vector<uint8_t> pixels(BitmapImageSize(side, int32_t(side), 24), 0x40);
            ASSERT_TRUE(
                SaveBitmapFile(side, int32_t(side), 24, pixels.data(), pixels.size(), bmp + name));
            project.runtime.GetImageNameTable().Insert(i, name);
        }

        CGUICompositeObject kitRoot(nullptr, CGUIRect(0, 0, 800, 480));
        auto owner = CreateRuntimeRootVisualization(kitRoot, project.runtime);
        const Resource::ImageCache* cache = Resource::Manager::Instance().GetImageCache();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->IsActive(), c.active);
        EXPECT_EQ(cache->GetPrefetchedCount(), c.prefetched);
        EXPECT_EQ(CGUIResourceManager::Instance().GetImageCacheUsage(), c.inUse);
        if (c.active) {
            EXPECT_EQ(CGUIResourceManager::Instance().GetImageCacheSize(), c.cacheSize);
            EXPECT_TRUE(messages.All().empty());
        } else {
            ASSERT_EQ(messages.All().size(), 1u);
            EXPECT_NE(messages.Texts().at(0).find("Cannot initiate image cache"),
                      std::string::npos);
        }
        owner.reset();
        CGUIResourceManager::Destroy();
        CGfxWrap::ClearInstance(&gfx);
    }
}

// A shown screen takes its prefetch links from the project's screen prefetch file, and the plan
// for the next screens starts from them; a damaged file or a screen without a table entry only
// costs the links.
TEST(RuntimeRootVisualizationTest, ScreensTakeTheirLinksFromTheScreenPrefetchFile)
{
    struct Case
    {
        const char* name;
        const char* signature;
        bool tableEntry;
        bool linked;
    };
    for (const Case& c :
         {Case{"linked", "SPFETCH", true, true}, Case{"damaged file", "PRJGF1", true, false},
          Case{"no table entry", "SPFETCH", false, false}}) {
        SCOPED_TRACE(c.name);
        ProjectScreens project({{2, "two.mgf"}, {5, "five.mgf"}}, {"two.mgf", "five.mgf"});
        // The 32-byte prefetch file header, then screen 2's table: its back weight, screen 5 and
        // the keyboard of kind code 0 (data type 2) for id 7.
        std::vector<uint8_t> bytes(32, 0);
        std::memcpy(bytes.data(), c.signature, std::strlen(c.signature));
        bytes.insert(bytes.end(), {0xFF, 0xFF, 0, 40, 5, 0, 255, 100, 7, 0, 0, 30});
        for (int i = 0; i < 4; ++i) {
            bytes[8 + i] = uint8_t(bytes.size() >> (8 * i));
            bytes[12 + i] = uint8_t(373u >> (8 * i));
        }
        const std::string spf = project.dir.File("project/appl/Local.spf");
        std::ofstream(spf, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        project.runtime.SetScreenPrefetchPath(spf);
        if (c.tableEntry)
            project.runtime.SetScreenLinks(2, 3, 32);

        CGUICompositeObject kitRoot(nullptr, CGUIRect(0, 0, 800, 480));
        auto owner = CreateRuntimeRootVisualization(kitRoot, project.runtime);
        RootVisualization* root = RootOf(*owner);
        ASSERT_TRUE(root->PerformPendingScreenChange());
        Screens::ScreenAbs* shown = root->GetCurrentScreen();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetName(), "two.mgf");
        const std::vector<Screens::ScreenReference>& links = shown->GetReferences();
        ASSERT_EQ(links.size(), c.linked ? 2u : 0u);
        EXPECT_EQ(shown->GetBackWeight(), c.linked ? 40 : 0);
        bool fivePlanned = false;
        for (const Resource::PrefetchCandidate& candidate :
             Resource::Manager::Instance().GetCandidates())
            fivePlanned = fivePlanned || (candidate.id == 5 && candidate.kind == 255);
        EXPECT_EQ(fivePlanned, c.linked);
        if (c.linked) {
            EXPECT_EQ(links[0].id, 5);
            EXPECT_EQ(links[0].kind, 255);
            EXPECT_EQ(links[0].weight, 100);
            EXPECT_EQ(links[1].id, 7);
            EXPECT_EQ(links[1].kind, 2);
            EXPECT_EQ(links[1].weight, 30);
        }
    }
}
