// The root's front screen as the alarm, graph and screenshot functions see it: the current
// screen, an open popup in front of it, the alarm list registered on it, and the screenshot.
#include "../visualization/RootFixture.h"

#include <startup/RootFrontScreen.h>

#include <controls/AlarmList.h>
#include <controls/RecipeControl.h>
#include <screens/ScreenBase.h>
#include <sf/RecipeControlAdapter.h>

#include <support/FakeAlarmListHost.h>
#include <support/FakeAlarmService.h>
#include <support/FakeRecipeControlServices.h>
#include <support/RecordingGraphicsAdaptor.h>
#include <support/SystemMessageRecorder.h>

namespace {

class RootFrontScreenTest : public Halyard::Test::RootFixture
{
protected:
    RootFrontScreenTest()
        : front([this] { return shownRoot; },
                [this](const std::string& path) {
                    shots.push_back(path);
                    return true;
                })
    {}
    // The screens go with the root, after the alarm service.
    ~RootFrontScreenTest() override
    {
        for (Controls::AlarmList* list : lists)
            list->Detach();
    }

    // An alarm list on the screen, registered under its item type as the screen reader does.
    Controls::AlarmList* ShowList(Screens::ScreenAbs& screen)
    {
        Controls::AlarmListRecord record;
        record.flags = Controls::AlarmListRecord::TextColumn | Controls::AlarmListRecord::AllIds;
        record.columnOrder = {3, 0xFF, 0xFF, 0xFF};
        const auto head = Controls::ItemHead::FromRect(0, 0, 300, 100, 1, 0);
        auto* list = new Controls::AlarmList(&screen.GetObject(), &subscriptions, head, record, {},
                                             {}, &alarms, listHost);
        screen.RegisterControl(1009, list);
        lists.push_back(list);
        return list;
    }

    Halyard::Test::ScopedRecordingGraphics graphics;
    Halyard::Test::FakeSubscriptionHost subscriptions;
    Halyard::Test::FakeAlarmService alarms;
    Halyard::Test::FakeAlarmListHost listHost;
    RootVisualization* shownRoot = root;
    std::vector<std::string> shots;
    std::vector<Controls::AlarmList*> lists;
    RootFrontScreen front;
};

TEST_F(RootFrontScreenTest, TheCurrentScreenIsInFrontUntilAPopupOpens)
{
    ASSERT_NE(nullptr, root->GetCurrentScreen());
    EXPECT_EQ(root->GetCurrentScreen(), front.GetFrontScreen());
    EXPECT_EQ(nullptr, front.FindAlarmList());
    Controls::AlarmList* list = ShowList(*root->GetCurrentScreen());
    EXPECT_EQ(static_cast<Alarm::WindowAbs*>(list), front.FindAlarmList());
    EXPECT_EQ(nullptr, front.FindGraph(42));

    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(front.GetFrontScreenSize(width, height));
    EXPECT_EQ(800u, width);
    EXPECT_EQ(480u, height);

    // A dialog in front: its size, and the list beneath is out of reach.
    popups.traits[7] = {};
    RootVisualization::PopupRequest request;
    request.ownFile = true;
    request.placement.byAlignment = false;
    Screens::ScreenAbs* dialog = root->OpenPopup(7, request);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(dialog, front.GetFrontScreen());
    EXPECT_EQ(nullptr, front.FindAlarmList());
    ASSERT_TRUE(front.GetFrontScreenSize(width, height));
    EXPECT_EQ(200u, width);
    EXPECT_EQ(100u, height);
    root->CloseTopPopup();
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(static_cast<Alarm::WindowAbs*>(list), front.FindAlarmList());
}

// The recipe functions find the control of a recipe on the front screen by the recipe's id (a
// recipe the project does not know keeps its number); a dialog in front hides it.
TEST_F(RootFrontScreenTest, TheRecipeControlIsFoundByItsRecipeOnTheFrontScreen)
{
    Halyard::Test::SystemMessageRecorder messages;
    // The control goes with the screen, after this test's locals.
    static Halyard::Test::FakeRecipeControlServices recipes{nullptr};
    Controls::RecipeControlRecord record;
    record.recipe = 4;
    record.lineHeight = 20;
    Screens::ScreenAbs& screen = *root->GetCurrentScreen();
    auto* control = new Controls::RecipeControl(&screen.GetObject(), &subscriptions,
                                                Controls::ItemHead::FromRect(0, 0, 200, 100, 0, 0),
                                                record, {}, recipes);
    screen.RegisterControl(1008, control);

    auto* found = dynamic_cast<SF::RecipeControlAdapter*>(front.FindRecipeControl(4));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(control, &found->GetControl());
    EXPECT_EQ(nullptr, front.FindRecipeControl(5));

    popups.traits[7] = {};
    RootVisualization::PopupRequest request;
    request.ownFile = true;
    request.placement.byAlignment = false;
    ASSERT_NE(nullptr, root->OpenPopup(7, request));
    EXPECT_EQ(nullptr, front.FindRecipeControl(4));
    root->CloseTopPopup();
    CGUICommandHandler::Instance().Execute();
    EXPECT_NE(nullptr, front.FindRecipeControl(4));

    // The root's registry: every control of the recipe is marked.
    RecipeControlRegistry& registry = root->GetRecipeControls();
    registry.Register(control, 2);
    front.MarkRecipeChanged(1);
    EXPECT_FALSE(registry.NeedsRedraw(control));
    front.MarkRecipeChanged(2);
    EXPECT_TRUE(registry.NeedsRedraw(control));
    registry.Unregister(control);
    shownRoot = nullptr;
    EXPECT_EQ(nullptr, front.FindRecipeControl(4));
    front.MarkRecipeChanged(2);
}

TEST_F(RootFrontScreenTest, WithoutARootNothingIsInFront)
{
    shownRoot = nullptr;
    std::uint32_t width = 1, height = 1;
    EXPECT_FALSE(front.GetFrontScreenSize(width, height));
    EXPECT_EQ(nullptr, front.FindAlarmList());
    EXPECT_EQ(nullptr, front.FindGraph(1));
    // The capture does not need the root.
    EXPECT_TRUE(front.SaveScreenshot("/tmp/x.bmp"));
    EXPECT_EQ(std::vector<std::string>{"/tmp/x.bmp"}, shots);
    EXPECT_FALSE(RootFrontScreen([] { return nullptr; }, {}).SaveScreenshot("/tmp/y.bmp"));
}

} // namespace
