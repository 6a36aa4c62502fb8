#include "ManagerFixture.h"

#include <error/ObserverAbs.h>

#include <vector>

namespace {

using Halyard::Test::FakeProbe;
using Halyard::Test::IsLibraryLoaded;
using Halyard::Test::ManagerTest;

class ManagerLifetimeTest : public ManagerTest
{
protected:
    // Creates n fake communications, each with its own probe.
    std::vector<std::shared_ptr<FakeProbe>> CreateFakes(int n)
    {
        std::vector<std::shared_ptr<FakeProbe>> probes;
        for (int i = 0; i < n; ++i) {
            probes.push_back(std::make_shared<FakeProbe>());
            EXPECT_EQ(Comms().CreateCommunication(FakeProperties(probes.back())), i)
                << LastErrorText();
        }
        return probes;
    }
};

TEST_F(ManagerLifetimeTest, ClosingAnIndexMovesTheLaterOnesDown)
{
    auto probes = CreateFakes(3);
    kc::Core::CommunicationAbs* second = Comms().GetCommunication(1).Get();
    kc::Core::CommunicationAbs* third = Comms().GetCommunication(2).Get();

    Comms().CloseCommunication(0);
    EXPECT_EQ(Comms().GetNumCommunications(), 2u);
    EXPECT_EQ(Comms().GetCommunication(0).Get(), second);
    EXPECT_EQ(Comms().GetCommunication(1).Get(), third);
    EXPECT_FALSE(Comms().GetCommunication(2));
    EXPECT_EQ(probes[0]->destroyed, 1);

    for (int ignored : {NoCommunication, -1, 2, 1000}) {
        Comms().CloseCommunication(ignored);
    }
    Comms().CloseCommunication(kc::CommunicationProxy());
    EXPECT_EQ(Comms().GetNumCommunications(), 2u);

    Comms().CloseCommunication(Comms().GetCommunication(1));
    EXPECT_EQ(Comms().GetNumCommunications(), 1u);
    EXPECT_EQ(Comms().GetCommunication(0).Get(), second);
    EXPECT_EQ(probes[2]->destroyed, 1);
    EXPECT_EQ(probes[1]->alive, 1);
}

TEST_F(ManagerLifetimeTest, IndicesOutsideTheListGiveAnEmptyProxy)
{
    CreateFakes(2);
    for (int index : {-1, NoCommunication, 2, -2147483647 - 1}) {
        EXPECT_FALSE(Comms().GetCommunication(index)) << index;
    }
    EXPECT_TRUE(Comms().GetCommunication(1));
}

TEST_F(ManagerLifetimeTest, AClosedCommunicationLivesOnWhileAProxyHoldsIt)
{
    auto probes = CreateFakes(1);
    kc::CommunicationProxy held = Comms().GetCommunication(0);
    const kc::CommunicationProxyWeak weak(held);

    Comms().CloseCommunication(0);
    EXPECT_EQ(probes[0]->alive, 1);
    EXPECT_TRUE(held.PriorityWriteSync({}));
    EXPECT_TRUE(weak.Lock());
    kc::CommunicationProxy copy = held;
    held = kc::CommunicationProxy();
    EXPECT_EQ(probes[0]->alive, 1);

    copy = kc::CommunicationProxy();
    EXPECT_EQ(probes[0]->destroyed, 1);
    EXPECT_FALSE(weak.Lock());
    EXPECT_FALSE(kc::CommunicationProxy(weak));
}

TEST_F(ManagerLifetimeTest, DestroyKeepsHeldCommunicationsAndTheirLibraryUntilTheLastProxy)
{
    auto probes = CreateFakes(2);
    kc::CommunicationProxy held = Comms().GetCommunication(1);
    kc::Manager::Destroy();
    EXPECT_EQ(probes[0]->destroyed, 1);
    EXPECT_EQ(probes[1]->alive, 1);
    EXPECT_TRUE(IsLibraryLoaded(FakeDriverFile()));
    EXPECT_TRUE(held.PriorityReadSync({}));

    held = kc::CommunicationProxy();
    EXPECT_EQ(probes[1]->destroyed, 1);
    EXPECT_FALSE(IsLibraryLoaded(FakeDriverFile()));
}

TEST_F(ManagerLifetimeTest, LibrariesStayLoadedWhenAskedNotToFreeThem)
{
    CreateFakes(1);
    kc::Core::ConnectionProperties properties;
    properties.Set("LibraryPath", std::string("TEST.RegisterFalse.dll"));
    EXPECT_EQ(Comms().CreateCommunication(properties), NoCommunication);

    Comms().FreeLibrariesOnDestruction(false);
    kc::Manager::Destroy();
    EXPECT_TRUE(IsLibraryLoaded(FakeDriverFile()));
    EXPECT_TRUE(IsLibraryLoaded(DriverFile("TEST.RegisterFalse.so")));
}

TEST_F(ManagerLifetimeTest, LibrariesAreFreedWithTheManagerByDefault)
{
    CreateFakes(1);
    kc::Manager::Destroy();
    EXPECT_FALSE(IsLibraryLoaded(FakeDriverFile()));
}

TEST_F(ManagerLifetimeTest, DestroyTwiceIsHarmlessAndInstanceStartsAfresh)
{
    CreateFakes(2);
    kc::Core::ConnectionProperties failing;
    Comms().CreateCommunication(failing);
    kc::Manager::Destroy();
    kc::Manager::Destroy();

    EXPECT_EQ(Comms().GetNumCommunications(), 0u);
    EXPECT_EQ(Comms().GetLastErrorMessage(false), nullptr)
        << "the error store went with the manager";
    kc::Core::ConnectionProperties bare;
    bare.Set("CommunicationID", Halyard::Test::FakeDriver::FakeTypeId);
    EXPECT_EQ(Comms().CreateCommunication(bare), NoCommunication) << "no creator survives";
}

class Collector : public kc::Error::ObserverAbs
{
public:
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>& message) override
    {
        texts.push_back(message->GetMessageW());
    }
    std::vector<std::string> texts;
};

TEST_F(ManagerLifetimeTest, ErrorObserversAreForwardedToTheErrorManager)
{
    auto first = std::make_shared<Collector>();
    auto second = std::make_shared<Collector>();
    Comms().RegisterErrorObserver(first);
    Comms().RegisterErrorObserver(second);

    kc::Core::ConnectionProperties failing;
    Comms().CreateCommunication(failing);
    auto& errors = kc::Error::Manager::Instance();
    errors.Publish(Comms().GetLastErrorMessage(false)->GetECN());
    EXPECT_EQ(first->texts,
              std::vector<std::string>{
                  "Connection properties does not contain a 'CommunicationID' parameter."});

    Comms().UnregisterErrorObserver(first);
    Comms().CreateCommunication(failing);
    errors.Publish(Comms().GetLastErrorMessage(false)->GetECN());
    EXPECT_EQ(first->texts.size(), 1u);
    EXPECT_EQ(second->texts.size(), 2u);

    Comms().UnregisterAllErrorObservers();
    Comms().CreateCommunication(failing);
    errors.Publish(Comms().GetLastErrorMessage(false)->GetECN());
    EXPECT_EQ(second->texts.size(), 2u);
}

} // namespace
