// The system-message view on screen: shown messages reach the list on the GUI thread, the
// message box shows the list and follows it, and closing the box confirms its hidden rows.
#include "ButtonFixture.h"

#include <controls/Dialogs.h>
#include <controls/SystemMessageDisplay.h>

#include <kit/GUICommand.h>

namespace Halyard::Test {
namespace {

// The fixture ties one display, built on its root, to the SystemMessageView singleton and to the
// control services. Post only queues a message; running the kit's commands makes the banner, and
// from then on Advance shows the next message and enters it in the list. Because the view is a
// singleton, SetUp destroys any earlier one and TearDown destroys it again, so no messages carry
// over from test to test.
class SystemMessageDisplayTest : public ButtonTest
{
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        SystemMessageView::Destroy();
        table.Set(1, {-1, SystemMessageTable::Entry::ListEntry});
        SystemMessageView::Services viewServices;
        // The view reaches the table through this callback, so the member must stay alive until
        // TearDown has destroyed the view.
        viewServices.table = [this] { return &table; };
        SystemMessageView::Instance().SetServices(viewServices);
        display = std::make_unique<Controls::KitSystemMessageDisplay>(root);
        SystemMessageView::Instance().Init(display.get(), -1, 12, 0);
        Controls::Services controls = Controls::GetServices();
        controls.messageView = display.get();
        Controls::SetServices(controls);
    }
    void TearDown() override
    {
        display.reset();
        SystemMessageView::Destroy();
        ButtonTest::TearDown();
    }
    static void RunCommands() { CGUICommandHandler::Instance().Execute(); }

    SystemMessageTable table;
    std::unique_ptr<Controls::KitSystemMessageDisplay> display;
};

TEST_F(SystemMessageDisplayTest, ShownMessagesReachTheListAndTheOpenBoxOnTheGuiThread)
{
    SystemMessageView& view = SystemMessageView::Instance();
    view.Post(1, "first", false, SystemMessage::Action::Continue);
    view.Post(1, "second", true, SystemMessage::Action::Continue);
    EXPECT_EQ(0u, view.GetEntryCount()) << "the banner is made on the GUI thread";
    RunCommands();
    ASSERT_NE(nullptr, display->GetBanner());
    EXPECT_EQ(1u, view.GetEntryCount()) << "a message enters the list when it is shown";
    // The message on screen still counts as pending: the shown "first" and the waiting "second"
    // make 2.
    EXPECT_EQ(2u, view.GetPendingCount());

    ASSERT_TRUE(view.OpenMessageBox());
    Controls::MessageBox* box = display->GetMessageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1u, box->GetModel().GetNumberOfRows());
    display->GetBanner()->Advance();
    EXPECT_EQ(2u, box->GetModel().GetNumberOfRows());
    // New entries come in at the top, so row 0 is the newest message and older ones move down.
    EXPECT_EQ("second", box->GetModel().GetItem(0, 0)->GetText());

    view.Post(1, "third", false, SystemMessage::Action::Continue);
    RunCommands();
    display->GetBanner()->Advance();
    EXPECT_EQ(3u, box->GetModel().GetNumberOfRows());
    EXPECT_EQ("third", box->GetModel().GetItem(0, 0)->GetText());

    // Confirming the newest and closing removes it from the view; the box forgets itself.
    box->HideRow(0);
    box->GetCloseButton()->RunAction(true);
    RunCommands();
    EXPECT_EQ(nullptr, display->GetMessageBox());
    std::string text;
    bool informational = false;
    // Of three entries the hidden row 0, "third", is gone, which leaves 2 with "second" as the
    // newest.
    ASSERT_EQ(2u, view.GetEntryCount());
    ASSERT_TRUE(view.GetEntry(0, text, informational));
    EXPECT_EQ("second", text);
}

TEST_F(SystemMessageDisplayTest, OpeningAgainReplacesTheBox)
{
    SystemMessageView& view = SystemMessageView::Instance();
    ASSERT_TRUE(view.OpenMessageBox());
    ASSERT_TRUE(view.OpenMessageBox());
    // No message was posted, so no banner hangs on the root and its one child is the second box;
    // the first went without a command pass.
    EXPECT_EQ(1u, root.GetNumberOfChildren());
}

} // namespace
} // namespace Halyard::Test
