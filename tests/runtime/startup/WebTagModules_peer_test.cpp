// The web modes' tag modules and deserialization factories over a real link on loopback.
#include <startup/DeserializationFactory.h>
#include <startup/RunModeFactory.h>
#include <startup/TagModule.h>

#include <h2h/Module.h>
#include <services/RuntimeExceptions.h>
#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/TagUsageRegistry.h>
#include <tags/ValueManager.h>

#include <support/FakeControlStatusService.h>
#include <support/SystemMessageRecorder.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Keeps the payload of each call that reaches the peer, in order of arrival. Handle and Got take
// the same lock, because the test polls Got while calls may still be coming in over the link.
class Inbox final : public H2H::ServiceHandlerAbs
{
public:
    void Handle(int, H2H::Token, const std::uint8_t* payload, std::size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Copies the bytes out, so an entry doesn't depend on the payload pointer once Handle has
        // returned.
        m_Got.emplace_back(payload, payload + length);
    }
    // Returns a copy made under the lock; a reference would let the caller read the list while
    // Handle grows it.
    std::vector<Bytes> Got()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Got;
    }

private:
    std::mutex m_Lock;
    std::vector<Bytes> m_Got;
};

TEST(WebTagModules, TheDaemonServesTheExchangeAndPublishesItsSharedTagsFromTheLoadOn)
{
    Halyard::Test::SystemMessageRecorder messages;
    // The same sequence has to hold in both web modes, so each gets its own factory, link, module
    // and peer.
    for (int mode : {Factory::WebDaemon, Factory::WebDaemonWithGui}) {
        auto factory = Factory::Create(mode);
        const auto link = factory->GetH2HModule(0);
        const auto module =
            std::dynamic_pointer_cast<Tag::ModuleHalyardDaemon>(factory->GetTagModule());
        ASSERT_NE(module, nullptr) << mode;
        const auto load = factory->CreateDeserializationFactory();
        ASSERT_NE(dynamic_cast<Deserialization::FactoryHalyardDaemon*>(load.get()), nullptr);

        Tag::ValueManager* pool = Tag::ValueManager::Instance();
        pool->AddBucket(0, 2);
        // The two values differ only in SyncWrite, which decides what the peer gets to see. The
        // pool takes ownership below; the raw pointers stay for the Set calls.
        auto* shared = new Tag::NumericValueImpl<short>(0);
        shared->SetFlag(Tag::Value::SyncWrite, true);
        auto* local = new Tag::NumericValueImpl<short>(0);
        pool->SetValue(0, Tag::Value::OwnedPtr(shared));
        pool->SetValue(1, Tag::Value::OwnedPtr(local));
        load->CreateTagPublisher({shared->GetData(), local->GetData()});

        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        // The link has to know these credentials before the peer below is built with them,
        // otherwise it would be a stranger to the link.
        link->AddPeer(credentials.id, credentials.secret);
        H2H::ModuleHWS peer(link->GetPort(), credentials, H2H::LinkSettings{});
        auto inbox = std::make_shared<Inbox>();
        // Registered before Start, so that the inbox is in place for the first message.
        peer.GetRpcClient()->RegisterServiceHandler(H2H::ServiceId::TagExchange, inbox);
        peer.GetRpcClient()->Start();

        // Served: a read of the shared tag is answered 1, 1 and its entry.
        shared->Set(std::int16_t{0x1234});
        Bytes answer;
        const Bytes read{1, 1, 0, 0, 0, 0, 0};
        // The first lambda writes the request, the second copies what is left in the reply stream.
        // The answer is compared right after Call returns, so the reply must have been read by
        // then.
        EXPECT_EQ(peer.GetRpcClient()->Call(
                      H2H::ServiceId::TagExchange, read.size(),
                      [&](H2H::detail::WriteStream& stream) {
                          H2H::detail::MarshallWriteBytes(stream, read.data(),
                                                          read.data() + read.size());
                      },
                      [&](H2H::detail::ReadStream& stream) {
                          answer.assign(stream.position, stream.position + stream.left);
                      }),
                  H2H::RpcClient::Sent);
        EXPECT_EQ(answer, (Bytes{1, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0x34, 0x12}));

        // Published: the shared tag's change, never the local one's.
        local->Set(std::int16_t{5});
        // This is the second change of the shared tag since the load, after 0x1234. Two messages
        // are therefore due, and a third would mean that the local tag's 5 had gone out.
        shared->Set(std::int16_t{7});
        // Each poll also runs the task queue on this thread; nothing else in the test drains it
        // while the messages are awaited.
        ASSERT_TRUE(Halyard::Test::WaitFor(
            [&] {
                Tiller::Utility::TaskQueue::Instance().Run();
                return inbox->Got().size() >= 2;
            },
            20s));
        // The last two bytes are the value with its low byte first: 7 gives 7, 0, just as 0x1234
        // gave 0x34, 0x12 in the answer above.
        EXPECT_EQ(inbox->Got().back(), (Bytes{0, 1, 0, 0, 0, 0, 0, 2, 0, 7, 0}));
        EXPECT_EQ(inbox->Got().size(), 2u);
    }
    EXPECT_TRUE(messages.All().empty());
}

TEST(WebTagModules, AWebServerProcessWithoutItsDaemonCannotLoad)
{
    Halyard::Test::SystemMessageRecorder messages;
    // The null second argument is the absent link: the module then has no client, and a
    // synchronous send reports false even for an empty list.
    Tag::ModuleHWS module(std::make_shared<Halyard::Test::FakeControlStatusService>(), nullptr);
    EXPECT_EQ(module.GetClient(), nullptr);
    EXPECT_FALSE(module.SendValuesSync({}));
    // Without a link the registry announces nothing to anybody.
    auto* value = new Tag::NumericValueImpl<short>(0);
    Tag::ValueManager::Instance()->AddBucket(0, 1);
    Tag::ValueManager::Instance()->SetValue(0, Tag::Value::OwnedPtr(value));
    // Add still returns true, but the usage count stays at 0.
    EXPECT_TRUE(Tag::TagUsageRegistry::Instance().Add(value));
    EXPECT_EQ(value->GetUsageCount(), 0u);

    Deserialization::FactoryHWS load(module.GetClient(), module.GetValueChangeObserver(), nullptr);
    // A load that returns normally reaches ADD_FAILURE, and an exception of another type escapes
    // the catch and fails the test as well. Only ShutDownError with this text passes.
    try {
        load.CreateTagPublisher({value->GetData()});
        ADD_FAILURE() << "loaded without the daemon";
    } catch (const ShutDownError& error) {
        EXPECT_STREQ(error.what(), "sync tags from daemon failed");
    }
}

} // namespace
