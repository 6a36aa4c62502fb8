// A log file whose disk runs full: the room handler hears of it once, lines are dropped while
// there is no room, and the log goes on once there is room again.
#include <logger/OutputPolicy.h>

#include <support/CiCheck.h>
#include <support/LogCapture.h>
#include <support/SmallTmpfs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using kc::Logger::OutputPolicy::Dynamic;

std::vector<std::pair<std::string, bool>> g_Told;

void Record(const std::string& file, bool full)
{
    g_Told.emplace_back(file, full);
}

class FullDiskTest : public ::testing::Test
{
protected:
    FullDiskTest()
    {
        g_Told.clear();
        Dynamic::SetRoomHandler(&Record);
    }
    ~FullDiskTest() override
    {
        Dynamic::Close();
        Dynamic::SetRoomHandler(nullptr);
    }

    Halyard::Test::LogCapture capture;
};

// /dev/full refuses every write for lack of room.
TEST_F(FullDiskTest, AFullDiskIsToldOnceHoweverManyLinesFail)
{
    ASSERT_TRUE(Dynamic::Set("/dev/full:a"));
    for (int i = 0; i < 50; ++i) {
        Dynamic::Output("a line that finds no room\n");
    }
    ASSERT_EQ(g_Told.size(), 1u);
    EXPECT_EQ(g_Told[0], std::make_pair(std::string("/dev/full"), true));
}

// A small tmpfs of its own, where mounting is allowed: the log fills it, drops what finds no
// room, and goes on once a file that took the room is gone.
TEST_F(FullDiskTest, TheLogGoesOnWhenThereIsRoomAgain)
{
    const std::string disk = capture.Dir().File("disk");
    const Halyard::Test::SmallTmpfs tmpfs(disk, "64k");
    if (!tmpfs.IsMounted()) {
        HALYARD_MISSING_PEER("no tmpfs can be mounted here: " + tmpfs.Error());
    }
    const std::string log = disk + "/run.log";
    const std::string filler = disk + "/filler";
    {
        std::ofstream fill(filler, std::ios::binary);
        fill << std::string(60 * 1024, 'x');
    }
    ASSERT_TRUE(Dynamic::Set(log));
    const std::string line(100, 'l');
    for (int i = 0; i < 200; ++i) {
        Dynamic::Output(line + "\n");
    }
    ASSERT_EQ(g_Told.size(), 1u);
    EXPECT_EQ(g_Told[0], std::make_pair(log, true));

    std::filesystem::remove(filler);
    Dynamic::Output("room again\n");
    ASSERT_EQ(g_Told.size(), 2u);
    EXPECT_EQ(g_Told[1], std::make_pair(log, false));
    Dynamic::Close();
    std::ifstream in(log, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("room again\n"), std::string::npos);
}

} // namespace
