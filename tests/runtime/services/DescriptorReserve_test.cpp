// The descriptors a process keeps free while strangers crowd its listeners: an accepted
// connection whose descriptor (the lowest free one) lies within the reserve is one too many.
#include <services/DescriptorReserve.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

using Tiller::Utility::DescriptorReserveAt;
using Tiller::Utility::IsInDescriptorReserve;

TEST(DescriptorReserve, AnEighthOfTheLimitAtMostSixteen)
{
    struct Case
    {
        std::size_t limit;
        std::size_t reserve;
    };
    for (const Case& c : {Case{0, 0}, Case{7, 0}, Case{64, 8}, Case{100, 12}, Case{128, 16},
                          Case{1024, 16}, Case{1048576, 16}}) {
        EXPECT_EQ(DescriptorReserveAt(c.limit), c.reserve) << c.limit;
    }
}

TEST(DescriptorReserve, TheLastDescriptorsBelowTheLimitAreReserved)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_GE(saved.rlim_max, 64u);
    const rlimit lowered{64, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const bool last = IsInDescriptorReserve(63);
    const bool first = IsInDescriptorReserve(56);
    const bool below = IsInDescriptorReserve(55);
    const bool none = IsInDescriptorReserve(-1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(last);
    EXPECT_TRUE(first) << "eight free descriptors are kept";
    EXPECT_FALSE(below);
    EXPECT_FALSE(none);
}

} // namespace
