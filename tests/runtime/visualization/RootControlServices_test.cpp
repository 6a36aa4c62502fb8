// The controls' kit commands reach the root through their visualization service: the dialog
// screen opens and closes as the slide-in panel, pop-up screens open from their files.
#include "RootFixture.h"

#include <controls/ScreenChangeRequest.h>
#include <visualization/RootControlServices.h>

#include <screens/ModalShade.h>

#include <controls/Button.h>
#include <controls/ControlServices.h>
#include <controls/GuiCommands.h>
#include <controls/KitCommands.h>
#include <controls/PopupButton.h>
#include <screens/StandardScreen.h>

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

// A pop-up button keeps the screen it opens: each click hands the same object to the root, which
// gives it back to the button's side when it closes; it goes with the button, once.
class PopupButtonTest : public RootControlServicesTest
{
protected:
    PopupButtonTest()
    {
        CGUICompositeObject& host = root->GetCurrentScreen()->GetObject();
        group = new CGUICompositeObject(&host, CGUIRect(0, 0, 400, 300));
        MakeButton();
    }
    // The screen lies in the button's parent, as the item reader puts it.
    void MakeButton()
    {
        popup = new Screens::StandardScreen(group, nullptr, CGUIRect(0, 0, 200, 100), 61,
                                            Screens::ScreenAbs::KindContent, nullptr);
        popupButton = new Controls::PopupButton(
            group, nullptr, Controls::ItemHead::FromRect(10, 10, 60, 40, 0, 0), popup);
        popupButton->SetReleaseAction(
            std::make_unique<Controls::ButtonAction>(popup, 1, 0x00, popupButton));
        handle = CGUIObjectHandle(popup);
    }
    void Click()
    {
        popupButton->RunAction(true);
        CGUICommandHandler::Instance().Execute();
    }

    CGUICompositeObject* group = nullptr;
    Screens::StandardScreen* popup = nullptr;
    Controls::PopupButton* popupButton = nullptr;
    CGUIObjectHandle handle;
};

TEST_F(PopupButtonTest, EachClickOpensTheKeptScreenAndItGoesBackBesideTheButton)
{
    EXPECT_TRUE(popup->IsInvisible()) << "hidden until it is opened";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click();
        ASSERT_EQ(root->GetSlideInPanel(), popup);
        EXPECT_FALSE(popup->IsInvisible());
        EXPECT_EQ(popup->GetParent(), &root->GetCurrentScreen()->GetObject());
        EXPECT_TRUE(popupButton->HasPressedLook());
        Run(std::make_shared<Controls::ClosePopupCommand>());
        EXPECT_EQ(root->GetSlideInPanel(), nullptr);
        ASSERT_TRUE(handle) << "the root does not delete a screen it does not own";
        EXPECT_TRUE(popup->IsInvisible());
        EXPECT_EQ(popup->GetParent(), group);
    }
}

TEST_F(PopupButtonTest, AScreenChangeClosesItAndTheButtonOpensItAgainOnItsReturn)
{
    Click();
    ASSERT_EQ(root->GetSlideInPanel(), popup);
    ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    EXPECT_EQ(root->GetSlideInPanel(), nullptr);
    ASSERT_TRUE(handle);
    EXPECT_EQ(popup->GetParent(), group);
    ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
    Click();
    EXPECT_EQ(root->GetSlideInPanel(), popup);
}

TEST_F(PopupButtonTest, TheButtonDeletesItsScreenOnceAndClosesItFirstWhenShown)
{
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        if (popupButton == nullptr)
            MakeButton();
        if (shown) {
            Click();
            ASSERT_EQ(root->GetSlideInPanel(), popup);
        }
        delete std::exchange(popupButton, nullptr);
        EXPECT_FALSE(handle);
        EXPECT_EQ(root->GetSlideInPanel(), nullptr);
        EXPECT_EQ(group->GetNumberOfChildren(), 0u);
    }
    // A screen that went first (its parent's children go one by one) is not deleted again, and
    // a click opens nothing.
    MakeButton();
    delete popup;
    EXPECT_EQ(popupButton->GetPopup(), nullptr);
    Click();
    EXPECT_EQ(root->GetSlideInPanel(), nullptr);
    delete group;
}

TEST_F(PopupButtonTest, AClickDoesNothingOnceTheScreenOrTheButtonIsGone)
{
    // Queued, then the button goes before the command runs.
    popupButton->RunAction(true);
    delete std::exchange(popupButton, nullptr);
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(root->GetSlideInPanel(), nullptr);
}

} // namespace

// The busy dialog's screen: read once however often it is asked for, held until the last
// release, which deletes it; a screen that cannot be read is not held.
TEST_F(RootControlServicesTest, HeldScreensAreCountedAndGoWithTheLastRelease)
{
    adapter.AcquireScreen(5);
    adapter.AcquireScreen(5);
    EXPECT_EQ(popups.panelLoads, 1);
    EXPECT_EQ(root->GetHoldCount(5), 2u);
    adapter.ReleaseScreen(5);
    EXPECT_EQ(root->GetHoldCount(5), 1u);
    adapter.ReleaseScreen(5);
    EXPECT_EQ(root->GetHoldCount(5), 0u);
    adapter.ReleaseScreen(5);
    adapter.AcquireScreen(5);
    EXPECT_EQ(popups.panelLoads, 2) << "read again after the last release";
    adapter.ReleaseScreen(5);

    popups.missingPanels.insert(6);
    adapter.AcquireScreen(6);
    EXPECT_EQ(root->GetHoldCount(6), 0u);

    // A project without the busy screen: nothing is read, so no read error is posted.
    popups.unlisted.insert(7);
    const int loads = popups.panelLoads;
    adapter.AcquireScreen(7);
    EXPECT_EQ(popups.panelLoads, loads);
    EXPECT_EQ(root->GetHoldCount(7), 0u);
}

TEST_F(RootControlServicesTest, TheBusyCommandHoldsItsScreenWhileItsCommandRuns)
{
    uint32_t heldDuringCommand = 0;
    auto wrapped = std::make_shared<Controls::CallbackCommand>(
        [&] { heldDuringCommand = root->GetHoldCount(Controls::BusyScreen); },
        Controls::BusyScreen);
    Controls::PostCallbackDialog(wrapped, Controls::BusyScreen);
    while (CGUICommandHandler::Instance().Execute() != 0) {
    }
    EXPECT_EQ(heldDuringCommand, 1u);
    EXPECT_EQ(root->GetHoldCount(Controls::BusyScreen), 0u);
}
