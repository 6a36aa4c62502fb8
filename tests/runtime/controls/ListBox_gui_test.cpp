// A drop-down list box drawn by the OpenGL renderer in an offscreen window and worked through
// the kit's dispatch: closed, opened by a tap, a line tapped (the box closes on it and writes its
// index), opened again and closed by a tap outside; one golden image per step.
//
// Golden images are PNGs in tests/runtime/controls/golden/; HALYARD_REGENERATE_GOLDEN=1 writes
// them again.
#include "ControlFixture.h"
#include "GuiFixture.h"
#include "support/FakeListBoxServices.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"

#include <controls/ListBox.h>

#include <render/GraphicsFacade.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>

using namespace Halyard::Test;
using Controls::ListBox;
using Controls::ListBoxRecord;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class ListBoxGui : public OffscreenGui<ListBoxGui, kWidth, kHeight, ControlTest>
{
protected:
    void TearDown() override
    {
        CGUICommandHandler::Instance().Execute();
        root.RemoveAllObjects();
        OffscreenGui::TearDown();
    }
    // The closed box's list and click catcher are hidden, not removed.
    void DrawScreen() { DrawChildren(root, true); }
    void Tap(float x, float y)
    {
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, x, y, GUIModifier::LeftButton, 0));
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, x, y, GUIModifier::LeftButton, 0));
        CGUICommandHandler::Instance().Execute();
    }
    // A drop-down box of five numbers at (60, 40), 120 x 24, four lines of 20 pixels open, the
    // index on tag 0.
    ListBox* Make()
    {
        ListBoxRecord record;
        record.flags = ListBoxRecord::DropDown | ListBoxRecord::Numeric;
        record.dropLines = 4;
        record.rowHeight = 20;
        record.indexTag = static_cast<uint32_t>(IdOf(0));
        Controls::ListBoxStyles styles;
        for (Controls::ListBoxStyle* style :
             {&styles.lines, &styles.frame, &styles.selected, &styles.openFrame}) {
            style->format.fontId = drawing.font;
            style->format.textColour = 0xFF000000;
            style->format.background = 0xFFFFFFFF;
            style->fontSize = 16;
        }
        styles.selected.format.background = 0xFF80C0FF;
        const auto head = Controls::ItemHead::FromRect(60, 40, 180, 64, 1, 0);
        auto* box = new ListBox(&root, &host, head, record, styles, services);
        for (double item : {10.0, 20.0, 30.0, 40.0, 50.0})
            box->AddItem(item);
        box->Finish();
        return box;
    }

    FakeListBoxServices services;
    CGUI root{0, 0, kWidth, kHeight};
};

} // namespace

TEST_F(ListBoxGui, ADropDownBoxOpensTakesALineAndClosesFromOutside)
{
    services.lineHeight = 20;
    ListBox* box = Make();
    ASSERT_FALSE(box->HasNoSpace());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "listbox_closed");

    Tap(120, 52);
    ASSERT_TRUE(box->IsOpen());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "listbox_open");

    // The third line of the list below the box.
    const CGUIRect list = box->GetList().GetAbsRect();
    Tap(120, list.GetY1() + 2 * 20 + 10);
    EXPECT_EQ(2, TagAt(0)->AsInt64());
    EXPECT_FALSE(box->IsOpen());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "listbox_chosen");

    // Opened again and closed by a tap outside: nothing changes.
    Tap(120, 52);
    ASSERT_TRUE(box->IsOpen());
    Tap(300, 220);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(2, TagAt(0)->AsInt64());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "listbox_chosen");
}
