// The alarm history memory as the runtime's start finds it below its data folder: "NO HISTORY
// MEMORY FOUND" aborts the start exactly when neither the flash nor the NVRAM memory gives a
// region. Flash regions that cannot be used move the ring to two NVRAM blocks, and a damaged
// flash block is set aside and made anew; both starts go on without that message.
#include "LauncherFixture.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The region files of the four ring blocks, by their ids in memory order.
const std::vector<std::string> BlockFiles = {
    "d0fb6718-a84f-d711-8b9e-00485412653f.dat",
    "d1fb6718-a84f-d711-8b9e-00485412653f.dat",
    "d2fb6718-a84f-d711-8b9e-00485412653f.dat",
    "49a54e70-48b1-344a-8bad-43194a705c6c.dat",
};

const char* const NoMemory = "NO HISTORY MEMORY FOUND";

std::size_t RegionFiles(const fs::path& folder)
{
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        count += entry.is_regular_file() && entry.path().extension() == ".dat" ? 1 : 0;
    }
    return count;
}

class AlarmMemoryTest : public Halyard::Test::LauncherFixture
{
protected:
    AlarmMemoryTest() { WriteProject(); }

    fs::path Data() const { return m_Dir.File("data"); }
};

TEST_F(AlarmMemoryTest, NoHistoryMemoryAbortsTheStartOnlyWhenNeitherMemoryGivesARegion)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path& data)> prepare;
        bool noMemory;
        std::size_t flashRegions;
        std::size_t nvramRegions;
        const char* alsoSaid;
    };
    const Case cases[] = {
        {"sound memories", [](const fs::path&) {}, false, 4, 0, nullptr},
        // Plain files where the two kinds' folders belong: no region of either kind can be made.
        {"neither memory",
         [](const fs::path& data) {
             for (const char* kind : {"Flash", "Nvram"}) {
                 std::ofstream(data / kind) << "not a folder";
             }
         },
         true, 0, 0, nullptr},
        // Folders where the flash regions' files belong: the flash memory gives no region.
        {"no flash region",
         [](const fs::path& data) {
             for (const std::string& file : BlockFiles) {
                 fs::create_directories(data / "Flash" / file);
             }
         },
         false, 0, 2, nullptr},
        {"a damaged flash block",
         [](const fs::path& data) {
             fs::create_directories(data / "Flash");
             std::ofstream(data / "Flash" / BlockFiles[1]) << "cut";
         },
         false, 4, 0, "The history memory block 1 was damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(Data(), ignored);
        fs::create_directories(Data());
        c.prepare(Data());
        const std::string log = m_Dir.File(std::string("run-") + std::to_string(m_Runs) + ".log");
        Halyard::Test::ProgramRun run = StartProject(log);
        if (c.noMemory) {
            EXPECT_EQ(run.Wait(), 128 + SIGABRT) << run.Output();
            EXPECT_NE(run.Output().find(NoMemory), std::string::npos) << run.Output();
            EXPECT_EQ(ReadText(log).find("Start-up finished"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(WaitForStart(log)) << run.Output() << ReadText(log);
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
        const std::string said = run.Output() + ReadText(log);
        EXPECT_EQ(said.find(NoMemory), std::string::npos) << said;
        if (c.alsoSaid != nullptr) {
            EXPECT_NE(said.find(c.alsoSaid), std::string::npos) << said;
        }
        EXPECT_EQ(RegionFiles(Data() / "Flash"), c.flashRegions);
        EXPECT_EQ(RegionFiles(Data() / "Nvram"), c.nvramRegions);
    }
}

} // namespace
