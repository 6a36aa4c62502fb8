// Event dispatch: targets, click versus button-up, drags, bubbling, disabled objects, the modal
// object, focus, and objects that go away inside their own handlers.
#include "KitHarness.h"

#include <gtest/gtest.h>

using namespace KitTest;
namespace Msg = Platform::Msg;

namespace {

class Dispatch : public ::testing::Test
{
protected:
    Harness h;
    std::vector<std::string> log;
};

TEST_F(Dispatch, ReleaseOverThePressedObjectClicksElsewhereButtonUp)
{
    new Probe(&h.root, CGUIRect(100, 100, 200, 200), "b", log);
    h.Click(150, 150);
    h.Press(150, 150);
    h.Move(160, 170);
    h.Move(400, 400);
    h.Release(400, 400);
    EXPECT_EQ(log,
              (std::vector<std::string>{"b:down(150,150)", "b:click(150,150)", "b:down(150,150)",
                                        "b:drag(10,20)", "b:drag(240,230)", "b:up(400,400)"}));
    EXPECT_EQ(h.root.GetPressedObject(), nullptr);
}

TEST_F(Dispatch, UnhandledEventsBubbleToTheParent)
{
    auto* panel = new ProbeComposite(&h.root, CGUIRect(0, 0, 400, 400), "panel", log);
    new Probe(panel, CGUIRect(10, 10, 100, 100), "passive", log, false);
    h.Click(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"passive:down(50,50)", "panel:down",
                                             "passive:click(50,50)", "panel:click"}));
}

TEST_F(Dispatch, DisabledObjectsArePassedOver)
{
    auto* panel = new ProbeComposite(&h.root, CGUIRect(0, 0, 400, 400), "panel", log);
    auto* group = new ProbeComposite(panel, CGUIRect(0, 0, 200, 200), "group", log);
    new Probe(group, CGUIRect(10, 10, 100, 100), "button", log);
    group->SetDisabled(true);
    h.Click(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"panel:down", "panel:click"}));
}

TEST_F(Dispatch, TopInputRootTakesTheInput)
{
    new Probe(&h.root, CGUIRect(0, 0, 100, 100), "behind", log);
    auto* popup = new ProbeComposite(&h.root, CGUIRect(200, 200, 400, 400), "popup", log, false);
    auto* field = new Probe(popup, CGUIRect(210, 210, 300, 300), "field", log);
    auto* outside = new Probe(&h.root, CGUIRect(500, 0, 600, 100), "outside", log);
    h.root.AddInputRoot(popup);
    EXPECT_EQ(h.root.GetInputRoot(), popup);
    h.Click(50, 50); // outside the input root: nobody
    EXPECT_TRUE(log.empty());

    // Keys: the focus outside the input root does not get them; inside it does.
    ASSERT_TRUE(h.root.SetFocus(outside));
    h.Post(Msg::KeyDown, 0, 0, 0x0D);
    EXPECT_EQ(log, std::vector<std::string>{"popup:key"});
    log.clear();
    ASSERT_TRUE(h.root.SetFocus(field));
    h.Post(Msg::KeyDown, 0, 0, 0x0D);
    h.Post(Msg::Char, 0, 0, U'é');
    EXPECT_EQ(log, (std::vector<std::string>{"field:key(13)", "field:char(233)"}));

    // An input root that goes away leaves the root as the input root.
    log.clear();
    delete popup;
    EXPECT_EQ(h.root.GetInputRoot(), &h.root);
    EXPECT_TRUE(h.root.GetInputRoots().empty());
    h.Click(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"behind:down(50,50)", "behind:click(50,50)"}));
}

TEST_F(Dispatch, InputRootsStackAndDropTheFocusOutsideTheTop)
{
    // A popup, then a keyboard over it: the keyboard takes the input until it closes, then the
    // popup has it again.
    auto* popup = new ProbeComposite(&h.root, CGUIRect(0, 0, 400, 400), "popup", log, false);
    auto* popupField = new Probe(popup, CGUIRect(10, 10, 100, 100), "popupField", log);
    auto* keyboard = new ProbeComposite(&h.root, CGUIRect(400, 0, 800, 400), "kbd", log, false);
    auto* key = new Probe(keyboard, CGUIRect(10, 10, 100, 100), "key", log); // relative
    auto* screenField = new Probe(&h.root, CGUIRect(0, 400, 100, 480), "screenField", log);

    ASSERT_TRUE(h.root.SetFocus(screenField));
    h.root.AddInputRoot(popup);
    EXPECT_EQ(h.root.GetFocusedObject(), nullptr); // the screen's focus is outside the popup
    ASSERT_TRUE(h.root.SetFocus(popupField));
    h.root.AddInputRoot(keyboard);
    EXPECT_EQ(h.root.GetFocusedObject(), nullptr);
    EXPECT_EQ(h.root.GetInputRoots(), (std::vector<CGUIObject*>{popup, keyboard}));
    h.Click(50, 50);
    h.Click(450, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"key:down(450,50)", "key:click(450,50)"}));

    // Adding a root again moves it to the end.
    h.root.AddInputRoot(popup);
    EXPECT_EQ(h.root.GetInputRoots(), (std::vector<CGUIObject*>{keyboard, popup}));
    h.root.AddInputRoot(keyboard);

    // Removing the top root uncovers the one below; a focus inside the new top stays.
    ASSERT_TRUE(h.root.SetFocus(key));
    h.root.RemoveInputRoot(keyboard);
    EXPECT_EQ(h.root.GetInputRoot(), popup);
    EXPECT_EQ(h.root.GetFocusedObject(), nullptr); // it was in the keyboard
    ASSERT_TRUE(h.root.SetFocus(popupField));
    h.root.RemoveInputRoot(keyboard); // not in the list: nothing changes
    EXPECT_EQ(h.root.GetFocusedObject(), popupField);
    log.clear();
    h.Click(450, 50);
    h.Click(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"popupField:down(50,50)", "popupField:click(50,50)"}));

    // The kit root never joins the list.
    h.root.AddInputRoot(&h.root);
    EXPECT_EQ(h.root.GetInputRoots(), (std::vector<CGUIObject*>{popup}));
    h.root.RemoveInputRoot(popup);
    EXPECT_EQ(h.root.GetFocusedObject(), popupField); // inside the kit root
}

TEST_F(Dispatch, FocusRefusesObjectsThatCannotTakeIt)
{
    auto* a = new Probe(&h.root, CGUIRect(0, 0, 10, 10), "a", log);
    auto* b = new Probe(&h.root, CGUIRect(0, 0, 10, 10), "b", log);
    b->SetFocusable(false);
    EXPECT_TRUE(h.root.SetFocus(a));
    EXPECT_FALSE(h.root.SetFocus(b));
    EXPECT_EQ(h.root.GetFocusedObject(), a);
    delete a;
    EXPECT_EQ(h.root.GetFocusedObject(), nullptr);
    h.Post(Msg::KeyDown, 0, 0, 0x41); // goes to the root, nobody handles it
    EXPECT_TRUE(log.empty());
}

TEST_F(Dispatch, UserEventsGoToTheFocusedObject)
{
    auto* target = new Probe(&h.root, CGUIRect(0, 0, 10, 10), "t", log);
    h.root.SetFocus(target);
    h.root.HandleEvent(CGUIUserEvent(42, 0));
    EXPECT_EQ(log, std::vector<std::string>{"t:user(42)"});
}

TEST_F(Dispatch, PreHandlerConsumesEventsBeforeTypedHandlers)
{
    struct Gate : Probe
    {
        using Probe::Probe;
        bool DoEvent(const CGUIEvent& e) override { return e.GetType() == ET_LBUTTONDOWN; }
    };
    new Gate(&h.root, CGUIRect(0, 0, 100, 100), "g", log);
    h.Click(50, 50);
    EXPECT_EQ(log, std::vector<std::string>{"g:click(50,50)"});
}

// --- Objects that go away during dispatch -------------------------------------------------

struct SelfDeleting : Probe
{
    using Probe::Probe;
    bool DoClick(eC_Value x, eC_Value y) override
    {
        Probe::DoClick(x, y);
        delete this;
        return false; // unhandled: the walk must still reach the parent, not this object
    }
};

TEST_F(Dispatch, ObjectDeletingItselfInItsClickHandler)
{
    auto* panel = new ProbeComposite(&h.root, CGUIRect(0, 0, 400, 400), "panel", log);
    new SelfDeleting(panel, CGUIRect(0, 0, 100, 100), "self", log);
    h.Click(50, 50);
    EXPECT_EQ(panel->GetNumberOfChildren(), 0u);
    EXPECT_EQ(log,
              (std::vector<std::string>{"self:down(50,50)", "self:click(50,50)", "panel:click"}));
}

TEST_F(Dispatch, ParentDeletingItsChildrenInsideTheChildsHandler)
{
    struct Closer : Probe
    {
        using Probe::Probe;
        bool DoClick(eC_Value, eC_Value) override
        {
            GetParent()->RemoveAllObjects(); // a screen closing from its own button
            return false;
        }
    };
    auto* screen = new ProbeComposite(&h.root, CGUIRect(0, 0, 400, 400), "screen", log, false);
    new Closer(screen, CGUIRect(0, 0, 100, 100), "close", log);
    h.Click(50, 50);
    EXPECT_EQ(screen->GetNumberOfChildren(), 0u);
    EXPECT_EQ(log.back(), "screen:click");
}

TEST_F(Dispatch, PressedObjectDestroyedBeforeTheRelease)
{
    auto* b = new Probe(&h.root, CGUIRect(0, 0, 100, 100), "b", log);
    h.Press(50, 50);
    delete b;
    h.Move(60, 60);
    h.Release(60, 60);
    h.Post(Msg::LButtonDown + 0x100, 0, 0); // a message without an event
    EXPECT_EQ(log, std::vector<std::string>{"b:down(50,50)"});
}

TEST_F(Dispatch, ReleasingThePressedObjectWithOrWithoutButtonUp)
{
    auto* b = new Probe(&h.root, CGUIRect(0, 0, 100, 100), "b", log);
    h.Press(50, 50);
    ASSERT_TRUE(b->IsPressed());
    h.root.ReleasePressedObject(false);
    h.Release(50, 50); // the press is over: no click
    EXPECT_EQ(log, std::vector<std::string>{"b:down(50,50)"});

    log.clear();
    h.clock.AdvanceMs(1000);
    h.Press(50, 50);
    h.root.ReleasePressedObject();
    EXPECT_EQ(log, (std::vector<std::string>{"b:down(50,50)", "b:up(-1,-1)"}));
}

TEST_F(Dispatch, HiddenPressedObjectGetsButtonUpNotClick)
{
    auto* b = new Probe(&h.root, CGUIRect(0, 0, 100, 100), "b", log);
    h.Press(50, 50);
    b->SetInvisible(true);
    EXPECT_TRUE(b->IsPressed()); // the object decides itself whether to end its press
    h.Release(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"b:down(50,50)", "b:up(50,50)"}));
}

} // namespace
