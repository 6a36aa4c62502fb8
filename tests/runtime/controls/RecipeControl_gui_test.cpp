// The recipe control on a real recipe drawn by the OpenGL renderer in an offscreen window: its
// lines with protection mark, number and name, then a click through the kit's dispatch moving
// the cursor, then an entry marked for copy; one golden image per step.
//
// Golden images are PNGs in tests/runtime/controls/golden/; HALYARD_REGENERATE_GOLDEN=1 writes
// them again.
#include "GuiFixture.h"
#include "RecipesFixture.h"
#include "support/FakeRecipeControlServices.h"
#include "support/FakeSubscriptionHost.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"

#include <controls/ItemHead.h>
#include <controls/RecipeControl.h>

#include <render/GraphicsFacade.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>

using namespace Halyard::Test;
using Controls::RecipeControl;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kLineHeight = 24;

class RecipeControlGui : public OffscreenGui<RecipeControlGui, kWidth, kHeight, RecipesFixture>
{
protected:
    void SetUp() override
    {
        OffscreenGui::SetUp();
        if (HasFatalFailure())
            return;
        Load();
        services.manager = Manager();
    }
    void TearDown() override
    {
        CGUICommandHandler::Instance().Execute();
        root.RemoveAllObjects();
        OffscreenGui::TearDown();
    }
    void DrawScreen() { DrawChildren(root); }
    // Oven at (40, 40), 240 x 160, framed, lines of 24 pixels with the cursor filled in light
    // blue and the marked line framed.
    RecipeControl* Make()
    {
        Controls::RecipeControlRecord record;
        record.recipe = 0;
        record.dragScroll = 1;
        record.lineHeight = static_cast<uint8_t>(kLineHeight);
        record.highlightStyle = 1;
        Controls::TextFormatRecord format;
        format.fontId = drawing.font;
        format.textColour = 0xFF000000;
        format.background = 0xFFFFFFFF;
        format.secondBackground = 0xFF80C0FF;
        const auto head = Controls::ItemHead::FromRect(40, 40, 280, 200, 1, 0);
        return new RecipeControl(&root, &host, head, record, format, services);
    }
    void ClickLine(const RecipeControl& control, int line)
    {
        const float x = control.GetAbsXPos() + 100;
        const float y = control.GetAbsYPos() + control.GetLines().GetAbsolutePosition() +
                        static_cast<float>(line) * kLineHeight + kLineHeight / 2 + 2;
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, x, y, GUIModifier::LeftButton, 0));
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, x, y, 0, 0));
    }

    FakeRecipeControlServices services{nullptr};
    FakeSubscriptionHost host;
    CGUI root{0, 0, kWidth, kHeight};
};

} // namespace

TEST_F(RecipeControlGui, LinesCursorAndMarkAsDrawn)
{
    RecipeControl* control = Make();
    ASSERT_EQ(5, control->GetLines().GetLineCount());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "recipe_first");

    ClickLine(*control, 2);
    EXPECT_EQ(2, control->GetCursorLine());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "recipe_cursor");

    ASSERT_TRUE(control->MarkEntryForCopy(0));
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "recipe_marked");
}
