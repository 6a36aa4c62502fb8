/*
 * Checks the texts of a message by language and the proxy that puts a prefix in front of them
 * before publishing. A message looks up the requested language, then the default one, then falls
 * back to a fixed text. The proxy works on messages already in the manager's store and is
 * addressed by their number. The store is shared, so the proxy fixture destroys the manager around
 * each test.
 */
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <error/ObserverAbs.h>
#include <error/Proxy.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kc::Error::MessageAbs;

class PlainMessage : public MessageAbs
{
public:
    // Starts without any text, so each test decides which languages exist.
    PlainMessage() : MessageAbs(kc::Error::ECL(5), kc::Error::NoECN) {}
};

constexpr const char* NotDefined =
    "Error message not defined in requested language nor in default language!";

TEST(MessageTest, KeepsTheFirstTextOfALanguage)
{
    PlainMessage message;
    message.AddMessage(145, "first");
    // The first text of a language wins; a later one for the same language is ignored.
    message.AddMessage(145, "second");
    EXPECT_EQ(message.GetMessageW(), "first");
    EXPECT_EQ(message.GetMessage(145), "first");
    EXPECT_EQ(message.GetECL(), 5);
    EXPECT_EQ(message.GetECN(), kc::Error::NoECN);
}

TEST(MessageTest, FallsBackToTheDefaultLanguageThenToAFixedText)
{
    PlainMessage message;
    EXPECT_EQ(message.GetMessageW(), NotDefined);
    message.AddMessage(7, "seven");
    EXPECT_EQ(message.GetMessageW(7), "seven");
    // Only language 7 has a text here. It is not used as a substitute, because the fallback goes
    // to the default language alone.
    EXPECT_EQ(message.GetMessageW(145), NotDefined);
    message.AddMessage(145, "default");
    // Language 9 was never added, so the text of 145, the default language, is returned.
    EXPECT_EQ(message.GetMessageW(9), "default");
}

TEST(MessageTest, PrefixGoesInFrontOfEveryText)
{
    PlainMessage message;
    message.AddMessage(145, "Timeout");
    message.AddMessage(7, "Zeit");
    // An empty prefix adds nothing, not even the separator.
    message.AddPrefix("");
    EXPECT_EQ(message.GetMessageW(), "Timeout");
    // The prefix and ": " go in front of the texts of all languages already present.
    message.AddPrefix("Comm 1");
    EXPECT_EQ(message.GetMessageW(), "Comm 1: Timeout");
    EXPECT_EQ(message.GetMessageW(7), "Comm 1: Zeit");
}

class ErrorProxyTest : public ::testing::Test
{
protected:
    void SetUp() override { kc::Error::Manager::Destroy(); }
    void TearDown() override { kc::Error::Manager::Destroy(); }

    // Stores a message with the text "Timeout" and returns the number that the proxy needs to find
    // it.
    int AddTimeout()
    {
        auto message = std::make_shared<PlainMessage>();
        message->AddMessage(145, "Timeout");
        return kc::Error::Manager::Instance().Add(message);
    }
};

class LastText : public kc::Error::ObserverAbs
{
public:
    void Notify(const std::shared_ptr<MessageAbs>& message) override
    {
        text = message->GetMessageW();
    }
    std::string text;
};

TEST_F(ErrorProxyTest, PublishesWithThePrefixInFront)
{
    auto observer = std::make_shared<LastText>();
    kc::Error::Manager::Instance().RegisterObserver(observer);
    const kc::Error::Proxy proxy("Comm 1");
    const int ecn = AddTimeout();
    proxy.Publish(ecn);
    EXPECT_EQ(observer->text, "Comm 1: Timeout");
    // Publishing through the proxy takes the message out of the store as well.
    EXPECT_EQ(kc::Error::Manager::Instance().GetLastErrorMessage(), nullptr);
}

TEST_F(ErrorProxyTest, DisabledPublishingLeavesTheMessageUntouchedInTheStore)
{
    auto observer = std::make_shared<LastText>();
    kc::Error::Manager::Instance().RegisterObserver(observer);
    kc::Error::Proxy proxy("Comm 1");
    // With publishing off, the call neither notifies nor adds the prefix: the message stays in the
    // store and still reads "Timeout".
    proxy.EnablePublishing(false);
    const int ecn = AddTimeout();
    proxy.Publish(ecn);
    EXPECT_TRUE(observer->text.empty());
    EXPECT_EQ(kc::Error::Manager::Instance().GetErrorMessage(ecn)->GetMessageW(), "Timeout");
}

TEST_F(ErrorProxyTest, AnEmptyPrefixPublishesTheTextAsItIs)
{
    auto observer = std::make_shared<LastText>();
    kc::Error::Manager::Instance().RegisterObserver(observer);
    const kc::Error::Proxy proxy;
    const int ecn = AddTimeout();
    // Changes the stored message without publishing it, so it can still be read by number
    // afterwards.
    proxy.AddPrefixToMessage(ecn);
    EXPECT_EQ(kc::Error::Manager::Instance().GetErrorMessage(ecn)->GetMessageW(), "Timeout");
    proxy.Publish(ecn);
    EXPECT_EQ(observer->text, "Timeout");
}

} // namespace
