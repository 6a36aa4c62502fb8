// The tag registry and the resolution of subscriptions into the cyclic lists.
#include "Fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Halyard::Test;
using kc::Core::DataList;

// Bit 4 puts a subscribed tag on the cyclic read list, and bit 8 in the tags below puts a
// registered one on the cyclic write list.
constexpr uint32_t ReadCyclic = 1 | 4;

struct SubscriptionTest : ::testing::Test
{
    ScopedErrorCollector errors;
    kc::Error::Proxy proxy;
    std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
    // The scheduler is driven directly on the test thread, so an operation has called its
    // completion by the time it returns.
    Scheduler scheduler{client, proxy};
    Word a, b, c, missing;

    void SetUp() override
    {
        scheduler.SetActive(true);
        scheduler.RegisterTags(Block(Leaf(&a, 10, ReadCyclic)));
        scheduler.RegisterTags(Block(Leaf(&b, 20, ReadCyclic | 2 | 8)));
        scheduler.RegisterTags(Block(Leaf(&c, 30, 1 | 2)));
    }

    // Calls the operation with a completion and returns what the completion got.
    template <class Op> int Completed(Op op)
    {
        // The check on the number of calls is what catches a completion that never ran: the -1
        // left in that case would turn into true in Subscribe.
        int result = -1;
        int calls = 0;
        op([&](bool ok) {
            result = ok;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return result;
    }
    bool Subscribe(const DataList& list)
    {
        return Completed([&](auto done) { scheduler.Subscribe(list, done); });
    }
    bool Unsubscribe(const DataList& list)
    {
        return Completed([&](auto done) { scheduler.Unsubscribe(list, done); });
    }
    // Counts the cyclic read list only; the tests look at the cyclic write list separately.
    std::size_t Cyclic() const
    {
        return scheduler.CyclicReadList().UntimedCount() + scheduler.CyclicReadList().TimedCount();
    }
};

TEST_F(SubscriptionTest, DuplicatesAndObjectsOfOneTagGiveOneSubscribedTag)
{
    EXPECT_TRUE(Subscribe({&b, &b}));
    EXPECT_EQ(scheduler.GetSubscribedTags().size(), 1u);

    Word x, y;
    // One tag that holds two objects, x at bit 0 and y at bit 16. Subscribing both adds a single
    // tag, so together with b there are 2 and not 3.
    auto shared = std::make_shared<ValueList>(&x);
    shared->Add(16, kc::Core::Value::Proxy<kc::Core::DefaultStorage>::Create(&y));
    scheduler.RegisterTags({Record(0, ReadCyclic, Leaf(&x, 40, 0).GetAddress(), shared)});
    EXPECT_TRUE(Subscribe({&x, &y}));
    EXPECT_EQ(scheduler.GetSubscribedTags().size(), 2u);
    EXPECT_EQ(Cyclic(), 2u);
}

TEST_F(SubscriptionTest, FirstRegistrationOfADataObjectWins)
{
    // The second registration, with address 99 and mode 0, must change neither the address nor the
    // mode of the first.
    scheduler.RegisterTags(Block(Leaf(&a, 99, 0)));
    EXPECT_EQ(scheduler.FindTag(&a)->GetAddress()->word, 10);
    EXPECT_EQ(scheduler.GetIOMode(&a), kc::Core::IO::Mode(ReadCyclic));
    EXPECT_FALSE(scheduler.GetIOMode(&missing));
}

TEST_F(SubscriptionTest, AnUnregisteredObjectFailsTheWholeSubscriptionUntilRemoved)
{
    EXPECT_TRUE(Subscribe({&a}));
    // The failed call still keeps b and the missing object as requested; only the cyclic lists
    // stay as they were, with a alone.
    EXPECT_FALSE(Subscribe({&b, &missing}));
    EXPECT_EQ(errors->Count("Tried to subscribe non-registered tag(s)"), 1u);
    EXPECT_EQ(Cyclic(), 1u) << "the cyclic lists keep their previous content";

    // Although c is registered, this fails too, because each call resolves all requested objects
    // again and the missing one is still among them.
    EXPECT_FALSE(Subscribe({&c}));
    EXPECT_EQ(errors->Count("Tried to subscribe non-registered tag(s)"), 2u);

    // Removing the missing object lets the resolution succeed for a, b and c, including those
    // requested by the calls that failed.
    EXPECT_TRUE(Unsubscribe({&missing}));
    EXPECT_EQ(scheduler.GetSubscribedTags().size(), 3u);
    EXPECT_EQ(Cyclic(), 2u) << "c has no cyclic bits";
}

TEST_F(SubscriptionTest, ARegistrationAfterAFailedSubscriptionLetsTheNextOneSucceed)
{
    EXPECT_FALSE(Subscribe({&missing}));
    scheduler.RegisterTags(Block(Leaf(&missing, 50, ReadCyclic)));
    // The empty list removes nothing but resolves the requests again. The object requested before
    // its registration is now found, giving one cyclic tag.
    EXPECT_TRUE(Unsubscribe({}));
    EXPECT_EQ(Cyclic(), 1u);
}

TEST_F(SubscriptionTest, UnsubscribeRemovesEveryOccurrenceAndReportsUnknownObjects)
{
    EXPECT_TRUE(Subscribe({&a, &a, &b}));
    EXPECT_TRUE(Unsubscribe({&a}));
    // Both occurrences of a go with one call; there is no count of subscriptions per object.
    EXPECT_EQ(scheduler.GetRequestedObjects(), (DataList{&b}));

    // c was never subscribed, so the call fails, but b is taken off the requests. The cyclic list
    // keeps b until the next successful resolution, which the empty call below brings.
    EXPECT_FALSE(Unsubscribe({&c, &b}));
    EXPECT_EQ(errors->Count("Tried to unsubscribe non-subscribed tag(s)"), 1u);
    EXPECT_TRUE(scheduler.GetRequestedObjects().empty()) << "the known object is still removed";
    EXPECT_EQ(Cyclic(), 1u) << "a failed change leaves the cyclic lists";
    EXPECT_TRUE(Unsubscribe({}));
    EXPECT_EQ(Cyclic(), 0u);
}

TEST_F(SubscriptionTest, WithBothErrorsOnlyTheUnsubscriptionErrorIsPublished)
{
    EXPECT_FALSE(Subscribe({&missing}));
    // The first failure has published its own error, which must not count below. The missing
    // object stays requested, so the change that follows meets both errors: it can't be resolved,
    // and c is not subscribed.
    errors->Clear();
    const bool ok = Completed([&](auto done) { scheduler.ChangeSubscription({&a}, {&c}, done); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(errors->Texts(),
              std::vector<std::string>{"Tried to unsubscribe non-subscribed tag(s)"});
}

// The status words: registered for cyclic writing, subscribed by nobody, written on their cycle
// all the same, also once every subscription is gone. The cyclic read list stays empty.
TEST_F(SubscriptionTest, TagsRegisteredForCyclicWritingGoOutWithoutASubscription)
{
    Word status;
    scheduler.RegisterTags(Block(Leaf(&status, 40, 1 | 8)));
    EXPECT_TRUE(scheduler.GetSubscribedTags().empty());
    // The two entries are b, registered by SetUp with bit 8, and status.
    EXPECT_EQ(scheduler.CyclicWriteList().UntimedCount(), 2u);
    EXPECT_TRUE(scheduler.IsCyclicWritePending());
    EXPECT_FALSE(scheduler.IsPollPending());
    EXPECT_TRUE(Subscribe({&a, &b}));
    scheduler.UnsubscribeAll();
    EXPECT_EQ(scheduler.CyclicWriteList().UntimedCount(), 2u);
    // Each call writes one tag, so two calls are needed for the trace "W20 W40".
    EXPECT_TRUE(scheduler.ProcessNextCyclicWrite());
    EXPECT_TRUE(scheduler.ProcessNextCyclicWrite());
    EXPECT_EQ(client->Trace(), "W20 W40");
}

TEST_F(SubscriptionTest, ChangeSubscriptionSwapsObjects)
{
    EXPECT_TRUE(Subscribe({&a}));
    EXPECT_TRUE(Completed([&](auto done) { scheduler.ChangeSubscription({&b}, {&a}, done); }));
    ASSERT_EQ(scheduler.GetSubscribedTags().size(), 1u);
    EXPECT_EQ(scheduler.GetSubscribedTags()[0].GetAddress()->word, 20);
    // b is on the write list from its registration, and subscribing it must not add it a second
    // time.
    EXPECT_EQ(scheduler.CyclicWriteList().UntimedCount(), 1u);
}

TEST_F(SubscriptionTest, UnsubscribeAllKeepsTheRequestsForTheNextResolution)
{
    EXPECT_TRUE(Subscribe({&a}));
    scheduler.UnsubscribeAll();
    EXPECT_EQ(Cyclic(), 0u);
    EXPECT_FALSE(scheduler.IsPollPending());
    // The request for a outlived UnsubscribeAll, so resolving b brings both back and the count is
    // 2.
    EXPECT_TRUE(Subscribe({&b}));
    EXPECT_EQ(Cyclic(), 2u);
}

TEST_F(SubscriptionTest, EmptyListsSucceedAndReResolve)
{
    EXPECT_TRUE(Subscribe({}));
    EXPECT_TRUE(Unsubscribe({}));
    EXPECT_TRUE(errors->Texts().empty());
}

} // namespace
