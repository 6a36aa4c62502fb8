// Ending the runtime for a reboot (99) and shutting it down (100): each is logged first, then the
// GUI's shut-down sequence starts.
#include "RuntimeFunctionsFixture.h"

#include <sf/SystemControl.h>

#include <util/GuiShutdownAbs.h>
#include <util/HalyardShutdownManager.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using SF::Caller;

namespace {

using Strings = std::vector<std::string>;

// Counts the requests to end the GUI instead of ending anything, so one test can go through
// several shut-downs.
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
        Tiller::Utility::HalyardShutdownManager::Instance().SetGui(m_Gui);
        // Drops what the set-up logged, so a test's first TakeEvents returns only its own events.
        TakeEvents();
    }
    // The manager is a singleton holding this test's GUI. Destroying it keeps that GUI from the
    // next test.
    ~SystemControlTest() override { Tiller::Utility::HalyardShutdownManager::Destroy(); }

    template <typename Function> bool Run(std::uint16_t id)
    {
        // The function object is called directly, without the registry, so no permission check or
        // completion is involved.
        SF::SpecialFunctions::Completion none;
        return Function{}(id, {}, {}, 0xFFFF, Caller::Screen, none);
    }

    // Initialised before the constructor's body runs, so SetGui already receives a real object.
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

} // namespace
