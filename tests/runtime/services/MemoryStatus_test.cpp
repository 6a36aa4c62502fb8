/*
 * Feeds invented meminfo, status and cgroup files to the Memory functions and checks the byte
 * counts they derive. The fixture keeps the file paths in one Sources value and installs it
 * through Memory::SetSources, which is shared by the whole process and is put back to its defaults
 * after each fixture test. The tests go from plain figures through zero and absent values to
 * cgroup limits, which may lower the machine's figures but not raise them. The last test uses no
 * fixture and reads the real machine.
 */
#include <services/MemoryStatus.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr uint64_t KiB = 1024;
constexpr uint64_t MiB = 1024 * KiB;

// Status files of a made-up machine and process.
class MemoryStatus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sources.memInfo = dir.File("meminfo");
        sources.processStatus = dir.File("status");
        sources.processCgroup = dir.File("cgroup");
        sources.cgroupRoot = dir.File("sys");
        // 1000 MiB is 1024000 KiB. With the VmSize of 256000 KiB written below, 768000 KiB of
        // address space stay free, less than the 4096000 KiB of available physical memory.
        sources.addressSpaceBytes = 1000 * MiB;
        Write("meminfo", "MemTotal:        8192000 kB\n"
                         "MemFree:          100000 kB\n"
                         "MemAvailable:    4096000 kB\n"
                         "Buffers:            1000 kB\n");
        Write("status",
              "Name:\tfake\nVmPeak:\t  300000 kB\nVmSize:\t  256000 kB\nVmRSS:\t 1000 kB\n");
        Write("cgroup", "0::/user.slice/app.scope\n");
        Memory::SetSources(sources);
    }
    // Without this, later tests would go on reading from a temporary directory that is gone.
    void TearDown() override { Memory::SetSources(Memory::Sources{}); }

    // Replaces one file below the temporary directory. The name may hold subdirectories, as the
    // cgroup tests need.
    void Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = dir.Path() / name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anything reads the file.
        std::ofstream(path) << text;
        // Installs the sources again, so a test can change a field such as addressSpaceBytes first
        // and have it take effect with its next Write.
        Memory::SetSources(sources);
    }

    Halyard::Test::TempDir dir;
    Memory::Sources sources;
};

TEST_F(MemoryStatus, ReadsMemInfoAndTheAddressSpace)
{
    uint64_t physical = 0;
    uint64_t virt = 0;
    Memory::GetTotalPhysVirt(physical, virt);
    EXPECT_EQ(physical, 8192000 * KiB);
    EXPECT_EQ(virt, 1000 * MiB);
    Memory::GetAvailablePhysVirt(physical, virt);
    EXPECT_EQ(physical, 4096000 * KiB);
    EXPECT_EQ(virt, 1000 * MiB - 256000 * KiB);
    // The smaller figure wins: 768000 KiB of address space against 4096000 KiB of physical memory.
    EXPECT_EQ(Memory::GetAvailable(), 1000 * MiB - 256000 * KiB);
}

TEST_F(MemoryStatus, ProcessUsedIsItsResidentMemory)
{
    EXPECT_EQ(Memory::GetProcessUsed(), 1000 * KiB);
    // The rewritten file has no VmRSS line, which must read as 0 and not fall back to VmSize.
    Write("status", "Name:\tfake\nVmSize:\t  256000 kB\n");
    EXPECT_EQ(Memory::GetProcessUsed(), 0u);
}

TEST_F(MemoryStatus, AvailableIsTheSmallerUnlessOneIsZero)
{
    // Now the address space is the larger side, so the physical figure decides.
    sources.addressSpaceBytes = 100000 * MiB;
    Write("meminfo", "MemTotal: 8192000 kB\nMemAvailable: 4096000 kB\n");
    EXPECT_EQ(Memory::GetAvailable(), 4096000 * KiB);

    // A zero counts as unknown and not as the minimum, so the address space figure is returned.
    Write("meminfo", "MemTotal: 8192000 kB\nMemAvailable: 0 kB\n");
    EXPECT_EQ(Memory::GetAvailable(), 100000 * MiB - 256000 * KiB);

    // VmSize equals the whole address space, so the virtual side is 0 and the physical figure is
    // returned.
    sources.addressSpaceBytes = 256000 * KiB; // all of it mapped
    Write("meminfo", "MemTotal: 8192000 kB\nMemAvailable: 4096000 kB\n");
    EXPECT_EQ(Memory::GetAvailable(), 4096000 * KiB);
}

TEST_F(MemoryStatus, MissingFilesGiveZeros)
{
    sources.memInfo = dir.File("absent");
    sources.processStatus = dir.File("absent");
    sources.addressSpaceBytes = 0;
    Memory::SetSources(sources);
    // Starting at 1 proves that the calls really store a 0 and do not just leave the variables
    // alone.
    uint64_t physical = 1;
    uint64_t virt = 1;
    Memory::GetAvailablePhysVirt(physical, virt);
    EXPECT_EQ(physical, 0u);
    Memory::GetTotalPhysVirt(physical, virt);
    EXPECT_EQ(physical, 0u);
    EXPECT_GT(virt, 0u); // the process's own address space is always known
}

TEST_F(MemoryStatus, OlderKernelWithoutMemAvailableUsesMemFree)
{
    // Without MemAvailable the available figure comes from MemFree, here 1000 KiB.
    Write("meminfo", "MemTotal: 8192000 kB\nMemFree: 1000 kB\n");
    uint64_t physical = 0;
    uint64_t virt = 0;
    Memory::GetAvailablePhysVirt(physical, virt);
    EXPECT_EQ(physical, 1000 * KiB);
}

TEST_F(MemoryStatus, CgroupV2LimitOfTheGroupOrAnAncestorCuts)
{
    // No limit files at all: the machine's figures.
    uint64_t physical = 0;
    uint64_t virt = 0;
    Memory::GetTotalPhysVirt(physical, virt);
    EXPECT_EQ(physical, 8192000 * KiB);

    // "max" on the group, a limit on its parent.
    Write("sys/user.slice/app.scope/memory.max", "max\n");
    Write("sys/user.slice/app.scope/memory.current", "10485760\n");
    Write("sys/user.slice/memory.max", "2147483648\n");
    Write("sys/user.slice/memory.current", "1610612736\n");
    Memory::GetTotalPhysVirt(physical, virt);
    EXPECT_EQ(physical, 2048 * MiB);
    Memory::GetAvailablePhysVirt(physical, virt);
    EXPECT_EQ(physical, 512 * MiB);

    // The tighter room of the two levels counts.
    Write("sys/user.slice/app.scope/memory.max", "1073741824\n");
    Write("sys/user.slice/app.scope/memory.current", "973078528\n");
    Memory::GetTotalPhysVirt(physical, virt);
    EXPECT_EQ(physical, 1024 * MiB);
    Memory::GetAvailablePhysVirt(physical, virt);
    EXPECT_EQ(physical, 96 * MiB);

    // Usage above the limit leaves no room.
    Write("sys/user.slice/app.scope/memory.current", "2000000000\n");
    Memory::GetAvailablePhysVirt(physical, virt);
    EXPECT_EQ(physical, 0u);
}

TEST_F(MemoryStatus, CgroupV1MemoryController)
{
    // The memory line names the group, wherever it stands in the list, and the "0::/" line must
    // not take its place. The files then lie under sys/memory plus /box/job: a limit of 512 MiB
    // less 128 MiB in use leaves 384 MiB.
    Write("cgroup", "9:name=systemd:/\n4:memory:/box/job\n3:cpuset:/\n0::/\n");
    Write("sys/memory/box/job/memory.limit_in_bytes", "536870912\n");
    Write("sys/memory/box/job/memory.usage_in_bytes", "134217728\n");
    Write("sys/memory/memory.limit_in_bytes", "9223372036854771712\n"); // unlimited
    Write("sys/memory/memory.usage_in_bytes", "900000000\n");
    uint64_t physical = 0;
    uint64_t virt = 0;
    Memory::GetTotalPhysVirt(physical, virt);
    EXPECT_EQ(physical, 512 * MiB);
    Memory::GetAvailablePhysVirt(physical, virt);
    EXPECT_EQ(physical, 384 * MiB);
}

TEST_F(MemoryStatus, CgroupAboveTheMachineDoesNotRaiseIt)
{
    // This limit is far above the 8192000 KiB of the machine, so both results stay at the meminfo
    // figures.
    Write("sys/user.slice/app.scope/memory.max", "99999999999999\n");
    Write("sys/user.slice/app.scope/memory.current", "0\n");
    uint64_t physical = 0;
    uint64_t virt = 0;
    Memory::GetTotalPhysVirt(physical, virt);
    EXPECT_EQ(physical, 8192000 * KiB);
    Memory::GetAvailablePhysVirt(physical, virt);
    EXPECT_EQ(physical, 4096000 * KiB);
}

// A plain TEST, so the default sources apply. Real figures vary from run to run, so only their
// order and being above zero can be checked.
TEST(MemoryStatusOfThisMachine, ReadsSomethingPlausible)
{
    uint64_t totalPhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t physical = 0;
    uint64_t virt = 0;
    Memory::GetTotalPhysVirt(totalPhysical, totalVirtual);
    Memory::GetAvailablePhysVirt(physical, virt);
    EXPECT_GT(totalPhysical, 0u);
    EXPECT_GT(physical, 0u);
    EXPECT_LE(physical, totalPhysical);
    EXPECT_LE(virt, totalVirtual);
}

} // namespace
