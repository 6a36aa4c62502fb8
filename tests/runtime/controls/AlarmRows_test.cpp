/*
 * Exercises a list of alarm rows that is kept either as three consecutive blocks, high, middle and
 * low, or as one flat list. Records go in through Insert and Append, whose last argument chooses
 * between the two, and come out through RemoveLast and RemoveInGroup. After each stage the tests
 * read the list back as a string of ids and as the ends of the blocks, so a wrong row and a wrong
 * bound show up separately. The last two tests pass in their own storage callback, first to log
 * the sizes asked for and then to grant too little.
 */
#include <controls/AlarmRows.h>

#include "support/SystemMessageRecorder.h"
#include <services/RuntimeExceptions.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Controls::AlarmRows;

// The colour class decides the block in grouped mode: 0 is low, 1 is middle, 2 and 3 are high.
Alarm::Alarm Record(uint16_t id, uint8_t group, uint32_t time = 1000)
{
    Alarm::Alarm alarm(id, time, Alarm::Kind::Logged, Alarm::State::Came);
    alarm.SetColourClass(group);
    return alarm;
}

std::string Ids(const AlarmRows& rows)
{
    std::string text;
    for (std::size_t row = 0; row < rows.GetCount(); ++row)
        text += (text.empty() ? "" : " ") + std::to_string(rows.GetAt(row)->GetId());
    return text;
}

// Each end is exclusive and is also the start of the next group, so "3/5/8" means rows 0 to 2, 3
// to 4 and 5 to 7.
std::string Bounds(const AlarmRows& rows)
{
    return std::to_string(rows.GroupEnd(AlarmRows::High)) + "/" +
           std::to_string(rows.GroupEnd(AlarmRows::Middle)) + "/" +
           std::to_string(rows.GroupEnd(AlarmRows::Low));
}

struct Step
{
    bool insert; // else append
    uint16_t id;
    uint8_t group;
};

// Groups 2 and 3 share the high group; insert goes to a group's start, append to its end.
TEST(AlarmRows, KeepsPriorityGroupsInOrder)
{
    AlarmRows rows(10);
    const std::vector<Step> steps = {
        {true, 1, 0}, {true, 2, 1},  {true, 3, 3},  {true, 4, 0},
        {true, 5, 2}, {false, 6, 1}, {false, 7, 3}, {false, 8, 0},
    };
    for (const Step& step : steps)
        ASSERT_TRUE(step.insert ? rows.Insert(Record(step.id, step.group), true)
                                : rows.Append(Record(step.id, step.group), true));
    // The five inserts give 5 3 2 4 1; then 6 goes behind 2, 7 behind 3 and 8 to the very end.
    EXPECT_EQ(Ids(rows), "5 3 7 2 6 4 1 8");
    EXPECT_EQ(Bounds(rows), "3/5/8");
    EXPECT_EQ(rows.GroupStart(AlarmRows::Middle), 3u);
    EXPECT_EQ(rows.GroupStart(AlarmRows::Low), 5u);
}

TEST(AlarmRows, WithoutGroupsInsertsAtTheTopAndAppendsAtTheEnd)
{
    AlarmRows rows(10);
    // With false the group is ignored: the high record 3 is appended below the low record 1.
    ASSERT_TRUE(rows.Insert(Record(1, 0), false));
    ASSERT_TRUE(rows.Insert(Record(2, 3), false));
    ASSERT_TRUE(rows.Append(Record(3, 3), false));
    ASSERT_TRUE(rows.Insert(Record(4, 1), false));
    EXPECT_EQ(Ids(rows), "4 2 1 3");
}

TEST(AlarmRows, RemovalsKeepTheGroupBoundsRight)
{
    AlarmRows rows(10);
    // high: 7 9 7, middle: 5, low: 7 8
    for (const Step& step : std::vector<Step>{{false, 7, 3},
                                              {false, 9, 2},
                                              {false, 7, 2},
                                              {false, 5, 1},
                                              {false, 7, 0},
                                              {false, 8, 0}})
        ASSERT_TRUE(rows.Append(Record(step.id, step.group), true));

    // The last row with the id, whatever its group.
    auto removed = rows.RemoveLast(7);
    ASSERT_TRUE(removed.has_value());
    // The row handed back is the low group's 7, appended with group 0; the two in the high group
    // were added with 3 and 2.
    EXPECT_EQ(removed->GetKindBits(), 0);
    EXPECT_EQ(Ids(rows), "7 9 7 5 8");
    // Only the low end moves, from 6 to 5, because the removed row lay in the last block.
    EXPECT_EQ(Bounds(rows), "3/4/5");

    // Within its group and with its group bits: the high group's first 7 of group 2 is the
    // third row, not the first (group 3).
    EXPECT_TRUE(rows.RemoveInGroup(Record(7, 2), true));
    EXPECT_EQ(Ids(rows), "7 9 5 8");
    // A row taken from the high group pulls all three ends down by one.
    EXPECT_EQ(Bounds(rows), "2/3/4");
    // Row 5 exists, but in the middle group, so a search for it in the low group finds nothing.
    EXPECT_FALSE(rows.RemoveInGroup(Record(5, 0), true));
    EXPECT_FALSE(rows.RemoveLast(42).has_value());
    // Ungrouped the whole list is searched.
    EXPECT_TRUE(rows.RemoveInGroup(Record(8, 0), false));
    EXPECT_EQ(Ids(rows), "7 9 5");
    // An ungrouped removal corrects the bounds too: row 8 was the only low row left, so the low
    // group is now empty.
    EXPECT_EQ(Bounds(rows), "2/3/3");
}

TEST(AlarmRows, TakesStorageInStepsAboveTheCapacity)
{
    std::vector<std::size_t> asked;
    AlarmRows rows(4, [&](std::vector<Alarm::Alarm>& storage, std::size_t count) {
        asked.push_back(count);
        storage.reserve(count);
        return count;
    });
    // C = 4 + 256: the first row takes C, the C-th row C + 256.
    for (int i = 0; i < 261; ++i)
        ASSERT_TRUE(rows.Append(Record(static_cast<uint16_t>(i), 0), false));
    // Compared before Clear, because Clear asks the callback for storage as well. The 261st row is
    // there to show that no third request follows the second.
    EXPECT_EQ(asked, (std::vector<std::size_t>{260, 516}));
    EXPECT_TRUE(rows.Clear());
    EXPECT_EQ(rows.GetCount(), 0u);
    EXPECT_EQ(Bounds(rows), "0/0/0");
}

TEST(AlarmRows, StorageShortOfTheRequestShutsDownAndInsertsNothing)
{
    Halyard::Test::SystemMessageRecorder messages;
    std::size_t granted = 0;
    // Captures granted by reference, so a later assignment also changes the answer for lists that
    // already exist. It reserves nothing; the returned count alone tells the list whether it got
    // enough.
    const auto grant = [&](std::vector<Alarm::Alarm>&, std::size_t count) {
        return std::min(count, granted);
    };
    granted = 260; // exactly C = 4 + 256
    AlarmRows enough(4, grant);
    EXPECT_TRUE(enough.Append(Record(1, 0), true));
    // More than asked is no failure.
    AlarmRows generous(4, [](std::vector<Alarm::Alarm>&, std::size_t count) { return 2 * count; });
    EXPECT_TRUE(generous.Append(Record(1, 0), true));
    EXPECT_TRUE(generous.Clear());
    EXPECT_TRUE(messages.All().empty());

    granted = 259;
    AlarmRows shortRows(4, grant);
    // One row short of 260 is enough to fail, and the failure must come before any row or bound
    // has changed.
    EXPECT_THROW(shortRows.Insert(Record(2, 0), true), ShutDownError);
    EXPECT_EQ(shortRows.GetCount(), 0u);
    EXPECT_EQ(Bounds(shortRows), "0/0/0");
    // Clearing only needs the project's capacity.
    granted = 4;
    EXPECT_TRUE(shortRows.Clear());
    granted = 3;
    EXPECT_THROW(shortRows.Clear(), ShutDownError);

    const auto raised = messages.All();
    // One message comes from the failed Insert and one from the Clear with 3 granted; the Clear
    // with 4 adds none.
    ASSERT_EQ(raised.size(), 2u);
    for (const auto& message : raised) {
        EXPECT_EQ(message.text, "Failed to allocate the history memory !");
        EXPECT_EQ(message.action, SystemMessage::Action::ShutDown);
    }
}

} // namespace
