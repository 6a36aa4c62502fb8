// What the runtime program lays over its screens once the runner GUI has its root: the
// system-message banner with its removal in the runtime's deferred calls, the touch acknowledge
// overlay, the language and redraw calls, and the window frame function.
#include "BareRuntime.h"

#include <startup/ProgramRunnerServices.h>
#include <startup/RunModeFactory.h>
#include <startup/ScreenOverlays.h>
#include <startup/TagModule.h>

#include <app/RuntimeImpl.h>
#include <app/TouchManagerImpl.h>
#include <controls/Button.h>
#include <controls/Dialogs.h>
#include <controls/QueuedGuiCommands.h>
#include <controls/SystemMessageBanner.h>
#include <controls/SystemMessageDisplay.h>
#include <controls/TouchAcknowledgeOverlay.h>
#include <controls/TouchOverlayPopups.h>
#include <runner/RootVisualizationAbs.h>
#include <runner/SpecialFunctionRegistry.h>
#include <services/DeferredCallQueue.h>
#include <services/SystemMessageView.h>
#include <visualization/RootVisualization.h>

#include <support/FakeRunnerGUI.h>
#include <support/FakeTouchController.h>
#include <support/ManualClock.h>
#include <support/PressProbe.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>
#include <kit/GUIEvent.h>
#include <kit/GUITimer.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {
namespace {

using Tiller::Utility::DeferredCallQueue;

class ScreenOverlaysTest : public ::testing::Test
{
protected:
    ScreenOverlaysTest()
    {
        clock.SetTickMs(50'000);
        m_Table->SetDisplayTime(2);
        m_Runtime.SetSystemMessageTable(m_Table);
    }
    ~ScreenOverlaysTest() override
    {
        m_Root.RemoveAllObjects();
        CGUICommandHandler::Instance().Execute();
    }

    // The runner GUI's order: the root visualization, then the system messages.
    void StartRunner(ProgramRunnerServices& services)
    {
        m_Visualization = services.CreateRootVisualization(m_Root);
        services.InitSystemMessageView(m_Visualization.get());
    }
    void StopRunner(ProgramRunnerServices& services)
    {
        services.DestroySystemMessageView();
        m_Visualization.reset();
    }
    static Controls::SystemMessageBanner* BannerOf(const ProgramRunnerServices& services)
    {
        return services.GetScreenOverlays()->GetMessageDisplay().GetBanner();
    }
    void RunTimersFor(uint32_t ms)
    {
        for (uint32_t i = 0; i < ms; i += 10) {
            clock.AdvanceMs(10);
            CGUITimer::Instance().Process();
        }
    }

    ManualClock clock;
    ScopedClock scopedClock{clock};
    FakeRunnerGUI m_Runner;
    BareRuntime m_Bare;
    RuntimeImpl& m_Runtime = m_Bare.runtime;
    // The project's system image 12, the touch lock screen, as the program's services hand it
    // to the controls.
    void GiveTheProjectALockScreenImage()
    {
        std::array<uint32_t, Runtime::SystemImageCount> images{};
        images[12] = 7;
        m_Runtime.SetSystemImageIds(images);
    }
    std::shared_ptr<SystemMessageTable> m_Table = std::make_shared<SystemMessageTable>();
    CGUI m_Root{0, 0, 800, 480};
    std::unique_ptr<RootVisualizationAbs> m_Visualization;
};

TEST_F(ScreenOverlaysTest, AContinueMessageShowsTheBannerUntilTheDeferredCallsRemoveIt)
{
    m_Runtime.SetSystemMessageWord(20);
    ProgramRunnerServices services(m_Runtime);
    StartRunner(services);
    ASSERT_NE(nullptr, services.GetScreenOverlays());
    const std::size_t children = m_Root.GetNumberOfChildren();

    services.ShowSystemMessage(1, "Pump 3 stopped", false, SystemMessage::Action::Continue);
    CGUICommandHandler::Instance().Execute();
    Controls::SystemMessageBanner* banner = BannerOf(services);
    ASSERT_NE(nullptr, banner);
    EXPECT_EQ(&m_Root, banner->GetParent());
    EXPECT_EQ("Pump 3 stopped", banner->GetText());
    EXPECT_FALSE(banner->IsInformational());
    EXPECT_EQ(80, static_cast<int>(banner->GetHeight())) << "four times the project's size";
    EXPECT_EQ(2000u, banner->GetDisplayTimeMs()) << "the runtime's message table";

    RunTimersFor(1990);
    EXPECT_EQ(banner, BannerOf(services));
    RunTimersFor(20);
    ASSERT_EQ(banner, BannerOf(services));
    EXPECT_TRUE(banner->IsRemovalPending());
    // The removal waits in the runtime's deferred calls, not in the kit's commands.
    services.DispatchDeferredCalls();
    EXPECT_EQ(nullptr, BannerOf(services));
    EXPECT_EQ(children, m_Root.GetNumberOfChildren());
    StopRunner(services);
}

TEST_F(ScreenOverlaysTest, WithoutARootVisualizationTheDeferredCallsWait)
{
    ProgramRunnerServices services(m_Runtime);
    const FakeRunnerGUI& runner = m_Runner;
    DeferredCallQueue& calls = *m_Runtime.GetDeferredCallQueue();
    ASSERT_GE(calls.Post(DeferredCallQueue::RunnerCommand, nullptr, 0x102), 0);
    services.DispatchDeferredCalls();
    CGUICommandHandler::Instance().Execute();
    EXPECT_TRUE(runner.languages.empty());

    StartRunner(services);
    services.DispatchDeferredCalls();
    EXPECT_TRUE(runner.languages.empty()) << "the language changes in the kit's command pass";
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(std::vector<uint8_t>{2}, runner.languages) << "the argument's low byte";
    // A redraw without a current screen has nothing to do, and it is taken: the queue starts
    // afresh behind it (a call still waiting would keep its place, 1).
    ASSERT_EQ(0, calls.Post(DeferredCallQueue::UpdateCurrentScreen, nullptr, 1));
    ASSERT_EQ(1, calls.Post(DeferredCallQueue::UpdateCurrentScreen, nullptr, 0));
    const std::size_t children = m_Root.GetNumberOfChildren();
    services.DispatchDeferredCalls();
    EXPECT_EQ(0, calls.Post(DeferredCallQueue::UpdateCurrentScreen, nullptr, 0));
    EXPECT_EQ(children, m_Root.GetNumberOfChildren());
    services.DispatchDeferredCalls();
    StopRunner(services);

    // Once the runner GUI is gone its calls are not taken any more.
    EXPECT_EQ(-1, calls.Post(DeferredCallQueue::RunnerCommand, nullptr, 1));
    EXPECT_EQ(-1, calls.Post(Controls::SystemMessageBanner::RemovalHandler, nullptr, 0));
}

TEST_F(ScreenOverlaysTest, TheTouchManagerLocksTheTouchThroughTheOverlay)
{
    GiveTheProjectALockScreenImage();
    auto touch = std::make_shared<Tiller::Touch::Manager>(
        [](uint32_t) { return nullptr; }, std::make_shared<Tiller::Touch::detail::BacklightHWS>());
    m_Runtime.SetTouchManager(touch);
    std::size_t children = 0;
    {
        ProgramRunnerServices services(m_Runtime);
        StartRunner(services);
        children = m_Root.GetNumberOfChildren();
        Controls::TouchOverlayPopups* popups = services.GetScreenOverlays()->GetTouchPopups();
        ASSERT_NE(nullptr, popups);
        services.GetScreenOverlays()->AttachTouchManager();
        Controls::PostTouchOverlayShow(touch.get());
        CGUICommandHandler::Instance().Execute();
        ASSERT_NE(nullptr, popups->GetOverlay());
        EXPECT_EQ(&m_Root, popups->GetOverlay()->GetParent());
        EXPECT_EQ(children + 1, m_Root.GetNumberOfChildren());
        EXPECT_TRUE(touch->IsLockScreenActive());
        StopRunner(services);
    }
    // The manager no longer reaches the overlay that went with the runner GUI, also while the
    // controls still know the lock screen's image.
    EXPECT_EQ(0u, Controls::GetSystemImage(12)) << "withdrawn with the program's services";
    Controls::SetSystemImage(12, 7);
    const std::size_t after = m_Root.GetNumberOfChildren();
    Controls::PostTouchOverlayShow(touch.get());
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(after, m_Root.GetNumberOfChildren());
    Controls::SetSystemImage(12, 0);
}

TEST_F(ScreenOverlaysTest, TheControllersEventsReachTheRootsOverlayOnceTheTouchManagerIsAttached)
{
    GiveTheProjectALockScreenImage();
    auto controller = std::make_shared<FakeTouchController>();
    auto touch = std::make_shared<Tiller::Touch::Manager>(
        [](uint32_t) { return nullptr; }, std::make_shared<Tiller::Touch::detail::BacklightHWS>(),
        controller);
    m_Runtime.SetTouchManager(touch);
    {
        ProgramRunnerServices services(m_Runtime);
        StartRunner(services);
        EXPECT_TRUE(controller->added.empty()) << "the start-up attaches in its own step";
        services.GetScreenOverlays()->AttachTouchManager();
        EXPECT_EQ(8u, controller->added.size());
        Controls::TouchOverlayPopups* popups = services.GetScreenOverlays()->GetTouchPopups();

        ASSERT_TRUE(controller->Deliver(Tiller::Touch::TouchEvent::Locked));
        ASSERT_NE(nullptr, popups->GetOverlay());
        EXPECT_EQ(&m_Root, popups->GetOverlay()->GetParent());
        EXPECT_TRUE(popups->IsLockScreenOpen());
        EXPECT_TRUE(touch->IsLockScreenActive());
        ASSERT_TRUE(controller->Deliver(Tiller::Touch::TouchEvent::Enable));
        EXPECT_FALSE(popups->IsLockScreenOpen());
        EXPECT_FALSE(touch->IsLockScreenActive());

        // A cancel that asks for it ends the kit's press in progress, with no release there.
        std::vector<std::string> log;
        auto* probe = new PressProbe(&m_Root, log);
        m_Root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, 20, 20, 0, 0));
        ASSERT_EQ(probe, m_Root.GetPressedObject());
        controller->status = Tiller::Touch::Manager::CancelPressesStatus;
        ASSERT_TRUE(controller->Deliver(Tiller::Touch::TouchEvent::Cancel));
        EXPECT_EQ(nullptr, m_Root.GetPressedObject());
        EXPECT_EQ(std::vector<std::string>{"down"}, log);
        StopRunner(services);
    }
    Controls::SetSystemImage(12, 0);
}

TEST_F(ScreenOverlaysTest, TheWindowFrameFunctionReachesTheRuntimeWindow)
{
    std::vector<bool> shown;
    ProgramRunnerServices services(m_Runtime, nullptr, {},
                                   [&shown](bool visible) { shown.push_back(visible); });
    const std::shared_ptr<SpecialFunctionRegistryAbs> functions =
        services.CreateSpecialFunctions(nullptr);
    ASSERT_NE(nullptr, functions);
    EXPECT_TRUE(functions->Execute(164, "", "", 1, 0xFFFF));
    EXPECT_TRUE(functions->Execute(164, "", "", 1, 0xFFFF));
    EXPECT_EQ((std::vector<bool>{true, false}), shown);
}

} // namespace
} // namespace Halyard::Test
