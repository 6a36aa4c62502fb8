// The history's lists of sequence numbers: whatever is dropped where, what is left stays in
// order, also once the dropped front has been given back.
#include <alarms/SequenceList.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Values = std::vector<std::uint32_t>;

Values Contents(const Alarm::SequenceList& list)
{
    return Values(list.begin(), list.end());
}

// first, first + 1, ... up to last, not included.
Values Range(std::uint32_t first, std::uint32_t last)
{
    Values values;
    for (std::uint32_t value = first; value < last; ++value) {
        values.push_back(value);
    }
    return values;
}

Alarm::SequenceList Filled(std::uint32_t count)
{
    Alarm::SequenceList list;
    for (std::uint32_t value = 0; value < count; ++value) {
        list.push_back(value);
    }
    return list;
}

TEST(SequenceListTest, DroppingAnywhereKeepsTheRestInOrder)
{
    struct Case
    {
        const char* name;
        std::uint32_t count;
        Values dropped;
    };
    const std::vector<Case> cases = {
        {"the front", 5, {0}},
        {"the back", 5, {4}},
        {"near the front", 6, {1}},
        {"near the back", 6, {4}},
        {"the middle of an odd list", 5, {2}},
        {"the only one", 1, {0}},
        {"front, then back, then middle", 7, {0, 6, 3}},
        // Long runs from the front: the dropped front is given back on the way.
        {"a long run from the front", 50, Range(0, 40)},
        {"everything from the front", 40, Range(0, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Alarm::SequenceList list = Filled(c.count);
        Values expected = Contents(list);
        for (std::uint32_t value : c.dropped) {
            list.Erase(value);
            std::erase(expected, value);
            ASSERT_EQ(Contents(list), expected) << "after dropping " << value;
            ASSERT_EQ(list.size(), expected.size());
            ASSERT_EQ(list.empty(), expected.empty());
        }
        if (!expected.empty()) {
            EXPECT_EQ(list.back(), expected.back());
        }
        // Appending after the drops goes on at the back.
        list.push_back(1000);
        expected.push_back(1000);
        EXPECT_EQ(Contents(list), expected);
    }
}

// The way the history makes room: the oldest that is not pending goes, so the walk skips a few
// from the front and drops one behind them, again and again.
TEST(SequenceListTest, DroppingBehindSkippedOnesAgainAndAgainKeepsTheOrder)
{
    Alarm::SequenceList list = Filled(200);
    Values expected = Contents(list);
    for (std::uint32_t round = 0; round < 150; ++round) {
        const std::size_t skipped = round % 4;
        auto at = list.begin() + static_cast<std::ptrdiff_t>(skipped);
        const std::uint32_t value = *at;
        list.erase(at);
        std::erase(expected, value);
        list.push_back(200 + round);
        expected.push_back(200 + round);
        ASSERT_EQ(Contents(list), expected) << "round " << round;
    }
}

TEST(SequenceListTest, ClearEmptiesAndTheListFillsAgain)
{
    Alarm::SequenceList list = Filled(40);
    for (std::uint32_t value = 0; value < 10; ++value) {
        list.Erase(value);
    }
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    list.push_back(7);
    list.push_back(9);
    EXPECT_EQ(Contents(list), (Values{7, 9}));
}

} // namespace
