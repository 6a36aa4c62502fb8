/*
 * Checks the white list of log channels: while it is empty every channel passes, and once it holds
 * a name only exact matches do. The list sits behind static functions and is shared by all tests,
 * so the fixture clears it before and after each one. The last test reads the list from several
 * threads while another one adds to it.
 */
#include <logger/Filter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using kc::Logger::Filter;

class WhiteList : public ::testing::Test
{
protected:
    void SetUp() override { Filter::ClearWhiteList(); }
    void TearDown() override { Filter::ClearWhiteList(); }
};

TEST_F(WhiteList, EmptyListLetsEveryChannelThrough)
{
    for (const char* channel : {"SC", "Comm", "", "anything at all"}) {
        EXPECT_TRUE(Filter::HasWhiteListFilter(channel)) << channel;
    }
}

TEST_F(WhiteList, OnlyListedChannelsPassAndCaseCounts)
{
    Filter::AddWhiteListFilter("SC");
    EXPECT_TRUE(Filter::HasWhiteListFilter("SC"));
    EXPECT_FALSE(Filter::HasWhiteListFilter("sc"));
    EXPECT_FALSE(Filter::HasWhiteListFilter("Comm"));
    EXPECT_FALSE(Filter::HasWhiteListFilter(""));

    // A duplicate changes nothing for the filter.
    Filter::AddWhiteListFilter("SC");
    EXPECT_TRUE(Filter::HasWhiteListFilter("SC"));
    EXPECT_FALSE(Filter::HasWhiteListFilter("sc"));
}

TEST_F(WhiteList, ChannelsAddedInAnyOrderAreFoundExactly)
{
    // Prefixes and neighbours of the listed names must not pass: the search compares whole names.
    for (const char* channel :
         {"WebVisu", "Setup", "Alarm", "SC", "Comm", "S", "SCX", "\xC3\xA4"}) {
        Filter::AddWhiteListFilter(channel);
    }
    for (const char* channel :
         {"WebVisu", "Setup", "Alarm", "SC", "Comm", "S", "SCX", "\xC3\xA4"}) {
        EXPECT_TRUE(Filter::HasWhiteListFilter(channel)) << channel;
    }
    // These names are shorter, longer or differently cased than listed ones, or sort next to them.
    // "\xC3" is only the first byte of the listed two-byte name.
    for (const char* channel : {"Web", "SetupX", "Alar", "SCY", "A", "Z", "comm", "\xC3", "zzz"}) {
        EXPECT_FALSE(Filter::HasWhiteListFilter(channel)) << channel;
    }
}

TEST_F(WhiteList, EmptyNameCanBeListed)
{
    // A list that holds just the empty name is not an empty list, so it does filter and "A" is
    // refused.
    Filter::AddWhiteListFilter("");
    EXPECT_TRUE(Filter::HasWhiteListFilter(""));
    EXPECT_FALSE(Filter::HasWhiteListFilter("A"));
    EXPECT_TRUE(Filter::HasWhiteListFilter(nullptr)); // read as the empty name
}

TEST_F(WhiteList, ReadersSeeAConsistentListWhileItGrows)
{
    // The name is listed before the readers start and never removed, so a single miss means that a
    // reader saw the list in a broken state.
    Filter::AddWhiteListFilter("Always");
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                if (!Filter::HasWhiteListFilter("Always")) {
                    ++misses;
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        Filter::AddWhiteListFilter(("Channel" + std::to_string(i)).c_str());
    }
    // The readers loop until this is set, so it has to come before the joins.
    stop = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(misses, 0);
    EXPECT_TRUE(Filter::HasWhiteListFilter("Channel199"));
}

} // namespace
