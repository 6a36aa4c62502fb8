// The controls' kit commands reach the root through their visualization service: the dialog
// screen opens and closes as the slide-in panel, pop-up screens open from their files.
#include "RootFixture.h"

#include <visualization/RootControlServices.h>
#include <visualization/ScreenChangeRequest.h>

#include <screens/ModalShade.h>

#include <controls/Button.h>
#include <controls/ControlServices.h>
#include <controls/KitCommands.h>

#include <algorithm>

namespace {

class RootControlServicesTest : public Halyard::Test::RootFixture
{
protected:
    RootControlServicesTest()
    {
        Controls::Services installed;
        installed.visualization = &adapter;
        Controls::SetServices(installed);
        button = new Controls::Button(&root->GetCurrentScreen()->GetObject(), nullptr,
                                      CGUIRect(10, 10, 60, 40), nullptr, false, false);
    }
    ~RootControlServicesTest() override { Controls::SetServices({}); }
    void Run(CGUICommandPtr command)
    {
        ASSERT_TRUE(Controls::PostCommand(std::move(command)));
        CGUICommandHandler::Instance().Execute();
    }

    RootControlServices adapter{*root};
    Controls::Button* button = nullptr;
};

TEST_F(RootControlServicesTest, DialogScreenCommandsOpenAndCloseTheSlideInPanel)
{
    // Option bit 0 clear: sliding over; bit 1: a dimmed frame.
    Run(std::make_shared<Controls::OpenPopupCommand>(90, 1, 0x02, button));
    ASSERT_NE(root->GetSlideInPanel(), nullptr);
    EXPECT_EQ(root->GetPanelKind(), 2);
    EXPECT_TRUE(button->HasPressedLook());
    EXPECT_NE(root->GetPanelFrame()->GetAppearanceElement(), nullptr) << "dimmed";

    Run(std::make_shared<Controls::ClosePopupCommand>());
    EXPECT_EQ(root->GetSlideInPanel(), nullptr);
    EXPECT_FALSE(button->HasPressedLook());

    Run(std::make_shared<Controls::OpenPopupCommand>(90, 0, 0x01, nullptr));
    EXPECT_EQ(root->GetPanelKind(), 10) << "the second set pushes";
    EXPECT_EQ(root->GetPanelFrame()->GetAppearanceElement(), nullptr);
}

TEST_F(RootControlServicesTest, ShowScreenCommandOpensThePopupScreenWhereTheRecordSays)
{
    popups.traits[60] = {.rect = CGUIRect(0, 0, 100, 50)};
    // Not aligned: at x, y (values 0 and 1); value 2 is a script run once it is open.
    Run(std::make_shared<Controls::ShowScreenCommand>(button, 60,
                                                      std::array<uint16_t, 3>{120, 0xFFF6, 33},
                                                      std::array<uint8_t, 5>{5, 1, 0, 0, 1}));
    Screens::ScreenAbs* popup = root->GetTopPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetObject().GetRelXPos(), 120);
    EXPECT_EQ(popup->GetObject().GetRelYPos(), -10) << "coordinates are signed";
    EXPECT_FALSE(popup->IsMovable()) << "fixed";
    EXPECT_EQ(services.log.back(), "script 33");
    EXPECT_FALSE(root->GetModalBackground().IsInvisible());

    // Aligned by code 5: centred in the root.
    root->CloseTopPopup();
    Run(std::make_shared<Controls::ShowScreenCommand>(
        button, 60, std::array<uint16_t, 3>{0, 0, 0xFFFF}, std::array<uint8_t, 5>{5, 0, 1, 0, 0}));
    popup = root->GetTopPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetObject().GetRelXPos(), 350);
    EXPECT_EQ(popup->GetObject().GetRelYPos(), 215);
    EXPECT_TRUE(popup->IsMovable());
}

TEST_F(RootControlServicesTest, CommandsDoNothingOnceTheRootIsGone)
{
    EXPECT_TRUE(adapter.HasCurrentScreen());
    delete root;
    root = nullptr;
    EXPECT_FALSE(adapter.HasCurrentScreen());
    EXPECT_EQ(adapter.GetCurrentScreenScript(), Controls::NoScript);
    adapter.ShowDialogScreen(90, 0, true, false, nullptr);
    adapter.CloseDialogScreen(true);
    adapter.OpenPopupScreen(nullptr, 60, {}, {});
    adapter.SkipNextFrameRate();
}

TEST_F(RootControlServicesTest, TheScreenShownAgainKeepsTheHistory)
{
    CGUICommandHandler::Instance().Open();
    ScreenChangeRequest(2, 0, root).Execute();
    CGUICommandHandler::Instance().Execute();
    ASSERT_EQ(root->GetCurrentScreenId(), 2);
    PreviousScreenStack& stack = root->GetPreviousScreenStack();
    const uint16_t top = stack.GetTopIndex();
    ASSERT_EQ(stack.Top().screenId, 1);
    services.log.clear();

    adapter.ShowCurrentScreenAgain();
    EXPECT_EQ(root->GetCurrentScreenId(), 2);
    EXPECT_NE(std::find(services.log.begin(), services.log.end(), "registries"), services.log.end())
        << "the screen was built again";
    EXPECT_EQ(stack.GetTopIndex(), top);
    EXPECT_EQ(stack.Top().screenId, 1);
    EXPECT_EQ(PreviousScreenRequest::Execute(0, root), 1);
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(root->GetCurrentScreenId(), 1);
}

} // namespace
