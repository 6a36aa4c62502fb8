// The root's front screen as the alarm, graph and screenshot functions see it: the current
// screen, an open popup in front of it, the alarm list registered on it, and the screenshot.
#include "../gui/visualization/RootFixture.h"

#include <startup/RootFrontScreen.h>

#include <controls/AlarmList.h>
#include <screens/ScreenBase.h>

#include <support/FakeAlarmListHost.h>
#include <support/FakeAlarmService.h>
#include <support/RecordingGraphicsAdaptor.h>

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
