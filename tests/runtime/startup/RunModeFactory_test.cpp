#include <h2h/Hello.h>
#include <h2h/LaunchCredentials.h>
#include <h2h/RpcClient.h>
#include <plc/CommBuilder.h>
#include <services/RuntimeExceptions.h>
#include <startup/CommEmulModule.h>
#include <startup/DeserializationFactory.h>
#include <startup/RunModeFactory.h>
#include <startup/TagModule.h>
#include <support/SystemMessageRecorder.h>

#include <alarmservice/FactoryHalyard.h>
#include <app/CoreModule.h>
#include <app/PrinterAbs.h>
#include <graphs/GraphBlockManager.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>
#include <print/PrinterService.h>
#include <runner/InputLock.h>
#include <runner/InputMedia.h>
#include <scripts/Scripts.h>
#include <scripts/ScriptsHWS.h>
#include <services/ShutdownHooks.h>
#include <tags/ConnectionStatus.h>
#include <tags/PlcAccess.h>
#include <tags/SlaveSyncer.h>
#include <tags/ValueManager.h>

#include <support/FakeControlStatusService.h>
#include <support/FakeGraphHost.h>
#include <support/FakePrintHost.h>
#include <support/FakeRunnerServices.h>
#include <support/FakeScriptHost.h>

#include <datamodel/Data.h>
#include <kit/GUIInputWindows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(RunModeRule, PicksTheFactoryOfTheArguments)
{
    struct Case
    {
        bool hws, daemon, gui;
        Factory::RTMode mode;
    };
    const Case cases[] = {
        {true, true, true, Factory::WebServerProcess},
        {true, false, false, Factory::WebServerProcess},
        {false, false, true, Factory::RuntimeWithGui},
        {false, false, false, Factory::RuntimeWithGui},
        {false, true, true, Factory::WebDaemonWithGui},
        {false, true, false, Factory::WebDaemon},
    };
    for (const Case& c : cases) {
        const Factory::RTMode mode = Factory::RunModeOf(c.hws, c.daemon, c.gui);
        EXPECT_EQ(mode, c.mode) << c.hws << c.daemon << c.gui;
        EXPECT_EQ(Factory::Create(mode)->GetRunMode(), c.mode);
    }
}

TEST(RunModeFactory, RefusesAnUnknownMode)
{
    for (int mode : {-1, 4}) {
        try {
            Factory::Create(mode);
            ADD_FAILURE() << mode;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid RTMode");
        }
    }
}

TEST(RunModeFactory, ModulesAreMadeOnceAndProductsAnewEachTime)
{
    auto factory = Factory::Create(Factory::RuntimeWithGui);
    EXPECT_EQ(factory->GetCoreModule(), factory->GetCoreModule());
    EXPECT_EQ(factory->GetH2HModule(5000), factory->GetH2HModule(6000));
    EXPECT_EQ(factory->GetH2HModule(5000)->GetPort(), 0);
    const auto tags = factory->GetTagModule();
    EXPECT_EQ(tags, factory->GetTagModule());
    EXPECT_EQ(factory->GetCommEmulModule(), factory->GetCommEmulModule());
    EXPECT_NE(factory->CreateTagFactory(), factory->CreateTagFactory());
    EXPECT_NE(factory->CreateDeserializationFactory(), factory->CreateDeserializationFactory());
    EXPECT_NE(factory->CreateAlarmFactory(), factory->CreateAlarmFactory());

    auto tagFactory = factory->CreateTagFactory();
    EXPECT_NE(tagFactory->CreateControlStatusService(), tagFactory->CreateControlStatusService());
    ASSERT_NE(tags->GetControlStatusService(), nullptr);
    ASSERT_NE(tags->GetConnectionStatus(), nullptr);
}

TEST(RunModeFactory, WebModesNeedTheLinkFirst)
{
    for (int mode : {1, 2, 3}) {
        auto factory = Factory::Create(mode);
        EXPECT_THROW(factory->GetTagModule(), Factory::H2HModuleNotExisting) << mode;
        EXPECT_THROW(factory->GetCommEmulModule(), Factory::H2HModuleNotExisting) << mode;
        EXPECT_THROW(factory->CreateAlarmFactory(), Factory::H2HModuleNotExisting) << mode;
        EXPECT_THROW(factory->CreateDeserializationFactory(), Factory::H2HModuleNotExisting);
        // What does not need the link is made.
        EXPECT_NE(factory->CreateTagFactory(), nullptr);
        EXPECT_NE(factory->GetCoreModule(), nullptr);
    }
}

TEST(RunModeFactory, DaemonsListenWhereTheSystemChoosesAndRefuseATakenPort)
{
    Halyard::Test::SystemMessageRecorder messages;
    auto daemon = Factory::Create(Factory::WebDaemon);
    const auto link = daemon->GetH2HModule(0);
    EXPECT_EQ(link, daemon->GetH2HModule(0));
    ASSERT_NE(link->GetPort(), 0);
    ASSERT_NE(link->GetRpcClient(), nullptr);
    // Over the link the daemon's alarms are pushed to the web-server processes.
    EXPECT_NE(dynamic_cast<Alarm::FactoryHalyardDaemon*>(daemon->CreateAlarmFactory().get()),
              nullptr);
    auto second = Factory::Create(Factory::WebDaemonWithGui);
    try {
        second->GetH2HModule(link->GetPort());
        ADD_FAILURE() << "the taken port was bound";
    } catch (const ShutDownError& error) {
        EXPECT_STREQ(error.what(), "Failed to create H2H server");
        EXPECT_TRUE(error.ShowMessage());
    }
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("H2H: Binding to address failed: ", 0), 0u);
}

TEST(RunModeFactory, AWebServerProcessNeedsTheCredentialsOfItsDaemon)
{
    H2H::Launch::TakeFromEnvironment();
    auto factory = Factory::Create(Factory::WebServerProcess);
    try {
        factory->GetH2HModule(5000);
        ADD_FAILURE() << "a link without credentials";
    } catch (const ShutDownError& error) {
        EXPECT_STREQ(error.what(), Factory::WebServerNeedsDaemon);
        EXPECT_TRUE(error.ShowMessage());
    }
}

TEST(RunModeFactory, ModeZeroHasNoLink)
{
    auto link = Factory::Create(Factory::RuntimeWithGui)->GetH2HModule(5000);
    link->SetRpcResponseTimeout(5);
    EXPECT_EQ(link->GetPort(), 0);
    EXPECT_EQ(link->GetRpcClient(), nullptr);
}

TEST(RunModeFactory, OnlyTheWebServerProcessGetsAScriptServiceThatRunsNothing)
{
    Halyard::Test::FakeScriptHost host;
    for (int mode : {0, 1, 2, 3}) {
        const std::shared_ptr<Scripting::ScriptsAbs> scripts =
            Factory::Create(mode)->CreateScripts(host, "/nowhere/demo.gfx");
        ASSERT_NE(scripts, nullptr) << mode;
        const bool runs = dynamic_cast<Scripting::Scripts*>(scripts.get()) != nullptr;
        const bool refuses = dynamic_cast<Scripting::ScriptsHWS*>(scripts.get()) != nullptr;
        EXPECT_EQ(runs, mode != 3) << mode;
        EXPECT_EQ(refuses, mode == 3) << mode;
    }
}

// The products that do not need the link, per mode: the tag factory of the mode's class, and
// graph blocks that are read from the daemon only in the web-server process.
TEST(RunModeFactory, MakesTheProductsOfItsMode)
{
    struct Case
    {
        int mode;
        const char* tagFactory;
        bool remoteGraphs;
    };
    const auto tagFactoryOf = [](Tag::FactoryAbs* factory) -> std::string {
        if (dynamic_cast<Tag::FactoryHalyard*>(factory) != nullptr)
            return "FactoryHalyard";
        if (dynamic_cast<Tag::FactoryHalyardDaemon*>(factory) != nullptr)
            return "FactoryHalyardDaemon";
        if (dynamic_cast<Tag::FactoryHWS*>(factory) != nullptr)
            return "FactoryHWS";
        return "?";
    };
    for (const Case c : {Case{0, "FactoryHalyard", false}, Case{1, "FactoryHalyardDaemon", false},
                         Case{2, "FactoryHalyardDaemon", false}, Case{3, "FactoryHWS", true}}) {
        const std::shared_ptr<Factory::Base> factory = Factory::Create(c.mode);
        EXPECT_EQ(tagFactoryOf(factory->CreateTagFactory().get()), c.tagFactory) << c.mode;
        const std::unique_ptr<Graphs::GraphBlockManager> blocks =
            factory->CreateGraphBlockManager(std::make_unique<Halyard::Test::FakeGraphHost>());
        ASSERT_NE(blocks, nullptr) << c.mode;
        EXPECT_EQ(blocks->IsRemote(), c.remoteGraphs) << c.mode;
    }
}

TEST(RunModeFactory, PrintsWhereAGuiRunsAndSaysItIsNotSupportedElsewhere)
{
    Halyard::Test::FakePrintHost host;
    const std::pair<int, bool> cases[] = {
        {Factory::RuntimeWithGui, true},
        {Factory::WebDaemon, false},
        {Factory::WebDaemonWithGui, true},
        {Factory::WebServerProcess, false},
    };
    for (const auto& [mode, prints] : cases) {
        Halyard::Test::SystemMessageRecorder messages;
        const std::shared_ptr<Tiller::Print::PrinterAbs> printer =
            Factory::Create(mode)->CreatePrinter(host, "");
        ASSERT_NE(printer, nullptr) << mode;
        auto* service = dynamic_cast<Tiller::Print::PrinterService*>(printer.get());
        EXPECT_EQ(service != nullptr, prints) << mode;
        EXPECT_FLOAT_EQ(printer->GetPrintFontScale(), prints ? 2.0f : 1.0f);
        if (!prints) {
            // The null printer answers the selection and refuses every printout.
            EXPECT_TRUE(printer->OpenDefaultPrinter());
            EXPECT_TRUE(printer->SelectPrinter("Office"));
            EXPECT_FALSE(printer->PrintScreen());
            EXPECT_FALSE(printer->PrintReport(1));
            EXPECT_FALSE(printer->PrintParameterList(true, 5));
            EXPECT_FALSE(printer->PrintHistory());
            EXPECT_EQ(messages.Texts(), std::vector<std::string>(4, "Printing not supported"));
            EXPECT_EQ(printer->GetPrinterCount(), 0u);
            EXPECT_EQ(dynamic_cast<Controls::PrinterSelectionAbs*>(printer.get()), nullptr);
        }
    }
}

TEST(TagModule, AddsTheInternalValuesAndTakesThePoolWithIt)
{
    const auto pool = Tag::ValueManager::SharedInstance();
    const std::uint32_t bucketsBefore = pool->GetBucketCount();
    {
        auto factory = Factory::Create(Factory::RuntimeWithGui);
        auto module = factory->GetTagModule();
        EXPECT_EQ(pool->GetBucketCount(), bucketsBefore + 1);
        EXPECT_NE(pool->Find(0x1000000), nullptr);
    }
    // The module dropped the process's owner; ours keeps this pool alive, a new one is made for
    // the next user.
    EXPECT_NE(Tag::ValueManager::SharedInstance(), pool);
}

TEST(TagModule, RunsTheCleanUpsBeforeThePoolGoes)
{
    std::vector<std::string> order;
    {
        auto factory = Factory::Create(Factory::RuntimeWithGui);
        auto module = factory->GetTagModule();
        Tag::ValueManager::Instance()->AddReleaseCallback([&] { order.push_back("pool"); });
        Tiller::Utility::ShutdownHooks::Instance().Add([&] { order.push_back("clean-up"); });
        // The factory and this test still hold the module: nothing ends yet.
        factory.reset();
        EXPECT_TRUE(order.empty());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"clean-up", "pool"}));
}

// The module's end: the clean-ups run first, while the slave syncers still hold their entries and
// the control/status service keeps its slots; the pool goes last, after both were let go.
TEST(TagModule, EndsCleanUpsThenSyncersAndSlotsThenThePool)
{
    auto service = std::make_shared<Halyard::Test::FakeControlStatusService>();
    std::vector<std::string> order;
    DataModel::Data<int> data{1};
    kc::Feature::detail::SlaveSyncer& syncer = Tag::PlcAccess::Instance().GetSlaveSyncer();
    const auto released = [&service] {
        const std::vector<std::string> calls = service->Calls();
        return std::find(calls.begin(), calls.end(), "release") != calls.end();
    };
    {
        Tag::ModuleHalyard module(service);
        syncer.AddSyncData(2, &data, 1);
        Tiller::Utility::ShutdownHooks::Instance().Add([&] {
            order.push_back("clean-up");
            EXPECT_FALSE(syncer.HasNothingToSync(2)) << "the syncers end after the clean-ups";
            EXPECT_FALSE(released()) << "the slots go after the clean-ups";
        });
        Tag::ValueManager::Instance()->AddReleaseCallback([&] {
            order.push_back("pool");
            EXPECT_TRUE(syncer.HasNothingToSync(2)) << "the syncers end before the pool";
            EXPECT_TRUE(released()) << "the slots go before the pool";
        });
    }
    EXPECT_EQ(order, (std::vector<std::string>{"clean-up", "pool"}));
}

} // namespace

namespace InputMediaTakeOver {

// The run mode's input media: the holder owns it, the handle's release ends it; the media made
// fits the mode.
TEST(RunModeFactory, TheInputMediaBelongsToTheHolderUntilTheHandleGoes)
{
    InputLockHolder::Clear();
    Platform::MessageQueue queue;
    auto window = Platform::Gui::CreateHeadlessWindow(queue, {"test", 320, 240, true, false});
    Halyard::Test::FakeRunnerServices services;
    const std::shared_ptr<Factory::Base> factory = Factory::Create(Factory::RuntimeWithGui);
    ET::InputMediaBase* configured = nullptr;
    std::shared_ptr<void> handle = factory->CreateInputMedia(
        services, *window, [&configured](ET::InputMediaBase& media) { configured = &media; });
    ASSERT_NE(nullptr, configured);
    EXPECT_NE(nullptr, dynamic_cast<ET::ModelGUI*>(configured));
    const std::shared_ptr<InputLock> held = InputLockHolder::Get();
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(static_cast<InputLock*>(configured), held.get());
    EXPECT_EQ(configured, CGUIInputWindows::Instance());
    const std::weak_ptr<InputLock> media = held;
    EXPECT_EQ(2, media.use_count()) << "the holder and this test's copy only";

    std::shared_ptr<void> copy = handle;
    handle.reset();
    EXPECT_FALSE(InputLockHolder::IsEmpty()) << "a further copy of the handle keeps it";
    copy.reset();
    EXPECT_TRUE(InputLockHolder::IsEmpty());
    EXPECT_FALSE(media.expired()) << "this test's copy";
}

TEST(RunModeFactory, TheHeadlessDaemonsMediaHasNoWindowInput)
{
    InputLockHolder::Clear();
    Platform::MessageQueue queue;
    auto window = Platform::Gui::CreateHeadlessWindow(queue, {"test", 320, 240, true, false});
    Halyard::Test::FakeRunnerServices services;
    const std::shared_ptr<Factory::Base> factory = Factory::Create(Factory::WebDaemon);
    bool gui = true;
    std::shared_ptr<void> handle =
        factory->CreateInputMedia(services, *window, [&gui](ET::InputMediaBase& media) {
            gui = dynamic_cast<ET::ModelNoGUI*>(&media) == nullptr;
        });
    EXPECT_FALSE(gui);
    handle.reset();
    EXPECT_TRUE(InputLockHolder::IsEmpty());
}

} // namespace InputMediaTakeOver

// Mode 0 keeps the module that does nothing; the daemons serve the emulation, the web-server
// process forwards to its daemon, and its communications are built on the emulation driver.
TEST(RunModeFactory, EachModeGetsItsCommunicationEmulation)
{
    const auto is = [](const std::shared_ptr<Tiller::Core::ModuleBase>& module) -> std::string {
        if (dynamic_cast<CommEmulH2H::ModuleHalyardDaemon*>(module.get()) != nullptr)
            return "daemon";
        if (dynamic_cast<CommEmulH2H::ModuleHWS*>(module.get()) != nullptr)
            return "web";
        return module ? "none" : "null";
    };
    EXPECT_EQ(is(Factory::Create(Factory::RuntimeWithGui)->GetCommEmulModule()), "none");
    auto daemon = Factory::Create(Factory::WebDaemon);
    const auto link = daemon->GetH2HModule(0);
    EXPECT_EQ(is(daemon->GetCommEmulModule()), "daemon");
    EXPECT_EQ(daemon->GetCommEmulModule(), daemon->GetCommEmulModule());

    const H2H::Credentials credentials = H2H::Hello::NewCredentials();
    link->AddPeer(credentials.id, credentials.secret);
    link->GetRpcClient()->Start();
    ::setenv(H2H::Launch::IdVariable, H2H::Hello::IdText(credentials.id).c_str(), 1);
    ::setenv(H2H::Launch::SecretVariable, H2H::Hello::SecretText(credentials.secret).c_str(), 1);
    H2H::Launch::TakeFromEnvironment();
    auto web = Factory::Create(Factory::WebServerProcess);
    web->GetH2HModule(link->GetPort());
    const auto module = web->GetCommEmulModule();
    ASSERT_EQ(is(module), "web");
    const auto io = static_cast<CommEmulH2H::ModuleHWS&>(*module).GetIO();
    ASSERT_NE(io, nullptr);
    const auto builder = Deserialization::FactoryHWS(nullptr, nullptr, io).CreateCommBuilder();
    EXPECT_NE(dynamic_cast<Plc::VuzeZavovedCommEmulH2H*>(builder.get()), nullptr);
}
