#pragma once

#include "support/TempDir.h"

#include <services/MemoryStatus.h>

#include <cstdint>
#include <fstream>

namespace Halyard::Test {

// The machine's memory status read from files of the test's own: no cgroup limit, a large
// address space, and the available physical memory the test sets.
class FakeMemoryStatus
{
public:
    explicit FakeMemoryStatus(const Halyard::Test::TempDir& dir)
    {
        m_Sources.memInfo = dir.File("meminfo");
        m_Sources.processStatus = dir.File("status");
        m_Sources.processCgroup = dir.File("no-cgroup");
        m_Sources.cgroupRoot = dir.File("no-cgroup-root");
        m_Sources.addressSpaceBytes = uint64_t{1} << 40;
        std::ofstream(m_Sources.processStatus) << "VmSize:\t   1000 kB\nVmRSS:\t  500 kB\n";
        Memory::SetSources(m_Sources);
    }
    ~FakeMemoryStatus() { Memory::SetSources(Memory::Sources{}); }
    FakeMemoryStatus(const FakeMemoryStatus&) = delete;
    FakeMemoryStatus& operator=(const FakeMemoryStatus&) = delete;

    void SetAvailable(uint64_t bytes) const
    {
        std::ofstream(m_Sources.memInfo, std::ios::trunc)
            << "MemTotal:       8000000 kB\nMemAvailable:   " << bytes / 1024 << " kB\n";
    }

private:
    Memory::Sources m_Sources;
};

} // namespace Halyard::Test
