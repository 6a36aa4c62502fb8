#include "UsersFixture.h"

#include <support/WaitFor.h>

#include <platform/Process.h>

namespace {

using Halyard::Test::WaitFor;

// The rounds the file holds, or -1 for a file that is not whole: the header's counts match the
// size, every record's index is its place and the names count up.
long CheckWhole(const std::string& path)
{
    const std::vector<uint8_t> bytes = Halyard::Test::ReadFileBytes(path);
    Users::UserFileHeader header;
    if (!Users::DecodeHeader(bytes, header)) {
        ADD_FAILURE() << "no header";
        return -1;
    }
    if (bytes.size() != header.firstRecord + std::size_t{header.userCount} * header.stride ||
        header.recordCount != header.userCount) {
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
        if (i > 0) {
            const long round = std::stol(stored.user.name.substr(1));
            if (round <= last) {
                ADD_FAILURE() << "order";
                return -1;
            }
            last = round;
        }
    }
    return last;
}

TEST(UserFileCrash, AKillDuringChangesLeavesTheOldOrTheNewFile)
{
    for (int round = 0; round < 4; ++round) {
        Halyard::Test::TempDir dir;
        const std::string path = dir.File("Demo.PWM");
        Halyard::Test::WriteFileBytes(
            path,
            Halyard::Test::BuildUserFileOrFail(
                R"({"historyDepth": "3", "users": [{"name": "keep", "password": "keeppw"}]})"));
        Platform::ProcessId child = 0;
        ASSERT_EQ(Platform::SpawnProcess(HALYARD_USERFILE_CHILD,
                                         {HALYARD_USERFILE_CHILD, dir.Path().string()},
                                         std::nullopt, "", child),
                  0);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir.File("started")); }));
        long seen = -1;
        ASSERT_TRUE(WaitFor([&] {
            seen = CheckWhole(path);
            return seen < 0 || seen >= 10 + round * 20;
        }));
        ASSERT_TRUE(Platform::SignalProcess(child, Platform::StopSignal::Kill));
        Platform::ExitStatus status;
        ASSERT_EQ(Platform::WaitForProcess(child, std::nullopt, &status),
                  Platform::WaitResult::Exited);
        EXPECT_NE(status.signal, 0);
        EXPECT_GE(CheckWhole(path), seen) << "round " << round;
        Users::UserFile fresh;
        std::vector<Users::StoredUser> users;
        ASSERT_TRUE(fresh.OpenPath(path, ""));
        ASSERT_TRUE(fresh.ReadUsers(users));
        EXPECT_EQ(users.front().user.name, "keep");
    }
}

} // namespace
