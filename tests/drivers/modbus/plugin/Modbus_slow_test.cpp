// The error-report window of the loaded plug-in with its real 5 s refresh time: a subscribed tag
// whose server has stopped fails in every cycle, its error is published at most once per 5 s and
// again after each window; the values return once the server is back.
#include "Bags.h"
#include "PluginComm.h"
#include "ServerProcess.h"

#include <datamodel/Data.h>
#include <error/Manager.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Halyard::Test;
using std::chrono::milliseconds;

TEST(ModbusErrorWindowTest, AFailingTagIsReportedOncePerFiveSecondsUntilTheServerIsBack)
{
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--port", "0"});
    ASSERT_TRUE(server->IsReady());
    const int port = server->Port();
    DataModel::Data<uint16_t> input;
    Communication comm(TcpBag("Window", port));
    ASSERT_TRUE(comm.Register(Simple('W', 42, &input)));
    ASSERT_TRUE(comm.Start());
    comm.Proxy().Subscribe({&input}, {});
    ASSERT_TRUE(Eventually([&] { return input.GetValue() == 42 && comm.state.GetValue(); }));

    auto errors = std::make_shared<ErrorCounter>("Window");
    kc::Error::Manager::Instance().RegisterObserver(errors);
    server.reset();
    ASSERT_TRUE(Eventually([&] { return !comm.state.GetValue(); }));
    ASSERT_TRUE(Eventually([&] { return errors->Count() >= 1; }));
    // Two full windows after the first report.
    std::this_thread::sleep_for(milliseconds(11500));
    const auto times = errors->Times();
    ASSERT_GE(times.size(), 2u) << "the error is published again once the window has passed";
    EXPECT_LE(times.size(), 3u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        // The window counts whole milliseconds of the tick count.
        EXPECT_GE(times[i] - times[i - 1], milliseconds(4990)) << "report " << i;
    }
    EXPECT_EQ(input.GetValue(), 42);

    server =
        std::make_unique<ServerProcess>(std::vector<std::string>{"--port", std::to_string(port)});
    ASSERT_TRUE(server->IsReady());
    EXPECT_TRUE(Eventually([&] { return comm.state.GetValue(); }, 30));
    EXPECT_TRUE(comm.Read({&input}));
    EXPECT_EQ(input.GetValue(), 42);
    kc::Error::Manager::Instance().UnregisterObserver(errors);
}

} // namespace
