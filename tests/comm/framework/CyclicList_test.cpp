// The order in which the cyclic lists serve their tags.
#include "Fixture.h"

#include <support/ManualClock.h>

#include <gtest/gtest.h>

namespace {

using namespace Halyard::Test;

// Members are built in this order, so the clock exists before the scoped object that refers to it.
// Each served tag adds its word and a space to the string; a turn that serves nothing adds
// nothing.
struct CyclicListTest : ::testing::Test
{
    ManualClock clock;
    ScopedClock scoped{clock};
    kc::Scheduler::CyclicList<Record> list{kc::Core::IO::CyclicRead};
    Word a, b, c, t;
    std::string served;

    void Turns(int count, uint32_t stepMs = 0)
    {
        for (int i = 0; i < count; ++i) {
            list.ProcessNext([&](const Record& tag) {
                served += std::to_string(tag.GetAddress()->word) + " ";
                return true;
            });
            // The clock moves after the turn, so the first turn runs at the current time.
            clock.AdvanceMs(stepMs);
        }
    }
};

TEST_F(CyclicListTest, UntimedTagsAreServedInTurn)
{
    list.Update({Leaf(&a, 1, 4), Leaf(&b, 2, 4), Leaf(&c, 3, 1)});
    Turns(5);
    EXPECT_EQ(served, "1 2 1 2 1 ") << "tags without the list's bit are left out";
}

TEST_F(CyclicListTest, ATimedTagIsServedAtMostOncePerPeriod)
{
    list.Update({Leaf(&a, 1, 4), Leaf(&t, 9, 4, 2), Leaf(&b, 2, 4)});
    // The timed tag is served at 0 ms. At 2000 ms its 2 s are just over, yet word 2 gets that turn
    // and 9 follows at 2500 ms: the period is a minimum distance, not an exact one.
    Turns(10, 500); // 0 ... 4500 ms
    EXPECT_EQ(served, "9 1 2 1 2 9 1 2 1 2 ");
}

TEST_F(CyclicListTest, OnlyTimedEntriesTellHowLongUntilTheNextIsDue)
{
    list.Update({Leaf(&t, 9, 4, 2)});
    EXPECT_EQ(list.TimeUntilDue(), 0u);
    Turns(1);
    EXPECT_EQ(list.TimeUntilDue(), 2000u);
    Turns(1); // not due: nothing served
    EXPECT_EQ(served, "9 ");
    clock.AdvanceMs(1500);
    EXPECT_EQ(list.TimeUntilDue(), 500u);
    clock.AdvanceMs(500);
    Turns(1);
    EXPECT_EQ(served, "9 9 ");
    list.Update({});
    EXPECT_FALSE(list.HasEntries());
    EXPECT_EQ(list.TimeUntilDue(), list.NeverDue);
}

TEST_F(CyclicListTest, AnUpdateMakesEveryTimedTagDueAtOnce)
{
    list.Update({Leaf(&t, 9, 4, 60)});
    Turns(2);
    list.Update({Leaf(&t, 9, 4, 60), Leaf(&a, 1, 4)});
    // The clock has not moved, so the second 9 comes from the update alone and not from the 60 s
    // period.
    Turns(2);
    EXPECT_EQ(served, "9 9 1 ");
}

} // namespace
