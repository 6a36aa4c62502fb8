// Memory status of the machine and the process: physical memory within the process's cgroup
// limit, and the process's address space.
#pragma once

#include <cstdint>
#include <string>

namespace Memory {

// A source that cannot be read counts as zero.
// Physical: MemTotal and MemAvailable of the memory information file, cut to the memory limit
// (and the room left under it) of the process's cgroup and its ancestors where one is set.
// Virtual: the address-space limit of the process (its user address space when unlimited) and
// what of it the process has not mapped yet.

// The smaller of available physical and available virtual memory; when one of them is 0, the
// other.
uint64_t GetAvailable();
void GetAvailablePhysVirt(uint64_t& physical, uint64_t& virt);
void GetTotalPhysVirt(uint64_t& physical, uint64_t& virt);
// The process's resident memory (VmRSS of its status file), in bytes.
uint64_t GetProcessUsed();

// Where the status comes from. Tests point the files at their own.
struct Sources
{
    std::string memInfo = "/proc/meminfo";
    std::string processStatus = "/proc/self/status";
    std::string processCgroup = "/proc/self/cgroup";
    std::string cgroupRoot = "/sys/fs/cgroup";
    // 0: the process's address-space limit, or its user address space when there is none.
    uint64_t addressSpaceBytes = 0;
};
void SetSources(const Sources& sources);

} // namespace Memory
