// 200 screens of 100 rectangles each, cached by the resource manager: the resident memory they
// add, per screen and per item, and the time to load one screen from its file beside the time to
// read the same file's bytes. Prints both.
#include "Aims.h"

#include <support/NullResourceRoot.h>

#include <ScreenWriter.h>

#include <resources/ItemListLoader.h>
#include <resources/ResourceManager.h>

#include <items/ControlFactory.h>

#include <services/MemoryStatus.h>
#include <services/TaskQueue.h>

#include <kit/GUICompositeObject.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Ids run from 1 to this count; they name the files, are passed to the manager and divide the
// totals into means.
constexpr int ScreenCount = 200;
constexpr int ItemCount = 100;

double Us(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

} // namespace

// The files are written before the first memory figure and the manager is set up before it too, so
// the difference covers the loading loop alone.
int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("resource_bench", argc, argv);
    // The process id in the name keeps two runs at the same time out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("resource_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    MgfTools::ScreenDescription screen;
    for (int i = 0; i < ItemCount; ++i) {
        MgfTools::ItemRecord item;
        item.head = MgfTools::MakeHead(3, int16_t(i), 0, int16_t(i + 10), 10);
        item.body.resize(16);
        screen.items.push_back(item);
    }
    std::string error;
    for (int id = 1; id <= ScreenCount; ++id) {
        if (!MgfTools::WriteScreenFile(screen, (folder / (std::to_string(id) + ".mgf")).string(),
                                       error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    Halyard::Test::NullResourceRoot root;
    auto manager = std::make_unique<Resource::Manager>();
    Items::ControlFactory factory;
    // Kind 255 gives the bare name, any other kind a suffix: id 7 gives 7.mgf with kind 255 and
    // 7_2.mgf with kind 2. The lambda holds the folder by reference, so its copies in the loaders
    // need the folder to outlive them.
    const auto path = [&folder](uint16_t id, uint8_t kind) {
        return (folder / (kind == 255 ? std::to_string(id) + ".mgf"
                                      : std::to_string(id) + "_" + std::to_string(kind) + ".mgf"))
            .string();
    };
    // Both loaders share one path rule and one factory. The last argument answers 2^40 at each
    // call, whatever the machine's state.
    manager->Init(
        root, Resource::ManagerSettings{},
        std::make_unique<Resource::ItemListLoader>(path, factory, Items::ItemEnvironment{}),
        std::make_unique<Resource::ItemListLoader>(path, factory, Items::ItemEnvironment{}),
        nullptr, [] { return uint64_t{1} << 40; });

    const uint64_t before = Memory::GetProcessUsed();
    Clock::duration loading{};
    for (int id = 1; id <= ScreenCount; ++id) {
        const auto start = Clock::now();
        // Each id is asked for once, so no request repeats an earlier one. The result is dropped
        // here; GetCachedCount below tells how many screens stayed.
        manager->GetScreen(uint16_t(id));
        loading += Clock::now() - start;
    }
    // Taken before the reading loop, whose buffers would otherwise count as screen memory.
    const uint64_t after = Memory::GetProcessUsed();

    Clock::duration reading{};
    for (int id = 1; id <= ScreenCount; ++id) {
        const auto start = Clock::now();
        std::ifstream in(folder / (std::to_string(id) + ".mgf"), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        reading += Clock::now() - start;
    }
    // The figures are unsigned: if the process did not grow, a plain subtraction could wrap to a
    // huge number, so the result is 0 then.
    const uint64_t held = after > before ? after - before : 0;
    std::printf("cached screens: %zu of %d items each\n", manager->GetCachedCount(), ItemCount);
    // Whole-number division drops fractions: 4,096,000 bytes held print as 4000 KiB, 20480 bytes a
    // screen and 204 bytes an item, while the last aims line passes 204.8.
    std::printf("memory held: %llu KiB (%llu bytes a screen, %llu bytes an item)\n",
                static_cast<unsigned long long>(held / 1024),
                static_cast<unsigned long long>(held / ScreenCount),
                static_cast<unsigned long long>(held / ScreenCount / ItemCount));
    const double load = Us(loading) / ScreenCount;
    const double read = Us(reading) / ScreenCount;
    std::printf("load one screen: %.1f us; read its bytes: %.1f us; ratio %.1f\n", load, read,
                read > 0 ? load / read : 0.0);
    // The factory is declared after the manager and would be destroyed first at the end of main;
    // the reset ends the manager while factory and folder still exist.
    manager.reset();
    // Run after the reset, so that work queued up to then, including any from the manager's end,
    // is done before the folder is removed.
    Tiller::Utility::TaskQueue::Instance().Run();
    std::filesystem::remove_all(folder);
    aims.Shown("load screen", load, read, "us");
    aims.Shown("bytes an item", static_cast<double>(held) / ScreenCount / ItemCount, NAN, "B");
    return aims.Exit();
}
