// Restarting the runtime (98), ending it for a reboot (99) and shutting it down (100): each is
// logged first, then the GUI's shut-down sequence starts. The restart coordinator is recorded,
// never started.
#include "RuntimeFunctionsFixture.h"

#include <sf/SystemControl.h>

#include <services/GuiShutdownAbs.h>
#include <services/HalyardShutdownManager.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using SF::Caller;

namespace {

using Strings = std::vector<std::string>;

// Counts requests instead of closing anything, so one test can go through several shut-downs and
// read how many reached the GUI.
class CountingGui final : public Tiller::Utility::GuiShutdownAbs
{
public:
    void ShutDownGui() override { ++shutDowns; }
    int shutDowns = 0;
};

class SystemControlTest : public SFTest::RuntimeFunctionsFixture
{
protected:
    SystemControlTest()
    {
        // The shutdown manager is one process-wide instance, so the fake GUI has to be set before
        // a test runs a function. The destructor destroys the instance, so the GUI, starter and
        // custom command set here don't reach the next test.
        Tiller::Utility::HalyardShutdownManager::Instance().SetGui(m_Gui);
        // Takes out the events collected so far, so that the first comparison in a test sees only
        // what its own calls logged.
        TakeEvents();
    }
    ~SystemControlTest() override { Tiller::Utility::HalyardShutdownManager::Destroy(); }

    template <typename Function> bool Run(std::uint16_t id)
    {
        // An empty completion will do, because these tests look only at the return value.
        SF::SpecialFunctions::Completion none;
        return Function{}(id, {}, {}, 0xFFFF, Caller::Screen, none);
    }

    std::shared_ptr<CountingGui> m_Gui = std::make_shared<CountingGui>();
};

TEST_F(SystemControlTest, RebootAndShutDownAreLoggedBeforeTheGuiEnds)
{
    EXPECT_TRUE(Run<SF::Reboot>(99));
    EXPECT_EQ(Strings{"<Boot System>"}, TakeEvents());
    EXPECT_EQ(1, m_Gui->shutDowns);
    EXPECT_TRUE(Run<SF::ShutDown>(100));
    EXPECT_EQ(Strings{"<Shut Down>"}, TakeEvents());
    EXPECT_EQ(2, m_Gui->shutDowns);
    EXPECT_TRUE(Run<SF::ShutDown>(100)) << "the log has closed: only the GUI is asked";
    EXPECT_EQ(Strings{}, TakeEvents());
    EXPECT_EQ(3, m_Gui->shutDowns);
}

TEST_F(SystemControlTest, RestartStartsTheCoordinatorAndKeepsTheCustomCommand)
{
    auto& manager = Tiller::Utility::HalyardShutdownManager::Instance();
    std::vector<Strings> starts;
    // The starter captures this flag by reference, so changing it later switches the same starter
    // from failing to working.
    bool startWorks = false;
    manager.SetCoordinatorStarter([&](const std::string& program, const Strings& arguments) {
        starts.push_back(arguments);
        // With the program put in front, start[0] is the program and start[1] is the first entry
        // of its argument vector.
        starts.back().insert(starts.back().begin(), program);
        return startWorks;
    });
    SF::SpecialFunctions::Completion none;
    const SF::Param command = SF::Param::FromNumberAndText(0, "cleanup.sh --all");

    // A coordinator that does not start: the restart fails and keeps no command.
    EXPECT_FALSE(SF::RestartHalyard{}(98, {}, command, 0xFFFF, Caller::Screen, none));
    EXPECT_EQ(Strings{"<Restart Runtime>"}, TakeEvents());
    // A failed restart has still been logged and has still asked the GUI to end. The false result
    // and the empty custom command are what tell it from a successful one.
    EXPECT_EQ(1, m_Gui->shutDowns);
    EXPECT_EQ("", manager.GetCustomCommand());

    startWorks = true;
    EXPECT_TRUE(SF::RestartHalyard{}(98, {}, command, 0xFFFF, Caller::Screen, none));
    EXPECT_EQ("cleanup.sh --all", manager.GetCustomCommand());
    // The failed attempt counts as well, so the successful start is the second entry.
    ASSERT_EQ(2u, starts.size());
    const Strings& start = starts.back();
    // Program, then its argument vector: itself, this process, this program, this argv.
    ASSERT_GE(start.size(), 5u);
    EXPECT_EQ(start[0], start[1]);
    EXPECT_EQ("relaunchwarden", start[0].substr(start[0].rfind('/') + 1));
    EXPECT_EQ(std::to_string(::getpid()), start[2]);
    EXPECT_EQ(start[3].substr(start[3].rfind('/') + 1), "test_sf_functions");
    EXPECT_NE(std::string::npos, start[4].find("test_sf_functions"));
}

} // namespace
