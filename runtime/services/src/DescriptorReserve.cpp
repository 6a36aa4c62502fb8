#include <services/DescriptorReserve.h>

#include <sys/resource.h>

#include <algorithm>

namespace Tiller::Utility {

namespace {

constexpr std::size_t LargestReserve = 16;

} // namespace

std::size_t DescriptorReserveAt(std::size_t limit)
{
    return std::min(limit / 8, LargestReserve);
}

bool IsInDescriptorReserve(int descriptor)
{
    rlimit limit{};
    if (descriptor < 0 || getrlimit(RLIMIT_NOFILE, &limit) != 0 ||
        limit.rlim_cur == RLIM_INFINITY) {
        return false;
    }
    const auto current = static_cast<std::size_t>(limit.rlim_cur);
    return static_cast<std::size_t>(descriptor) + DescriptorReserveAt(current) >= current;
}

} // namespace Tiller::Utility
