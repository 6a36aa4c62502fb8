// The callback buffer's ids, completions and link loss.
#include <commemul/CallbackBuffer.h>

#include <gtest/gtest.h>

#include <vector>

namespace CommEmulH2H::Rpc::detail {
namespace {

TEST(CallbackBuffer, IdsWrapFromFFFEToZeroAndSkipThoseStillWaiting)
{
    CallbackBuffer buffer;
    std::vector<bool> seen;
    const auto record = [&](bool value) { seen.push_back(value); };
    EXPECT_EQ(buffer.Add(record), 0);
    EXPECT_EQ(buffer.Add(record), 1);
    buffer.SetNextId(0xFFFE);
    EXPECT_EQ(buffer.Add(record), 0xFFFE);
    // 0 and 1 still wait: a late callback for them must not reach a newer call.
    EXPECT_EQ(buffer.Add(record), 2);
    EXPECT_TRUE(buffer.Complete(0, true));
    buffer.SetNextId(0xFFFE);
    EXPECT_EQ(buffer.Add(record), 0);
    EXPECT_EQ(buffer.Size(), 4u);
}

TEST(CallbackBuffer, CompleteCallsOnlyAWaitingFunctionOnce)
{
    CallbackBuffer buffer;
    std::vector<std::pair<int, bool>> calls;
    const std::uint16_t first = buffer.Add([&](bool value) { calls.emplace_back(1, value); });
    const std::uint16_t second = buffer.Add([&](bool value) { calls.emplace_back(2, value); });
    EXPECT_FALSE(buffer.Complete(NoCallback, true));
    EXPECT_FALSE(buffer.Complete(77, true));
    EXPECT_TRUE(buffer.Complete(second, false));
    EXPECT_FALSE(buffer.Complete(second, true));
    EXPECT_TRUE(buffer.Complete(first, true));
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{2, false}, {1, true}}));
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST(CallbackBuffer, CompleteAllCallsEveryWaitingFunctionInOrderAndEmptiesTheBuffer)
{
    CallbackBuffer buffer;
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        buffer.Add([&order, i](bool value) { order.push_back(value ? -1 : i); });
    }
    EXPECT_TRUE(buffer.Remove(1));
    EXPECT_FALSE(buffer.Remove(1));
    buffer.CompleteAll(false);
    EXPECT_EQ(order, (std::vector<int>{0, 2}));
    EXPECT_EQ(buffer.Size(), 0u);
    // A function may add a new waiter while it is called.
    buffer.Add([&](bool) { buffer.Add([](bool) {}); });
    buffer.CompleteAll(false);
    EXPECT_EQ(buffer.Size(), 1u);
}

} // namespace
} // namespace CommEmulH2H::Rpc::detail
