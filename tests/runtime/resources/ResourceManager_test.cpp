// The resource manager over screen files written by the screen-file writer: the cache limits,
// loading on demand and in the background, the prefetch plan and the memory watch.
#include "support/CountingScreenLoader.h"
#include "support/RecordScreenLoader.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <ScreenWriter.h>

#include <resources/ItemListLoader.h>
#include <resources/ResourceManager.h>

#include <items/ControlFactory.h>

#include <services/MemoryStatus.h>
#include <services/TaskQueue.h>

#include <kit/GUICompositeObject.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace Halyard::Test;
using Resource::Manager;
using Resource::PrefetchCandidate;

namespace {

constexpr uint64_t MiB = 0x100000;

// Stands in for the owner of the screens. The manager asks it which screen is current, and the
// tests set that, the history and the requested id directly through the public fields.
class FakeResourceRoot final : public Resource::ResourceRootAbs
{
public:
    CGUICompositeObject& GetContainer() override { return container; }
    Screens::ScreenAbs* GetCurrentScreen() const override { return current; }
    uint16_t GetRequestedScreenId() const override { return requested; }
    std::vector<uint16_t> GetScreenHistory() const override { return history; }
    void LeaveScreen(Screens::ScreenAbs& screen) override
    {
        // Only the id is kept, so the record stays usable after the screen itself is gone.
        left.push_back(screen.GetId());
        current = nullptr;
    }

    CGUICompositeObject container{nullptr, CGUIRect(0, 0, 800, 480)};
    Screens::ScreenAbs* current = nullptr;
    uint16_t requested = 0xFFFF;
    std::vector<uint16_t> history;
    std::vector<uint16_t> left;
};

// Each test writes its screen files, calls Start for a manager with chosen limits, and then works
// through Show, PlanPrefetch and Drain. The loaders read real files but count their starts and
// records, which is how a test tells a cached screen from one read again.
class ResourceManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The manager goes first, then the task queue runs whatever is still waiting, while the
        // root, the factory and the folder still exist.
        manager.reset();
        Tiller::Utility::TaskQueue::Instance().Run();
    }

    // A screen file of `items` rectangles.
    void WriteScreen(uint16_t id, int items, uint8_t kind = 255)
    {
        MgfTools::ScreenDescription screen;
        screen.head.name = "screen " + std::to_string(id);
        // 255 marks an ordinary screen here and leaves the head's default kind in place. Any other
        // value goes into both the head and the file name.
        if (kind != 255)
            screen.head.kind = kind; // a keyboard's value kind
        for (int i = 0; i < items; ++i) {
            MgfTools::ItemRecord item;
            item.head = MgfTools::MakeHead(3, 0, 0, 10, 10);
            item.body.resize(16);
            screen.items.push_back(item);
        }
        std::string error;
        // ASSERT_TRUE returns from WriteScreen only; the calling test goes on after a failed
        // write.
        ASSERT_TRUE(MgfTools::WriteScreenFile(
            screen, dir.File(RecordScreenLoader::NameOf(id, kind)), error))
            << error;
    }
    // Builds a new manager in place of the one before, so one test can call it repeatedly. The
    // limit goes in as the project would set it: -1 gives the defaults, 0 turns caching and
    // prefetching off.
    void Start(int16_t limit, uint64_t minimumFree = 0)
    {
        auto screens = std::make_unique<CountingScreenLoader>(RealLoader());
        auto keyboards = std::make_unique<CountingScreenLoader>(RealLoader());
        // The raw pointers are taken before ownership moves into Init. They are valid only as long
        // as this manager lives.
        loader = screens.get();
        keyboardLoader = keyboards.get();
        manager = std::make_unique<Manager>();
        Resource::ManagerSettings settings;
        settings.screenCacheMaxCount = limit;
        settings.minimumFreeMemory = minimumFree;
        // The memory source reads the field at each call, so a test changes the reported free
        // memory between two Shows just by assigning available.
        manager->Init(root, settings, std::move(screens), std::move(keyboards), nullptr,
                      [this] { return available; });
    }
    // Plays one screen change. Pending releases are flushed while the old screen is still current,
    // so that one survives the flush and can go at the next change. When loading fails, the root
    // keeps its old current screen.
    Screens::ScreenAbs* Show(uint16_t id)
    {
        manager->FlushPendingHandlers();
        Screens::ScreenAbs* screen = manager->GetScreen(id);
        if (screen != nullptr)
            root.current = screen;
        return screen;
    }
    // Runs the prefetch to its end and returns the number of steps that reported more work. The
    // bound of 10000 keeps a queue that never finishes from hanging the test.
    int Drain()
    {
        int steps = 0;
        while (manager->ProcessPrefetchQueue() && steps < 10000)
            ++steps;
        return steps;
    }
    // Replaces all links of the screen. The count is passed as uint8_t, so more than 255 links
    // would wrap around.
    static void Link(Screens::ScreenAbs& screen, std::vector<Screens::ScreenReference> links,
                     uint8_t backWeight = 0)
    {
        screen.ResizeReferences(uint8_t(links.size()));
        for (size_t i = 0; i < links.size(); ++i)
            *screen.GetReference(uint8_t(i)) = links[i];
        screen.SetBackWeight(backWeight);
    }

    TempDir dir;
    SystemMessageRecorder messages;
    FakeResourceRoot root;
    uint64_t available = 1024 * MiB;
    // The item list readers over the test's folder, with the file names of the counting fake.
    std::unique_ptr<Resource::ScreenLoaderAbs> RealLoader()
    {
        return std::make_unique<Resource::ItemListLoader>(
            [this](uint16_t id, uint8_t kind) {
                return dir.File(RecordScreenLoader::NameOf(id, kind));
            },
            factory, Items::ItemEnvironment{});
    }

    // Declared before the manager and therefore destroyed after it, since members go in reverse
    // order.
    Items::ControlFactory factory;
    CountingScreenLoader* loader = nullptr;
    CountingScreenLoader* keyboardLoader = nullptr;
    std::unique_ptr<Manager> manager;
};

TEST_F(ResourceManagerTest, TheProjectLimitSetsPlanLimitAndCacheSize)
{
    struct Case
    {
        int16_t limit;
        uint32_t planLimit;
        size_t cached;
        bool prefetch;
    };
    for (int id = 1; id <= 12; ++id)
        WriteScreen(uint16_t(id), 2);
    // Twelve screens are shown in each case, so a count of 12 means that none was turned away.
    // With a limit of 10 the first ten stay cached and the last one shown is not; the plan is
    // capped at 50 even when 100 is asked for.
    for (const Case& c : {Case{-1, 50, 12, true}, Case{0, 0, 0, false}, Case{10, 10, 10, true},
                          Case{100, 50, 12, true}}) {
        Start(c.limit);
        EXPECT_EQ(c.planLimit, manager->GetPlanLimit()) << c.limit;
        EXPECT_EQ(c.prefetch, manager->IsPrefetchEnabled()) << c.limit;
        for (int id = 1; id <= 12; ++id)
            ASSERT_NE(nullptr, Show(uint16_t(id))) << id;
        EXPECT_EQ(c.cached, manager->GetCachedCount()) << c.limit;
        manager->FlushPendingHandlers();
        EXPECT_EQ(c.cached < 12 ? 1u : 0u, manager->GetReleaseQueueSize())
            << "only the current screen, not cached, stays queued";
        // The next Start replaces the manager that held this screen, so the root must not go on
        // pointing to it.
        root.current = nullptr;
    }
}

TEST_F(ResourceManagerTest, ACachedScreenIsNotReadAgain)
{
    WriteScreen(1, 3);
    Start(-1);
    Screens::ScreenAbs* first = Show(1);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(3u, static_cast<Screens::ScreenBase*>(first)->GetNumberOfChildren());
    EXPECT_EQ(first, Show(1));
    EXPECT_EQ(1, (loader->starts[{1, 255}]));
    // The manager hangs a loaded screen into the root's container.
    EXPECT_EQ(&root.container, static_cast<Screens::ScreenBase*>(first)->GetParent());
}

TEST_F(ResourceManagerTest, MissingAndDamagedFilesPostTheMessageAndGiveNull)
{
    WriteScreen(2, 3);
    {
        // The last record announces more than the file holds.
        std::fstream file(dir.File("2.mgf"), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0, std::ios::end);
        const auto end = static_cast<std::streamoff>(file.tellp());
        // Steps back over the 16 body bytes WriteScreen gives each item and another 104 bytes
        // before them. The four bytes written there make 65535 when read low byte first.
        file.seekp(end - 16 - 104);
        const char huge[4] = {char(0xFF), char(0xFF), 0, 0};
        file.write(huge, 4);
    }
    Start(-1);
    EXPECT_EQ(nullptr, Show(1));
    EXPECT_EQ(nullptr, Show(2));
    const auto all = messages.All();
    ASSERT_EQ(2u, all.size());
    EXPECT_NE(std::string::npos, all[0].text.find("1.mgf"));
    EXPECT_NE(std::string::npos, all[1].text.find("2.mgf"));
    for (const auto& message : all)
        EXPECT_EQ(SystemMessage::Action::Continue, message.action) << "the runtime goes on";
    // A failed read has to leave the loader idle, or the next screen could not be started cleanly.
    EXPECT_FALSE(loader->InProgress());
    EXPECT_EQ(0u, manager->GetCachedCount());
}

TEST_F(ResourceManagerTest, AScreenBeingPrefetchedIsFinishedNotReadTwice)
{
    WriteScreen(1, 1);
    WriteScreen(2, 5);
    Start(-1);
    Screens::ScreenAbs* shown = Show(1);
    Link(*shown, {{2, 255, 100}});
    manager->PlanPrefetch(*shown, nullptr);
    // The shown screen has the highest weight in its own plan and comes first in the queue, so
    // this step only finds it cached.
    EXPECT_TRUE(manager->ProcessPrefetchQueue()) << "screen 1 is cached: nothing to do";
    EXPECT_TRUE(manager->ProcessPrefetchQueue());
    EXPECT_TRUE(manager->ProcessPrefetchQueue());
    // Five items are enough to leave screen 2 unfinished after two more steps. It does not count
    // as cached until it has been read to the end.
    ASSERT_TRUE(loader->InProgress());
    EXPECT_FALSE(manager->IsCached(2, 255));

    Screens::ScreenAbs* second = Show(2);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(5u, static_cast<Screens::ScreenBase*>(second)->GetNumberOfChildren());
    EXPECT_EQ(1, (loader->starts[{2, 255}]));
    // One record for screen 1 and five for screen 2: the records read in the background were kept
    // and only the rest was read.
    EXPECT_EQ(6, loader->records);
    EXPECT_FALSE(manager->ProcessPrefetchQueue()) << "nothing left";
}

TEST_F(ResourceManagerTest, AHalfLoadedPrefetchOfAnotherScreenIsDroppedAndLoadedAgainLater)
{
    WriteScreen(1, 1);
    WriteScreen(2, 5);
    WriteScreen(3, 2);
    Start(-1);
    Screens::ScreenAbs* shown = Show(1);
    Link(*shown, {{2, 255, 100}});
    manager->PlanPrefetch(*shown, nullptr);
    manager->ProcessPrefetchQueue();
    manager->ProcessPrefetchQueue();
    manager->ProcessPrefetchQueue();
    ASSERT_TRUE(loader->InProgress());

    // The loader works on one screen at a time, so a demand for screen 3 gives up the half-read
    // screen 2. Its place in the plan is not lost, and Drain reads it from the beginning.
    ASSERT_NE(nullptr, Show(3));
    EXPECT_TRUE(manager->IsCached(3, 255));
    EXPECT_FALSE(manager->IsCached(2, 255));
    Drain();
    EXPECT_TRUE(manager->IsCached(2, 255));
    EXPECT_EQ(2, (loader->starts[{2, 255}])) << "read again from its start";
    EXPECT_EQ(5u, static_cast<Screens::ScreenBase*>(manager->GetScreen(2))->GetNumberOfChildren());
}

TEST_F(ResourceManagerTest, ThePlanMergesLinksBackWeightAndHistory)
{
    WriteScreen(1, 1);
    WriteScreen(2, 1);
    Start(-1);
    Screens::ScreenAbs* left = Show(1);
    Screens::ScreenAbs* shown = Show(2);
    // The shown screen's links count in full and those of the screen just left count half: 5 gets
    // 100 + 60 / 2 = 130, and 7 gets 50 / 2 = 25.
    Link(*shown, {{5, 255, 100}, {9, 255, 250}, {6, 3, 30}}, 40);
    Link(*left, {{5, 255, 60}, {7, 255, 50}});
    // Screen 1 gets the back weight 40 plus 10 and 8 for its two places in the history, 58 in all.
    // Screen 9 would pass 255 and is held there. Screen 8, behind the 0xFFFF, does not enter the
    // plan.
    root.history = {1, 9, 1, 0xFFFF, 8};
    manager->PlanPrefetch(*shown, left);
    EXPECT_EQ(
        (Resource::CandidateList{
            {1, 255, 58}, {2, 255, 255}, {5, 255, 130}, {6, 3, 30}, {7, 255, 25}, {9, 255, 255}}),
        manager->GetCandidates());
    EXPECT_EQ(6u, manager->GetQueuedCount());

    // With room for three, only the heaviest candidates remain: 2 and 9 with 255, then 5 with 130.
    // Screen 1 with 58 drops out of the plan and out of the cache, and as it is not current, the
    // flush can release it.
    manager->SetCacheMaxCount(3);
    manager->PlanPrefetch(*shown, left);
    EXPECT_EQ((Resource::CandidateList{{2, 255, 255}, {5, 255, 130}, {9, 255, 255}}),
              manager->GetCandidates());
    EXPECT_FALSE(manager->IsCached(1, 255)) << "left the cache";
    EXPECT_EQ(1u, manager->GetReleaseQueueSize());
    manager->FlushPendingHandlers();
    EXPECT_EQ(0u, manager->GetReleaseQueueSize());
    EXPECT_TRUE(manager->IsCached(2, 255));
}

TEST_F(ResourceManagerTest, HistoryWeightsAddUpAndStopAtTen)
{
    // The newest place weighs 10 and each older one a point less. Screen 4 stands at places one,
    // three and five; 12 is the eleventh entry and gets nothing.
    const Resource::CandidateList list =
        Resource::HistoryCandidates({4, 5, 4, 6, 4, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ((Resource::CandidateList{{4, 255, 10 + 8 + 6},
                                       {5, 255, 9},
                                       {6, 255, 7},
                                       {7, 255, 5},
                                       {8, 255, 4},
                                       {9, 255, 3},
                                       {10, 255, 2},
                                       {11, 255, 1}}),
              list);
}

TEST_F(ResourceManagerTest, MergedWeightsSaturate)
{
    Resource::CandidateList candidates{{1, 255, 200}, {2, 3, 10}};
    Resource::CandidateList source{{1, 255, 100}, {2, 255, 8}, {2, 3, 9}};
    // The last argument divides the source weights, rounding down: 200 + 100 / 2 = 250 and 10 + 9
    // / 2 = 14. Matched entries are taken out of the source, and what remains keeps its undivided
    // weight of 8.
    Resource::MergeCandidates(candidates, source, 2);
    EXPECT_EQ((Resource::CandidateList{{1, 255, 250}, {2, 3, 14}}), candidates);
    EXPECT_EQ((Resource::CandidateList{{2, 255, 8}}), source) << "kinds must match as well";
    source = {{1, 255, 100}};
    // Undivided, 250 + 100 would be 350, which does not fit the 8-bit weight and stops at 255
    // instead of wrapping to 94.
    Resource::MergeCandidates(candidates, source, 1);
    EXPECT_EQ(255, candidates[0].weight);
}

TEST_F(ResourceManagerTest, ThePlanQueuesAtMostFiftyAndNeverTheNoScreenIds)
{
    WriteScreen(1, 1);
    Start(-1);
    Screens::ScreenAbs* shown = Show(1);
    // Weights of 200 put both ids ahead of the sixty links with 50, so they are sure to survive
    // the cut. The plan then holds the shown screen, these two and 47 of the links, and 50 - 2 =
    // 48 are queued.
    std::vector<Screens::ScreenReference> links{{65000, 3, 200}, {0xFFFF, 255, 200}};
    for (uint16_t id = 100; id < 160; ++id)
        links.push_back({id, 255, 50});
    Link(*shown, links);
    manager->PlanPrefetch(*shown, nullptr);
    EXPECT_EQ(50u, manager->GetCandidates().size());
    EXPECT_EQ(48u, manager->GetQueuedCount()) << "65000 and 0xFFFF are planned, never queued";
}

TEST_F(ResourceManagerTest, TheMemoryWatchWarnsThenReducesThenRecovers)
{
    for (uint16_t id = 1; id <= 6; ++id)
        WriteScreen(id, 1);
    Start(-1, 10 * MiB);
    available = 100 * MiB;
    Show(1);
    Show(2);
    Screens::ScreenAbs* shown = Show(3);
    Link(*shown, {{4, 255, 10}, {5, 255, 10}});
    root.history = {2, 1};
    manager->PlanPrefetch(*shown, nullptr);
    // The shown screen, its two links and the two screens of the history. None has been processed
    // yet, so the warning below has a full queue to empty.
    ASSERT_EQ(5u, manager->GetQueuedCount());
    ASSERT_EQ(3u, manager->GetCachedCount());

    available = 10 * MiB + MiB / 2; // below the warning threshold
    Show(4);
    EXPECT_TRUE(manager->IsWatchCritical());
    // The memory check runs before screen 4 enters the cache: the limit is frozen at the three
    // screens cached by then, and the count still grows to four afterwards.
    EXPECT_EQ(3u, manager->GetPlanLimit()) << "as many as are cached";
    EXPECT_EQ(0u, manager->GetQueuedCount());
    EXPECT_TRUE(manager->IsPrefetchEnabled());
    EXPECT_EQ(4u, manager->GetCachedCount());

    available = 9 * MiB; // below the minimum
    Screens::ScreenAbs* low = Show(5);
    ASSERT_NE(nullptr, low) << "still shown";
    EXPECT_TRUE(manager->IsReducedMode());
    EXPECT_FALSE(manager->IsPrefetchEnabled());
    EXPECT_EQ(0u, manager->GetCachedCount()) << "all caches emptied, the new screen not kept";
    manager->PlanPrefetch(*low, nullptr);
    EXPECT_EQ(0u, manager->GetQueuedCount()) << "no prefetch while reduced";

    available = 100 * MiB;
    Show(6);
    EXPECT_FALSE(manager->IsReducedMode());
    EXPECT_TRUE(manager->IsPrefetchEnabled());
    EXPECT_FALSE(manager->IsWatchCritical());
    EXPECT_EQ(50u, manager->GetPlanLimit());
    // Only screen 6 is cached; the screens dropped in reduced mode are not brought back.
    EXPECT_EQ(1u, manager->GetCachedCount());
}

TEST_F(ResourceManagerTest, APrefetchWaitsForRoomAndAMemorySourceThatReportsNothingFree)
{
    WriteScreen(1, 1);
    WriteScreen(2, 1);
    WriteScreen(3, 1);
    Start(-1, 10 * MiB);
    available = 100 * MiB;
    Screens::ScreenAbs* shown = Show(1);
    Link(*shown, {{2, 255, 10}});
    manager->PlanPrefetch(*shown, nullptr);
    // Zero is taken as a real reading, not as an unknown one, so the prefetch is held back.
    available = 0;
    Drain();
    EXPECT_FALSE(manager->IsCached(2, 255)) << "no room";
    EXPECT_EQ(0, (loader->starts[{2, 255}]));
    ASSERT_NE(nullptr, Show(2)) << "shown on demand all the same";
    EXPECT_TRUE(manager->IsWatchCritical());
    // Zero is far below the 10 MiB minimum, yet the watch passes through the warning first.
    // Reduced mode needs a second low reading, which comes with Show(3).
    EXPECT_FALSE(manager->IsReducedMode()) << "the first low report warns";
    ASSERT_NE(nullptr, Show(3));
    EXPECT_TRUE(manager->IsReducedMode()) << "the next one reduces";
    EXPECT_EQ(0u, manager->GetCachedCount());
}

TEST_F(ResourceManagerTest, KeyboardsAreCachedByIdAndValueKind)
{
    WriteScreen(65200, 2, 3);
    WriteScreen(65200, 2, 4);
    Start(-1);
    // These two ids are refused without a message. The single message counted at the end belongs
    // to 65201, which has no file.
    EXPECT_EQ(nullptr, manager->GetKeyboard(65000, 3));
    EXPECT_EQ(nullptr, manager->GetKeyboard(0xFFFF, 3));
    Screens::ScreenAbs* three = manager->GetKeyboard(65200, 3);
    Screens::ScreenAbs* four = manager->GetKeyboard(65200, 4);
    ASSERT_NE(nullptr, three);
    ASSERT_NE(nullptr, four);
    EXPECT_NE(three, four);
    EXPECT_FALSE(static_cast<Screens::ScreenBase*>(three)->IsInvisible()) << "made visible";
    EXPECT_EQ(three, manager->GetKeyboard(65200, 3));
    // Keyboards go through their own loader, so the counts of the screen loader would not show
    // them.
    EXPECT_EQ(1, (keyboardLoader->starts[{65200, 3}]));
    EXPECT_EQ(nullptr, manager->GetKeyboard(65201, 3));
    EXPECT_EQ(1u, messages.All().size());
}

TEST_F(ResourceManagerTest, ClearReleasesAllButTheCurrentScreen)
{
    WriteScreen(1, 1);
    WriteScreen(2, 1);
    Start(-1);
    Show(1);
    Show(2);
    // Clear empties the cache into the release queue; the flush does the releasing and passes over
    // the screen the root still names as current.
    manager->Clear();
    EXPECT_EQ(0u, manager->GetCachedCount());
    manager->FlushPendingHandlers();
    EXPECT_EQ(1u, manager->GetReleaseQueueSize()) << "the current screen stays queued";
    root.current = nullptr;
    manager->Clear();
    manager->FlushPendingHandlers();
    EXPECT_EQ(0u, manager->GetReleaseQueueSize());
    // A released screen also has to leave the container, where it would otherwise remain as a
    // child.
    EXPECT_EQ(0u, root.container.GetNumberOfChildren());
}

TEST(KeyboardScreenIds, ConfiguredIdsAboveTheBuiltInsStand)
{
    EXPECT_EQ(65300, Resource::GetKeyboardScreenId(65300, 3));
    EXPECT_EQ(65002, Resource::GetKeyboardScreenId(0, 2));
    EXPECT_EQ(65200, Resource::GetKeyboardScreenId(0, 4));
    // A configured 65000 does not count as a keyboard of its own, so the value kind decides, just
    // as it does for 0 and 12. Only 65300 is returned unchanged.
    EXPECT_EQ(65115, Resource::GetKeyboardScreenId(65000, 30));
    EXPECT_EQ(65127, Resource::GetKeyboardScreenId(12, 31));
    EXPECT_EQ(18, Resource::GetKeyboardScreenId(0, 18));
}

} // namespace

namespace {

// Without an injected source the watch reads the machine's status files (here made up).
TEST_F(ResourceManagerTest, TheDefaultMemorySourceIsTheMemoryStatus)
{
    Memory::Sources sources;
    sources.memInfo = dir.File("meminfo");
    sources.processStatus = dir.File("status");
    sources.processCgroup = dir.File("cgroup");
    sources.cgroupRoot = dir.File("sys");
    // A terabyte of address space against 1000 kB in use leaves MemAvailable as the tight figure:
    // 5120 kB, or 5 MiB, against a minimum of 10 MiB.
    sources.addressSpaceBytes = uint64_t{1} << 40;
    std::ofstream(sources.memInfo) << "MemTotal: 8192000 kB\nMemAvailable: 5120 kB\n";
    std::ofstream(sources.processStatus) << "Name:\tfake\nVmSize:\t 1000 kB\n";
    std::ofstream(sources.processCgroup) << "0::/app.scope\n";
    Memory::SetSources(sources);
    WriteScreen(1, 1);
    WriteScreen(2, 1);
    manager = std::make_unique<Manager>();
    Resource::ManagerSettings settings;
    settings.minimumFreeMemory = 10 * MiB;
    // Leaving out the last argument selects the default memory source. The counting loaders are
    // not used here, so loader and keyboardLoader stay null.
    manager->Init(root, settings, RealLoader(), RealLoader(), nullptr);
    // Two screens are needed, because the first low reading only warns and the second one reduces.
    Show(1);
    Show(2);
    EXPECT_TRUE(manager->IsReducedMode()) << "5 MiB available is below the minimum";
    // The sources are shared by the whole process; without this reset, later tests would go on
    // reading the made-up files.
    Memory::SetSources(Memory::Sources{});
}

} // namespace
