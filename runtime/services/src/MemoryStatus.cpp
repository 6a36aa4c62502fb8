#include "services/MemoryStatus.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace Memory {

namespace {

constexpr uint64_t NoLimit = std::numeric_limits<uint64_t>::max();
// A limit at or above this is the kernel's way of saying "none" (cgroup v1 writes a huge
// number, v2 "max").
constexpr uint64_t UnlimitedFrom = uint64_t{1} << 62;
// The user address space of a 64-bit process (47 bits on x86-64).
constexpr uint64_t UserAddressSpace = sizeof(void*) == 8 ? uint64_t{1} << 47 : uint64_t{3} << 30;

struct Status
{
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
};

std::mutex g_SourcesMutex;
Sources g_Sources;

Sources CurrentSources()
{
    std::lock_guard lock(g_SourcesMutex);
    return g_Sources;
}

// The value of "Key:  123 kB" in a /proc style file, in bytes (a value without unit as it is).
std::optional<uint64_t> ReadKeyValue(const std::string& path, const std::string& key)
{
    std::ifstream file(path);
    const std::string prefix = key + ":";
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::istringstream fields(line.substr(prefix.size()));
        uint64_t value = 0;
        std::string unit;
        if (!(fields >> value)) {
            return std::nullopt;
        }
        fields >> unit;
        if (unit == "kB") {
            value *= 1024;
        }
        return value;
    }
    return std::nullopt;
}

// A file that holds one number; "max" reads as no limit.
std::optional<uint64_t> ReadNumberFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::string text;
    if (!(file >> text)) {
        return std::nullopt;
    }
    if (text == "max") {
        return NoLimit;
    }
    try {
        std::size_t used = 0;
        const unsigned long long value = std::stoull(text, &used);
        if (used != text.size()) {
            return std::nullopt;
        }
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct CgroupMemory
{
    uint64_t limit = NoLimit;
    uint64_t room = NoLimit;
};

// One memory hierarchy of the process: its cgroup directory and those above it up to the root.
struct Hierarchy
{
    std::vector<std::filesystem::path> directories;
    const char* limitFile;
    const char* usageFile;
};

Hierarchy MakeHierarchy(const std::filesystem::path& base, const std::string& cgroupPath, bool v2)
{
    Hierarchy hierarchy{{base},
                        v2 ? "memory.max" : "memory.limit_in_bytes",
                        v2 ? "memory.current" : "memory.usage_in_bytes"};
    const std::filesystem::path relative =
        std::filesystem::path(cgroupPath).relative_path().lexically_normal();
    std::filesystem::path directory = base;
    for (const std::filesystem::path& part : relative) {
        // A path outside our cgroup namespace shows as "/.."; only the root is ours then.
        if (part == ".." || part.empty()) {
            break;
        }
        directory /= part;
        hierarchy.directories.push_back(directory);
    }
    return hierarchy;
}

// The tightest limit of the process's cgroup and its ancestors, and the least room left under
// one of them. cgroup v2 ("0::/path") comes first, then the v1 memory controller.
CgroupMemory ReadCgroupMemory(const Sources& sources)
{
    std::vector<Hierarchy> hierarchies;
    std::ifstream file(sources.processCgroup);
    for (std::string line; std::getline(file, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string id = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        const std::filesystem::path root(sources.cgroupRoot);
        if (id == "0" && controllers.empty()) {
            hierarchies.insert(hierarchies.begin(), MakeHierarchy(root, path, true));
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            hierarchies.push_back(MakeHierarchy(root / "memory", path, false));
        }
    }

    CgroupMemory result;
    for (const Hierarchy& hierarchy : hierarchies) {
        bool limited = false;
        for (const std::filesystem::path& directory : hierarchy.directories) {
            const auto limit = ReadNumberFile(directory / hierarchy.limitFile);
            const auto usage = ReadNumberFile(directory / hierarchy.usageFile);
            if (!limit || !usage || *limit >= UnlimitedFrom) {
                continue;
            }
            limited = true;
            result.limit = std::min(result.limit, *limit);
            result.room = std::min(result.room, *limit > *usage ? *limit - *usage : 0);
        }
        if (limited) {
            break;
        }
    }
    return result;
}

uint64_t AddressSpace(const Sources& sources)
{
    if (sources.addressSpaceBytes != 0) {
        return sources.addressSpaceBytes;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        return std::min<uint64_t>(limit.rlim_cur, UserAddressSpace);
    }
    return UserAddressSpace;
}

Status ReadStatus()
{
    const Sources sources = CurrentSources();
    Status status;
    status.totalPhysical = ReadKeyValue(sources.memInfo, "MemTotal").value_or(0);
    status.availablePhysical = ReadKeyValue(sources.memInfo, "MemAvailable")
                                   .value_or(ReadKeyValue(sources.memInfo, "MemFree").value_or(0));
    const CgroupMemory cgroup = ReadCgroupMemory(sources);
    status.totalPhysical = std::min(status.totalPhysical, cgroup.limit);
    status.availablePhysical = std::min(status.availablePhysical, cgroup.room);

    status.totalVirtual = AddressSpace(sources);
    const uint64_t mapped = ReadKeyValue(sources.processStatus, "VmSize").value_or(0);
    status.availableVirtual = status.totalVirtual > mapped ? status.totalVirtual - mapped : 0;
    return status;
}

} // namespace

uint64_t GetAvailable()
{
    const Status status = ReadStatus();
    if (status.availablePhysical == 0) {
        return status.availableVirtual;
    }
    if (status.availableVirtual == 0) {
        return status.availablePhysical;
    }
    return std::min(status.availablePhysical, status.availableVirtual);
}

void GetAvailablePhysVirt(uint64_t& physical, uint64_t& virt)
{
    const Status status = ReadStatus();
    physical = status.availablePhysical;
    virt = status.availableVirtual;
}

void GetTotalPhysVirt(uint64_t& physical, uint64_t& virt)
{
    const Status status = ReadStatus();
    physical = status.totalPhysical;
    virt = status.totalVirtual;
}

uint64_t GetProcessUsed()
{
    return ReadKeyValue(CurrentSources().processStatus, "VmRSS").value_or(0);
}

void SetSources(const Sources& sources)
{
    std::lock_guard lock(g_SourcesMutex);
    g_Sources = sources;
}

} // namespace Memory
