/*
 * Checks how the usage count of a tag turns into subscribe and unsubscribe lists for each
 * communication, and how Commit hands these lists to a target. RecordingTarget keeps what it
 * receives and can play a missing or failing communication. The last test goes through the
 * process-wide registry and sets a null implementation at both ends, so it neither inherits one
 * nor leaves one behind.
 */
#include <tags/NumericValue.h>
#include <tags/Subscriptions.h>
#include <tags/TagUsageRegistry.h>

#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Tag {
namespace {

using DataList = SubscriptionTargetAbs::DataList;

// A fake of the PLC communications: records every Subscribe call per index.
class RecordingTarget : public SubscriptionTargetAbs
{
public:
    // Keeps copies of the lists, since the arguments are references and the sender empties its
    // lists after the commit.
    struct Call
    {
        std::size_t index;
        DataList subscribe;
        DataList unsubscribe;
    };

    Result Subscribe(std::size_t index, const DataList& subscribe,
                     const DataList& unsubscribe) override
    {
        // A missing communication returns before the call is recorded; a failing one is recorded
        // first and then reports its failure.
        if (index == missing)
            return Result::NoCommunication;
        calls.push_back({index, subscribe, unsubscribe});
        return index == failing ? Result::Failed : Result::Done;
    }

    std::vector<Call> calls;
    // The tests use the indexes 0 to 2, so 99 means that no communication is missing or failing.
    std::size_t missing = 99;
    std::size_t failing = 99;
};

class SubscriptionsTest : public ::testing::Test
{
protected:
    SubscriptionsTest()
    {
        subscriptions.SetCommunicationCount(3);
        // Bit n of the mask stands for communication n: 0x05 has bits 0 and 2 set, so
        // communication 1 has empty lists.
        tag.SetCommunicationMask(0x05);
    }

    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();
    // Built from target, which must therefore stay declared before it.
    SubscriptionsHalyard subscriptions{target};
    NumericValueImpl<int> tag{0};
};

TEST_F(SubscriptionsTest, FirstAndLastUserDecideTheListsOfTheMaskedCommunications)
{
    EXPECT_TRUE(subscriptions.Add(&tag));
    EXPECT_TRUE(subscriptions.Add(&tag));
    EXPECT_EQ(tag.GetUsageCount(), 2u);
    const std::vector<DataList> subscribed = {{tag.GetData()}, {}, {tag.GetData()}};
    EXPECT_EQ(subscriptions.GetSubscribeLists(), subscribed);
    EXPECT_TRUE(subscriptions.Remove(&tag));
    // One user is left, so nothing is listed yet; only the Remove that brings the count to 0 fills
    // the lists.
    EXPECT_EQ(subscriptions.GetUnsubscribeLists(), std::vector<DataList>(3));
    EXPECT_TRUE(subscriptions.Remove(&tag));
    EXPECT_EQ(subscriptions.GetUnsubscribeLists(), subscribed);
    // A Remove at count 0 is refused and must not wrap the unsigned count, which is checked at the
    // end.
    EXPECT_FALSE(subscriptions.Remove(&tag));
    EXPECT_FALSE(subscriptions.Add(nullptr));
    EXPECT_FALSE(subscriptions.Remove(nullptr));
    EXPECT_EQ(tag.GetUsageCount(), 0u);
}

TEST_F(SubscriptionsTest, CommitSendsEveryExistingCommunicationItsListsAndEmptiesThem)
{
    Halyard::Test::SystemMessageRecorder messages;
    target->missing = 1;
    target->failing = 2;
    subscriptions.Add(&tag);
    subscriptions.Commit();
    ASSERT_EQ(target->calls.size(), 2u);
    EXPECT_EQ(target->calls[0].index, 0u);
    EXPECT_EQ(target->calls[0].subscribe, DataList{tag.GetData()});
    EXPECT_EQ(target->calls[1].index, 2u);
    // The missing communication 1 is passed over silently; only the failure of communication 2
    // gives a message.
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].text, "Internal Error when trying to update subscriptions");
    // The lists are emptied even where the target failed, so a failed subscription is not sent
    // again by the next commit.
    EXPECT_EQ(subscriptions.GetSubscribeLists(), std::vector<DataList>(3));
    // With nothing to send, the two existing communications are still called, which makes 2 + 2 =
    // 4 calls.
    subscriptions.Commit();
    ASSERT_EQ(target->calls.size(), 4u);
    EXPECT_TRUE(target->calls[2].subscribe.empty());
    EXPECT_TRUE(target->calls[2].unsubscribe.empty());
}

TEST_F(SubscriptionsTest, ConcurrentAddAndRemoveKeepCountAndUsesExact)
{
    constexpr int Rounds = 20000;
    tag.SetCommunicationMask(0x01);
    auto worker = [this] {
        for (int i = 0; i < Rounds; ++i) {
            subscriptions.Add(&tag);
            subscriptions.Remove(&tag);
        }
    };
    // This extra use keeps the count at 1 or more, so the workers never cause a first or last use
    // and the lists stay as they are.
    subscriptions.Add(&tag);
    std::thread a(worker);
    std::thread b(worker);
    a.join();
    b.join();
    EXPECT_EQ(tag.GetUsageCount(), 1u);
    EXPECT_EQ(subscriptions.GetSubscribeLists()[0].size(), 1u);
    EXPECT_TRUE(subscriptions.GetUnsubscribeLists()[0].empty());

    // Nobody else holds this tag, so each of its rounds goes from 0 to 1 and back and adds one
    // entry to both lists: 20000 in each.
    NumericValueImpl<int> other(0);
    other.SetCommunicationMask(0x01);
    std::thread c(worker);
    std::thread d([&] {
        for (int i = 0; i < Rounds; ++i) {
            subscriptions.Add(&other);
            subscriptions.Remove(&other);
        }
    });
    c.join();
    d.join();
    const auto subscribe = subscriptions.GetSubscribeLists()[0];
    const auto unsubscribe = subscriptions.GetUnsubscribeLists()[0];
    EXPECT_EQ(other.GetUsageCount(), 0u);
    EXPECT_EQ(std::count(subscribe.begin(), subscribe.end(), other.GetData()), Rounds);
    EXPECT_EQ(std::count(unsubscribe.begin(), unsubscribe.end(), other.GetData()), Rounds);
}

TEST(TagUsageRegistryTest, DoNothingUntilReplacedAndTheCountCarriesOver)
{
    TagUsageRegistry& registry = TagUsageRegistry::Instance();
    registry.SetImplementation(nullptr);
    NumericValueImpl<int> tag(0);
    tag.SetCommunicationMask(0x04);
    // Without an implementation the call reports success but counts nothing.
    EXPECT_TRUE(registry.Add(&tag));
    EXPECT_EQ(tag.GetUsageCount(), 0u);
    // Set while no implementation is installed; the registry must pass the 3 on to the one
    // installed later.
    registry.SetCommunicationCount(3);
    auto target = std::make_shared<RecordingTarget>();
    auto owned = std::make_unique<SubscriptionsHalyard>(target);
    // Ownership moves to the registry below, so this pointer may be used only until the
    // implementation is replaced.
    SubscriptionsHalyard* installed = owned.get();
    registry.SetImplementation(std::move(owned));
    EXPECT_EQ(registry.GetCommunicationCount(), 3);
    EXPECT_EQ(installed->GetSubscribeLists().size(), 3u);
    EXPECT_TRUE(registry.Add(&tag));
    registry.Commit();
    ASSERT_EQ(target->calls.size(), 3u);
    // Mask 0x04 is bit 2: all three communications are called, but the tag is in the list of index
    // 2.
    EXPECT_EQ(target->calls[2].subscribe, DataList{tag.GetData()});
    EXPECT_TRUE(registry.Remove(&tag));
    registry.SetImplementation(nullptr);
}

} // namespace
} // namespace Tag
