#include <util/Digest.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

TEST(Digest16Equal, EveryByteCounts)
{
    std::array<uint8_t, 16> stored{};
    for (size_t i = 0; i < stored.size(); ++i) {
        stored[i] = static_cast<uint8_t>(0xA0 + i);
    }
    std::array<uint8_t, 16> same = stored;
    EXPECT_TRUE(Tiller::Utility::Digest16Equal(stored.data(), same.data()));

    for (size_t i = 0; i < stored.size(); ++i) {
        std::array<uint8_t, 16> other = stored;
        other[i] ^= 0x01;
        EXPECT_FALSE(Tiller::Utility::Digest16Equal(stored.data(), other.data())) << "byte " << i;
    }
}

} // namespace
