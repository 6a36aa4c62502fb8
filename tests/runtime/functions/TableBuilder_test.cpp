/*
 * Builds the function tables of the runtime, the daemon and the web-server process through their
 * factories and checks what ends up in them. Calls then enter through the registry, the control
 * and log adapters or the PLC path, and fakes record what comes out at the other end. The
 * web-server table gets the closest look: it leaves two ids out, answers some with a message and
 * forwards others over the RPC client. Functions that queue their work show a result only after
 * the test has run the command or task queue.
 */
#include <sf/BacklightFunctions.h>
#include <sf/ControlFunctions.h>
#include <sf/Factory.h>
#include <sf/LogFunctions.h>
#include <sf/NotSupported.h>
#include <sf/Remote.h>

#include <support/FakeControlServices.h>
#include <support/FakeFrontScreen.h>
#include <support/FakeKeyboardHost.h>
#include <support/FakeRpcClient.h>
#include <support/FakeUserDialogs.h>
#include <support/SystemMessageRecorder.h>

#include <kit/GUICommand.h>

#include <services/TaskQueue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

using SF::Caller;

namespace {

// Every id of the runtime's table.
std::vector<std::uint16_t> ExpectedIds()
{
    // The finished list has to name an id once only, because its length is compared with the size
    // of the registry.
    std::vector<std::uint16_t> ids = {
        202,  203,  213,  218,  219,  257,  258,  261,  262,  263,  265,  378,  456,
        1051, 1052, 1056, 1152, 1153, 1154, 1155, 1156, 1157, 1160, 1161, 1162, 1163,
        1165, 1166, 1167, 1168, 1169, 1170, 1171, 1185, 1186, 1187, 1191, 1192, 1193,
        1194, 1195, 1196, 1198, 1199, 1216, 1217, 1218, 1220, 1222, 1223, 1224, 1225,
        1226, 1544, 1581, 1664, 1672, 1673, 1674, 1675, 1681, 1682, 1683, 1684, 65534};
    // Adds ten ids, 1584 to 1593, both ends included.
    for (std::uint16_t id = 1584; id <= 1593; ++id) {
        ids.push_back(id);
    }
    // The recipe and user-management groups.
    for (std::uint16_t id = 2048; id <= 2085; ++id) {
        // Of the 38 ids from 2048 to 2085 this leaves out 2064, 2065, 2066 and 2082, so 34 are
        // added.
        if ((id < 2064 || id > 2066) && id != 2082) {
            ids.push_back(id);
        }
    }
    for (const std::uint16_t id :
         {1203, 1204, 1205, 1280, 1281, 1282, 1283, 1284, 1285, 1286, 1287, 1288, 1289,
          1290, 1291, 1292, 1293, 1312, 1314, 1315, 1316, 1317, 1318, 1319, 1320, 1322,
          1323, 1324, 1328, 1329, 1332, 1333, 1334, 1335, 1336, 1337, 1338, 1339}) {
        ids.push_back(id);
    }
    // Screen navigation, system control, clock, backlight, window, calls, printing, language,
    // event log, conversions, parameter lists, list boxes, sub-screens, communications, media and
    // web server.
    const std::vector<std::pair<int, int>> ranges = {
        {32, 32},     {98, 103},    {126, 131},   {133, 134},   {144, 151},   {164, 165},
        {180, 181},   {197, 198},   {209, 209},   {231, 231},   {612, 612},   {768, 768},
        {781, 781},   {788, 789},   {800, 802},   {2816, 2820}, {2830, 2833}, {2842, 2853},
        {2862, 2865}, {2874, 2874}, {2880, 2887}, {3584, 3593}, {4096, 4101}, {4352, 4353},
        {4608, 4612}, {4864, 4869}, {5120, 5126}, {5376, 5379}, {5632, 5639}, {5888, 5889},
        {6144, 6144}};
    // Both ends belong to a range: {98, 103} adds six ids, and {32, 32} adds one.
    for (const auto& [first, last] : ranges) {
        for (int id = first; id <= last; ++id) {
            ids.push_back(static_cast<std::uint16_t>(id));
        }
    }
    // The alarm list and history, screenshot and graph groups.
    for (const std::uint16_t id :
         {0,   1,   2,   3,   4,   5,   10,  11,  12,  13,  14,  15,   16,   20,   21,   22,   24,
          137, 206, 207, 210, 211, 212, 214, 215, 216, 217, 255, 3100, 3101, 3102, 3103, 65280}) {
        ids.push_back(id);
    }
    for (std::uint16_t id = 3075; id <= 3099; ++id) {
        // 3077 is a gap in the group, so 24 of the 25 ids from 3075 to 3099 are added.
        if (id != 3077) {
            ids.push_back(id);
        }
    }
    return ids;
}

} // namespace

// Checks size and membership together. Finding the expected ids would not reveal an extra one, and
// the right size would not reveal a wrong one; both together pin the table down.
TEST(TableBuilderTest, EveryVariantRegistersTheGroupsOnce)
{
    Halyard::Test::FakeKeyboardHost host;
    const std::vector<std::uint16_t> ids = ExpectedIds();
    auto daemonModule = std::make_shared<SF::ModuleHalyardDaemon>();
    // The order matters further down: the third factory is taken for the web server by its
    // position, and registries[1] is taken for the daemon's registry.
    std::unique_ptr<SF::Factory> factories[] = {
        std::make_unique<SF::FactoryHalyard>(std::make_shared<SF::ModuleHalyard>()),
        std::make_unique<SF::FactoryHalyardDaemon>(daemonModule),
        std::make_unique<SF::FactoryHWS>(std::make_shared<SF::ModuleHWS>()),
    };
    SF::detail::Permissions table;
    table.Insert(1162, 0x01);
    std::vector<std::shared_ptr<SF::SpecialFunctions>> registries;
    for (auto& factory : factories) {
        const auto registry = factory->Create(&table, nullptr, nullptr, &host);
        registries.push_back(registry);
        ASSERT_TRUE(registry);
        // A web-server process neither refreshes recipe labels (2085) nor starts the
        // synchronisation (2874).
        const bool webServer = registries.size() == 3;
        // The web server's table is shorter by exactly the two ids it lacks.
        EXPECT_EQ(ids.size() - (webServer ? 2 : 0), registry->Size());
        EXPECT_EQ(4u, registry->PlcSize()) << "the PLC's recipe variants";
        for (const std::uint16_t id : ids) {
            // For the first two factories the left side is true for any id. For the third it turns
            // false at 2085 and 2874, so those two must be absent there.
            EXPECT_EQ(!webServer || (id != 2085 && id != 2874), registry->IsRegistered(id)) << id;
        }
        // Holds because Create was given the address of a table; its one entry for 1162 plays no
        // part in the other checks.
        EXPECT_TRUE(registry->HasPermissionTable());
    }
    // The daemon's module keeps the registry for the web-server processes' calls.
    EXPECT_EQ(registries[1], daemonModule->GetRegistry());
}

// Checks that a refused function counts as handled: Execute returns true and the system message is
// the only sign of the refusal.
TEST(TableBuilderTest, AWebServerProcessRefusesThePanelsOwnFunctions)
{
    Halyard::Test::SystemMessageRecorder messages;
    Halyard::Test::FakeKeyboardHost host;
    SF::FactoryHWS factory(std::make_shared<SF::ModuleHWS>());
    SF::detail::Permissions table;
    // The four ids get permission entries first, so that the refusal comes from the kind of
    // process and not from a missing entry.
    for (const std::uint16_t id : {126, 165, 2820, 5888}) {
        table.Insert(id, 0x01);
    }
    const auto registry = factory.Create(&table, nullptr, nullptr, &host);
    for (const std::uint16_t id : {126, 165, 2820, 5888}) {
        EXPECT_TRUE(registry->Execute(id, {}, {}, Caller::Screen, 0)) << id;
    }
    // The texts stand in the order of the calls. The second belongs to 165, whose message carries
    // no function name.
    EXPECT_EQ(
        (std::vector<std::string>{"Function 'Brightness Static' is not supported by remote access",
                                  "Function not supported via remote access",
                                  "Function 'Serial Mapping' is not supported by remote access",
                                  "Function 'Load Url' is not supported by remote access"}),
        messages.Texts());
}

// Counterpart to the web server's refusal: in the runtime and in the daemon, 165 and 2820 reach
// the callbacks in the services and raise no message.
TEST(TableBuilderTest, TheAboutBoxAndTheSerialMappingOpenTheRuntimeWindowsDialogs)
{
    Halyard::Test::SystemMessageRecorder messages;
    Halyard::Test::FakeKeyboardHost host;
    std::vector<std::string> opened;
    SF::FunctionServices services;
    // Both callbacks write to the same vector by reference, so it has to outlive the registries,
    // and the order of its entries shows the order of the calls.
    services.showAbout = [&opened] { opened.emplace_back("about"); };
    services.showSerialMapping = [&opened] { opened.emplace_back("serial mapping"); };
    auto daemonModule = std::make_shared<SF::ModuleHalyardDaemon>();
    std::unique_ptr<SF::Factory> factories[] = {
        std::make_unique<SF::FactoryHalyard>(std::make_shared<SF::ModuleHalyard>(), services),
        std::make_unique<SF::FactoryHalyardDaemon>(daemonModule, services),
    };
    for (auto& factory : factories) {
        const auto registry = factory->Create(nullptr, nullptr, nullptr, &host);
        // Both factories share the callbacks, so the entries of the previous round must go before
        // the next comparison.
        opened.clear();
        for (const std::uint16_t id : {165, 2820}) {
            EXPECT_TRUE(registry->Execute(id, {}, {}, Caller::Screen, 0)) << id;
        }
        EXPECT_EQ((std::vector<std::string>{"about", "serial mapping"}), opened);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(TableBuilderTest, ControlsReachTheRegistryWithTheirCaller)
{
    Halyard::Test::SystemMessageRecorder messages;
    // Opened before the calls, because the test later runs this handler's queue to let their
    // commands take effect.
    CGUICommandHandler::Instance().Open();
    Halyard::Test::FakeKeyboardHost host;
    Halyard::Test::RecordingKeyboard keyboard;
    host.open = &keyboard;
    SF::FactoryHalyard factory(std::make_shared<SF::ModuleHalyard>());
    SF::detail::Permissions table;
    // The entry 0x01 lets caller 1 through. Caller 4 has no bit in common with it and is refused,
    // and 1163 is refused because it has no entry at all.
    table.Insert(1162, 0x01);
    SF::ControlFunctions functions(factory.Create(&table, nullptr, nullptr, &host));
    EXPECT_TRUE(functions.Execute(1162, {}, {}, 1, 0));
    EXPECT_FALSE(functions.Execute(1162, {}, {}, 4, 0));
    EXPECT_FALSE(functions.Execute(1163, {}, {}, 1, 0));
    // The runtime's own close of the help screen needs no entry.
    EXPECT_TRUE(functions.Execute(65534, {}, {}, SF::Bits(Caller::Runtime), 0));
    CGUICommandHandler::Instance().Execute();
    // One recorded key shows that neither the refused caller nor the refused id reached the
    // keyboard.
    EXPECT_EQ(std::vector<std::string>{"up 1"}, keyboard.calls);
    EXPECT_EQ(std::vector<std::string>{"close help"}, host.calls);
    // Refusals for want of permission are silent: they return false and raise no message.
    EXPECT_TRUE(messages.All().empty());
    // Without a registry the adapter returns false, so a caller needs no check of its own.
    EXPECT_FALSE(SF::ControlFunctions(nullptr).Execute(1162, {}, {}, 1, 0));
}

// Follows a call from the writer's thread to the thread that runs the task queue. True means here
// that the call was accepted, not that the function has run or succeeded.
TEST(TableBuilderTest, TheUserLoggersCallRunsOnTheGuiThread)
{
    // The registry keeps a pointer to this queue, and a call made from another thread waits in it
    // until Run is called.
    Tiller::Utility::TaskQueue queue;
    auto registry = std::make_shared<SF::SpecialFunctions>(nullptr, &queue);
    std::vector<std::pair<Caller, std::uint16_t>> runs;
    registry->Add(4096, [&](std::uint16_t, const SF::Param&, const SF::Param&, std::uint16_t value,
                            Caller caller, SF::SpecialFunctions::Completion&) {
        runs.push_back({caller, value});
        return true;
    });
    SF::LogFunctions functions(registry);
    bool result = false;
    std::thread writer([&] { result = functions.Execute(4096, 8, 0); });
    // Joining first makes the result written by the other thread readable here, and it proves that
    // Execute returned without waiting for the queue.
    writer.join();
    EXPECT_TRUE(result);
    // The call has been accepted by now but must not have run on the writer's thread.
    EXPECT_TRUE(runs.empty());
    queue.Run();
    ASSERT_EQ(1u, runs.size());
    // The adapter was given the number 8, and the function sees it as Caller::Plc.
    EXPECT_EQ(Caller::Plc, runs[0].first);
    // An id that is not registered fails at once, without a run of the queue.
    EXPECT_FALSE(functions.Execute(4097, 8, 0));
}

TEST(TableBuilderTest, ALogInWithADuePasswordOpensThePasswordChangeKeyboard)
{
    Halyard::Test::SystemMessageRecorder messages;
    CGUICommandHandler::Instance().Open();
    // Never handed to the factory, yet its log shows the keyboard that opens, so it has to stay
    // alive for the whole test.
    Halyard::Test::FakeControlServices controls;
    controls.users.loggedIn = true;
    Halyard::Test::FakeUserDialogs users;
    users.passwordChangeDue = true;
    Halyard::Test::FakeKeyboardHost host;
    Halyard::Test::RecordingKeyboard login;
    // The open keyboard has to look like a user dialog, since 1155 acts on whatever the host has
    // open.
    login.dialogKind = -432;
    login.userDialog = true;
    host.open = &login;
    // The services are filled by position: the first member stays null and the second is the fake
    // for the user dialogs.
    SF::FactoryHalyard factory(std::make_shared<SF::ModuleHalyard>(), {nullptr, &users});
    const auto registry = factory.Create(nullptr, nullptr, nullptr, &host);
    EXPECT_TRUE(registry->Execute(1155, {}, {}, Caller::Screen, 0));
    // The close command, then the queued command action.
    while (CGUICommandHandler::Instance().Execute() != 0) {
    }
    // The order is part of the check: the log-in comes first, and the due password is dealt with
    // afterwards.
    EXPECT_EQ((std::vector<std::string>{"login", "reset tags due"}), users.calls);
    ASSERT_EQ(1u, host.closed.size());
    // The log-in keyboard is closed without accepting its input a second time, before the next one
    // opens.
    EXPECT_FALSE(host.closed[0].accept);
    // Searches for the one line instead of comparing the whole log, which may hold other entries.
    EXPECT_NE(controls.log.end(),
              std::find(controls.log.begin(), controls.log.end(), "keyboard 65300"))
        << "the keyboard configured for 1340 opens";
    EXPECT_TRUE(messages.All().empty());
}

// Checks that both ways of taking a screenshot, 255 and 212, are refused before the screen is
// touched.
TEST(TableBuilderTest, AWebServerProcessRefusesTheScreenshot)
{
    Halyard::Test::SystemMessageRecorder messages;
    Halyard::Test::FakeFrontScreen front;
    SF::FunctionServices services;
    // A working screen is supplied on purpose: the empty list of shots then shows a refusal and
    // not a missing service.
    services.screens = &front;
    SF::FactoryHWS factory(std::make_shared<SF::ModuleHWS>(), services);
    const auto registry = factory.Create(nullptr, nullptr, nullptr, nullptr);
    for (const std::uint16_t id : {255, 212}) {
        EXPECT_TRUE(
            registry->Execute(id, SF::Param::FromNumberAndText(1, "shot"), {}, Caller::Script, 1));
    }
    EXPECT_TRUE(front.shots.empty());
    const auto raised = messages.All();
    ASSERT_EQ(2u, raised.size());
    EXPECT_EQ(1, raised[0].number);
    EXPECT_EQ("Function 'Save Screen as Bitmap' is not supported by remote access", raised[0].text);
    EXPECT_EQ("Function 'Save Screen as Bitmap Var' is not supported by remote access",
              raised[1].text);
}

namespace {

// Builds a web-server registry whose forwarded functions use the given client. The client may be
// null, and the registry has to work on after the local factory is gone.
std::shared_ptr<SF::SpecialFunctions>
WebServerTable(const std::shared_ptr<Halyard::Test::FakeRpcClient>& client)
{
    SF::FactoryHWS factory(std::make_shared<SF::ModuleHWS>(), {}, client);
    return factory.Create(nullptr, nullptr, nullptr, nullptr);
}

} // namespace

// Compares two independent sources, the entries built as Remote and the ids that IsRemoteId
// accepts, so that the web server forwards exactly what the daemon's side lets through.
TEST(TableBuilderTest, TheWebServersRemoteEntriesAreTheDaemonsAllowList)
{
    const auto registry = WebServerTable(std::make_shared<Halyard::Test::FakeRpcClient>());
    std::vector<std::uint16_t> remote;
    registry->ForEach(false, [&](std::uint16_t id, const SF::SpecialFunctions::Function& function) {
        // target returns a pointer only if the stored callable has exactly the type asked for, so
        // this picks out the forwarding entries without calling them.
        if (function.target<SF::Remote>() != nullptr) {
            remote.push_back(id);
        }
    });
    std::vector<std::uint16_t> allowed;
    // The counter is wider than an id on purpose: a 16-bit one would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        if (SF::SpecialFunctions::IsRemoteId(static_cast<std::uint16_t>(id))) {
            allowed.push_back(static_cast<std::uint16_t>(id));
        }
    }
    // Compares the order too, so ForEach has to deliver these ids in ascending order.
    EXPECT_EQ(allowed, remote);
    // The comparison above would still hold if an id vanished from both lists; the fixed number
    // catches that.
    EXPECT_EQ(40u, remote.size()) << "system control, clock, window frame, 32 communication ids";
    // The runtime runs them itself.
    SF::FactoryHalyard runtime(std::make_shared<SF::ModuleHalyard>());
    const auto own = runtime.Create(nullptr, nullptr, nullptr, nullptr);
    for (const std::uint16_t id : remote) {
        const auto* function = own->GetFunction(id);
        // An id missing from the runtime's table gives null, so this must stop the test before the
        // pointer is used.
        ASSERT_NE(nullptr, function) << id;
        EXPECT_EQ(nullptr, function->target<SF::Remote>()) << id;
    }
}

// Follows a forwarded call in both directions: parameters, value and caller must reach the client
// unchanged, and the answer must come back as the result for the PLC.
TEST(TableBuilderTest, ARemoteEntryGivesTheDaemonsAnswer)
{
    Halyard::Test::SystemMessageRecorder messages;
    const auto client = std::make_shared<Halyard::Test::FakeRpcClient>();
    const auto registry = WebServerTable(client);
    // The PLC gets the function's own result: false while the link stays silent.
    for (const auto& [answer, expected] : std::vector<std::pair<std::optional<bool>, bool>>{
             {std::nullopt, false}, {false, false}, {true, true}}) {
        // The registry is built once and the answer changes between calls, so the entry has to ask
        // the client anew for each one.
        client->answer = answer;
        EXPECT_EQ(expected, registry->ExecuteFromPlc(98, SF::Param::FromNumberAndText(7, "a"),
                                                     SF::Param::FromNumberAndText(8, "b"), 3, {}));
    }
    // Three calls for three answers: the request goes out even when no answer comes back.
    ASSERT_EQ(3u, client->calls.size());
    const auto& call = client->calls[0];
    EXPECT_EQ(98, call.id);
    EXPECT_EQ(7u, call.first);
    EXPECT_EQ("a", call.firstText);
    EXPECT_EQ(8u, call.second);
    EXPECT_EQ("b", call.secondText);
    EXPECT_EQ(3, call.value);
    EXPECT_EQ(SF::Caller::Plc, call.caller);
    // A button's call is sent with the screen's value and is true whatever the daemon says.
    client->answer.reset();
    // The link is silent again, which gave the PLC false above, but a screen's call still returns
    // true.
    EXPECT_TRUE(registry->Execute(2880, {}, {}, Caller::Screen, 0));
    // 0xFFFF is what marks a screen's call here, as opposed to the 3 that came with the PLC's.
    EXPECT_EQ(0xFFFF, client->calls.back().value);
    EXPECT_EQ(Caller::Screen, client->calls.back().caller);
    EXPECT_TRUE(messages.All().empty());
    // Without a link the forwarded functions fail.
    EXPECT_FALSE(WebServerTable(nullptr)->ExecuteFromPlc(100, {}, {}, 0, {}));
}

// An id that is absent differs from one that is not supported: the call returns false and raises
// message 9 with the id in it, instead of returning true with a text about remote access.
TEST(TableBuilderTest, AWebServerProcessLacksTheRecipeLabelsAndTheSynchronisation)
{
    Halyard::Test::SystemMessageRecorder messages;
    const auto registry = WebServerTable(std::make_shared<Halyard::Test::FakeRpcClient>());
    EXPECT_FALSE(registry->Execute(2085, {}, {}, Caller::Screen, 0));
    EXPECT_FALSE(registry->Execute(2874, {}, {}, Caller::Script, 0));
    const auto raised = messages.All();
    ASSERT_EQ(2u, raised.size());
    // The message gives the id as four hexadecimal digits: 2085 is 0x0825 (8 * 256 + 37) and 2874
    // is 0x0b3a (11 * 256 + 58).
    for (const auto& [message, id] :
         std::vector<std::pair<Halyard::Test::RaisedMessage, std::string>>{{raised[0], "0x0825"},
                                                                           {raised[1], "0x0b3a"}}) {
        EXPECT_EQ(9, message.number);
        EXPECT_NE(std::string::npos, message.text.find(id)) << message.text;
    }
}

// Covers an unsupported function on both paths, the PLC's own variant of 2049 and the ordinary
// entry of 2083.
TEST(TableBuilderTest, TheWebServersPlcRecipeVariantsAreNotSupported)
{
    Halyard::Test::SystemMessageRecorder messages;
    const auto registry = WebServerTable(std::make_shared<Halyard::Test::FakeRpcClient>());
    bool completed = false;
    EXPECT_TRUE(registry->ExecuteFromPlc(2049, SF::Param::FromNumberAndText(3, {}),
                                         SF::Param::FromNumberAndText(5, {}), 0,
                                         [&] { completed = true; }));
    // The completion must run even though nothing was saved, since a PLC job waiting for it would
    // otherwise stay open. No queue is run in between, so it has been called by the time
    // ExecuteFromPlc returns.
    EXPECT_TRUE(completed);
    EXPECT_TRUE(registry->Execute(2083, {}, {}, Caller::Screen, 0));
    EXPECT_EQ((std::vector<std::string>{
                  "Function 'Save Recipe Entry' is not supported by remote access",
                  "Function 'Save Recipe Entry As Var' is not supported by remote access"}),
              messages.Texts());
}

// Reads the level out of the stored function object, so no backlight is needed. The level falls by
// 20 per id: 128 gives 100 and 131 gives 100 - 3 * 20 = 40.
TEST(TableBuilderTest, TheBacklightLevelsAreFixedPerId)
{
    SF::FactoryHalyard factory(std::make_shared<SF::ModuleHalyard>());
    const auto registry = factory.Create(nullptr, nullptr, nullptr, nullptr);
    for (const auto& [id, percent] :
         std::vector<std::pair<std::uint16_t, int>>{{128, 100}, {129, 80}, {130, 60}, {131, 40}}) {
        const auto* function = registry->GetFunction(id);
        ASSERT_NE(nullptr, function) << id;
        // Null if another type of function is registered under the id, so the test must stop
        // before reading the level.
        const auto* level = function->target<SF::SetBacklight>();
        ASSERT_NE(nullptr, level) << id;
        EXPECT_EQ(percent, level->percent) << id;
    }
}
