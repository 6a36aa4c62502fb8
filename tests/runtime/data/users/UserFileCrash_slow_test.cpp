#include "UsersFixture.h"

#include <support/WaitFor.h>

#include <platform/Process.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

using Halyard::Test::WaitFor;

// The rounds the file holds, or -1 for a file that is not whole: the header's counts match the
// size, every record's index is its place, the first `kept` users are still there and the names
// behind them count up.
long CheckWhole(const std::string& path, uint32_t kept)
{
    const std::vector<uint8_t> bytes = Halyard::Test::ReadFileBytes(path);
    Users::UserFileHeader header;
    if (!Users::DecodeHeader(bytes, header)) {
        ADD_FAILURE() << "no header";
        return -1;
    }
    if (bytes.size() != header.firstRecord + std::size_t{header.userCount} * header.stride ||
        header.recordCount != header.userCount || header.userCount < kept) {
        ADD_FAILURE() << "counts and size differ: " << bytes.size();
        return -1;
    }
    long last = -1;
    for (uint32_t i = 0; i < header.userCount; ++i) {
        Users::StoredUser stored;
        if (!Users::DecodeRecord(bytes, header, i, stored) || stored.user.recordIndex != i) {
            ADD_FAILURE() << "record " << i;
            return -1;
        }
        if (i < kept) {
            if (stored.user.name != (i == 0 ? "keep" : "k" + std::to_string(i))) {
                ADD_FAILURE() << "kept user " << i << " is " << stored.user.name;
                return -1;
            }
            continue;
        }
        const long round = std::stol(stored.user.name.substr(1));
        if (round <= last) {
            ADD_FAILURE() << "order";
            return -1;
        }
        last = round;
    }
    return last;
}

// "keep" and enough users behind it for a file of several megabytes: every change rewrites all
// of it, so that a kill lands inside the writing of its temporary file.
std::vector<uint8_t> LargeUserFile(uint32_t users)
{
    std::string json = R"({"historyDepth": "3", "maxUsers": "65535", "users": [)"
                       R"({"name": "keep", "password": "keeppw"})";
    for (uint32_t i = 1; i < users; ++i) {
        json += R"(, {"name": "k)" + std::to_string(i) + R"(", "password": "pw"})";
    }
    return Halyard::Test::BuildUserFileOrFail(json + "]}");
}

std::vector<std::string> Temporaries(const Halyard::Test::TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(UserFileCrash, AKillDuringChangesLeavesTheOldOrTheNewFileAndTheNextOpenNoLeftovers)
{
    constexpr uint32_t Kept = 30000;
    const std::vector<uint8_t> large = LargeUserFile(Kept);
    ASSERT_GT(large.size(), 3u << 20);
    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    Halyard::Test::TempDir dir;
    const std::string path = dir.File("Demo.PWM");
    int cutShort = 0;
    for (int round = 0; round < 12; ++round) {
        // Each round's writer counts its users from u0 on.
        Halyard::Test::WriteFileBytes(path, large);
        std::filesystem::remove(dir.File("started"));
        Platform::ProcessId child = 0;
        ASSERT_EQ(Platform::SpawnProcess(HALYARD_USERFILE_CHILD,
                                         {HALYARD_USERFILE_CHILD, dir.Path().string()},
                                         std::nullopt, "", child),
                  0);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir.File("started")); },
                            std::chrono::seconds(60)));
        // Every other round waits for a change to be on its way (its temporary file there),
        // so that many kills land inside the writing; the others kill at any point.
        if (round % 2 == 0) {
            EXPECT_TRUE(WaitFor([&] { return !Temporaries(dir).empty(); }));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
        }
        ASSERT_TRUE(Platform::SignalProcess(child, Platform::StopSignal::Kill));
        Platform::ExitStatus status;
        ASSERT_EQ(Platform::WaitForProcess(child, std::nullopt, &status),
                  Platform::WaitResult::Exited);
        EXPECT_NE(status.signal, 0);
        cutShort += Temporaries(dir).empty() ? 0 : 1;
        EXPECT_GE(CheckWhole(path, Kept), 0) << "round " << round;

        // The next open removes what the killed change left and reads every user.
        Users::UserFile fresh;
        std::vector<Users::StoredUser> users;
        ASSERT_TRUE(fresh.OpenPath(path, ""));
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{}) << "round " << round;
        ASSERT_TRUE(fresh.ReadUsers(users));
        ASSERT_GE(users.size(), Kept);
        EXPECT_EQ(users.front().user.name, "keep");
    }
    // Else no kill landed inside a change and the leftovers were never looked for.
    EXPECT_GT(cutShort, 0);
}

} // namespace
