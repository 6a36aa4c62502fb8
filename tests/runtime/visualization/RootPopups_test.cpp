// The root's popups: stacking with suspended updates beneath, modal and non-blocking popups, the
// closing codes and their edit contexts, the modal background, remembered positions and the test
// of what a popup hides.
#include "RootFixture.h"

#include <screens/ModalShade.h>

#include <algorithm>

using Halyard::Test::PopupTraits;
using Halyard::Test::TestPopup;

namespace {

// Popups are opened by id, and what each one does is set beforehand in popups.traits. The order of
// events is then read from services.log, which the popups and the other services share.
class PopupStackTest : public Halyard::Test::RootFixture
{
protected:
    // With ownFile the popup is deleted when it closes, so its pointer must not be used
    // afterwards. Without it the popup comes from the cache and can still be asked once closed.
    TestPopup* Open(uint16_t id, bool ownFile = true)
    {
        RootVisualization::PopupRequest request;
        request.ownFile = ownFile;
        // Where its rectangle says.
        request.placement.byAlignment = false;
        // The cast checks nothing, so what is opened here must be a TestPopup. A null result stays
        // null, which the tests of refused openings rely on.
        return static_cast<TestPopup*>(root->OpenPopup(id, request));
    }
    TestPopup* OpenScreen(uint16_t id, float x, float y, bool singleInstance = false)
    {
        RootVisualization::PopupScreenRequest request;
        request.x = x;
        request.y = y;
        request.placement.byAlignment = false;
        request.singleInstance = singleInstance;
        return static_cast<TestPopup*>(root->OpenPopupScreen(id, request));
    }
    // Searches everything since the log was last cleared, whatever the order. Clear the log first
    // where an earlier popup with the same id could have left the line.
    bool Logged(const std::string& line) const
    {
        return std::find(services.log.begin(), services.log.end(), line) != services.log.end();
    }
    // The place among the root's children is the stacking order, a higher number being further up.
    size_t ZOrder(CGUIObject* object) { return static_cast<size_t>(root->GetChildIndex(object)); }
};

// The suspended count goes up when a blocking popup opens above and down when that one closes.
// Popup 12 is non-blocking, so neither its opening nor its closing may touch the count of popup
// 11.
TEST_F(PopupStackTest, BlockingPopupsHoldBackTheUpdatesBeneathUntilTheyClose)
{
    popups.traits[10] = {};
    popups.traits[11] = {};
    popups.traits[12] = {.nonBlocking = true};
    TestPopup* lower = Open(10);
    TestPopup* upper = Open(11);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(lower->suspended, 1);
    EXPECT_EQ(root->GetTopPopup(), upper);
    EXPECT_EQ(root->GetPopupAt(0), lower);
    // Positions count from the bottom, so with two popups open 0 is the lower one and 2 is past
    // the end, which gives null.
    EXPECT_EQ(root->GetPopupAt(2), nullptr);
    EXPECT_EQ(gui.GetInputRoot(), upper);
    EXPECT_GT(ZOrder(upper), ZOrder(lower));

    TestPopup* live = Open(12);
    EXPECT_EQ(upper->suspended, 0) << "a non-blocking popup leaves the one beneath live";

    root->CloseTopPopup();
    // Giving updates back here without having held them would take the count to -1.
    EXPECT_EQ(upper->suspended, 0) << "nothing to give back after a non-blocking popup";
    root->CloseTopPopup();
    // Popups 11 and 12 have been deleted by now, so the log is asked and not the pointers.
    EXPECT_TRUE(Logged("deleted 12"));
    EXPECT_TRUE(Logged("deleted 11")) << "popups from their own files go when they close";
    EXPECT_EQ(lower->suspended, 0);
    EXPECT_EQ(root->GetTopPopup(), lower);
    EXPECT_EQ(gui.GetInputRoot(), lower);
    (void)live;

    root->CloseTopPopup();
    EXPECT_FALSE(root->HasPopup());
    // With the last popup gone, the input goes back to the GUI itself.
    EXPECT_EQ(gui.GetInputRoot(), &gui);
}

TEST_F(PopupStackTest, APopupAboveAModalNonBlockingOneClosesItFirstWithTheCancelKey)
{
    popups.traits[20] = {.modal = true, .active = false, .nonBlocking = true};
    popups.traits[10] = {};
    TestPopup* beneath = Open(10);
    // Taken from the cache, so that hint can still be read after the next popup has closed it.
    TestPopup* hint = Open(20, false);
    ASSERT_NE(hint, nullptr);
    // The modal non-blocking popup on top leaves the one beneath in charge.
    EXPECT_EQ(root->GetActivePopup(), beneath);
    EXPECT_EQ(root->GetInputTarget(), beneath);
    EXPECT_EQ(root->GetTopModalPopup(), hint);
    EXPECT_EQ(beneath->suspended, 0);

    services.log.clear();
    TestPopup* next = Open(10);
    ASSERT_NE(next, nullptr);
    // The popup is first asked to accept code 0, then closed and the updates committed. Its edit
    // context is told last, and as a cancel.
    const std::vector<std::string> closing{"accept 0", "closed 20", "commit", "cancel 20"};
    // Guards the next line, which reads four entries from the start of the log.
    ASSERT_GE(services.log.size(), closing.size());
    EXPECT_EQ(std::vector<std::string>(services.log.begin(), services.log.begin() + 4), closing);
    EXPECT_TRUE(hint->IsInvisible());
    EXPECT_FALSE(Logged("deleted 20")) << "the cache keeps its popup";
    // Popup 10 is open twice, beneath and on top, since an ordinary opening does not look for an
    // open one with the same id.
    EXPECT_EQ(root->GetPopupCountValue(), 2u);
    EXPECT_EQ(root->GetTopPopup(), next);
}

TEST_F(PopupStackTest, ClosingCodesReachTheEditContextAfterTheScripts)
{
    struct Case
    {
        uint16_t functionId;
        const char* told;
    };
    // Three function ids confirm the edit and two cancel it. Any other, here 1000, closes the
    // popup without telling the edit context.
    const Case cases[] = {
        {1155, "confirm 30"}, {1167, "confirm 30"}, {1195, "confirm 30"},
        {1051, "cancel 30"},  {1156, "cancel 30"},  {1000, nullptr},
    };
    popups.traits[30] = {.modal = true, .active = false, .closeScript = 31};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.functionId);
        ASSERT_NE(Open(30, false), nullptr);
        services.log.clear();
        root->CloseTopPopupWithCode(7, c.functionId, 40);
        // Code 7 goes to the popup first, then the script of the call (40) runs before the popup's
        // own close script (31). The whole log is compared, so an additional step fails as well.
        std::vector<std::string> expected{"accept 7", "script 40", "script 31", "closed 30",
                                          "commit"};
        if (c.told != nullptr) {
            expected.push_back(c.told);
        }
        EXPECT_EQ(services.log, expected);
        EXPECT_FALSE(root->HasPopup());
    }
}

TEST_F(PopupStackTest, APopupThatRefusesItsClosingCodeStaysAndStopsCloseAll)
{
    popups.traits[10] = {};
    popups.traits[30] = {.modal = true, .active = false, .refuseClose = true};
    Open(10);
    TestPopup* stubborn = Open(30, false);
    root->CloseTopPopupWithCode(0, 1156, 0xFFFF);
    EXPECT_EQ(root->GetTopPopup(), stubborn);
    // Closing goes from the top down and ends at the first refusal. Popup 10 beneath would accept
    // but stays too, so both are still open.
    root->CloseAllPopups();
    EXPECT_EQ(root->GetPopupCountValue(), 2u);
    EXPECT_FALSE(stubborn->IsInvisible());
}

TEST_F(PopupStackTest, TheModalBackgroundFollowsTheTopPopupWithABackground)
{
    popups.traits[50] = {.background = true};
    popups.traits[51] = {.rect = CGUIRect(400, 300, 500, 400)};
    // One shade serves all popups. It is shown, hidden and moved in the stacking order, so the
    // reference holds throughout.
    Screens::ModalShade& shade = root->GetModalBackground();
    EXPECT_TRUE(shade.IsInvisible());

    TestPopup* dialog = Open(50);
    EXPECT_FALSE(shade.IsInvisible());
    // The hole leaves the dialog itself unshaded.
    EXPECT_EQ(shade.GetHole(), dialog->GetAbsRect());
    EXPECT_GT(ZOrder(dialog), ZOrder(&shade));

    Open(51);
    EXPECT_TRUE(shade.IsInvisible()) << "a popup without background above hides it";
    root->CloseTopPopup();
    EXPECT_FALSE(shade.IsInvisible());
    // The shade has to come back beneath its dialog, not on top of it.
    EXPECT_GT(ZOrder(dialog), ZOrder(&shade));
    root->CloseTopPopup();
    EXPECT_TRUE(shade.IsInvisible());
}

TEST_F(PopupStackTest, PopupScreensOpenWhereAskedUnlessTheOperatorMovedThem)
{
    // The map lives in this test but the services that point to it belong to the fixture, so the
    // last popup is closed before the map goes.
    Screens::PopupPositionStore::PositionMap positions;
    popups.traits[60] = {};
    TestPopup* popup = OpenScreen(60, 40, 50);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetRelXPos(), 40);
    EXPECT_EQ(popup->GetRelYPos(), 50);
    root->CloseTopPopup();

    // With a position store: the first opening notes the asked place, a move is remembered.
    popups.positions = &positions;
    popup = OpenScreen(60, 40, 50);
    EXPECT_EQ(popup->GetRelXPos(), 40);
    popup->SetRelPos(70, 80);
    root->CloseTopPopup();
    // Asks for 40, 50 again, but the remembered 70, 80 wins.
    popup = OpenScreen(60, 40, 50);
    EXPECT_EQ(popup->GetRelXPos(), 70);
    EXPECT_EQ(popup->GetRelYPos(), 80);
    root->CloseTopPopup();
}

TEST_F(PopupStackTest, SingleInstancePopupScreensAndWhatCannotOpen)
{
    popups.traits[60] = {};
    popups.traits[61] = {};
    TestPopup* first = OpenScreen(60, 0, 0, true);
    ASSERT_NE(first, nullptr);
    // The second request gets null and not the popup that is already open, so a caller can't use
    // the result to reach it.
    EXPECT_EQ(OpenScreen(60, 0, 0, true), nullptr) << "the open one stays";
    EXPECT_EQ(root->GetPopupCountValue(), 1u);
    // Another id does open, but closes popup 60 first, so first must not be used from here on.
    TestPopup* other = OpenScreen(61, 0, 0, true);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(Logged("deleted 60")) << "the top popup closes first";
    EXPECT_EQ(root->GetPopupCountValue(), 1u);

    EXPECT_EQ(OpenScreen(99, 0, 0), nullptr);
    EXPECT_EQ(popups.fileErrors, 1);
    EXPECT_EQ(OpenScreen(0xFFFF, 0, 0), nullptr);
    EXPECT_EQ(Open(0xFFFF), nullptr);
    EXPECT_EQ(popups.fileErrors, 1) << "0xFFFF asks for no file";
    EXPECT_EQ(root->GetTopPopup(), other);
}

TEST_F(PopupStackTest, OpeningRunsTheScriptsAndCompletesCachedPopupsLast)
{
    popups.traits[70] = {.openScript = 71, .closeScript = 72};
    RootVisualization::PopupRequest request;
    request.script = 73;
    ASSERT_NE(root->OpenPopup(70, request), nullptr);
    // Gives the place of the first such line, or the log's length when there is none.
    auto at = [this](const std::string& line) {
        return std::find(services.log.begin(), services.log.end(), line) - services.log.begin();
    };
    // Must come first: a missing last line would count as the end and let the comparisons pass.
    // With it present, the chain of comparisons proves the other three lines are there as well.
    ASSERT_TRUE(Logged("complete 70"));
    EXPECT_LT(at("commit"), at("script 71"));
    EXPECT_LT(at("script 71"), at("script 73"));
    EXPECT_LT(at("script 73"), at("complete 70"));

    services.log.clear();
    root->CloseTopPopup();
    // Closing without a code asks for no acceptance and tells no edit context. No deletion is
    // logged either, as the popup goes back to the cache.
    EXPECT_EQ(services.log, (std::vector<std::string>{"script 72", "closed 70", "commit"}));

    // A screen change closes what is open.
    ASSERT_NE(root->OpenPopup(70, request), nullptr);
    ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
    EXPECT_FALSE(root->HasPopup());
}

// Popup 80 covers 100 to 300 by 100 to 200 and popup 81, above it, 250 to 400 by 150 to 300. An
// object counts as hidden when a visible popup further up covers it.
TEST_F(PopupStackTest, WhatAPopupHides)
{
    popups.traits[80] = {.rect = CGUIRect(100, 100, 300, 200)};
    popups.traits[81] = {.rect = CGUIRect(250, 150, 400, 300)};
    Screens::ScreenAbs* screen = root->GetCurrentScreen();
    auto* onScreen = new CGUIObject(&screen->GetObject(), 120, 120, 20, 20);
    auto* farAway = new CGUIObject(&screen->GetObject(), 600, 400, 20, 20);
    EXPECT_FALSE(root->IsHiddenByPopup(onScreen)) << "no popup open";

    TestPopup* lower = Open(80);
    TestPopup* upper = Open(81);
    // Placed relative to the lower popup: 100 + 160 and 100 + 60 give 260, 160, which is inside
    // the upper one.
    auto* inLowerUnderUpper = new CGUIObject(lower, 160, 60, 20, 20);
    auto* inLowerFree = new CGUIObject(lower, 10, 10, 20, 20);
    auto* inUpper = new CGUIObject(upper, 10, 10, 20, 20);
    // Has the same place as onScreen, but is added to the root after the popups and so lies above
    // them.
    auto* marker = new CGUIObject(root, 120, 120, 20, 20);
    struct Case
    {
        const char* name;
        CGUIObject* object;
        bool hidden;
    };
    const Case cases[] = {
        {"beneath the lower popup", onScreen, true},
        {"beside both", farAway, false},
        {"in the lower popup under the upper", inLowerUnderUpper, true},
        {"in the lower popup, uncovered", inLowerFree, false},
        {"in the top popup", inUpper, false},
        {"the top popup", upper, false},
        {"above the top popup", marker, false},
        {"none", nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root->IsHiddenByPopup(c.object), c.hidden) << c.name;
    }
    upper->SetInvisible(true);
    EXPECT_FALSE(root->IsHiddenByPopup(inLowerUnderUpper)) << "an invisible popup hides nothing";
}

} // namespace
