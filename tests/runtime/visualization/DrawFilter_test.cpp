// The root's draw filter as the controls meet it: drawn through the recording adaptor with a root
// that has a current screen and, where a case asks for it, a modal popup over part of it.
#include "FakeVisualizationServices.h"
#include "support/FakeSubscriptionHost.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <visualization/RootVisualization.h>

#include <controls/BorderElement.h>
#include <controls/DrawFilter.h>
#include <controls/ObjectControl.h>
#include <controls/Shapes.h>
#include <controls/SmallControls.h>
#include <render/GraphicsFacade.h>
#include <screens/StandardScreen.h>

#include <gtest/gtest.h>

#include <kit/GUICompositeObject.h>

#include <memory>

using namespace Halyard::Test;

namespace {

// The recording adaptor with a display size, so that a pass over the whole display is told apart.
class SizedAdaptor final : public RecordingGraphicsAdaptor
{
public:
    uint32_t GetScreenWidth() override { return 800; }
    uint32_t GetScreenHeight() override { return 480; }
};

class ModalPopup final : public Screens::StandardScreen
{
public:
    explicit ModalPopup(CGUICompositeObject* parent,
                        const CGUIRect& rect = CGUIRect(100, 100, 300, 200))
        : StandardScreen(parent, nullptr, rect, 500, 35, nullptr)
    {
        SetBackgroundColor(0xFFFFFFFFu); // opaque: nothing beneath it shows
    }
    bool IsModal() const override { return true; }
};

class DrawFilterTest : public testing::Test
{
protected:
    DrawFilterTest()
    {
        Rnd::GraphicsFacade::Init(adaptor);
        services.parent = &top;
        root = new RootVisualization(&top, services, 1);
        services.parent = root;
        EXPECT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
        screen = root->GetCurrentScreen();
    }
    ~DrawFilterTest() override
    {
        delete root;
        Rnd::GraphicsFacade::Exit();
    }

    // A filled rectangle shape, a coloured group and a bordered object control, all on the current
    // screen.
    std::vector<CGUIObject*> Controls(const CGUIRect& rect)
    {
        auto* shape = new Controls::RectangleShape(&screen->GetObject(), &host, rect);
        shape->Style().filled = true;
        auto* group =
            new Controls::GroupControl(&screen->GetObject(), &host, rect.GetX1(), rect.GetY1(),
                                       rect.GetWidth(), rect.GetHeight(), 0xFF112233u);
        // An object control draws through the control base: its filled border element.
        auto* object =
            new Controls::ObjectControl(&screen->GetObject(), &host, rect, false, false, false);
        object->AddStateElement(
            std::make_unique<Controls::BorderElement>(object, nullptr, 0xFF445566u, 0, false));
        return {shape, group, object};
    }
    size_t DrawCalls(CGUIObject& object)
    {
        adaptor->calls.clear();
        object.DoDraw();
        return adaptor->calls.size();
    }

    ScopedUsageCounting usage;
    std::shared_ptr<SizedAdaptor> adaptor = std::make_shared<SizedAdaptor>();
    FakeSubscriptionHost host;
    CGUICompositeObject top{nullptr, CGUIRect(0, 0, 800, 480)};
    FakeVisualizationServices services;
    RootVisualization* root = nullptr;
    Screens::ScreenAbs* screen = nullptr;
};

TEST_F(DrawFilterTest, TheRootInstallsItselfAsTheFilterWhileItLives)
{
    EXPECT_EQ(RootVisualization::Instance(), root);
    EXPECT_NE(Controls::GetDrawFilter(), nullptr);
    delete root;
    root = nullptr;
    EXPECT_EQ(RootVisualization::Instance(), nullptr);
    EXPECT_EQ(Controls::GetDrawFilter(), nullptr);
    CGUIObject plain(nullptr, 0, 0, 10, 10);
    EXPECT_TRUE(Controls::NeedsDrawing(plain)) << "without a root everything is drawn";
}

TEST_F(DrawFilterTest, ControlBeneathAModalPopupIsNotDrawnOneBesideItIs)
{
    const auto beneath = Controls(CGUIRect(120, 120, 200, 180));
    const auto beside = Controls(CGUIRect(400, 300, 450, 350));
    for (CGUIObject* object : beneath)
        ASSERT_GT(DrawCalls(*object), 0u) << "drawn while no popup is open";

    root->AddPopup(*new ModalPopup(root));
    // The whole display is drawn again with the popup on top, and then only the popup's area.
    for (const CGUIRect& clip : {CGUIRect(0, 0, 800, 480), CGUIRect(100, 100, 300, 200)}) {
        adaptor->clip = clip;
        for (CGUIObject* object : beneath)
            EXPECT_EQ(DrawCalls(*object), 0u) << clip.GetX1();
        for (CGUIObject* object : beside)
            EXPECT_GT(DrawCalls(*object), 0u) << clip.GetX1();
    }

    root->CloseAllPopups();
    adaptor->clip = CGUIRect(0, 0, 800, 480);
    for (CGUIObject* object : beneath)
        EXPECT_GT(DrawCalls(*object), 0u) << "drawn again once the popup is closed";
}

TEST_F(DrawFilterTest, PopupBeneathALargerOneDoesNotFillItsBackground)
{
    auto* lower = new ModalPopup(root);
    root->AddPopup(*lower);
    EXPECT_GT(DrawCalls(*lower), 0u) << "the top popup fills its background";
    root->AddPopup(*new ModalPopup(root, CGUIRect(50, 50, 400, 300)));
    EXPECT_EQ(DrawCalls(*lower), 0u);
    root->CloseAllPopups();
}

TEST_F(DrawFilterTest, EmptyDrawingRectangleDrawsNothing)
{
    const auto controls = Controls(CGUIRect(10, 10, 60, 40));
    struct Case
    {
        CGUIRect clip;
        bool drawn;
    };
    const Case cases[] = {
        {CGUIRect(0, 0, 800, 480), true},
        {CGUIRect(5, 5, 100, 100), true},
        {CGUIRect(5, 5, 5, 100), false},
        {CGUIRect(5, 5, 100, 5.5f), false}, // less than a whole pixel high
        {CGUIRect(), false},
    };
    for (const Case& c : cases) {
        adaptor->clip = c.clip;
        for (CGUIObject* object : controls)
            EXPECT_EQ(DrawCalls(*object) > 0, c.drawn)
                << c.clip.GetX1() << "," << c.clip.GetY1() << "," << c.clip.GetX2() << ","
                << c.clip.GetY2();
    }
}

} // namespace
