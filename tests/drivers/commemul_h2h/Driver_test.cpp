// The emulation driver loaded by KC.Manager: Init's handling of "Io", the forwarding with the
// communication's own index, subscriptions, and the exports.
#include <support/RecordingLinkIO.h>

#include <commemul_h2h/IOAbs.h>
#include <core/command/Commands.h>
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <manager/DriverContract.h>
#include <manager/Manager.h>
#include <plugin/SharedLibAccess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned int EmulationType = 0x0E0403;

kc::Core::ConnectionProperties Bag()
{
    kc::Core::ConnectionProperties bag;
    bag.Set("LibraryPath", std::string("CommEmulH2HDriver.dll"));
    bag.Set("CommunicationID", EmulationType);
    return bag;
}

kc::Core::ConnectionProperties BagWith(std::shared_ptr<CommEmulH2H::Rpc::IOAbs> io)
{
    kc::Core::ConnectionProperties bag = Bag();
    bag.Set("Io", std::move(io));
    return bag;
}

class EmulationDriverTest : public ::testing::Test
{
protected:
    EmulationDriverTest() { ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1); }
    ~EmulationDriverTest() override { kc::Manager::Destroy(); }

    kc::detail::Manager& manager() { return kc::Manager::Instance(); }
    std::string LastError()
    {
        auto message = manager().GetLastErrorMessage(true);
        return message ? message->GetMessageW() : std::string();
    }

    std::shared_ptr<Halyard::Test::RecordingIO> io = std::make_shared<Halyard::Test::RecordingIO>();
};

TEST_F(EmulationDriverTest, InitTakesTheLinkObjectAndRefusesAnythingElseUnderIo)
{
    const int made = manager().CreateCommunication(BagWith(io));
    ASSERT_NE(made, kc::detail::Manager::NoCommunication) << LastError();
    // The manager discards a communication that left anything in the bag.
    ASSERT_TRUE(manager().GetCommunication(made));

    struct Case
    {
        const char* what;
        kc::Core::ConnectionProperties bag;
        std::string message;
    };
    kc::Core::ConnectionProperties text = Bag();
    text.Set("Io", std::string("abc"));
    kc::Core::ConnectionProperties pointer = Bag();
    pointer.Set("Io", static_cast<const char*>("abc"));
    kc::Core::ConnectionProperties number = Bag();
    number.Set("Io", 5);
    const std::string missing = "Connection properties contains no parameter \"Io\"";
    const std::string conversion = "Parameter conversion for connection property 'Io' failed "
                                   "(target type '<unknown>', value 'abc')";
    const std::vector<Case> cases = {
        {"no Io", Bag(), missing},
        {"text", text, conversion},
        {"C string", pointer, conversion},
        {"integer", number, missing},
        {"empty owner", BagWith(nullptr), missing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager().CreateCommunication(c.bag), kc::detail::Manager::NoCommunication)
            << c.what;
        const std::string error = LastError();
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(manager().GetNumCommunications(), 1u);
}

TEST_F(EmulationDriverTest, ForwardsEveryOperationWithItsOwnIndexAndReturnsTheLinksResult)
{
    auto other = std::make_shared<Halyard::Test::RecordingIO>();
    ASSERT_EQ(manager().CreateCommunication(BagWith(other)), 0);
    ASSERT_EQ(manager().CreateCommunication(BagWith(io)), 1);
    const kc::CommunicationProxy proxy = manager().GetCommunication(1);
    kc::Core::DataList list(2, nullptr);

    EXPECT_TRUE(proxy.PriorityReadSync(list));
    EXPECT_TRUE(proxy.PriorityWriteSync(list));
    EXPECT_TRUE(proxy.Execute(kc::Core::Command::EnableErrorReporting{}));
    io->result = false;
    EXPECT_FALSE(proxy.PriorityReadSync(list));
    // A refused asynchronous request is reported, its completion never called.
    EXPECT_FALSE(proxy.PriorityReadAsync(list, [](bool) { ADD_FAILURE(); }));
    EXPECT_FALSE(proxy.PriorityWriteAsync(list, [](bool) { ADD_FAILURE(); }));
    EXPECT_EQ(io->Calls(),
              (std::vector<std::string>{"ReadSync 1 2", "WriteSync 1 2", "Execute 1 0",
                                        "ReadSync 1 2", "ReadAsync 1 2", "WriteAsync 1 2"}));
    EXPECT_TRUE(other->Calls().empty());

    // When the first communication goes, the second one's index follows the manager's list.
    manager().CloseCommunication(0);
    io->result = true;
    EXPECT_TRUE(proxy.PriorityReadAsync(list, {}));
    EXPECT_EQ(io->Calls().back(), "ReadAsync 0 2");
}

TEST_F(EmulationDriverTest, SubscriptionsAndTagsSucceedAtOnceWithoutReachingTheLink)
{
    ASSERT_EQ(manager().CreateCommunication(BagWith(io)), 0);
    const kc::CommunicationProxy proxy = manager().GetCommunication(0);
    std::vector<bool> completions;
    const auto record = [&](bool value) { completions.push_back(value); };
    EXPECT_TRUE(proxy.Subscribe({}, {}, {}));
    EXPECT_TRUE(proxy.Subscribe({}, {}, record));
    EXPECT_TRUE(proxy.Subscribe({}, record));
    EXPECT_TRUE(proxy.UnSubscribe({}, record));
    EXPECT_TRUE(proxy.UnSubscribe({}, {}));
    EXPECT_EQ(completions, std::vector<bool>(3, true));
    EXPECT_TRUE(proxy.UnSubscribeAll());
    EXPECT_TRUE(proxy.isCommunicationEnabled());
    EXPECT_TRUE(io->Calls().empty());
}

TEST_F(EmulationDriverTest, TheNinthCommunicationCannotFindItsIndex)
{
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(manager().CreateCommunication(BagWith(io)), i);
    }
    const kc::CommunicationProxy eighth = manager().GetCommunication(7);
    EXPECT_TRUE(eighth.PriorityReadSync({}));
    const kc::CommunicationProxy ninth = manager().GetCommunication(8);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            ninth.Execute(kc::Core::Command::EnableErrorReporting{});
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "CommunicationIndexFinder: Cannot find communication");
        }
    }
    EXPECT_THROW(ninth.PriorityWriteAsync({}, {}), std::logic_error);
    EXPECT_EQ(io->Calls(), std::vector<std::string>{"ReadSync 7 0"});
}

TEST_F(EmulationDriverTest, RegisterReplacesItsCreatorAndAlwaysSucceeds)
{
    kc::Plugin::SharedLibAccess library(std::string(HALYARD_TEST_DRIVER_DIR) +
                                        "/CommEmulH2HDriver.so");
    ASSERT_TRUE(library.IsLoaded());
    auto* registerFunction =
        reinterpret_cast<kc::Core::RegisterFunction>(library.GetSymbol("Register"));
    auto* unregisterFunction =
        reinterpret_cast<kc::Core::UnregisterFunction>(library.GetSymbol("Unregister"));
    ASSERT_NE(registerFunction, nullptr);
    ASSERT_NE(unregisterFunction, nullptr);
    kc::Core::Registrar registrar;
    EXPECT_TRUE(registerFunction(&registrar));
    EXPECT_TRUE(registerFunction(&registrar));
    EXPECT_TRUE(registrar.IsRegistered(EmulationType));
    EXPECT_NE(registrar.Create(EmulationType), nullptr);
    EXPECT_TRUE(unregisterFunction(&registrar));
    EXPECT_FALSE(registrar.IsRegistered(EmulationType));
    EXPECT_TRUE(unregisterFunction(&registrar));
    EXPECT_TRUE(registerFunction(nullptr));
}

} // namespace
