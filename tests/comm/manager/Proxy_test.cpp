#include <manager/CommunicationProxy.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using kc::Core::DataList;

// Answers every call with a fixed result and remembers the lists it was given.
class StubCommunication final : public kc::Core::CommunicationAbs
{
public:
    bool Execute(const kc::Core::Command::Abs&) override { return true; }
    bool PriorityReadSync(const DataList& list) override { return Remember(list); }
    bool PriorityReadAsync(const DataList& list, kc::Core::Completion completion) override
    {
        return Complete(list, completion);
    }
    bool PriorityWriteSync(const DataList& list) override { return Remember(list); }
    bool PriorityWriteAsync(const DataList& list, kc::Core::Completion completion) override
    {
        return Complete(list, completion);
    }
    int Init(kc::Core::ConnectionProperties&) override { return 0; }
    void SetPluginManager(const std::shared_ptr<kc::Plugin::Manager>&) override {}
    bool RegisterTag(const kc::Core::Tag::Special::Base&) override { return true; }
    bool RegisterTag(const kc::Core::AddressedTag&) override { return true; }
    void RegistrationFinished() override { ++finished; }
    bool Subscribe(const DataList& subscribe, const DataList& unsubscribe,
                   kc::Core::Completion completion) override
    {
        lists.push_back(unsubscribe);
        return Complete(subscribe, completion);
    }
    bool Subscribe(const DataList& list, kc::Core::Completion completion) override
    {
        return Complete(list, completion);
    }
    bool UnSubscribe(const DataList& list, kc::Core::Completion completion) override
    {
        return Complete(list, completion);
    }
    bool UnSubscribeAll() override { return true; }
    bool isCommunicationEnabled() override { return true; }

    std::vector<DataList> lists;
    int finished = 0;

private:
    bool Remember(const DataList& list)
    {
        lists.push_back(list);
        return true;
    }
    bool Complete(const DataList& list, const kc::Core::Completion& completion)
    {
        lists.push_back(list);
        completion(true);
        return true;
    }
};

DataList SomeObjects()
{
    return {reinterpret_cast<DataModel::DataAbs*>(0x10),
            reinterpret_cast<DataModel::DataAbs*>(0x20)};
}

using AsyncCall = std::function<bool(const kc::CommunicationProxy&, const kc::Core::Completion&)>;

std::vector<std::pair<const char*, AsyncCall>> AsyncCalls()
{
    return {
        {"PriorityReadAsync",
         [](const auto& p, const auto& c) { return p.PriorityReadAsync(SomeObjects(), c); }},
        {"PriorityWriteAsync",
         [](const auto& p, const auto& c) { return p.PriorityWriteAsync(SomeObjects(), c); }},
        {"Subscribe both",
         [](const auto& p, const auto& c) { return p.Subscribe(SomeObjects(), SomeObjects(), c); }},
        {"Subscribe", [](const auto& p, const auto& c) { return p.Subscribe(SomeObjects(), c); }},
        {"UnSubscribe",
         [](const auto& p, const auto& c) { return p.UnSubscribe(SomeObjects(), c); }},
    };
}

TEST(ProxyTest, AnEmptyProxyCompletesOnceWithFalseOnTheCallersThread)
{
    const kc::CommunicationProxy empty;
    for (const auto& [name, call] : AsyncCalls()) {
        SCOPED_TRACE(name);
        int calls = 0;
        bool outcome = true;
        std::thread::id thread;
        EXPECT_FALSE(call(empty, [&](bool result) {
            ++calls;
            outcome = result;
            thread = std::this_thread::get_id();
        }));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(outcome);
        EXPECT_EQ(thread, std::this_thread::get_id());
        EXPECT_FALSE(call(empty, kc::Core::Completion())) << "an empty completion is not called";
    }
}

TEST(ProxyTest, AnEmptyProxyAnswersFalseAndDoesNothing)
{
    const kc::CommunicationProxy empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_FALSE(empty.PriorityReadSync(SomeObjects()));
    EXPECT_FALSE(empty.PriorityWriteSync(SomeObjects()));
    EXPECT_FALSE(empty.UnSubscribeAll());
    EXPECT_FALSE(empty.isCommunicationEnabled());
    empty.RegistrationFinished();
}

TEST(ProxyTest, ForwardsTheListsAndTheCompletion)
{
    auto stub = std::make_shared<StubCommunication>();
    const kc::CommunicationProxy proxy(stub);
    EXPECT_EQ(proxy.Get(), stub.get());
    for (const auto& [name, call] : AsyncCalls()) {
        SCOPED_TRACE(name);
        int calls = 0;
        EXPECT_TRUE(call(proxy, [&](bool result) { calls += result ? 1 : 100; }));
        EXPECT_EQ(calls, 1);
    }
    EXPECT_TRUE(proxy.PriorityReadSync(SomeObjects()));
    proxy.RegistrationFinished();
    EXPECT_EQ(stub->finished, 1);
    for (const DataList& list : stub->lists) {
        EXPECT_EQ(list, SomeObjects());
    }
}

TEST(ProxyTest, CopiesShareAndWeakProxiesDoNotKeepAlive)
{
    auto stub = std::make_shared<StubCommunication>();
    std::weak_ptr<StubCommunication> watch = stub;
    kc::CommunicationProxy proxy(std::move(stub));
    kc::CommunicationProxy copy = proxy;
    const kc::CommunicationProxyWeak weak(proxy);
    EXPECT_TRUE(copy == proxy);
    EXPECT_TRUE(weak.Lock() == proxy);

    proxy = kc::CommunicationProxy();
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(weak.Lock());
    EXPECT_FALSE(proxy == copy);

    copy = kc::CommunicationProxy();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(weak.Lock());
    EXPECT_FALSE(kc::CommunicationProxyWeak().Lock());
}

} // namespace
