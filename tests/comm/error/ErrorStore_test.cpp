/*
 * Checks the store behind the error manager: Add numbers a message, which can then be read or
 * popped by number or as the latest, and Publish takes it out and hands it to the observers. Only
 * the 21 newest are kept. A number that is no longer held yields a placeholder message, whereas
 * asking an empty store for its last message yields null. Numbers and observers persist in the
 * shared instance, so the fixture destroys it around each test. The number counter is also tested
 * on its own.
 */
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <error/ObserverAbs.h>
#include <error/detail/EcnCounter.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kc::Error::MessageAbs;

class TextMessage : public MessageAbs
{
public:
    explicit TextMessage(const std::string& text, int ecl = 4)
        : MessageAbs(kc::Error::ECL(ecl), kc::Error::NoECN)
    {
        AddMessage(kc::Error::Language::Default, text);
    }
};

std::shared_ptr<MessageAbs> Message(const std::string& text)
{
    return std::make_shared<TextMessage>(text);
}

class RecordingObserver : public kc::Error::ObserverAbs
{
public:
    void Notify(const std::shared_ptr<MessageAbs>& message) override
    {
        texts.push_back(message->GetMessageW());
    }
    std::vector<std::string> texts;
};

class ErrorStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { kc::Error::Manager::Destroy(); }
    void TearDown() override { kc::Error::Manager::Destroy(); }

    // Fetches the instance on every call. A reference kept across Destroy would refer to the
    // manager that is gone.
    kc::Error::detail::Manager& Errors() { return kc::Error::Manager::Instance(); }
};

// Recognizes the placeholder by its level and text. A null pointer is not a placeholder and gives
// false.
bool IsUnresolvable(const std::shared_ptr<MessageAbs>& message)
{
    return message && message->GetECL() == 1 && message->GetMessageW() == "Error not resolvable";
}

TEST_F(ErrorStoreTest, NumbersMessagesFromOneAndRefusesAnEmptyPointer)
{
    auto first = Message("first");
    EXPECT_EQ(Errors().Add(first), 1);
    EXPECT_EQ(first->GetECN(), 1);
    EXPECT_EQ(Errors().Add(Message("second")), 2);
    // A null pointer gets the marker instead of a number and stores nothing, so "second" is still
    // the last message afterwards.
    EXPECT_EQ(Errors().Add(nullptr), kc::Error::NoECN);
    EXPECT_EQ(Errors().GetLastErrorMessage()->GetMessageW(), "second");
    EXPECT_EQ(Errors().GetErrorMessage(1), first);
}

TEST_F(ErrorStoreTest, KeepsTheTwentyOneNewestOfTwentyFive)
{
    for (int i = 1; i <= 25; ++i) {
        // Asserted because the loops below use the loop index as the message number.
        ASSERT_EQ(Errors().Add(Message("m" + std::to_string(i))), i);
    }
    // 25 added minus 21 kept leaves 4 evicted, and these are the oldest, numbers 1 to 4.
    for (int ecn = 1; ecn <= 4; ++ecn) {
        EXPECT_TRUE(IsUnresolvable(Errors().GetErrorMessage(ecn))) << ecn;
    }
    for (int ecn = 5; ecn <= 25; ++ecn) {
        EXPECT_EQ(Errors().GetErrorMessage(ecn)->GetMessageW(), "m" + std::to_string(ecn));
    }
    int popped = 0;
    while (Errors().GetAndPopLastErrorMessage()) {
        ++popped;
    }
    EXPECT_EQ(popped, 21);
}

TEST_F(ErrorStoreTest, LastMessageIsReadOrTakenOut)
{
    EXPECT_EQ(Errors().GetLastErrorMessage(), nullptr);
    auto message = Message("only");
    Errors().Add(message);
    EXPECT_EQ(Errors().GetLastErrorMessage(), message);
    // Reading twice gives the same object: only the popping form removes it.
    EXPECT_EQ(Errors().GetLastErrorMessage(), message);
    EXPECT_EQ(Errors().GetAndPopLastErrorMessage(), message);
    EXPECT_EQ(Errors().GetAndPopLastErrorMessage(), nullptr);
    // Taking the last message out also ends its lookup by number.
    EXPECT_TRUE(IsUnresolvable(Errors().GetErrorMessage(message->GetECN())));
}

TEST_F(ErrorStoreTest, PoppingANumberLeavesTheOthers)
{
    const int a = Errors().Add(Message("a"));
    const int b = Errors().Add(Message("b"));
    EXPECT_EQ(Errors().GetAndPopErrorMessage(b)->GetMessageW(), "b");
    // The second pop of the same number finds nothing and returns the placeholder, not null.
    EXPECT_TRUE(IsUnresolvable(Errors().GetAndPopErrorMessage(b)));
    // With the newest message gone, the one added before it becomes the last.
    EXPECT_EQ(Errors().GetLastErrorMessage()->GetMessageW(), "a");
    EXPECT_EQ(Errors().GetErrorMessage(a)->GetMessageW(), "a");
}

TEST_F(ErrorStoreTest, AMessageAddedTwiceLeavesTheStoreWhole)
{
    auto twice = Message("twice");
    const int first = Errors().Add(twice);
    // Adding the same object again gives it a new number. The old number no longer resolves, and a
    // single pop empties the store, so no entry under the first number is left behind.
    const int second = Errors().Add(twice);
    EXPECT_EQ(twice->GetECN(), second);
    EXPECT_EQ(Errors().GetAndPopErrorMessage(second), twice);
    EXPECT_TRUE(IsUnresolvable(Errors().GetErrorMessage(first)));
    EXPECT_EQ(Errors().GetLastErrorMessage(), nullptr);
}

TEST_F(ErrorStoreTest, PublishTakesTheMessageOutAndNotifiesInRegistrationOrder)
{
    auto first = std::make_shared<RecordingObserver>();
    auto second = std::make_shared<RecordingObserver>();
    Errors().RegisterObserver(first);
    Errors().RegisterObserver(second);
    // A second registration counts, so this observer is notified twice per publish.
    Errors().RegisterObserver(first);

    const int ecn = Errors().Add(Message("Timeout"));
    Errors().Publish(ecn);
    // The message left the store with the first publish, but the observers are still notified, now
    // with the placeholder. That makes four texts for the observer registered twice and two for
    // the other.
    Errors().Publish(ecn);

    EXPECT_EQ(first->texts, (std::vector<std::string>{"Timeout", "Timeout", "Error not resolvable",
                                                      "Error not resolvable"}));
    EXPECT_EQ(second->texts, (std::vector<std::string>{"Timeout", "Error not resolvable"}));
    EXPECT_EQ(Errors().GetLastErrorMessage(), nullptr);

    // One call removes both registrations; the count stays at 4 after the next publish.
    Errors().UnregisterObserver(first);
    Errors().Publish(Errors().Add(Message("later")));
    EXPECT_EQ(first->texts.size(), 4u);
    EXPECT_EQ(second->texts.back(), "later");

    Errors().UnregisterAllErrorObservers();
    Errors().Publish(Errors().Add(Message("unheard")));
    EXPECT_EQ(second->texts.back(), "later");
}

TEST_F(ErrorStoreTest, PublishWithoutObserversStillTakesTheMessageOut)
{
    const int ecn = Errors().Add(Message("nobody listens"));
    Errors().Publish(ecn);
    EXPECT_TRUE(IsUnresolvable(Errors().GetErrorMessage(ecn)));
}

TEST_F(ErrorStoreTest, DestroyGivesAFreshManager)
{
    Errors().Add(Message("old"));
    Errors().Add(Message("old"));
    auto observer = std::make_shared<RecordingObserver>();
    Errors().RegisterObserver(observer);

    kc::Error::Manager::Destroy();
    // Destroying when no instance exists is allowed.
    kc::Error::Manager::Destroy();

    EXPECT_EQ(Errors().GetLastErrorMessage(), nullptr);
    // Numbering starts at 1 again in the new instance.
    EXPECT_EQ(Errors().Add(Message("new")), 1);
    Errors().Publish(1);
    // Registrations belong to the destroyed manager and are not carried over.
    EXPECT_TRUE(observer->texts.empty());
}

TEST(EcnCounterTest, WrapsAfterTheLargestNumberAndNeverHandsOutTheMarker)
{
    struct Case
    {
        int last;
        int next;
    };
    // Numbers run from 1 to 2147483646 and then start again at 1. The marker, zero and negative
    // values as the last number also lead to 1.
    const Case cases[] = {
        {kc::Error::NoECN, 1}, {1, 2}, {2147483645, 2147483646}, {2147483646, 1}, {0, 1}, {-5, 1},
    };
    for (const Case& c : cases) {
        kc::Error::detail::EcnCounter counter(c.last);
        EXPECT_EQ(counter.Next(), c.next) << "after " << c.last;
    }
    // A single counter this time, to show that it goes on normally after the wrap.
    kc::Error::detail::EcnCounter counter(2147483645);
    EXPECT_EQ(counter.Next(), 2147483646);
    EXPECT_EQ(counter.Next(), 1);
    EXPECT_EQ(counter.Next(), 2);
}

} // namespace
